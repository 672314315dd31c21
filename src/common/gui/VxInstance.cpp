#include "VxInstance.h"

#include "System.h"
#include "VxApp.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <set>

using namespace Qt::StringLiterals;

namespace {

const QByteArray RaiseRequest = "raise\n";
const QByteArray RaiseReply = "ok\n";
// Bounds the talk with a running instance that may be stuck; the second start never hangs.
constexpr int TalkTimeoutMs = 1000;
// Any program of the user can connect: a request is one short line, a client that sends more or
// lingers is cut off, and only a few are served at once, so none makes the first instance hold
// memory or connections without bound.
constexpr qint64 MaxRequestBytes = 64;
constexpr std::size_t MaxClients = 8;
constexpr int ClientTimeoutMs = 5 * TalkTimeoutMs;

void BringToFront(QWidget *Window)
{
    if (!Window)
        return;
    if (!Window->isVisible())
        Window->show();
    if (Window->isMinimized())
        Window->setWindowState(Window->windowState() & ~Qt::WindowMinimized);
    Window->raise();
    Window->activateWindow();
}

class TVxInstanceServer final : public QObject
{
public:
    TVxInstanceServer()
    {
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        QObject::connect(&m_server, &QLocalServer::newConnection, this,
                         &TVxInstanceServer::OnNewConnection);
    }

    bool Listen(const QString &Path)
    {
        QLocalServer::removeServer(Path);
        return m_server.listen(Path);
    }

    void SetWindow(QWidget *Window) { m_window = Window; }

private:
    void OnNewConnection()
    {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            if (m_clients.size() >= MaxClients) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            m_clients.insert(socket);
            const auto release = [this, socket] { m_clients.erase(socket); };
            QObject::connect(socket, &QObject::destroyed, this, release);
            QObject::connect(socket, &QLocalSocket::disconnected, this, release);
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            const auto cutOff = [socket, release] {
                release();
                socket->abort();
                socket->deleteLater();
            };
            QTimer::singleShot(ClientTimeoutMs, socket, cutOff);
            // Qt reads no further than this, so an endless line is never buffered.
            socket->setReadBufferSize(MaxRequestBytes);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, cutOff] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() >= MaxRequestBytes)
                        cutOff();
                    return;
                }
                if (socket->readLine(MaxRequestBytes) == RaiseRequest) {
                    Raise();
                    socket->write(RaiseReply);
                    socket->flush();
                }
                socket->disconnectFromServer();
            });
        }
    }

    // The active modal dialog when there is one, else the published window, else the first
    // visible top-level window (before the main window exists).
    void Raise() const
    {
        QWidget *target = m_window;
        if (!target) {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w->isWindow()) {
                    target = w;
                    break;
                }
            }
        }
        BringToFront(target);
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != target && modal->isVisible() && modal->isEnabled())
            BringToFront(modal);
    }

    // The clients being served. Before the server, which takes its clients with it and counts
    // them out as they go.
    std::set<const QLocalSocket *> m_clients;
    QLocalServer m_server;
    QPointer<QWidget> m_window;
};

std::unique_ptr<TVxInstanceServer> g_server;

bool AskRunningInstance(const QString &Path)
{
    QLocalSocket socket;
    socket.connectToServer(Path);
    if (!socket.waitForConnected(TalkTimeoutMs))
        return false;
    socket.write(RaiseRequest);
    socket.waitForBytesWritten(TalkTimeoutMs);
    // Wait for the answer so the running instance has raised its window before this one ends;
    // a stuck instance still counts as running.
    while (!socket.canReadLine() && socket.waitForReadyRead(TalkTimeoutMs)) { }
    return true;
}

} // namespace

QString InstanceSocketPath()
{
    const QString dir = orv::system::current().runtimeFolder();
    if (dir.isEmpty())
        return {};
    return dir + u'/' + AppTitle().toLower() + u".instance"_s;
}

bool CheckPrevInstance()
{
    const QString path = InstanceSocketPath();
    if (path.isEmpty())
        return true;
    // Two instances started at once take turns, so exactly one of them listens.
    QLockFile lock(path + u".lock"_s);
    lock.setStaleLockTime(5000);
    const bool locked = lock.tryLock(3000);
    if (AskRunningInstance(path))
        return false;
    // Nobody answered: a socket left by a crashed instance is removed before listening.
    auto server = std::make_unique<TVxInstanceServer>();
    if (server->Listen(path))
        g_server = std::move(server);
    if (locked)
        lock.unlock();
    return true;
}

void PublishInstanceWindow(QWidget *Window)
{
    if (g_server)
        g_server->SetWindow(Window);
}

void CloseInstanceGuard()
{
    g_server.reset();
}
