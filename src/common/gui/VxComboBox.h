#pragma once

#include <QComboBox>

// A combo box whose open list is at least as wide as its widest item.
class TComboBox final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TComboBox)
    Q_PROPERTY(int ItemIndex READ currentIndex WRITE setCurrentIndex)
    Q_PROPERTY(QString Text READ currentText WRITE setCurrentText)

public:
    explicit TComboBox(QWidget *parent = nullptr);
    ~TComboBox() override;

    // The widest item's text width plus 8 pixels; 0 without items.
    [[nodiscard]] int DroppedWidth() const;
    void showPopup() override;

Q_SIGNALS:
    // Raised just before the list opens.
    void OnDropDown();
};
