#pragma once

#include "BandForm.h"
#include "ComServer.h"
#include "FakeBrowser.h"
#include "SharedSpeech.h"
#include "TempRegistry.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

// A temporary program folder with the common library started over it, and band windows given
// a fake browser; voices are the machine's real ones.
class BandFixture : public ::testing::Test
{
protected:
    BandFixture();
    ~BandFixture() override;

    // Creates a band window showing the browser's page.
    TBandForm &open();
    // The engine index of the first voice of the family, -1 when the machine has none; chosen
    // for the next window when Select.
    int voiceOf(TSAPIVersion Version, bool Select = true);
    // Runs the action and waits until the window is idle again; false when it never is.
    bool runToIdle(QAction *Action);
    [[nodiscard]] static bool isIdle(const TBandForm &Form);
    // The output folder, with automatic names.
    QString useOutputFolder();
    [[nodiscard]] QStringList outputFiles() const;
    // Answers the next message box with its default button and records its text.
    void acceptBox();
    // Cancels the next file dialog, or chooses FileName in it.
    void cancelFileDialog();
    void chooseInFileDialog(const QString &FileName);
    // The text the speech object was last given.
    [[nodiscard]] static QString spokenText();

    TempRegistry registry;
    QTemporaryDir dir;
    orv::com::TComServer server;
    orv::com::TComPtr<fake::TBrowser> browser;
    std::unique_ptr<TSharedSpeech> hold;
    std::unique_ptr<TBandForm> form;
    QStringList boxes;
    // Owns the waits for dialogs; they end with the test.
    std::unique_ptr<QObject> waits = std::make_unique<QObject>();
};
