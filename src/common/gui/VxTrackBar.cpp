/*
 * A horizontal slider without keyboard focus, where a left click off the handle jumps straight to
 * the clicked value and emits OnEndTrack; clicks on the handle, and other buttons, keep QSlider's
 * behaviour.
 */
#include "VxTrackBar.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

TTrackBar::TTrackBar(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    setFocusPolicy(Qt::NoFocus);
}

TTrackBar::~TTrackBar() = default;

QRect TTrackBar::ChannelRect() const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
}

QRect TTrackBar::ThumbRect() const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
}

int TTrackBar::PositionAt(int X) const
{
    const QRect channel = ChannelRect();
    // The offsets run from 0 to width - 1, so the channel's last pixel selects Max.
    const qint64 width = channel.width() - 1;
    if (width <= 0)
        return minimum();
    const qint64 range = static_cast<qint64>(maximum()) - minimum();
    // 64-bit, so range times offset cannot overflow. With the groove at left 10, width 101 and
    // range 0 to 200, X 60 gives 50 * 200 / 100 = 100, and X 110 gives 200.
    const qint64 pos = minimum() + (static_cast<qint64>(X) - channel.left()) * range / width;
    return static_cast<int>(std::clamp<qint64>(pos, minimum(), maximum()));
}

void TTrackBar::mousePressEvent(QMouseEvent *event)
{
    const int x = event->position().toPoint().x();
    const QRect thumb = ThumbRect();
    if (event->button() != Qt::LeftButton || (x >= thumb.left() && x <= thumb.right())) {
        QSlider::mousePressEvent(event);
        return;
    }
    event->accept();
    // A groove one pixel wide or less gives no position, so the click changes nothing.
    if (ChannelRect().width() <= 1)
        return;
    setValue(PositionAt(x));
    Q_EMIT OnEndTrack();
}
