/*
 * Builds the toolbar from a ";"-joined list of action names. SetActions clears the entries it made
 * before, then adds a separator or a tool button for each piece, looking the name up case-folded
 * in the bar's window first and then in other main windows. Actions reads the bar back in the same
 * format. UpdateButtons gives the added buttons the bar's caption style and icon size whenever
 * either changes. The icon option picks one of two image lists whose size becomes the icon size,
 * and the text option maps onto Qt's tool button styles.
 */
#include "VxToolbar.h"

#include "FormCustToolbar.h"
#include "VxImageList.h"
#include "VxLog.h"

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
    // The layout at this moment becomes what a reset restores.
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
    for (QAction *entry : actions()) {
        const auto *button
            = entry->isSeparator() ? nullptr : qobject_cast<QToolButton *>(widgetForAction(entry));
        const QAction *action = button ? button->defaultAction() : nullptr;
        // Separators and buttons without a named action both read as "-", so SetActions rebuilds
        // such a button as a separator.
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
        // Empty names are skipped; of duplicate names the first found is kept.
        if (!key.isEmpty() && !byName.contains(key))
            byName.insert(key, action);
    }
    return byName;
}

// The action of that name in the first scope that has one.
QAction *FindAction(const QList<QHash<QString, QAction *>> &Scopes, const QString &Name)
{
    if (Name.isEmpty())
        return nullptr;
    const QString key = Name.toCaseFolded();
    // The first scope that holds the name wins, so the bar's own window comes first.
    for (const QHash<QString, QAction *> &scope : Scopes)
        if (QAction *a = scope.value(key))
            return a;
    return nullptr;
}

} // namespace

QList<QHash<QString, QAction *>> TToolbar::ActionScopes() const
{
    QList<QHash<QString, QAction *>> scopes { ActionsByName(window()) };
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != window() && qobject_cast<QMainWindow *>(top))
            scopes.append(ActionsByName(top));
    return scopes;
}

QAction *TToolbar::ActionByName(const QString &Name) const
{
    return FindAction(ActionScopes(), Name);
}

bool TToolbar::Customize()
{
    TfrmCustToolbar dialog(window());
    dialog.Init(this);
    return dialog.exec() == QDialog::Accepted;
}

void TToolbar::ClearButtons()
{
    // The QPointer check skips entries already deleted; clear() then drops anything else on the
    // bar.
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
    // An empty layout leaves the bar empty; splitting it would give one empty piece and so a stray
    // button.
    if (Value.isEmpty())
        return;
    QStringList pieces = Value.split(u';');
    // With 1200 pieces, for example, the count is logged and the first 1000 are kept.
    if (pieces.size() > MaxEntries) {
        WriteLog(u"Toolbar %1: %2 entries in its layout, the first %3 are used"_s.arg(
            objectName(), QString::number(pieces.size()), QString::number(MaxEntries)));
        pieces.resize(MaxEntries);
    }
    // The actions are gathered once rather than searched for every piece.
    const QList<QHash<QString, QAction *>> scopes = ActionScopes();
    for (const QString &piece : std::as_const(pieces)) {
        if (piece == u"-"_s) {
            QAction *sep = addSeparator();
            if (QWidget *w = widgetForAction(sep)) {
                // A separator is fixed at 8 pixels along the bar's direction.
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
        // An unknown name still gives a button, with no action, which Actions writes back as "-".
        if (QAction *action = FindAction(scopes, piece))
            button->setDefaultAction(action);
        m_entries.emplace_back(addWidget(button));
    }
    UpdateButtons();
}

void TToolbar::UpdateButtons()
{
    // Runs after each rebuild and on each change of the bar's caption style or icon size.
    for (QAction *entry : actions()) {
        if (auto *button = qobject_cast<QToolButton *>(widgetForAction(entry))) {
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
    // Ignored until InitCustomization has supplied both lists. The icon size follows the chosen
    // list, and the bar's iconSizeChanged signal then updates the buttons.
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
        // Text under the icon and every other style read as toTop.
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
