#pragma once

#include "Sapi4Types.h"

#include <QStringList>

#include <functional>

// The engine dialogs are widgets, and this library links Qt Core only: the widget target
// (orv_platform_sapi4_dialogs, Sapi4Dialogs.h) installs a hook at start-up that opens them.
namespace orv::sapi4 {

enum class EngineDialog { About, General, Lexicon, Translate };

// What an engine tells about itself, read by the dialogs while they are open (GUI thread).
class EngineDialogSite
{
public:
    virtual ~EngineDialogSite() = default;

    [[nodiscard]] virtual TTSMODEINFOW mode() const = 0;
    // "flite 2.2 (release)" or the like.
    [[nodiscard]] virtual QString engineVersion() const = 0;
    [[nodiscard]] virtual int sampleRate() const = 0;
    [[nodiscard]] virtual quint32 speed() const = 0;
    [[nodiscard]] virtual quint16 pitch() const = 0;
    [[nodiscard]] virtual quint32 volume() const = 0;
    [[nodiscard]] virtual QString lexiconName() const = 0;
    // The phones the voice says for `word` (its lexicon, or its letter-to-sound rules).
    [[nodiscard]] virtual QStringList pronounce(const QString &word) const = 0;
    // The words the text normaliser makes of `text` ("$12" -> "twelve", "dollars").
    [[nodiscard]] virtual QStringList translate(const QString &text) const = 0;
};

// Opens the dialog `kind` modally; returns S_OK, or a failure when it could not be shown.
using EngineDialogHook = std::function<HRESULT(EngineDialog kind, quintptr hWndParent,
                                               const QString &title, const EngineDialogSite &site)>;

void setEngineDialogHook(EngineDialogHook hook);
[[nodiscard]] const EngineDialogHook &engineDialogHook();

} // namespace orv::sapi4
