/*
 * Records what a TVxSpeech component signals, so that tests can check the events and wait on them,
 * and picks engine indexes for tests. The constructor connects four signals to lambdas that append
 * to log, words and errors. waitForStop and describe only read those lists afterwards.
 */
#include "SpeechTestSupport.h"

using namespace Qt::StringLiterals;

SpeechEvents::SpeechEvents(TVxSpeech &speech)
{
    // Passing this as the context object ties each connection's lifetime to the SpeechEvents
    // object, so no lambda runs after it is destroyed.
    connect(&speech, &TVxSpeech::OnStart, this, [this] { log.append(u"start"_s); });
    connect(&speech, &TVxSpeech::OnStop, this, [this] { log.append(u"stop"_s); });
    connect(&speech, &TVxSpeech::OnWord, this,
            [this](QObject *, quint32 position) { words.append(position); });
    connect(&speech, &TVxSpeech::OnError, this, [this](QObject *, qint32, const QString &message) {
        log.append(u"error"_s);
        errors.append(message);
    });
}

bool SpeechEvents::waitForStop(int ms) const
{
    return pumpUntil([this] { return log.contains(u"stop"_s); }, ms);
}

int FirstSapi4Voice(const TVxSpeech &speech)
{
    // Only engine 0 is examined: it returns 0 when that engine reports sapi4, and -1 otherwise.
    return speech.GetSAPIVersion(0) == sapi4 ? 0 : -1;
}

int EnglishSapi5Voice(const TVxSpeech &speech)
{
    for (int i = 0; i < speech.EngineCount(); ++i) {
        // Engines are scanned in index order and the first match wins. startsWith is
        // case-sensitive here, so "english" does not match.
        if (speech.GetSAPIVersion(i) == sapi5 && speech.Engines()[i].Name.startsWith(u"English"_s))
            return i;
    }
    return -1;
}

std::string SpeechEvents::describe() const
{
    QStringList words;
    for (const quint32 w : this->words)
        words.append(QString::number(w));
    // For example: "events: start,stop; words: 0,6; errors: ".
    const QString text = u"events: "_s + log.join(u',') + u"; words: "_s + words.join(u',')
        + u"; errors: "_s + errors.join(u" | "_s);
    return text.toStdString();
}
