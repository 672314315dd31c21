#pragma once

#include "ClipboardReader.h"

namespace orv::clipboard {

// Qt's own clipboard, for platforms where reading it never waits on another program
// (offscreen, or a clipboard this process keeps itself).
class QtClipboardReader final : public ClipboardReader
{
    Q_OBJECT

public:
    explicit QtClipboardReader(QObject *parent = nullptr);

    [[nodiscard]] quint64 request(Selection selection, Query query) override;

private:
    quint64 m_lastId = 0;
};

} // namespace orv::clipboard
