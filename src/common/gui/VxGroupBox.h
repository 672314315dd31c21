#pragma once

#include <QGroupBox>

// A group box that carries its enabled state to every control inside it: enabling it enables
// them all again, also those that were disabled on their own before.
class TGroupBox final : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TGroupBox)

public:
    explicit TGroupBox(QWidget *parent = nullptr);
    explicit TGroupBox(const QString &Title, QWidget *parent = nullptr);
    ~TGroupBox() override;

protected:
    void changeEvent(QEvent *event) override;
};
