/*
 * Checks how a form's layout is kept in a configuration section: LoadForm reads the FormInfo
 * bounds and "object.Property" keys into the designed controls, and SaveForm writes them back.
 * Each test builds a fresh TTestForm, writes keys into a TVxConfig built with an empty name, then
 * loads, sometimes changes the controls, and saves. Fonts are stored as semicolon-separated fields
 * through SaveFont and LoadFont, with colours in the TColor byte order checked at the end.
 * Expected bounds are computed from the primary screen's work area, and the clamping test needs
 * exactly one screen.
 */
#include "VxFormLayout.h"

#include "VxConfig.h"
#include "VxListView.h"
#include "VxSpinEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The form's object name is set to this, and LoadForm and SaveForm get no other section, so every
// key below lives here.
const QString Sec = u"frmTest"_s;

// A small designed form: named controls made in the constructor.
struct TTestForm
{
    QWidget form;
    QCheckBox *chkTray = new QCheckBox(&form);
    QLineEdit *edtName = new QLineEdit(&form);
    TVxSpinEdit *spnJump = new TVxSpinEdit(&form);
    QLabel *lblInfo = new QLabel(&form);
    QAction *actViewMini = new QAction(&form);

    // Names are set before MarkDesignedComponents runs, so these objects are in the marked set; a
    // child added later is loaded only if marking runs again, as the list view test does and the
    // "runtime" edit does not.
    TTestForm()
    {
        form.setObjectName(Sec);
        chkTray->setObjectName(u"chkTray"_s);
        edtName->setObjectName(u"edtName"_s);
        spnJump->setObjectName(u"spnJump"_s);
        lblInfo->setObjectName(u"lblInfo"_s);
        actViewMini->setObjectName(u"actViewMini"_s);
        actViewMini->setCheckable(true);
        form.resize(300, 200);
        // These designed bounds, 40,50 at 300x200, are what a rejected FormInfo field falls back
        // to.
        form.move(40, 50);
        MarkDesignedComponents(form);
    }
};

struct TFormInfoCase
{
    const char *value;
    QRect expected; // null: centred on the primary screen's work area
};

class FormInfoLoad : public ::testing::TestWithParam<TFormInfoCase>
{
};

} // namespace

// For a null expected value the form is centred at its designed size: on a work area of 1920x1040
// at 0,0 that is (1920-300)/2 = 810 and (1040-200)/2 = 420.
TEST_P(FormInfoLoad, AppliesBounds)
{
    const TFormInfoCase &c = GetParam();
    TVxConfig cfg(QString {});
    cfg.WriteString(Sec, u"FormInfo"_s, QString::fromUtf8(c.value));
    TTestForm t;
    LoadForm(cfg, t.form);
    QRect expected = c.expected;
    if (expected.isNull()) {
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        expected = QRect((work.width() - 300) / 2 + work.left(),
                         (work.height() - 200) / 2 + work.top(), 300, 200);
    }
    EXPECT_EQ(QRect(t.form.pos(), t.form.size()), expected);
}

// Fields are taken one by one: fewer than four fields change nothing; a blank string centres the
// form as an empty one does; a negative position, or a zero or negative width or height, keeps the
// designed value for that field only; text that is not a number reads as 0, which is a valid
// position.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormInfoLoad,
    ::testing::Values(TFormInfoCase { "100;120;400;300", QRect(100, 120, 400, 300) },
                      TFormInfoCase { "", QRect() }, TFormInfoCase { "  ", QRect() },
                      TFormInfoCase { "100;120;400", QRect(40, 50, 300, 200) },
                      TFormInfoCase { "-5;120;400;300", QRect(40, 120, 400, 300) },
                      TFormInfoCase { "100;-1;0;-3", QRect(100, 50, 300, 200) },
                      TFormInfoCase { "x;y;400;300", QRect(0, 0, 400, 300) }));

// Bounds no screen can show (edited by hand, or stored under a larger set of screens) are
// brought onto the screens present, and saved back as they were applied, so they do not come
// back at the next start.
TEST(FormLayout, BoundsBeyondTheScreensAreBroughtOntoThem)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // Every expected rectangle is built from this single work area, so with more screens the
    // clamping target would be unclear.
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    struct
    {
        const char *value;
        QRect expected;
    } const cases[] = {
        { "0;0;100000000;100000000", QRect(work.topLeft(), work.size()) },
        { "2000000000;2000000000;400;300",
          QRect(work.right() + 1 - 400, work.bottom() + 1 - 300, 400, 300) },
        { "2147483647;-1;2147483647;300", QRect(work.left(), 50, work.width(), 300) },
        { "30;2147483647;200;2147483647", QRect(30, work.top(), 200, work.height()) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        TVxConfig cfg(QString {});
        cfg.WriteString(Sec, u"FormInfo"_s, QString::fromUtf8(c.value));
        TTestForm t;
        LoadForm(cfg, t.form);
        EXPECT_EQ(QRect(t.form.pos(), t.form.size()), c.expected);
        // The saved string is compared with the applied rectangle, in x;y;width;height order.
        SaveForm(cfg, t.form);
        EXPECT_EQ(cfg.ReadString(Sec, u"FormInfo"_s, {}),
                  u"%1;%2;%3;%4"_s.arg(c.expected.x())
                      .arg(c.expected.y())
                      .arg(c.expected.width())
                      .arg(c.expected.height()));
    }
}

// Showing the form gives it a window frame, so pos() and geometry() can differ; three load and
// save cycles must still leave the string exactly as written.
TEST(FormLayout, BoundsRoundTripWithoutDrift)
{
    TVxConfig cfg(QString {});
    cfg.WriteString(Sec, u"FormInfo"_s, u"100;120;400;300"_s);
    for (int run = 0; run < 3; ++run) {
        TTestForm t;
        t.form.show();
        LoadForm(cfg, t.form);
        SaveForm(cfg, t.form);
    }
    EXPECT_EQ(cfg.ReadString(Sec, u"FormInfo"_s, {}), u"100;120;400;300"_s);
}

// Without a FormInfo key the designed position stays and saving adds no key; a maximised form
// leaves the stored bounds as they were instead of writing its maximised size.
TEST(FormLayout, BoundsKeptWithoutKeyAndWhileMaximised)
{
    TVxConfig cfg(QString {});
    cfg.WriteString(Sec, u"chkTray.Checked"_s, u"1"_s);
    TTestForm t;
    LoadForm(cfg, t.form);
    EXPECT_EQ(t.form.pos(), QPoint(40, 50));
    SaveForm(cfg, t.form);
    EXPECT_FALSE(cfg.ValueExists(Sec, u"FormInfo"_s));

    cfg.WriteString(Sec, u"FormInfo"_s, u"1;2;3;4"_s);
    t.form.showMaximized();
    SaveForm(cfg, t.form);
    EXPECT_EQ(cfg.ReadString(Sec, u"FormInfo"_s, {}), u"1;2;3;4"_s);
}

// A key found blank (a first run's layout) stays blank while the form shows what it showed then:
// the designed value, the centred bounds. Once changed it is written, also when changed back.
TEST(FormLayout, BlankKeysStayBlankUntilChanged)
{
    TVxConfig cfg(QString {});
    cfg.WriteString(Sec, u"FormInfo"_s, QString());
    cfg.WriteString(Sec, u"chkTray.Checked"_s, QString());
    cfg.WriteString(Sec, u"edtName.Text"_s, u"kept"_s);
    TTestForm t;
    // The edit gets its text before LoadForm; the stored "kept" must still be what the key holds
    // after saving.
    t.edtName->setText(u"designed"_s);
    LoadForm(cfg, t.form);
    SaveForm(cfg, t.form);
    EXPECT_EQ(cfg.ReadString(Sec, u"FormInfo"_s, u"-"_s), QString());
    EXPECT_EQ(cfg.ReadString(Sec, u"chkTray.Checked"_s, u"-"_s), QString());
    EXPECT_EQ(cfg.ReadString(Sec, u"edtName.Text"_s, {}), u"kept"_s);

    // The centred position is read back from the form, so the expected strings need no screen
    // size.
    const QPoint centred = t.form.pos();
    t.form.move(centred + QPoint(7, 9));
    t.chkTray->setChecked(true);
    SaveForm(cfg, t.form);
    EXPECT_EQ(cfg.ReadString(Sec, u"FormInfo"_s, {}),
              u"%1;%2;300;200"_s.arg(centred.x() + 7).arg(centred.y() + 9));
    EXPECT_EQ(cfg.ReadString(Sec, u"chkTray.Checked"_s, {}), u"1"_s);

    t.form.move(centred);
    t.chkTray->setChecked(false);
    SaveForm(cfg, t.form);
    EXPECT_EQ(cfg.ReadString(Sec, u"FormInfo"_s, {}),
              u"%1;%2;300;200"_s.arg(centred.x()).arg(centred.y()));
    // An unchecked box is written as 0, not left blank.
    EXPECT_EQ(cfg.ReadString(Sec, u"chkTray.Checked"_s, {}), u"0"_s);
}

// Key names match object and property without regard to case, and saving writes under the key's
// own spelling.
TEST(FormLayout, PropertiesLoadByKindAndIgnoreUnknowns)
{
    TVxConfig cfg(QString {});
    cfg.WriteString(Sec, u"CHKTRAY.checked"_s, u"1"_s);
    // A value in double quotes is unquoted with its inner spaces kept.
    cfg.WriteString(Sec, u"edtName.Text"_s, u"\"  two spaces\""_s);
    cfg.WriteString(Sec, u"spnJump.Value"_s, u"42"_s);
    // A blank value is not applied, so the label keeps its designed text, and it stays blank on
    // save.
    cfg.WriteString(Sec, u"lblInfo.Text"_s, u""_s);
    // These keys name an unknown object, an unknown property, the sizePolicy property, no property
    // at all, or an object added after marking; load ignores them and save leaves them, which is
    // why the section ends with exactly the ten keys written here.
    cfg.WriteString(Sec, u"nobody.Text"_s, u"x"_s);
    cfg.WriteString(Sec, u"edtName.NoSuchProperty"_s, u"x"_s);
    cfg.WriteString(Sec, u"edtName.sizePolicy"_s, u"7"_s);
    cfg.WriteString(Sec, u"edtName"_s, u"x"_s);
    cfg.WriteString(Sec, u"runtime.Text"_s, u"from file"_s);
    // A QAction's Checked property loads like a widget's.
    cfg.WriteString(Sec, u"actViewMini.Checked"_s, u"1"_s);
    TTestForm t;
    t.lblInfo->setText(u"designed"_s);
    auto *runtime = new QLineEdit(&t.form);
    runtime->setObjectName(u"runtime"_s);
    const QSizePolicy policy = t.edtName->sizePolicy();

    LoadForm(cfg, t.form);
    EXPECT_TRUE(t.chkTray->isChecked());
    EXPECT_EQ(t.edtName->text(), u"  two spaces"_s);
    EXPECT_EQ(t.spnJump->Value(), 42);
    EXPECT_EQ(t.lblInfo->text(), u"designed"_s);
    EXPECT_EQ(t.edtName->sizePolicy(), policy);
    EXPECT_TRUE(runtime->text().isEmpty());
    EXPECT_TRUE(t.actViewMini->isChecked());

    t.chkTray->setChecked(false);
    t.spnJump->SetValue(7);
    SaveForm(cfg, t.form);
    EXPECT_EQ(cfg.ReadString(Sec, u"CHKTRAY.checked"_s, {}), u"0"_s);
    EXPECT_EQ(cfg.ReadString(Sec, u"spnJump.Value"_s, {}), u"7"_s);
    EXPECT_EQ(cfg.ReadString(Sec, u"lblInfo.Text"_s, {}), QString());
    EXPECT_EQ(cfg.ReadString(Sec, u"runtime.Text"_s, {}), u"from file"_s);
    EXPECT_EQ(cfg.ReadString(Sec, u"nobody.Text"_s, {}), u"x"_s);
    QStringList keys;
    cfg.ReadSection(Sec, &keys);
    EXPECT_EQ(keys.size(), 10);
}

// The list view is added after construction, so the form is marked again before its ColumnsInfo
// and CustomSortType keys can load. Its column stored as hidden (=0) gets width 1, yet the stored
// width 80 is written back unchanged.
TEST(FormLayout, EnhancedControlPropertiesPersist)
{
    TVxConfig cfg(QString {});
    cfg.WriteString(Sec, u"lvPron.ColumnsInfo"_s, u"200=1;80=0;119=1"_s);
    cfg.WriteString(Sec, u"lvPron.CustomSortType"_s, u"3"_s);
    TTestForm t;
    auto *lv = new TListView(&t.form);
    lv->setObjectName(u"lvPron"_s);
    lv->setColumnCount(3);
    MarkDesignedComponents(t.form);
    LoadForm(cfg, t.form);
    EXPECT_EQ(lv->columnWidth(1), 1);
    EXPECT_EQ(lv->CustomSortType(), 3);
    SaveForm(cfg, t.form);
    EXPECT_EQ(cfg.ReadString(Sec, u"lvPron.ColumnsInfo"_s, {}), u"200=1;80=0;119=1"_s);
}

// Fields are family;colour;size;bold;italic and two more flags, the last being strike-out, each
// flag as 1 or 0. clWindowText is written as its code -16777208, and Qt::red as 255 because red
// sits in the low byte.
TEST(FontText, SavesExactText)
{
    TVxConfig cfg(QString {});
    QFont f(u"Tahoma"_s, 8);
    f.setBold(true);
    f.setStrikeOut(true);
    SaveFont(cfg, u"Fnt"_s, f, clWindowText, Sec);
    EXPECT_EQ(cfg.ReadString(Sec, u"Fnt"_s, {}), u"Tahoma;-16777208;8;1;0;0;1"_s);
    SaveFont(cfg, u"Fnt"_s, QFont(u"Arial"_s, 12), QColorToColor(Qt::red), Sec);
    EXPECT_EQ(cfg.ReadString(Sec, u"Fnt"_s, {}), u"Arial;255;12;0;0;0;0"_s);
}

struct TFontCase
{
    const char *text;
    const char *family;
    TColor color;
    int size;
    bool bold;
    bool italic;
};

class FontLoad : public ::testing::TestWithParam<TFontCase>
{
};

// The font starts as Start, 9 pt, bold, and the colour as 1234, so each case shows which fields
// were applied.
TEST_P(FontLoad, AppliesFieldsInOrder)
{
    const TFontCase &c = GetParam();
    TVxConfig cfg(QString {});
    cfg.WriteString(Sec, u"Fnt"_s, QString::fromUtf8(c.text));
    QFont f(u"Start"_s, 9);
    f.setBold(true);
    TColor color = 1234;
    LoadFont(cfg, u"Fnt"_s, f, color, Sec);
    EXPECT_EQ(f.family(), QString::fromUtf8(c.family));
    EXPECT_EQ(color, c.color);
    EXPECT_EQ(f.pointSize(), c.size);
    EXPECT_EQ(f.bold(), c.bold);
    EXPECT_EQ(f.italic(), c.italic);
}

// Fields apply in order up to where the string ends: an empty string changes nothing and the
// family alone keeps colour and size; once a size is present bold is cleared even without its own
// field; a non-numeric colour reads as 0 and the non-numeric size here gives 10; "true" does not
// set bold, and fields past the seventh are ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontLoad,
    ::testing::Values(TFontCase { "", "Start", 1234, 9, true, false },
                      TFontCase { "Courier", "Courier", 1234, 9, true, false },
                      TFontCase { "Courier;255", "Courier", 255, 9, true, false },
                      TFontCase { "Courier;255;14", "Courier", 255, 14, false, false },
                      TFontCase { "Courier;x;y;0;1", "Courier", 0, 10, false, true },
                      TFontCase { "Courier;-16777208;11;true;1;0;0;extra", "Courier", clWindowText,
                                  11, false, true }));

// A widget's Font key sets both its font and its foreground palette colour. A blank key stays
// blank until the font changes, then is written with clWindowText's code; a stored clWindowText is
// written back as that code, not as the colour it resolved to.
TEST(FormLayout, WidgetFontColourRoundTrip)
{
    TVxConfig cfg(QString {});
    cfg.WriteString(Sec, u"edtName.Font"_s, u"Courier;255;12;0;0;0;0"_s);
    cfg.WriteString(Sec, u"lblInfo.Font"_s, u""_s);
    TTestForm t;
    LoadForm(cfg, t.form);
    EXPECT_EQ(t.edtName->palette().color(t.edtName->foregroundRole()), QColor(Qt::red));
    EXPECT_EQ(t.edtName->font().pointSize(), 12);
    SaveForm(cfg, t.form);
    EXPECT_EQ(cfg.ReadString(Sec, u"edtName.Font"_s, {}).section(u';', 1, 2), u"255;12"_s);
    EXPECT_EQ(cfg.ReadString(Sec, u"lblInfo.Font"_s, {}), QString());
    t.lblInfo->setFont(QFont(u"Courier"_s, 9));
    SaveForm(cfg, t.form);
    EXPECT_EQ(cfg.ReadString(Sec, u"lblInfo.Font"_s, {}).section(u';', 1, 2), u"-16777208;9"_s);

    cfg.WriteString(Sec, u"edtName.Font"_s, u"Courier;-16777208;12;0;0;0;0"_s);
    LoadForm(cfg, t.form);
    SaveForm(cfg, t.form);
    EXPECT_EQ(cfg.ReadString(Sec, u"edtName.Font"_s, {}).section(u';', 1, 1), u"-16777208"_s);
}

// TColor keeps red in the low byte and blue in the high one, so (0xD8, 0xE4, 0xF8) packs to
// 0xF8E4D8; clWindowText resolves to the application palette's text colour.
TEST(Colors, ClassLibraryByteOrder)
{
    EXPECT_EQ(QColorToColor(QColor(0xD8, 0xE4, 0xF8)), 0xF8E4D8);
    EXPECT_EQ(ColorToQColor(0x0000FF), QColor(Qt::red));
    EXPECT_EQ(ColorToQColor(clWindowText), QGuiApplication::palette().color(QPalette::Text));
}
