#include "CaseName.h"
#include "ConvertTestSupport.h"
#include "FileBytes.h"
#include "MailToText.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(MailToText, MultipartMailWithEncodedPartsCcAndBcc)
{
    const TConvertedText result = MailDataToText(readFileBytes(ConvertDataFile("mail.eml")));
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.text,
              u"Subject: Caf\u00E9 meeting\r\n"
              u"\r\n"
              u"Sender: Ann Example <ann@example.org>\r\n"
              u"Recipients: Bob Reader <bob@example.org>\r\n"
              u"CC: Dave <dave@example.org>\r\n"
              u"BCC: frank@example.org\r\n"
              u"\r\n"
              u"Content:\r\n"
              u"\r\n"
              u"Hello Bob,\r\n"
              u"the caf\u00E9 opens at nine. This line is long enough that it has to be "
              u"wrapped by the encoder.\r\n"
              u".\r\n"
              u"A line above held a single dot.\r\n"
              u"Second part in Latin-1: na\u00EFve r\u00E9sum\u00E9.\r\n"
              u"..two dots stay\r\n"_s);
}

TEST(MailToText, HtmlAlternativeIsReadAsTextWhenAlone)
{
    const TConvertedText result = MailDataToText(readFileBytes(ConvertDataFile("htmlonly.eml")));
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.text,
              u"Subject: HTML only\r\n\r\n"
              u"Sender: ann@example.org\r\n"
              u"Recipients: bob@example.org\r\n"
              u"\r\nContent:\r\n\r\n"
              u"Read only when alone & no plain text\r\n"_s);
}

TEST(MailToText, SinglePartMailWithoutCopiesHasNoCcLine)
{
    const QByteArray mail = "From: ann@example.org\r\nTo: bob@example.org\r\n"
                            "Subject: Plain\r\n\r\nOne line.\r\n.\r\nAfter the dot.\r\n";
    const TConvertedText result = MailDataToText(mail);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.text,
              u"Subject: Plain\r\n\r\nSender: ann@example.org\r\n"
              u"Recipients: bob@example.org\r\n\r\nContent:\r\n\r\n"
              u"One line.\r\n.\r\nAfter the dot.\r\n"_s);
}

TEST(MailToText, FileThatIsNotMailIsRefused)
{
    const TConvertedText result = MailDataToText(readFileBytes(ConvertDataFile("corrupt.eml")));
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.text.isEmpty());
}

// The HTML of a mail is read as a page is: a "<" that opens no tag is text, and a body of
// nothing but "&" is read as quickly as any.
TEST(MailToText, HtmlBodyKeepsLessThanAndAmpersands)
{
    const QByteArray ampersands(1024 * 1024, '&');
    const QByteArray mail = "From: ann@example.org\r\nSubject: S\r\nMIME-Version: 1.0\r\n"
                            "Content-Type: text/html; charset=us-ascii\r\n\r\n"
                            "<p>if a < b then c</p>"
        + ampersands + "\r\n";
    const TConvertedText result = MailDataToText(mail);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.text,
              u"Subject: S\r\n\r\nSender: ann@example.org\r\n\r\nContent:\r\n\r\n"_s
                  + u"if a < b then c\r\n"_s + QString::fromLatin1(ampersands) + u"\r\n"_s);
}

struct NestedGroupsCase
{
    const char *name;
    QByteArray mail;
    const char16_t *kept;
};

class MailOfNestedGroups : public testing::TestWithParam<NestedGroupsCase>
{
};

// Address groups nested tens of thousands deep, in any address field, folded over lines or in
// a mail inside the mail, end in the mail's text: the field is left empty, the rest is read.
// A field nested as deeply as a real mail could be is read as it is.
TEST_P(MailOfNestedGroups, EndInTheMailsText)
{
    const TConvertedText result = MailDataToText(GetParam().mail);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_TRUE(result.text.contains(u"The body is read."_s)) << result.text.toStdString();
    EXPECT_TRUE(result.text.contains(QStringView(GetParam().kept))) << result.text.toStdString();
}

namespace {

QByteArray nested(int Depth)
{
    return QByteArray("g:").repeated(Depth) + "ann@example.org" + QByteArray(";").repeated(Depth);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Fields, MailOfNestedGroups,
    testing::Values(
        NestedGroupsCase { "Sender",
                           "From: " + nested(42000) + "\r\nSubject: S\r\n\r\nThe body is read.\r\n",
                           u"Sender: \r\n" },
        NestedGroupsCase { "RecipientsFoldedOverLines",
                           "From: ann@example.org\nTo: " + QByteArray("g:\n ").repeated(42000)
                               + "x@y\nSubject: S\n\nThe body is read.\n",
                           u"Sender: ann@example.org" },
        NestedGroupsCase { "CopiesInAnyCase",
                           "From: ann@example.org\r\ncC : " + nested(42000)
                               + "\r\n\r\nThe body is read.\r\n",
                           u"Sender: ann@example.org" },
        NestedGroupsCase { "MailInsideTheMail",
                           "From: ann@example.org\r\nMIME-Version: 1.0\r\n"
                           "Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\n"
                           "Content-Type: text/plain\r\n\r\nThe body is read.\r\n--B\r\n"
                           "Content-Type: message/rfc822\r\n\r\nReply-To: "
                               + nested(42000) + "\r\n\r\nInside.\r\n--B--\r\n",
                           u"Sender: ann@example.org" },
        NestedGroupsCase { "AsDeepAsARealMail",
                           "From: " + nested(20) + "\r\n\r\nThe body is read.\r\n",
                           u"ann@example.org" }),
    CaseName());

namespace {

QByteArray mailWithSubject(const QByteArray &Subject)
{
    return "From: ann@example.org\r\nSubject: " + Subject + "\r\n\r\nBody.\r\n";
}

// The subject of a mail's text.
QString subjectOf(const QString &Text)
{
    const QString head = u"Subject: "_s;
    if (!Text.startsWith(head))
        return {};
    return Text.mid(head.size(), Text.indexOf(u"\r\n"_s) - head.size());
}

} // namespace

// A subject of megabytes, in one line or folded over many, reads as the same words do in a
// short one: encoded words, words of 8-bit characters in UTF-8 or not, plain words, and encoded
// words all the way, whose spaces are left out. It is read in a few times its size: the reader
// runs in a process whose data may not grow past sixteen times the mail.
TEST(MailToText, LongSubjectReadsAsAShortOneInBoundedMemory)
{
    const QString prlimit = QStandardPaths::findExecutable(u"prlimit"_s);
    if (prlimit.isEmpty())
        GTEST_SKIP() << "prlimit is not available";
    QTemporaryDir dir;
    const QByteArray mixed = "plain =?utf-8?q?caf=C3=A9?= =?iso-8859-1?q?na=EFve?= "
                             "\xE9t\xE9 caf\xC3\xA9 =?utf-8?b?w6k=?= end";
    const QString one = subjectOf(MailDataToText(mailWithSubject(mixed)).text);
    ASSERT_EQ(one, u"plain caf\u00E9na\u00EFve \u00E9t\u00E9 caf\u00E9 \u00E9 end"_s);
    const QByteArray word = "=?utf-8?q?=C3=A9?=";
    const struct
    {
        QByteArray Unit;
        QByteArray Separator;
        QString Read;
        QString ReadSeparator;
    } cases[] = {
        { mixed, " ", one, u" "_s },
        { mixed, "\r\n ", one, u" "_s },
        { word, " ", u"\u00E9"_s, {} },
    };
    for (const auto &c : cases) {
        const qsizetype count = 20 * 1024 * 1024 / (c.Unit.size() + c.Separator.size());
        const QString file = dir.filePath(u"long.eml"_s);
        const QByteArray mail
            = mailWithSubject(QByteArray(c.Unit + c.Separator).repeated(count) + "end");
        ASSERT_TRUE(writeFileBytes(file, mail));
        QProcess reader;
        reader.start(
            prlimit,
            { u"--data=%1"_s.arg(16 * mail.size()), QStringLiteral(ORV_MAIL_READER), file });
        ASSERT_TRUE(reader.waitForFinished(120000)) << "the reader did not end in two minutes";
        EXPECT_EQ(reader.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        QString expected;
        for (qsizetype i = 0; i < count; ++i)
            expected += c.Read + c.ReadSeparator;
        EXPECT_TRUE(subjectOf(QString::fromUtf8(reader.readAllStandardOutput()))
                    == expected + (c.ReadSeparator.isEmpty() ? u" end"_s : u"end"_s))
            << "unit " << c.Unit.toStdString();
    }
}
