#include "SpeechRequest.h"

#include "TempRegistry.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class SpeakableText : public TempRegistryTest
{
};

} // namespace

// The voices hear a no-break space as a space and a separator as a line break, and never hear
// a byte kept from a file that was no UTF-8; everything else reaches them as it stands,
// wherever in a long text it lies.
TEST_F(SpeakableText, ShowsWhatTheEditorShowsAtAnyPlace)
{
    const struct
    {
        QString put;
        QString heard;
    } cases[] = {
        { u"\u00A0"_s, u" "_s },
        { u"\u2028"_s, u"\n"_s },
        { u"\u2029"_s, u"\n"_s },
        { QString(QChar(0xDC80)), u" "_s },
        { QString(QChar(0xDCFF)), u" "_s },
        { u"\U0001F600"_s, u"\U0001F600"_s },
        { u"\u00A1\u2027\u202A\u3000"_s, u"\u00A1\u2027\u202A\u3000"_s },
    };
    // At the start, at the ends of the blocks a long text is looked through in, and in its tail.
    for (const qsizetype at : { 0, 63, 64, 127, 128, 200, 299 }) {
        for (const auto &c : cases) {
            const QString filler(300, u'a');
            const QString text = filler.left(at) + c.put + filler.mid(at);
            const QString heard = filler.left(at) + c.heard + filler.mid(at);
            EXPECT_EQ(SpeechTextWithoutCorrections(text), heard)
                << "at " << at << ": " << c.put.toStdString();
        }
    }
}
