/*
 * Loads the band library from a fresh copy in a folder the test chooses. The constructor replaces
 * any earlier copy and opens it with dlopen. The typed getters look up the library's exported
 * entry points with dlsym. Unload closes the handle, and the destructor calls it too.
 */
#pragma once

#include "Unknown.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <dlfcn.h>

// orvband.so copied into a program folder of the test's own and loaded from there, so the
// band's settings and log land in that folder. Unloaded when the object goes.
class BandLibrary final
{
public:
    explicit BandLibrary(const QString &folder)
        : m_path(QDir(folder).filePath(QStringLiteral("orvband.so")))
    {
        // QFile::copy does not overwrite an existing file, so an old copy is removed first.
        QFile::remove(m_path);
        // RTLD_NOW resolves every symbol at load time, so a missing dependency shows up here as a
        // null handle. When the copy fails, dlopen is never called and IsLoaded reports false.
        if (QFile::copy(QStringLiteral(ORV_BAND_LIBRARY), m_path))
            m_handle = dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_LOCAL);
    }
    ~BandLibrary() { Unload(); }
    BandLibrary(const BandLibrary &) = delete;
    BandLibrary &operator=(const BandLibrary &) = delete;

    [[nodiscard]] bool IsLoaded() const { return m_handle != nullptr; }
    [[nodiscard]] QString Path() const { return m_path; }
    // dlerror returns the last dlopen or dlsym failure and clears it, so it only means something
    // right after one of those calls fails.
    [[nodiscard]] static QString Error() { return QString::fromLocal8Bit(dlerror()); }
    void Unload()
    {
        if (m_handle)
            dlclose(m_handle);
        // Clearing the handle makes a later Unload, or the destructor, do nothing.
        m_handle = nullptr;
    }

    [[nodiscard]] void *Symbol(const char *name) const { return dlsym(m_handle, name); }
    [[nodiscard]] orv::com::DllGetClassObjectProc GetClassObject() const
    {
        return reinterpret_cast<orv::com::DllGetClassObjectProc>(Symbol("DllGetClassObject"));
    }
    [[nodiscard]] orv::com::DllCanUnloadNowProc CanUnloadNow() const
    {
        return reinterpret_cast<orv::com::DllCanUnloadNowProc>(Symbol("DllCanUnloadNow"));
    }
    [[nodiscard]] orv::com::DllRegisterServerProc RegisterServer() const
    {
        return reinterpret_cast<orv::com::DllRegisterServerProc>(Symbol("DllRegisterServer"));
    }
    [[nodiscard]] orv::com::DllUnregisterServerProc UnregisterServer() const
    {
        return reinterpret_cast<orv::com::DllUnregisterServerProc>(Symbol("DllUnregisterServer"));
    }

private:
    QString m_path;
    void *m_handle = nullptr;
};
