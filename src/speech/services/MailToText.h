#pragma once

#include "ConvertedText.h"

#include <QByteArray>

// The text of a saved mail message (RFC 5322, MIME), lines ended by CR LF:
//   "Subject: " subject, a blank line, "Sender: " from, then "Recipients: ", "CC: " and
//   "BCC: " with the first address of each list that has one, a blank line, "Content:",
//   a blank line and the text of the message's text parts in order.
// Of a multipart/alternative the plain-text alternative is read (an HTML one only when
// there is no plain one); HTML is read as text, never as markup. Attachments add nothing.
// The whole body is read: a line holding "." or starting with ".." is plain text here. Once
// Cancel (set from another thread) is set, the reading ends within a few milliseconds
// (CancelledConversion).
[[nodiscard]] TConvertedText MailDataToText(const QByteArray &Mail,
                                            const std::atomic<bool> *Cancel = nullptr);
