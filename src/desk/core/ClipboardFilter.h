#pragma once

#include <QString>

// The filters of clipboard watching, as the options set them (section "frmOptions").
struct TClipboardFilterOptions
{
    bool ignoreSame = false;
    bool ignoreLen = false;
    int minLen = 0;
    bool ignoreStart = false;
    // Prefixes and substrings separated by ";", each piece taken exactly as written.
    QString starts;
    bool ignoreContain = false;
    QString contains;

    // Read from the store with the code defaults used when a key is missing.
    [[nodiscard]] static TClipboardFilterOptions FromConfig();
};

// What the filters made of a clipboard text.
enum class TClipVerdict { Passed, NoText, Same, Short, Prefix, Contains };

// Decides which clipboard texts clipboard watching acts on, and remembers the last one that
// passed, for the program's life.
class TClipboardFilter final
{
public:
    // Passed makes Text the last clipboard text; any other verdict leaves that unchanged.
    [[nodiscard]] TClipVerdict Accept(const QString &Text, const TClipboardFilterOptions &Options);
    [[nodiscard]] const QString &LastClipText() const { return m_lastClipText; }

private:
    QString m_lastClipText;
};
