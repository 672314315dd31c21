#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <string>

namespace orv::registry {

// The registry is kept in plain files, one per hive, under $XDG_CONFIG_HOME/orvanta/registry/
// (ORV_REGISTRY_ROOT overrides). Key and value names are compared without regard to case;
// every change is written through a temporary file that replaces the hive only when complete,
// under a lock file, so several processes can share a hive and a crash never leaves half a file.

using HKEY = quint32;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

inline constexpr quint32 KEY_QUERY_VALUE = 0x0001u;
inline constexpr quint32 KEY_SET_VALUE = 0x0002u;
inline constexpr quint32 KEY_CREATE_SUB_KEY = 0x0004u;
inline constexpr quint32 KEY_ENUMERATE_SUB_KEYS = 0x0008u;
inline constexpr quint32 KEY_READ = 0x20019u;
inline constexpr quint32 KEY_WRITE = 0x20006u;
inline constexpr quint32 KEY_ALL_ACCESS = 0xF003Fu;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// Raised when a value cannot be read as asked or a change cannot be stored.
class ERegistryException : public std::runtime_error
{
public:
    explicit ERegistryException(const QString &message)
        : std::runtime_error(message.toStdString())
    { }
};

// A registry object: a root key, an access mask and at most one open key. Keys given with a
// leading "\" are absolute; others are relative to the open key.
class TRegistry final
{
public:
    explicit TRegistry(HKEY rootKey = HKEY_CURRENT_USER, quint32 access = KEY_ALL_ACCESS);

    [[nodiscard]] HKEY RootKey() const { return m_rootKey; }
    void SetRootKey(HKEY rootKey);
    [[nodiscard]] quint32 Access() const { return m_access; }
    void SetAccess(quint32 access) { m_access = access; }
    // The open key's path without leading "\"; empty while no key is open.
    [[nodiscard]] QString CurrentPath() const { return m_currentPath; }
    [[nodiscard]] bool IsOpen() const { return m_open; }

    // False when the key is missing (and may not be created) or the hive may not be written
    // while the access mask asks for writing.
    bool OpenKey(const QString &key, bool canCreate);
    bool OpenKeyReadOnly(const QString &key);
    void CloseKey();
    bool CreateKey(const QString &key);
    [[nodiscard]] bool KeyExists(const QString &key) const;
    // Fails while the key has subkeys, as the system's plain delete does.
    bool DeleteKey(const QString &key);
    // Removes the key with everything below it.
    bool DeleteKeyTree(const QString &key);
    [[nodiscard]] bool HasSubKeys() const;
    [[nodiscard]] QStringList GetKeyNames() const;
    [[nodiscard]] QStringList GetValueNames() const;

    [[nodiscard]] bool ValueExists(const QString &name) const;
    [[nodiscard]] TRegDataType GetDataType(const QString &name) const;
    // An empty text for a missing value; raises for a value of another type.
    [[nodiscard]] QString ReadString(const QString &name) const;
    // Raises for a missing value or one of another type.
    [[nodiscard]] qint32 ReadInteger(const QString &name) const;
    void WriteString(const QString &name, const QString &value);
    void WriteExpandString(const QString &name, const QString &value);
    void WriteInteger(const QString &name, qint32 value);
    bool DeleteValue(const QString &name);

    // Where this file-backed stand-in keeps its hives (no part of the registry interface).
    // The folder holding the hive files.
    [[nodiscard]] static QString rootFolder();
    // The hive file of a root key; empty for an unknown root.
    [[nodiscard]] static QString hiveFile(HKEY rootKey);

private:
    [[nodiscard]] QString Resolve(const QString &key) const;
    [[nodiscard]] bool CanWriteHive() const;
    bool DoDeleteKey(const QString &key, bool withSubKeys);
    void DoWriteValue(const QString &name, TRegDataType type, const QString &text, qint32 number);

    HKEY m_rootKey = HKEY_CURRENT_USER;
    quint32 m_access = KEY_ALL_ACCESS;
    QString m_currentPath;
    bool m_open = false;
};

} // namespace orv::registry
