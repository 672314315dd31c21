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
// The answer of an instance that has begun to end: it raises nothing.
const QByteArray ClosingReply = "closing\n";
// Bounds the talk with a running instance that may be stuck; the second start never hangs.
constexpr int TalkTimeoutMs = 1000;
// How long a start waits for an instance that is ending to finish its files (a second or less
// normally) before it runs all the same.
constexpr int EndWaitMs = 5000;
// Starts take turns for longer than one of them can take: its talk and its wait for an end.
constexpr int StartTurnMs = EndWaitMs + 4 * TalkTimeoutMs;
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
        // Whatever ends the event loop ends the program: from then on nothing answers here.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, this,
                         &TVxInstanceServer::BeginClose);
    }

    bool Listen(const QString &Path)
    {
        QLocalServer::removeServer(Path);
        return m_server.listen(Path);
    }

    void SetWindow(QWidget *Window) { m_window = Window; }

    // No later start connects; one already connected is told that this instance is ending.
    void BeginClose()
    {
        m_closing = true;
        m_server.close();
    }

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
                    if (!m_closing)
                        Raise();
                    socket->write(m_closing ? ClosingReply : RaiseReply);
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
    bool m_closing = false;
};

std::unique_ptr<TVxInstanceServer> g_server;
// Held from this instance's start to the end of its shut-down, when its files are written.
std::unique_ptr<QLockFile> g_running;

enum class TAnswer { Raised, Stuck, Gone };

// Asks the running instance to come to the front: Raised once it has; Stuck when it connects but
// never answers (it still counts as running); Gone when nothing listens or it is ending.
TAnswer AskRunningInstance(const QString &Path)
{
    QLocalSocket socket;
    socket.connectToServer(Path);
    if (!socket.waitForConnected(TalkTimeoutMs))
        return TAnswer::Gone;
    socket.write(RaiseRequest);
    socket.waitForBytesWritten(TalkTimeoutMs);
    // Wait for the answer so the running instance has raised its window before this one ends.
    while (!socket.canReadLine() && socket.waitForReadyRead(TalkTimeoutMs)) { }
    if (!socket.canReadLine())
        return socket.state() == QLocalSocket::ConnectedState ? TAnswer::Stuck : TAnswer::Gone;
    return socket.readLine(MaxRequestBytes) == RaiseReply ? TAnswer::Raised : TAnswer::Gone;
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
    lock.setStaleLockTime(2 * StartTurnMs);
    const bool locked = lock.tryLock(StartTurnMs);
    auto running = std::make_unique<QLockFile>(path + u".running"_s);
    running->setStaleLockTime(0); // only an instance that no longer exists lets go of it
    if (!running->tryLock(0)) {
        if (AskRunningInstance(path) != TAnswer::Gone)
            return false;
        // An instance that is ending writes its settings and log before it lets go: this one
        // starts after that, or after a while all the same.
        if (running->error() == QLockFile::LockFailedError)
            (void)running->tryLock(EndWaitMs);
    }
    // A socket left by a crashed instance is removed before listening.
    auto server = std::make_unique<TVxInstanceServer>();
    if (server->Listen(path))
        g_server = std::move(server);
    if (running->isLocked())
        g_running = std::move(running);
    if (locked)
        lock.unlock();
    return true;
}

void PublishInstanceWindow(QWidget *Window)
{
    if (g_server)
        g_server->SetWindow(Window);
}

void BeginInstanceClose()
{
    if (g_server)
        g_server->BeginClose();
}

void CloseInstanceGuard()
{
    g_server.reset();
    g_running.reset();
}
