/*
 * A folder field: a line edit and a "..." button that resizeEvent lays side by side. The button
 * opens the folder dialog at the edit's text, and a confirmed folder replaces the text, ending in
 * "/". Each text change, typed or set by SetText, is passed on as OnChange.
 */
#include "VxDirEdit.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

TVxDirEdit::TVxDirEdit(QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_button(new QToolButton(this))
{
    m_edit->setObjectName(u"SubEdit"_s);
    m_button->setObjectName(u"SubButton"_s);
    m_button->setText(u"..."_s);
    connect(m_button, &QToolButton::clicked, this, &TVxDirEdit::Browse);
    connect(m_edit, &QLineEdit::textChanged, this, &TVxDirEdit::OnChange);
    // Focus given to the widget goes to the edit.
    setFocusProxy(m_edit);
    resize(200, 21);
}

TVxDirEdit::~TVxDirEdit() = default;

QString TVxDirEdit::Text() const
{
    return m_edit->text();
}

void TVxDirEdit::SetText(const QString &Value)
{
    m_edit->setText(Value);
}

QString TVxDirEdit::FolderText(const QString &Folder)
{
    if (Folder.isEmpty())
        return {};
    // "C:/data" becomes "C:/data/"; "C:/data/" stays as it is.
    return Folder.endsWith(u'/') ? Folder : Folder + u'/';
}

void TVxDirEdit::Browse()
{
    const QString folder = QFileDialog::getExistingDirectory(
        window(), tr("Please select a directory"), Text(), QFileDialog::ShowDirsOnly);
    // Cancel returns an empty name, so the text is kept.
    if (!folder.isEmpty())
        SetText(FolderText(folder));
}

void TVxDirEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int buttonWidth = 21;
    // At the default width of 200, the edit gets 179 pixels and the button the last 21.
    m_edit->setGeometry(0, 0, width() - buttonWidth, height());
    m_button->setGeometry(width() - buttonWidth, 0, buttonWidth, height());
}
