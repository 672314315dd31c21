#pragma once

#include <QString>

#include <TTSInterfaces.h>
#include <functional>
#include <vector>

// The component's side of the notifications: records every one in arrival order.
class RecordingSink final : public orv::sapi4::ITTSNotifySink2W,
                            public orv::sapi4::ITTSBufNotifySink
{
public:
    enum Kind { Attrib, Start, Stop, Err, Warn, TextStarted, Done, Mark, Word, Vis };
    struct Event
    {
        Kind kind;
        quint32 value = 0;
        QString text;
    };

    orv::sapi4::HRESULT AttribChanged(quint32 a) override { return add(Attrib, a); }
    orv::sapi4::HRESULT AudioStart(orv::sapi4::QWORD) override { return add(Start); }
    orv::sapi4::HRESULT AudioStop(orv::sapi4::QWORD) override { return add(Stop); }
    orv::sapi4::HRESULT Visual(orv::sapi4::QWORD, char16_t ipa, char, quint32,
                               const orv::sapi4::TTSMOUTH *mouth) override
    {
        return add(Vis, ipa, mouth ? QString::number(mouth->bJawOpen) : QString());
    }
    orv::sapi4::HRESULT Error(const std::shared_ptr<orv::sapi4::ITTSErrorW> &error) override;
    orv::sapi4::HRESULT Warning(const std::shared_ptr<orv::sapi4::ITTSErrorW> &warning) override;
    orv::sapi4::HRESULT VisualFuture(quint32, orv::sapi4::QWORD, char16_t, char, quint32,
                                     const orv::sapi4::TTSMOUTH *) override
    {
        return orv::sapi4::S_OK;
    }
    orv::sapi4::HRESULT TextDataDone(orv::sapi4::QWORD, quint32 flags) override
    {
        return add(Done, flags);
    }
    orv::sapi4::HRESULT TextDataStarted(orv::sapi4::QWORD) override { return add(TextStarted); }
    orv::sapi4::HRESULT BookMark(orv::sapi4::QWORD, quint32 mark) override
    {
        return add(Mark, mark);
    }
    orv::sapi4::HRESULT WordPosition(orv::sapi4::QWORD, quint32 offset) override
    {
        return add(Word, offset);
    }

    [[nodiscard]] int count(Kind kind) const;
    // Character positions (byte offsets halved) of the words, in order.
    [[nodiscard]] std::vector<quint32> words() const;
    [[nodiscard]] const std::vector<Event> &events() const { return m_events; }
    // The events as text, for failure messages.
    [[nodiscard]] std::string describe() const;
    // Pumps the event loop until `done` holds or a generous bound passes; false on time-out.
    [[nodiscard]] bool waitFor(const std::function<bool()> &done, int boundMs = 30000) const;
    [[nodiscard]] bool waitForStops(int stops) const;
    // Delivers notifications for `ms` milliseconds.
    static void pump(int ms);

    // Runs after each notification is recorded, as the component's handlers would.
    std::function<void(Kind)> onEvent;

private:
    orv::sapi4::HRESULT add(Kind kind, quint32 value = 0, const QString &text = {});
    std::vector<Event> m_events;
};
