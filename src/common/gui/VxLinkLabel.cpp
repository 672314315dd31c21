/*
 * Sets up the link look in the constructor and swaps colours on hover by saving the palette's
 * window-text colour on enter and restoring it on leave. A left release inside the label emits
 * OnClick and then opens LinkTarget(URL) with QDesktopServices.
 */
#include "VxLinkLabel.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

TVxLinkLabel::TVxLinkLabel(QWidget *parent)
    : TVxLinkLabel(QString(), parent)
{ }

TVxLinkLabel::TVxLinkLabel(const QString &Caption, QWidget *parent)
    : QLabel(Caption, parent)
{
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    SetFontColor(Qt::blue);
    setCursor(Qt::PointingHandCursor);
}

TVxLinkLabel::~TVxLinkLabel() = default;

QColor TVxLinkLabel::FontColor() const
{
    return palette().color(QPalette::WindowText);
}

void TVxLinkLabel::SetFontColor(const QColor &Value)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Value);
    setPalette(p);
}

QUrl TVxLinkLabel::LinkTarget(const QString &Url)
{
    if (Url.trimmed().isEmpty())
        return {};
    // Handed to the desktop's URL handler as one address, never to a shell.
    const QUrl url(Url, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        return url;
    return QUrl::fromUserInput(Url.trimmed());
}

void TVxLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A release outside the label cancels the click, as it does for a button.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    Q_EMIT OnClick();
    const QUrl target = LinkTarget(m_url);
    if (target.isValid() && !target.isEmpty())
        QDesktopServices::openUrl(target);
}

void TVxLinkLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    m_inactiveFontColor = FontColor();
    SetFontColor(m_activeFontColor);
}

void TVxLinkLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    // A leave without an earlier enter keeps the colour, since the saved colour is still invalid.
    if (m_inactiveFontColor.isValid())
        SetFontColor(m_inactiveFontColor);
}
