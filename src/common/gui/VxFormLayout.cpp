#include "VxFormLayout.h"

#include "VxAssert.h"
#include "VxConfig.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QScreen>
#include <QWidget>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

constexpr char DesignedMark[] = "_vx_designed";
constexpr char FormMarked[] = "_vx_designed_marked";
constexpr char FontColorMark[] = "_vx_font_color";
// Key (case folded) to the text of the value shown, for the keys LoadForm found blank.
constexpr char BlankMark[] = "_vx_blank_keys";
const QString FormInfoKey = u"FormInfo"_s;

void EnsureMarked(QWidget &AForm)
{
    if (!AForm.property(FormMarked).toBool())
        MarkDesignedComponents(AForm);
}

// A property of the object's class by name, the exact spelling first.
QMetaProperty FindProperty(const QObject &Obj, const QString &Name)
{
    const QMetaObject *mo = Obj.metaObject();
    const int exact = mo->indexOfProperty(Name.toLatin1().constData());
    if (exact >= 0)
        return mo->property(exact);
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (QString::fromLatin1(p.name()).compare(Name, Qt::CaseInsensitive) == 0)
            return p;
    }
    return {};
}

enum class TPropKind { None, Int, Float, Str, Color, Font };

TPropKind KindOf(const QMetaProperty &Prop)
{
    if (Prop.isEnumType())
        return Prop.isFlagType() ? TPropKind::None : TPropKind::Int;
    switch (Prop.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return TPropKind::Int;
    case QMetaType::Double:
    case QMetaType::Float:
        return TPropKind::Float;
    case QMetaType::QString:
        return TPropKind::Str;
    case QMetaType::QColor:
        return TPropKind::Color;
    case QMetaType::QFont:
        return TPropKind::Font;
    default:
        return TPropKind::None;
    }
}

// The component and property a key names, or false.
bool ResolveKey(QWidget &AForm, const QString &Key, QObject *&Comp, QMetaProperty &Prop)
{
    const qsizetype dot = Key.indexOf(u'.');
    if (dot < 0)
        return false;
    Comp = FindDesignedComponent(AForm, Key.left(dot));
    if (!Comp)
        return false;
    Prop = FindProperty(*Comp, Key.mid(dot + 1));
    return Prop.isValid() && KindOf(Prop) != TPropKind::None;
}

void LoadProperty(TVxConfig &Config, const QString &Sec, const QString &Key, QObject &Comp,
                  const QMetaProperty &Prop)
{
    if (!Prop.isWritable())
        return;
    switch (KindOf(Prop)) {
    case TPropKind::Int: {
        const int v = Config.GetInt(Key, 0, Sec);
        if (Prop.metaType().id() == QMetaType::Bool)
            Prop.write(&Comp, v != 0);
        else
            Prop.write(&Comp, v);
        break;
    }
    case TPropKind::Float:
        Prop.write(&Comp, Config.GetFloat(Key, 0, Sec));
        break;
    case TPropKind::Str:
        Prop.write(&Comp, Config.GetStr(Key, QString(), Sec));
        break;
    case TPropKind::Color:
        Prop.write(&Comp, ColorToQColor(Config.GetInt(Key, 0, Sec)));
        break;
    case TPropKind::Font: {
        QFont font = Prop.read(&Comp).value<QFont>();
        auto *widget = qobject_cast<QWidget *>(&Comp);
        TColor color = widget ? WidgetFontColor(*widget) : clWindowText;
        LoadFont(Config, Key, font, color, Sec);
        Prop.write(&Comp, font);
        if (widget)
            SetWidgetFontColor(*widget, color);
        break;
    }
    case TPropKind::None:
        break;
    }
}

// The property's value as the typed setters store it.
QString PropertyText(const QObject &Comp, const QMetaProperty &Prop)
{
    const QVariant v = Prop.read(&Comp);
    switch (KindOf(Prop)) {
    case TPropKind::Int:
        return QString::number(v.toInt());
    case TPropKind::Float:
        return FloatToConfigText(v.toDouble());
    case TPropKind::Str:
        return QuoteConfigStr(v.toString());
    case TPropKind::Color:
        return QString::number(QColorToColor(v.value<QColor>()));
    case TPropKind::Font: {
        const auto *widget = qobject_cast<const QWidget *>(&Comp);
        return QuoteConfigStr(
            FontToText(v.value<QFont>(), widget ? WidgetFontColor(*widget) : clWindowText));
    }
    case TPropKind::None:
        break;
    }
    return {};
}

// The bounds as "FormInfo" holds them; null while the window is minimised or maximised.
QString FormInfoText(const QWidget &AForm)
{
    if (AForm.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return {};
    return QStringLiteral("%1;%2;%3;%4")
        .arg(AForm.x())
        .arg(AForm.y())
        .arg(AForm.width())
        .arg(AForm.height());
}

// Bounds stored under other screens, or by hand, are brought onto the screens present, so a
// window is never bigger than all of them together (a huge one takes gigabytes and long seconds
// to paint) and its corner, with the title bar, is on one of them.
QRect ScreensArea()
{
    QRect all;
    for (const QScreen *screen : QGuiApplication::screens())
        all |= screen->availableGeometry();
    return all;
}

QSize OntoScreens(const QSize &Size)
{
    const QRect all = ScreensArea();
    return all.isEmpty() ? Size : Size.boundedTo(all.size());
}

QPoint OntoScreens(const QPoint &Pos, const QSize &Size)
{
    const QScreen *home = nullptr;
    qint64 bestDistance = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        if (area.contains(Pos))
            return Pos;
        // How far the corner is from the area, in 64 bits: stored values may be any integer.
        const qint64 dx = qMax<qint64>(
            0, qMax<qint64>(qint64(area.left()) - Pos.x(), qint64(Pos.x()) - area.right()));
        const qint64 dy = qMax<qint64>(
            0, qMax<qint64>(qint64(area.top()) - Pos.y(), qint64(Pos.y()) - area.bottom()));
        const qint64 distance = dx + dy;
        if (!home || distance < bestDistance) {
            home = screen;
            bestDistance = distance;
        }
    }
    if (!home)
        return Pos;
    const QRect area = home->availableGeometry();
    return { qBound(area.left(), Pos.x(), qMax(area.left(), area.right() + 1 - Size.width())),
             qBound(area.top(), Pos.y(), qMax(area.top(), area.bottom() + 1 - Size.height())) };
}

void LoadFormInfo(TVxConfig &Config, QWidget &AForm, const QString &Sec)
{
    const QString info = Config.ReadString(Sec, FormInfoKey, QString()).trimmed();
    if (info.isEmpty()) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect work = screen->availableGeometry();
        AForm.move((work.width() - AForm.width()) / 2 + work.left(),
                   (work.height() - AForm.height()) / 2 + work.top());
        return;
    }
    const QStringList parts = info.split(u';');
    if (parts.size() < 4)
        return;
    int n[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        n[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            n[i] = 0;
    }
    // Position and size are the measures QWidget pairs: pos()/move() include the frame,
    // size()/resize() do not; saving and loading the same pair keeps a window from drifting.
    const QSize size
        = OntoScreens(QSize(n[2] > 0 ? n[2] : AForm.width(), n[3] > 0 ? n[3] : AForm.height()));
    AForm.move(
        OntoScreens(QPoint(n[0] >= 0 ? n[0] : AForm.x(), n[1] >= 0 ? n[1] : AForm.y()), size));
    AForm.resize(size);
}

// The keys of the form's section; the form is marked on first use.
QStringList FormKeys(TVxConfig &Config, QWidget &AForm)
{
    QStringList keys;
    Config.ReadSection(AForm.objectName(), &keys);
    if (!keys.isEmpty())
        EnsureMarked(AForm);
    return keys;
}

// Calls Apply for every key that names a designed component's property of a kind that
// persists; one bad key never stops the others.
template<typename F> void ForEachPropertyKey(QWidget &AForm, const QStringList &Keys, F Apply)
{
    for (const QString &key : Keys) {
        try {
            if (key.compare(FormInfoKey, Qt::CaseInsensitive) == 0)
                continue;
            QObject *comp = nullptr;
            QMetaProperty prop;
            if (ResolveKey(AForm, key, comp, prop))
                Apply(key, *comp, prop);
        } catch (const std::exception &) {
            continue;
        }
    }
}

} // namespace

void MarkDesignedComponents(QWidget &AForm)
{
    for (QObject *child : AForm.findChildren<QObject *>())
        if (!child->objectName().isEmpty())
            child->setProperty(DesignedMark, true);
    AForm.setProperty(FormMarked, true);
}

QObject *FindDesignedComponent(QWidget &AForm, const QString &Name)
{
    if (Name.isEmpty())
        return nullptr;
    EnsureMarked(AForm);
    for (QObject *child : AForm.findChildren<QObject *>())
        if (child->property(DesignedMark).toBool()
            && child->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return child;
    return nullptr;
}

QString FontToText(const QFont &Font, TColor Color)
{
    int size = Font.pointSize();
    if (size <= 0)
        size = QFontInfo(Font).pointSize();
    return QStringLiteral("%1;%2;%3;%4;%5;%6;%7")
        .arg(Font.family())
        .arg(Color)
        .arg(size)
        .arg(Font.bold() ? 1 : 0)
        .arg(Font.italic() ? 1 : 0)
        .arg(Font.underline() ? 1 : 0)
        .arg(Font.strikeOut() ? 1 : 0);
}

bool TextToFont(const QString &Text, QFont &Font, TColor &Color)
{
    if (Text.trimmed().isEmpty())
        return false;
    const QStringList f = Text.split(u';');
    auto toInt = [](const QString &S, int Default) {
        bool ok = false;
        const int v = S.trimmed().toInt(&ok);
        return ok ? v : Default;
    };
    Font.setFamily(f[0]);
    if (f.size() < 2)
        return true;
    Color = toInt(f[1], 0);
    if (f.size() < 3)
        return true;
    const int size = toInt(f[2], 10);
    if (size > 0)
        Font.setPointSize(size);
    // The style starts empty; only "1" sets a flag, a missing field leaves it off.
    auto flag = [&f](qsizetype Index) { return Index < f.size() && f[Index] == u"1"_s; };
    Font.setBold(flag(3));
    Font.setItalic(flag(4));
    Font.setUnderline(flag(5));
    Font.setStrikeOut(flag(6));
    return true;
}

void SaveFont(TVxConfig &Config, const QString &sKey, const QFont &fntValue, TColor Color,
              const QString &sSec)
{
    Config.SetStr(sKey, FontToText(fntValue, Color), sSec);
}

void LoadFont(TVxConfig &Config, const QString &sKey, QFont &fntValue, TColor &Color,
              const QString &sSec)
{
    if (Config.ValueIsEmpty(sSec, sKey))
        return;
    const QString text = Config.GetStr(sKey, QString(), sSec);
    if (!BandAssert(text.split(u';').size() == 7, u"the stored font has 7 fields"))
        return;
    TextToFont(text, fntValue, Color);
}

TColor WidgetFontColor(const QWidget &Widget)
{
    const QColor current = Widget.palette().color(Widget.foregroundRole());
    const QVariant stored = Widget.property(FontColorMark);
    if (stored.isValid()) {
        const TColor c = stored.toInt();
        if (ColorToQColor(c) == current)
            return c;
    }
    if (!Widget.testAttribute(Qt::WA_SetPalette))
        return clWindowText;
    return QColorToColor(current);
}

void SetWidgetFontColor(QWidget &Widget, TColor Color)
{
    QPalette p = Widget.palette();
    p.setColor(Widget.foregroundRole(), ColorToQColor(Color));
    Widget.setPalette(p);
    Widget.setProperty(FontColorMark, Color);
}

void LoadForm(TVxConfig &Config, QWidget &AForm)
{
    const QString sec = AForm.objectName();
    const QStringList keys = FormKeys(Config, AForm);
    if (keys.isEmpty())
        return;
    QVariantHash blank;
    try {
        if (Config.ValueExists(sec, FormInfoKey)) {
            LoadFormInfo(Config, AForm, sec);
            if (Config.ValueIsEmpty(sec, FormInfoKey))
                blank.insert(FormInfoKey.toCaseFolded(), FormInfoText(AForm));
        }
    } catch (const std::exception &) {
        // A broken bounds value leaves the window where it was.
    }
    ForEachPropertyKey(AForm, keys,
                       [&](const QString &Key, QObject &Comp, const QMetaProperty &Prop) {
                           // An empty key keeps the designed value.
                           if (!Config.ValueIsEmpty(sec, Key))
                               LoadProperty(Config, sec, Key, Comp, Prop);
                           else
                               blank.insert(Key.toCaseFolded(), PropertyText(Comp, Prop));
                       });
    AForm.setProperty(BlankMark, blank);
}

void SaveForm(TVxConfig &Config, QWidget &AForm)
{
    const QString sec = AForm.objectName();
    const QStringList keys = FormKeys(Config, AForm);
    if (keys.isEmpty())
        return;
    // A key found blank stays blank while the form still shows what it had then (the designed
    // value, or the centred bounds): that is no change of the user's, on the first run (whose
    // defaults leave layouts blank) as on any other.
    QVariantHash blank = AForm.property(BlankMark).toHash();
    const auto save = [&](const QString &Key, const QString &Text) {
        const auto found = blank.constFind(Key.toCaseFolded());
        if (found != blank.cend()) {
            if (found->toString() == Text)
                return;
            blank.erase(found);
        }
        Config.WriteString(sec, Key, Text);
    };
    if (Config.ValueExists(sec, FormInfoKey)) {
        if (const QString bounds = FormInfoText(AForm); !bounds.isNull())
            save(FormInfoKey, bounds);
    }
    ForEachPropertyKey(AForm, keys,
                       [&](const QString &Key, QObject &Comp, const QMetaProperty &Prop) {
                           save(Key, PropertyText(Comp, Prop));
                       });
    AForm.setProperty(BlankMark, blank);
}
