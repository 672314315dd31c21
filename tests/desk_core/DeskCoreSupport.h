#pragma once

#include "DeskDocuments.h"
#include "ReadingSession.h"
#include "TempRegistry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <utility>

// The common library started over a temporary program folder and registry, with an empty
// pronunciation list.
class DeskCoreFixture
{
public:
    DeskCoreFixture();
    ~DeskCoreFixture();
    DeskCoreFixture(const DeskCoreFixture &) = delete;
    DeskCoreFixture &operator=(const DeskCoreFixture &) = delete;

    // A file in the program folder with Bytes as its content; its path.
    QString writeFile(const QString &Name, const QByteArray &Bytes) const;
    [[nodiscard]] QString path(const QString &Name) const { return m_dir.filePath(Name); }

private:
    TempRegistry m_registry;
    QTemporaryDir m_dir;
};

// Answers the session's questions as a window would, and records them. Texts are kept by file
// name, so they follow their documents through moves and removals as editors do.
class RecordingHost final : public TReadingHost
{
public:
    explicit RecordingHost(const TDeskDocuments &Docs)
        : m_docs(Docs)
    { }

    [[nodiscard]] QString DocumentText(int Doc) const override;
    [[nodiscard]] bool AskAudioFileName(QString &Name, int Mode) override;
    void ShowError(const QString &Message) override;

    QHash<QString, QString> texts;
    // The file names of the documents whose text was asked for, in order.
    mutable QStringList textsAsked;
    // The answers to the audio file questions, in order; an empty one gives up.
    QStringList fileAnswers;
    // Each question's proposed name and mode.
    QList<std::pair<QString, int>> fileQuestions;
    QStringList errors;

private:
    const TDeskDocuments &m_docs;
};

// Documents and a reading session over them, speaking into a paced null sound card.
class SessionFixture : public DeskCoreFixture
{
public:
    ~SessionFixture();

    // Opens files Names written with Texts; the first one is current.
    void open(const QStringList &Names, const QStringList &Texts);
    // Starts the session; it finds the options and voices written before.
    TReadingSession &start();
    // Selects the first voice of the family; false when the machine has none.
    [[nodiscard]] bool selectVoice(TSAPIVersion Version);
    // Audio files go to the folder returned, with automatic names.
    QString useOutputFolder();
    // Reads the current document as the Speak command does: aloud (0), to WAVE (1) or MP3 (2).
    void readCurrent(int Mode = 0);
    // Pumps events until nothing is read; false when it never ended.
    [[nodiscard]] bool waitIdle();

    TDeskDocuments docs;
    RecordingHost host { docs };
    std::unique_ptr<TReadingSession> session;
};

// The file names of the open documents, in tab order.
[[nodiscard]] QStringList DocNames(const TDeskDocuments &Docs);
