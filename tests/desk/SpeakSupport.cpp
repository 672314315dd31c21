#include "SpeakSupport.h"

#include "AudioClock.h"
#include "NullAudioDevice.h"
#include "Pronunciation.h"
#include "VxApp.h"
#include "VxComboBox.h"
#include "VxConfig.h"

#include <QDir>
#include <QMessageBox>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

orv::audio::SteadyAudioClock &Clock()
{
    static orv::audio::SteadyAudioClock clock;
    return clock;
}

} // namespace

SpeakFixture::SpeakFixture()
{
    mssPron = std::make_unique<QStringList>();
}

SpeakFixture::~SpeakFixture()
{
    destroyWindow();
    mssPron.reset();
}

TfrmMain &SpeakFixture::openWindow(const QStringList &Docs, int DocIdx)
{
    AppConfig->WriteStrings(u"Documents"_s, Docs.isEmpty() ? QStringList { u"-"_s } : Docs);
    AppConfig->SetInt(u"DocIdx"_s, DocIdx, u"Numbers"_s);
    window = std::make_unique<TfrmMain>(
        nullptr, [] { return std::make_unique<orv::audio::NullAudioDevice>(Clock()); });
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
    const TVxSpeech &speech = window->Session().Speech();
    int found = -1;
    for (int i = 0; i < speech.EngineCount(); ++i) {
        if (speech.GetSAPIVersion(i) != Version)
            continue;
        if (found < 0)
            found = i;
        if (Version == sapi5 && speech.Engines().at(i).Name.startsWith(u"English"_s)) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return false;
    window->Session().Voices().setVoiceIndex(found);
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
