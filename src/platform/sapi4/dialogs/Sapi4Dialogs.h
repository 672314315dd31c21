#pragma once

#include <QDialog>

#include <Sapi4DialogHook.h>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace orv::sapi4 {

// Makes ITTSDialogsW open the dialogs below. Call once at start-up, after the QApplication.
void installEngineDialogs();

// The dialog ITTSDialogsW opens for `kind`, showing what `site` tells about the engine.
class EngineDialogWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineDialogWindow)

public:
    EngineDialogWindow(EngineDialog kind, const QString &title, const EngineDialogSite &site,
                       QWidget *parent = nullptr);

private:
    void addAbout();
    void addGeneral();
    void addLookup(const QString &prompt, const QString &button, bool lexicon);

    const EngineDialogSite &m_site;
    QVBoxLayout *m_layout = nullptr;
    QLineEdit *m_input = nullptr;
    QPlainTextEdit *m_result = nullptr;
};

} // namespace orv::sapi4
