#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <atomic>

// The MP3 sample rates in kHz and bit rates in kbit/s offered by the options dialog
// (cboKHZ, cboKBPS), passed to the encoder as they stand.
inline constexpr std::array<QStringView, 9> Mp3SampleRates { u"8",  u"11.025", u"12",
                                                             u"16", u"22.05",  u"24",
                                                             u"32", u"44.1",   u"48" };
inline constexpr std::array<QStringView, 18> Mp3BitRates { u"8",   u"16",  u"24",  u"32",  u"40",
                                                           u"48",  u"56",  u"64",  u"80",  u"96",
                                                           u"112", u"128", u"144", u"160", u"192",
                                                           u"224", u"256", u"320" };
inline constexpr QStringView Mp3Mode = u"s";
inline constexpr QStringView Mp3Quality = u"5";

// Table entries by option index. An index outside the table (a hand-edited config.ini) gives
// entry 0, the value an absent option gives.
[[nodiscard]] QString Mp3SampleRate(int Index);
[[nodiscard]] QString Mp3BitRate(int Index);

// The encoder's name, looked up in the program folder first, then on PATH.
inline constexpr QStringView LameProgram = u"lame";

struct TMp3Result
{
    bool ok = false;
    // Empty on success; otherwise says what failed and, when the audio was kept, where.
    QString error;
    // On failure, where the audio now is as a WAVE file; empty on success.
    QString keptWave;
    // Whether the caller's cancel ended the encoder.
    bool cancelled = false;
};

// The encoder's arguments: rate, bit rate, mode and quality, then the two files by absolute
// path, so that no file name passes for an option.
[[nodiscard]] QStringList LameArguments(const QString &WavFile, const QString &Mp3File,
                                        const QString &Resample, const QString &Bitrate,
                                        const QString &Mode, const QString &Quality);

// Encodes WavFile into Mp3File with lame and waits for it. The encoder writes a new file beside
// Mp3File, which takes Mp3File's place (and an existing one's permissions) only when the
// encoder succeeded: a failure leaves an existing Mp3File as it was. Only a regular file is
// replaced: a link, a pipe or any other entry of that name is refused as a failure. On success the
// caller may delete WavFile. On failure the audio is never lost: WavFile is moved beside the
// intended MP3 as "<name>.wav" (a free name is chosen when that exists) with the permissions of a
// new output file, or left where it was when it cannot be moved, and keptWave names it; the caller
// must then not delete it. The encoder is ended, as a failure, once *Cancel turns true; Cancel may
// be set from any thread. The caller logs the error, with what it was doing.
[[nodiscard]] TMp3Result WavToMp3(const QString &WavFile, const QString &Mp3File,
                                  const QString &Resample, const QString &Bitrate,
                                  const QString &Mode, const QString &Quality,
                                  const std::atomic<bool> *Cancel = nullptr);

// WavToMp3 with the rate and bit rate of options cboKHZ and cboKBPS, mode "s", quality "5".
[[nodiscard]] TMp3Result WavToMp3WithOptions(const QString &WavFile, const QString &Mp3File);
