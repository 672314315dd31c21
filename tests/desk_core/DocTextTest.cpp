/*
 * Checks how a document file is read into text and written back. It checks the encoding and mark
 * found on load, how each stray byte is kept, and which line break each line gets when saved. It
 * also checks that a Latin-1 file refuses characters it cannot hold, and that a failed save leaves
 * the old file whole. The fixture writes each input into a temporary folder, so cases do not share
 * state. Loading goes through LoadDocText or TDeskDocuments::ReadDocument, and saving through
 * SaveDocText or TDeskDocuments::Save.
 */
#include "CaseName.h"
#include "DeskCoreSupport.h"
#include "FileBytes.h"
#include "SmallDisk.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Splits each UTF-16 unit into its high byte, then its low byte. For example, é (U+00E9) gives
// 0x00 then 0xE9. A character outside the BMP is two units in a QString, so it gives four bytes.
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

// Saves twice: first the text exactly as loaded, then with "new" and a line break put in front.
// The first save must reproduce the file, including its mark, encoding and breaks.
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

    // A save with no options writes under the document's own name in its own encoding.
    ASSERT_TRUE(docs.Save(i, loaded.text));
    EXPECT_EQ(readFileBytes(file), c.bytes);

    // The save must clear the modified flag, so the flag is set first to show it changing.
    docs.SetMdf(i, true);
    // The typed "\n" comes out as the file's own break. For example, the CrLf case gives "new\r\n"
    // ahead of the old bytes.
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
                    Utf16BeMark + Utf16BeBytes(u"new\ncaf\u00e9\n\U0001F600 one"_s) },
        // The mark is written once by the save: a second one is text of the file.
        TFileCase { "Utf8TwoMarks", Utf8Mark + Utf8Mark + "a",
                    Utf8Mark + "new\n" + Utf8Mark + "a" },
        TFileCase { "Utf16LeTwoMarks", Utf16LeMark + Utf16LeMark + Utf16LeBytes(u"a"_s),
                    Utf16LeMark + Utf16LeBytes(u"new\n"_s) + Utf16LeMark + Utf16LeBytes(u"a"_s) },
        TFileCase { "Latin1", "caf\xE9\r\n", "new\r\ncaf\xE9\r\n" },
        TFileCase { "Utf8WithAStrayByte", "caf\xC3\xA9 \xE9t\xE9 \xE2\x80\x94\n",
                    "new\ncaf\xC3\xA9 \xE9t\xE9 \xE2\x80\x94\n" },
        TFileCase { "Utf8MarkWithAStrayByte", Utf8Mark + "\x80\xFF", Utf8Mark + "new\n\x80\xFF" },
        TFileCase { "CutSequences", "\xE2\x80 \xF0\x9F\x98 \xC3\xA9\xC3\xA9",
                    "new\n\xE2\x80 \xF0\x9F\x98 \xC3\xA9\xC3\xA9" },
        TFileCase { "MixedBreaks", "one\r\ntwo\nthree\r", "new\r\none\r\ntwo\nthree\r" },
        TFileCase { "MixedNoFinalBreak", "one\ntwo\r\n\r\nthree", "new\none\ntwo\r\n\r\nthree" }),
    CaseName());

// One loading case: the file's bytes, the text the user should see, and the encoding chosen for
// it.
struct TDecodeCase
{
    const char *name;
    QByteArray bytes;
    QString text;
    TDocEncoding encoding;
    // How many of its characters stand for stray bytes.
    int escaped;
};

class LoadedDocument : public testing::TestWithParam<TDecodeCase>
{
};

// What the user sees: a file written in a single-byte code page reads as Latin-1; a UTF-8 file
// with a few stray bytes reads as UTF-8, each stray byte one character of its own.
TEST_P(LoadedDocument, ShowsTheTextAsItWasWritten)
{
    const TDecodeCase &c = GetParam();
    DeskCoreFixture fx;
    const TDocText doc = LoadDocText(fx.writeFile(u"doc.txt"_s, c.bytes));
    ASSERT_TRUE(doc.ok);
    EXPECT_EQ(doc.text, c.text);
    EXPECT_EQ(doc.encoding, c.encoding);
    // Counts, position by position, the characters that IsEscapedByte reports as standing for a
    // stray byte. As the cases show, the stray byte 0xE9 reads as U+DCE9. Half of a real surrogate
    // pair does not count.
    int escaped = 0;
    for (qsizetype i = 0; i < doc.text.size(); ++i)
        escaped += IsEscapedByte(doc.text, i);
    EXPECT_EQ(escaped, c.escaped);
}

// In Utf8WithAStrayByte, "é" decodes, the lone 0xE9 becomes U+DCE9, and the four-byte sequence
// decodes to U+1F480. That gives an escaped count of 1.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadedDocument,
    testing::Values(TDecodeCase { "Latin1", "Caf\xE9 cr\xE8me", u"Café crème"_s,
                                  TDocEncoding::Latin1, 0 },
                    // The low half of U+1F480 lies among the stray bytes' characters, and is none.
                    TDecodeCase { "Utf8WithAStrayByte", "\xC3\xA9t\xE9 \xF0\x9F\x92\x80",
                                  u"ét\xDCE9 \U0001F480"_s, TDocEncoding::Utf8, 1 },
                    // More stray bytes than characters: Latin-1 that happens to hold a UTF-8 pair.
                    TDecodeCase { "MostlyLatin1", "\xC9t\xE9 \xC9\xA0?", u"Été É\u00a0?"_s,
                                  TDocEncoding::Latin1, 0 },
                    TDecodeCase { "Utf8MarkKeepsUtf8", "\xEF\xBB\xBF\xE9", u"\xDCE9"_s,
                                  TDocEncoding::Utf8Bom, 1 },
                    // A surrogate or an overlong form is no UTF-8: each of its bytes stays a byte.
                    TDecodeCase { "NoSurrogatesNorOverlongs",
                                  "\xED\xA0\x80\xC0\xAF\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
                                  u"\xDCED\xDCA0\xDC80\xDCC0\xDCAF\u00e9\u00e9\u00e9\u00e9\u00e9"_s,
                                  TDocEncoding::Utf8, 5 }),
    CaseName());

struct TEditCase
{
    const char *name;
    QByteArray bytes;
    QString edited;
    QByteArray saved;
};

class EditedMixedBreaks : public testing::TestWithParam<TEditCase>
{
};

// Lines the edit left alone keep their own breaks; lines typed or moved take the first break's.
TEST_P(EditedMixedBreaks, KeepTheBreaksOfUntouchedLines)
{
    const TEditCase &c = GetParam();
    DeskCoreFixture fx;
    const QString file = fx.writeFile(u"doc.txt"_s, c.bytes);
    TDocText doc = LoadDocText(file);
    // The cases only mean something if the loader saw more than one kind of break.
    ASSERT_TRUE(doc.mixedBreaks);
    doc.text = c.edited;
    ASSERT_TRUE(SaveDocText(doc, file));
    EXPECT_EQ(readFileBytes(file), c.saved);
}

// Lines the edit added, and the break of an emptied document, take the first break of the file. In
// LineAddedInTheMiddle, that is "\r\n" for "new". In EverythingReplaced and LineAddedAtTheEnd it
// is "\n".
INSTANTIATE_TEST_SUITE_P(
    Edits, EditedMixedBreaks,
    testing::Values(TEditCase { "WithinALine", "a\r\nb\nc\rd", u"a\nbee\nc\nd"_s,
                                "a\r\nbee\nc\rd" },
                    TEditCase { "LineAddedInTheMiddle", "a\r\nb\nc\rd\n", u"a\nb\nnew\nc\nd"_s,
                                "a\r\nb\nnew\r\nc\rd\n" },
                    TEditCase { "LineAddedAtTheEnd", "a\nb\r\n", u"a\nb\nc"_s, "a\nb\r\nc\n" },
                    TEditCase { "FirstLineRemoved", "a\nb\r\nc\r", u"b\nc"_s, "b\r\nc\r" },
                    TEditCase { "EverythingReplaced", "a\nb\r\n", u"x\ny\nz"_s, "x\ny\nz\n" },
                    TEditCase { "EmptiedDocument", "a\r\nb\n", QString(), "\r\n" }),
    CaseName());

TEST(LatinFile, RefusesCharactersItCannotHoldAndStaysWhole)
{
    DeskCoreFixture fx;
    const QByteArray old("caf\xE9\n");
    const QString file = fx.writeFile(u"doc.txt"_s, old);
    TDocText doc = LoadDocText(file);
    ASSERT_EQ(doc.encoding, TDocEncoding::Latin1);
    // The euro sign has no Latin-1 byte, so this save must fail without touching the file.
    doc.text += u" 20 \u20ac"_s;
    QString error;
    EXPECT_FALSE(SaveDocText(doc, file, &error));
    EXPECT_TRUE(error.contains(u"Latin-1"_s)) << error.toStdString();
    EXPECT_EQ(readFileBytes(file), old);
    doc.text = u"caf\u00e9 \u00fcber \u00ff"_s;
    // Characters up to U+00FF each become one byte. The file still ends with a break, although the
    // new text has none.
    ASSERT_TRUE(SaveDocText(doc, file));
    EXPECT_EQ(readFileBytes(file),
              QByteArray("caf\xE9 \xFC"
                         "ber \xFF\n"));
}

// A large file, its breaks the same throughout or mixed, is saved byte for byte; a one-letter
// edit adds that letter and nothing else.
TEST(LargeDocument, SavesTheSameBytesAndOnlyTheEdit)
{
    DeskCoreFixture fx;
    for (const bool mixed : { false, true }) {
        QByteArray bytes;
        // Reserving 21 MiB up front lets the 20 MiB loop grow without copying the array again.
        bytes.reserve(21 << 20);
        for (int line = 0; bytes.size() < (20 << 20); ++line) {
            bytes += "Line " + QByteArray::number(line) + " caf\xC3\xA9 \xE2\x80\x94 text";
            bytes += mixed && line % 3 == 1 ? "\n" : "\r\n";
        }
        const QString file = fx.writeFile(u"large.txt"_s, bytes);
        TDocText doc = LoadDocText(file);
        ASSERT_EQ(doc.mixedBreaks, mixed);
        ASSERT_TRUE(SaveDocText(doc, file));
        // A plain comparison keeps a failure from printing two arrays of 20 MiB.
        EXPECT_TRUE(readFileBytes(file) == bytes) << mixed;

        // Adding 5 skips past "Line ", so X lands before the number: "Line X300000 ". The byte
        // array gets the same insert on the next lines.
        const qsizetype at = doc.text.indexOf(u"Line 300000 "_s) + 5;
        doc.text.insert(at, u'X');
        ASSERT_TRUE(SaveDocText(doc, file));
        bytes.insert(bytes.indexOf("Line 300000 ") + 5, 'X');
        EXPECT_TRUE(readFileBytes(file) == bytes) << mixed;
    }
}

struct TFullDiskCase
{
    const char *name;
    qsizetype size;
    // Whether the disk is filled up before the save.
    bool full;
};

class DocumentOnAFullDisk : public testing::TestWithParam<TFullDiskCase>
{
};

// Without a mounted small disk there is nowhere to run out of space, so the test skips instead of
// failing.
TEST_P(DocumentOnAFullDisk, FailsAndKeepsTheOldFile)
{
    const TFullDiskCase &c = GetParam();
    SmallDisk disk;
    if (!disk.isMounted()) {
        GTEST_SKIP() << SmallDisk::NotMounted;
    }
    DeskCoreFixture fx;
    // The old file is 1002 bytes: 1000 'o' characters and a CRLF. Afterwards it must read back
    // unchanged.
    const QByteArray old = QByteArray(1000, 'o') + "\r\n";
    const QString file = disk.filePath(u"doc.txt"_s);
    ASSERT_TRUE(writeFileBytes(file, old));
    // The one-kilobyte case only fails once the disk is filled first. The twenty-megabyte case
    // must fail on the free space left, so it is expected to exceed what the disk holds.
    if (c.full) {
        ASSERT_TRUE(disk.fill());
    }
    TDeskDocuments docs;
    const int i = docs.AddDoc(file, LoadDocText(file));
    docs.SetMdf(i, true);

    QString error;
    // A failed save sets an error, leaves the document modified and leaves the old bytes in place.
    EXPECT_FALSE(docs.Save(i, QString(c.size, u'n'), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(docs.IsMdf(i));
    EXPECT_EQ(readFileBytes(file), old);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DocumentOnAFullDisk,
                         testing::Values(TFullDiskCase { "OneKilobyte", 1024, true },
                                         TFullDiskCase { "TwentyMegabytes", 20 << 20, false }),
                         CaseName());
