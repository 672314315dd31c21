#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QAction;
class TBrowserWindow;

// What a run without a user does: open a page, select a text in it, start one of the band's
// readings as a click would, and end the program once the band is idle again. Its progress
// and every message the band shows go to the error output; the exit code says how it ended.
struct THeadlessOptions
{
    QString page;
    QString select;
    // "speak", "wav" or "mp3"; empty for none.
    QString invoke;
    bool quitWhenIdle = false;
};

class THeadlessRun final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(THeadlessRun)

public:
    // Exit codes: the run went as asked; the band said why it could not read (or never
    // started); the page, the text to select or the band's command was not found.
    static constexpr int Done = 0;
    static constexpr int BandRefused = 1;
    static constexpr int NotFound = 2;

    THeadlessRun(TBrowserWindow &window, THeadlessOptions options);

    // The band's command an --invoke name stands for (actTTS, actTTW, actTTM); empty for none.
    [[nodiscard]] static QString ActionName(const QString &invoke);

    void Start();

private:
    void PageLoaded(bool ok);
    void LoadTookTooLong();
    void Invoke();
    void Watch();
    void Finish(int code, const QString &why);
    [[nodiscard]] QAction *BandAction(const QString &name) const;
    [[nodiscard]] bool Idle() const;

    TBrowserWindow &m_window;
    THeadlessOptions m_options;
    QTimer m_watch;
    QTimer m_loadBound;
    QPointer<QAction> m_speak;
    QPointer<QAction> m_stop;
    bool m_loaded = false;
    bool m_invoked = false;
    bool m_seenBusy = false;
    bool m_messageShown = false;
    int m_watchTicks = 0;
};
