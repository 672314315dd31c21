#include "Lame.h"

#include "ProcessRunner.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

template<size_t N> QString tableEntry(const std::array<QStringView, N> &Table, int Index)
{
    return (Index >= 0 && size_t(Index) < N ? Table[size_t(Index)] : Table[0]).toString();
}

// Enough for a two-hour recording on a slow machine; a hung encoder still ends.
int encoderTimeoutMs(const QString &WavFile)
{
    const qint64 megabytes = QFileInfo(WavFile).size() / (1024 * 1024);
    return int(std::min<qint64>(10 * 60 * 1000 + megabytes * 1000, INT_MAX));
}

// A name beside Mp3File for the audio that could not be encoded, not used by any file.
QString keptWaveName(const QString &WavFile, const QString &Mp3File)
{
    const QFileInfo mp3(Mp3File);
    const QString base = mp3.dir().filePath(mp3.completeBaseName());
    QString name = base + u".wav"_s;
    for (int n = 2; QFileInfo::exists(name); ++n) {
        if (QFileInfo(name) == QFileInfo(WavFile))
            return name;
        name = u"%1 (%2).wav"_s.arg(base).arg(n);
    }
    return name;
}

// Moves the audio beside the intended MP3; where that fails it stays where it is.
QString keepWave(const QString &WavFile, const QString &Mp3File)
{
    if (!QFileInfo::exists(WavFile))
        return {};
    const QString target = keptWaveName(WavFile, Mp3File);
    if (QFileInfo(target) == QFileInfo(WavFile) || QFile::rename(WavFile, target))
        return QFileInfo(target).absoluteFilePath();
    return QFileInfo(WavFile).absoluteFilePath();
}

TMp3Result fail(const QString &Reason, const QString &WavFile, const QString &Mp3File)
{
    TMp3Result result;
    result.keptWave = keepWave(WavFile, Mp3File);
    result.error = result.keptWave.isEmpty()
        ? QCoreApplication::translate("Lame", "The MP3 file could not be made: %1").arg(Reason)
        : QCoreApplication::translate(
              "Lame", "The MP3 file could not be made: %1\nThe audio was kept as a WAVE file: %2")
              .arg(Reason, QDir::toNativeSeparators(result.keptWave));
    WriteLogFmt(u"Lame.WavToMp3: %s"_s, result.error);
    return result;
}

} // namespace

QString Mp3SampleRate(int Index)
{
    return tableEntry(Mp3SampleRates, Index);
}

QString Mp3BitRate(int Index)
{
    return tableEntry(Mp3BitRates, Index);
}

QStringList LameArguments(const QString &WavFile, const QString &Mp3File, const QString &Resample,
                          const QString &Bitrate, const QString &Mode, const QString &Quality)
{
    return { u"--resample"_s, Resample, u"-b"_s, Bitrate, u"-m"_s, Mode,
             u"-q"_s,         Quality,  WavFile, Mp3File };
}

TMp3Result WavToMp3(const QString &WavFile, const QString &Mp3File, const QString &Resample,
                    const QString &Bitrate, const QString &Mode, const QString &Quality)
{
    const QString lame = FindProgram(LameProgram.toString(), AppDir);
    if (lame.isEmpty()) {
        WriteLogFmt(u"Lame.WavToMp3: Can not find %s"_s, AppDir + LameProgram);
        return fail(QCoreApplication::translate("Lame",
                                                "the encoder \"lame\" was not found in "
                                                "the program folder or on the path."),
                    WavFile, Mp3File);
    }

    const bool mp3Existed = QFileInfo::exists(Mp3File);
    TRunOptions options;
    options.timeoutMs = encoderTimeoutMs(WavFile);
    const TRunResult run = RunProgram(
        lame, LameArguments(WavFile, Mp3File, Resample, Bitrate, Mode, Quality), options);
    QString reason;
    if (!run.error.isEmpty())
        reason = run.error;
    else if (run.exitCode != 0)
        reason = QCoreApplication::translate("Lame", "the encoder ended with exit code %1.")
                     .arg(run.exitCode);
    else if (QFileInfo(Mp3File).size() <= 0)
        reason = QCoreApplication::translate("Lame", "the encoder wrote no MP3 data.");
    if (reason.isEmpty())
        return { true, {}, {} };

    // A half-written MP3 would pass for the real thing; one that was there before is the
    // user's and stays.
    if (!mp3Existed)
        QFile::remove(Mp3File);
    return fail(reason, WavFile, Mp3File);
}

TMp3Result WavToMp3WithOptions(const QString &WavFile, const QString &Mp3File)
{
    return WavToMp3(WavFile, Mp3File, Mp3SampleRate(GetOptIdx(u"cboKHZ"_s, 0)),
                    Mp3BitRate(GetOptIdx(u"cboKBPS"_s, 0)), Mp3Mode.toString(),
                    Mp3Quality.toString());
}
