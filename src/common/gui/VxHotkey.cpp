/*
 * Keeps a process-wide name table that hands out hotkey ids, and connects it to a global-hotkey
 * backend. The table ignores case and counts references. CreateGlobalHotkey takes an atom for the
 * application title plus the shortcut text, uses the atom minus kFirstStringAtom as the id,
 * registers the key with the backend and records the window that owns it. The backend's activated
 * signal looks that window up and posts it a THotkeyEvent. InitGlobalHotkeys must run before any
 * registration, and actions keep their id in a "Tag" property.
 */
#include "VxHotkey.h"

#include "GlobalHotkeys.h"
#include "VxApp.h"
#include "VxLog.h"
#include "VxMsgBox.h"

#include <QAction>
#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QWidget>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// 0x10000 - 0xC000 gives 0x4000 slots; slot s holds atom 0xC000 + s, so the last slot is atom
// 0xFFFF.
constexpr int kAtomSlots = 0x10000 - kFirstStringAtom;

struct TAtomEntry
{
    QString name;
    // The number of references; 0 marks a free slot.
    int count = 0;
};

struct TAtomTable
{
    QMutex lock;
    std::array<TAtomEntry, kAtomSlots> slots {};
    // Keyed by the case-folded name, so lookups ignore case.
    QHash<QString, ATOM> byName;
};

TAtomTable &atomTable()
{
    static TAtomTable table;
    return table;
}

std::unique_ptr<orv::hotkeys::GlobalHotkeys> g_hotkeys;
// Hotkey id to owning window; a destroyed window reads back as null, so its activations are
// dropped.
QHash<int, QPointer<QWidget>> g_hotkeyOwners;

} // namespace

ATOM GlobalAddAtom(const QString &Name)
{
    if (Name.isEmpty())
        return 0;
    TAtomTable &table = atomTable();
    const QMutexLocker locker(&table.lock);
    // "Open" and "OPEN" fold to one key and share an atom; the slot keeps the first spelling.
    const QString key = Name.toCaseFolded();
    if (const auto it = table.byName.constFind(key); it != table.byName.constEnd()) {
        ++table.slots[it.value() - kFirstStringAtom].count;
        return it.value();
    }
    // Slot 0 stays unused: its atom would give the hotkey id 0.
    for (int slot = 1; slot < kAtomSlots; ++slot) {
        if (table.slots[slot].count == 0) {
            table.slots[slot] = { Name, 1 };
            const auto atom = static_cast<ATOM>(kFirstStringAtom + slot);
            table.byName.insert(key, atom);
            return atom;
        }
    }
    // All 16383 usable slots are taken.
    return 0;
}

ATOM GlobalFindAtom(const QString &Name)
{
    TAtomTable &table = atomTable();
    const QMutexLocker locker(&table.lock);
    return table.byName.value(Name.toCaseFolded(), 0);
}

ATOM GlobalDeleteAtom(ATOM Atom)
{
    TAtomTable &table = atomTable();
    const QMutexLocker locker(&table.lock);
    // Atoms up to 0xC000 have no slot in use, so they are returned as they came, as a failure.
    if (Atom <= kFirstStringAtom)
        return Atom;
    TAtomEntry &entry = table.slots[Atom - kFirstStringAtom];
    if (entry.count == 0)
        return Atom;
    if (--entry.count == 0) {
        // Folding the stored first spelling gives the same key it was inserted under.
        table.byName.remove(entry.name.toCaseFolded());
        entry.name.clear();
    }
    return 0;
}

QString GlobalGetAtomName(ATOM Atom)
{
    TAtomTable &table = atomTable();
    const QMutexLocker locker(&table.lock);
    if (Atom <= kFirstStringAtom)
        return QString();
    // A freed slot has a cleared name, so a deleted atom gives an empty string.
    return table.slots[Atom - kFirstStringAtom].name;
}

THotkeyEvent::THotkeyEvent(int Id, int Modifiers, int VirtualKey)
    : QEvent(eventType())
    , m_id(Id)
    , m_modifiers(Modifiers)
    , m_virtualKey(VirtualKey)
{ }

QEvent::Type THotkeyEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

int ShortCutToHotkeyModifiers(TShortCut ShortCut)
{
    int modifiers = 0;
    if (ShortCut & scCtrl)
        modifiers |= MOD_CONTROL;
    if (ShortCut & scAlt)
        modifiers |= MOD_ALT;
    if (ShortCut & scShift)
        modifiers |= MOD_SHIFT;
    return modifiers;
}

void InitGlobalHotkeys()
{
    if (g_hotkeys)
        return;
    g_hotkeys = orv::hotkeys::createGlobalHotkeys();
    const QString reason = g_hotkeys->unavailableReason();
    if (!reason.isEmpty())
        WriteLog(u"Global hotkeys not available: "_s + reason);
    QObject::connect(
        g_hotkeys.get(), &orv::hotkeys::GlobalHotkeys::activated, g_hotkeys.get(),
        [](int id, QKeyCombination keys) {
            QWidget *owner = g_hotkeyOwners.value(id);
            if (!owner)
                return;
            // The pressed keys are turned back into a shortcut to split them into modifier flags
            // and the bare key.
            const TShortCut shortCut = KeySequenceToShortCut(QKeySequence(keys));
            QCoreApplication::postEvent(
                owner,
                new THotkeyEvent(id, ShortCutToHotkeyModifiers(shortCut), shortCut & scKeyMask));
        });
}

void DoneGlobalHotkeys()
{
    // The atom is rebuilt from the id, e.g. id 1 gives 0xC001, and one reference to it is dropped.
    for (auto it = g_hotkeyOwners.cbegin(); it != g_hotkeyOwners.cend(); ++it)
        GlobalDeleteAtom(static_cast<ATOM>(it.key() + kFirstStringAtom));
    g_hotkeyOwners.clear();
    g_hotkeys.reset();
}

int CreateGlobalHotkey(QWidget *Wnd, TShortCut ShortCut)
{
    if (ShortCut == scNone)
        return 0;
    const QString text = ShortCutToText(ShortCut);
    QString error;
    if (!g_hotkeys)
        error = u"hotkeys were not set up"_s;
    else if (!Wnd)
        error = u"no window to receive the hotkey"_s;
    else if (text.isEmpty())
        error = u"the shortcut names no key"_s;
    // The checks above run in order, and only the first error found is kept.
    ATOM atom = 0;
    if (error.isEmpty()) {
        atom = GlobalAddAtom(AppTitle() + text);
        if (atom == 0)
            error = u"the atom table is full"_s;
    }
    // Only used when there is no error; the first atom handed out, 0xC001, gives id 1.
    const int id = atom - kFirstStringAtom;
    // A second registration of the same combination gets the same atom and so the same id; the
    // extra reference it took is dropped below.
    if (error.isEmpty() && g_hotkeyOwners.contains(id))
        error = u"the combination is registered already"_s;
    if (error.isEmpty()
        && !g_hotkeys->registerHotkey(id, ShortCutToKeySequence(ShortCut)[0], &error))
        error = error.isEmpty() ? u"the registration failed"_s : error;
    if (!error.isEmpty()) {
        if (atom != 0)
            GlobalDeleteAtom(atom);
        LogException(u"CreateGlobalHotkey: %1 not registered: %2"_s.arg(text, error));
        return 0;
    }
    g_hotkeyOwners.insert(id, Wnd);
    return id;
}

void DestroyGlobalHotkey(QWidget *Wnd, int Id)
{
    if (Id == 0)
        return;
    const auto it = g_hotkeyOwners.find(Id);
    if (it == g_hotkeyOwners.end() || it.value() != Wnd) {
        LogException(u"DestroyGlobalHotkey: hotkey %1 is not registered for this window"_s.arg(Id));
        return;
    }
    // Erased before unregistering, so the activated handler no longer finds an owner for this id.
    g_hotkeyOwners.erase(it);
    if (g_hotkeys)
        g_hotkeys->unregisterHotkey(Id);
    GlobalDeleteAtom(static_cast<ATOM>(Id + kFirstStringAtom));
}

void RegisterActionHotkey(QAction *Action, QWidget *Form)
{
    QWidget *window = Form ? Form : AppMainWindow();
    // A failed registration stores 0, so ActionHasHotkey reports false.
    SetActionTag(Action, CreateGlobalHotkey(window, KeySequenceToShortCut(Action->shortcut())));
}

void UnregisterActionHotkey(QAction *Action, QWidget *Control)
{
    QWidget *window = Control ? Control : AppMainWindow();
    DestroyGlobalHotkey(window, ActionTag(Action));
    // DestroyGlobalHotkey returns at once for tag 0, so unregistering twice is harmless here.
    SetActionTag(Action, 0);
}

bool ActionHasHotkey(const QAction *Action)
{
    return ActionTag(Action) != 0;
}

int ActionTag(const QAction *Action)
{
    // An action that never had the property gives 0.
    return Action->property("Tag").toInt();
}

void SetActionTag(QAction *Action, int Tag)
{
    Action->setProperty("Tag", Tag);
}
