#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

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
