#pragma once

#include <QCheckBox>

class QGroupBox;

// A check box in a group box's caption line, switching the whole group: it sits beside the
// group (a child of the group's parent), so disabling the group leaves the box usable. The
// group's own caption should be blank spaces the box covers.
class TCaptionCheckBox final : public QCheckBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCaptionCheckBox)

public:
    TCaptionCheckBox(const QString &Name, const QString &Text, QGroupBox &Group);
    ~TCaptionCheckBox() override;

    // The group whose caption line the box sits in.
    [[nodiscard]] QGroupBox *Group() const { return m_group; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Place();

    QGroupBox *m_group = nullptr;
};
