#include "DeskAlarm.h"
#include "DeskWindowE2E.h"
#include "EventPump.h"
#include "FormMain.h"
#include "Pronunciation.h"
#include "ReminderRecord.h"
#include "SinkRecorder.h"
#include "TempRegistry.h"
#include "VxApp.h"
#include "VxConfig.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <optional>
#include <sndfile.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Where sound is in a recording: the first and last 5 ms stretch louder than 2% of full scale,
// in milliseconds from the recording's first frame; nothing when all is quiet.
struct TLoud
{
    double firstMs = 0;
    double lastMs = 0;
};

std::optional<TLoud> LoudStretch(const QString &File)
{
    SF_INFO info {};
    SNDFILE *file = sf_open(QFile::encodeName(File).constData(), SFM_READ, &info);
    if (!file)
        return std::nullopt;
    std::vector<short> samples(size_t(info.frames * info.channels));
    const sf_count_t frames = sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    const sf_count_t window = info.samplerate / 200;
    std::optional<TLoud> loud;
    for (sf_count_t start = 0; start + window <= frames; start += window) {
        bool any = false;
        for (sf_count_t i = start * info.channels; i < (start + window) * info.channels && !any;
             ++i)
            any = std::abs(samples[size_t(i)]) > 655;
        if (!any)
            continue;
        const double ms = double(start) * 1000 / info.samplerate;
        if (!loud)
            loud = TLoud { ms, ms };
        loud->lastMs = ms;
    }
    return loud;
}

// A WAVE file of Ms of a loud tone.
bool WriteTone(const QString &Path, int Ms)
{
    SF_INFO info {};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(QFile::encodeName(Path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::vector<short> tone(size_t(info.samplerate * Ms / 1000));
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = short(std::lround(
            16000 * std::sin(2 * std::numbers::pi * 440 * double(i) / info.samplerate)));
    const bool written
        = sf_write_short(file, tone.data(), sf_count_t(tone.size())) == sf_count_t(tone.size());
    return sf_close(file) == 0 && written;
}

// The main window playing into a null sink of the test's own, which a recorder hears through
// its monitor.
class AlarmE2E : public DeskWindowE2E
{
protected:
    void beforeStart() override { usePrivateSink(); }
};

} // namespace

// A reminder written into config.ini for 20 s after the start is spoken by the running program
// on its own timer: heard within a second of its time, and once.
TEST_F(AlarmE2E, AReminderIsHeardAtItsTimeOnce)
{
    QDateTime due = QDateTime::currentDateTime().addSecs(20);
    due.setTime(QTime(due.time().hour(), due.time().minute(), due.time().second()));
    TReminder reminder;
    reminder.title = u"Tea"_s;
    reminder.recurrence = u"Once"_s;
    reminder.dateTime = ReminderDateTimeText(due.date(), due.time());
    reminder.message = u"Tea time"_s;
    SetOptChk(u"chkRmd"_s, true);
    AppConfig->WriteStrings(u"Reminders"_s, { FormatReminder(reminder) });
    ASSERT_TRUE(AppConfig->UpdateFile());

    SinkRecorder recording(path(u"heard.wav"_s), monitor());
    ASSERT_TRUE(recording.start());
    // The recording's clock against the wall clock.
    const qint64 wallAtStart = QDateTime::currentMSecsSinceEpoch() - recording.elapsedMs();
    TfrmMain &w = show();
    ASSERT_TRUE(w.tmrAR->isActive());
    ASSERT_TRUE(pumpUntil(
        [&] {
            recording.track();
            return QDateTime::currentDateTime() > due.addSecs(5);
        },
        60000));
    recording.stop();

    const std::optional<TLoud> loud = LoudStretch(recording.file());
    ASSERT_TRUE(loud.has_value()) << "nothing was heard";
    const double dueMs = double(due.toMSecsSinceEpoch() - wallAtStart);
    const double heardMs = recording.firstFrameMs() + loud->firstMs;
    EXPECT_GE(heardMs, dueMs - 50);
    EXPECT_LT(heardMs, dueMs + 1000) << "heard " << heardMs - dueMs << " ms after its time";
    // Two words, said once: a second saying a second later would run on past this.
    EXPECT_LT(loud->lastMs - loud->firstMs, 1500.0);
}

// The alarm's sound style plays the chosen WAVE file, and its text file style reads the file
// aloud, both heard on the sound server; the clock is set to the alarm's minute.
TEST_F(AlarmE2E, TheAlarmPlaysASoundOrReadsAFile)
{
    TfrmMain &w = show();
    QDateTime now(QDate(2026, 12, 1), QTime(12, 0, 0));
    TDeskAlarm alarm(w, [&now] { return now; });
    ASSERT_TRUE(WriteTone(path(u"bell.wav"_s), 500));
    QFile text(path(u"alarm.txt"_s));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Stand up and stretch.");
    text.close();
    SetOptChk(u"chkAlarm"_s, true);
    AppConfig->SetInt(u"spnAlarmInterval.Value"_s, 60, u"frmOptions"_s);
    AppConfig->SetInt(u"cboAlarmStyle.ItemIndex"_s, 2, u"frmOptions"_s);
    SetOptStr(u"edtAlarmWavFile"_s, path(u"bell.wav"_s));
    SetOptStr(u"edtAlarmTxtFile"_s, path(u"alarm.txt"_s));

    {
        SinkRecorder recording(path(u"sound.wav"_s), monitor());
        ASSERT_TRUE(recording.start());
        (void)alarm.tmrARTimer();
        EXPECT_EQ(w.Session().ReadType(), rtNone);
        pumpFor(1500);
        recording.stop();
        const std::optional<TLoud> loud = LoudStretch(recording.file());
        ASSERT_TRUE(loud.has_value()) << "the sound was not heard";
        EXPECT_GT(loud->lastMs - loud->firstMs, 400.0);
    }
    {
        AppConfig->SetInt(u"cboAlarmStyle.ItemIndex"_s, 1, u"frmOptions"_s);
        now = now.addSecs(3600);
        SinkRecorder recording(path(u"text.wav"_s), monitor());
        ASSERT_TRUE(recording.start());
        (void)alarm.tmrARTimer();
        EXPECT_EQ(w.Session().ReadType(), rtMisc);
        ASSERT_TRUE(pumpUntil([&w] { return w.Session().ReadType() == rtNone; }, 30000));
        recording.stop();
        const std::optional<TLoud> loud = LoudStretch(recording.file());
        ASSERT_TRUE(loud.has_value()) << "the file was not read aloud";
        EXPECT_GT(loud->lastMs - loud->firstMs, 500.0);
    }
}
