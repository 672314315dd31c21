#pragma once

#include "VxTextFile.h"

#include <QList>
#include <QString>
#include <QStringList>

// The whole configuration file in memory. Sections and keys are found without regard to letter
// case; a file that repeats a section or a key is answered from the last occurrence and written
// back as it was. The file keeps the encoding it was found in (DecodeTextBytes tells which; a
// byte that is no UTF-8 is written back as it was) and is written with CRLF line ends.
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

    // Writes the whole store through a temporary file that replaces the old one only when
    // complete; never over anything but a regular file. A failure is logged and leaves the old
    // file intact; WriteError() tells why.
    [[nodiscard]] bool UpdateFile();
    // Points the store at another file; with Reload, that file's contents replace the current
    // ones (an absent file empties the store). The encoding found at the first load is kept.
    void Rename(const QString &FileName, bool Reload);

    // The file's text as UpdateFile writes it, before encoding.
    [[nodiscard]] QString ToText() const;

private:
    struct TSection
    {
        QString Name;
        QStringList Lines;
    };

    void LoadValues(bool AdoptEncoding);
    void SetText(const QString &Text);
    [[nodiscard]] const TSection *FindSection(const QString &Section) const;
    TSection *FindSection(const QString &Section);
    TSection &AddSection(const QString &Section);
    [[nodiscard]] static qsizetype FindKey(const TSection &Sec, const QString &Ident);

    QString m_fileName;
    QList<TSection> m_sections;
    TEncoding m_encoding = TEncoding::Utf8;
    bool m_encodingKnown = false;
    QString m_loadError;
    QString m_loadNote;
    QString m_writeError;
};
