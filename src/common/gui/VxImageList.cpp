#include "VxImageList.h"

#include "VxApp.h"
#include "VxLog.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

TImageList::TImageList(int Width, int Height, QObject *parent)
    : QObject(parent)
    , m_width(Width)
    , m_height(Height)
{ }

TImageList::~TImageList() = default;

QPixmap TImageList::Image(int Index) const
{
    return Index >= 0 && Index < Count() ? m_images[Index] : QPixmap();
}

QPixmap TImageList::DisabledImage(int Index) const
{
    const QPixmap p = Image(Index);
    if (p.isNull())
        return p;
    QPixmap blended(p.size());
    blended.fill(Qt::transparent);
    QPainter painter(&blended);
    painter.setOpacity(0.45);
    painter.drawPixmap(0, 0, p);
    return blended;
}

QIcon TImageList::Icon(int Index) const
{
    QIcon icon;
    const QPixmap p = Image(Index);
    if (!p.isNull()) {
        icon.addPixmap(p);
        icon.addPixmap(DisabledImage(Index), QIcon::Disabled);
    }
    return icon;
}

int TImageList::Add(const QPixmap &Image)
{
    QPixmap p = Image;
    if (p.isNull()) {
        p = QPixmap(m_width, m_height);
        p.fill(Qt::transparent);
    } else if (p.width() != m_width || p.height() != m_height) {
        p = p.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    m_images.append(p);
    Q_EMIT OnChange();
    return Count() - 1;
}

void TImageList::Clear()
{
    m_images.clear();
    Q_EMIT OnChange();
}

namespace {

// Linux file names are case-sensitive while the names in lists and actions were chosen on a
// system that is not: take the exact name, else the one entry that differs only in case.
QString ResolveNoCase(const QString &FileName)
{
    const QFileInfo fi(FileName);
    if (fi.exists())
        return FileName;
    const QDir dir = fi.absoluteDir();
    const QStringList all = dir.entryList(QDir::Files);
    for (const QString &name : all)
        if (name.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return {};
}

// The image of the icon file closest to the wanted size: an exact size if the file holds one,
// else the largest, scaled.
QPixmap LoadIconImage(const QString &FileName, QSize Wanted)
{
    if (FileName.isEmpty())
        return {};
    QImageReader reader(FileName);
    QImage best;
    do {
        QImage img = reader.read();
        if (img.isNull())
            break;
        if (img.size() == Wanted)
            return QPixmap::fromImage(img);
        if (best.isNull() || img.width() > best.width())
            best = img;
    } while (reader.jumpToNextImage());
    if (best.isNull())
        return {};
    return QPixmap::fromImage(best.scaled(Wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace

void ImageListAddIcon(TImageList &ImageList, const QString &FileName)
{
    const QSize size(ImageList.Width(), ImageList.Height());
    const QString path = ResolveNoCase(FileName);
    QPixmap image = LoadIconImage(path, size);
    // A missing icon is expected (dummy.ico serves); one that is there but unreadable, or no
    // picture at all, is worth a log line.
    bool failed = image.isNull() && !path.isEmpty();
    if (image.isNull()) {
        image = LoadIconImage(ResolveNoCase(ImagesDir + u"dummy.ico"_s), size);
        failed = failed || image.isNull();
    }
    if (failed)
        LogException(u"ImageListAddIcon: "_s + FileName);
    ImageList.Add(image);
}

QString ActionIconFileName(const QString &Dir, int Width, const QString &ActionName)
{
    QString stripped = ActionName;
    stripped.remove(u"act"_s, Qt::CaseInsensitive);
    return Dir + QStringLiteral("%1").arg(Width, 2, 10, QLatin1Char('0')) + u'_' + stripped
        + u".ico"_s;
}

void LoadActionIcons(TImageList &ImageList, const QString &Dir, const QList<QAction *> &Actions)
{
    ImageList.Clear();
    for (const QAction *action : Actions)
        ImageListAddIcon(ImageList,
                         ActionIconFileName(Dir, ImageList.Width(), action->objectName()));
}

QStringList IconListNames(const QString &Text)
{
    QStringList names;
    const QStringList lines = Text.split(QRegularExpression(u"\r\n|\r|\n"_s));
    for (QString line : lines) {
        const qsizetype comment = line.indexOf(u"//"_s);
        if (comment >= 0)
            line.truncate(comment);
        line = line.trimmed();
        if (!line.isEmpty())
            names.append(line);
    }
    return names;
}

void VxLoadIcons(TImageList &ImageList, const QString &ListFileName)
{
    const QString path = ResolveNoCase(ListFileName);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LogException(u"VxLoadIcons: "_s + ListFileName);
        return;
    }
    const QByteArray data = file.readAll();
    auto encoding = QStringConverter::encodingForData(data);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(data);
    ImageList.Clear();
    for (const QString &name : IconListNames(text))
        ImageListAddIcon(ImageList, ImagesDir + name);
}

void SetActionIcons(const QList<QAction *> &Actions, const TImageList &Small,
                    const TImageList &Large)
{
    for (int i = 0; i < Actions.size(); ++i) {
        QIcon icon;
        for (const TImageList *list : { &Small, &Large }) {
            const QPixmap image = list->Image(i);
            if (!image.isNull()) {
                icon.addPixmap(image);
                icon.addPixmap(list->DisabledImage(i), QIcon::Disabled);
            }
        }
        Actions[i]->setIcon(icon);
    }
}
