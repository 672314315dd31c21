#pragma once

#include "EventPump.h"
#include "SinkRecorder.h"

#include <QProcess>
#include <QStringList>
#include <QThread>

#include <cstdlib>
#include <xcb/xcb.h>

// orvbandhost running as a user started it, its error output gathered as it comes, until it
// ends or the object goes.
class RunningHost
{
public:
    explicit RunningHost(const QStringList &arguments)
    {
        m_host.start(QStringLiteral(ORV_BIN_DIR "orvbandhost"), arguments);
    }
    ~RunningHost()
    {
        if (m_host.state() == QProcess::NotRunning)
            return;
        m_host.kill();
        m_host.waitForFinished();
    }
    Q_DISABLE_COPY_MOVE(RunningHost)

    [[nodiscard]] qint64 pid() const { return m_host.processId(); }
    [[nodiscard]] QString errors()
    {
        m_errors += QString::fromUtf8(m_host.readAllStandardError());
        return m_errors;
    }

    // Waits until the error output holds `text`; false when the browser ends or the bound passes
    // first.
    [[nodiscard]] bool waitForOutput(const QString &text, int ms = 180000)
    {
        return pumpUntil(
                   [&] {
                       return errors().contains(text) || m_host.state() == QProcess::NotRunning;
                   },
                   ms)
            && errors().contains(text);
    }

    // The browser's shown window once it shows the page titled `title`; 0 while it has none.
    [[nodiscard]] quint32 window(const QString &title, int ms = 180000)
    {
        QString found;
        (void)pumpUntil(
            [&] {
                int code = 0;
                found = SinkRunTool(QStringLiteral("xdotool"),
                                    { QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--pid"), QString::number(pid()),
                                      QStringLiteral("--name"), title },
                                    &code)
                            .trimmed();
                if (!found.isEmpty() || m_host.state() == QProcess::NotRunning)
                    return true;
                QThread::msleep(100);
                return false;
            },
            ms);
        return found.split(QLatin1Char('\n')).constFirst().toUInt();
    }

    // Asks the window to close as the window manager does when the user closes it.
    [[nodiscard]] static bool requestClose(quint32 window)
    {
        xcb_connection_t *x = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(x)) {
            xcb_disconnect(x);
            return false;
        }
        const auto atom = [x](const char *name) {
            xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
                x, xcb_intern_atom(x, 0, uint16_t(qstrlen(name)), name), nullptr);
            const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            free(reply);
            return found;
        };
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        // Checked: the server has passed the message on before the connection goes. A request
        // still in flight when it goes may be dropped.
        xcb_generic_error_t *error
            = xcb_request_check(x,
                                xcb_send_event_checked(x, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                       reinterpret_cast<const char *>(&message)));
        const bool sent = error == nullptr;
        free(error);
        xcb_disconnect(x);
        return sent;
    }

    // The exit code once the browser ended by itself; -1 after a crash or when it runs past the
    // bound.
    [[nodiscard]] int finish(int ms = 120000)
    {
        if (!pumpUntil([&] { return m_host.state() == QProcess::NotRunning; }, ms))
            return -1;
        (void)errors();
        return m_host.exitStatus() == QProcess::NormalExit ? m_host.exitCode() : -1;
    }

private:
    QProcess m_host;
    QString m_errors;
};
