#pragma once

#include "EventPump.h"
#include "TempRegistry.h"
#include "VxSpeech.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

// The voice family a test runs with, as the test names say it.
inline std::string FamilyName(TSAPIVersion Version)
{
    return Version == sapi4 ? "Flite" : "Espeak";
}

// Everything a component reports, in order.
class SpeechEvents final : public QObject
{
public:
    explicit SpeechEvents(TVxSpeech &speech);

    QStringList log; // "start", "stop", "error"
    QList<quint32> words; // positions of the word events
    QStringList errors; // messages of the error events

    [[nodiscard]] int count(const QString &kind) const { return int(log.count(kind)); }
    [[nodiscard]] bool waitForStop(int ms = 30000) const;
    // The events so far, for failure messages.
    [[nodiscard]] std::string describe() const;
};

// The engine index of the first "SAPI 4" voice, or of the first "SAPI 5" voice whose name
// begins with "English"; -1 when there is none.
[[nodiscard]] int FirstSapi4Voice(const TVxSpeech &speech);
[[nodiscard]] int EnglishSapi5Voice(const TVxSpeech &speech);
