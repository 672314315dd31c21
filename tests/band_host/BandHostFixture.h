#pragma once

#include "BrowserWindow.h"
#include "EngineSandbox.h"
#include "EventPump.h"

#include <QSignalSpy>
#include <QUrl>
#include <QWebEnginePage>

#include <gtest/gtest.h>
#include <memory>

// A browser window on the offscreen platform, with the page loaded from the test data.
class BandHostTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { TurnEngineSandboxOffForRoot(); }

    void SetUp() override { window = std::make_unique<TBrowserWindow>(); }

    // Loads a page of the test data and waits until it is shown.
    [[nodiscard]] bool load(const QString &name)
    {
        QSignalSpy loaded(window->page(), &QWebEnginePage::loadFinished);
        window->Navigate(QStringLiteral(ORV_TEST_DATA_DIR "band_host/") + name);
        return pumpUntil([&] { return !loaded.isEmpty(); }, 60000)
            && loaded.first().first().toBool();
    }

    std::unique_ptr<TBrowserWindow> window;
};
