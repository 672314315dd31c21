#pragma once

#include <QList>
#include <QString>

// Which speech interface generation an engine index belongs to.
enum TSAPIVersion : int { sapiError = 0, sapi4 = 1, sapi5 = 2 };

// Where speech goes: into the WAVE file FileName, or to the sound card.
enum TSpeechOutput : int { soFile = 0, soGeneral = 1 };

// The engine dialogs ShowDialog opens.
enum TSpeechDialog : int { sdAbout = 0, sdGeneral = 1, sdLexicon = 2, sdTranslate = 3 };

// One installed voice. ID keys the voice's settings in the configuration.
struct TEngineInfo
{
    QString ID;
    QString Name;
    QString Vendor;
    QString Gender;

    friend bool operator==(const TEngineInfo &, const TEngineInfo &) = default;
};

using TEngineInfoList = QList<TEngineInfo>;

// Text for a "SAPI 4" mode's wGender; empty for anything but 0, 1 and 2.
[[nodiscard]] QString GenderName(int wGender);

// The list name of a "SAPI 4" mode: the speaker for the vendors that name their modes after
// a product, otherwise the mode name.
[[nodiscard]] QString MakeSAPI4EngineName(const QString &szModeName, const QString &szSpeaker);

// ID, or ID followed by the count + 1 of list entries whose ID already contains it.
[[nodiscard]] QString MakeUniqueEngineID(const TEngineInfoList &List, const QString &ID);
