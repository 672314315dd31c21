/*
 * Declares the fallback backend, which keeps only the reason it was made with and reports it from
 * unavailableReason and from each refused registration.
 */
#pragma once

#include "GlobalHotkeys.h"

namespace orv::hotkeys {

class UnavailableGlobalHotkeys final : public GlobalHotkeys
{
    Q_OBJECT

public:
    UnavailableGlobalHotkeys(const QString &reason, QObject *parent);

    [[nodiscard]] bool registerHotkey(int id, QKeyCombination keys, QString *error) override;
    void unregisterHotkey(int id) override;
    [[nodiscard]] QString unavailableReason() const override { return m_reason; }

private:
    QString m_reason;
};

} // namespace orv::hotkeys
