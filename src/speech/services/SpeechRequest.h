#pragma once

#include "Pronunciation.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

class QEventLoop;

// The one preparation of a text for reading, in two steps: what an editor shows as a space or a
// line break is read as one, and the options' ignored characters become blanks (chkIgnoreChars,
// edtIgnoreChars); then the pronunciation corrections are applied, when option chkPronEditor
// asks for them and bForceNoPron does not forbid it, by a voice as it reads or by a
// TCorrectionPass. Blanks keep the length; only corrections change positions.
[[nodiscard]] QString SpeechTextWithoutCorrections(const QString &Text);
[[nodiscard]] bool CorrectionsApply(bool bForceNoPron);

// Applies the corrections to a text on a thread of its own while the caller's events go on, as
// a window's must: a long text with a long list takes a while. Cancel, or the program's end
// (which ends every event loop), ends the wait at once and the pass within moments. For the
// GUI thread; one pass at a time.
class TCorrectionPass final
{
    Q_DISABLE_COPY_MOVE(TCorrectionPass)

public:
    TCorrectionPass() = default;

    // The corrected text; nothing when cancelled or when the program ends meanwhile. A text cut
    // at CorrectedTextLimit is logged.
    [[nodiscard]] std::optional<TPronunciationResult> Run(const QString &Text,
                                                          const QStringList &Records);
    void Cancel();

private:
    std::atomic<bool> m_cancel = false;
    QEventLoop *m_loop = nullptr;
};

// The folder audio files are written to (option edtOutDir, default OutputDir), with a trailing
// "/", created with its parents when missing (a failure is logged; writing there then fails
// and says so).
[[nodiscard]] QString AudioOutputFolder();
