/*
 * Gives tab strips an accessibility tree through a factory installed once: each strip becomes a
 * PageTabList whose children are one PageTab interface per tab. A tab interface is created only
 * when a reader asks for its index. It is registered with QAccessible and cached by index in the
 * strip's interface, which deletes it when the strip's interface goes. A tab interface holds only
 * a guarded strip pointer and an index, and it reads name, state and geometry from the strip on
 * every call, so it describes whatever tab now sits at that index. ReportCurrentTab sends the
 * focus and selection events for a newly current tab.
 */
#include "VxTabStripAccessible.h"

#include "VxHotkeyText.h"
#include "VxTabStrip.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

class TTabAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    TTabAccessible(TTabStrip *Strip, int Index)
        : m_strip(Strip)
        , m_index(Index)
    { }

    [[nodiscard]] int Index() const { return m_index; }

    void *interface_cast(QAccessible::InterfaceType Type) override
    {
        // Only the action interface is offered, for pressing the tab.
        return Type == QAccessible::ActionInterface
            ? static_cast<QAccessibleActionInterface *>(this)
            : nullptr;
    }
    // Fails once the strip is destroyed, or when removals have left the index past the last tab;
    // queries check it first.
    [[nodiscard]] bool isValid() const override { return m_strip && m_index < m_strip->count(); }
    // Has no QObject of its own; the strip is reached through parent().
    [[nodiscard]] QObject *object() const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_strip.data());
    }
    [[nodiscard]] QAccessibleInterface *child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    [[nodiscard]] QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::PageTab; }
    [[nodiscard]] QString text(QAccessible::Text Type) const override
    {
        // Only the name is given: the tab text passed through StripHotkey.
        return isValid() && Type == QAccessible::Name ? StripHotkey(m_strip->tabText(m_index))
                                                      : QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.selected = m_strip->currentIndex() == m_index;
        // Offscreen when the strip is hidden or the tab has scrolled wholly outside the widget.
        const QRect shown = m_strip->tabRect(m_index) & m_strip->rect();
        state.offscreen = !m_strip->isVisible() || shown.isEmpty();
        state.invisible = !m_strip->isVisible();
        state.disabled = !m_strip->isEnabled();
        return state;
    }
    [[nodiscard]] QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect tab = m_strip->tabRect(m_index);
        // Turned into screen coordinates, as accessibility clients expect.
        return { m_strip->mapToGlobal(tab.topLeft()), tab.size() };
    }

    [[nodiscard]] QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString &Name) override
    {
        // Pressing makes the tab current, as a click does.
        if (isValid() && Name == pressAction())
            m_strip->setCurrentIndex(m_index);
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<TTabStrip> m_strip;
    int m_index = 0;
};

class TTabStripAccessible final : public QAccessibleWidget
{
public:
    explicit TTabStripAccessible(TTabStrip *Strip)
        : QAccessibleWidget(Strip, QAccessible::PageTabList)
    { }

    ~TTabStripAccessible() override
    {
        // The child interfaces are registered with QAccessible, so each is removed by its id.
        for (const QAccessible::Id id : std::as_const(m_tabs))
            QAccessible::deleteAccessibleInterface(id);
    }

    TTabStripAccessible(const TTabStripAccessible &) = delete;
    TTabStripAccessible &operator=(const TTabStripAccessible &) = delete;

    // The tabs only; the scroll buttons are there for the mouse alone.
    [[nodiscard]] int childCount() const override { return Strip()->count(); }

    // Made when first asked for, so thousands of tabs cost nothing until a reader looks.
    [[nodiscard]] QAccessibleInterface *child(int Index) const override
    {
        if (Index < 0 || Index >= childCount())
            return nullptr;
        // Reuses the interface registered for this index; otherwise a new one is made and its id
        // cached.
        if (const auto found = m_tabs.constFind(Index); found != m_tabs.cend())
            return QAccessible::accessibleInterface(*found);
        auto *tab = new TTabAccessible(Strip(), Index);
        m_tabs.insert(Index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }

    [[nodiscard]] int indexOfChild(const QAccessibleInterface *Child) const override
    {
        // Role and parent are checked before the downcast, so only this strip's tab interfaces are
        // cast.
        if (!Child || Child->role() != QAccessible::PageTab || Child->parent() != this)
            return -1;
        return static_cast<const TTabAccessible *>(Child)->Index();
    }

    [[nodiscard]] QAccessibleInterface *childAt(int X, int Y) const override
    {
        // tabAt gives -1 off the tabs, and child returns null for it.
        return child(Strip()->tabAt(Strip()->mapFromGlobal(QPoint(X, Y))));
    }

    [[nodiscard]] QString text(QAccessible::Text Type) const override
    {
        // The list takes the current tab's text as its name; with no current tab, tabText gives an
        // empty string.
        if (Type == QAccessible::Name)
            return StripHotkey(Strip()->tabText(Strip()->currentIndex()));
        return QAccessibleWidget::text(Type);
    }

private:
    [[nodiscard]] TTabStrip *Strip() const { return static_cast<TTabStrip *>(widget()); }

    mutable QHash<int, QAccessible::Id> m_tabs;
};

QAccessibleInterface *TabStripAccessibleFactory(const QString &ClassName, QObject *Object)
{
    // The class name is checked first, and the cast then confirms that the object is a strip.
    if (ClassName != u"TTabStrip"_s)
        return nullptr;
    if (auto *strip = qobject_cast<TTabStrip *>(Object))
        return new TTabStripAccessible(strip);
    return nullptr;
}

} // namespace

void InstallTabStripAccessibility()
{
    // A function-local static runs the installation once, on the first call.
    static const bool FactoryInstalled = [] {
        QAccessible::installFactory(&TabStripAccessibleFactory);
        return true;
    }();
    Q_UNUSED(FactoryInstalled)
}

void ReportCurrentTab(TTabStrip *Strip, int Index)
{
    // No events are sent when no accessibility client is active. Focus is reported only while the
    // strip holds focus; selection is always reported.
    if (!QAccessible::isActive())
        return;
    if (Strip->hasFocus()) {
        QAccessibleEvent focus(Strip, QAccessible::Focus);
        focus.setChild(Index);
        QAccessible::updateAccessibility(&focus);
    }
    QAccessibleEvent selection(Strip, QAccessible::Selection);
    selection.setChild(Index);
    QAccessible::updateAccessibility(&selection);
}
