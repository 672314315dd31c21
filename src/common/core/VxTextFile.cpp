#include "VxTextFile.h"

#include "System.h"
#include "VxLog.h"
#include "VxRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

const QString kCrLf = u"\r\n"_s;

// Splits at CR LF, LF or CR; a break at the very end ends the last line and starts none.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QString decode(const QByteArray &data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(data.mid(3));
    if (data.startsWith("\xFF\xFE")) {
        QStringDecoder utf16(QStringConverter::Utf16LE);
        return utf16(data.mid(2));
    }
    if (data.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringConverter::Utf16BE);
        return utf16(data.mid(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(data);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(data);
}

} // namespace

QString ExtractFileNameOnly(const QString &FileName)
{
    const QString name = FileName.mid(FileName.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString GetUniqueFileName(const QString &Dir, const QString &Name, const QString &Ext)
{
    const QString ext = Ext.isEmpty() || Ext.startsWith(u'.') ? Ext : u'.' + Ext;
    QString dir = Dir;
    if (!dir.endsWith(u'/'))
        dir += u'/';
    QString candidate = dir + Name + ext;
    for (int counter = 2; QFileInfo(candidate).isFile(); ++counter)
        candidate = u"%1%2 (%3)%4"_s.arg(dir, Name).arg(counter).arg(ext);
    return candidate;
}

QString UniqueFileName(const QString &FileName)
{
    const qsizetype slash = FileName.lastIndexOf(u'/');
    const QString dir = slash < 0 ? QString() : FileName.left(slash + 1);
    const QString name = FileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return GetUniqueFileName(dir, dot < 0 ? name : name.left(dot),
                             dot < 0 ? QString() : name.mid(dot));
}

QString GetMyDocumentsDir()
{
    const QString stored
        = RegReadStr(u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"_s,
                     u"Personal"_s, orv::registry::HKEY_CURRENT_USER);
    if (!stored.isEmpty())
        return stored;
    return orv::system::current().documentsFolder();
}

bool SaveTextToFile(const QString &Text, const QString &FileName)
{
    QString text;
    for (const QString &line : splitLines(Text))
        text += line + kCrLf;
    const QByteArray data = text.toUtf8();
    QSaveFile file(FileName);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return true;
    LogException(u"SaveTextToFile(%1): %2"_s.arg(FileName, file.errorString()));
    return false;
}

QString DecodeTextBytes(const QByteArray &Data)
{
    return decode(Data);
}

QString LoadTextFromFile(const QString &FileName, bool *Ok)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        LogException(u"LoadTextFromFile(%1): %2"_s.arg(FileName, file.errorString()));
        if (Ok)
            *Ok = false;
        return QString();
    }
    QString text;
    for (const QString &line : splitLines(decode(file.readAll())))
        text += line + kCrLf;
    if (text.size() > 2 && text.endsWith(kCrLf))
        text.chop(2);
    if (Ok)
        *Ok = true;
    return text;
}
