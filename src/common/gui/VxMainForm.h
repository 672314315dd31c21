#pragma once

#include "VxLog.h"

#include <QApplication>

class QWidget;

// The desktop program's application object. Once InitMainForm has installed the exception
// logger, an exception that escapes an event handler or slot is logged with LogAppException
// and the program goes on; before that it ends the program as usual.
class TVxApplication final : public QApplication
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TVxApplication)

public:
    TVxApplication(int &argc, char **argv);
    ~TVxApplication() override;

    bool notify(QObject *Receiver, QEvent *Event) override;
    void SetLogExceptions(bool Value) { m_logExceptions = Value; }

private:
    bool m_logExceptions = false;
};

// Called by the main window while it is created: installs the exception logger, titles the
// window "Orvanta", creates AppTray and AppClipboard, and publishes the window for the
// single-instance guard and for the end signals (SIGTERM, SIGINT, SIGHUP close it like the
// user would).
void InitMainForm(QWidget *AOwner);
// What an end signal does: closes the published window as File > Exit would, once the modal
// dialogs are gone. Each unsaved document is asked about once; a Cancel keeps the program
// running. Without a published window the program ends.
void CloseMainForm();

// The common library's start-up for the desktop program, in order: the single-instance guard,
// then the store and the log. The destructor runs the shut-down (guard, store, log), so declare
// it before the main window: the window is destroyed first and its final state is written.
class TVxDesktopStartup final
{
public:
    enum class TResult { Run, SecondInstance, Failed };

    TVxDesktopStartup();
    ~TVxDesktopStartup();
    TVxDesktopStartup(const TVxDesktopStartup &) = delete;
    TVxDesktopStartup &operator=(const TVxDesktopStartup &) = delete;

    [[nodiscard]] TResult Result() const { return m_result; }
    // 0 for a second instance, 1 when the start-up failed (the user was told why).
    [[nodiscard]] int ExitCode() const { return m_result == TResult::Failed ? 1 : 0; }

private:
    TResult m_result = TResult::Failed;
};
