#pragma once

#include "Pronunciation.h"

#include <QString>

#include <optional>

// A text as both programs hand it to the voices, and, when corrections changed it, the map that
// leads its positions back to the text it was made from.
struct TSpeechText
{
    QString text;
    std::optional<TPronunciationMap> corrections;
};

// The one preparation of a text for reading: what an editor shows as a space or a line break is
// read as one, the options' ignored characters become blanks (chkIgnoreChars, edtIgnoreChars),
// and the pronunciation corrections are applied when option chkPronEditor asks for them and
// bForceNoPron does not forbid it. Blanks keep the length; only corrections change positions.
[[nodiscard]] TSpeechText PrepareSpeechText(const QString &Text, bool bForceNoPron);
// The same in two steps, for a caller that applies the corrections elsewhere: the text with
// its blanks, and whether the corrections are to be applied to it.
[[nodiscard]] QString SpeechTextWithoutCorrections(const QString &Text);
[[nodiscard]] bool CorrectionsApply(bool bForceNoPron);

// The folder audio files are written to (option edtOutDir, default OutputDir), with a trailing
// "/", created with its parents when missing (a failure is logged; writing there then fails
// and says so).
[[nodiscard]] QString AudioOutputFolder();
