#include "VxMemIniFile.h"

#include "FileLock.h"
#include "VxLog.h"
#include "VxText.h"
#include "VxTextFile.h"
#include "WholeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

bool SameName(const QString &A, const QString &B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// Replaces every line break (CRLF, lone CR, lone LF) by Replacement.
QString ReplaceLineBreaks(const QString &S, const QString &Replacement)
{
    if (!S.contains(u'\r') && !S.contains(u'\n'))
        return S;
    QString out;
    out.reserve(S.size() + 8);
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar c = S[i];
        if (c == u'\r') {
            if (i + 1 < S.size() && S[i + 1] == u'\n')
                ++i;
            out += Replacement;
        } else if (c == u'\n') {
            out += Replacement;
        } else {
            out += c;
        }
    }
    return out;
}

// A backslash followed by n or N becomes CRLF.
QString UnescapeListValue(const QString &S)
{
    if (!S.contains(u'\\'))
        return S;
    QString out;
    out.reserve(S.size());
    for (qsizetype i = 0; i < S.size(); ++i) {
        if (S[i] == u'\\' && i + 1 < S.size() && (S[i + 1] == u'n' || S[i + 1] == u'N')) {
            out += u"\r\n"_s;
            ++i;
        } else {
            out += S[i];
        }
    }
    return out;
}

// The lines of a list section: entry i under key i, its line breaks written as "\n".
QStringList ListLines(const QStringList &Strings)
{
    QStringList lines;
    lines.reserve(Strings.size());
    for (qsizetype i = 0; i < Strings.size(); ++i)
        lines.append(QString::number(i) + u'=' + ReplaceLineBreaks(Strings[i], u"\\n"_s));
    return lines;
}

QString ValueOfLine(const QString &Line)
{
    const qsizetype eq = Line.indexOf(u'=');
    return eq < 0 ? QString() : Line.mid(eq + 1);
}

// Every store's changes are numbered from one count, so no two stores ever show the same stamp.
std::atomic<quint64> g_lastChangeStamp { 0 };

// Another writer holds the lock only while it reads and replaces the file.
constexpr std::chrono::seconds LockWait { 5 };

// The keys of the contents as lookups see them: the last occurrence of a key in the last
// occurrence of its section wins, and sections and keys keep the order they first came in.
struct TKeyView
{
    QString Ident;
    QString Value;
};

struct TSectionView
{
    QString Name;
    QStringList Order;
    QHash<QString, TKeyView> Keys;
};

struct TContentsView
{
    QStringList Order;
    QHash<QString, TSectionView> Sections;
};

// The view of the sections whose case-folded name is in Only.
template<typename TSectionList>
TContentsView ViewOf(const TSectionList &Sections, const QSet<QString> &Only)
{
    TContentsView view;
    for (const auto &sec : Sections) {
        const QString folded = sec.Name.toCaseFolded();
        if (!Only.contains(folded))
            continue;
        auto found = view.Sections.find(folded);
        if (found == view.Sections.end()) {
            view.Order.append(folded);
            found = view.Sections.insert(folded, TSectionView { sec.Name, {}, {} });
        }
        for (const QString &line : sec.Lines) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0)
                continue;
            const QString ident = line.left(eq);
            const QString key = ident.toCaseFolded();
            if (!found->Keys.contains(key))
                found->Order.append(key);
            found->Keys.insert(key, TKeyView { ident, line.mid(eq + 1) });
        }
    }
    return view;
}

} // namespace

TVxMemIniFile::TVxMemIniFile(const QString &FileName)
    : m_fileName(FileName)
{
    LoadValues(true);
}

void TVxMemIniFile::Changed()
{
    m_changeStamp = ++g_lastChangeStamp;
}

void TVxMemIniFile::LoadValues(bool AdoptEncoding)
{
    m_sections.clear();
    SectionsReplaced();
    m_loadError.clear();
    m_loadNote.clear();
    m_marked.clear();
    m_erased.clear();
    m_defaults.clear();
    m_defaultLists.clear();
    m_baseFile = m_fileName;
    // Whatever the file held, the contents are now what this store last read from it.
    const auto adoptAsBase = qScopeGuard([this] {
        m_base = m_sections;
        Changed();
    });
    if (m_fileName.isEmpty())
        return;
    QByteArray bytes;
    QString reason;
    switch (orv::system::readWholeFile(m_fileName, &bytes, &reason)) {
    case orv::system::TReadResult::Read:
        break;
    case orv::system::TReadResult::Missing:
        return;
    case orv::system::TReadResult::NotRegular:
        m_loadNote = QCoreApplication::translate("TVxMemIniFile", "%1 is not loaded: %2")
                         .arg(m_fileName, reason);
        return;
    case orv::system::TReadResult::Failed:
        m_loadError = QCoreApplication::translate("TVxMemIniFile", "Cannot read %1: %2")
                          .arg(m_fileName, reason);
        return;
    }
    TEncoding found = TEncoding::Utf8;
    const QString text = DecodeTextBytes(bytes, &found);
    if (AdoptEncoding)
        m_encoding = found;
    SetText(text);
}

void TVxMemIniFile::SetText(const QString &Text)
{
    TSection *current = nullptr;
    qsizetype pos = 0;
    const qsizetype n = Text.size();
    while (pos <= n) {
        qsizetype end = pos;
        while (end < n && Text[end] != u'\r' && Text[end] != u'\n')
            ++end;
        const QString line = TrimBlanks(Text.mid(pos, end - pos));
        pos = end + 1;
        if (end < n && Text[end] == u'\r' && end + 1 < n && Text[end + 1] == u'\n')
            ++pos;
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            m_sections.append(TSection { TrimBlanks(line.mid(1, line.size() - 2)), {} });
            current = &m_sections.last();
            continue;
        }
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            current->Lines.append(line);
        else
            current->Lines.append(TrimBlanks(line.left(eq)) + u'=' + TrimBlanks(line.mid(eq + 1)));
    }
}

QString TVxMemIniFile::ToText() const
{
    QString text;
    for (const TSection &sec : m_sections) {
        text += u'[' + sec.Name + u"]\r\n"_s;
        for (const QString &line : sec.Lines)
            text += line + u"\r\n"_s;
        text += u"\r\n"_s;
    }
    return text;
}

void TVxMemIniFile::SectionsReplaced()
{
    m_sectionIndex.clear();
    m_indexed = 0;
}

const TVxMemIniFile::TSection *TVxMemIniFile::FindSection(const QString &Section) const
{
    // Sections are only appended between replacements: the index takes in the new ones.
    for (; m_indexed < m_sections.size(); ++m_indexed)
        m_sectionIndex.insert(m_sections[m_indexed].Name.toCaseFolded(), m_indexed);
    const auto found = m_sectionIndex.constFind(Section.toCaseFolded());
    return found == m_sectionIndex.cend() ? nullptr : &m_sections[*found];
}

TVxMemIniFile::TSection *TVxMemIniFile::FindSection(const QString &Section)
{
    const TSection *found = std::as_const(*this).FindSection(Section);
    // The contents share their storage with the copy UpdateFile compares against: writing
    // through the shared storage would change that copy too.
    return found ? &m_sections[found - m_sections.constData()] : nullptr;
}

TVxMemIniFile::TSection &TVxMemIniFile::AddSection(const QString &Section)
{
    if (TSection *sec = FindSection(Section))
        return *sec;
    m_sections.append(TSection { ReplaceLineBreaks(Section, u" "_s), {} });
    return m_sections.last();
}

QList<QStringList> TVxMemIniFile::LinesOf(const QList<TSection> &Sections, const QString &Section)
{
    QList<QStringList> lines;
    for (const TSection &sec : Sections) {
        if (SameName(sec.Name, Section))
            lines.append(sec.Lines);
    }
    return lines;
}

qsizetype TVxMemIniFile::FindKey(const TSection &Sec, const QString &Ident)
{
    for (qsizetype i = Sec.Lines.size() - 1; i >= 0; --i) {
        const QString &line = Sec.Lines[i];
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq).compare(Ident, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TVxMemIniFile::ReadString(const QString &Section, const QString &Ident,
                                  const QString &Default) const
{
    const TSection *sec = FindSection(Section);
    if (!sec)
        return Default;
    const qsizetype k = FindKey(*sec, Ident);
    return k < 0 ? Default : ValueOfLine(sec->Lines[k]);
}

void TVxMemIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    // A value is one line of the file: a line break would let a value open a section or a key
    // of its own.
    const QString line = ReplaceLineBreaks(Ident, u" "_s) + u'=' + ReplaceLineBreaks(Value, u" "_s);
    TSection &sec = AddSection(Section);
    const qsizetype k = FindKey(sec, Ident);
    if (k >= 0)
        sec.Lines[k] = line;
    else
        sec.Lines.append(line);
    Changed();
}

void TVxMemIniFile::ReadSection(const QString &Section, QStringList *Strings) const
{
    if (!Strings)
        return;
    Strings->clear();
    if (const TSection *sec = FindSection(Section)) {
        for (const QString &line : sec->Lines) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq >= 0)
                Strings->append(line.left(eq));
        }
    }
}

void TVxMemIniFile::ReadSectionValues(const QString &Section, QStringList *Strings) const
{
    if (!Strings)
        return;
    Strings->clear();
    if (const TSection *sec = FindSection(Section))
        *Strings = sec->Lines;
}

void TVxMemIniFile::ReadSections(QStringList *Strings) const
{
    if (!Strings)
        return;
    Strings->clear();
    for (const TSection &sec : m_sections)
        Strings->append(sec.Name);
}

bool TVxMemIniFile::SectionExists(const QString &Section) const
{
    const TSection *sec = FindSection(Section);
    return sec && !sec->Lines.isEmpty();
}

bool TVxMemIniFile::ValueExists(const QString &Section, const QString &Ident) const
{
    const TSection *sec = FindSection(Section);
    return sec && FindKey(*sec, Ident) >= 0;
}

void TVxMemIniFile::EraseSection(const QString &Section)
{
    m_erased.insert(Section.toCaseFolded());
    if (m_sections.removeIf(
            [&Section](const TSection &sec) { return SameName(sec.Name, Section); })) {
        SectionsReplaced();
        Changed();
    }
}

void TVxMemIniFile::DeleteKey(const QString &Section, const QString &Ident)
{
    if (TSection *sec = FindSection(Section)) {
        const qsizetype k = FindKey(*sec, Ident);
        if (k >= 0) {
            sec->Lines.removeAt(k);
            Changed();
        }
    }
}

void TVxMemIniFile::Clear()
{
    for (const TSection &sec : std::as_const(m_sections))
        m_erased.insert(sec.Name.toCaseFolded());
    m_sections.clear();
    SectionsReplaced();
    Changed();
}

void TVxMemIniFile::ReadStrings(const QString &Section, QStringList *Strings) const
{
    if (!Strings)
        return;
    Strings->clear();
    if (const TSection *sec = FindSection(Section)) {
        for (const QString &line : sec->Lines)
            Strings->append(UnescapeListValue(ValueOfLine(line)));
    }
}

QString TVxMemIniFile::ReadStrings(const QString &Section) const
{
    QStringList list;
    ReadStrings(Section, &list);
    QString text;
    for (const QString &entry : list)
        text += entry + u"\r\n"_s;
    return text;
}

void TVxMemIniFile::WriteStrings(const QString &Section, const QStringList &Strings)
{
    EraseSection(Section);
    if (Strings.isEmpty())
        return;
    m_sections.append(TSection { ReplaceLineBreaks(Section, u" "_s), ListLines(Strings) });
    Changed();
}

void TVxMemIniFile::WriteSectionValues(const QString &Section, const QStringList &Strings)
{
    EraseSection(Section);
    for (const QString &line : Strings) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0)
            WriteString(Section, line.left(eq), line.mid(eq + 1));
    }
}

bool TVxMemIniFile::ValueIsEmpty(const QString &Section, const QString &Name) const
{
    const TSection *sec = FindSection(Section);
    if (!sec)
        return true;
    const qsizetype k = FindKey(*sec, Name);
    return k < 0 || TrimBlanks(ValueOfLine(sec->Lines[k])).isEmpty();
}

void TVxMemIniFile::MarkChanged(const QString &Section, const QString &Ident)
{
    m_marked.insert({ Section.toCaseFolded(), Ident.toCaseFolded() });
}

void TVxMemIniFile::WriteDefault(const QString &Section, const QString &Ident, const QString &Value)
{
    WriteString(Section, Ident, Value);
    const TSection &now = *FindSection(Section);
    const QString &line = now.Lines[FindKey(now, Ident)];
    // What was read holds it too: the same line in the last section of that name.
    const auto base = std::find_if(m_base.rbegin(), m_base.rend(), [&Section](const TSection &sec) {
        return SameName(sec.Name, Section);
    });
    if (base == m_base.rend()) {
        m_base.append(TSection { now.Name, { line } });
    } else if (const qsizetype k = FindKey(*base, Ident); k >= 0) {
        base->Lines[k] = line;
    } else {
        base->Lines.append(line);
    }
    m_defaults.append({ Section, Ident });
}

void TVxMemIniFile::WriteDefaultStrings(const QString &Section, const QStringList &Strings)
{
    const auto named = [&Section](const TSection &sec) { return SameName(sec.Name, Section); };
    m_sections.removeIf(named);
    m_base.removeIf(named);
    SectionsReplaced();
    if (!Strings.isEmpty()) {
        const TSection list { ReplaceLineBreaks(Section, u" "_s), ListLines(Strings) };
        m_sections.append(list);
        m_base.append(list);
    }
    m_defaultLists.append(Section);
    Changed();
}

QSet<QString> TVxMemIniFile::RewrittenSections() const
{
    QSet<QString> rewritten;
    for (const QString &section : m_erased) {
        if (LinesOf(m_sections, section) != LinesOf(m_base, section))
            rewritten.insert(section);
    }
    return rewritten;
}

QSet<QString> TVxMemIniFile::ChangedSections(const QSet<QString> &Rewritten) const
{
    // A section this store has not touched still shares its name's and lines' storage with the
    // copy taken when the file was read, so only the others need comparing key by key.
    using TSectionId = QPair<const QChar *, const QString *>;
    const auto idOf = [](const TSection &Sec) {
        return TSectionId { Sec.Name.constData(), Sec.Lines.constData() };
    };
    QSet<TSectionId> baseIds;
    QSet<TSectionId> nowIds;
    baseIds.reserve(m_base.size());
    nowIds.reserve(m_sections.size());
    for (const TSection &sec : m_base)
        baseIds.insert(idOf(sec));
    QSet<QString> changed = Rewritten;
    for (const TSection &sec : m_sections) {
        nowIds.insert(idOf(sec));
        if (!baseIds.contains(idOf(sec)))
            changed.insert(sec.Name.toCaseFolded());
    }
    for (const TSection &sec : m_base) {
        if (!nowIds.contains(idOf(sec)))
            changed.insert(sec.Name.toCaseFolded());
    }
    for (const QPair<QString, QString> &marked : m_marked)
        changed.insert(marked.first);
    return changed;
}

void TVxMemIniFile::ApplyChanges(TVxMemIniFile &Target) const
{
    const QSet<QString> rewritten = RewrittenSections();
    const QSet<QString> changed = ChangedSections(rewritten);
    if (changed.isEmpty())
        return;
    const TContentsView base = ViewOf(m_base, changed);
    const TContentsView now = ViewOf(m_sections, changed);
    for (const QString &section : base.Order) {
        if (!now.Sections.contains(section) || rewritten.contains(section))
            Target.EraseSection(section);
    }
    for (const QString &section : rewritten)
        Target.EraseSection(section);
    QSet<QString> done;
    for (const TSection &ours : m_sections) {
        const QString section = ours.Name.toCaseFolded();
        if (!changed.contains(section))
            continue;
        // A section this store erased is taken whole, where this store has it: at the end.
        if (rewritten.contains(section)) {
            Target.m_sections.append(ours);
            continue;
        }
        if (done.contains(section))
            continue;
        done.insert(section);
        const TSectionView &sec = now.Sections[section];
        const auto was = base.Sections.constFind(section);
        const bool isNew = was == base.Sections.cend();
        if (isNew)
            Target.AddSection(sec.Name);
        for (const QString &key : sec.Order) {
            const TKeyView &entry = sec.Keys[key];
            if (isNew || m_marked.contains({ section, key }) || !was->Keys.contains(key)
                || was->Keys[key].Value != entry.Value)
                Target.WriteString(sec.Name, entry.Ident, entry.Value);
        }
        if (!isNew) {
            for (const QString &key : was->Order) {
                if (!sec.Keys.contains(key))
                    Target.DeleteKey(sec.Name, key);
            }
        }
    }
    for (const QPair<QString, QString> &marked : m_marked) {
        const auto sec = now.Sections.constFind(marked.first);
        if (sec == now.Sections.cend() || !sec->Keys.contains(marked.second))
            Target.DeleteKey(marked.first, marked.second);
    }
}

void TVxMemIniFile::ApplyDefaults(TVxMemIniFile &Target) const
{
    // A default this store changed since it gave it is written as the change it is.
    const QSet<QString> rewritten = RewrittenSections();
    for (const auto &[section, ident] : m_defaults) {
        const QString folded = section.toCaseFolded();
        if (rewritten.contains(folded) || m_marked.contains({ folded, ident.toCaseFolded() }))
            continue;
        const TSection *now = FindSection(section);
        const qsizetype k = now ? FindKey(*now, ident) : -1;
        if (k < 0)
            continue;
        const auto base = std::find_if(m_base.crbegin(), m_base.crend(), [&](const TSection &sec) {
            return SameName(sec.Name, section);
        });
        const qsizetype b = base == m_base.crend() ? -1 : FindKey(*base, ident);
        if (b < 0 || base->Lines[b] != now->Lines[k])
            continue;
        if (Target.ValueIsEmpty(section, ident))
            Target.WriteString(now->Name, ident, ValueOfLine(now->Lines[k]));
    }
    for (const QString &section : m_defaultLists) {
        if (rewritten.contains(section.toCaseFolded()) || Target.SectionExists(section))
            continue;
        const QList<QStringList> ours = LinesOf(m_sections, section);
        if (ours.size() != 1 || ours != LinesOf(m_base, section))
            continue;
        // A header left without keys goes; the list comes at the end, where a write puts it.
        Target.EraseSection(section);
        Target.m_sections.append(*FindSection(section));
    }
}

bool TVxMemIniFile::UpdateFile()
{
    m_writeError.clear();
    if (m_fileName.isEmpty())
        return true;
    const auto fail = [this](const QString &Reason) {
        m_writeError = QCoreApplication::translate("TVxMemIniFile", "Cannot write %1: %2")
                           .arg(m_fileName, Reason);
        WriteLog(m_writeError);
        return false;
    };
    // Whatever else stands under the name (a pipe, a device, a folder) is not ours to replace,
    // and a link leads to a file the program did not choose: the settings stay in memory.
    const QFileInfo existing(m_fileName);
    if (existing.isSymLink())
        return fail(QCoreApplication::translate(
                        "TVxMemIniFile", "it is a symbolic link to %1, which is left as it is.")
                        .arg(existing.symLinkTarget()));
    if (existing.exists() && !existing.isFile())
        return fail(QCoreApplication::translate("TVxMemIniFile", "it is not a regular file."));
    // The other program reads, changes and replaces the file under the same lock, so neither
    // writes over what the other wrote after this store read the file.
    const QString lockName = m_fileName + u".lock"_s;
    orv::system::FileLock lock;
    QString reason;
    QString lockNote;
    if (!lock.take(lockName, LockWait, &reason, &lockNote))
        return fail(QCoreApplication::translate("TVxMemIniFile", "its lock %1 cannot be taken: %2")
                        .arg(lockName, reason));
    if (!lockNote.isEmpty())
        WriteLog(lockNote);
    QByteArray bytes;
    TEncoding encoding = m_encoding;
    TVxMemIniFile merged { QString() };
    switch (orv::system::readWholeFile(m_fileName, &bytes, &reason)) {
    case orv::system::TReadResult::Read:
        merged.SetText(DecodeTextBytes(bytes, &encoding));
        break;
    case orv::system::TReadResult::Missing:
        // Gone or never written: what this store took it to hold is all there is to keep.
        merged.m_sections = m_base;
        merged.SectionsReplaced();
        break;
    case orv::system::TReadResult::NotRegular:
    case orv::system::TReadResult::Failed:
        // A file that cannot be read now cannot take changes key by key either.
        return fail(reason);
    }
    if (m_baseFile == m_fileName) {
        ApplyChanges(merged);
        ApplyDefaults(merged);
    } else {
        merged.m_sections = m_sections;
        merged.SectionsReplaced();
    }
    const QString text = merged.ToText();
    bool encoded = false;
    bytes = EncodeTextBytes(text, encoding, &encoded);
    if (!encoded) {
        // A character Latin-1 cannot hold turns the file into UTF-8, which holds them all.
        encoding = TEncoding::Utf8;
        bytes = EncodeTextBytes(text, encoding);
    }
    // Replacing the name itself: a link put there since it was looked at is not followed.
    if (!orv::system::replaceWholeFile(m_fileName, bytes, orv::system::TNewFileAccess::Owner,
                                       &reason))
        return fail(reason);
    m_encoding = encoding;
    m_sections = std::move(merged.m_sections);
    SectionsReplaced();
    m_base = m_sections;
    m_baseFile = m_fileName;
    m_marked.clear();
    m_erased.clear();
    m_defaults.clear();
    m_defaultLists.clear();
    Changed();
    return true;
}

void TVxMemIniFile::Rename(const QString &FileName, bool Reload)
{
    m_fileName = FileName;
    if (Reload)
        LoadValues(false);
}

void TVxMemIniFile::StartFrom(const QString &DefaultsName)
{
    const TVxMemIniFile defaults(DefaultsName);
    m_sections = defaults.m_sections;
    SectionsReplaced();
    m_base = m_sections;
    m_baseFile = m_fileName;
    m_marked.clear();
    m_erased.clear();
    m_defaults.clear();
    m_defaultLists.clear();
    m_loadError = defaults.m_loadError;
    Changed();
}
