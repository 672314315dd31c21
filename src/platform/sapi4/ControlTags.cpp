/*
 * Splits speech text into runs of plain text and control tags such as \Spd=150\. A tag runs from
 * one backslash to the next, and its name must be a known tag name; a doubled backslash stands for
 * one backslash. Any other backslash is plain text. With tagging off, the whole text is one item.
 */
#include "ControlTags.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace orv::sapi4 {

namespace {
// A tag longer than this is taken for text: a stray backslash must not swallow a page.
constexpr qsizetype MaxTagLength = 260;
} // namespace

bool isControlTagName(const QString &name)
{
    static const QStringList names { u"Chr"_s, u"Com"_s, u"Ctx"_s,  u"Dem"_s,  u"Emp"_s,  u"Eng"_s,
                                     u"Mrk"_s, u"Pau"_s, u"Pit"_s,  u"Pra"_s,  u"Prn"_s,  u"Pro"_s,
                                     u"Prt"_s, u"Rms"_s, u"RPit"_s, u"RPrn"_s, u"RSpd"_s, u"Rst"_s,
                                     u"Spd"_s, u"Vce"_s, u"Vol"_s };
    return names.contains(name, Qt::CaseInsensitive);
}

ControlTagScanner::ControlTagScanner(const QString &text, bool tagged)
    : m_text(text)
    , m_tagged(tagged)
{ }

bool ControlTagScanner::tagAt(qsizetype pos, TextItem *item) const
{
    const qsizetype close = m_text.indexOf(u'\\', pos + 1);
    // Fails when there is no closing backslash (indexOf gives -1), when the tag is empty, or when
    // it is longer than MaxTagLength.
    if (close <= pos + 1 || close - pos > MaxTagLength)
        return false;
    const QStringView content = QStringView(m_text).mid(pos + 1, close - pos - 1);
    if (content.contains(u'\n') || content.contains(u'\r'))
        return false;
    const qsizetype eq = content.indexOf(u'=');
    const QStringView name = eq < 0 ? content : content.left(eq);
    if (!isControlTagName(name.toString()))
        return false;
    QStringView value = eq < 0 ? QStringView() : content.mid(eq + 1).trimmed();
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    item->kind = TextItem::Tag;
    item->begin = pos;
    // `end` is just past the closing backslash, so the next scan starts after the tag.
    item->end = close + 1;
    item->name = name.toString();
    item->value = value.toString();
    return true;
}

bool ControlTagScanner::next(TextItem *item)
{
    const qsizetype size = m_text.size();
    if (m_pos >= size)
        return false;
    *item = TextItem();
    if (!m_tagged) {
        item->begin = m_pos;
        item->end = size;
        m_pos = size;
        return true;
    }
    if (m_text.at(m_pos) == u'\\') {
        if (m_pos + 1 < size && m_text.at(m_pos + 1) == u'\\') {
            item->begin = m_pos;
            // A doubled backslash becomes a one-character text item, a single backslash, and both
            // characters are consumed.
            item->end = m_pos + 1;
            m_pos += 2;
            return true;
        }
        if (tagAt(m_pos, item)) {
            m_pos = item->end;
            return true;
        }
    }
    // A text run ends before the next backslash that starts a tag or an escaped backslash.
    qsizetype from = m_pos + 1;
    qsizetype end = size;
    while (from < size) {
        const qsizetype slash = m_text.indexOf(u'\\', from);
        if (slash < 0)
            break;
        TextItem probe;
        // A backslash that neither starts a tag nor is doubled stays inside the run, so "C:\x" is
        // one run of text.
        if ((slash + 1 < size && m_text.at(slash + 1) == u'\\') || tagAt(slash, &probe)) {
            end = slash;
            break;
        }
        from = slash + 1;
    }
    item->begin = m_pos;
    item->end = end;
    m_pos = end;
    return true;
}

} // namespace orv::sapi4
