/*
 * Checks decodeCodePage against a table of byte strings and expected text. The table covers
 * several code pages, an unknown page, undefined or truncated bytes, empty input, and input longer
 * than one converter pass.
 */
#include "CodePages.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(CodePages, DecodeAsWindowsWould)
{
    struct TCase
    {
        const char *what;
        int codePage;
        QByteArray bytes;
        QString text;
    };
    const TCase cases[] = {
        { "Western", 1252, "caf\xE9 \x80", u"café €"_s },
        { "Cyrillic", 1251, "\xCF\xF0\xE8", u"При"_s },
        { "double-byte Japanese", 932, "\x82\xA0\x41", u"あA"_s },
        { "Macintosh", 10000, "\x8E", u"é"_s },
        { "UTF-8", 65001, "\xC3\xA9", u"é"_s },
        { "unknown page reads as Western", 99999, "\xE9", u"é"_s },
        { "undefined byte", 1252, "a\x81z", u"a\uFFFDz"_s },
        { "lead byte without its trail", 932, "a\x82", u"a\uFFFD"_s },
        { "nothing", 1252, QByteArray(), QString() },
        // More text than one pass of the converter holds.
        { "long", 1252, QByteArray(5000, '\xE9'), QString(5000, u'é') },
    };
    for (const TCase &c : cases) {
        // Labels any failure with the case name, and EXPECT keeps the loop going, so every case is
        // checked.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(orv::system::decodeCodePage(c.bytes, c.codePage), c.text);
    }
}

} // namespace
