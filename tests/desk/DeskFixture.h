#pragma once

#include "DeskDocuments.h"
#include "DocumentCommands.h"
#include "FormMain.h"
#include "TempRegistry.h"
#include "VoicePanel.h"
#include "VoiceSettings.h"
#include "VxMemo.h"
#include "WhenModal.h"

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A temporary program folder with the common library started over it, and the main window
// built there from a chosen document list.
class DeskFixture
{
public:
    DeskFixture();
    ~DeskFixture();
    DeskFixture(const DeskFixture &) = delete;
    DeskFixture &operator=(const DeskFixture &) = delete;

    // Creates the window with Docs as the stored document list (an empty list opens none).
    TfrmMain &open(const QStringList &Docs, int DocIdx = 0);
    // Destroys the window, so its final state is in the store.
    void destroyWindow();
    // A file in the program folder with Bytes as its content.
    QString writeFile(const QString &Name, const QByteArray &Bytes) const;
    [[nodiscard]] QByteArray readFile(const QString &Name) const;
    [[nodiscard]] QString path(const QString &Name) const { return m_dir.filePath(Name); }
    // A file in the user's documents folder, an empty folder of the fixture's own.
    [[nodiscard]] QString documentsPath(const QString &Name) const
    {
        return m_documents.filePath(Name);
    }

    // Answers the next message boxes in order, one key each: 'y', 'n', 'o' or 'c' clicks Yes,
    // No, OK or Cancel; 'Y' and 'N' type the button's key with SHIFT held. Records each text.
    void answerBoxes(const QString &Keys, QStringList *Texts = nullptr);
    // Cancels the next file dialog, or chooses FileName in it once its folder has been read.
    void cancelFileDialog();
    void chooseInFileDialog(const QString &FileName);

    std::unique_ptr<TfrmMain> window;

private:
    TempRegistry m_registry;
    // Owns the waits for dialogs; they end with the test.
    std::unique_ptr<QObject> m_waits = std::make_unique<QObject>();
    QTemporaryDir m_dir;
    QTemporaryDir m_documents;
};

// The file names of the open documents, in tab order.
[[nodiscard]] QStringList DocNames(const TDeskDocuments &Docs);

// Replaces the editor's text the way typing does, so the document counts as changed.
void typeText(TMemo *Editor, const QString &Text);
