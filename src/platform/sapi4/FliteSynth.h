#pragma once

#include "FliteVoices.h"

#include <QString>

#include <functional>
#include <span>

namespace orv::sapi4 {

// Speed in words per minute and the base pitch in Hz that every voice accepts; a value outside
// is set to the nearest one inside.
inline constexpr quint32 MinSpeed = 50;
inline constexpr quint32 MaxSpeed = 500;
[[nodiscard]] quint32 clampSpeed(quint64 wpm);
[[nodiscard]] quint16 minPitch(const FliteVoice &voice);
[[nodiscard]] quint16 maxPitch(const FliteVoice &voice);
[[nodiscard]] quint16 clampPitch(const FliteVoice &voice, quint64 hz);

// How a request sounds; control tags change it as the text goes on.
struct Prosody
{
    quint32 speed = 200;
    quint16 pitch = 100;
    // 0..0xFFFF.
    quint16 volume = 0xFFFF;
    bool monotone = false;
    bool whisper = false;
};

enum class MarkKind : quint8 { Word, BookMark, Phoneme };

// Something to report when the sample at `frame` (counted from the start of the audio it comes
// with) is heard: a word beginning at UTF-16 index `value` of the text, bookmark `value`, or
// the phone phoneIndex() = `value` (Visemes.h).
struct SynthMark
{
    qint64 frame = 0;
    MarkKind kind = MarkKind::Word;
    quint32 value = 0;
};

// Receives a request's audio: 16-bit mono samples at the voice's rate. Returns false to stop
// (cancelled, or the output broke).
using SynthOutput
    = std::function<bool(std::span<const qint16> samples, std::span<const SynthMark> marks)>;

// Speaks one request's text with flite, an utterance at a time, so the first audio comes after
// the first sentence however long the text is. Tags (when `tagged`) change the prosody from
// their place on; word positions are UTF-16 indexes into `text`, tags included.
class FliteSynth final
{
public:
    // With `phonemes`, every phone brings a Phoneme mark too.
    FliteSynth(const FliteVoice &voice, const Prosody &base, bool phonemes = false);

    // False when the output asked to stop or flite failed (errorString()).
    [[nodiscard]] bool speak(const QString &text, bool tagged, const SynthOutput &output);
    [[nodiscard]] QString errorString() const { return m_error; }

private:
    struct Piece
    {
        qsizetype begin = 0;
        qsizetype end = 0;
    };
    struct PendingMark
    {
        qsizetype at = 0;
        quint32 number = 0;
    };

    void applyTag(const QString &name, const QString &value);
    bool addText(qsizetype begin, qsizetype end);
    bool flush();
    bool flushBookmarks();
    bool silence(qint64 ms);
    bool synthChunk(const QByteArray &utf8, const std::vector<qsizetype> &pieceUtf8Starts);

    const FliteVoice &m_voice;
    const Prosody m_base;
    const bool m_phonemes = false;
    Prosody m_prosody;
    const QString *m_text = nullptr;
    const SynthOutput *m_output = nullptr;
    std::vector<Piece> m_pieces;
    qsizetype m_chunkLength = 0;
    std::vector<PendingMark> m_bookmarks;
    // Where an "\Emp\" tag asks to stress the next word; -1 for none.
    qsizetype m_emphasisFrom = -1;
    QString m_error;
};

} // namespace orv::sapi4
