#pragma once

#include <QStackedWidget>

// A stack of pages without tabs; another control (the preferences tree) chooses the page.
// PageIndex is the page shown and persists under that name; an index that names no page is
// ignored.
class TNotebook final : public QStackedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TNotebook)
    Q_PROPERTY(int PageIndex READ currentIndex WRITE SetPageIndex)

public:
    explicit TNotebook(QWidget *parent = nullptr);
    ~TNotebook() override;

    void SetPageIndex(int Index);
};
