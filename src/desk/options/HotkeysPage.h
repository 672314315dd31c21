#pragma once

#include "OptionsPage.h"

class QKeySequenceEdit;
class QPushButton;
class QTreeWidgetItem;
class TListView;

// The hotkeys page: one row per action of the host with its shortcut, hint and whether the
// shortcut is system-wide. Edits stay in the rows until SaveHotkeys applies them to the
// actions, their registrations and the store.
class THotkeysPage final : public TOptionsPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(THotkeysPage)

public:
    THotkeysPage(TOptionsHost &Host, QWidget *parent = nullptr);
    ~THotkeysPage() override;

    // The page maker of the preferences dialog.
    [[nodiscard]] static TOptionsPage *Make(TOptionsHost &Host, QWidget *Parent);

    void LoadPage() override { LoadHotkeyList(); }
    void ResetPage() override { ResetHotkeys(); }
    // Throws when keys asked to be system-wide are held by another program; every other row
    // has been saved, and those rows show they are not system-wide.
    void SavePage() override { SaveHotkeys(); }

    void LoadHotkeyList();
    void ResetHotkeys();
    void SaveHotkeys();

    void lvHotkeySelectItem();
    void lvHotkeyItemChecked(QTreeWidgetItem *Item);
    void hkMainChange();
    void btnHotkeyClick();
    void btnHotkeyDefaultClick();

    TListView *lvHotkey = nullptr;
    QKeySequenceEdit *hkMain = nullptr;
    QPushButton *btnHotkey = nullptr;
    QPushButton *btnHotkeyDefault = nullptr;

private:
    // Checks or unchecks a row without it counting as the user's change.
    void SetChecked(QTreeWidgetItem *Item, bool Checked);

    TOptionsHost &m_host;
};
