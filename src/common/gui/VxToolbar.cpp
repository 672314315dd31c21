#include "VxToolbar.h"

#include "FormCustToolbar.h"
#include "VxImageList.h"

#include <QApplication>
#include <QHash>
#include <QMainWindow>
#include <QToolButton>

using namespace Qt::StringLiterals;

TToolbar::TToolbar(QWidget *parent)
    : QToolBar(parent)
{
    connect(this, &QToolBar::toolButtonStyleChanged, this, &TToolbar::UpdateButtons);
    connect(this, &QToolBar::iconSizeChanged, this, &TToolbar::UpdateButtons);
}

TToolbar::~TToolbar() = default;

void TToolbar::InitCustomization(TImageList *imgsLarge, TImageList *imgsSmall)
{
    DefaultActions = Actions();
    m_largeImages = imgsLarge;
    m_smallImages = imgsSmall;
}

QToolButton *TToolbar::Button(int Index) const
{
    const QList<QAction *> entries = actions();
    if (Index < 0 || Index >= entries.size())
        return nullptr;
    return qobject_cast<QToolButton *>(widgetForAction(entries[Index]));
}

QString TToolbar::Actions() const
{
    QStringList names;
    const QList<QAction *> entries = actions();
    for (int i = 0; i < entries.size(); ++i) {
        const QToolButton *button = entries[i]->isSeparator() ? nullptr : Button(i);
        const QAction *action = button ? button->defaultAction() : nullptr;
        names.append(action && !action->objectName().isEmpty() ? action->objectName() : u"-"_s);
    }
    return names.join(u';');
}

namespace {

// A form's actions by case-folded name; of several with one name, the first in the form's order.
QHash<QString, QAction *> ActionsByName(const QWidget *Form)
{
    QHash<QString, QAction *> byName;
    if (!Form)
        return byName;
    for (QAction *action : Form->findChildren<QAction *>()) {
        const QString key = action->objectName().toCaseFolded();
        if (!key.isEmpty() && !byName.contains(key))
            byName.insert(key, action);
    }
    return byName;
}

} // namespace

QAction *TToolbar::FindAction(const QString &Name, const QHash<QString, QAction *> &Own) const
{
    if (Name.isEmpty())
        return nullptr;
    if (QAction *a = Own.value(Name.toCaseFolded()))
        return a;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != window() && qobject_cast<QMainWindow *>(top))
            if (QAction *a = ActionsByName(top).value(Name.toCaseFolded()))
                return a;
    return nullptr;
}

QAction *TToolbar::ActionByName(const QString &Name) const
{
    return FindAction(Name, ActionsByName(window()));
}

bool TToolbar::Customize()
{
    TfrmCustToolbar dialog(window());
    dialog.Init(this);
    return dialog.exec() == QDialog::Accepted;
}

void TToolbar::ClearButtons()
{
    for (const QPointer<QAction> &entry : m_entries) {
        if (entry) {
            removeAction(entry);
            entry->deleteLater();
        }
    }
    m_entries.clear();
    clear();
}

void TToolbar::SetActions(const QString &Value)
{
    ClearButtons();
    if (Value.isEmpty())
        return;
    const QStringList pieces = Value.split(u';');
    // The window's actions are gathered once rather than searched for every piece.
    const QHash<QString, QAction *> own = ActionsByName(window());
    for (const QString &piece : pieces) {
        if (piece == u"-"_s) {
            QAction *sep = addSeparator();
            if (QWidget *w = widgetForAction(sep)) {
                if (orientation() == Qt::Horizontal)
                    w->setFixedWidth(8);
                else
                    w->setFixedHeight(8);
            }
            m_entries.emplace_back(sep);
            continue;
        }
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        if (QAction *action = FindAction(piece, own))
            button->setDefaultAction(action);
        m_entries.emplace_back(addWidget(button));
    }
    UpdateButtons();
}

void TToolbar::UpdateButtons()
{
    for (int i = 0; i < actions().size(); ++i) {
        if (QToolButton *button = Button(i)) {
            button->setToolButtonStyle(toolButtonStyle());
            button->setIconSize(iconSize());
        }
    }
}

TToolbar::TIconOpt TToolbar::IconOpt() const
{
    return m_images != m_largeImages ? ioSmall : ioLarge;
}

void TToolbar::SetIconOpt(TIconOpt Value)
{
    if (!m_largeImages || !m_smallImages)
        return;
    m_images = Value == ioSmall ? m_smallImages : m_largeImages;
    setIconSize(QSize(m_images->Width(), m_images->Height()));
}

TToolbar::TTextOpt TToolbar::TextOpt() const
{
    switch (toolButtonStyle()) {
    case Qt::ToolButtonIconOnly:
        return toNone;
    case Qt::ToolButtonTextBesideIcon:
        return toRight;
    default:
        return toTop;
    }
}

void TToolbar::SetTextOpt(TTextOpt Value)
{
    switch (Value) {
    case toNone:
        setToolButtonStyle(Qt::ToolButtonIconOnly);
        break;
    case toRight:
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        break;
    default:
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        break;
    }
}
