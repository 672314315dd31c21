#pragma once

#include <QPlainTextEdit>

// A plain-text editor whose word wrap also picks its scroll bars: vertical only while
// wrapping, both otherwise.
class TMemo final : public QPlainTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMemo)
    Q_PROPERTY(bool WordWrapEx READ WordWrapEx WRITE SetWordWrapEx)
    Q_PROPERTY(QString Text READ toPlainText WRITE setPlainText)

public:
    explicit TMemo(QWidget *parent = nullptr);
    ~TMemo() override;

    [[nodiscard]] bool WordWrapEx() const;
    void SetWordWrapEx(bool Value);
};
