#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <Sapi4Dialogs.h>
#include <Sapi4Engine.h>
#include <gtest/gtest.h>

using namespace orv::sapi4;
using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<ITTSDialogsW> selectKal()
{
    std::shared_ptr<ITTSEnumW> modes;
    std::shared_ptr<IAudioFile> file;
    std::shared_ptr<ITTSCentralW> central;
    std::shared_ptr<ITTSDialogsW> dialogs;
    if (FAILED(CreateTTSEnum(&modes)) || FAILED(CreateAudioFile(&file)))
        return nullptr;
    TTSMODEINFOW mode;
    quint32 fetched = 0;
    while (modes->Next(1, &mode, &fetched) == S_OK && mode.szModeName != u"Flite Kal"_s) { }
    if (FAILED(modes->Select(mode.gModeID, &central, file))
        || FAILED(QueryInterface<ITTSDialogsW>(central, &dialogs)))
        return nullptr;
    return dialogs;
}

// Opens a dialog through `open` and runs `inspect` on it while it is shown, then closes it.
void whileShown(const std::function<HRESULT()> &open, const std::function<void(QDialog &)> &inspect)
{
    bool seen = false;
    QTimer::singleShot(0, qApp, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        seen = true;
        inspect(*dialog);
        dialog->reject();
    });
    EXPECT_EQ(open(), S_OK);
    EXPECT_TRUE(seen);
}

// Types `input` into the dialog, runs it and returns the result shown.
QString lookUp(QDialog &dialog, const QString &input)
{
    dialog.findChild<QLineEdit *>(u"edtInput"_s)->setText(input);
    dialog.findChild<QPushButton *>(u"btnRun"_s)->click();
    return dialog.findChild<QPlainTextEdit *>(u"memResult"_s)->toPlainText();
}

} // namespace

TEST(EngineDialogs, WithoutTheWidgetHookNothingOpens)
{
    setEngineDialogHook({});
    const auto dialogs = selectKal();
    ASSERT_TRUE(dialogs);
    EXPECT_EQ(dialogs->AboutDlg(0, u"About"_s), E_NOTIMPL);
}

TEST(EngineDialogs, ShowTheEngineOwnInformation)
{
    installEngineDialogs();
    const auto dialogs = selectKal();
    ASSERT_TRUE(dialogs);

    whileShown([&] { return dialogs->AboutDlg(0, u"About the voice"_s); },
               [](QDialog &d) {
                   EXPECT_EQ(d.objectName(), u"dlgEngineAbout"_s);
                   EXPECT_EQ(d.windowTitle(), u"About the voice"_s);
                   QStringList texts;
                   for (const QLabel *l : d.findChildren<QLabel *>())
                       texts << l->text();
                   EXPECT_TRUE(texts.contains(u"Flite Kal"_s)) << texts.join(u'|').toStdString();
                   EXPECT_TRUE(texts.filter(u"flite 2."_s).size() == 1)
                       << texts.join(u'|').toStdString();
               });
    whileShown([&] { return dialogs->GeneralDlg(0, QString()); },
               [](QDialog &d) {
                   EXPECT_EQ(d.windowTitle(), u"Flite Kal Settings"_s);
                   QStringList texts;
                   for (const QLabel *l : d.findChildren<QLabel *>())
                       texts << l->text();
                   EXPECT_TRUE(texts.contains(u"200 words per minute"_s))
                       << texts.join(u'|').toStdString();
               });
    whileShown([&] { return dialogs->LexiconDlg(0, QString()); },
               [](QDialog &d) {
                   EXPECT_TRUE(d.findChild<QLabel *>(u"lblLexicon"_s)->text().contains(u"cmu"_s));
                   EXPECT_EQ(lookUp(d, u"Hello"_s), u"hh ax0 l ow1"_s);
                   EXPECT_FALSE(lookUp(d, u"orvantaphone"_s).isEmpty()) << "letter-to-sound rules";
               });
    whileShown([&] { return dialogs->TranslateDlg(0, QString()); },
               [](QDialog &d) { EXPECT_EQ(lookUp(d, u"$12"_s), u"twelve\ndollars"_s); });
}
