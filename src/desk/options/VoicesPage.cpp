/*
 * Lists the speech engines' voices with an enabled check box, a display name, gender, vendor and a
 * version label. Each row keeps its engine index in Qt::UserRole, so renaming or reordering rows
 * never loses which engine a row is. LoadVoices fills the rows from the host's engines and the
 * configuration, and ResetVoices fills them with every engine enabled. Both go through Refill,
 * which holds m_filling so check changes are not reported as edits. SaveVoices rewrites the voices
 * section in row order. AllowsSave refuses a list that has rows but none checked.
 */
#include "VoicesPage.h"

#include "GuardedConnect.h"
#include "OptionsHost.h"
#include "VoiceSettings.h"
#include "VxApp.h"
#include "VxDialogs.h"
#include "VxListView.h"
#include "VxMsgBox.h"
#include "VxNumbers.h"
#include "VxSpeech.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

TVoicesPage::TVoicesPage(TOptionsHost &Host, QWidget *parent)
    : TOptionsPage(u"grp03Voices"_s, u" Voices "_s, parent)
    , m_host(Host)
{
    lblVoc = new QLabel(u"To enable a voice, select its check box. To disable a voice, clear its "
                        "check box.\nNOTE: Please enable at least one voice!"_s,
                        this);
    lblVoc->setWordWrap(true);

    lvVoc = new TListView(this);
    lvVoc->setObjectName(u"lvVoc"_s);
    lvVoc->setRootIsDecorated(false);
    lvVoc->setUniformRowHeights(true);
    lvVoc->setSelectionMode(QAbstractItemView::SingleSelection);
    lvVoc->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvVoc->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvVoc->setSortingEnabled(false);
    lvVoc->setHeaderLabels({ u"Name"_s, u"Gender"_s, u"Vendor"_s, u"Version"_s });
    lvVoc->header()->setSectionsClickable(false);
    // Only the name and vendor columns get fixed widths.
    lvVoc->setColumnWidth(0, 175);
    lvVoc->setColumnWidth(2, 145);

    const auto button = [this](QPushButton *&Button, const QString &Name, const QString &Text,
                               void (TVoicesPage::*Click)()) {
        Button = new QPushButton(Text, this);
        Button->setObjectName(Name);
        Button->setEnabled(false);
        GuardedConnect(Button, &QPushButton::clicked, this, Click);
    };
    button(btnVocRename, u"btnVocRename"_s, u"Rename..."_s, &TVoicesPage::btnVocRenameClick);
    button(btnVocUp, u"btnVocUp"_s, u"Move Up"_s, &TVoicesPage::btnVocUpClick);
    button(btnVocDown, u"btnVocDown"_s, u"Move Down"_s, &TVoicesPage::btnVocDownClick);
    button(btnVocChk, u"btnVocChk"_s, u"Enable All"_s, &TVoicesPage::btnVocChkClick);
    button(btnVocUnchk, u"btnVocUnchk"_s, u"Disable All"_s, &TVoicesPage::btnVocUnchkClick);
    button(btnVocRst, u"btnVocRst"_s, u"Reset..."_s, &TVoicesPage::btnVocRstClick);
    // Reset is the only button that stays usable with an empty list or no selection.
    btnVocRst->setEnabled(true);

    auto *layout = new QGridLayout(this);
    layout->addWidget(lblVoc, 0, 0, 1, 6);
    layout->addWidget(lvVoc, 1, 0, 1, 6);
    int column = 0;
    for (QPushButton *b : { btnVocRename, btnVocUp, btnVocDown, btnVocChk, btnVocUnchk, btnVocRst })
        layout->addWidget(b, 2, column++);

    GuardedConnect(lvVoc, &QTreeWidget::itemChanged, this, &TVoicesPage::lvVocItemChecked);
    GuardedConnect(lvVoc, &QTreeWidget::itemDoubleClicked, this, &TVoicesPage::lvVocDblClick);
}

TVoicesPage::~TVoicesPage() = default;

// Clears the list and runs Rows with repainting and change reports off. Both are restored before
// an exception from Rows is rethrown, so a failed fill cannot leave the list frozen or silent.
template<typename Fill> void TVoicesPage::Refill(Fill &&Rows)
{
    m_filling = true;
    lvVoc->setUpdatesEnabled(false);
    lvVoc->clear();
    try {
        Rows();
    } catch (...) {
        lvVoc->setUpdatesEnabled(true);
        m_filling = false;
        throw;
    }
    lvVoc->setUpdatesEnabled(true);
    m_filling = false;
}

void TVoicesPage::LoadVoices()
{
    Refill([this] {
        // EnumVoiceSettings calls back once for each voice, and each call adds one row.
        EnumVoiceSettings(m_host.OptSpeech().Engines(), *AppConfig,
                          [this](bool bEnabled, const QString &sName, const QString &sGender,
                                 const QString &sVendor, int nIdx) {
                              AddVoiceItem(bEnabled, sName, sGender, sVendor, nIdx);
                          });
    });
}

void TVoicesPage::AddVoiceItem(bool bEnabled, const QString &sName, const QString &sGender,
                               const QString &sVendor, int nIdx)
{
    // The version column is "SAPI4" when GetSAPIVersion reports sapi4 for the engine, and "SAPI5"
    // for any other value.
    const bool sapi4Voice = m_host.OptSpeech().GetSAPIVersion(nIdx) == sapi4;
    auto *item
        = new QTreeWidgetItem({ sName, sGender, sVendor, sapi4Voice ? u"SAPI4"_s : u"SAPI5"_s });
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, bEnabled ? Qt::Checked : Qt::Unchecked);
    // The engine index travels with the row, and SaveVoices uses it to find the engine's ID.
    item->setData(0, Qt::UserRole, nIdx);
    lvVoc->addTopLevelItem(item);
}

void TVoicesPage::ResetVoices()
{
    const TEngineInfoList &engines = m_host.OptSpeech().Engines();
    // Every engine gets a row, in engine order, enabled and under its own name.
    Refill([&] {
        for (int i = 0; i < engines.size(); ++i)
            AddVoiceItem(true, engines[i].Name, engines[i].Gender, engines[i].Vendor, i);
    });
    Q_EMIT Changed();
}

void TVoicesPage::SaveVoices()
{
    const TEngineInfoList &engines = m_host.OptSpeech().Engines();
    const QString section = VoicesSection.toString();
    // The section is emptied first, so only the voices now in the list remain in it.
    AppConfig->EraseSection(section);
    for (int i = 0; i < lvVoc->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvVoc->topLevelItem(i);
        const int engine = item->data(0, Qt::UserRole).toInt();
        // A row whose stored index is outside the engine list is not written.
        if (engine < 0 || engine >= engines.size())
            continue;
        // The key is the engine ID. The value is the enabled digit, ";" and the display name, for
        // example the digit for true followed by ";Anna".
        AppConfig->SetStr(engines[engine].ID,
                          BoolToDigit(item->checkState(0) == Qt::Checked) + u';' + item->text(0),
                          section);
    }
}

void TVoicesPage::UpdatePage()
{
    // For example, with 3 rows and the last one selected, Rename and Move Up are enabled but Move
    // Down is not. With no selection, row is -1 and all three are disabled.
    const int row = SelectedRow();
    const int count = lvVoc->topLevelItemCount();
    btnVocRename->setEnabled(row >= 0);
    btnVocUp->setEnabled(row > 0);
    btnVocDown->setEnabled(row >= 0 && row < count - 1);
    btnVocChk->setEnabled(count > 0);
    btnVocUnchk->setEnabled(count > 0);
}

bool TVoicesPage::AllowsSave() const
{
    // Saving is refused only when rows exist and none of them is checked.
    return lvVoc->topLevelItemCount() == 0 || lvVoc->ChkCount() > 0;
}

void TVoicesPage::lvVocItemChecked()
{
    if (!m_filling)
        Q_EMIT Changed();
}

void TVoicesPage::lvVocDblClick()
{
    if (SelectedRow() >= 0)
        btnVocRenameClick();
}

void TVoicesPage::btnVocRenameClick()
{
    // Renaming needs a current item that is also selected.
    QTreeWidgetItem *item = lvVoc->currentItem();
    if (!item || !item->isSelected())
        return;
    QString name = item->text(0);
    if (!InputQueryStr(u"Enter a new name:"_s, name))
        return;
    // The name is the last field of "flag;name": a ";" would cut it when read back.
    if (name.trimmed().isEmpty() || name.contains(u';')) {
        MsgError(u"A voice name cannot be empty or contain \";\"."_s);
        return;
    }
    item->setText(0, name);
}

void TVoicesPage::btnVocUpClick()
{
    Move(-1);
}

void TVoicesPage::btnVocDownClick()
{
    Move(1);
}

void TVoicesPage::Move(int Step)
{
    const int row = SelectedRow();
    const int target = row + Step;
    // Does nothing when no row is selected or when the step would leave the list, such as Move Up
    // on the first row.
    if (row < 0 || target < 0 || target >= lvVoc->topLevelItemCount())
        return;
    lvVoc->Exchange(row, target);
    Q_EMIT Changed();
}

void TVoicesPage::btnVocChkClick()
{
    CheckAll(true);
}

void TVoicesPage::btnVocUnchkClick()
{
    CheckAll(false);
}

void TVoicesPage::CheckAll(bool Checked)
{
    // m_filling is not set, so each row's check change goes through lvVocItemChecked.
    for (int i = 0; i < lvVoc->topLevelItemCount(); ++i)
        lvVoc->topLevelItem(i)->setCheckState(0, Checked ? Qt::Checked : Qt::Unchecked);
}

void TVoicesPage::btnVocRstClick()
{
    if (MsgConfirm(u"Are you sure you want to restore the default voice settings?"_s))
        ResetVoices();
}

int TVoicesPage::SelectedRow() const
{
    QTreeWidgetItem *item = lvVoc->currentItem();
    // Returns the row's top-level index, or -1 when nothing is selected.
    return item && item->isSelected() ? lvVoc->indexOfTopLevelItem(item) : -1;
}

TOptionsPage *MakeVoicesPage(TOptionsHost &Host, QWidget *Parent)
{
    return new TVoicesPage(Host, Parent);
}
