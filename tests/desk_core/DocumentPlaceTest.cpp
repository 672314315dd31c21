#include "CaseName.h"
#include "DeskDocuments.h"
#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A document opened from a folder others may write to; what happens to its name before the
// save, and what the name leads to then.
struct PlaceCase
{
    const char *name;
    // "doc.txt", or "mine.txt", the user's own link to it.
    QString openedAs;
    // Changes the folder; `doc` is the name the document was opened under.
    std::function<bool(const QDir &dir, const QString &doc)> change;
    bool elsewhere;
};

bool link(const QString &target, const QString &name)
{
    return QFile::remove(name) && QFile::link(target, name);
}

const QFile::Permissions OwnPermissions
    = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup;

class DocumentPlace : public testing::TestWithParam<PlaceCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(writeFileBytes(path(u"doc.txt"_s), "opened\n"));
        ASSERT_TRUE(QFile::setPermissions(path(u"doc.txt"_s), OwnPermissions));
        ASSERT_TRUE(writeFileBytes(path(u"victim.txt"_s), "precious\n"));
        ASSERT_TRUE(QFile::link(path(u"doc.txt"_s), path(u"mine.txt"_s)));
    }

    [[nodiscard]] QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    TDeskDocuments m_docs;
};

// The save goes to the file that was opened; when the name now leads elsewhere nothing is
// written unless the user agrees, and then a new file takes the place of the name itself: the
// file behind a link planted there is never written.
TEST_P(DocumentPlace, SavesToTheFileOpenedOrAsksBeforeAnythingElse)
{
    const QString opened = path(GetParam().openedAs);
    const int i = m_docs.AddDoc(opened, LoadDocText(opened));
    ASSERT_TRUE(GetParam().change(QDir(m_dir.path()), opened));
    const QString before = QFileInfo(opened).symLinkTarget();

    EXPECT_EQ(m_docs.LeadsElsewhere(i), GetParam().elsewhere);
    QString error;
    if (GetParam().elsewhere) {
        EXPECT_FALSE(m_docs.Save(i, u"refused"_s, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(QFileInfo(opened).symLinkTarget(), before);
    }
    ASSERT_TRUE(m_docs.Save(i, u"saved"_s, &error,
                            { .name = {}, .inItsPlace = GetParam().elsewhere, .asUtf8 = false }))
        << error.toStdString();
    EXPECT_EQ(readFileBytes(opened), QByteArray("saved\n"));
    // The user's own link stays a link, and the file opened keeps its permissions.
    EXPECT_EQ(QFileInfo(opened).isSymLink(),
              !GetParam().elsewhere && GetParam().openedAs == u"mine.txt"_s);
    if (!GetParam().elsewhere && GetParam().name != std::string("Removed")) {
        EXPECT_EQ(QFile::permissions(path(u"doc.txt"_s)), OwnPermissions);
    }
    EXPECT_EQ(readFileBytes(path(u"victim.txt"_s)), QByteArray("precious\n"));
    EXPECT_FALSE(QFile::exists(path(u"absent.txt"_s)));
    // What the save wrote is the document's file from now on.
    EXPECT_FALSE(m_docs.LeadsElsewhere(i));
    ASSERT_TRUE(m_docs.Save(i, u"again"_s, &error)) << error.toStdString();
    EXPECT_EQ(readFileBytes(opened), QByteArray("again\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DocumentPlace,
    testing::Values(PlaceCase { "Unchanged", u"doc.txt"_s,
                                [](const QDir &, const QString &) { return true; }, false },
                    PlaceCase { "Removed", u"doc.txt"_s,
                                [](const QDir &, const QString &doc) { return QFile::remove(doc); },
                                false },
                    // The user's own link, as it was when the document was opened.
                    PlaceCase { "OpenedThroughOwnLink", u"mine.txt"_s,
                                [](const QDir &, const QString &) { return true; }, false },
                    PlaceCase { "ReplacedByLink", u"doc.txt"_s,
                                [](const QDir &dir, const QString &doc) {
                                    return link(dir.filePath(u"victim.txt"_s), doc);
                                },
                                true },
                    PlaceCase { "ReplacedByLinkToNothing", u"doc.txt"_s,
                                [](const QDir &dir, const QString &doc) {
                                    return link(dir.filePath(u"absent.txt"_s), doc);
                                },
                                true },
                    PlaceCase { "OwnLinkTurnedElsewhere", u"mine.txt"_s,
                                [](const QDir &dir, const QString &doc) {
                                    return link(dir.filePath(u"victim.txt"_s), doc);
                                },
                                true },
                    PlaceCase { "ReplacedByAnotherFile", u"doc.txt"_s,
                                [](const QDir &dir, const QString &doc) {
                                    return writeFileBytes(dir.filePath(u"other.txt"_s), "other\n")
                                        && QFile::remove(doc)
                                        && QFile::rename(dir.filePath(u"other.txt"_s), doc);
                                },
                                true }),
    CaseName());

} // namespace
