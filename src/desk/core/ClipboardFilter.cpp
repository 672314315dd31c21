/*
 * Reads the clipboard filter options from section "frmOptions" and applies them to a clipboard
 * text in a fixed order: no text, same as the last passed text, too short, a listed prefix, then a
 * listed substring. The first check that matches gives the verdict. Only a text that passes every
 * check becomes the remembered last text, so a rejected text never changes what the next Same
 * check compares with.
 */
#include "ClipboardFilter.h"

#include "VxApp.h"
#include "VxConfig.h"
#include "VxLists.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The pieces of a ";" list; empty pieces are kept and match nothing.
QStringList Pieces(const QString &List)
{
    QStringList pieces;
    SplitStr(List, &pieces, u';');
    pieces.removeAll(QString());
    return pieces;
}

} // namespace

TClipboardFilterOptions TClipboardFilterOptions::FromConfig()
{
    TClipboardFilterOptions options;
    options.ignoreSame = GetOptChk(u"chkIgnoreSameClipboard"_s, false);
    options.ignoreLen = GetOptChk(u"chkIgnoreLen"_s, false);
    options.minLen = AppConfig->GetInt(u"spnIgnoreLen.Value"_s, 0, u"frmOptions"_s);
    options.ignoreStart = GetOptChk(u"chkIgnoreStart"_s, false);
    options.starts = GetOptStr(u"edtIgnoreStart"_s, QString());
    options.ignoreContain = GetOptChk(u"chkIgnoreContain"_s, false);
    options.contains = GetOptStr(u"edtIgnoreContain"_s, QString());
    return options;
}

TClipVerdict TClipboardFilter::Accept(const QString &Text, const TClipboardFilterOptions &Options)
{
    // A copy without text (a picture, files) has nothing to read, open or append.
    if (Text.isEmpty())
        return TClipVerdict::NoText;
    // The comparison is with the last text that passed, not the last one copied, so a rejected
    // copy in between does not reset it.
    if (Options.ignoreSame && Text == m_lastClipText)
        return TClipVerdict::Same;
    // Length is counted in UTF-16 code units: with minLen 5, "abcd" (4) is Short and "abcde"
    // passes.
    if (Options.ignoreLen && Text.size() < Options.minLen)
        return TClipVerdict::Short;
    const auto startsText = [&Text](const QString &Piece) { return Text.startsWith(Piece); };
    // Because && stops early, the list is split only when its option is on.
    if (Options.ignoreStart && std::ranges::any_of(Pieces(Options.starts), startsText))
        return TClipVerdict::Prefix;
    const auto inText = [&Text](const QString &Piece) { return Text.contains(Piece); };
    if (Options.ignoreContain && std::ranges::any_of(Pieces(Options.contains), inText))
        return TClipVerdict::Contains;
    m_lastClipText = Text;
    return TClipVerdict::Passed;
}
