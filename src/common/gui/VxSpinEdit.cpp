/*
 * A number box built from a line edit and two auto-repeating arrow buttons, placed by hand on each
 * resize. Value is kept apart from the text and stays clamped to Min..Max. The buttons step it
 * through SetValue; typed text sets it through TextChanged, which is connected only on the first
 * show, so until then no change raises OnChange.
 */
#include "VxSpinEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

TVxSpinEdit::TVxSpinEdit(QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(u"0"_s, this))
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    m_edit->setContextMenuPolicy(Qt::NoContextMenu);
    m_edit->installEventFilter(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton *b : { m_up, m_down }) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
    setFocusProxy(m_edit);
    resize(50, 21);
}

TVxSpinEdit::~TVxSpinEdit() = default;

// Raising Min above Max drags Max with it, and the value is clamped again: starting from 0..100,
// SetMin(150) leaves 150..150 and a Value of 150.
void TVxSpinEdit::SetMin(int Value)
{
    m_min = Value;
    m_max = std::max(m_max, m_min);
    SetValue(m_value);
}

void TVxSpinEdit::SetMax(int Value)
{
    m_max = Value;
    m_min = std::min(m_min, m_max);
    SetValue(m_value);
}

void TVxSpinEdit::SetValue(int Value)
{
    m_value = std::clamp(Value, m_min, m_max);
    const QString text = QString::number(m_value);
    // The text is only set when it differs, so an unchanged value raises no textChanged.
    if (m_edit->text() != text)
        m_edit->setText(text);
}

// The sum is taken in 64 bits, so a step at the int limits cannot overflow.
void TVxSpinEdit::Step(int Delta)
{
    SetValue(
        static_cast<int>(std::clamp<qint64>(static_cast<qint64>(m_value) + Delta, m_min, m_max)));
}

void TVxSpinEdit::TextChanged(const QString &Text)
{
    bool ok = false;
    const int v = Text.trimmed().toInt(&ok);
    // A text that is no number, such as "" or "-", counts as 0 before clamping. The edit keeps
    // what was typed, so Value can differ from the text shown.
    m_value = std::clamp(ok ? v : 0, m_min, m_max);
    Q_EMIT OnChange();
}

bool TVxSpinEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *ke = static_cast<QKeyEvent *>(event);
        const QString text = ke->text();
        // Only characters are filtered; editing and moving keys pass.
        if (text.size() == 1 && text[0].isPrint() && !(text[0].isDigit() && text[0].unicode() < 128)
            && text[0] != u'-')
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TVxSpinEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int editWidth = width() - UpDownWidth;
    m_edit->setGeometry(0, 0, editWidth, height());
    m_up->setGeometry(editWidth, 0, UpDownWidth, height() / 2);
    // The down button takes the odd pixel: at a height of 21, the up button gets 10 and the down
    // button 11.
    m_down->setGeometry(editWidth, height() / 2, UpDownWidth, height() - height() / 2);
}

void TVxSpinEdit::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_changeHandlerInstalled) {
        m_changeHandlerInstalled = true;
        connect(m_edit, &QLineEdit::textChanged, this, &TVxSpinEdit::TextChanged);
    }
}
