#pragma once

#include "OptionsPage.h"

class QLabel;
class QPushButton;
class QTreeWidgetItem;
class TListView;

// The voices page: which installed voices the program offers, in which order and under which
// names. Each row is one installed voice, its data the engine index in the host's speech
// component; saving rewrites section "Voices" whole in row order.
class TVoicesPage final : public TOptionsPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TVoicesPage)

public:
    TVoicesPage(TOptionsHost &Host, QWidget *parent = nullptr);
    ~TVoicesPage() override;

    void LoadPage() override { LoadVoices(); }
    void ResetPage() override { ResetVoices(); }
    void SavePage() override { SaveVoices(); }
    void UpdatePage() override;
    // One voice must stay enabled; with no voice installed there is nothing to enable.
    [[nodiscard]] bool AllowsSave() const override;

    // The configured voices in their stored order, then every voice installed since.
    void LoadVoices();
    void AddVoiceItem(bool bEnabled, const QString &sName, const QString &sGender,
                      const QString &sVendor, int nIdx);
    // Every installed voice, enabled, under its own name, in engine order.
    void ResetVoices();
    void SaveVoices();

    void lvVocItemChecked();
    void lvVocDblClick();
    void btnVocRenameClick();
    void btnVocUpClick();
    void btnVocDownClick();
    void btnVocChkClick();
    void btnVocUnchkClick();
    void btnVocRstClick();

    QLabel *lblVoc = nullptr;
    TListView *lvVoc = nullptr;
    QPushButton *btnVocRename = nullptr;
    QPushButton *btnVocUp = nullptr;
    QPushButton *btnVocDown = nullptr;
    QPushButton *btnVocChk = nullptr;
    QPushButton *btnVocUnchk = nullptr;
    QPushButton *btnVocRst = nullptr;

private:
    // Fills the list from scratch; the rows it adds are no change of the user's.
    template<typename Fill> void Refill(Fill &&Rows);
    void CheckAll(bool Checked);
    void Move(int Step);
    [[nodiscard]] int SelectedRow() const;

    TOptionsHost &m_host;
    bool m_filling = false;
};

[[nodiscard]] TOptionsPage *MakeVoicesPage(TOptionsHost &Host, QWidget *Parent);
