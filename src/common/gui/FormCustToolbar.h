#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidgetItem;
class TListView;
class TToolbar;

// Lets the user choose which actions a toolbar shows, in which order, with separators, and how
// it shows them. The lists hold a copy of the layout; only OK writes it to the toolbar.
// TToolbar::Customize runs it.
class TfrmCustToolbar final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmCustToolbar)

public:
    explicit TfrmCustToolbar(QWidget *parent = nullptr);
    ~TfrmCustToolbar() override;

    // Takes the toolbar's options and entries, and offers the actions of the window that owns
    // the first action on it.
    void Init(TToolbar *tb);

    // The action an entry stands for; null for a separator.
    [[nodiscard]] static QAction *EntryAction(const QTreeWidgetItem *Item);

    void actAddExecute();
    void actDelExecute();
    void actUpExecute();
    void actDownExecute();
    void actClrExecute();
    void actRstExecute();
    void actOkExecute();
    // Enables the commands from the lists' state.
    void actsUpdate();
    // Refills the available entries from the chosen category.
    void FilterCategory();
    // A drop of Dragged (an entry of lvAll or lvCur) on lvCur before position Target (the
    // list's count: at its end).
    void DropOnCur(QTreeWidgetItem *Dragged, int Target);
    // A drop of Dragged, an entry of lvCur, on lvAll: the entry is removed.
    void DropOnAll(QTreeWidgetItem *Dragged);

    QLabel *Label3 = nullptr;
    QComboBox *cboCategories = nullptr;
    TListView *lvAll = nullptr;
    QLabel *Label4 = nullptr;
    TListView *lvCur = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnDel = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button4 = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *cboTextOpts = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *cboIconOpts = nullptr;
    QAction *actAdd = nullptr;
    QAction *actDel = nullptr;
    QAction *actUp = nullptr;
    QAction *actDown = nullptr;
    QAction *actOk = nullptr;
    QAction *actRst = nullptr;
    QAction *actClr = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Moves the available entry Chosen into lvCur before position Target (a separator stays
    // available too) and chooses the available entry that took its place; the new entry.
    QTreeWidgetItem *TakeFromAll(QTreeWidgetItem *Chosen, int Target);
    // Inserts an entry for Action (null: a separator) into List at Index; returns it.
    QTreeWidgetItem *InsertEntry(TListView *List, int Index, QAction *Action);
    // Selects and focuses the entry at Index clamped to the list; nothing for an empty list.
    static void SelectClamped(TListView *List, int Index);
    // Whether lvCur holds an entry for Action.
    [[nodiscard]] bool InCurrent(const QAction *Action) const;
    // The category an action is listed under.
    [[nodiscard]] static QString CategoryOf(const QAction *Action);
    bool DragEvent(TListView *Target, QEvent *event);

    QPointer<TToolbar> m_tb;
    QList<QPointer<QAction>> m_acts;
    // The row of the entry under the press that began a drag, per list: a drag carries this
    // entry, whatever else is selected when it is dropped.
    int m_pressedAll = -1;
    int m_pressedCur = -1;
};
