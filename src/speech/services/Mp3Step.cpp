/*
 * Runs WavToMp3 on a thread of its own for each start. The run counter m_run goes up at start and
 * again in collect, so a finished signal from a thread that cancel has already collected finds a
 * different number and is dropped. Collect waits for the thread, frees it and hands back the
 * result.
 */
#include "Mp3Step.h"

#include "VxConfig.h"

#include <QFile>
#include <QThread>

using namespace Qt::StringLiterals;

TMp3Step::TMp3Step(QObject *parent)
    : QObject(parent)
{ }

TMp3Step::~TMp3Step()
{
    (void)cancel();
}

bool TMp3Step::start(const QString &WavFile, const QString &Mp3File)
{
    if (isRunning())
        return false;
    m_cancel = false;
    const QString rate = Mp3SampleRate(GetOptIdx(u"cboKHZ"_s, 0));
    const QString bitrate = Mp3BitRate(GetOptIdx(u"cboKBPS"_s, 0));
    auto result = std::make_shared<TMp3Result>();
    m_result = result;
    // The result is shared with the thread, so it lives on after collect clears m_result. The
    // encoder sees a cancel through the pointer to m_cancel.
    m_thread.reset(QThread::create([this, result, WavFile, Mp3File, rate, bitrate] {
        *result = WavToMp3(WavFile, Mp3File, rate, bitrate, Mp3Mode.toString(),
                           Mp3Quality.toString(), &m_cancel);
        if (result->ok)
            QFile::remove(WavFile);
    }));
    const int run = ++m_run;
    connect(m_thread.get(), &QThread::finished, this, [this, run] {
        if (run == m_run && m_thread)
            Q_EMIT finished(collect());
    });
    m_thread->start();
    return true;
}

bool TMp3Step::isRunning() const
{
    return m_thread != nullptr;
}

TMp3Result TMp3Step::cancel()
{
    if (!m_thread)
        return {};
    m_cancel = true;
    return collect();
}

TMp3Result TMp3Step::collect()
{
    m_thread->wait();
    m_thread.reset();
    ++m_run;
    // Leaves m_result null until the next start makes a new one.
    return *std::exchange(m_result, nullptr);
}
