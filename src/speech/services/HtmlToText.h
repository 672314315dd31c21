#pragma once

#include "ConvertedText.h"

#include <QByteArray>

// The text a listener should hear from an HTML page: the text between tags from "<body"
// on, scripts, styles and comments left out (a "<" that opens no markup, as in "a < b", is
// text), character entities decoded, runs of spaces
// made one space and runs of blank lines one blank line. Lines are joined by CR LF.
[[nodiscard]] QString HtmlToPlainText(const QString &Html);

// The same of a page's bytes, decoded as a text file is (DecodeTextBytes).
[[nodiscard]] TConvertedText HtmlDataToText(const QByteArray &Html);

// Decodes "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", the named Latin-1 entities, a few
// typographic ones and "&#N;"/"&#xN;" of at most 12 characters after the "&". Anything
// else stays as written.
[[nodiscard]] QString DecodeHtmlEntities(QString Text);
