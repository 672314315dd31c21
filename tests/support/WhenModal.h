#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// How long a test waits for a window or a state it expects before it gives up: many times what
// a machine running eight tests at once needs, and well inside the time a test may run, so a
// wait that would hang fails with its name.
inline constexpr int WaitBoundMs = 30000;

// Ends every modal dialog, so that a test blocked in one, or in one opened from it, goes on.
inline void rejectModalDialogs()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isModal())
            dialog->reject();
}

// Runs `act` once `ready` holds, as the event loop polls it (also inside a modal window's loop).
// When it does not hold within WaitBoundMs the test fails, naming `what` it waited for, and the
// modal dialogs are rejected. The wait ends with Owner, so a test that owns its waits leaves none
// behind for the next test.
inline void whenReady(const std::function<bool()> &ready, const std::function<void()> &act,
                      const std::string &what, QObject *Owner, int IntervalMs = 10)
{
    auto *timer = new QTimer(Owner);
    const QDeadlineTimer deadline(WaitBoundMs);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        const bool isReady = ready();
        if (!isReady && !deadline.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (isReady) {
            act();
            return;
        }
        ADD_FAILURE() << "waited " << WaitBoundMs / 1000 << " s in vain for " << what;
        rejectModalDialogs();
    });
    timer->start(IntervalMs);
}

// Acts on the next modal window of type W once it is up, from inside its event loop.
template<typename W> void whenModal(std::function<void(W *)> act, QObject *Owner = qApp)
{
    const auto modal = [] {
        auto *window = qobject_cast<W *>(QApplication::activeModalWidget());
        return window && window->isVisible() ? window : nullptr;
    };
    whenReady([modal] { return modal() != nullptr; }, [modal, act] { act(modal()); },
              std::string("a ") + W::staticMetaObject.className() + " to come up", Owner);
}

// Cancels the next file dialog.
inline void cancelFileDialogOf(QObject *Owner)
{
    whenModal<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); }, Owner);
}

// Chooses FileName in the next file dialog, as a user types it and confirms.
inline void chooseInFileDialogOf(const QString &FileName, QObject *Owner)
{
    whenModal<QFileDialog>(
        [Owner, FileName](QFileDialog *dialog) {
            // The dialog selects its proposed file once it has read the folder; the choice is
            // typed after that, or it would be replaced. An empty folder has nothing to select.
            const bool empty = QDir(dialog->directory().absolutePath())
                                   .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            auto *view = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
            auto waited = std::make_shared<QElapsedTimer>();
            waited->start();
            const QPointer<QFileDialog> chosen(dialog);
            whenReady(
                [=] {
                    return empty || !chosen || !view
                        || view->model()->rowCount(view->rootIndex()) > 0
                        || waited->elapsed() >= 3000;
                },
                [=] {
                    if (!chosen)
                        return;
                    const std::string name = FileName.toStdString();
                    whenReady([chosen] { return !chosen || !chosen->isVisible(); }, [] {},
                              "the file dialog to take " + name, Owner);
                    chosen->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                        ->setText(FileName);
                    static_cast<QDialog *>(chosen.data())->accept();
                },
                "the file dialog to read its folder", Owner, 20);
        },
        Owner);
}
