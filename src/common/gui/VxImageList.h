#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>

#include <memory>

class QAction;
class TImageListData;

// A list of same-sized images, addressed by index, as the actions, toolbars and tabs use them.
// An image added from a file is read when it is first asked for, so a start reads only the
// images it shows.
class TImageList final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TImageList)
    Q_PROPERTY(int Width READ Width)
    Q_PROPERTY(int Height READ Height)

public:
    explicit TImageList(int Width, int Height, QObject *parent = nullptr);
    ~TImageList() override;

    [[nodiscard]] int Width() const { return m_width; }
    [[nodiscard]] int Height() const { return m_height; }
    [[nodiscard]] int Count() const;
    [[nodiscard]] QPixmap Image(int Index) const;
    // The image as a disabled control shows it: blended into the background rather than
    // turned into a grey silhouette.
    [[nodiscard]] QPixmap DisabledImage(int Index) const;
    // Both forms of the image.
    [[nodiscard]] QIcon Icon(int Index) const;
    // Adds Image scaled to the list's size; returns its index.
    int Add(const QPixmap &Image);
    // Adds the icon in FileName as ImageListAddIcon describes, read when first asked for;
    // returns its index.
    int AddFile(const QString &FileName);
    void Clear();

Q_SIGNALS:
    void OnChange();

private:
    friend void SetActionIcons(const QList<QAction *> &Actions, const TImageList &Small,
                               const TImageList &Large);

    int m_width = 16;
    int m_height = 16;
    // Shared with the action icons made from them, which keep their images when the list is
    // cleared or goes.
    std::shared_ptr<TImageListData> m_data;
};

// Adds the icon in FileName, or ImagesDir + "dummy.ico" when that file is missing or cannot be
// read; when neither loads, an empty image takes the place, so later images keep their
// indexes. A file that cannot be read, or no picture at all, logs "ImageListAddIcon: " +
// FileName as an exception line when the image is first asked for.
void ImageListAddIcon(TImageList &ImageList, const QString &FileName);
// The icon file of an action: Dir + the list's width as two digits + "_" + the action's name
// with every "act" removed (any letter case) + ".ico", e.g. "16_FileOpen.ico".
[[nodiscard]] QString ActionIconFileName(const QString &Dir, int Width, const QString &ActionName);
// Clears the list and adds one icon per action, in list order, so image i belongs to action i.
void LoadActionIcons(TImageList &ImageList, const QString &Dir, const QList<QAction *> &Actions);
// Loads the images named in an icon list file (one name per line, relative to ImagesDir, "//"
// starts a comment, blank lines ignored). A missing list file leaves the list as it was.
void VxLoadIcons(TImageList &ImageList, const QString &ListFileName);
// The names of an icon list file's text, cleaned as VxLoadIcons reads them.
[[nodiscard]] QStringList IconListNames(const QString &Text);
// Gives each action the icon of its position in both lists (small and large sizes, each also
// in its disabled form). The icon takes its images from the lists when it is first drawn.
void SetActionIcons(const QList<QAction *> &Actions, const TImageList &Small,
                    const TImageList &Large);
