#pragma once

#include <QTemporaryDir>

// Points the file-backed registry at a fresh folder for the life of the object.
class TempRegistry final
{
public:
    TempRegistry() { qputenv("ORV_REGISTRY_ROOT", m_dir.path().toUtf8()); }
    ~TempRegistry() { qunsetenv("ORV_REGISTRY_ROOT"); }
    TempRegistry(const TempRegistry &) = delete;
    TempRegistry &operator=(const TempRegistry &) = delete;

    [[nodiscard]] bool isValid() const { return m_dir.isValid(); }
    [[nodiscard]] QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
