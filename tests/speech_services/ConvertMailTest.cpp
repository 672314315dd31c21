#include "ConvertTestSupport.h"
#include "FileBytes.h"
#include "MailToText.h"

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
