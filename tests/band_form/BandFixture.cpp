#include "BandFixture.h"

#include "EventPump.h"
#include "Pronunciation.h"
#include "RealVoices.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "WhenModal.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

BandFixture::BandFixture()
{
    QString error;
    if (!InitCommonLibrary(dir.path(), &error))
        ADD_FAILURE() << error.toStdString();
    CreatePronunciationList(*AppConfig);
    browser = orv::com::TComPtr<fake::TBrowser>(new fake::TBrowser(server));
    // Holds the speech object across the windows a test opens, as a second window would.
    hold = std::make_unique<TSharedSpeech>();
}

BandFixture::~BandFixture()
{
    waits.reset();
    form.reset();
    hold.reset();
    browser.Reset();
    FreePronunciationList();
    FinalizeCommonLibrary();
}

TBandForm &BandFixture::open()
{
    form.reset();
    form = std::make_unique<TBandForm>(nullptr);
    form->IE = orv::com::TComPtr<orv::com::IWebBrowser2>::QueryFrom(browser);
    return *form;
}

int BandFixture::voiceOf(TSAPIVersion Version, bool Select)
{
    const int voice = FirstVoiceOf(**hold, Version);
    if (voice >= 0 && Select)
        AppConfig->SetInt(u"VocIdx"_s, voice, u"Numbers"_s);
    return voice;
}

bool BandFixture::isIdle(const TBandForm &Form)
{
    return Form.actTTS->isEnabled() && !Form.actStop->isEnabled() && !Form.isConverting();
}

bool BandFixture::runToIdle(QAction *Action)
{
    // Start and end may both pass within one round of events: the busy state is caught as it
    // is entered.
    bool busy = false;
    QObject watch;
    QObject::connect(form->actStop, &QAction::enabledChanged, &watch,
                     [&busy](bool Enabled) { busy = busy || Enabled; });
    Action->trigger();
    return pumpUntil([&] { return busy && isIdle(*form) && msMain()->Stopped(); });
}

QString BandFixture::useOutputFolder()
{
    const QString folder = dir.filePath(u"Output"_s);
    SetOptStr(u"edtOutDir"_s, folder);
    SetOptChk(u"chkAutoName"_s, true);
    return folder;
}

QStringList BandFixture::outputFiles() const
{
    // Hidden ones too: no name of ours starts with a full stop, and no temporary file stays.
    return QDir(dir.filePath(u"Output"_s)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void BandFixture::acceptBox()
{
    whenModal<QMessageBox>(
        [this](QMessageBox *box) {
            boxes << box->text();
            box->defaultButton() ? box->defaultButton()->click() : box->accept();
        },
        waits.get());
}

void BandFixture::cancelFileDialog()
{
    cancelFileDialogOf(waits.get());
}

void BandFixture::chooseInFileDialog(const QString &FileName)
{
    chooseInFileDialogOf(FileName, waits.get());
}

QString BandFixture::spokenText()
{
    return msMain()->Text().join(u'\n');
}
