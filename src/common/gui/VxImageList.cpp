/*
 * Holds image lists of one size and builds action icons from them. Entries added from files are
 * read only when first asked for. Reading resolves the name without regard to case, picks the best
 * frame, falls back to the dummy icon and fits the result to the list's size. Clear swaps in a new
 * data object rather than emptying the old one, so icons made by SetActionIcons keep their images
 * through shared pointers. TActionIconEngine builds its QIcon only on first use.
 */
#include "VxImageList.h"

#include "VxApp.h"
#include "VxLog.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QStringDecoder>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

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
    // When several entries differ only in case, the first one listed is taken.
    for (const QString &name : all)
        if (name.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    // An empty result makes LoadIconImage return a null image, which counts as a missing file.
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
    // An icon file can hold several frames; each is read in turn.
    do {
        QImage img = reader.read();
        if (img.isNull())
            break;
        if (img.size() == Wanted)
            return QPixmap::fromImage(img);
        // A tie in width keeps the earlier frame. For frames of 16, 32 and 48 with 24 wanted, the
        // 48 frame is scaled down; with 32 wanted, the 32 frame is returned as it is.
        if (best.isNull() || img.width() > best.width())
            best = img;
    } while (reader.jumpToNextImage());
    if (best.isNull())
        return {};
    return QPixmap::fromImage(best.scaled(Wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// The icon in FileName at Size, or Fallback's when that is missing or cannot be read.
QPixmap ReadListIcon(const QString &FileName, const QString &Fallback, QSize Size)
{
    const QString path = ResolveNoCase(FileName);
    QPixmap image = LoadIconImage(path, Size);
    // A missing icon is expected (the fallback serves); one that is there but unreadable, or no
    // picture at all, is worth a log line.
    bool failed = image.isNull() && !path.isEmpty();
    if (image.isNull()) {
        image = LoadIconImage(ResolveNoCase(Fallback), Size);
        // A missing file whose fallback also fails is logged as well.
        failed = failed || image.isNull();
    }
    if (failed)
        LogException(u"ImageListAddIcon: "_s + FileName);
    return image;
}

} // namespace

// The images of a list, each read from its file when first asked for.
class TImageListData
{
public:
    explicit TImageListData(QSize Size)
        : m_size(Size)
    { }

    [[nodiscard]] int Count() const { return static_cast<int>(m_entries.size()); }

    [[nodiscard]] QPixmap Image(int Index)
    {
        const TEntry *entry = Entry(Index);
        return entry ? entry->Image : QPixmap();
    }

    [[nodiscard]] QPixmap DisabledImage(int Index)
    {
        TEntry *entry = Entry(Index);
        if (!entry || entry->Image.isNull())
            return {};
        if (entry->Disabled.isNull()) {
            QPixmap blended(entry->Image.size());
            blended.fill(Qt::transparent);
            QPainter painter(&blended);
            // The image is drawn at 45% opacity onto a transparent canvas, and the result is
            // cached in Disabled.
            painter.setOpacity(0.45);
            painter.drawPixmap(0, 0, entry->Image);
            painter.end();
            entry->Disabled = blended;
        }
        return entry->Disabled;
    }

    // An image given directly is fitted at once and never pending.
    void Add(const QPixmap &Image) { m_entries.append({ false, {}, {}, Fitted(Image), {} }); }

    void AddFile(const QString &File, const QString &Fallback)
    {
        m_entries.append({ true, File, Fallback, {}, {} });
    }

private:
    struct TEntry
    {
        bool Pending = false; // File (or Fallback) still to be read into Image
        QString File;
        QString Fallback;
        QPixmap Image;
        QPixmap Disabled; // made when first asked for
    };

    TEntry *Entry(int Index)
    {
        if (Index < 0 || Index >= Count())
            return nullptr;
        TEntry &entry = m_entries[Index];
        if (entry.Pending) {
            // Cleared before reading, so a file that fails is not tried again; its entry keeps the
            // empty image Fitted makes.
            entry.Pending = false;
            entry.Image = Fitted(ReadListIcon(entry.File, entry.Fallback, m_size));
        }
        return &entry;
    }

    [[nodiscard]] QPixmap Fitted(const QPixmap &Image) const
    {
        // A null image becomes a transparent one of the list's size, so every index keeps a usable
        // image.
        if (Image.isNull()) {
            QPixmap empty(m_size);
            empty.fill(Qt::transparent);
            return empty;
        }
        if (Image.size() != m_size)
            return Image.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return Image;
    }

    QSize m_size;
    QList<TEntry> m_entries;
};

namespace {

// An action's icon in both sizes of two lists, each also in its disabled form, made from the
// lists' images when it is first drawn or asked about.
class TActionIconEngine final : public QIconEngine
{
public:
    // Lists that hold no image at Index are left out.
    TActionIconEngine(const std::shared_ptr<TImageListData> &Small,
                      const std::shared_ptr<TImageListData> &Large, int Index)
        : m_index(Index)
    {
        // A list with fewer entries than Index + 1 is left out, so the icon has only the sizes
        // that exist.
        for (const std::shared_ptr<TImageListData> &list : { Small, Large })
            if (Index < list->Count())
                m_lists.push_back(list);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        Made().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return Made().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return Made().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        // The size is divided by the scale to give the device-independent size QIcon::pixmap
        // expects.
        return Made().pixmap(size / scale, scale, mode, state);
    }
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        Made().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode,
                 QIcon::State state) override
    {
        Made().addFile(fileName, size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Made().availableSizes(mode, state);
    }
    // Before the icon is built, it counts as non-null when at least one list holds the index.
    bool isNull() override { return m_icon ? m_icon->isNull() : m_lists.empty(); }
    QString key() const override { return u"TActionIconEngine"_s; }
    // The copy shares the same list data and any icon already built.
    QIconEngine *clone() const override { return new TActionIconEngine(*this); }

private:
    TActionIconEngine(const TActionIconEngine &) = default;

    QIcon &Made()
    {
        if (!m_icon) {
            m_icon.emplace();
            for (const std::shared_ptr<TImageListData> &list : m_lists) {
                // One pixmap per list size; QIcon chooses among them by the size asked for.
                m_icon->addPixmap(list->Image(m_index));
                m_icon->addPixmap(list->DisabledImage(m_index), QIcon::Disabled);
            }
        }
        return *m_icon;
    }

    std::vector<std::shared_ptr<TImageListData>> m_lists;
    int m_index = 0;
    std::optional<QIcon> m_icon;
};

} // namespace

TImageList::TImageList(int Width, int Height, QObject *parent)
    : QObject(parent)
    , m_width(Width)
    , m_height(Height)
    , m_data(std::make_shared<TImageListData>(QSize(Width, Height)))
{ }

TImageList::~TImageList() = default;

int TImageList::Count() const
{
    return m_data->Count();
}

QPixmap TImageList::Image(int Index) const
{
    return m_data->Image(Index);
}

QPixmap TImageList::DisabledImage(int Index) const
{
    return m_data->DisabledImage(Index);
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
    m_data->Add(Image);
    Q_EMIT OnChange();
    // The new entry is the last one, so its index is Count() - 1.
    return Count() - 1;
}

int TImageList::AddFile(const QString &FileName)
{
    m_data->AddFile(FileName, ImagesDir + u"dummy.ico"_s);
    Q_EMIT OnChange();
    return Count() - 1;
}

void TImageList::Clear()
{
    // The old data lives on for as long as action icons made from it hold it.
    m_data = std::make_shared<TImageListData>(QSize(m_width, m_height));
    Q_EMIT OnChange();
}

void ImageListAddIcon(TImageList &ImageList, const QString &FileName)
{
    ImageList.AddFile(FileName);
}

QString ActionIconFileName(const QString &Dir, int Width, const QString &ActionName)
{
    QString stripped = ActionName;
    // Every occurrence goes, e.g. "actExtract" becomes "Extr", so width 16 gives "16_Extr.ico".
    stripped.remove(u"act"_s, Qt::CaseInsensitive);
    // The width is padded to at least two digits: 8 gives "08", 100 gives "100".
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
        // "//" anywhere in a line cuts it, e.g. "open.ico // file" leaves "open.ico".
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
    // The encoding comes from a byte-order mark; text without one is read as UTF-8.
    auto encoding = QStringConverter::encodingForData(data);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(data);
    // The list is cleared only after the file has been opened and read, so a list file that cannot
    // be opened leaves it unchanged.
    ImageList.Clear();
    for (const QString &name : IconListNames(text))
        ImageListAddIcon(ImageList, ImagesDir + name);
}

void SetActionIcons(const QList<QAction *> &Actions, const TImageList &Small,
                    const TImageList &Large)
{
    for (int i = 0; i < Actions.size(); ++i)
        Actions[i]->setIcon(QIcon(new TActionIconEngine(Small.m_data, Large.m_data, i)));
}
