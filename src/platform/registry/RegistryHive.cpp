#include "RegistryHive.h"

#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <map>
#include <mutex>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace orv::registry {

namespace {

const QByteArray kHeader = "Orvanta registry hive 1";
constexpr int kLockWaitMs = 10000;

// What identifies a hive file's contents: every write replaces the file, so a file with the
// same inode, size and change times has not changed since it was read.
struct THiveStamp
{
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime = {};
    timespec ctime = {};

    bool operator==(const THiveStamp &o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
            && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec
            && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

bool stampOf(const QString &file, THiveStamp *stamp)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return false;
    *stamp = { st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim };
    return true;
}

// Parsing is what every read costs, and a start-up reads one hive hundreds of times: the last
// parse of each hive file is kept while the file stays the same.
struct THiveCache
{
    std::mutex lock;
    std::map<QString, std::pair<THiveStamp, std::shared_ptr<const RegistryHive>>> hives;
};

THiveCache &hiveCache()
{
    static THiveCache cache;
    return cache;
}

// The same test as comparing fold()s, without making the folded copies.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString quote(const QString &text)
{
    QString out = u"\""_s;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"')
            out += u'\\', out += c;
        else if (c == u'\n')
            out += u"\\n"_s;
        else if (c == u'\r')
            out += u"\\r"_s;
        else
            out += c;
    }
    return out + u'"';
}

// Reads a quoted string at `pos`; on success `pos` is just past the closing quote.
bool unquote(const QString &line, qsizetype &pos, QString *text)
{
    if (pos >= line.size() || line.at(pos) != u'"')
        return false;
    text->clear();
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line.at(pos);
        if (c == u'"') {
            ++pos;
            return true;
        }
        if (c != u'\\') {
            *text += c;
            continue;
        }
        if (++pos >= line.size())
            return false;
        const QChar e = line.at(pos);
        if (e == u'n')
            *text += u'\n';
        else if (e == u'r')
            *text += u'\r';
        else if (e == u'\\' || e == u'"')
            *text += e;
        else
            return false;
    }
    return false;
}

bool parseValue(const QString &line, TRegValue *value)
{
    qsizetype pos = 0;
    if (line.startsWith(u'@')) {
        value->name.clear();
        pos = 1;
    } else if (!unquote(line, pos, &value->name)) {
        return false;
    }
    if (pos >= line.size() || line.at(pos) != u'=')
        return false;
    ++pos;
    const QString rest = line.mid(pos);
    if (rest.startsWith(u"dword:"_s)) {
        bool ok = false;
        const QString hex = rest.mid(6);
        const uint number = hex.toUInt(&ok, 16);
        value->type = rdInteger;
        value->number = static_cast<qint32>(number);
        return ok && hex.size() == 8;
    }
    qsizetype textPos = pos;
    value->type = rdString;
    if (rest.startsWith(u"expand:"_s)) {
        value->type = rdExpandString;
        textPos += 7;
    }
    return unquote(line, textPos, &value->text) && textPos == line.size();
}

} // namespace

QString RegistryHive::fold(const QString &path)
{
    return path.toCaseFolded();
}

bool RegistryHive::normalise(const QString &path, QString *normalised)
{
    const QStringList names = path.split(u'\\', Qt::SkipEmptyParts);
    for (const QString &name : names) {
        for (const QChar c : name) {
            if (c.category() == QChar::Other_Control)
                return false;
        }
    }
    *normalised = names.join(u'\\');
    return true;
}

void RegistryHive::clear()
{
    m_keys.clear();
    m_keys.insert(QString(), TRegKey());
}

bool RegistryHive::load(const QString &file, QString *error)
{
    clear();
    QFile in(file);
    if (!in.exists())
        return true;
    if (!in.open(QIODevice::ReadOnly)) {
        *error = u"cannot read %1: %2"_s.arg(file, in.errorString());
        return false;
    }
    const QByteArray data = in.readAll();
    const QList<QByteArray> lines = data.split('\n');
    if (lines.first().trimmed() != kHeader) {
        *error = u"%1 is not a registry hive"_s.arg(file);
        return false;
    }
    TRegKey *current = find(QString());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // A hive edited by hand may have gained CR LF line ends.
        QString line = QString::fromUtf8(lines.at(i));
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        bool ok = true;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            QString path;
            ok = normalise(line.mid(1, line.size() - 2), &path);
            if (ok)
                current = create(path);
        } else {
            TRegValue value;
            ok = parseValue(line, &value);
            if (ok)
                setValue(*current, value);
        }
        if (!ok) {
            *error = u"%1 is damaged at line %2"_s.arg(file).arg(i + 1);
            return false;
        }
    }
    return true;
}

std::shared_ptr<const RegistryHive> RegistryHive::snapshot(const QString &file, QString *error)
{
    THiveStamp stamp;
    const bool stamped = stampOf(file, &stamp);
    THiveCache &cache = hiveCache();
    if (stamped) {
        const std::lock_guard<std::mutex> guard(cache.lock);
        const auto it = cache.hives.find(file);
        if (it != cache.hives.end() && it->second.first == stamp)
            return it->second.second;
    }
    auto hive = std::make_shared<RegistryHive>();
    if (!hive->load(file, error))
        return nullptr;
    THiveStamp after;
    if (stamped && stampOf(file, &after) && after == stamp) {
        const std::lock_guard<std::mutex> guard(cache.lock);
        cache.hives[file] = { stamp, hive };
    }
    return hive;
}

bool RegistryHive::save(const QString &file, QString *error) const
{
    QByteArray data = kHeader + '\n';
    for (const TRegKey &key : m_keys) {
        QString text = u"\n["_s + key.path + u"]\n"_s;
        for (const TRegValue &value : key.values) {
            text += value.name.isEmpty() ? u"@"_s : quote(value.name);
            if (value.type == rdInteger)
                text += u"=dword:"_s
                    + u"%1"_s.arg(static_cast<quint32>(value.number), 8, 16, QChar(u'0'));
            else
                text += (value.type == rdExpandString ? u"=expand:"_s : u"="_s) + quote(value.text);
            text += u'\n';
        }
        data += text.toUtf8();
    }
    QString reason;
    if (!orv::system::writeWholeFile(file, data, &reason)) {
        *error = u"cannot write %1: %2"_s.arg(file, reason);
        return false;
    }
    return true;
}

const TRegKey *RegistryHive::find(const QString &path) const
{
    const auto it = m_keys.constFind(fold(path));
    return it == m_keys.constEnd() ? nullptr : &it.value();
}

TRegKey *RegistryHive::find(const QString &path)
{
    const auto it = m_keys.find(fold(path));
    return it == m_keys.end() ? nullptr : &it.value();
}

TRegKey *RegistryHive::create(const QString &path)
{
    if (TRegKey *key = find(path))
        return key;
    const qsizetype cut = path.lastIndexOf(u'\\');
    QString fullPath = path;
    if (cut >= 0) {
        // Keep the spelling of parents that already exist.
        const TRegKey *parent = create(path.left(cut));
        fullPath = parent->path + path.mid(cut);
    }
    TRegKey key;
    key.path = fullPath;
    return &m_keys.insert(fold(path), key).value();
}

QStringList RegistryHive::subKeyNames(const QString &path) const
{
    QStringList names;
    const QString prefix = path.isEmpty() ? QString() : fold(path) + u'\\';
    for (auto it = m_keys.lowerBound(prefix); it != m_keys.constEnd(); ++it) {
        if (!it.key().startsWith(prefix))
            break;
        const QString rest = it.key().mid(prefix.size());
        if (!rest.isEmpty() && !rest.contains(u'\\'))
            names.append(it.value().path.mid(it.value().path.lastIndexOf(u'\\') + 1));
    }
    return names;
}

void RegistryHive::removeTree(const QString &path)
{
    const QString folded = fold(path);
    if (folded.isEmpty()) {
        clear();
        return;
    }
    m_keys.remove(folded);
    const QString prefix = folded + u'\\';
    auto it = m_keys.lowerBound(prefix);
    while (it != m_keys.end() && it.key().startsWith(prefix))
        it = m_keys.erase(it);
}

const TRegValue *RegistryHive::findValue(const TRegKey &key, const QString &name)
{
    for (const TRegValue &value : key.values) {
        if (sameName(value.name, name))
            return &value;
    }
    return nullptr;
}

bool RegistryHive::removeValue(TRegKey &key, const QString &name)
{
    return key.values.removeIf([&](const TRegValue &value) { return sameName(value.name, name); })
        > 0;
}

void RegistryHive::setValue(TRegKey &key, const TRegValue &value)
{
    for (TRegValue &existing : key.values) {
        if (sameName(existing.name, value.name)) {
            existing = value;
            return;
        }
    }
    key.values.append(value);
}

bool RegistryHive::modify(const QString &file, const std::function<bool(RegistryHive &)> &change,
                          QString *error)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = u"cannot create %1"_s.arg(folder);
        return false;
    }
    QLockFile lock(file + u".lock"_s);
    if (!lock.tryLock(kLockWaitMs)) {
        *error = u"%1 is locked by another process"_s.arg(file);
        return false;
    }
    const std::shared_ptr<const RegistryHive> current = snapshot(file, error);
    if (!current)
        return false;
    // A copy shares the parse until the change writes into it.
    RegistryHive hive = *current;
    if (!change(hive))
        return true;
    return hive.save(file, error);
}

} // namespace orv::registry
