#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A number box: an edit that accepts digits and "-" only, with an up-down button pair beside
// it. Every change of the text after the control was first shown sets Value (0 for a text
// that is no number) and raises OnChange.
class TVxSpinEdit final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TVxSpinEdit)
    Q_PROPERTY(int Min READ Min WRITE SetMin)
    Q_PROPERTY(int Max READ Max WRITE SetMax)
    Q_PROPERTY(int Value READ Value WRITE SetValue)

public:
    explicit TVxSpinEdit(QWidget *parent = nullptr);
    ~TVxSpinEdit() override;

    [[nodiscard]] int Min() const { return m_min; }
    void SetMin(int Value);
    [[nodiscard]] int Max() const { return m_max; }
    void SetMax(int Value);
    [[nodiscard]] int Value() const { return m_value; }
    // Clamped to Min..Max; the edit shows the new value.
    void SetValue(int Value);

    [[nodiscard]] QLineEdit *Edit() const { return m_edit; }
    [[nodiscard]] QToolButton *UpButton() const { return m_up; }
    [[nodiscard]] QToolButton *DownButton() const { return m_down; }
    // Width of the up-down pair.
    static constexpr int UpDownWidth = 17;

Q_SIGNALS:
    void OnChange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void TextChanged(const QString &Text);
    void Step(int Delta);

    QLineEdit *m_edit = nullptr;
    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
    int m_min = 0;
    int m_max = 100;
    int m_value = 0;
    bool m_changeHandlerInstalled = false;
};
