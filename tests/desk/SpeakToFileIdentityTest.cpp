#include "CaseName.h"
#include "FileBytes.h"
#include "TempRegistry.h"
#include "VxSpeech.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct TIdentityCase
{
    const char *name;
    TSAPIVersion family;
    // Steps from the voice's default speed and pitch (pitch for "SAPI 4" voices).
    int speed;
    int pitch;
    int format;
    // The same settings but one, which must change the audio.
    int otherSpeed;
    int otherPitch;
};

// A few paragraphs of ordinary prose, long enough that the words come faster than the window
// shows them. It ends without a line break: the editor holds a file's last one apart from the
// text it reads.
QString BookText()
{
    QStringList paragraphs;
    for (int i = 1; i <= 8; ++i) {
        paragraphs.append(u"Chapter %1. The quick brown fox jumps over the lazy dog, twice; then "
                          u"it rests for %2 minutes. Would it run again? Nobody knows!\n"
                          u"The river ran past the mill and under the old stone bridge, where "
                          u"the children waited for the evening train."_s.arg(i)
                              .arg(i * 7));
    }
    return paragraphs.join(u"\n\n"_s);
}

// Runs the writer with Mode over TextFile into Target; its exit code (-1 when it did not end),
// with what it said in Output.
int Write(const char *Mode, const QString &TextFile, const QString &Target, TSAPIVersion Family,
          int Speed, int Pitch, int Format, QString *Output)
{
    QProcess writer;
    writer.setProcessChannelMode(QProcess::MergedChannels);
    writer.start(QString::fromUtf8(ORV_SPEAK_TO_FILE_WRITER),
                 { QString::fromUtf8(Mode), TextFile, Target, Family == sapi4 ? u"4"_s : u"5"_s,
                   QString::number(Speed), QString::number(Pitch), QString::number(Format) });
    const bool ended = writer.waitForFinished(120000);
    *Output = QString::fromUtf8(writer.readAll());
    return ended && writer.exitStatus() == QProcess::NormalExit ? writer.exitCode() : -1;
}

// Where two files first differ, for a failure's message.
qsizetype FirstDifference(const QByteArray &A, const QByteArray &B)
{
    const qsizetype n = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (A.at(i) != B.at(i))
            return i;
    }
    return n;
}

class SpeakToFileIdentity : public testing::TestWithParam<TIdentityCase>
{
};

} // namespace

// What Speak to File writes through the window is what the voice alone makes of the text with
// the same voice, speed, pitch and format, byte for byte: showing the way as it writes changes
// nothing of the audio. Each file comes from a fresh process, since a voice's audio depends on
// what its process spoke before; a changed setting is seen, so equal files mean equal work.
TEST_P(SpeakToFileIdentity, TheWindowWritesWhatTheVoiceMakes)
{
    const TIdentityCase &c = GetParam();
    const TempRegistry registry;
    QTemporaryDir dir;
    const QString textFile = dir.filePath(u"Book.txt"_s);
    ASSERT_TRUE(writeFileBytes(textFile, BookText().toUtf8()));

    QString output;
    const int rc
        = Write("window", textFile, dir.path(), c.family, c.speed, c.pitch, c.format, &output);
    if (rc == 2)
        GTEST_SKIP() << "no voice of this family";
    ASSERT_EQ(rc, 0) << output.toStdString();
    const QString engineFile = dir.filePath(u"engine.wav"_s);
    ASSERT_EQ(Write("engine", textFile, engineFile, c.family, c.speed, c.pitch, c.format, &output),
              0)
        << output.toStdString();
    const QString otherFile = dir.filePath(u"other.wav"_s);
    ASSERT_EQ(Write("engine", textFile, otherFile, c.family, c.otherSpeed, c.otherPitch, c.format,
                    &output),
              0)
        << output.toStdString();

    const QByteArray window = readFileBytes(dir.filePath(u"Book.wav"_s));
    const QByteArray engine = readFileBytes(engineFile);
    ASSERT_GT(engine.size(), 100000);
    EXPECT_EQ(window.size(), engine.size());
    EXPECT_TRUE(window == engine) << "first difference at byte " << FirstDifference(window, engine);
    EXPECT_FALSE(readFileBytes(otherFile) == engine);
}

INSTANTIATE_TEST_SUITE_P(
    Voices, SpeakToFileIdentity,
    testing::Values(TIdentityCase { "Espeak22kHzMono", sapi5, 0, 0, 22, 1, 0 },
                    TIdentityCase { "EspeakFasterAdpcmStereo", sapi5, 3, 0, 62, 2, 0 },
                    TIdentityCase { "FliteHigherPitch16kHz", sapi4, 0, 20, 18, 0, 10 }),
    CaseName());
