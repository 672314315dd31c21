#include "CaseName.h"
#include "DeskCoreSupport.h"
#include "EventPump.h"
#include "Pronunciation.h"
#include "StandInEncoder.h"
#include "SwellingCorrection.h"
#include "VoiceSettings.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "Watchdogs.h"
#include "WaveHeader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString LongText = u"one two three four five six seven eight nine ten eleven twelve"_s;

QStringList AudioFiles(const QString &Folder)
{
    return QDir(Folder).entryList(QDir::Files, QDir::Name);
}

QList<int> Ints(const QSignalSpy &Spy)
{
    QList<int> values;
    for (const QList<QVariant> &arguments : Spy)
        values.append(arguments.at(0).toInt());
    return values;
}

std::string FamilyName(TSAPIVersion Family)
{
    return Family == sapi4 ? "Sapi4" : "Sapi5";
}

class EachFamily : public testing::TestWithParam<TSAPIVersion>
{
};

const auto Families = testing::Values(sapi4, sapi5);
const auto NameFamily
    = [](const testing::TestParamInfo<TSAPIVersion> &Info) { return FamilyName(Info.param); };

} // namespace

// A read is one start and, stopped, one end that names its document; the user's stop goes on
// with no other document, also when it comes while paused.
class ReadAndStop : public EachFamily
{
};

TEST_P(ReadAndStop, StartsOnceAndEndsOnceWithItsDocument)
{
    for (const bool paused : { false, true }) {
        SessionFixture fx;
        fx.open({ u"A.txt"_s, u"B.txt"_s }, { LongText, u"next"_s });
        TReadingSession &s = fx.start();
        ASSERT_TRUE(fx.selectVoice(GetParam()));
        SetOptChk(u"chkAutoNext"_s, true);
        QSignalSpy started(&s, &TReadingSession::readStarted);
        QSignalSpy ended(&s, &TReadingSession::readEnded);

        fx.readCurrent();
        EXPECT_EQ(s.ReadType(), rtDoc);
        EXPECT_EQ(s.SpokenDoc(), 0);
        EXPECT_TRUE(s.IsReadDoc(0));
        EXPECT_EQ(started.count(), 1);
        // Words are being heard before the stop comes.
        ASSERT_TRUE(pumpUntil([&s] { return s.Speech().Position() > 0; }));
        if (paused) {
            s.PauseResume();
            EXPECT_TRUE(s.Paused());
        }
        s.Stop();
        ASSERT_TRUE(fx.waitIdle()) << paused;
        // A second end would come from the speech's own stop, on a later pass.
        pumpFor(300);
        EXPECT_EQ(Ints(ended), QList<int> { 0 }) << paused;
        EXPECT_EQ(started.count(), 1) << paused;
        EXPECT_FALSE(s.Paused()) << paused;
        EXPECT_EQ(s.SpokenDoc(), -1);
        EXPECT_EQ(fx.docs.DocIdx(), 0);
        EXPECT_TRUE(fx.host.errors.isEmpty()) << fx.host.errors.join(u' ').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Voices, ReadAndStop, Families, NameFamily);

// The caret follows the words of a part read from an offset in the editor's text, across a
// line break (two characters for the voice, one for the editor) and a correction that
// lengthens a word.
class PartPositions : public EachFamily
{
};

TEST_P(PartPositions, MapToTheEditorsText)
{
    SessionFixture fx;
    const QString text = u"alpha beta\ngamma delta"_s;
    fx.open({ u"Part.txt"_s }, { text });
    TReadingSession &s = fx.start();
    ASSERT_TRUE(fx.selectVoice(GetParam()));
    for (const bool corrected : { false, true }) {
        SetOptChk(u"chkPronEditor"_s, corrected);
        *mssPron = corrected ? QStringList { u"1;beta;bayta bayta;0;1"_s } : QStringList();
        QList<int> carets;
        QList<int> shown;
        QObject context;
        QObject::connect(&s.Speech(), &TVxSpeech::OnWord, &context, [&] {
            const TWordPosition word = s.WordPosition(static_cast<int>(text.size()));
            if (carets.isEmpty() || carets.last() != word.caret) {
                carets.append(word.caret);
                shown.append(word.shown);
            }
        });
        s.SetPartStartPos(6);
        s.TextToX(text.mid(6), rtPart, 0, false);
        EXPECT_EQ(s.ReadType(), rtPart);
        EXPECT_EQ(s.SpokenDoc(), 0);
        ASSERT_TRUE(fx.waitIdle());
        EXPECT_EQ(carets, (QList<int> { 6, 11, 17 })) << corrected;
        // The status bar counts within the part.
        EXPECT_EQ(shown, (QList<int> { 0, 5, 11 })) << corrected;
    }
}

INSTANTIATE_TEST_SUITE_P(Voices, PartPositions, Families, NameFamily);

// With continuation on, the documents after the one read are read in turn, and the reading
// ends after the last one.
class Continuation : public EachFamily
{
};

TEST_P(Continuation, ReadsOnToTheLastDocument)
{
    SessionFixture fx;
    fx.open({ u"A.txt"_s, u"B.txt"_s, u"C.txt"_s }, { u"one"_s, u"two"_s, u"three"_s });
    TReadingSession &s = fx.start();
    ASSERT_TRUE(fx.selectVoice(GetParam()));
    SetOptChk(u"chkAutoNext"_s, true);
    QSignalSpy started(&s, &TReadingSession::readStarted);
    QSignalSpy ended(&s, &TReadingSession::readEnded);
    QSignalSpy current(&fx.docs, &TDeskDocuments::docIdxChanged);
    fx.readCurrent();
    ASSERT_TRUE(fx.waitIdle());
    EXPECT_EQ(started.count(), 3);
    EXPECT_EQ(Ints(ended), (QList<int> { 0, 1, 2 }));
    EXPECT_EQ(Ints(current), (QList<int> { 1, 2 }));
    EXPECT_EQ(fx.host.textsAsked,
              (QStringList { fx.path(u"A.txt"_s), fx.path(u"B.txt"_s), fx.path(u"C.txt"_s) }));
    EXPECT_EQ(s.SpokenDoc(), -1);
}

INSTANTIATE_TEST_SUITE_P(Voices, Continuation, Families, NameFamily);

struct TListChange
{
    const char *name;
    std::function<void(TDeskDocuments &)> change;
    int spokenAfter;
};

class ListChangeWhileReading : public testing::TestWithParam<TListChange>
{
};

// The second of three documents is read while the list changes around it.
TEST_P(ListChangeWhileReading, KeepsTheDocumentRead)
{
    SessionFixture fx;
    fx.open({ u"A.txt"_s, u"B.txt"_s, u"C.txt"_s }, { u"first"_s, LongText, u"third"_s });
    fx.docs.SetDocIdx(1);
    TReadingSession &s = fx.start();
    ASSERT_TRUE(fx.selectVoice(sapi5));
    QSignalSpy ended(&s, &TReadingSession::readEnded);
    fx.readCurrent();
    ASSERT_EQ(s.SpokenDoc(), 1);
    GetParam().change(fx.docs);
    EXPECT_EQ(s.SpokenDoc(), GetParam().spokenAfter);
    EXPECT_EQ(fx.docs.FileName(s.SpokenDoc()), fx.path(u"B.txt"_s));
    EXPECT_TRUE(s.IsReadDoc(GetParam().spokenAfter));
    s.Stop();
    ASSERT_TRUE(fx.waitIdle());
    EXPECT_EQ(Ints(ended), QList<int> { GetParam().spokenAfter });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListChangeWhileReading,
    testing::Values(
        TListChange { "OneBeforeRemoved", [](TDeskDocuments &d) { d.DelDoc(0); }, 0 },
        TListChange { "OneAfterRemoved", [](TDeskDocuments &d) { d.DelDoc(2); }, 1 },
        TListChange { "MovedToTheEnd", [](TDeskDocuments &d) { d.MoveDoc(1, 2); }, 2 },
        TListChange { "MovedToTheFront", [](TDeskDocuments &d) { d.MoveDoc(1, 0); }, 0 },
        TListChange { "OneBeforeMovedBehind", [](TDeskDocuments &d) { d.MoveDoc(0, 2); }, 0 },
        TListChange { "OneBehindMovedBefore", [](TDeskDocuments &d) { d.MoveDoc(2, 0); }, 2 }),
    CaseName());

// Writing with automatic names asks nothing and leaves a WAVE file named after the document;
// the file is written after TextToX returned, as a reading is heard.
class WaveFile : public EachFamily
{
};

TEST_P(WaveFile, GetsAnAutomaticName)
{
    SessionFixture fx;
    fx.open({ u"Sample1.txt"_s }, { u"hello there"_s });
    TReadingSession &s = fx.start();
    ASSERT_TRUE(fx.selectVoice(GetParam()));
    const QString out = fx.useOutputFolder();
    QSignalSpy started(&s, &TReadingSession::readStarted);
    QSignalSpy ended(&s, &TReadingSession::readEnded);
    fx.readCurrent(1);
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(ended.isEmpty());
    ASSERT_TRUE(fx.waitIdle());
    EXPECT_EQ(s.ReadMode(), 1);
    EXPECT_EQ(Ints(ended), QList<int> { 0 });
    EXPECT_TRUE(fx.host.fileQuestions.isEmpty());
    EXPECT_EQ(AudioFiles(out), QStringList { u"Sample1.wav"_s });
    EXPECT_GT(QFileInfo(out + u"/Sample1.wav"_s).size(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Voices, WaveFile, Families, NameFamily);

struct TUnfinishedFile
{
    std::string name;
    TSAPIVersion family;
    int mode; // 1 WAVE, 2 MP3
    // Whether the session goes while it writes, rather than the user stopping it.
    bool sessionEnds;
};

class UnfinishedFile : public testing::TestWithParam<TUnfinishedFile>
{
};

// A file that stops being written before the end of its text holds what was written: a valid
// WAVE, or the MP3 made of it when the user stopped. When the session goes while it writes, no
// MP3 is made and the engine's WAVE file goes.
TEST_P(UnfinishedFile, LeavesAValidWaveOrNothing)
{
    const TUnfinishedFile &c = GetParam();
    SessionFixture fx;
    const QString text
        = u"One two three four five six seven eight nine ten eleven twelve.\n"_s.repeated(3000);
    fx.open({ u"Long.txt"_s }, { text });
    TReadingSession &s = fx.start();
    ASSERT_TRUE(fx.selectVoice(c.family));
    const QString out = fx.useOutputFolder();
    QSignalSpy started(&s, &TReadingSession::readStarted);
    QSignalSpy ended(&s, &TReadingSession::readEnded);
    QSignalSpy converting(&s, &TReadingSession::converting);
    fx.readCurrent(c.mode);
    EXPECT_EQ(s.ReadMode(), c.mode);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(s.ReadType(), rtDoc);
    ASSERT_TRUE(pumpUntil([&s] { return s.Speech().Position() > 0; }));
    if (c.sessionEnds) {
        fx.session.reset();
    } else {
        s.Stop();
        ASSERT_TRUE(fx.waitIdle());
        EXPECT_EQ(Ints(ended), QList<int> { 0 });
    }
    EXPECT_TRUE(fx.host.errors.isEmpty()) << fx.host.errors.join(u' ').toStdString();
    if (c.mode == 2) {
        EXPECT_EQ(converting.count(), c.sessionEnds ? 0 : 2);
        EXPECT_EQ(AudioFiles(out), c.sessionEnds ? QStringList() : QStringList { u"Long.mp3"_s });
        if (!c.sessionEnds) {
            EXPECT_GT(QFileInfo(out + u"/Long.mp3"_s).size(), 0);
        }
        return;
    }
    EXPECT_TRUE(converting.isEmpty());
    EXPECT_EQ(AudioFiles(out), QStringList { u"Long.wav"_s });
    const WaveHeader wave = readWaveHeader(out + u"/Long.wav"_s);
    EXPECT_TRUE(wave.isRiffWave());
    EXPECT_GT(wave.frames, 0);
}

std::vector<TUnfinishedFile> UnfinishedFiles()
{
    std::vector<TUnfinishedFile> cases;
    for (const TSAPIVersion family : { sapi4, sapi5 }) {
        for (const int mode : { 1, 2 }) {
            for (const bool sessionEnds : { false, true }) {
                cases.push_back({ FamilyName(family) + (mode == 1 ? "Wave" : "Mp3")
                                      + (sessionEnds ? "SessionEnds" : "Stopped"),
                                  family, mode, sessionEnds });
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, UnfinishedFile, testing::ValuesIn(UnfinishedFiles()), CaseName());

// The MP3 step runs while the events go on, the request still the session's. Stop, or the
// session going, ends the encoder there and then, and the audio stays as a WAVE file under the
// MP3's name, with no MP3 and no temporary file beside it.
class Mp3StepEnd : public testing::TestWithParam<bool>
{
};

TEST_P(Mp3StepEnd, KeepsTheAudioAsAWave)
{
    const bool sessionEnds = GetParam();
    SessionFixture fx;
    fx.open({ u"Talk.txt"_s }, { u"hello there"_s });
    TReadingSession &s = fx.start();
    ASSERT_TRUE(fx.selectVoice(sapi5));
    const QString out = fx.useOutputFolder();
    // An encoder that would take ten minutes, found in the program folder first.
    ASSERT_TRUE(writeStandInEncoder(fx.path(u"lame"_s), SlowEncoderScript));
    QSignalSpy converting(&s, &TReadingSession::converting);
    QSignalSpy ended(&s, &TReadingSession::readEnded);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &tick, [&ticks] { ++ticks; });
    tick.start(10);

    fx.readCurrent(2);
    ASSERT_TRUE(pumpUntil([&] { return s.Converting() && ticks >= 5; }));
    EXPECT_EQ(s.ReadType(), rtDoc);
    EXPECT_EQ(s.SpokenDoc(), 0);
    EXPECT_TRUE(ended.isEmpty());
    EXPECT_EQ(Ints(converting), QList<int> { 1 });
    if (sessionEnds) {
        fx.session.reset();
    } else {
        s.Stop();
        EXPECT_FALSE(s.Converting());
        EXPECT_EQ(s.ReadType(), rtNone);
        EXPECT_EQ(Ints(ended), QList<int> { 0 });
        EXPECT_EQ(Ints(converting), (QList<int> { 1, 0 }));
        // The encoder's late end changes nothing.
        pumpFor(200);
        EXPECT_EQ(Ints(ended), QList<int> { 0 });
    }
    EXPECT_TRUE(fx.host.errors.isEmpty()) << fx.host.errors.join(u' ').toStdString();
    EXPECT_EQ(AudioFiles(out), QStringList { u"Talk.wav"_s });
    const WaveHeader wave = readWaveHeader(out + u"/Talk.wav"_s);
    EXPECT_TRUE(wave.isRiffWave());
    EXPECT_GT(wave.frames, 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, Mp3StepEnd, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &Info) {
                             return std::string(Info.param ? "SessionEnds" : "Stopped");
                         });

// Starts a session with a voice over one short document, whose audio files the host names
// in the folder Out.
void StartChoosingFiles(SessionFixture &Fx, QString &Out)
{
    Fx.open({ u"Sample1.txt"_s }, { u"hello there"_s });
    Fx.start();
    ASSERT_TRUE(Fx.selectVoice(sapi5));
    Out = Fx.useOutputFolder();
    SetOptChk(u"chkAutoName"_s, false);
}

// Without automatic names the host chooses the file, and its name the format; giving up
// starts nothing.
TEST(ReadingSession, TheHostChoosesTheAudioFile)
{
    SessionFixture fx;
    QString out;
    ASSERT_NO_FATAL_FAILURE(StartChoosingFiles(fx, out));
    TReadingSession &s = *fx.session;
    QSignalSpy started(&s, &TReadingSession::readStarted);
    QSignalSpy ended(&s, &TReadingSession::readEnded);
    QSignalSpy converting(&s, &TReadingSession::converting);

    fx.host.fileAnswers = QStringList { QString(), out + u"/Chosen.mp3"_s };
    fx.readCurrent(1);
    EXPECT_EQ(s.ReadType(), rtNone);
    EXPECT_EQ(s.ReadMode(), 0);
    EXPECT_EQ(started.count() + ended.count(), 0);

    fx.readCurrent(1);
    ASSERT_TRUE(fx.waitIdle());
    EXPECT_EQ(s.ReadMode(), 2);
    EXPECT_EQ(Ints(ended), QList<int> { 0 });
    EXPECT_EQ(fx.host.fileQuestions,
              (QList<std::pair<QString, int>> { { out + u"/Sample1.wav"_s, 1 },
                                                { out + u"/Sample1.wav"_s, 1 } }));
    EXPECT_EQ(Ints(converting), (QList<int> { 1, 0 }));
    // The engine's temporary WAVE file is gone.
    EXPECT_EQ(AudioFiles(out), QStringList { u"Chosen.mp3"_s });
    EXPECT_GT(QFileInfo(out + u"/Chosen.mp3"_s).size(), 500);
    EXPECT_TRUE(fx.host.errors.isEmpty()) << fx.host.errors.join(u' ').toStdString();
}

struct ChosenEntryCase
{
    const char *name;
    // Makes the entry at Path; Outside is a folder beside the output folder.
    std::function<bool(const QString &Path, const QString &Outside)> make;
    bool written; // the reading goes to the regular file the entry leads to
};

class ChosenAudioFile : public testing::TestWithParam<ChosenEntryCase>
{
};

// A chosen name is written only as a regular file: a link to one writes that file and stays a
// link; a pipe, a folder or a link leading nowhere is refused with the reason, and nothing is
// read or written.
TEST_P(ChosenAudioFile, IsWrittenOnlyAsARegularFile)
{
    SessionFixture fx;
    QString out;
    ASSERT_NO_FATAL_FAILURE(StartChoosingFiles(fx, out));
    TReadingSession &s = *fx.session;
    const QString outside = fx.path(u"Outside"_s);
    ASSERT_TRUE(QDir().mkpath(out) && QDir().mkpath(outside));
    const QString chosen = out + u"/Chosen.wav"_s;
    ASSERT_TRUE(GetParam().make(chosen, outside));
    QSignalSpy started(&s, &TReadingSession::readStarted);

    fx.host.fileAnswers = QStringList { chosen };
    fx.readCurrent(1);
    ASSERT_TRUE(fx.waitIdle());
    if (GetParam().written) {
        EXPECT_TRUE(fx.host.errors.isEmpty()) << fx.host.errors.join(u' ').toStdString();
        EXPECT_TRUE(QFileInfo(chosen).isSymLink());
        EXPECT_TRUE(readWaveHeader(outside + u"/target.wav"_s).isRiffWave());
        return;
    }
    ASSERT_EQ(fx.host.errors.size(), 1);
    EXPECT_TRUE(fx.host.errors.constFirst().startsWith(u"Can not write file "_s + chosen))
        << fx.host.errors.constFirst().toStdString();
    EXPECT_EQ(started.count(), 0);
    EXPECT_FALSE(QFileInfo(chosen).isFile());
    EXPECT_FALSE(QFileInfo::exists(outside + u"/target.wav"_s));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ChosenAudioFile,
    testing::Values(ChosenEntryCase { "LinkToAFile",
                                      [](const QString &p, const QString &o) {
                                          QFile target(o + u"/target.wav"_s);
                                          return target.open(QIODevice::WriteOnly)
                                              && target.write("old") == 3
                                              && QFile::link(target.fileName(), p);
                                      },
                                      true },
                    ChosenEntryCase { "LinkLeadingNowhere",
                                      [](const QString &p, const QString &o) {
                                          return QFile::link(o + u"/target.wav"_s, p);
                                      },
                                      false },
                    ChosenEntryCase { "Pipe",
                                      [](const QString &p, const QString &) {
                                          return ::mkfifo(QFile::encodeName(p).constData(), 0600)
                                              == 0;
                                      },
                                      false },
                    ChosenEntryCase {
                        "Folder", [](const QString &p, const QString &) { return QDir().mkdir(p); },
                        false }),
    CaseName());

// With every voice disabled a document read tells the host once and starts nothing; a
// request of its own (rtMisc) tells nobody.
TEST(ReadingSession, NoVoiceListedStartsNothing)
{
    SessionFixture fx;
    {
        TVxSpeech speech;
        for (const TEngineInfo &engine : speech.Engines())
            AppConfig->WriteString(u"Voices"_s, engine.ID, u"0;"_s + engine.Name);
    }
    fx.open({ u"Sample1.txt"_s }, { u"hello"_s });
    TReadingSession &s = fx.start();
    EXPECT_EQ(s.Voices().voiceIndex(), -1);
    SetOptChk(u"chkAutoName"_s, false);
    QSignalSpy started(&s, &TReadingSession::readStarted);
    QSignalSpy ended(&s, &TReadingSession::readEnded);

    fx.readCurrent();
    ASSERT_EQ(fx.host.errors.size(), 1);
    EXPECT_TRUE(fx.host.errors.at(0).contains(u"No voice"_s)) << fx.host.errors.at(0).toStdString();
    s.TextToX(u"hello"_s, rtMisc, 0, false);
    EXPECT_EQ(fx.host.errors.size(), 1);
    // No file is asked for that could not be written.
    fx.readCurrent(1);
    EXPECT_TRUE(fx.host.fileQuestions.isEmpty());
    EXPECT_EQ(fx.host.errors.size(), 2);

    EXPECT_EQ(s.ReadType(), rtNone);
    EXPECT_EQ(s.SpokenDoc(), -1);
    EXPECT_EQ(started.count() + ended.count(), 0);
}

// A byte of the file that was no UTF-8 is kept in the document and never spoken; the caret
// still lands on each word.
TEST(ReadingSession, StrayBytesAreNotSpoken)
{
    SessionFixture fx;
    const QString text = u"alpha\xDCE9"
                         u"beta gamma"_s;
    fx.open({ u"Stray.txt"_s }, { text });
    TReadingSession &s = fx.start();
    ASSERT_TRUE(fx.selectVoice(sapi5));
    QList<int> carets;
    QStringList spoken;
    QObject context;
    QObject::connect(&s.Speech(), &TVxSpeech::OnWord, &context, [&] {
        spoken = s.Speech().Text();
        const int caret = s.WordPosition(static_cast<int>(text.size())).caret;
        if (carets.isEmpty() || carets.last() != caret)
            carets.append(caret);
    });
    fx.readCurrent();
    ASSERT_TRUE(fx.waitIdle());
    EXPECT_EQ(spoken, QStringList { u"alpha beta gamma"_s });
    EXPECT_EQ(carets, (QList<int> { 0, 6, 11 }));
}

// A flite voice is given the corrected text whole, made while the window goes on handling
// events. A Stop that comes then ends the request before anything is spoken or written, and
// leaves no file behind; a session that goes then takes nothing down with it.
TEST(ReadingSession, EndsWhileCorrectionsArePrepared)
{
    for (const int mode : { 0, 1, 2 }) {
        SessionFixture fx;
        fx.open({ u"Long.txt"_s }, { LongText });
        TReadingSession &s = fx.start();
        ASSERT_TRUE(fx.selectVoice(sapi4));
        const QString out = fx.useOutputFolder();
        SetOptChk(u"chkPronEditor"_s, true);
        *mssPron = QStringList { u"1;seven;7;1;1"_s };
        QSignalSpy started(&s, &TReadingSession::readStarted);
        QSignalSpy ended(&s, &TReadingSession::readEnded);
        bool busy = false;
        QTimer::singleShot(0, &s, [&] {
            busy = s.ReadType() == rtDoc;
            s.Stop();
        });
        fx.readCurrent(mode);
        EXPECT_TRUE(busy) << mode;
        EXPECT_EQ(s.ReadType(), rtNone) << mode;
        EXPECT_EQ(started.count(), 0) << mode;
        EXPECT_EQ(Ints(ended), QList<int> { 0 }) << mode;
        pumpFor(200);
        EXPECT_EQ(s.Speech().Position(), 0u) << mode;
        EXPECT_EQ(AudioFiles(out), QStringList()) << mode;
    }
    SessionFixture fx;
    fx.open({ u"Long.txt"_s }, { LongText });
    fx.start();
    ASSERT_TRUE(fx.selectVoice(sapi4));
    SetOptChk(u"chkPronEditor"_s, true);
    *mssPron = QStringList { u"1;seven;7;1;1"_s };
    QObject context;
    QTimer::singleShot(0, &context, [&fx] { fx.session.reset(); });
    fx.readCurrent();
    EXPECT_EQ(fx.session, nullptr);
}

// A flite voice is given the corrected text whole. Corrections that swell a letter into a
// thousand characters, ten reading one another's, have made some megabytes of it when Stop
// comes, or the session goes: the request ends at once, holding nothing of what they made.
TEST(ReadingSession, SwellingCorrectionsMadeWholeEndWithStop)
{
    const QString text = RunOnText(40 * 1024);
    for (const bool sessionGoes : { false, true }) {
        SessionFixture fx;
        fx.open({ u"Long.txt"_s }, { text });
        TReadingSession &s = fx.start();
        ASSERT_TRUE(fx.selectVoice(sapi4));
        SetOptChk(u"chkPronEditor"_s, true);
        *mssPron = QStringList(10, SwellingRecord(990));
        QSignalSpy started(&s, &TReadingSession::readStarted);
        MemoryWatch watch(200 * 1024, "corrections made whole, then stopped");
        // Once the corrections have made a few megabytes of text, halfway to their bound.
        const long before = residentKb();
        bool ended = false;
        QTimer end;
        QObject::connect(&end, &QTimer::timeout, &end, [&] {
            if (ended || residentKb() - before < 8 * 1024)
                return;
            ended = true;
            if (sessionGoes)
                fx.session.reset();
            else
                s.Stop();
        });
        end.start(1);
        {
            const StepDeadline deadline(30000, "a reading stopped while its corrections are made");
            fx.readCurrent();
        }
        EXPECT_TRUE(ended);
        if (sessionGoes) {
            EXPECT_EQ(fx.session, nullptr);
            continue;
        }
        EXPECT_EQ(s.ReadType(), rtNone);
        EXPECT_EQ(started.count(), 0);
    }
}

// An espeak-ng voice takes the corrections as it reads: the request starts at once, with no
// wait that runs the window's events inside it, and the positions are the document's own.
TEST(ReadingSession, EspeakTakesCorrectionsAsItReads)
{
    SessionFixture fx;
    fx.open({ u"Long.txt"_s }, { LongText });
    TReadingSession &s = fx.start();
    ASSERT_TRUE(fx.selectVoice(sapi5));
    SetOptChk(u"chkPronEditor"_s, true);
    *mssPron = QStringList { u"1;seven;7;1;1"_s };
    QSignalSpy started(&s, &TReadingSession::readStarted);
    bool ranInside = true;
    QTimer::singleShot(0, &s, [&] { ranInside = started.isEmpty(); });
    QList<int> carets;
    QObject context;
    QObject::connect(&s.Speech(), &TVxSpeech::OnWord, &context, [&] {
        const int caret = s.WordPosition(int(LongText.size())).caret;
        if (carets.isEmpty() || carets.last() != caret)
            carets.append(caret);
    });
    fx.readCurrent();
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(s.Speech().Text(), QStringList { LongText });
    ASSERT_TRUE(fx.waitIdle());
    EXPECT_FALSE(ranInside);
    // Every word is heard at its own place, "seven" as "7".
    ASSERT_EQ(carets.size(), 12);
    EXPECT_EQ(carets[6], LongText.indexOf(u"seven"_s));
}
