#pragma once

#include "SpeechTextMap.h"
#include "VxSpeech.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTimer;
class TDeskDocuments;
class TMp3Step;
struct TMp3Result;
struct TPronunciationResult;
class TCorrectionPass;
class TPronunciationRuns;
class TVoiceSettings;

// What is being read.
enum TReadType { rtNone, rtDoc, rtPart, rtClipboard, rtMisc };

// Reading one of the open documents, whole or from a position.
inline bool IsDocRead(TReadType ReadType)
{
    return ReadType == rtDoc || ReadType == rtPart;
}

// What a reading session asks of the window that shows it.
class TReadingHost
{
public:
    virtual ~TReadingHost() = default;
    // The text of document Doc as its editor holds it.
    [[nodiscard]] virtual QString DocumentText(int Doc) const = 0;
    // Asks the user for the audio file to write, Name proposed; Mode is 1 for WAVE and 2 for
    // MP3. False when the user gave up.
    [[nodiscard]] virtual bool AskAudioFileName(QString &Name, int Mode) = 0;
    virtual void ShowError(const QString &Message) = 0;
};

// Where the word being heard is, for the caret and the progress shown.
struct TWordPosition
{
    // The position in the whole spoken text, for the progress bar.
    int progress = 0;
    int spokenLength = 0;
    // Where the caret goes in the editor of the document read; -1 when no word of a shown
    // document is being heard.
    int caret = -1;
    // The word's position as the status bar counts it: within the part for a part.
    int shown = 0;
    int percent = 0;
};

// One reading at a time, from request to end: it owns the speech component and the voice
// settings, turns a text into a request for the sound card, a WAVE or an MP3 file, maps the
// positions the voice reports back to the text, and goes on with the next document when asked
// to. The window shows what it reports and answers its questions through TReadingHost.
class TReadingSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TReadingSession)

public:
    // Needs the common library's start-up to have run (options, log, pronunciations).
    TReadingSession(TDeskDocuments &Docs, TReadingHost &Host,
                    TVxSpeech::TSoundCardFactory SoundCard = {}, QObject *parent = nullptr);
    // Ends the running request; the speech component is freed without telling anybody.
    ~TReadingSession() override;

    // The mode of the "to file" commands, as the options choose WAVE (1) or MP3 (2).
    [[nodiscard]] static int FileMode();

    [[nodiscard]] TVxSpeech &Speech() const { return *m_speech; }
    [[nodiscard]] TVoiceSettings &Voices() const { return *m_voices; }

    // Reads sText aloud (nReadMode 0), into a WAVE (1) or an MP3 file (2). A part starts at
    // the position given with SetPartStartPos. The file is written while the events run; a
    // stopped file holds what was written.
    void TextToX(const QString &sText, TReadType ReadType, int nReadMode, bool bForceNoPron);
    void SetPartStartPos(int Pos) { mnPartStartPos = Pos; }
    // Whether a voice can speak now; tells the user why not when bTell.
    [[nodiscard]] bool HasUsableVoice(bool bTell);

    // The user's commands on the running reading.
    void PauseResume();
    void Stop();
    void Backward();
    void Forward();
    // Previous and Next: Step is -1 or +1. A document being read goes on in the new one.
    void MoveDocument(int Step);
    // Whether Previous and Next can move now: a document before or after the current one, or
    // the list wraps. Computed when asked, never taken from the last idle pass.
    [[nodiscard]] bool PrevEnabled() const;
    [[nodiscard]] bool NextEnabled() const;
    // Ends whatever is read, waiting for the voice to report its end.
    void EndRunningRequest();

    [[nodiscard]] TReadType ReadType() const { return mReadType; }
    [[nodiscard]] int ReadMode() const { return mnReadMode; }
    // The document being read; -1 for none.
    [[nodiscard]] int SpokenDoc() const { return mnSpkIdx; }
    [[nodiscard]] int PartStartPos() const { return mnPartStartPos; }
    [[nodiscard]] bool IsReadDoc(int i) const { return i == mnSpkIdx && IsDocRead(mReadType); }
    [[nodiscard]] bool Paused() const { return m_speech->Paused(); }
    // Whether the request's speech has ended and its MP3 is being made: the request ends when
    // that is done, or with Stop, which keeps the audio as a WAVE file.
    [[nodiscard]] bool Converting() const;
    // Where the word being heard is; EditorLength is the length of the shown editor's text.
    [[nodiscard]] TWordPosition WordPosition(int EditorLength) const;

    // The speech component's events.
    void msMainStart(QObject *Sender);
    void msMainStop(QObject *Sender);
    void msMainError(QObject *Sender, qint32 Code, const QString &Message);

Q_SIGNALS:
    // A request is being heard or written; SpokenDoc() tells which document.
    void readStarted();
    // The request that read document Doc (-1 for none) ended or gave way to the next.
    void readEnded(int Doc);
    // Reading, paused or idle changed.
    void playbackChanged();
    // The voice reached the start of a word: WordPosition has moved.
    void wordHeard();
    // The MP3 encoder runs (true) and has ended (false); the events go on meanwhile.
    void converting(bool Running);
    // An audio file was written into Folder and the options ask to show it.
    void outputReady(const QString &Folder);

private:
    [[nodiscard]] bool ChooseOutputFile(TReadType ReadType, int &nReadMode, QString &FileName);
    void Mp3Done(const TMp3Result &Result);
    // The request's speech and its MP3 step are done: tells so, and goes on with the next
    // document when asked to. OutputOk is whether the audio file was made.
    void FinishRequest(bool OutputOk);
    // A read text is held while its request runs, and no longer: a book read and stopped
    // leaves nothing of itself behind.
    void ReleaseText();
    void ContinueReading(int nRequest);
    // Applies the pronunciation corrections to Text on a thread of its own while the window
    // goes on; nothing when the request was ended meanwhile (or the session went).
    [[nodiscard]] std::optional<TPronunciationResult> CorrectText(const QString &Text);
    // Whether the voice of the next request takes the corrections as it reads them.
    [[nodiscard]] bool ReadsRuns(const TPronunciationRuns &Runs) const;
    // Waits, pumping events, until Done holds or the speech component has not answered for a
    // while; false when it gave up.
    bool WaitForReadState(const std::function<bool()> &Done);
    void DocRemoved(int i);
    void DocMoved(int From, int To);

    TDeskDocuments &m_docs;
    TReadingHost &m_host;
    std::unique_ptr<TVxSpeech> m_speech;
    std::unique_ptr<TVoiceSettings> m_voices;
    std::unique_ptr<TMp3Step> m_mp3;

    TReadType mReadType = rtNone;
    int mnReadMode = 0;
    int mnSpkIdx = -1;
    int mnPartStartPos = 0;
    bool mbUserStop = false;
    // The request being read: its number, whether its speech has still to end, the text
    // positions it reports, the file it writes and the first document of a continuation.
    int m_nRequest = 0;
    bool m_bRequestOpen = false;
    TSpeechTextMap m_spoken;
    QString m_sOutFile;
    int m_nChainFirst = -1;
    bool m_destroyed = false;
    // Whether the request's first word has been heard.
    bool m_wordHeard = false;
    // The corrections being applied for the request, which ending the request ends too.
    TCorrectionPass *m_correction = nullptr;
};
