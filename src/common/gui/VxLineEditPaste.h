#pragma once

#include <QObject>

class QAbstractSpinBox;
class QLineEdit;
class TClipboardText;

// Every line edit of the application, also a spin box's, pastes through the clipboard reader
// that never waits on the clipboard's owner: the Paste keys, the middle button and the context
// menu, whose Paste is enabled from what the reader last learnt. The line edit's own paste and
// standard menu ask the owner and hold the window until it answers or Qt gives up.
class TLineEditPaste final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TLineEditPaste)

public:
    // Goes with Clipboard.
    explicit TLineEditPaste(TClipboardText &Clipboard);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Paste(QLineEdit *Edit, bool Primary);
    // The line edit's menu; with Spin, that of the spin box around it.
    void ShowMenu(QLineEdit *Edit, QAbstractSpinBox *Spin, const QPoint &At);

    TClipboardText &m_clipboard;
};
