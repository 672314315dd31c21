#pragma once

#include "VxTextFile.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

// The whole configuration file in memory. Sections and keys are found without regard to letter
// case; a file that repeats a section or a key is answered from the last occurrence and written
// back as it was. The file keeps the encoding it was found in (DecodeTextBytes tells which; a
// byte that is no UTF-8 is written back as it was) and is written with CRLF line ends.
//
// Two programs share the file, each with a store of its own: a store writes only what it
// changed since it last read or wrote the file, onto the file as it is then, so neither loses
// the other's settings.
class TVxMemIniFile
{
public:
    using TEncoding = TTextEncoding;

    // Loads FileName when it is given and is a regular file; otherwise the store starts empty.
    explicit TVxMemIniFile(const QString &FileName);
    ~TVxMemIniFile() = default;
    TVxMemIniFile(const TVxMemIniFile &) = delete;
    TVxMemIniFile &operator=(const TVxMemIniFile &) = delete;

    [[nodiscard]] QString FileName() const { return m_fileName; }
    [[nodiscard]] TEncoding Encoding() const { return m_encoding; }
    // Empty when the last load (construction or Rename with Reload) succeeded.
    [[nodiscard]] QString LoadError() const { return m_loadError; }
    // Why the last load passed over the file and left the store empty: a file that is not a
    // regular one (a pipe would keep the load waiting for ever) is neither read nor, by
    // UpdateFile, replaced.
    [[nodiscard]] QString LoadNote() const { return m_loadNote; }
    // Empty when the last UpdateFile succeeded.
    [[nodiscard]] QString WriteError() const { return m_writeError; }

    [[nodiscard]] QString ReadString(const QString &Section, const QString &Ident,
                                     const QString &Default) const;
    void WriteString(const QString &Section, const QString &Ident, const QString &Value);
    // The keys of a section, in order.
    void ReadSection(const QString &Section, QStringList *Strings) const;
    // The lines of a section as stored: "name=value", or the line itself when it has no "=".
    void ReadSectionValues(const QString &Section, QStringList *Strings) const;
    void ReadSections(QStringList *Strings) const;
    [[nodiscard]] bool SectionExists(const QString &Section) const;
    [[nodiscard]] bool ValueExists(const QString &Section, const QString &Ident) const;
    void EraseSection(const QString &Section);
    void DeleteKey(const QString &Section, const QString &Ident);
    void Clear();

    // List sections: one key per entry, "0" to count - 1, line breaks written as "\n".
    void ReadStrings(const QString &Section, QStringList *Strings) const;
    [[nodiscard]] QString ReadStrings(const QString &Section) const;
    void WriteStrings(const QString &Section, const QStringList &Strings);
    void WriteSectionValues(const QString &Section, const QStringList &Strings);
    [[nodiscard]] bool ValueIsEmpty(const QString &Section, const QString &Name) const;

    // Writes this store's changes into the file through a temporary file that replaces the old
    // one only when complete; never over anything but a regular file. Under a lock that every
    // store of the file takes (a file beside it, named after it with ".lock" added), the file is
    // read as it is now and this store's changes since it last read or wrote the file are made
    // to it: a key whose value differs from the one read then (or that MarkChanged named) takes
    // this store's value, a key this store deleted is deleted, a section it erased is removed,
    // or replaced whole at the end when the store wrote it anew (a list) other than it was read;
    // defaults (WriteDefault) fill what the file lacks; everything else, the other programs'
    // changes included, stays as it is in the file. The store then holds the file as written.
    // When the contents were loaded from another file (Rename with Reload, then Rename back),
    // they replace the file's whole. The file keeps the encoding it is found in. A failure is
    // logged and leaves the old file and this store's changes intact; WriteError() tells why.
    [[nodiscard]] bool UpdateFile();
    // Counts a key as changed by this store even when its value is the one last read, so the
    // next UpdateFile writes it (or, when the store has no such key, removes it) whatever
    // another program wrote there meanwhile.
    void MarkChanged(const QString &Section, const QString &Ident);
    // Gives a key a value the program chose for the user (a first-run default) rather than one
    // the user made: it stands in this store as if it had been read, so it is no change of
    // this store's, and UpdateFile writes it only where the file then holds no value for the
    // key. It fills what nobody set and never replaces what another program wrote. A later
    // write of the key is a change as any other.
    void WriteDefault(const QString &Section, const QString &Ident, const QString &Value);
    // The same for a list section: written whole where the file's section has no key.
    void WriteDefaultStrings(const QString &Section, const QStringList &Strings);
    // Differs after every change of the contents, and between any two stores: what a reader
    // derived from the store holds as long as this stays the same.
    [[nodiscard]] quint64 ChangeStamp() const { return m_changeStamp; }
    // Points the store at another file; with Reload, that file's contents replace the current
    // ones (an absent file empties the store). The encoding found at the first load is kept.
    void Rename(const QString &FileName, bool Reload);
    // Takes the contents of DefaultsName as what this store's own file held when it was read:
    // the start of a store whose file is absent or passed over. UpdateFile then merges this
    // store's changes onto the file as another program may have written it meanwhile, from the
    // same defaults, and writes the defaults with the changes where there is still no file.
    // LoadError() tells whether the defaults could be read.
    void StartFrom(const QString &DefaultsName);

    // The contents in the form of the file, before encoding.
    [[nodiscard]] QString ToText() const;

private:
    struct TSection
    {
        QString Name;
        QStringList Lines;
    };

    void LoadValues(bool AdoptEncoding);
    void SetText(const QString &Text);
    void Changed();
    // To be called whenever sections are removed or the list is replaced; appends need not.
    void SectionsReplaced();
    // The sections, case folded, erased since the file was last read or written whose
    // contents now differ from what was read: one written anew as it was is no change.
    [[nodiscard]] QSet<QString> RewrittenSections() const;
    // The case-folded names of the sections this store changed, erased or marked since the
    // file was last read or written.
    [[nodiscard]] QSet<QString> ChangedSections(const QSet<QString> &Rewritten) const;
    // Writes the defaults this store still holds as they were given where Target has no value.
    void ApplyDefaults(TVxMemIniFile &Target) const;
    // Makes this store's changes since the file was last read or written to Target.
    void ApplyChanges(TVxMemIniFile &Target) const;
    [[nodiscard]] const TSection *FindSection(const QString &Section) const;
    TSection *FindSection(const QString &Section);
    TSection &AddSection(const QString &Section);
    [[nodiscard]] static qsizetype FindKey(const TSection &Sec, const QString &Ident);
    // The lines of every section of that name, in order.
    [[nodiscard]] static QList<QStringList> LinesOf(const QList<TSection> &Sections,
                                                    const QString &Section);

    QString m_fileName;
    QList<TSection> m_sections;
    // Case-folded name to the last section of that name, for m_sections[0, m_indexed).
    mutable QHash<QString, qsizetype> m_sectionIndex;
    mutable qsizetype m_indexed = 0;
    // The contents as last read from or written to m_baseFile: what UpdateFile compares
    // against to find this store's changes.
    QList<TSection> m_base;
    QString m_baseFile;
    // Section and key, case folded, that MarkChanged named since then.
    QSet<QPair<QString, QString>> m_marked;
    // Sections, case folded, erased since then (also to be written anew).
    QSet<QString> m_erased;
    // Keys (section, ident) and list sections given by WriteDefault and WriteDefaultStrings
    // since then, as named.
    QList<QPair<QString, QString>> m_defaults;
    QStringList m_defaultLists;
    quint64 m_changeStamp = 0;
    TEncoding m_encoding = TEncoding::Utf8;
    bool m_encodingKnown = false;
    QString m_loadError;
    QString m_loadNote;
    QString m_writeError;
};
