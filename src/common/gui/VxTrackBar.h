#pragma once

#include <QSlider>

// A horizontal track bar that never takes the focus; a click beside the thumb moves the thumb
// there at once (one step, no repeat) and then raises OnEndTrack.
class TTrackBar final : public QSlider
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTrackBar)
    Q_PROPERTY(int Position READ value WRITE setValue)
    Q_PROPERTY(int Min READ minimum WRITE setMinimum)
    Q_PROPERTY(int Max READ maximum WRITE setMaximum)

public:
    explicit TTrackBar(QWidget *parent = nullptr);
    ~TTrackBar() override;

    // The value a click at X (in this control's coordinates) selects: Min plus the offset into
    // the channel scaled to the range, clamped to Min..Max; the channel's last pixel gives Max.
    // Min when the channel has no width.
    [[nodiscard]] int PositionAt(int X) const;

Q_SIGNALS:
    void OnEndTrack();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    [[nodiscard]] QRect ChannelRect() const;
    [[nodiscard]] QRect ThumbRect() const;
};
