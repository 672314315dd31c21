/*
 * Builds a private program folder, writes its config.ini from the shipped config.def, starts the
 * program there with a changed environment and optional core pinning, and waits through a
 * TMapWatch for its window. SetIniValue is the text edit behind the settings form of Start. Once
 * the program runs, its pid drives reads of /proc for processor time, resident size and peak,
 * which WaitSettled samples until they hold still. The destructor asks the program to end and
 * kills it if it has not ended within 30 seconds.
 */
#include "DeskProcess.h"

#include "MapWatch.h"
#include "ProcStatus.h"
#include "ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>

#include <sched.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Whole content of /proc/<Pid>/<Name>, or an empty array when the file can not be opened.
QByteArray ProcFile(qint64 Pid, const char *Name)
{
    QFile file(u"/proc/%1/%2"_s.arg(Pid).arg(QLatin1StringView(Name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void SetIniValue(QByteArray &Ini, const TIniSetting &Setting)
{
    const QByteArray header = '[' + Setting.section + "]\r\n";
    const QByteArray line = Setting.key + '=' + Setting.value + "\r\n";
    // Only the first header written exactly as "[section]" with a CRLF ending is found.
    const qsizetype section = Ini.indexOf(header);
    if (section < 0) {
        // Ends an unterminated last line first, so "a=1" becomes "a=1\r\n[S]\r\nk=v\r\n".
        if (!Ini.isEmpty() && !Ini.endsWith('\n'))
            Ini += "\r\n";
        Ini += header + line;
        return;
    }
    const qsizetype body = section + header.size();
    // The section runs up to the next line starting with '['; end lies just past the newline
    // before it, or at the end of the text.
    const qsizetype next = Ini.indexOf("\n[", body);
    const qsizetype end = next < 0 ? Ini.size() : next + 1;
    for (qsizetype at = body; at < end;) {
        const qsizetype lineEnd = std::min(end, Ini.indexOf('\n', at) + 1);
        // A prefix test that includes the '=': key "Vol" matches "Vol=3" but neither "Volume=3"
        // nor "Vol = 3".
        if (Ini.mid(at, Setting.key.size() + 1) == Setting.key + '=') {
            // The old line and its newline give way to the new CRLF-ended line.
            Ini.replace(at, lineEnd - at, line);
            return;
        }
        // With no newline left, indexOf gave -1, so lineEnd came out as 0 and the scan stops.
        if (lineEnd <= at)
            break;
        at = lineEnd;
    }
    // The key is not in the section, so it goes in right after the header.
    Ini.insert(body, line);
}

TDeskProcess::~TDeskProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // SIGTERM first, then SIGKILL only after 30 seconds without an exit, then at most 5 more
    // seconds for the exit.
    m_process.terminate();
    if (!m_process.waitForFinished(30000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

bool TDeskProcess::Start(TMapWatch &Watch, const QString &Program, const QString &Data,
                         const QString &Folder, const QString &Registry,
                         const QList<TIniSetting> &Settings, int Core, int TimeoutMs)
{
    // Applies the settings in list order, so a later one for the same section and key wins; the
    // reference capture holds because Configure runs inside this call.
    return Start(
        Watch, Program, Data, Folder, Registry,
        [&Settings](QByteArray &Ini) {
            for (const TIniSetting &setting : Settings)
                SetIniValue(Ini, setting);
            return true;
        },
        Core, TimeoutMs);
}

bool TDeskProcess::Start(TMapWatch &Watch, const QString &Program, const QString &Data,
                         const QString &Folder, const QString &Registry,
                         const std::function<bool(QByteArray &Ini)> &Configure, int Core,
                         int TimeoutMs)
{
    // Set first, so Folder() names the folder even when a later step fails.
    m_folder = Folder;
    const QString binary = Folder + u'/' + QFileInfo(Program).fileName();
    // QFile::copy does not overwrite, so a program already present in Folder fails the start.
    if (!CopyFolder(Data, Folder) || !QFile::copy(Program, binary))
        return false;
    // Read from the copy of Data in Folder, not from Data itself.
    QFile def(Folder + u"/config.def"_s);
    if (!def.open(QIODevice::ReadOnly))
        return false;
    QByteArray ini = def.readAll();
    if (!Configure(ini))
        return false;
    QFile out(Folder + u"/config.ini"_s);
    // A short write counts as failure; the close below flushes the file before the program can
    // read it.
    if (!out.open(QIODevice::WriteOnly) || out.write(ini) != ini.size())
        return false;
    out.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ORV_REGISTRY_ROOT"_s, Registry);
    const QString runtime = env.value(u"XDG_RUNTIME_DIR"_s);
    // Taken from the inherited runtime folder before XDG_RUNTIME_DIR is replaced below, so the
    // program still reaches the sound server's socket; an existing PULSE_SERVER is kept.
    if (!env.contains(u"PULSE_SERVER"_s) && QFileInfo::exists(runtime + u"/pulse/native"_s))
        env.insert(u"PULSE_SERVER"_s, u"unix:"_s + runtime + u"/pulse/native"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, Folder);
    m_process.setProcessEnvironment(env);
    m_process.setWorkingDirectory(Folder);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    if (Core >= 0) {
        // Set before the program runs, so every thread it makes and every program it starts
        // inherits it.
        m_process.setChildProcessModifier([Core] {
            cpu_set_t cores;
            CPU_ZERO(&cores);
            CPU_SET(Core, &cores);
            if (sched_setaffinity(0, sizeof cores, &cores) != 0)
                _exit(126);
        });
    }
    m_process.start(binary, {});
    // Up to 10 seconds to start; TimeoutMs covers only the wait for the window.
    if (!m_process.waitForStarted(10000))
        return false;
    // m_window is set even on timeout, to 0 then; only a seen map makes Start true.
    const TMapWatch::TMapped mapped = Watch.WaitMapped(m_process.processId(), TimeoutMs);
    m_window = mapped.window;
    return mapped.seenNs > 0;
}

void TDeskProcess::Kill()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

bool TDeskProcess::WaitSettled(int TimeoutMs)
{
    // Samples every 250 ms; four quiet samples in a row, one second, count as settled.
    constexpr int StepMs = 250;
    constexpr int QuietSteps = 4;
    int quiet = 0;
    double cpu = CpuSeconds();
    long rss = RssKb();
    // The loop ends with false as soon as the program is no longer running.
    for (int waited = 0; waited < TimeoutMs && m_process.state() == QProcess::Running;
         waited += StepMs) {
        QThread::msleep(StepMs);
        const double nowCpu = CpuSeconds();
        const long nowRss = RssKb();
        // A clock tick or two is the program's timers and the probes asking it.
        const bool still = nowCpu - cpu <= 0.02 && std::abs(nowRss - rss) < 256;
        // A quiet sample adds at most 0.02 s of processor time and changes resident size by less
        // than 256 kB against the previous sample; any busy sample resets the count. With
        // TimeoutMs 3000 there are at most 12 samples.
        quiet = still ? quiet + 1 : 0;
        if (quiet >= QuietSteps)
            return true;
        cpu = nowCpu;
        rss = nowRss;
    }
    return false;
}

double TDeskProcess::CpuSeconds(bool Children) const
{
    const QByteArray stat = ProcFile(Pid(), "stat");
    // The fields after the command's name, which may hold blanks, in brackets.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // The fields here start at the state, the line's third field, so utime (field 14) is index 11
    // and cstime (field 17) is index 14; fewer than 15 fields, as for an unreadable file, give -1.
    if (fields.size() < 15)
        return -1;
    // utime, stime, cutime, cstime: fields 14 to 17 of the whole line.
    double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    if (Children)
        ticks += fields.at(13).toDouble() + fields.at(14).toDouble();
    // Clock ticks to seconds: 250 ticks at 100 ticks per second give 2.5 s.
    return ticks / double(sysconf(_SC_CLK_TCK));
}

long TDeskProcess::RssKb() const
{
    // The VmRSS entry of /proc/<pid>/status in kB, through StatusKb.
    return StatusKb(QString::number(Pid()), "VmRSS:");
}

long TDeskProcess::PeakKb() const
{
    // The VmHWM entry of the same status file.
    return StatusKb(QString::number(Pid()), "VmHWM:");
}

bool TDeskProcess::ResetPeak()
{
    QFile refs(u"/proc/%1/clear_refs"_s.arg(Pid()));
    // Writing 5 to clear_refs makes the kernel reset the peak resident size to the current one;
    // true only when the one byte was written.
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

bool PressKeys(const QString &Keys)
{
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QProcess::nullDevice());
    // --clearmodifiers has xdotool release any modifier keys held at the time while it sends the
    // keys.
    tool.start(u"xdotool"_s, { u"key"_s, u"--clearmodifiers"_s, Keys });
    // True only for a normal exit with status 0 within 10 seconds.
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit
        && tool.exitCode() == 0;
}
