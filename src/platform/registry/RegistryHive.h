#pragma once

#include "Registry.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace orv::registry {

struct TRegValue
{
    QString name;
    TRegDataType type = rdString;
    QString text;
    qint32 number = 0;
};

struct TRegKey
{
    QString path; // as first created, components joined by "\"
    QList<TRegValue> values;
};

// The contents of one hive file: every key by its case-folded path. The hive's own root is
// the key with the empty path and always exists.
class RegistryHive final
{
public:
    // Key paths are compared case-folded; "a\\b\" and "A\b" name one key.
    [[nodiscard]] static QString fold(const QString &path);
    // Splits a key path into its names, dropping empty ones; false for a name holding a
    // control character.
    [[nodiscard]] static bool normalise(const QString &path, QString *normalised);

    // Reads a hive file. A missing file is an empty hive; a damaged or unreadable one gives
    // false with the reason in *error, so no change is ever written over it.
    [[nodiscard]] bool load(const QString &file, QString *error);
    [[nodiscard]] bool save(const QString &file, QString *error) const;
    // The hive as the file holds it now, parsed once while the file stays the same: null with
    // the reason in *error for a damaged or unreadable file, an empty hive for a missing one.
    [[nodiscard]] static std::shared_ptr<const RegistryHive> snapshot(const QString &file,
                                                                      QString *error);

    [[nodiscard]] const TRegKey *find(const QString &path) const;
    TRegKey *find(const QString &path);
    // Creates the key and its missing parents.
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
    QMap<QString, TRegKey> m_keys;
};

} // namespace orv::registry
