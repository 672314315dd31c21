#include "SharedSpeech.h"

#include "VxLog.h"

#include <QEventLoop>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// How long another holder's stopped speech may take to report its end.
constexpr int StopAnswerMs = 5000;

std::unique_ptr<TVxSpeech> g_speech;
int g_holds = 0;
const TSharedSpeech *g_speaker = nullptr;

// Stops the running speech and waits for its end, which its speaker handles.
void stopAndWait()
{
    if (g_speech->Stopped())
        return;
    if (g_speech->Paused())
        g_speech->Resume();
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(g_speech.get(), &TVxSpeech::OnStop, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    g_speech->Stop();
    if (g_speech->Stopped())
        return;
    bound.start(StopAnswerMs);
    loop.exec();
    if (!g_speech->Stopped())
        WriteLog(u"The voice did not report the end of a stopped speech"_s);
}

} // namespace

TSharedSpeech::TSharedSpeech()
{
    if (g_holds++ == 0)
        g_speech = std::make_unique<TVxSpeech>();
}

TSharedSpeech::~TSharedSpeech()
{
    if (g_speaker == this) {
        g_speaker = nullptr;
        if (g_holds > 1) {
            try {
                g_speech->Stop();
            } catch (...) {
                LogCurrentException(nullptr);
            }
        }
    }
    if (--g_holds == 0) {
        try {
            g_speech.reset();
        } catch (...) {
            // Freeing stops and joins the engines; an error there must not end the browser.
            LogCurrentException(nullptr);
        }
    }
}

TVxSpeech &TSharedSpeech::operator*() const
{
    return *g_speech;
}

TVxSpeech *TSharedSpeech::operator->() const
{
    return g_speech.get();
}

void TSharedSpeech::claim()
{
    if (g_speaker && g_speaker != this)
        stopAndWait();
    g_speaker = this;
}

bool TSharedSpeech::isSpeaker() const
{
    return g_speaker == this;
}

TVxSpeech *msMain()
{
    return g_speech.get();
}

void SpeakIfGeneral(const QString &Text)
{
    if (!Text.isEmpty() && g_speech && g_speech->Output() == soGeneral)
        g_speech->Speak(Text);
}
