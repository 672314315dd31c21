/*
 * Reads, caches, edits and writes hive files, each a text file holding a header line, then
 * "[path]" key lines, each followed by its value lines. snapshot() gives the parse of a file,
 * reusing a cached parse while stat() shows the same file. A damaged file is renamed aside so a
 * fresh hive can begin. modify() takes the file's lock file, takes a snapshot, copies it, runs the
 * change on the copy and saves it. Keys form a tree that each parent owns through its case-folded
 * subkey map; values are looked up by a case-insensitive name.
 */
#include "RegistryHive.h"

#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>

#include <map>
#include <mutex>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace orv::registry {

Q_LOGGING_CATEGORY(lcRegistry, "orv.registry")

namespace {

// The first line of every hive; load() compares it after trimming, and save() writes it as it
// stands.
const QByteArray kHeader = "Orvanta registry hive 1";
// How long a lock file is waited for, in milliseconds, both by modify() and by setAside() when it
// must lock for itself.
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
        // Both change times are compared to the nanosecond, so a rewrite within the same second
        // that keeps the size and inode still counts as a change.
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
            && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec
            && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

// False when stat() fails, as for a missing file; *stamp is then left as it was.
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
    // Keyed by the path string as the caller gave it, so two spellings of one file are cached
    // apart; an entry is replaced only when its file is parsed again.
    std::map<QString, std::pair<THiveStamp, std::shared_ptr<const RegistryHive>>> hives;
};

THiveCache &hiveCache()
{
    static THiveCache cache;
    return cache;
}

// Moves a damaged hive out of the way, under a name no other file has, while it is still the
// file that was read: it is kept for whoever wants to look at it and never written over.
bool setAside(const QString &file, const THiveStamp &stamp, bool locked, QString *error)
{
    // With `locked` set, the caller already holds this lock file, so it is not taken a second
    // time; an unlocked QLockFile releases nothing when it goes.
    QLockFile lock(file + u".lock"_s);
    if (!locked && !lock.tryLock(kLockWaitMs)) {
        *error += u"; it stays, as %1 is locked by another process"_s.arg(file);
        qCWarning(lcRegistry) << *error;
        return false;
    }
    THiveStamp now;
    // Checked under the lock, so the file renamed below is the file whose stamp was taken before
    // parsing, and not a good hive written since.
    if (!stampOf(file, &now))
        return true; // another process set it aside first
    if (!(now == stamp)) {
        *error += u"; it stays, as it changed while it was read"_s;
        qCWarning(lcRegistry) << *error;
        return false;
    }
    // Tried a bounded number of names; rename() never replaces an existing file.
    for (int n = 1; n <= 100; ++n) {
        // Tries "file.damaged", then "file.damaged-2" up to "file.damaged-100".
        const QString aside = file + (n == 1 ? u".damaged"_s : u".damaged-%1"_s.arg(n));
        if (QFile::rename(file, aside)) {
            qCWarning(lcRegistry).noquote()
                << *error + u"; it was set aside as %1 and a new hive begins"_s.arg(aside);
            return true;
        }
        // A rename that failed while the name is still free did not fail on a name clash, so
        // further names are not tried.
        if (!QFileInfo::exists(aside))
            break;
    }
    *error += u"; it could not be set aside"_s;
    qCWarning(lcRegistry) << *error;
    return false;
}

// The same test as comparing fold()s, without making the folded copies.
bool sameName(const QString &a, const QString &b)
{
    // Used for value names, so "Path" and "PATH" name one value.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Escapes backslash, double quote, LF and CR so a value stays on one line; for example a"b becomes
// "a\"b" and a line break becomes \n.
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
    // Fails unless `pos` is at an opening quote; an unknown escape such as \t or a missing closing
    // quote also fails, and then `pos` is left where the parse stopped.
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

// Takes a value line: @ or a quoted name, then "=", then dword: with exactly eight hex digits,
// expand: with a quoted string, or a quoted string alone.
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
        // For example "Count"=dword:0000002a gives 42, and ffffffff gives -1 after the cast to
        // qint32.
        const uint number = hex.toUInt(&ok, 16);
        value->type = rdInteger;
        value->number = static_cast<qint32>(number);
        return ok && hex.size() == 8;
    }
    // `pos` indexes `line`, while `rest` starts at `pos`, so the 7 skipped for "expand:" is added
    // to an index into `line`.
    qsizetype textPos = pos;
    value->type = rdString;
    if (rest.startsWith(u"expand:"_s)) {
        value->type = rdExpandString;
        textPos += 7;
    }
    // Any text after the closing quote makes the line fail, so trailing junk marks the hive
    // damaged.
    return unquote(line, textPos, &value->text) && textPos == line.size();
}

} // namespace

RegistryHive::RegistryHive()
    : m_root(std::make_unique<TRegKey>())
{ }

RegistryHive::~RegistryHive() = default;
RegistryHive::RegistryHive(RegistryHive &&other) noexcept = default;
RegistryHive &RegistryHive::operator=(RegistryHive &&other) noexcept = default;

RegistryHive::RegistryHive(const RegistryHive &other)
    : m_root(std::make_unique<TRegKey>())
{
    // The root has no name and no parent, so only its values are copied here.
    m_root->values = other.m_root->values;
    // Key by key without recursion, copying each key's names and values once.
    std::vector<std::pair<const TRegKey *, TRegKey *>> pending { { other.m_root.get(),
                                                                   m_root.get() } };
    while (!pending.empty()) {
        // Each pending pair is a source key and its copy; each copy's subkeys are filled in when
        // the pair is popped, so the copy of a 512-deep tree needs no 512-deep call stack.
        const auto [from, to] = pending.back();
        pending.pop_back();
        for (const auto &[folded, sub] : from->m_subKeys) {
            auto copy = std::make_unique<TRegKey>();
            copy->name = sub->name;
            copy->values = sub->values;
            copy->m_parent = to;
            pending.emplace_back(sub.get(), copy.get());
            // The source's folded map key is reused as it stands, so no name is folded again.
            to->m_subKeys.emplace(folded, std::move(copy));
        }
    }
}

RegistryHive &RegistryHive::operator=(const RegistryHive &other)
{
    if (this != &other)
        *this = RegistryHive(other);
    return *this;
}

QString RegistryHive::fold(const QString &path)
{
    return path.toCaseFolded();
}

bool RegistryHive::normalise(const QString &path, QString *normalised)
{
    // For example "\a\\b\" becomes "a\b", and a path of only backslashes becomes "", the root.
    const QStringList names = path.split(u'\\', Qt::SkipEmptyParts);
    // Depth counts names after the empty ones are dropped, so 512 names pass and 513 fail.
    if (names.size() > MaxDepth)
        return false;
    for (const QString &name : names) {
        for (const QChar c : name) {
            // Rejects control characters such as CR and LF, which would break the line format
            // save() writes.
            if (c.category() == QChar::Other_Control)
                return false;
        }
    }
    *normalised = names.join(u'\\');
    return true;
}

QString RegistryHive::path(const TRegKey &key)
{
    QStringList names;
    // Stops at the root, which has no parent, so the root's empty name is never part of a path and
    // the root's own path is "".
    for (const TRegKey *k = &key; k->m_parent; k = k->m_parent)
        names.prepend(k->name);
    return names.join(u'\\');
}

void RegistryHive::clear()
{
    m_root = std::make_unique<TRegKey>();
}

RegistryHive::TLoadResult RegistryHive::load(const QString &file, QString *error)
{
    // Clears before reading, so every early return leaves an empty hive rather than part of an
    // earlier one.
    clear();
    QByteArray data;
    QString reason;
    switch (orv::system::readWholeFile(file, &data, &reason)) {
    case orv::system::TReadResult::Read:
        break;
    case orv::system::TReadResult::Missing:
        // A missing file loads as an empty hive, so the first modify() of a new file starts from
        // nothing.
        return Loaded;
    case orv::system::TReadResult::NotRegular:
        *error = u"%1 is not a registry hive: %2"_s.arg(file, reason);
        return Damaged;
    case orv::system::TReadResult::Failed:
        *error = u"cannot read %1: %2"_s.arg(file, reason);
        return Unreadable;
    }
    const QList<QByteArray> lines = data.split('\n');
    if (lines.first().trimmed() != kHeader) {
        *error = u"%1 is not a registry hive"_s.arg(file);
        return Damaged;
    }
    TRegKey *current = m_root.get();
    // Value lines go to the most recent key line; any that come before the first key line go to
    // the root.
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
            // The line must end in "]" and hold a path that passes normalise(); "[]" names the
            // root, as save() writes it.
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
            // A single bad line makes the whole hive damaged and empty, so no half-parsed hive is
            // ever returned.
            clear();
            *error = u"%1 is damaged at line %2"_s.arg(file).arg(i + 1);
            return Damaged;
        }
    }
    return Loaded;
}

std::shared_ptr<const RegistryHive> RegistryHive::snapshot(const QString &file, QString *error)
{
    return snapshot(file, false, error);
}

std::shared_ptr<const RegistryHive> RegistryHive::snapshot(const QString &file, bool locked,
                                                           QString *error)
{
    THiveStamp stamp;
    // A file that stat() cannot see is neither looked up in nor added to the cache; load() then
    // reads it as missing or unreadable.
    const bool stamped = stampOf(file, &stamp);
    THiveCache &cache = hiveCache();
    if (stamped) {
        const std::lock_guard<std::mutex> guard(cache.lock);
        const auto it = cache.hives.find(file);
        if (it != cache.hives.end() && it->second.first == stamp)
            return it->second.second;
    }
    auto hive = std::make_shared<RegistryHive>();
    const TLoadResult loaded = hive->load(file, error);
    if (loaded == Unreadable)
        return nullptr;
    // A damaged hive comes back empty from load(); once the file is set aside it counts as a new
    // empty hive, and the empty hive is returned without caching it.
    if (loaded == Damaged) {
        if (!setAside(file, stamp, locked, error))
            return nullptr;
        return hive;
    }
    THiveStamp after;
    // Caches only when the file has the same stamp after the read as before, so a write that lands
    // during the read is never cached under the older stamp.
    if (stamped && stampOf(file, &after) && after == stamp) {
        const std::lock_guard<std::mutex> guard(cache.lock);
        cache.hives[file] = { stamp, hive };
    }
    return hive;
}

bool RegistryHive::save(const QString &file, QString *error) const
{
    QByteArray data = kHeader + '\n';
    const auto write = [&data](const TRegKey &key, const QString &keyPath) {
        // Every key line is preceded by a blank line; load() skips empty lines.
        QString text = u"\n["_s + keyPath + u"]\n"_s;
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
    };
    // Depth first without recursion; one path is built as the walk goes down and cut back as
    // it comes up. A key without values is written only where no subkey implies it.
    struct TFrame
    {
        const TRegKey *key;
        std::map<QString, std::unique_ptr<TRegKey>>::const_iterator next;
        qsizetype pathLength;
    };
    QString keyPath;
    write(*m_root, keyPath);
    // Each frame holds a key, the next subkey to visit and the length of the key's path, so
    // keyPath can be cut back to it before a sibling's name is added.
    std::vector<TFrame> stack { { m_root.get(), m_root->m_subKeys.cbegin(), 0 } };
    while (!stack.empty()) {
        TFrame &top = stack.back();
        if (top.next == top.key->m_subKeys.cend()) {
            stack.pop_back();
            continue;
        }
        // Subkeys come in the order of their case-folded names, so the file is written in that
        // order.
        const TRegKey *sub = (top.next++)->second.get();
        keyPath.truncate(top.pathLength);
        if (!keyPath.isEmpty())
            keyPath += u'\\';
        keyPath += sub->name;
        // Skips a key that has no values but has subkeys: loading "[a\b]" creates "a" again. A key
        // with neither is written so it is not lost.
        if (!sub->values.isEmpty() || sub->m_subKeys.empty())
            write(*sub, keyPath);
        stack.push_back({ sub, sub->m_subKeys.cbegin(), keyPath.size() });
    }
    QString reason;
    // Nothing is written when the text cannot be built; the file is replaced only by
    // writeWholeFile().
    if (!orv::system::writeWholeFile(file, data, &reason)) {
        *error = u"cannot write %1: %2"_s.arg(file, reason);
        return false;
    }
    return true;
}

const TRegKey *RegistryHive::find(const QString &path) const
{
    const TRegKey *key = m_root.get();
    // The path is not normalised here: empty names are skipped, so "" and "\" both find the root.
    for (const QStringView name : QStringView(path).split(u'\\', Qt::SkipEmptyParts)) {
        const auto it = key->m_subKeys.find(fold(name.toString()));
        if (it == key->m_subKeys.end())
            return nullptr;
        key = it->second.get();
    }
    return key;
}

TRegKey *RegistryHive::find(const QString &path)
{
    // The const overload holds the walk, and this one only removes the const from its result.
    return const_cast<TRegKey *>(std::as_const(*this).find(path));
}

TRegKey *RegistryHive::create(const QString &path)
{
    TRegKey *key = m_root.get();
    for (const QStringView name : QStringView(path).split(u'\\', Qt::SkipEmptyParts)) {
        // Keys that already exist keep their spelling.
        std::unique_ptr<TRegKey> &sub = key->m_subKeys[fold(name.toString())];
        if (!sub) {
            sub = std::make_unique<TRegKey>();
            sub->name = name.toString();
            sub->m_parent = key;
        }
        key = sub.get();
    }
    return key;
}

QStringList RegistryHive::subKeyNames(const QString &path) const
{
    QStringList names;
    if (const TRegKey *key = find(path)) {
        for (const auto &entry : key->m_subKeys)
            names.append(entry.second->name);
    }
    return names;
}

void RegistryHive::removeTree(const QString &path)
{
    TRegKey *key = find(path);
    if (!key)
        return;
    // The root has no parent to be erased from, so removing it empties the hive and keeps a fresh
    // root.
    if (!key->m_parent) {
        clear();
        return;
    }
    // Erasing the owning pointer frees the key and its whole subtree; `key` must not be used after
    // this.
    key->m_parent->m_subKeys.erase(fold(key->name));
}

const TRegValue *RegistryHive::findValue(const TRegKey &key, const QString &name)
{
    for (const TRegValue &value : key.values) {
        // Returns the first match; setValue() keeps at most one value of each name.
        if (sameName(value.name, name))
            return &value;
    }
    return nullptr;
}

bool RegistryHive::removeValue(TRegKey &key, const QString &name)
{
    // True when at least one value was removed.
    return key.values.removeIf([&](const TRegValue &value) { return sameName(value.name, name); })
        > 0;
}

void RegistryHive::setValue(TRegKey &key, const TRegValue &value)
{
    for (TRegValue &existing : key.values) {
        if (sameName(existing.name, value.name)) {
            // Replaces the whole value, so its name also takes the spelling the caller gave.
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
    // Creates the folder first, as the lock file is made next to the hive file.
    if (!QDir().mkpath(folder)) {
        *error = u"cannot create %1"_s.arg(folder);
        return false;
    }
    QLockFile lock(file + u".lock"_s);
    if (!lock.tryLock(kLockWaitMs)) {
        *error = u"%1 is locked by another process"_s.arg(file);
        return false;
    }
    // Passes `locked` so that setting a damaged hive aside does not wait on the lock this call
    // already holds.
    const std::shared_ptr<const RegistryHive> current = snapshot(file, true, error);
    if (!current)
        return false;
    // A copy shares the parse until the change writes into it.
    RegistryHive hive = *current;
    if (!change(hive))
        return true;
    return hive.save(file, error);
}

} // namespace orv::registry
