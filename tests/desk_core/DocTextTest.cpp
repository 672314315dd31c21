#include "CaseName.h"
#include "DeskCoreSupport.h"
#include "FileBytes.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray Utf16BeBytes(const QString &Text)
{
    QByteArray bytes;
    for (const QChar c : Text) {
        bytes.append(static_cast<char>(c.unicode() >> 8));
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return bytes;
}

const QByteArray Utf8Mark("\xEF\xBB\xBF");
const QByteArray Utf16LeMark("\xFF\xFE");
const QByteArray Utf16BeMark("\xFE\xFF");

struct TFileCase
{
    const char *name;
    QByteArray bytes;
    // The file after "new" and a line break were typed at the start of the text.
    QByteArray edited;
};

class SavedDocument : public testing::TestWithParam<TFileCase>
{
};

} // namespace

TEST_P(SavedDocument, IsTheFileAgainWithOnlyTheEditAdded)
{
    const TFileCase &c = GetParam();
    DeskCoreFixture fx;
    const QString file = fx.writeFile(u"doc.txt"_s, c.bytes);
    QString error;
    const TDocText loaded = TDeskDocuments::ReadDocument(file, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    TDeskDocuments docs;
    const int i = docs.AddDoc(file, loaded);

    ASSERT_TRUE(docs.Save(i, loaded.text));
    EXPECT_EQ(readFileBytes(file), c.bytes);

    docs.SetMdf(i, true);
    ASSERT_TRUE(docs.Save(i, u"new\n"_s + loaded.text));
    EXPECT_EQ(readFileBytes(file), c.edited);
    EXPECT_FALSE(docs.IsMdf(i));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SavedDocument,
    testing::Values(
        TFileCase { "Lf", "one\ntwo\n", "new\none\ntwo\n" },
        TFileCase { "CrLf", "one\r\ntwo\r\n", "new\r\none\r\ntwo\r\n" },
        TFileCase { "Cr", "one\rtwo\r", "new\rone\rtwo\r" },
        TFileCase { "NoFinalBreak", "one\r\ntwo", "new\r\none\r\ntwo" },
        TFileCase { "EmptyLastLine", "one\n\n", "new\none\n\n" },
        TFileCase { "Empty", "", "new\n" }, TFileCase { "OnlyABreak", "\r\n", "new\r\n\r\n" },
        TFileCase { "Utf8", "caf\xC3\xA9\none", "new\ncaf\xC3\xA9\none" },
        TFileCase { "Utf8WithMark", Utf8Mark + "caf\xC3\xA9\r\n",
                    Utf8Mark + "new\r\ncaf\xC3\xA9\r\n" },
        TFileCase { "Utf8OnlyTheMark", Utf8Mark, Utf8Mark + "new\n" },
        TFileCase { "Utf16Le", Utf16LeMark + Utf16LeBytes(u"caf\u00e9\r\none\r\n"_s),
                    Utf16LeMark + Utf16LeBytes(u"new\r\ncaf\u00e9\r\none\r\n"_s) },
        TFileCase { "Utf16LeOnlyTheMark", Utf16LeMark, Utf16LeMark + Utf16LeBytes(u"new\n"_s) },
        TFileCase { "Utf16Be", Utf16BeMark + Utf16BeBytes(u"caf\u00e9\n\U0001F600 one"_s),
                    Utf16BeMark + Utf16BeBytes(u"new\ncaf\u00e9\n\U0001F600 one"_s) }),
    CaseName());
