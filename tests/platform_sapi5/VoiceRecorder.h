/*
 * Records the signals one speech voice raises, so a test can speak and then check what came back.
 * The constructor connects each signal to a lambda that appends a tagged Event to one shared list.
 * EndStream also quits the private event loop, and waitForEnd spins that loop until the wanted
 * stream's end is recorded. The query methods then filter that list in arrival order.
 */
#pragma once

#include "SpVoice.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <vector>

// espeak-ng's plain English voice, which the expected word positions are taken with.
inline orv::sapi5::SpObjectToken englishVoice(const orv::sapi5::SpVoice &voice)
{
    // Falls back to the first listed voice when no token has the gmw/en identifier, and to a
    // default-constructed token when there are no voices at all.
    const orv::sapi5::SpObjectTokens tokens = voice.GetVoices();
    for (const orv::sapi5::SpObjectToken &token : tokens)
        if (token.voiceIdentifier() == QStringLiteral("gmw/en"))
            return token;
    return tokens.empty() ? orv::sapi5::SpObjectToken() : tokens.front();
}

// Everything a voice raised, in order, as its owner thread received it.
struct VoiceRecorder
{
    struct Event
    {
        char kind = 0; // 'S'tart, 'W'ord, 'E'nd, 'X' error
        int stream = 0;
        int position = 0;
        int length = 0;
    };

    explicit VoiceRecorder(orv::sapi5::SpVoice &voice)
    {
        using orv::sapi5::SpVoice;
        // Each connection uses context as its receiver, so the lambdas run on context's thread and
        // are disconnected once the recorder is destroyed.
        QObject::connect(&voice, &SpVoice::StartStream, &context, [this](int stream, qint64) {
            events.push_back({ 'S', stream, 0, 0 });
        });
        QObject::connect(&voice, &SpVoice::EndStream, &context, [this](int stream, qint64) {
            events.push_back({ 'E', stream, 0, 0 });
            // Quits on every stream's end, not only the one being awaited; waitForEnd checks which
            // stream it was.
            loop.quit();
        });
        QObject::connect(&voice, &SpVoice::Word, &context,
                         [this](int stream, qint64, int position, int length) {
                             events.push_back({ 'W', stream, position, length });
                         });
        QObject::connect(&voice, &SpVoice::StreamError, &context,
                         [this](int stream, const QString &message) {
                             events.push_back({ 'X', stream, 0, 0 });
                             lastError = message;
                         });
    }

    // Runs the event loop until `stream` ended (bounded, in case it never does).
    bool waitForEnd(int stream, int boundMs = 30000)
    {
        QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
        // Each pass runs the loop until something quits it. If no event arrived, only the timer
        // can have quit it. For example, 3 events before and 3 after, with no end for this stream,
        // is a timeout and returns false.
        while (!ended(stream)) {
            const int before = int(events.size());
            loop.exec();
            if (int(events.size()) == before && !ended(stream))
                return false;
        }
        return true;
    }

    [[nodiscard]] bool ended(int stream) const
    {
        for (const Event &event : events)
            if (event.kind == 'E' && event.stream == stream)
                return true;
        return false;
    }

    // Positions and wordLengths come out in the same order, so index i of both describes the same
    // word.
    [[nodiscard]] std::vector<int> wordPositions() const
    {
        std::vector<int> positions;
        for (const Event &event : events)
            if (event.kind == 'W')
                positions.push_back(event.position);
        return positions;
    }

    [[nodiscard]] std::vector<int> wordLengths() const
    {
        std::vector<int> lengths;
        for (const Event &event : events)
            if (event.kind == 'W')
                lengths.push_back(event.length);
        return lengths;
    }

    [[nodiscard]] int count(char kind) const
    {
        int n = 0;
        for (const Event &event : events)
            n += event.kind == kind ? 1 : 0;
        return n;
    }

    QObject context;
    QEventLoop loop;
    std::vector<Event> events;
    QString lastError;
};
