#pragma once

#include "OptionsPage.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidgetItem;
class TListView;

// The pronunciation page: the correction records of mssPron as rows in the order they apply,
// edited through TfrmPron, saved to and restored from .prn files, and written back into
// mssPron and section "PronunciationCorrections" when saved.
class TPronPage final : public TOptionsPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPronPage)

public:
    TPronPage(TOptionsHost &Host, QWidget *parent = nullptr);
    ~TPronPage() override;

    void LoadPage() override;
    void SavePage() override;
    void UpdatePage() override;

    // The rows from records "enabled;word;pronunciation;match case;whole word".
    void LoadPronunciations(const QStringList &List);
    // The records of the rows, in row order.
    void SavePronunciations(QStringList &List) const;

    void lvPronItemChecked();
    void lvPronDblClick();
    // The Delete key deletes the selected row, after the question.
    void lvPronKeyDown(int Key);
    void btnPronNewClick();
    void btnPronModClick();
    void btnPronDelClick();
    void btnPronBakClick();
    void btnPronRestoreClick();

    QCheckBox *chkPronEditor = nullptr;
    QLabel *lblPron = nullptr;
    TListView *lvPron = nullptr;
    QPushButton *btnPronNew = nullptr;
    QPushButton *btnPronMod = nullptr;
    QPushButton *btnPronDel = nullptr;
    QPushButton *btnPronBak = nullptr;
    QPushButton *btnPronRestore = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether Modify and Delete act now: the editor is on and a row is selected.
    [[nodiscard]] bool CanEditRow() const;
    [[nodiscard]] QTreeWidgetItem *SelectedRow() const;
    // Opens the entry dialog, preset from Row when given; on OK writes it into Row, or into a
    // new row at the end.
    void EditRow(QTreeWidgetItem *Row);

    TOptionsHost &m_host;
    bool m_filling = false;
};

[[nodiscard]] TOptionsPage *MakePronPage(TOptionsHost &Host, QWidget *Parent);
