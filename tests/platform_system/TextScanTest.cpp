#include "TextScan.h"

#include <QString>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The first markup character from a place on is found wherever it lies: in a block, at either
// end of one, or in the tail after the last whole block.
TEST(TextScan, FindsTheFirstHitFromAPlaceOn)
{
    const QString text = QString(63, u'a') + u"<"_s + QString(64, u'b') + u"&"_s + QString(70, u'c')
        + u">"_s + u"d"_s;
    const struct
    {
        qsizetype from;
        qsizetype found;
    } cases[] = { { 0, 63 },    { 63, 63 },   { 64, 128 }, { 129, 199 },
                  { 199, 199 }, { 200, 201 }, { 201, 201 } };
    for (const auto &c : cases)
        EXPECT_EQ(orv::system::FindInBlocks(text, c.from, orv::system::IsMarkupChar), c.found)
            << "from " << c.from;
    EXPECT_EQ(orv::system::FindInBlocks(QString(), 0, orv::system::IsMarkupChar), 0);
    EXPECT_EQ(orv::system::FindInBlocks(QString(640, u'x'), 0, orv::system::IsMarkupChar), 640);
}
