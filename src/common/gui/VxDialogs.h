#pragma once

#include <QString>
#include <QStringList>

class QFont;

// A modal one-line input box laid out in dialog units of its font. True with Value replaced by
// the edited text on OK; false with Value unchanged otherwise.
bool InputBoxEx(const QString &Caption, const QString &Prompt, QString &Value, int MinWidth,
                int MinHeight);
// InputBoxEx captioned with the application title, at least 320 pixels wide.
bool InputQueryStr(const QString &Prompt, QString &Value);

// File dialogs. Filter is the class library's "Description|pattern;pattern|..." text and
// FilterIndex counts its pairs from 1; empty InitialDir, DefaultExt and Title are left out.
// Each returns true when the user chose; false for Cancel and for a failure, which is logged
// and described in *Error (left empty on Cancel). Chosen names are never shortened. A name
// typed into an open dialog opens as typed when a file has it, otherwise with DefaultExt; a
// save dialog adds DefaultExt to a name without an extension.

// An open dialog for one existing file, or a save dialog that leaves the overwrite question to
// its caller.
bool ExecFileDialog(QString &FileName, bool IsOpen, const QString &InitialDir,
                    const QString &Filter, int FilterIndex, const QString &DefaultExt,
                    const QString &Title, QString *Error = nullptr);
// FileName is the proposed name in and the chosen one out.
bool SaveFileDialog(QString &FileName, const QString &InitialDir, const QString &DefaultExt,
                    const QString &Filter, int FilterIndex, const QString &Title,
                    QString *Error = nullptr);
bool OpenFileDialog(QString &FileName, const QString &InitialDir, const QString &Filter,
                    const QString &DefaultExt, const QString &Title, int FilterIndex,
                    QString *Error = nullptr);
// Several existing files into Files; FilterIndex gives the filter shown first and receives the
// one chosen.
bool OpenFilesDialog(QStringList &Files, int &FilterIndex, const QString &InitialDir,
                     const QString &Filter, const QString &DefaultExt, const QString &Title,
                     QString *Error = nullptr);
// The common body of the open dialogs: FileName starts empty; with Multi, Files receives every
// chosen name, otherwise FileName the one chosen (and Files, when given, just that name).
bool DoOpenFileDialog(QString &FileName, QStringList *Files, int &FilterIndex, bool Multi,
                      const QString &InitialDir, const QString &Filter, const QString &DefaultExt,
                      const QString &Title, QString *Error = nullptr);

// The font dialog showing Font; on OK Font takes the chosen font and the result is true.
bool SelectFontDialog(QFont &Font);
