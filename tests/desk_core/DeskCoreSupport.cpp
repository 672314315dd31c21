/*
 * Test scaffolding shared by the desk core tests. DeskCoreFixture starts the common library in its
 * own temporary folder with an empty pronunciation list and tears both down in the reverse order.
 * RecordingHost answers a session's questions from prepared lists and records what it was asked.
 * SessionFixture writes documents to files and opens them, builds a reading session over them, and
 * pumps events until reading stops. The session is destroyed before the common library it reads
 * its options from.
 */
#include "DeskCoreSupport.h"

#include "EventPump.h"
#include "FileBytes.h"
#include "Pronunciation.h"
#include "RealVoices.h"
#include "VoiceSettings.h"
#include "VxApp.h"
#include "VxConfig.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

DeskCoreFixture::DeskCoreFixture()
{
    QString error;
    // A failed start is recorded as a test failure, but construction goes on, so the test still
    // runs and reports the message.
    if (!InitCommonLibrary(m_dir.path(), &error))
        ADD_FAILURE() << error.toStdString();
    mssPron = std::make_unique<QStringList>();
}

DeskCoreFixture::~DeskCoreFixture()
{
    // The pronunciation list is released before the library is finalised, the reverse of the
    // constructor's order.
    mssPron.reset();
    FinalizeCommonLibrary();
}

QString DeskCoreFixture::writeFile(const QString &Name, const QByteArray &Bytes) const
{
    const QString file = path(Name);
    if (!writeFileBytes(file, Bytes))
        ADD_FAILURE() << "cannot write " << Name.toStdString();
    return file;
}

// Each document's file name is recorded as asked, and the text stored under that name is returned,
// or an empty string when none was stored.
QString RecordingHost::DocumentText(int Doc) const
{
    textsAsked.append(m_docs.FileName(Doc));
    return texts.value(m_docs.FileName(Doc));
}

// Answers are consumed in order. An empty answer stands for a declined question and returns false
// with Name unchanged. A question with no answer left fails the test.
bool RecordingHost::AskAudioFileName(QString &Name, int Mode)
{
    fileQuestions.append({ Name, Mode });
    if (fileAnswers.isEmpty()) {
        ADD_FAILURE() << "unexpected question for an audio file";
        return false;
    }
    const QString answer = fileAnswers.takeFirst();
    if (answer.isEmpty())
        return false;
    Name = answer;
    return true;
}

void RecordingHost::ShowError(const QString &Message)
{
    errors.append(Message);
}

SessionFixture::~SessionFixture()
{
    // The session goes before the common library it reads its options from.
    session.reset();
}

// Names and Texts are paired by index, so Texts needs at least as many entries as Names. Each text
// is written as UTF-8 and also stored under its full path, so DocumentText returns it without
// reading the file back.
void SessionFixture::open(const QStringList &Names, const QStringList &Texts)
{
    for (qsizetype i = 0; i < Names.size(); ++i) {
        const QString file = writeFile(Names.at(i), Texts.at(i).toUtf8());
        host.texts.insert(file, Texts.at(i));
        (void)docs.AddDoc(file, TDocText());
    }
}

TReadingSession &SessionFixture::start()
{
    // start must come before selectVoice, readCurrent and waitIdle, which all dereference the
    // session.
    session = std::make_unique<TReadingSession>(docs, host, PacedNullSoundCard());
    return *session;
}

bool SessionFixture::selectVoice(TSAPIVersion Version)
{
    // A negative index means there is no voice of that version, and the voice is left unchanged.
    const int voice = FirstVoiceOf(session->Speech(), Version);
    if (voice < 0)
        return false;
    session->Voices().setVoiceIndex(voice);
    // Reports whether the session actually took the requested voice.
    return session->Voices().voiceIndex() == voice;
}

QString SessionFixture::useOutputFolder()
{
    const QString out = path(u"out"_s);
    SetOptStr(u"edtOutDir"_s, out);
    SetOptChk(u"chkAutoName"_s, true);
    return out;
}

void SessionFixture::readCurrent(int Mode)
{
    // Reads the current document's text as a whole-document read in the given mode.
    session->TextToX(host.DocumentText(docs.DocIdx()), rtDoc, Mode, false);
}

bool SessionFixture::waitIdle()
{
    // Returns pumpUntil's result, that is, whether the session's reading type came back to rtNone.
    return pumpUntil([this] { return session->ReadType() == rtNone; });
}

QStringList DocNames(const TDeskDocuments &Docs)
{
    // Collects the file names in document index order.
    QStringList names;
    for (int i = 0; i < Docs.DocCnt(); ++i)
        names.append(Docs.FileName(i));
    return names;
}
