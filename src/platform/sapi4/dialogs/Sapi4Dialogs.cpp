/*
 * Builds the Qt dialogs that ITTSDialogsW opens, one layout per EngineDialog kind, filled from
 * what the EngineDialogSite reports about the engine. installEngineDialogs registers a hook that
 * finds the parent widget from a native window ID, then builds the dialog on the stack and runs it
 * modally. The window keeps only a reference to the site; this stays valid because exec returns
 * before the hook does. The Lexicon and Translate kinds share one input, button and result layout,
 * and each click calls the site's pronounce or translate.
 */
#include "Sapi4Dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orv::sapi4 {

namespace {

QString genderText(quint16 gender)
{
    // Any gender value other than male or female is shown as Neutral.
    switch (gender) {
    case GENDER_MALE:
        return EngineDialogWindow::tr("Male");
    case GENDER_FEMALE:
        return EngineDialogWindow::tr("Female");
    default:
        return EngineDialogWindow::tr("Neutral");
    }
}

QString defaultTitle(EngineDialog kind, const QString &modeName)
{
    switch (kind) {
    case EngineDialog::About:
        return EngineDialogWindow::tr("About %1").arg(modeName);
    case EngineDialog::General:
        return EngineDialogWindow::tr("%1 Settings").arg(modeName);
    case EngineDialog::Lexicon:
        return EngineDialogWindow::tr("%1 Lexicon").arg(modeName);
    case EngineDialog::Translate:
        return EngineDialogWindow::tr("%1 Text Normalisation").arg(modeName);
    }
    // Reached only for a kind outside the four handled cases.
    return modeName;
}

// The top-level widget whose native window is `wid`; none when no such window exists (yet).
QWidget *widgetOfWindow(quintptr wid)
{
    // Zero means no parent, so the dialog becomes a window of its own.
    if (wid == 0)
        return nullptr;
    // Only top-level widgets are searched; the native ID of a child window matches nothing, and
    // the dialog then has no parent.
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets) {
        if (w->internalWinId() == WId(wid))
            return w;
    }
    return nullptr;
}

QLabel *valueLabel(const QString &text)
{
    auto *label = new QLabel(text);
    // Selectable so that values such as the mode ID can be copied.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

EngineDialogWindow::EngineDialogWindow(EngineDialog kind, const QString &title,
                                       const EngineDialogSite &site, QWidget *parent)
    : QDialog(parent)
    , m_site(site)
{
    // Indexed by the enumerator's value, so this order has to follow EngineDialog's order.
    static const char *const names[]
        = { "dlgEngineAbout", "dlgEngineGeneral", "dlgEngineLexicon", "dlgEngineTranslate" };
    setObjectName(QString::fromLatin1(names[int(kind)]));
    // An empty title falls back to one built from the mode name, e.g. "About <voice>".
    setWindowTitle(title.isEmpty() ? defaultTitle(kind, site.mode().szModeName) : title);
    m_layout = new QVBoxLayout(this);
    switch (kind) {
    case EngineDialog::About:
        addAbout();
        break;
    case EngineDialog::General:
        addGeneral();
        break;
    case EngineDialog::Lexicon:
        addLookup(tr("Word:"), tr("&Look Up"), true);
        break;
    case EngineDialog::Translate:
        addLookup(tr("Text:"), tr("&Translate"), false);
        break;
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(u"btnsClose"_s);
    // Close emits rejected, which ends the exec loop in the hook.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_layout->addWidget(buttons);
}

void EngineDialogWindow::addAbout()
{
    const TTSMODEINFOW mode = m_site.mode();
    auto *form = new QFormLayout;
    form->addRow(tr("Voice:"), valueLabel(mode.szModeName));
    form->addRow(tr("Product:"), valueLabel(mode.szProductName));
    form->addRow(tr("Engine:"), valueLabel(m_site.engineVersion()));
    form->addRow(tr("Maker:"), valueLabel(mode.szMfgName));
    form->addRow(tr("Mode ID:"), valueLabel(mode.gModeID.toString(QUuid::WithBraces).toUpper()));
    auto *about = valueLabel(tr("Festival Lite, a small run-time speech synthesis engine. "
                                "Copyright (c) 1999-2016 Carnegie Mellon University. "
                                "All rights reserved."));
    about->setWordWrap(true);
    about->setObjectName(u"lblCopyright"_s);
    m_layout->addLayout(form);
    m_layout->addWidget(about);
}

void EngineDialogWindow::addGeneral()
{
    const TTSMODEINFOW mode = m_site.mode();
    auto *form = new QFormLayout;
    form->addRow(tr("Voice:"), valueLabel(mode.szModeName));
    form->addRow(tr("Speaker:"), valueLabel(mode.szSpeaker));
    form->addRow(tr("Gender:"), valueLabel(genderText(mode.wGender)));
    form->addRow(tr("Language:"), valueLabel(tr("English (%1)").arg(mode.Language.szDialect)));
    form->addRow(tr("Style:"), valueLabel(mode.szStyle));
    form->addRow(tr("Sample rate:"), valueLabel(tr("%1 Hz").arg(m_site.sampleRate())));
    form->addRow(tr("Speed:"), valueLabel(tr("%1 words per minute").arg(m_site.speed())));
    form->addRow(tr("Pitch:"), valueLabel(tr("%1 Hz").arg(m_site.pitch())));
    // Shows only the low (left) word as a percentage, using integer division: 0x8000 gives 3276800
    // / 65535 = 50, and 0xFFFF gives 100.
    form->addRow(tr("Volume:"),
                 valueLabel(tr("%1%").arg((m_site.volume() & 0xFFFFu) * 100 / 0xFFFFu)));
    m_layout->addLayout(form);
}

void EngineDialogWindow::addLookup(const QString &prompt, const QString &button, bool lexicon)
{
    // Only the Lexicon kind names its lexicon; Translate shows just the input row.
    if (lexicon) {
        auto *name = valueLabel(tr("Lexicon: %1").arg(m_site.lexiconName()));
        name->setObjectName(u"lblLexicon"_s);
        m_layout->addWidget(name);
    }
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(prompt));
    // m_input and m_result are set only here, so they stay null for About and General; the lambda
    // below, the only code that reads them, is connected only here too.
    m_input = new QLineEdit;
    m_input->setObjectName(u"edtInput"_s);
    row->addWidget(m_input, 1);
    auto *run = new QPushButton(button);
    run->setObjectName(u"btnRun"_s);
    run->setDefault(true);
    row->addWidget(run);
    m_layout->addLayout(row);
    m_result = new QPlainTextEdit;
    m_result->setObjectName(u"memResult"_s);
    m_result->setReadOnly(true);
    m_layout->addWidget(m_result);
    connect(run, &QPushButton::clicked, this, [this, lexicon] {
        const QString input = m_input->text();
        const QStringList out = lexicon ? m_site.pronounce(input) : m_site.translate(input);
        // Pronunciations are joined by spaces on one line; translations are shown one per line.
        m_result->setPlainText(out.join(lexicon ? u" "_s : u"\n"_s));
    });
}

void installEngineDialogs()
{
    setEngineDialogHook([](EngineDialog kind, quintptr hWndParent, const QString &title,
                           const EngineDialogSite &site) -> HRESULT {
        // Stack-allocated; exec blocks in its own event loop until the dialog closes, and the hook
        // returns S_OK however it was closed.
        EngineDialogWindow dialog(kind, title, site, widgetOfWindow(hWndParent));
        dialog.exec();
        return S_OK;
    });
}

} // namespace orv::sapi4
