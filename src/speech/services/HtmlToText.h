#pragma once

#include "ConvertedText.h"

#include <QByteArray>

// The text a listener should hear from an HTML page: the text between tags from "<body"
// on, scripts, styles and comments left out (a "<" that opens no markup, as in "a < b", is
// text), character entities decoded, runs of spaces
// made one space and runs of blank lines one blank line. Lines are joined by CR LF. Once Cancel
// (set from another thread) is set, the work ends within a few milliseconds with an empty text.
[[nodiscard]] QString HtmlToPlainText(const QString &Html,
                                      const std::atomic<bool> *Cancel = nullptr);

// The same of a page's bytes, decoded as a text file is (DecodeTextBytes); a cancelled one
// gives CancelledConversion.
[[nodiscard]] TConvertedText HtmlDataToText(const QByteArray &Html,
                                            const std::atomic<bool> *Cancel = nullptr);

// Decodes "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", the named Latin-1 entities, a few
// typographic ones and "&#N;"/"&#xN;" of at most 12 characters after the "&". Anything
// else stays as written. Empty once Cancel is set.
[[nodiscard]] QString DecodeHtmlEntities(QString Text, const std::atomic<bool> *Cancel = nullptr);
