/*
 * Implements the registry object over per-hive files. Every read takes a fresh snapshot through
 * readHive, and every change goes through modifyOrRaise, which hands a callback the hive to change
 * and raises when storing it fails. TRegistry keeps no key data of its own, only the root, the
 * access mask and the normalised path of the open key, so each call reads the file as it is now.
 * Names are turned into hive paths by Resolve. Calls returning bool turn raised errors into false,
 * while value reads and writes raise.
 */
#include "Registry.h"

#include "RegistryHive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace orv::registry {

namespace {

// Reads the hive as it is now; a hive that cannot be read reads as empty and says so in the log.
std::shared_ptr<const RegistryHive> readHive(HKEY rootKey)
{
    // A null snapshot with no error, as for an unknown root, gives an empty hive without a log
    // line.
    const QString file = TRegistry::hiveFile(rootKey);
    QString error;
    std::shared_ptr<const RegistryHive> hive
        = file.isEmpty() ? nullptr : RegistryHive::snapshot(file, &error);
    if (hive)
        return hive;
    if (!error.isEmpty())
        qCWarning(lcRegistry) << error;
    return std::make_shared<const RegistryHive>();
}

void modifyOrRaise(HKEY rootKey, const std::function<bool(RegistryHive &)> &change)
{
    const QString file = TRegistry::hiveFile(rootKey);
    if (file.isEmpty())
        throw ERegistryException(u"Unknown root key %1"_s.arg(rootKey, 8, 16, QChar(u'0')));
    QString error;
    if (!RegistryHive::modify(file, change, &error)) {
        qCWarning(lcRegistry) << error;
        // The error is logged before it is raised, so callers that catch it still leave a trace.
        throw ERegistryException(error);
    }
}

} // namespace

TRegistry::TRegistry(HKEY rootKey, quint32 access)
    : m_rootKey(rootKey)
    , m_access(access)
{ }

void TRegistry::SetRootKey(HKEY rootKey)
{
    // Setting the same root keeps the open key; a different root closes it, since its path belongs
    // to the old hive.
    if (rootKey == m_rootKey)
        return;
    CloseKey();
    m_rootKey = rootKey;
}

QString TRegistry::rootFolder()
{
    // The environment override wins and is cleaned before file names are built from it.
    const QString overridden = qEnvironmentVariable("ORV_REGISTRY_ROOT");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + u"/orvanta/registry"_s;
}

QString TRegistry::hiveFile(HKEY rootKey)
{
    QString hive;
    switch (rootKey) {
    case HKEY_CLASSES_ROOT:
        hive = u"HKEY_CLASSES_ROOT"_s;
        break;
    case HKEY_CURRENT_USER:
        hive = u"HKEY_CURRENT_USER"_s;
        break;
    case HKEY_LOCAL_MACHINE:
        hive = u"HKEY_LOCAL_MACHINE"_s;
        break;
    default:
        return QString();
    }
    // For example, HKEY_CURRENT_USER gives <root folder>/HKEY_CURRENT_USER.reg.
    return rootFolder() + u'/' + hive + u".reg"_s;
}

QString TRegistry::Resolve(const QString &key) const
{
    QString path = key;
    // A leading backslash makes a name absolute. Otherwise, with key A\B open, "Software" becomes
    // A\B\Software before normalising; with no key open the name is taken as given.
    if (!key.startsWith(u'\\') && m_open && !m_currentPath.isEmpty())
        path = m_currentPath + u'\\' + key;
    QString normalised;
    if (!RegistryHive::normalise(path, &normalised))
        throw ERegistryException(u"Invalid key name '%1'"_s.arg(key));
    return normalised;
}

bool TRegistry::CanWriteHive() const
{
    const QString file = hiveFile(m_rootKey);
    if (file.isEmpty())
        return false;
    const QFileInfo info(file);
    // An existing hive is judged by its own write permission.
    if (info.exists())
        return info.isWritable();
    // A hive not written yet may be made when its folder (or the nearest existing parent of
    // it) lets us.
    QFileInfo folder(info.absolutePath());
    // Climbs to the nearest folder that exists, stopping at the filesystem root, and judges by
    // that folder.
    while (!folder.exists() && !folder.isRoot())
        folder = QFileInfo(folder.absolutePath());
    return folder.isDir() && folder.isWritable();
}

bool TRegistry::OpenKey(const QString &key, bool canCreate)
{
    // KEY_READ (0x20019) has neither write bit while KEY_WRITE (0x20006) has both, so only a mask
    // asking for writing checks the hive.
    const bool wantsWrite = (m_access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0;
    QString path;
    try {
        path = Resolve(key);
    } catch (const ERegistryException &) {
        return false;
    }
    if (wantsWrite && !CanWriteHive())
        return false;
    const bool exists = readHive(m_rootKey)->find(path) != nullptr;
    if (!exists && canCreate && wantsWrite) {
        try {
            // The key is looked up again inside the change, so a key made by another process since
            // the read is not created twice.
            modifyOrRaise(m_rootKey, [&](RegistryHive &hive) {
                if (hive.find(path))
                    return false;
                hive.create(path);
                return true;
            });
        } catch (const ERegistryException &) {
            return false;
        }
    }
    // Read again: the key may have been made, or removed by another process, since.
    const std::shared_ptr<const RegistryHive> hive = readHive(m_rootKey);
    const TRegKey *found = hive->find(path);
    if (!found)
        return false;
    // The old key is closed only once the new one is found, so a failed open leaves the previous
    // key open.
    CloseKey();
    // The stored path comes from the key found in the hive, not from the name asked for.
    m_currentPath = RegistryHive::path(*found);
    m_open = true;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString &key)
{
    // After a successful open the mask stays KEY_READ, so value writes through this object raise
    // until SetAccess; a failed open restores the old mask.
    const quint32 saved = m_access;
    m_access = KEY_READ;
    const bool opened = OpenKey(key, false);
    if (!opened)
        m_access = saved;
    return opened;
}

void TRegistry::CloseKey()
{
    m_currentPath.clear();
    m_open = false;
}

bool TRegistry::CreateKey(const QString &key)
{
    QString path;
    try {
        path = Resolve(key);
        // Only the hive's write permission is checked, not the access mask. An existing key counts
        // as success, and the key is not opened.
        if (!CanWriteHive())
            return false;
        modifyOrRaise(m_rootKey, [&](RegistryHive &hive) {
            if (hive.find(path))
                return false;
            hive.create(path);
            return true;
        });
    } catch (const ERegistryException &) {
        return false;
    }
    return true;
}

bool TRegistry::KeyExists(const QString &key) const
{
    try {
        // A name Resolve rejects reads as a missing key instead of raising.
        return readHive(m_rootKey)->find(Resolve(key)) != nullptr;
    } catch (const ERegistryException &) {
        return false;
    }
}

bool TRegistry::DeleteKey(const QString &key)
{
    return DoDeleteKey(key, false);
}

bool TRegistry::DeleteKeyTree(const QString &key)
{
    return DoDeleteKey(key, true);
}

bool TRegistry::DoDeleteKey(const QString &key, bool withSubKeys)
{
    bool deleted = false;
    try {
        const QString path = Resolve(key);
        // An empty resolved path is refused before it reaches removeTree.
        if (path.isEmpty())
            return false;
        modifyOrRaise(m_rootKey, [&](RegistryHive &hive) {
            // A plain delete of a key with subkeys changes nothing; deleted is set only when
            // removeTree ran, so that is the only case returning true.
            if (!hive.find(path) || (!withSubKeys && !hive.subKeyNames(path).isEmpty()))
                return false;
            hive.removeTree(path);
            deleted = true;
            return true;
        });
    } catch (const ERegistryException &) {
        return false;
    }
    return deleted;
}

bool TRegistry::HasSubKeys() const
{
    // Reads the hive to list subkey names; false with no key open.
    return !GetKeyNames().isEmpty();
}

QStringList TRegistry::GetKeyNames() const
{
    if (!m_open)
        return {};
    return readHive(m_rootKey)->subKeyNames(m_currentPath);
}

QStringList TRegistry::GetValueNames() const
{
    QStringList names;
    if (!m_open)
        return names;
    const std::shared_ptr<const RegistryHive> hive = readHive(m_rootKey);
    if (const TRegKey *key = hive->find(m_currentPath)) {
        for (const TRegValue &value : key->values)
            names.append(value.name);
    }
    return names;
}

bool TRegistry::ValueExists(const QString &name) const
{
    // A stored value whose type is rdUnknown also reads as missing here.
    return GetDataType(name) != rdUnknown;
}

TRegDataType TRegistry::GetDataType(const QString &name) const
{
    if (!m_open)
        return rdUnknown;
    const std::shared_ptr<const RegistryHive> hive = readHive(m_rootKey);
    const TRegKey *key = hive->find(m_currentPath);
    const TRegValue *value = key ? RegistryHive::findValue(*key, name) : nullptr;
    return value ? value->type : rdUnknown;
}

QString TRegistry::ReadString(const QString &name) const
{
    if (!m_open)
        return QString();
    const std::shared_ptr<const RegistryHive> hive = readHive(m_rootKey);
    const TRegKey *key = hive->find(m_currentPath);
    const TRegValue *value = key ? RegistryHive::findValue(*key, name) : nullptr;
    if (!value)
        return QString();
    // The text is returned as held; no variables are expanded for an expand string.
    if (value->type != rdString && value->type != rdExpandString)
        throw ERegistryException(u"Invalid data type for '%1'"_s.arg(name));
    return value->text;
}

qint32 TRegistry::ReadInteger(const QString &name) const
{
    // A closed key or missing value raises the same error as a wrong type, since no integer can
    // stand for absent.
    const std::shared_ptr<const RegistryHive> hive = readHive(m_rootKey);
    const TRegKey *key = m_open ? hive->find(m_currentPath) : nullptr;
    const TRegValue *value = key ? RegistryHive::findValue(*key, name) : nullptr;
    if (!value || value->type != rdInteger)
        throw ERegistryException(u"Invalid data type for '%1'"_s.arg(name));
    return value->number;
}

void TRegistry::DoWriteValue(const QString &name, TRegDataType type, const QString &text,
                             qint32 number)
{
    // Writing needs an open key and KEY_SET_VALUE in the mask, so a key opened through
    // OpenKeyReadOnly raises here.
    if (!m_open || (m_access & KEY_SET_VALUE) == 0)
        throw ERegistryException(u"Failed to set data for '%1'"_s.arg(name));
    const QString path = m_currentPath;
    modifyOrRaise(m_rootKey, [&](RegistryHive &hive) {
        TRegKey *key = hive.find(path);
        // Raises from inside the change when the open key has been removed since it was opened.
        if (!key)
            throw ERegistryException(u"Failed to set data for '%1'"_s.arg(name));
        // Both fields are stored; the one the type does not use is empty text or 0.
        RegistryHive::setValue(*key, TRegValue { name, type, text, number });
        return true;
    });
}

void TRegistry::WriteString(const QString &name, const QString &value)
{
    DoWriteValue(name, rdString, value, 0);
}

void TRegistry::WriteExpandString(const QString &name, const QString &value)
{
    DoWriteValue(name, rdExpandString, value, 0);
}

void TRegistry::WriteInteger(const QString &name, qint32 value)
{
    DoWriteValue(name, rdInteger, QString(), value);
}

bool TRegistry::DeleteValue(const QString &name)
{
    // Needs only an open key; the access mask is not consulted.
    if (!m_open)
        return false;
    bool deleted = false;
    const QString path = m_currentPath;
    try {
        modifyOrRaise(m_rootKey, [&](RegistryHive &hive) {
            TRegKey *key = hive.find(path);
            // The flag serves as both the callback's result and the return value, so a missing key
            // or value gives false.
            deleted = key && RegistryHive::removeValue(*key, name);
            return deleted;
        });
    } catch (const ERegistryException &) {
        return false;
    }
    return deleted;
}

} // namespace orv::registry
