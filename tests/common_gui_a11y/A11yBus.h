#pragma once

#include "EventPump.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>

#include <gtest/gtest.h>

// Qt tells assistive tools anything only while an accessibility bus listens: ctest runs these
// tests under a private session bus, and this asks it for the accessibility bus, as a desktop
// does at log-in. Call it from ASSERT_NO_FATAL_FAILURE.
inline void StartAccessibilityBus()
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    ASSERT_NE(bus, nullptr) << "no session bus: run under dbus-run-session, as ctest does";
    const QDBusReply<void> started = bus->startService(QStringLiteral("org.a11y.Bus"));
    ASSERT_TRUE(started.isValid()) << qPrintable(started.error().message());
    ASSERT_TRUE(pumpUntil([] { return QAccessible::isActive(); }, 20000))
        << "accessibility did not start: run under dbus-run-session with "
           "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, as ctest does";
}
