#pragma once

#include "OptionsPage.h"

#include <QDialog>
#include <QList>

#include <array>
#include <memory>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TNotebook;
class TOptionsHost;
class TVxConfig;

inline constexpr int OptionsPageCount = 11;
// The makers of the notebook's pages, in page order.
using TOptionsPageMakers = std::array<TOptionsPageMaker, OptionsPageCount>;
extern const TOptionsPageMakers OptionsPageMakers;

// The preferences dialog: a tree choosing one of eleven pages, each a TOptionsPage. Every
// option is the value of a named control, kept in section "frmOptions" through LoadForm and
// SaveForm; four pages edit lists of their own, saved by their SavePage. Nothing reaches the
// store before OK or Apply except the page shown (written at close): restoring the defaults
// holds them in a store of its own that OK and Apply take over and Cancel drops.
class TfrmOptions final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmOptions)

public:
    // Builds the dialog and runs FormCreate. Host outlives the dialog.
    explicit TfrmOptions(TOptionsHost &Host, QWidget *parent = nullptr,
                         const TOptionsPageMakers &Makers = OptionsPageMakers);
    // Runs FormDestroy.
    ~TfrmOptions() override;

    // The page in notebook position Index (0 to 10).
    [[nodiscard]] TOptionsPage *Page(int Index) const;

    void FormCreate();
    void FormDestroy();
    void HookOtherChange();
    void OtherChange();
    void tvMainChange(QTreeWidgetItem *Node);
    void AppEvntsIdle();
    // OK and Apply. A failing step is shown and ends the saving there, the dialog stays open
    // and keeps every value; the steps done before it stay done.
    void btnOKClick(const QPushButton *Sender);
    void btnDefClick();

    QTreeWidget *tvMain = nullptr;
    TNotebook *nbMain = nullptr;
    QPushButton *btnDef = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *btnApply = nullptr;

    bool mbOtherChanged = false;
    bool mbVocChanged = false;
    bool mbHotkeyChanged = false;
    bool mbPronChanged = false;
    bool mbRmdChanged = false;
    bool mbAutoRunOld = false;
    bool mbContextOld = false;

private:
    void CreatePages(const TOptionsPageMakers &Makers);
    // Start steps shared by opening and restoring the defaults: the pages' lists, the option
    // values from Store, the page shown, cleared change flags.
    void LoadOptions(TVxConfig &Store);
    void SaveOptions();
    void ClearChangeFlags();
    [[nodiscard]] bool AnyChangeFlag() const;
    // Whether the host lets OK and Apply change start at log-in and the text-file commands;
    // a refusal is logged.
    [[nodiscard]] bool MayIntegrate() const;

    TOptionsHost &m_host;
    std::array<TOptionsPage *, OptionsPageCount> m_pages {};
    // The shipped defaults after Restore Default Settings, until OK or Apply takes them over.
    std::unique_ptr<TVxConfig> m_defaults;
    // The host's locked controls, in its order.
    QList<QWidget *> m_locked;
    // The page shown when the options were last loaded.
    int m_shownPage = -1;
    bool m_destroyed = false;
};
