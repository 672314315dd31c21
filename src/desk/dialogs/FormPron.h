#pragma once

#include <QDialog>
#include <QIcon>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// The entry dialog of one pronunciation correction: the word, what to pronounce instead and
// the two matching options. Each text can be heard at once through the opener's speech.
class TfrmPron final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmPron)

public:
    // Speaks a text; bForceNoPron leaves the corrections in force out.
    using TSpeakProc = std::function<void(const QString &sText, bool bForceNoPron)>;

    TfrmPron(TSpeakProc Speak, const QIcon &SpeakIcon, QWidget *parent = nullptr);
    ~TfrmPron() override;

    // The enabling: a text holding ";" cannot stand in a record, and a word must be there.
    void UpdateButtons();
    // Closes with OK, unless the pronunciation is too long to be meant: the user is told so and
    // the dialog stays.
    void btnOkClick();
    // The word as the engine reads it, untouched by corrections.
    void btnWordClick();
    // The pronunciation with the corrections in force applied.
    void btnPronClick();

    // The two texts as the opener takes them: without leading and trailing blanks.
    [[nodiscard]] QString Word() const;
    [[nodiscard]] QString Pron() const;

    QLineEdit *edtWord = nullptr;
    QToolButton *btnWord = nullptr;
    QLineEdit *edtPron = nullptr;
    QToolButton *btnPron = nullptr;
    QCheckBox *chkCase = nullptr;
    QCheckBox *chkWhole = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    TSpeakProc m_speak;
};
