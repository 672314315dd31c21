/*
 * Builds the main window for speaking tests. openWindow stores the document list and index in the
 * configuration before creating the window, which opens on them, and openTexts first writes the
 * files. selectVoice and useOutputFolder act on the open window's session and options, so they
 * come after opening.
 */
#include "SpeakSupport.h"

#include "Pronunciation.h"
#include "RealVoices.h"
#include "VxApp.h"
#include "VxComboBox.h"
#include "VxConfig.h"

#include <QDir>
#include <QMessageBox>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

SpeakFixture::SpeakFixture()
{
    mssPron = std::make_unique<QStringList>();
}

SpeakFixture::~SpeakFixture()
{
    // The window is destroyed before the pronunciation list is released.
    destroyWindow();
    mssPron.reset();
}

TfrmMain &SpeakFixture::openWindow(const QStringList &Docs, int DocIdx)
{
    AppConfig->WriteStrings(u"Documents"_s, Docs.isEmpty() ? QStringList { u"-"_s } : Docs);
    AppConfig->SetInt(u"DocIdx"_s, DocIdx, u"Numbers"_s);
    window = std::make_unique<TfrmMain>(nullptr, PacedNullSoundCard());
    // An empty list is stored as a single "-" entry, and the document opened from it is deleted so
    // the window starts with none.
    if (Docs.isEmpty())
        window->Docs().DelDoc(0);
    return *window;
}

TfrmMain &SpeakFixture::openTexts(const QStringList &Names, const QStringList &Texts, int DocIdx)
{
    QStringList docs;
    for (qsizetype i = 0; i < Names.size(); ++i)
        docs.append(writeFile(Names.at(i), Texts.at(i).toUtf8()));
    return openWindow(docs, DocIdx);
}

bool SpeakFixture::selectVoice(TSAPIVersion Version)
{
    const int found = FirstVoiceOf(window->Session().Speech(), Version);
    if (found < 0)
        return false;
    window->Session().Voices().setVoiceIndex(found);
    // False when the session did not keep the chosen index.
    return window->Session().Voices().voiceIndex() == found;
}

QString SpeakFixture::useOutputFolder()
{
    const QString out = path(u"out"_s);
    SetOptStr(u"edtOutDir"_s, out);
    SetOptChk(u"chkAutoName"_s, true);
    return out;
}

void acceptBox(QString *Text)
{
    whenModal<QMessageBox>([Text](QMessageBox *box) {
        if (Text)
            *Text = box->text();
        box->accept();
    });
}
