// Writes a text into a WAVE file in a process of its own, for tests comparing what two ways of
// writing make: espeak-ng's audio depends on what the same process spoke before, so each file
// is made by a fresh process.
//   speak_to_file_writer window TEXTFILE FOLDER FAMILY SPEED PITCH FORMAT
//     the main window opens TEXTFILE and writes it into FOLDER with Speak to File, named after
//     the document as the command names it;
//   speak_to_file_writer engine TEXTFILE WAVEFILE FAMILY SPEED PITCH FORMAT
//     the speech component alone, set as the window sets it, writes the text into WAVEFILE.
// FAMILY is 4 or 5 (the first voice of the family, English where there is a choice); SPEED and
// PITCH are steps from the voice's defaults, PITCH for family 4 only; FORMAT is the audio
// format type. Exits 0 when the file was written, 2 when the machine has no voice of the family.
#include "FormMain.h"
#include "Pronunciation.h"
#include "RealVoices.h"
#include "VoiceSettings.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxMainForm.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int NoVoice = 2;

struct TRequest
{
    QString text;
    QString target;
    TSAPIVersion family = sapi5;
    int speed = 0;
    int pitch = 0;
    int format = 0;
};

int Fail(const QString &Message)
{
    std::fprintf(stderr, "%s\n", qPrintable(Message));
    return 1;
}

// The window over a started common library.
int SpeakToFileInWindow(const QString &TextFile, const TRequest &R)
{
    AppConfig->WriteStrings(u"Documents"_s, { TextFile });
    AppConfig->SetInt(u"DocIdx"_s, 0, u"Numbers"_s);
    TfrmMain window(nullptr, PacedNullSoundCard());
    window.show();
    const int voice = FirstVoiceOf(window.Session().Speech(), R.family);
    if (voice < 0)
        return NoVoice;
    TVoiceSettings &voices = window.Session().Voices();
    voices.setVoiceIndex(voice);
    voices.setSpeed(voices.defSpeed() + R.speed);
    if (voices.hasPitch())
        voices.setPitch(voices.defPitch() + R.pitch);
    SetOptStr(u"edtOutDir"_s, R.target);
    SetOptChk(u"chkAutoName"_s, true);
    AppConfig->SetInt(u"cboOutFmt.ItemIndex"_s, 0, u"frmOptions"_s);
    AppConfig->SetInt(u"cboWavFmt5.ItemIndex"_s, R.format - 4, u"frmOptions"_s);
    // A message box would wait for an answer nobody gives: it is the failure it tells.
    QString failure;
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, &window, [&failure] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            failure = box->text();
            box->reject();
        }
    });
    boxes.start(100);
    window.actSpchTTF->trigger();
    while (window.Session().ReadType() != rtNone)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return failure.isEmpty() ? 0 : Fail(failure);
}

int WriteThroughWindow(const QString &TextFile, const TRequest &R)
{
    QTemporaryDir programDir;
    QString error;
    if (!InitCommonLibrary(programDir.path(), &error))
        return Fail(error);
    mssPron = std::make_unique<QStringList>();
    const int rc = SpeakToFileInWindow(TextFile, R);
    mssPron.reset();
    FinalizeCommonLibrary();
    return rc;
}

int WriteThroughEngine(const TRequest &R)
{
    TVxSpeech speech(nullptr, PacedNullSoundCard());
    QString failure;
    QEventLoop done;
    QObject::connect(&speech, &TVxSpeech::OnError, &done,
                     [&failure](QObject *, qint32, const QString &Message) { failure = Message; });
    QObject::connect(&speech, &TVxSpeech::OnStop, &done, &QEventLoop::quit);
    speech.SetOutput(soFile);
    const int voice = FirstVoiceOf(speech, R.family);
    if (voice < 0)
        return NoVoice;
    if (!speech.SelectEngine(voice))
        return Fail(u"the voice could not be selected"_s);
    // What the window sets with its default options.
    speech.SetSAPI4TagsEnabled(true);
    speech.SetSAPI5TagsEnabled(true);
    speech.SetRealTime(1 << 8);
    speech.SetFileName(R.target);
    speech.SetOutputFormat(R.format);
    speech.SetSpeed(quint32(speech.DefSpeed() + R.speed));
    if (R.family == sapi4)
        speech.SetPitch(quint16(speech.DefPitch() + R.pitch));
    speech.Text() = QStringList { R.text };
    QTimer::singleShot(0, &speech, [&speech] { speech.Speak(); });
    done.exec();
    return failure.isEmpty() ? 0 : Fail(failure);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 8)
        return Fail(u"usage: speak_to_file_writer window|engine TEXTFILE TARGET FAMILY SPEED "
                    u"PITCH FORMAT"_s);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    TVxApplication app(argc, argv);
    const QString textFile = QFile::decodeName(argv[2]);
    QFile file(textFile);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(u"cannot read "_s + textFile);
    TRequest request;
    request.text = QString::fromUtf8(file.readAll());
    request.target = QFile::decodeName(argv[3]);
    request.family = QByteArray(argv[4]) == "4" ? sapi4 : sapi5;
    request.speed = QByteArray(argv[5]).toInt();
    request.pitch = QByteArray(argv[6]).toInt();
    request.format = QByteArray(argv[7]).toInt();
    return QByteArray(argv[1]) == "window" ? WriteThroughWindow(textFile, request)
                                           : WriteThroughEngine(request);
}
