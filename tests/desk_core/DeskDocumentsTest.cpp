#include "CaseName.h"
#include "DeskCoreSupport.h"
#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A list of documents named "/d/a.txt", "/d/b.txt", ... with the one at Current current.
void AddFiles(TDeskDocuments &Docs, int Count, int Current = 0)
{
    for (int i = 0; i < Count; ++i)
        (void)Docs.AddDoc(u"/d/%1.txt"_s.arg(QChar(u'a' + i)), TDocText());
    Docs.SetDocIdx(Current);
}

QString CurrentName(const TDeskDocuments &Docs)
{
    return Docs.DocIdx() < 0 ? QString() : Docs.FileName(Docs.DocIdx());
}

} // namespace

TEST(DeskDocuments, UntitledNumbersCountOnAndNamedDocumentsHaveNone)
{
    TDeskDocuments docs;
    QSignalSpy current(&docs, &TDeskDocuments::docIdxChanged);
    EXPECT_EQ(docs.DocIdx(), -1);
    EXPECT_EQ(docs.AddUntitled(), 0);
    EXPECT_EQ(docs.AddUntitled(), 1);
    // The first document becomes current; later ones are only added.
    EXPECT_EQ(docs.DocIdx(), 0);
    EXPECT_EQ(current.count(), 1);
    // A number is never given twice in a run, even after its document closed.
    docs.DelDoc(1);
    (void)docs.AddUntitled();
    (void)docs.AddDoc(u"/d/a.txt"_s, TDocText());
    EXPECT_EQ(DocNames(docs), (QStringList { u"Untitled1"_s, u"Untitled3"_s, u"/d/a.txt"_s }));
    EXPECT_EQ(docs.At(1).untitledNumber, 3);
    EXPECT_TRUE(docs.IsUntitled(1));
    EXPECT_EQ(docs.At(2).untitledNumber, 0);
    EXPECT_FALSE(docs.IsUntitled(2));
    // Saved under a name, an untitled document is one with a file.
    QTemporaryDir dir;
    ASSERT_TRUE(
        docs.Save(1, u"b"_s, nullptr,
                  { .name = dir.filePath(u"b.txt"_s), .inItsPlace = false, .asUtf8 = false }));
    EXPECT_EQ(docs.At(1).untitledNumber, 0);
    EXPECT_FALSE(docs.IsUntitled(1));
}

struct TRemoveCase
{
    const char *name;
    int count;
    int current;
    int removed;
    // The current document afterwards, as a tab bar selects it; empty for none.
    QString currentAfter;
    bool currentChanges;
};

class CurrentAfterRemoval : public testing::TestWithParam<TRemoveCase>
{
};

TEST_P(CurrentAfterRemoval, FollowsTheTabBar)
{
    const TRemoveCase &c = GetParam();
    TDeskDocuments docs;
    AddFiles(docs, c.count, c.current);
    QSignalSpy removed(&docs, &TDeskDocuments::docRemoved);
    QSignalSpy current(&docs, &TDeskDocuments::docIdxChanged);
    docs.DelDoc(c.removed);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toInt(), c.removed);
    EXPECT_EQ(CurrentName(docs), c.currentAfter);
    ASSERT_EQ(current.count(), c.currentChanges ? 1 : 0);
    if (c.currentChanges) {
        EXPECT_EQ(current.at(0).at(0).toInt(), docs.DocIdx());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentAfterRemoval,
    testing::Values(TRemoveCase { "CurrentSelectsTheOneToItsRight", 4, 1, 1, u"/d/c.txt"_s, true },
                    TRemoveCase { "CurrentLastSelectsTheNewLast", 4, 3, 3, u"/d/c.txt"_s, true },
                    TRemoveCase { "OneBeforeTheCurrentShiftsIt", 4, 2, 0, u"/d/c.txt"_s, true },
                    TRemoveCase { "OneAfterTheCurrentChangesNothing", 4, 1, 3, u"/d/b.txt"_s,
                                  false },
                    TRemoveCase { "TheOnlyOneLeavesNone", 1, 0, 0, QString(), true }),
    CaseName());

// Every drag of a tab over four: the documents take the order the tabs take, and the current
// document stays current wherever it goes.
TEST(DeskDocuments, MovesKeepTheCurrentDocument)
{
    for (int current = 0; current < 4; ++current) {
        for (int from = 0; from < 4; ++from) {
            for (int to = 0; to < 4; ++to) {
                TDeskDocuments docs;
                AddFiles(docs, 4, current);
                QStringList model = DocNames(docs);
                const QString currentName = CurrentName(docs);
                QSignalSpy moved(&docs, &TDeskDocuments::docMoved);
                docs.MoveDoc(from, to);
                model.move(from, to);
                const auto where = testing::Message()
                    << "current " << current << " from " << from << " to " << to;
                EXPECT_EQ(DocNames(docs), model) << where;
                EXPECT_EQ(CurrentName(docs), currentName) << where;
                EXPECT_EQ(moved.count(), from == to ? 0 : 1) << where;
            }
        }
    }
}

TEST(DeskDocuments, NameOfAnotherOpenDocumentIsTakenWhichIsCaseSensitive)
{
    TDeskDocuments docs;
    AddFiles(docs, 2);
    EXPECT_TRUE(docs.NameTaken(1, u"/d/a.txt"_s));
    EXPECT_FALSE(docs.NameTaken(1, u"/d/A.txt"_s));
    EXPECT_FALSE(docs.NameTaken(1, u"/d/B.txt"_s));
    // Saving under its own name is no clash.
    EXPECT_FALSE(docs.NameTaken(0, u"/d/a.txt"_s));
}

// A save under a new name gives the document the name only once the file is written: a text
// the Latin-1 file cannot hold leaves name, file and state as they were; written as UTF-8 the
// document takes the name and stays UTF-8.
TEST(DeskDocuments, SaveUnderANewNameRenamesOnlyWhatWasWritten)
{
    QTemporaryDir dir;
    const QString latin = dir.filePath(u"latin.txt"_s);
    const QString other = dir.filePath(u"other.txt"_s);
    ASSERT_TRUE(writeFileBytes(latin, "caf\xE9\n"));
    TDeskDocuments docs;
    const int i = docs.AddDoc(latin, LoadDocText(latin));
    ASSERT_EQ(docs.At(i).encoding, TDocEncoding::Latin1);
    docs.SetMdf(i, true);
    QSignalSpy renamed(&docs, &TDeskDocuments::docRenamed);
    const QString text = u"\u20ac"_s;
    EXPECT_FALSE(docs.CanHold(i, text));
    EXPECT_TRUE(docs.CanHold(i, u"caf\u00e9"_s));

    QString error;
    EXPECT_FALSE(
        docs.Save(i, text, &error, { .name = other, .inItsPlace = false, .asUtf8 = false }));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(docs.FileName(i), latin);
    EXPECT_TRUE(docs.IsMdf(i));
    EXPECT_EQ(renamed.count(), 0);
    EXPECT_FALSE(QFile::exists(other));

    ASSERT_TRUE(docs.Save(i, text, &error, { .name = other, .inItsPlace = false, .asUtf8 = true }));
    EXPECT_EQ(docs.FileName(i), other);
    EXPECT_EQ(docs.At(i).encoding, TDocEncoding::Utf8);
    EXPECT_FALSE(docs.IsMdf(i));
    EXPECT_EQ(renamed.count(), 1);
    EXPECT_EQ(readFileBytes(other), QByteArray("\xE2\x82\xAC\n"));
    EXPECT_EQ(readFileBytes(latin), QByteArray("caf\xE9\n"));
    EXPECT_TRUE(docs.CanHold(i, text));
}

// A file reached through a symbolic link or another spelling of its folder is the document
// already open, and a rename onto it is refused.
TEST(DeskDocuments, OneFileByTwoPathsIsOneDocument)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(u"real.txt"_s);
    const QString link = dir.filePath(u"link.txt"_s);
    ASSERT_TRUE(QFile(real).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(real, link));
    TDeskDocuments docs;
    docs.AddDoc(real, TDocText());
    docs.AddDoc(dir.filePath(u"other.txt"_s), TDocText());
    EXPECT_EQ(docs.DocIndexOf(link), 0);
    EXPECT_EQ(docs.DocIndexOf(dir.filePath(u"sub/../real.txt"_s)), -1) << "no such folder";
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"sub"_s));
    EXPECT_EQ(docs.DocIndexOf(dir.filePath(u"sub/../real.txt"_s)), 0);
    EXPECT_TRUE(docs.NameTaken(1, link));
    EXPECT_EQ(docs.DocIndexOf(dir.filePath(u"missing.txt"_s)), -1);
}

TEST(DeskDocuments, ChangesAreSignalledOnceAndRepeatsNotAtAll)
{
    TDeskDocuments docs;
    AddFiles(docs, 3);
    QSignalSpy modified(&docs, &TDeskDocuments::mdfChanged);
    QSignalSpy current(&docs, &TDeskDocuments::docIdxChanged);
    QSignalSpy removed(&docs, &TDeskDocuments::docRemoved);
    QSignalSpy moved(&docs, &TDeskDocuments::docMoved);
    docs.DelDoc(3);
    docs.DelDoc(-1);
    docs.MoveDoc(0, 3);
    EXPECT_EQ(removed.count() + moved.count(), 0);
    EXPECT_EQ(docs.DocCnt(), 3);

    docs.SetMdf(1, true);
    docs.SetMdf(1, true);
    docs.SetMdf(2, false);
    docs.SetMdf(5, true);
    EXPECT_EQ(modified.count(), 1);
    EXPECT_EQ(docs.MdfCnt(), 1);
    EXPECT_TRUE(docs.HasMdf());
    EXPECT_TRUE(docs.IsMdf(1));
    EXPECT_FALSE(docs.IsMdf(5));
    docs.SetMdf(1, false);
    EXPECT_EQ(modified.count(), 2);
    EXPECT_FALSE(docs.HasMdf());

    docs.SetDocIdx(0);
    docs.SetDocIdx(3);
    docs.SetDocIdx(-2);
    EXPECT_EQ(current.count(), 0);
    docs.SetDocIdx(2);
    docs.SetDocIdx(2);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 2);
}

struct TStoredCase
{
    const char *name;
    // One letter per document: 'U' an untitled one, any other a file of that name.
    const char *docs;
    int current;
    QStringList stored;
    int storedCurrent;
};

class StoredDocs : public testing::TestWithParam<TStoredCase>
{
};

TEST_P(StoredDocs, KeepFilesAndPointAtTheSameOrTheFollowingOne)
{
    const TStoredCase &c = GetParam();
    TDeskDocuments docs;
    for (const char *d = c.docs; *d; ++d) {
        if (*d == 'U')
            (void)docs.AddUntitled();
        else
            (void)docs.AddDoc(u"/d/"_s + QChar(QLatin1Char(*d)), TDocText());
    }
    docs.SetDocIdx(c.current);
    int current = -5;
    EXPECT_EQ(docs.StoredDocs(current), c.stored);
    EXPECT_EQ(current, c.storedCurrent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredDocs,
    testing::Values(
        TStoredCase { "CurrentWithAFile", "aUb", 2, { u"/d/a"_s, u"/d/b"_s }, 1 },
        TStoredCase { "CurrentUntitledHandsOnToTheNext", "aUb", 1, { u"/d/a"_s, u"/d/b"_s }, 1 },
        // One past the list: the next start selects the last document.
        TStoredCase { "CurrentUntitledAtTheEnd", "aU", 1, { u"/d/a"_s }, 1 },
        TStoredCase { "UntitledBeforeTheCurrentIsNotCounted", "Ua", 1, { u"/d/a"_s }, 0 },
        TStoredCase { "OnlyUntitled", "UU", 0, {}, 0 },
        TStoredCase { "NoDocument", "", -1, {}, -1 }),
    CaseName());
