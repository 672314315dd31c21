#pragma once

#include "VxImageList.h"

#include <QHash>
#include <QPointer>
#include <QToolBar>

#include <vector>

class QToolButton;

// A toolbar whose buttons are a list of action names (Actions) that the user rearranges and
// that persists with the form's layout, with a choice of icon size and caption placement.
class TToolbar final : public QToolBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TToolbar)
    Q_PROPERTY(QString Actions READ Actions WRITE SetActions)
    Q_PROPERTY(TIconOpt IconOpt READ IconOpt WRITE SetIconOpt)
    Q_PROPERTY(TTextOpt TextOpt READ TextOpt WRITE SetTextOpt)

public:
    enum TIconOpt { ioLarge, ioSmall };
    Q_ENUM(TIconOpt)
    enum TTextOpt { toTop, toRight, toNone };
    Q_ENUM(TTextOpt)

    static constexpr int MaxEntries = 1000;

    explicit TToolbar(QWidget *parent = nullptr);
    ~TToolbar() override;

    // The layout the customisation's reset restores; empty until InitCustomization.
    QString DefaultActions;

    // Takes the current layout as the default and the two image lists for IconOpt. Call it
    // after the form's designed layout is built and before the saved layout is applied.
    void InitCustomization(TImageList *imgsLarge, TImageList *imgsSmall);

    // The buttons in order, each as its action's name, "-" for a separator or a button
    // without an action, joined by ";".
    [[nodiscard]] QString Actions() const;
    // Rebuilds the bar. Names are looked up without regard to case among the actions of the
    // bar's window, then of the application's main window. Entries past MaxEntries, more than
    // any bar has room for, are left out and logged.
    void SetActions(const QString &Value);
    [[nodiscard]] TIconOpt IconOpt() const;
    void SetIconOpt(TIconOpt Value);
    [[nodiscard]] TTextOpt TextOpt() const;
    void SetTextOpt(TTextOpt Value);

    // The image list now in use (null until IconOpt is applied after InitCustomization).
    [[nodiscard]] TImageList *Images() const { return m_images; }
    // The button of position Index (null for separators).
    [[nodiscard]] QToolButton *Button(int Index) const;
    // The action a layout name stands for, found as SetActions finds it; null when none is.
    [[nodiscard]] QAction *ActionByName(const QString &Name) const;

    // Runs the customisation dialog on the bar; true when the user confirmed a new layout.
    bool Customize();

private:
    // The actions a layout name may stand for, each by case-folded name: the bar's window's,
    // then those of the application's other main windows.
    [[nodiscard]] QList<QHash<QString, QAction *>> ActionScopes() const;
    void ClearButtons();
    void UpdateButtons();

    QPointer<TImageList> m_largeImages;
    QPointer<TImageList> m_smallImages;
    QPointer<TImageList> m_images;
    // The bar's own entries (button holders and separators); the actions they show belong to
    // the form and are never deleted here.
    std::vector<QPointer<QAction>> m_entries;
};
