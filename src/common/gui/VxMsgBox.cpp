/*
 * Shows modal messages in the style of the system message box. The low four bits of the flags pick
 * the button set, the next four pick the icon, and the next four pick which button is the default.
 * Each button the user can press maps back to its ID result. The helpers in the anonymous
 * namespace translate the flags, MsgBox builds and runs the dialog under the window DialogOwner
 * picks, and the shorter Msg functions only fix the flags. FormatOrRaise turns a failed format
 * into an exception.
 */
#include "VxMsgBox.h"

#include "VxApp.h"
#include "VxLog.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

struct TButton
{
    QMessageBox::StandardButton button;
    int result;
};

// Button sets come in the order they appear on the dialog; any value not listed, MB_OK included,
// gives a single OK.
QList<TButton> buttonsOf(int Flags)
{
    switch (Flags & 0xF) {
    case MB_OKCANCEL:
        return { { QMessageBox::Ok, IDOK }, { QMessageBox::Cancel, IDCANCEL } };
    case MB_ABORTRETRYIGNORE:
        return { { QMessageBox::Abort, IDABORT },
                 { QMessageBox::Retry, IDRETRY },
                 { QMessageBox::Ignore, IDIGNORE } };
    case MB_YESNOCANCEL:
        return { { QMessageBox::Yes, IDYES },
                 { QMessageBox::No, IDNO },
                 { QMessageBox::Cancel, IDCANCEL } };
    case MB_YESNO:
        return { { QMessageBox::Yes, IDYES }, { QMessageBox::No, IDNO } };
    case MB_RETRYCANCEL:
        return { { QMessageBox::Retry, IDRETRY }, { QMessageBox::Cancel, IDCANCEL } };
    default:
        return { { QMessageBox::Ok, IDOK } };
    }
}

QMessageBox::Icon iconOf(int Flags)
{
    switch (Flags & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

EFormatError::EFormatError(const QString &Fmt)
    : std::invalid_argument(
        u"Format '%1' invalid or incompatible with argument"_s.arg(Fmt).toStdString())
{ }

QWidget *DialogOwner()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return AppMainWindow();
}

QWidget *AppMainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(widget))
            return widget;
    }
    return nullptr;
}

int MsgBox(const QString &Text, int Flags)
{
    try {
        QMessageBox box(iconOf(Flags), AppTitle(), Text, QMessageBox::NoButton, DialogOwner());
        // File names and page titles are shown as they stand, never read as markup.
        box.setTextFormat(Qt::PlainText);
        const QList<TButton> buttons = buttonsOf(Flags);
        QList<QPushButton *> pushButtons;
        for (const TButton &button : buttons)
            pushButtons.append(box.addButton(button.button));
        // MB_DEFBUTTON2 (0x100) gives index 1. An index past the buttons there are falls back to
        // the first, so MB_DEFBUTTON3 with OK and Cancel makes OK the default.
        const qsizetype defaultIndex = (Flags & 0xF00) >> 8;
        box.setDefaultButton(
            pushButtons.value(defaultIndex < pushButtons.size() ? defaultIndex : 0));
        // Escape is bound only when the last button is Cancel or OK stands alone;
        // Abort/Retry/Ignore and Yes/No get no escape button here.
        if (buttons.last().result == IDCANCEL || buttons.size() == 1)
            box.setEscapeButton(pushButtons.last());
        box.exec();
        // A dialog left without one of the added buttons gives index -1, which is answered as
        // IDCANCEL.
        const qsizetype chosen
            = pushButtons.indexOf(qobject_cast<QPushButton *>(box.clickedButton()));
        return chosen < 0 ? IDCANCEL : buttons.at(chosen).result;
    } catch (const std::exception &e) {
        LogException(u"MsgBox: "_s + QString::fromStdString(e.what()));
        return IDCANCEL;
    } catch (...) {
        LogException(u"MsgBox"_s);
        return IDCANCEL;
    }
}

int MsgInfo(const QString &Text, int Flags)
{
    return MsgBox(Text, Flags);
}

int MsgError(const QString &Text)
{
    return MsgBox(Text, MB_ICONERROR);
}

bool MsgConfirm(const QString &Text)
{
    // Flags 0x121: OK and Cancel, the question icon, and default index 1, which is Cancel.
    return MsgBox(Text, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK;
}

int MsgYesNoCancel(const QString &Text)
{
    return MsgBox(Text, MB_YESNOCANCEL | MB_ICONQUESTION);
}

QString FormatOrRaise(const QString &Fmt, const QVariantList &Args)
{
    QString text;
    // When TryFormat reports failure, the format itself goes into the exception's message.
    if (!TryFormat(Fmt, Args, text))
        throw EFormatError(Fmt);
    return text;
}
