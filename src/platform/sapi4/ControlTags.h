#pragma once

#include <QString>

namespace orv::sapi4 {

// One piece of a tagged text: a run of text to speak, or a control tag "\Name=value\".
struct TextItem
{
    enum Kind { Text, Tag };
    Kind kind = Text;
    // The range in the text given, in UTF-16 units; for a tag it covers both backslashes.
    qsizetype begin = 0;
    qsizetype end = 0;
    // Tags only: the name as written and the value without surrounding double quotes.
    QString name;
    QString value;
};

// Splits a text into text runs and control tags. Only the tag names the family knows count
// as tags (so "C:\dir\file" stays text); "\\" is one backslash. Untagged texts are one run.
class ControlTagScanner final
{
public:
    ControlTagScanner(const QString &text, bool tagged);

    // The next item; false at the end. Text runs are never empty.
    bool next(TextItem *item);

private:
    [[nodiscard]] bool tagAt(qsizetype pos, TextItem *item) const;

    const QString &m_text;
    bool m_tagged = true;
    qsizetype m_pos = 0;
};

// Whether `name` is a control tag of the family (compared without regard to case).
[[nodiscard]] bool isControlTagName(const QString &name);

} // namespace orv::sapi4
