#pragma once

#include "DeskFixture.h"
#include "EventPump.h"

#include <QString>
#include <QStringList>

#include <functional>

// The main window over a temporary program folder, speaking into a device that plays at
// real-time pace without a sound server; voices are the machine's real ones.
class SpeakFixture : public DeskFixture
{
public:
    SpeakFixture();
    ~SpeakFixture();
    // Opens the window with the named files, written into the folder with Texts.
    TfrmMain &openTexts(const QStringList &Names, const QStringList &Texts, int DocIdx = 0);
    TfrmMain &openWindow(const QStringList &Docs, int DocIdx = 0);
    // Selects the first voice of the family ("SAPI 4" or "SAPI 5", English where there is a
    // choice); false when the machine has none.
    bool selectVoice(TSAPIVersion Version);
    // The folder audio files go to, with automatic names.
    QString useOutputFolder();
};

// Accepts the next message box and records its text.
void acceptBox(QString *Text);
