#pragma once

#include "Registry.h"

#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace orv::registry {

Q_DECLARE_LOGGING_CATEGORY(lcRegistry)

struct TRegValue
{
    QString name;
    TRegDataType type = rdString;
    QString text;
    qint32 number = 0;
};

// One key: its own name, never its whole path, so a deep tree costs no more than its names.
struct TRegKey
{
    QString name; // as first created; empty for the hive's root
    QList<TRegValue> values;

private:
    friend class RegistryHive;
    TRegKey *m_parent = nullptr;
    // By case-folded name.
    std::map<QString, std::unique_ptr<TRegKey>> m_subKeys;
};

// The contents of one hive file: a tree of keys under the hive's own root, the key with the
// empty path, which always exists.
class RegistryHive final
{
public:
    // The deepest key path a hive holds, as the system's registry allows: deeper paths are not
    // keys, and a hive file holding one is damaged.
    static constexpr qsizetype MaxDepth = 512;

    RegistryHive();
    ~RegistryHive();
    RegistryHive(const RegistryHive &other);
    RegistryHive &operator=(const RegistryHive &other);
    RegistryHive(RegistryHive &&other) noexcept;
    RegistryHive &operator=(RegistryHive &&other) noexcept;

    // Key paths are compared case-folded; "a\\b\" and "A\b" name one key.
    [[nodiscard]] static QString fold(const QString &path);
    // Splits a key path into its names, dropping empty ones; false for a name holding a
    // control character and for a path deeper than MaxDepth.
    [[nodiscard]] static bool normalise(const QString &path, QString *normalised);
    // The key's path from the root, names as first created, joined by "\".
    [[nodiscard]] static QString path(const TRegKey &key);

    enum TLoadResult { Loaded, Damaged, Unreadable };
    // Reads a hive file. A missing file is an empty hive; anything else that is not a hive this
    // reader can take whole (not a regular file, not a hive, a line it cannot parse, a key too
    // deep) is Damaged, and a file that cannot be read is Unreadable, each with the reason in
    // *error.
    [[nodiscard]] TLoadResult load(const QString &file, QString *error);
    [[nodiscard]] bool save(const QString &file, QString *error) const;
    // The hive as the file holds it now, parsed once while the file stays the same; an empty
    // hive for a missing one. A damaged hive is set aside under a name of its own (logged), so
    // it is never written over, and reads as missing from then on. Null with the reason in
    // *error for a hive that cannot be read, or a damaged one that could not be set aside.
    [[nodiscard]] static std::shared_ptr<const RegistryHive> snapshot(const QString &file,
                                                                      QString *error);

    [[nodiscard]] const TRegKey *find(const QString &path) const;
    TRegKey *find(const QString &path);
    // Creates the key and its missing parents; `path` is normalised (not deeper than MaxDepth).
    TRegKey *create(const QString &path);
    [[nodiscard]] QStringList subKeyNames(const QString &path) const;
    // Removes the key and everything below it; the root stays.
    void removeTree(const QString &path);

    [[nodiscard]] static const TRegValue *findValue(const TRegKey &key, const QString &name);
    [[nodiscard]] static bool removeValue(TRegKey &key, const QString &name);
    // Replaces a value of the same name where it stands, or appends it.
    static void setValue(TRegKey &key, const TRegValue &value);
    void clear();

    // Runs a change on the hive of `file` under its lock file: load, change, save. `change`
    // returns false when nothing changed, so nothing is written.
    [[nodiscard]] static bool
    modify(const QString &file, const std::function<bool(RegistryHive &)> &change, QString *error);

private:
    [[nodiscard]] static std::shared_ptr<const RegistryHive> snapshot(const QString &file,
                                                                      bool locked, QString *error);

    std::unique_ptr<TRegKey> m_root;
};

} // namespace orv::registry
