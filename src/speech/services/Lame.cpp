#include "Lame.h"

#include "ProcessRunner.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <optional>
#include <system_error>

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

std::filesystem::file_status entryStatus(const QString &Name)
{
    std::error_code error;
    return std::filesystem::symlink_status(QFile::encodeName(Name).toStdString(), error);
}

// Whether any entry has the name, a dangling link included.
bool occupied(const QString &Name)
{
    return std::filesystem::exists(entryStatus(Name));
}

// Whether the name is free or holds a regular file, the only entry an MP3 may replace.
bool replaceable(const QString &Name)
{
    const std::filesystem::file_status status = entryStatus(Name);
    return !std::filesystem::exists(status) || std::filesystem::is_regular_file(status);
}

// A name beside Mp3File for the audio that could not be encoded, not used by any file.
QString keptWaveName(const QString &WavFile, const QString &Mp3File)
{
    const QFileInfo mp3(Mp3File);
    const QString base = mp3.dir().filePath(mp3.completeBaseName());
    QString name = base + u".wav"_s;
    for (int n = 2; occupied(name); ++n) {
        if (QFileInfo(name) == QFileInfo(WavFile))
            return name;
        name = u"%1 (%2).wav"_s.arg(base).arg(n);
    }
    return name;
}

// Moves the audio beside the intended MP3, where it gets Permissions when given; where that
// fails it stays where it is, as it is.
QString keepWave(const QString &WavFile, const QString &Mp3File,
                 std::optional<QFile::Permissions> Permissions)
{
    if (!QFileInfo::exists(WavFile))
        return {};
    const QString target = keptWaveName(WavFile, Mp3File);
    if (QFileInfo(target) == QFileInfo(WavFile))
        return QFileInfo(target).absoluteFilePath();
    if (!QFile::rename(WavFile, target))
        return QFileInfo(WavFile).absoluteFilePath();
    if (Permissions)
        QFile::setPermissions(target, *Permissions);
    return QFileInfo(target).absoluteFilePath();
}

// The file the encoder writes: a new one beside the MP3, which replaces the MP3 only once the
// encoder succeeded, so a failure never leaves a broken file under the user's name. Being
// made here, it has the permissions every new output file gets. Removed unless committed.
class TEncoderOutput final
{
public:
    explicit TEncoderOutput(const QString &Mp3File)
    {
        const QFileInfo mp3(Mp3File);
        const QString base = mp3.absoluteDir().filePath(mp3.completeBaseName());
        for (int attempt = 0; attempt < 100 && m_name.isEmpty(); ++attempt) {
            const QString name = u"%1.%2.mp3.tmp"_s.arg(
                base, QString::number(QRandomGenerator::global()->generate() % 0x1000000, 16));
            QFile file(name);
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                m_name = name;
            else if (!file.exists())
                break;
        }
    }
    ~TEncoderOutput()
    {
        if (!m_name.isEmpty())
            QFile::remove(m_name);
    }
    Q_DISABLE_COPY_MOVE(TEncoderOutput)

    // Empty when no file could be made beside the MP3.
    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] QFile::Permissions permissions() const { return QFile::permissions(m_name); }

    // Puts the encoded file in the MP3's place. An MP3 that is replaced keeps its permissions.
    [[nodiscard]] bool commit(const QString &Mp3File)
    {
        if (!replaceable(Mp3File))
            return false;
        if (QFileInfo::exists(Mp3File))
            QFile::setPermissions(m_name, QFile::permissions(Mp3File));
        std::error_code error;
        // QFile::rename never replaces a file; the system's rename does, in one step.
        std::filesystem::rename(QFile::encodeName(m_name).toStdString(),
                                QFile::encodeName(Mp3File).toStdString(), error);
        if (error)
            return false;
        m_name.clear();
        return true;
    }

private:
    QString m_name;
};

QString notReplaceable(const QString &Mp3File)
{
    return QCoreApplication::translate("Lame",
                                       "%1 is a link or no regular file, and is left as it is.")
        .arg(QDir::toNativeSeparators(Mp3File));
}

TMp3Result fail(const QString &Reason, const QString &WavFile, const QString &Mp3File,
                std::optional<QFile::Permissions> Permissions = std::nullopt)
{
    TMp3Result result;
    result.keptWave = keepWave(WavFile, Mp3File, Permissions);
    result.error = result.keptWave.isEmpty()
        ? QCoreApplication::translate("Lame", "The MP3 file could not be made: %1").arg(Reason)
        : QCoreApplication::translate(
              "Lame", "The MP3 file could not be made: %1\nThe audio was kept as a WAVE file: %2")
              .arg(Reason, QDir::toNativeSeparators(result.keptWave));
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
    // lame knows no "--": an absolute name never passes for an option (or for "-", the
    // standard input).
    return { u"--resample"_s,
             Resample,
             u"-b"_s,
             Bitrate,
             u"-m"_s,
             Mode,
             u"-q"_s,
             Quality,
             QFileInfo(WavFile).absoluteFilePath(),
             QFileInfo(Mp3File).absoluteFilePath() };
}

TMp3Result WavToMp3(const QString &WavFile, const QString &Mp3File, const QString &Resample,
                    const QString &Bitrate, const QString &Mode, const QString &Quality,
                    const std::atomic<bool> *Cancel)
{
    if (!replaceable(Mp3File))
        return fail(notReplaceable(Mp3File), WavFile, Mp3File);
    TEncoderOutput output(Mp3File);
    if (output.name().isEmpty())
        return fail(QCoreApplication::translate("Lame", "no file can be written in the folder %1.")
                        .arg(QDir::toNativeSeparators(QFileInfo(Mp3File).absolutePath())),
                    WavFile, Mp3File);
    const QFile::Permissions permissions = output.permissions();

    const QString lame = FindProgram(LameProgram.toString(), AppDir);
    if (lame.isEmpty()) {
        WriteLogFmt(u"Lame.WavToMp3: Can not find %s"_s, AppDir + LameProgram);
        return fail(QCoreApplication::translate("Lame",
                                                "the encoder \"lame\" was not found in "
                                                "the program folder or on the path."),
                    WavFile, Mp3File, permissions);
    }

    TRunOptions options;
    options.timeoutMs = encoderTimeoutMs(WavFile);
    options.cancel = Cancel;
    const TRunResult run = RunProgram(
        lame, LameArguments(WavFile, output.name(), Resample, Bitrate, Mode, Quality), options);
    QString reason;
    if (!run.error.isEmpty())
        reason = run.error;
    else if (run.exitCode != 0)
        reason = QCoreApplication::translate("Lame", "the encoder ended with exit code %1.")
                     .arg(run.exitCode);
    else if (QFileInfo(output.name()).size() <= 0)
        reason = QCoreApplication::translate("Lame", "the encoder wrote no MP3 data.");
    else if (!replaceable(Mp3File))
        reason = notReplaceable(Mp3File);
    else if (!output.commit(Mp3File))
        reason = QCoreApplication::translate("Lame", "the MP3 file could not take the place of %1.")
                     .arg(QDir::toNativeSeparators(Mp3File));
    if (reason.isEmpty())
        return { true, {}, {}, false };
    TMp3Result result = fail(reason, WavFile, Mp3File, permissions);
    result.cancelled = run.cancelled;
    return result;
}

TMp3Result WavToMp3WithOptions(const QString &WavFile, const QString &Mp3File)
{
    return WavToMp3(WavFile, Mp3File, Mp3SampleRate(GetOptIdx(u"cboKHZ"_s, 0)),
                    Mp3BitRate(GetOptIdx(u"cboKBPS"_s, 0)), Mp3Mode.toString(),
                    Mp3Quality.toString());
}
