#pragma once

#include "EventPump.h"
#include "FormMain.h"
#include "Pronunciation.h"
#include "SinkRecorder.h"
#include "TempRegistry.h"
#include "VxApp.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>
#include <optional>

// The main window on the X server over a program folder of its own, speaking through the
// sound server. A message nobody expects fails the test instead of holding it up.
class DeskWindowE2E : public testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X server";
        if (!SinkRecorder::serverAvailable())
            GTEST_SKIP() << "needs a PulseAudio server";
        beforeStart();
        if (HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(InitCommonLibrary(m_dir.path(), &error)) << error.toStdString();
        mssPron = std::make_unique<QStringList>();
        afterStart();
        QObject::connect(&m_boxWatch, &QTimer::timeout, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "unexpected message: " << box->text().toStdString();
                box->reject();
            }
        });
        m_boxWatch.start(200);
    }

    void TearDown() override
    {
        window.reset();
        mssPron.reset();
        FinalizeCommonLibrary();
    }

    // Fills the program folder before the library starts over it.
    virtual void beforeStart() { }
    // Sets what the test needs in the store before any window exists.
    virtual void afterStart() { }

    // Plays into a null sink of the test's own, which monitor() records.
    void usePrivateSink()
    {
        m_sink.emplace();
        ASSERT_TRUE(m_sink->isValid());
    }
    QString monitor() const { return m_sink->monitor(); }

    TfrmMain &show()
    {
        window = std::make_unique<TfrmMain>();
        window->show();
        window->activateWindow();
        EXPECT_TRUE(pumpUntil([this] { return window->isActiveWindow(); }, 10000));
        return *window;
    }

    QString path(const QString &Name) const { return m_dir.filePath(Name); }

    std::unique_ptr<TfrmMain> window;

private:
    TempRegistry m_registry;
    QTemporaryDir m_dir;
    std::optional<PrivateSink> m_sink;
    QTimer m_boxWatch;
};
