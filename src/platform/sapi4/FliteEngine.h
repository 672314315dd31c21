#pragma once

#include "AudioDestinations.h"
#include "FliteSynth.h"
#include "Sapi4DialogHook.h"
#include "TTSInterfaces.h"

#include <QObject>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace orv::sapi4 {

// One selected flite voice: queues requests for its worker thread, which synthesises them and
// plays or writes the audio; notifications go back to the creating thread through its event
// loop.
class FliteEngine final : public ITTSCentralW,
                          public ITTSAttributesW,
                          public ITTSDialogsW,
                          public EngineDialogSite,
                          public std::enable_shared_from_this<FliteEngine>
{
public:
    FliteEngine(const FliteVoice &voice, std::shared_ptr<IAudio> destination);
    // Drops every request and notification not yet delivered, then joins the worker.
    ~FliteEngine() override;
    Q_DISABLE_COPY_MOVE(FliteEngine)

    // ITTSCentralW
    HRESULT Inject(const QString &pszTag) override;
    HRESULT ModeGet(TTSMODEINFOW *pttsInfo) override;
    HRESULT Register(const std::shared_ptr<ITTSNotifySinkW> &pNotifyInterface, const QUuid &iid,
                     quint32 *pdwKey) override;
    HRESULT UnRegister(quint32 dwKey) override;
    HRESULT TextData(VOICECHARSET eCharacterSet, quint32 dwFlags, const QString &text,
                     const std::shared_ptr<ITTSBufNotifySink> &pNotifyInterface,
                     const QUuid &iid) override;
    HRESULT AudioPause() override;
    HRESULT AudioResume() override;
    HRESULT AudioReset() override;

    // ITTSAttributesW
    HRESULT PitchGet(quint16 *pwPitch) override;
    HRESULT PitchSet(quint16 wPitch) override;
    HRESULT RealTimeGet(quint32 *pdwRealTime) override;
    HRESULT RealTimeSet(quint32 dwRealTime) override;
    HRESULT SpeedGet(quint32 *pdwSpeed) override;
    HRESULT SpeedSet(quint32 dwSpeed) override;
    HRESULT VolumeGet(quint32 *pdwVolume) override;
    HRESULT VolumeSet(quint32 dwVolume) override;

    // ITTSDialogsW
    HRESULT AboutDlg(quintptr hWndParent, const QString &pszTitle) override;
    HRESULT GeneralDlg(quintptr hWndParent, const QString &pszTitle) override;
    HRESULT LexiconDlg(quintptr hWndParent, const QString &pszTitle) override;
    HRESULT TranslateDlg(quintptr hWndParent, const QString &pszTitle) override;

    // EngineDialogSite
    [[nodiscard]] TTSMODEINFOW mode() const override;
    [[nodiscard]] QString engineVersion() const override;
    [[nodiscard]] int sampleRate() const override;
    [[nodiscard]] quint32 speed() const override;
    [[nodiscard]] quint16 pitch() const override;
    [[nodiscard]] quint32 volume() const override;
    [[nodiscard]] QString lexiconName() const override;
    [[nodiscard]] QStringList pronounce(const QString &word) const override;
    [[nodiscard]] QStringList translate(const QString &text) const override;

    // The real-time factor's range, in 1/256 units.
    static constexpr quint32 MinRealTime = 0x100;
    static constexpr quint32 MaxRealTime = 0x8000;

private:
    struct Request;
    struct Registration
    {
        std::shared_ptr<ITTSNotifySinkW> sink;
        // Set when registered as ITTSNotifySink2W: it also hears errors.
        std::shared_ptr<ITTSNotifySink2W> sink2;
    };

    void run();
    void speak(Request &request);
    void speakToDevice(Request &request);
    void speakToFile(Request &request);
    bool openDevice(Request &request);
    void onMark(qint64 tag);

    // With m_mutex held: queues `call` for the owner thread.
    void enqueueLocked(std::function<void()> call);
    // The same, unless the request was reset or has had its stop.
    void postLocked(const Request &request, std::function<void()> call);
    void postStopLocked(Request &request);
    void postError(Request &request, HRESULT code, const QString &message);
    void postAttribChanged(quint32 attribute);
    void notifySinks(const std::function<void(const Registration &)> &call);
    static void guarded(const std::function<void()> &call);
    HRESULT showDialog(EngineDialog kind, quintptr hWndParent, const QString &title);

    const FliteVoice &m_voice;
    std::shared_ptr<IAudio> m_destination;
    AudioFileDest *m_file = nullptr;
    MultiMediaDest *m_device = nullptr;

    // Owner thread only.
    quint32 m_speed = 0;
    quint16 m_pitch = 0;
    quint32 m_volume = 0xFFFFFFFFu;
    quint32 m_realTime = MinRealTime;
    std::map<quint32, Registration> m_sinks;
    quint32 m_nextKey = 0;
    std::unique_ptr<QObject> m_notifier;
    // Shared with the queued notifications: whether the engine still lives, and how deep the
    // owner thread is in delivering them.
    struct Delivery
    {
        bool alive = true;
        int depth = 0;
    };
    std::shared_ptr<Delivery> m_delivery;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Request>> m_queue;
    std::shared_ptr<Request> m_current;
    bool m_paused = false;
    bool m_quit = false;
    std::thread m_worker;
};

} // namespace orv::sapi4
