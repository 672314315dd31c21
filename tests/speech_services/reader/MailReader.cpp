// Reads a saved mail into text in a process of its own, so a test can bound the memory it may
// take:   mail_reader MAILFILE
// Prints the text in UTF-8 and exits 0; exits 1 when the mail was refused or unreadable.
#include "FileBytes.h"
#include "MailToText.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 1;
    const TConvertedText text = MailDataToText(readFileBytes(QString::fromLocal8Bit(argv[1])));
    if (!text.ok())
        return 1;
    const QByteArray bytes = text.text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    return 0;
}
