/*
 * Table tests for ControlTagScanner. scan drains the scanner into one flat list: text runs become
 * slices of the input taken from their begin and end offsets, and tags become "<name|value>". Each
 * case is then a single list comparison.
 */
#include <QStringList>

#include <ControlTags.h>
#include <gtest/gtest.h>

using namespace orv::sapi4;
using namespace Qt::StringLiterals;

namespace {

// Text runs as their text, tags as "<Name|value>".
QStringList scan(const QString &text, bool tagged = true)
{
    // next fills item until it returns false. Text items carry offsets into `text` and no copy of
    // it, which is why mid is used.
    QStringList items;
    ControlTagScanner scanner(text, tagged);
    TextItem item;
    while (scanner.next(&item)) {
        if (item.kind == TextItem::Text)
            items << text.mid(item.begin, item.end - item.begin);
        else
            items << u"<%1|%2>"_s.arg(item.name, item.value);
    }
    return items;
}

// Raw UTF-16 text, turned into a QString where it is used.
struct Case
{
    const char16_t *text;
    QStringList items;
};

} // namespace

class ControlTagScan : public ::testing::TestWithParam<Case>
{
};

TEST_P(ControlTagScan, SplitsTextAndTags)
{
    const Case &c = GetParam();
    EXPECT_EQ(scan(QString::fromUtf16(c.text)), c.items)
        << QString::fromUtf16(c.text).toStdString();
}

// The expected lists show several rules: quotes around a value are dropped, a tag without '=' has
// an empty value, tags may follow each other directly, and "\\\\" becomes a lone backslash item
// between two runs. A newline inside a tag, or a tag with no closing backslash, leaves the whole
// input as one text run.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlTagScan,
    ::testing::Values(Case { u"plain text", { u"plain text"_s } },
                      Case { u"a \\Spd=300\\ b", { u"a "_s, u"<Spd|300>"_s, u" b"_s } },
                      Case { u"\\Pau=1000\\", { u"<Pau|1000>"_s } },
                      Case { u"\\Chr=\"Whisper\"\\hi", { u"<Chr|Whisper>"_s, u"hi"_s } },
                      Case { u"\\emp\\word", { u"<emp|>"_s, u"word"_s } },
                      Case { u"\\Vol=4294967295\\\\Rst\\", { u"<Vol|4294967295>"_s, u"<Rst|>"_s } },
                      // Paths and unknown names are text; "\\" is one backslash.
                      Case { u"C:\\dir\\file", { u"C:\\dir\\file"_s } },
                      Case { u"a\\\\b", { u"a"_s, u"\\"_s, u"b"_s } },
                      Case { u"x \\Spd=3\n00\\ y", { u"x \\Spd=3\n00\\ y"_s } },
                      Case { u"end \\Spd=", { u"end \\Spd="_s } }));

// With tagged false the whole text is one run, and an empty input yields no items at all.
TEST(ControlTagScan, UntaggedTextIsOneRun)
{
    EXPECT_EQ(scan(u"a \\Spd=300\\ b"_s, false), QStringList { u"a \\Spd=300\\ b"_s });
    EXPECT_TRUE(scan(QString()).isEmpty());
}
