#pragma once

#include "VxFormat.h"

#include <QString>

#include <stdexcept>

class QWidget;

inline constexpr int MB_OK = 0x0;
inline constexpr int MB_OKCANCEL = 0x1;
inline constexpr int MB_ABORTRETRYIGNORE = 0x2;
inline constexpr int MB_YESNOCANCEL = 0x3;
inline constexpr int MB_YESNO = 0x4;
inline constexpr int MB_RETRYCANCEL = 0x5;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int MB_ICONQUESTION = 0x20;
inline constexpr int MB_ICONWARNING = 0x30;
inline constexpr int MB_ICONINFORMATION = 0x40;
inline constexpr int MB_DEFBUTTON2 = 0x100;
inline constexpr int MB_DEFBUTTON3 = 0x200;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Raised by the Fmt variants when the format does not fit its arguments.
class EFormatError : public std::invalid_argument
{
public:
    explicit EFormatError(const QString &Fmt);
};

// The window that owns a message or dialog: the active modal dialog, else the active window,
// else the application's main window.
[[nodiscard]] QWidget *DialogOwner();
// The application's main window: its first top-level QMainWindow.
[[nodiscard]] QWidget *AppMainWindow();

// A modal message captioned with the application title. Flags and results are those of the
// system message box; Escape and the close box choose Cancel where there is one. A failure on
// the way answers IDCANCEL, so a failed question counts as a refusal.
int MsgBox(const QString &Text, int Flags);
int MsgInfo(const QString &Text, int Flags);
int MsgError(const QString &Text);
// OK and Cancel with Cancel as the default button; true only for OK.
[[nodiscard]] bool MsgConfirm(const QString &Text);
// IDYES, IDNO or IDCANCEL.
[[nodiscard]] int MsgYesNoCancel(const QString &Text);

[[nodiscard]] QString FormatOrRaise(const QString &Fmt, const QVariantList &Args);

template<typename... A> int MsgErrorFmt(const QString &Fmt, const A &...Args)
{
    return MsgError(FormatOrRaise(Fmt, FormatArgs(Args...)));
}

template<typename... A> [[nodiscard]] bool MsgConfirmFmt(const QString &Fmt, const A &...Args)
{
    return MsgConfirm(FormatOrRaise(Fmt, FormatArgs(Args...)));
}

template<typename... A> [[nodiscard]] int MsgYesNoCancelFmt(const QString &Fmt, const A &...Args)
{
    return MsgYesNoCancel(FormatOrRaise(Fmt, FormatArgs(Args...)));
}
