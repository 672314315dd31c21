#pragma once

#include <QColor>
#include <QLabel>

// A label that looks and acts like a web link: underlined and blue, the hand cursor, a
// different colour while the mouse is over it, and a click opens URL with the desktop's
// handler for that kind of address.
class TVxLinkLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TVxLinkLabel)
    Q_PROPERTY(QString URL READ URL WRITE SetURL)
    Q_PROPERTY(QColor ActiveFontColor READ ActiveFontColor WRITE SetActiveFontColor)
    Q_PROPERTY(QString Caption READ text WRITE setText)

public:
    explicit TVxLinkLabel(QWidget *parent = nullptr);
    explicit TVxLinkLabel(const QString &Caption, QWidget *parent = nullptr);
    ~TVxLinkLabel() override;

    [[nodiscard]] QString URL() const { return m_url; }
    void SetURL(const QString &Value) { m_url = Value; }
    [[nodiscard]] QColor ActiveFontColor() const { return m_activeFontColor; }
    void SetActiveFontColor(const QColor &Value) { m_activeFontColor = Value; }
    [[nodiscard]] QColor FontColor() const;
    void SetFontColor(const QColor &Value);

    // What a click opens: URL as an address, or nothing when URL is blank.
    [[nodiscard]] static QUrl LinkTarget(const QString &Url);

Q_SIGNALS:
    void OnClick();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_url;
    QColor m_inactiveFontColor;
    QColor m_activeFontColor = Qt::red;
};
