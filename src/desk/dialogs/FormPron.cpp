/*
 * Builds the correction dialog and keeps its buttons in step with the two edits: each text change
 * reruns UpdateButtons, which enables the Speak buttons and OK from the trimmed texts. The Speak
 * buttons hand the raw edit text to the opener's speak function, the word with corrections left
 * out and the pronunciation with them. OK closes only when PronunciationFits accepts the
 * pronunciation.
 */
#include "FormPron.h"

#include "GuardedConnect.h"
#include "Pronunciation.h"
#include "VxMsgBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A text that can be one field of a correction record.
bool IsFieldText(const QString &Text)
{
    return !Text.contains(u';');
}

} // namespace

TfrmPron::TfrmPron(TSpeakProc Speak, const QIcon &SpeakIcon, QWidget *parent)
    : QDialog(parent)
    , m_speak(std::move(Speak))
{
    setObjectName(u"frmPron"_s);
    setWindowTitle(u"Pronunciation Correction"_s);
    // These flags replace the dialog's own, leaving a title bar with a close button and the
    // fixed-size hint for Windows.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    const auto edit = [this](QLineEdit *&Edit, const QString &Name, const QString &Hint) {
        Edit = new QLineEdit(this);
        Edit->setObjectName(Name);
        Edit->setToolTip(Hint);
        connect(Edit, &QLineEdit::textChanged, this, &TfrmPron::UpdateButtons);
    };
    const auto speakButton
        = [this, &SpeakIcon](QToolButton *&Button, const QString &Name, void (TfrmPron::*Click)()) {
              Button = new QToolButton(this);
              Button->setObjectName(Name);
              Button->setIcon(SpeakIcon);
              Button->setToolTip(u"Speak"_s);
              Button->setAccessibleName(u"Speak"_s);
              GuardedConnect(Button, &QToolButton::clicked, this, Click);
          };
    edit(edtWord, u"edtWord"_s, u"Inputs the word you want to correct its pronunciation"_s);
    speakButton(btnWord, u"btnWord"_s, &TfrmPron::btnWordClick);
    edit(edtPron, u"edtPron"_s, u"Inputs the new pronunciation of the word above"_s);
    speakButton(btnPron, u"btnPron"_s, &TfrmPron::btnPronClick);

    chkCase = new QCheckBox(u"Case sensitive"_s, this);
    chkCase->setObjectName(u"chkCase"_s);
    chkCase->setToolTip(u"Case sensitive"_s);
    chkCase->setChecked(true);
    chkWhole = new QCheckBox(u"Whole words"_s, this);
    chkWhole->setObjectName(u"chkWhole"_s);
    chkWhole->setToolTip(u"Match words exactly"_s);
    chkWhole->setChecked(true);

    btnOk = new QPushButton(u"Ok"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setToolTip(u"Ok"_s);
    btnOk->setDefault(true);
    GuardedConnect(btnOk, &QPushButton::clicked, this, &TfrmPron::btnOkClick);
    btnCancel = new QPushButton(u"Cancel"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnCancel->setToolTip(u"Cancel"_s);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *wordLabel = new QLabel(u"Word:"_s, this);
    wordLabel->setBuddy(edtWord);
    auto *pronLabel = new QLabel(u"Pronounce As:"_s, this);
    pronLabel->setBuddy(edtPron);
    auto *grid = new QGridLayout(this);
    grid->addWidget(wordLabel, 0, 0, 1, 2);
    grid->addWidget(edtWord, 1, 0);
    grid->addWidget(btnWord, 1, 1);
    grid->addWidget(pronLabel, 2, 0, 1, 2);
    grid->addWidget(edtPron, 3, 0);
    grid->addWidget(btnPron, 3, 1);
    auto *checks = new QHBoxLayout;
    checks->addWidget(chkCase);
    checks->addWidget(chkWhole);
    checks->addStretch();
    grid->addLayout(checks, 4, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 5, 0, 1, 2);
    // The edits get at least 260 pixels, and the fixed size constraint keeps the window at its
    // layout's size.
    grid->setColumnMinimumWidth(0, 260);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Each pair in order is chained, giving a tab order from the word down to Cancel.
    QWidget *order[] = { edtWord, btnWord, edtPron, btnPron, chkCase, chkWhole, btnOk, btnCancel };
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // With both edits empty, the dialog starts with both Speak buttons and OK disabled.
    UpdateButtons();
}

TfrmPron::~TfrmPron() = default;

void TfrmPron::UpdateButtons()
{
    const QString word = Word();
    const QString pron = Pron();
    // Word is trimmed, so a word of only blanks leaves Speak and OK disabled.
    btnWord->setEnabled(!word.isEmpty() && IsFieldText(word));
    btnPron->setEnabled(!pron.isEmpty() && IsFieldText(pron));
    // An empty pronunciation is a correction that deletes the word.
    btnOk->setEnabled(btnWord->isEnabled() && IsFieldText(pron));
}

void TfrmPron::btnOkClick()
{
    // The length check runs on the click, not in UpdateButtons, so a too-long text still enables
    // OK and is refused here with a message.
    if (!PronunciationFits(Pron())) {
        MsgError(PronunciationTooLongText());
        return;
    }
    accept();
}

void TfrmPron::btnWordClick()
{
    // The untrimmed text is spoken, so blanks around the word are passed along too.
    m_speak(edtWord->text(), true);
}

void TfrmPron::btnPronClick()
{
    m_speak(edtPron->text(), false);
}

QString TfrmPron::Word() const
{
    return edtWord->text().trimmed();
}

QString TfrmPron::Pron() const
{
    return edtPron->text().trimmed();
}
