#include "TypingEcho.h"

#include "VxApp.h"
#include "VxConfig.h"
#include "VxLog.h"
#include "VxMemo.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The editor's line break is a line feed; a carriage return is kept for text that holds one.
constexpr QStringView NotLetters = u" \t\r\n\b";
constexpr QStringView WordEnds = u" \t\r\n";
constexpr QStringView SentenceEnds = u".?!";

// Only the text after the last delimiter is wanted: it is read backwards in pieces of this
// size, so a long document is not copied at every key.
constexpr int ChunkLength = 256;

bool IsOneOf(const QString &Key, QStringView Set)
{
    return Key.size() == 1 && Set.contains(Key.front());
}

bool IsTrimmed(QChar C)
{
    return C.unicode() <= u' ' || C.isSpace();
}

QString Trim(const QString &Text)
{
    qsizetype from = 0;
    qsizetype to = Text.size();
    while (from < to && IsTrimmed(Text.at(from)))
        ++from;
    while (to > from && IsTrimmed(Text.at(to - 1)))
        --to;
    return Text.mid(from, to - from);
}

} // namespace

TTypingEcho::TTypingEcho(TReadTypeSource ReadType, TSpeak Speak, QObject *parent)
    : QObject(parent)
    , m_readType(std::move(ReadType))
    , m_speak(std::move(Speak))
{
    // A zero timer, not a posted call: posting wakes the event loop through the kernel at
    // every key, which costs the editor more than the echo's own work.
    m_sayTimer.setSingleShot(true);
    m_sayTimer.setInterval(0);
    connect(&m_sayTimer, &QTimer::timeout, this, &TTypingEcho::SayPending);
}

QString TTypingEcho::TextBeforeCaret(const TMemo &Editor, QStringView Delimiters)
{
    try {
        const int caret = Editor.SelStart();
        QString before;
        for (int end = caret; end > 0;) {
            const int start = std::max(0, end - ChunkLength);
            const QString chunk = Editor.textMid(start, end - start);
            for (qsizetype i = chunk.size() - 1; i >= 0; --i) {
                if (Delimiters.contains(chunk.at(i)))
                    return Trim(chunk.mid(i) + before);
            }
            before.prepend(chunk);
            end = start;
        }
        return Trim(before);
    } catch (...) {
        return QString();
    }
}

const TTypingEcho::TEchoOptions &TTypingEcho::EchoOptions()
{
    // Three lookups in the store at every key would cost the editor more than the echo's own
    // work; the stamp tells when the options dialog or anyone else changed the store.
    if (!AppConfig || AppConfig->ChangeStamp() != m_optionsStamp) {
        m_options = { GetOptChk(u"chkKeyToSpeech"_s, false), GetOptChk(u"chkWordToSpeech"_s, false),
                      GetOptChk(u"chkSentenceToSpeech"_s, false) };
        m_optionsStamp = AppConfig ? AppConfig->ChangeStamp() : 0;
    }
    return m_options;
}

void TTypingEcho::SayPending()
{
    const QString text = std::exchange(m_pending, QString());
    try {
        m_speak(text);
    } catch (...) {
        LogCurrentException(this);
    }
}

void TTypingEcho::EditorKeyPress(TMemo *Sender, const QString &Key)
{
    try {
        const TReadType reading = m_readType();
        if (!Sender || Key.isEmpty() || (reading != rtNone && reading != rtMisc))
            return;
        // Where several echoes apply, each later one replaces the one before, so only the
        // last is asked for; so are keys typed faster than the requests are made.
        const TEchoOptions &echo = EchoOptions();
        QString text;
        if (!IsOneOf(Key, NotLetters) && echo.Key)
            text = Key;
        if (IsOneOf(Key, WordEnds) && echo.Word) {
            if (const QString word = TextBeforeCaret(*Sender, WordEnds); !word.isEmpty())
                text = word;
        }
        if (IsOneOf(Key, SentenceEnds) && echo.Sentence) {
            if (const QString sentence = TextBeforeCaret(*Sender, SentenceEnds);
                !sentence.isEmpty())
                text = sentence + Key;
        }
        if (text.isEmpty())
            return;
        m_pending = text;
        if (!m_sayTimer.isActive())
            m_sayTimer.start();
    } catch (...) {
        LogCurrentException(Sender);
    }
}
