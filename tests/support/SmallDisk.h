#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/mount.h>

// A file system of 1 MB of its own (tmpfs) on a temporary folder, for writers that run out of
// room. Mounting needs root, which the test runs have; elsewhere the disk stays unmounted.
class SmallDisk final
{
public:
    SmallDisk()
    {
        m_mounted = m_dir.isValid()
            && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=1m")
                == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    static constexpr const char *NotMounted = "mounting a tmpfs needs root";

    [[nodiscard]] bool isMounted() const { return m_mounted; }
    [[nodiscard]] QString path() const { return m_dir.path(); }
    [[nodiscard]] QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Takes every free byte with a file of filler; false when the disk never said it was full.
    [[nodiscard]] bool fill() const
    {
        QFile filler(filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        for (qint64 written = 0; written <= 2 * 1024 * 1024; written += block.size())
            if (filler.write(block) != block.size())
                return true;
        return false;
    }
    // The names in the folder: a failed write leaves no temporary file behind.
    [[nodiscard]] QStringList entries() const
    {
        return QDir(path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
