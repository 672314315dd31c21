#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// An edit with a "..." button that browses for a folder; a chosen folder ends with "/".
class TVxDirEdit final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TVxDirEdit)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    explicit TVxDirEdit(QWidget *parent = nullptr);
    ~TVxDirEdit() override;

    [[nodiscard]] QString Text() const;
    void SetText(const QString &Value);
    [[nodiscard]] QLineEdit *Edit() const { return m_edit; }
    [[nodiscard]] QToolButton *Button() const { return m_button; }

    // The text a confirmed folder choice gives: the folder with one trailing "/".
    [[nodiscard]] static QString FolderText(const QString &Folder);
    // Opens the folder dialog at the current text; a confirmed choice becomes the text.
    void Browse();

Q_SIGNALS:
    // The edit's text changed (by the user or the program).
    void OnChange();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLineEdit *m_edit = nullptr;
    QToolButton *m_button = nullptr;
};
