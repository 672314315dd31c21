#include "EventPump.h"
#include "FormMain.h"
#include "FormOptions.h"
#include "Notebook.h"
#include "OptionPages.h"
#include "Pronunciation.h"
#include "TempRegistry.h"
#include "VxApp.h"
#include "VxComboBox.h"
#include "VxConfig.h"
#include "VxSpinEdit.h"
#include "WhenModal.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int ReadingMs = 120000;
const QString Counting = u"One. Two. Three."_s;

// The program folder as shipped (config.def included, so every option persists), holding one
// short document, and the main window on the X server.
class OptionsE2E : public testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X server";
        QProcess pactl;
        pactl.start(u"pactl"_s, { u"info"_s });
        if (!pactl.waitForFinished(30000) || pactl.exitCode() != 0)
            GTEST_SKIP() << "needs a PulseAudio server";
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_TEST_DATA_DIR) + u"../../data/config.def"_s,
                                m_dir.filePath(u"config.def"_s)));
        QFile doc(m_dir.filePath(u"Counting.txt"_s));
        ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
        doc.write(Counting.toUtf8());
        doc.close();
        QString error;
        ASSERT_TRUE(InitCommonLibrary(m_dir.path(), &error)) << error.toStdString();
        mssPron = std::make_unique<QStringList>();
        SetOptChk(u"chkGreeting"_s, false);
        AppConfig->WriteStrings(u"Documents"_s, { doc.fileName() });
    }

    void TearDown() override
    {
        window.reset();
        mssPron.reset();
        FinalizeCommonLibrary();
    }

    TfrmMain &show()
    {
        window = std::make_unique<TfrmMain>();
        window->show();
        window->activateWindow();
        EXPECT_TRUE(pumpUntil([this] { return window->isActiveWindow(); }, 10000));
        return *window;
    }

    // Opens Tools > Options and runs Act on the dialog once it is up.
    void withOptions(const std::function<void(TfrmOptions &)> &Act)
    {
        bool opened = false;
        whenModal<TfrmOptions>([&](TfrmOptions *Dlg) {
            opened = true;
            Act(*Dlg);
        });
        window->actToolOptions->trigger();
        EXPECT_TRUE(opened);
    }

    static void choosePage(TfrmOptions &Dlg, const QString &Node)
    {
        for (QTreeWidgetItemIterator it(Dlg.tvMain); *it; ++it)
            if ((*it)->text(0) == Node)
                Dlg.tvMain->setCurrentItem(*it);
    }

    QString path(const QString &Name) const { return m_dir.filePath(Name); }

    std::unique_ptr<TfrmMain> window;

private:
    TempRegistry m_registry;
    QTemporaryDir m_dir;
};

} // namespace

// Tools > Options opens "Preferences" with its eleven pages; WAVE output chosen there (the
// shipped default is MP3) and confirmed with OK makes Speak to File write WAVE at once, and the
// next opening shows it and the sentence count chosen with it.
TEST_F(OptionsE2E, ChosenOptionsTakeEffectAtOnce)
{
    TfrmMain &w = show();

    QStringList nodes;
    withOptions([&](TfrmOptions &Dlg) {
        EXPECT_EQ(Dlg.windowTitle(), u"Preferences"_s);
        for (QTreeWidgetItemIterator it(Dlg.tvMain); *it; ++it)
            nodes.append((*it)->text(0));
        choosePage(Dlg, u"Speech Control"_s);
        Dlg.findChild<TSpchCtrlPage *>()->spnJump->Edit()->setText(u"2"_s);
        choosePage(Dlg, u"Audio Output"_s);
        Dlg.findChild<TAudioPage *>()->cboOutFmt->setCurrentIndex(0);
        // The dialog's idle pass enables OK once its loop waits for events.
        whenReady([&Dlg] { return Dlg.btnOK->isEnabled(); }, [&Dlg] { Dlg.btnOK->click(); },
                  "the Preferences dialog to enable OK", &Dlg, 50);
    });
    EXPECT_EQ(nodes.size(), 11) << nodes.join(u", "_s).toStdString();

    const QString out = path(u"Output"_s);
    SetOptStr(u"edtOutDir"_s, out);
    SetOptChk(u"chkAutoName"_s, true);
    w.actSpchTTF->trigger();
    ASSERT_TRUE(pumpUntil([&w] { return w.Session().ReadType() == rtNone; }, ReadingMs));
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList { u"Counting.wav"_s });
    EXPECT_GT(QFileInfo(out + u"/Counting.wav"_s).size(), 1000);

    withOptions([](TfrmOptions &Dlg) {
        EXPECT_EQ(Dlg.findChild<TSpchCtrlPage *>()->spnJump->Value(), 2);
        EXPECT_EQ(Dlg.findChild<TAudioPage *>()->cboOutFmt->currentIndex(), 0);
        Dlg.Button3->click();
    });
}
