#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <memory>

// Acts on the next modal window of type W once it is up, from inside its event loop. The wait
// ends with Owner, so a test that owns its waits leaves none behind for the next test.
template<typename W> void whenModal(std::function<void(W *)> act, QObject *Owner = qApp)
{
    auto *timer = new QTimer(Owner);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        auto *modal = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start(10);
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
            // typed after that, or it would be replaced.
            auto *view = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
            auto *poll = new QTimer(Owner);
            auto waited = std::make_shared<QElapsedTimer>();
            waited->start();
            QObject::connect(poll, &QTimer::timeout, dialog, [=] {
                if (view && view->model()->rowCount(view->rootIndex()) == 0
                    && waited->elapsed() < 3000)
                    return;
                poll->stop();
                poll->deleteLater();
                dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(FileName);
                static_cast<QDialog *>(dialog)->accept();
            });
            poll->start(20);
        },
        Owner);
}
