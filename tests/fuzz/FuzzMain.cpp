// A bounded, seeded mutation run over the readers of outside data, built with the address
// and undefined-behaviour sanitizers. g++ has no libFuzzer, so this loop stands in for it:
// each target's seeds are run as they are, then mutated inputs for a fixed number of
// iterations. An input that crashes, trips a sanitizer or runs past the time-out is written
// to the crash folder, to be replayed with --replay and kept as a regression case.
#include "FuzzTarget.h"
#include "Mutator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// What runs now, for the reports of a dying run. Written before each input.
struct TCurrentInput
{
    // Set once per target; data is replaced before each input.
    std::string target;
    std::string crashFile;
    QByteArray data;
};
// Global because the sanitizer callback and the watchdog thread take no arguments and still have
// to report the input.
TCurrentInput currentInput;

// Uses only C stdio and flushes stderr, since each caller ends the process right after and abort
// does not flush buffered output.
void saveCurrentInput(const char *why)
{
    if (std::FILE *file = std::fopen(currentInput.crashFile.c_str(), "wb")) {
        std::fwrite(currentInput.data.constData(), 1, std::size_t(currentInput.data.size()), file);
        std::fclose(file);
    }
    std::fprintf(stderr,
                 "\nFUZZ: %s in target %s; the input (%lld bytes) is in %s\n"
                 "FUZZ: replay it with --target %s --replay %s\n",
                 why, currentInput.target.c_str(), static_cast<long long>(currentInput.data.size()),
                 currentInput.crashFile.c_str(), currentInput.target.c_str(),
                 currentInput.crashFile.c_str());
    std::fflush(stderr);
}

#if defined(__SANITIZE_ADDRESS__)
// Registered in main; the address sanitizer calls it after its report, before the process dies.
void onSanitizerDeath()
{
    saveCurrentInput("a sanitizer report");
}
#endif

// Ends the run when one input takes longer than the time-out: a hang is a fault too.
class TWatchdog final
{
public:
    // m_thread is declared last, so it starts only after the mutex, condition variable and flags
    // that watch() reads have been constructed.
    explicit TWatchdog(std::chrono::seconds limit)
        : m_limit(limit)
        , m_thread([this] { watch(); })
    { }

    // Sets m_stop under the lock and wakes the thread so watch() leaves its loop; the join has to
    // finish before the members it uses are destroyed.
    ~TWatchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // Bumping m_generation tells a watcher still timing the previous input to restart its wait for
    // this one.
    void started()
    {
        const std::lock_guard lock(m_mutex);
        ++m_generation;
        m_running = true;
        m_changed.notify_all();
    }

    // No notify: the watcher's predicate finds m_running false at its timeout at the latest, or
    // the next started() wakes it.
    void finished()
    {
        const std::lock_guard lock(m_mutex);
        m_running = false;
    }

private:
    // Idles while no input runs; otherwise waits up to m_limit for a stop, a new generation or the
    // input's end. wait_for returns false only when none of these came in time, and then the input
    // is saved and the run aborted.
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            if (!m_running) {
                m_changed.wait(lock);
                continue;
            }
            // Identifies the input being timed, so a new input started during the wait is not
            // blamed for the old one's time.
            const unsigned long long generation = m_generation;
            if (!m_changed.wait_for(lock, m_limit, [&] {
                    return m_stop || m_generation != generation || !m_running;
                })) {
                saveCurrentInput("an input ran past the time-out");
                std::abort();
            }
        }
    }

    std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    unsigned long long m_generation = 0;
    bool m_running = false;
    bool m_stop = false;
    std::thread m_thread;
};

// Gathers every file below folder, recursively, whose name ends in one of extensions, ignoring
// case (any file when extensions is empty), and skips files longer than maxLength; a missing
// folder gives an empty list.
QList<QByteArray> filesIn(const QString &folder, const QStringList &extensions, qsizetype maxLength)
{
    QList<QByteArray> found;
    QStringList names;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names += it.next();
    names.sort(); // a fixed order keeps the run the same on every machine
    for (const QString &name : std::as_const(names)) {
        const bool wanted = extensions.isEmpty()
            || std::any_of(extensions.begin(), extensions.end(), [&](const QString &extension) {
                                return name.endsWith(extension, Qt::CaseInsensitive);
                            });
        QFile file(name);
        if (wanted && file.size() <= maxLength && file.open(QIODevice::ReadOnly))
            found += file.readAll();
    }
    return found;
}

struct TRunSettings
{
    unsigned seed = 1;
    // Mutants per target before a target's cost divides them.
    long long iterations = 0;
    qsizetype maxLength = 0;
    QString corpusDir;
    QString dataDir;
    QString crashDir;
};

void runInput(const TFuzzTarget &target, const QByteArray &input, TWatchdog &watchdog)
{
    // Stored before the watchdog starts, so a report from the watchdog, a sanitizer or FuzzExpect
    // saves exactly this input.
    currentInput.data = input;
    watchdog.started();
    target.run(input);
    watchdog.finished();
}

void fuzzTarget(const TFuzzTarget &target, const TRunSettings &settings, TWatchdog &watchdog)
{
    // A target's own limit can only raise the run's: with the default 65536, the mail target gets
    // 262144.
    const qsizetype maxLength = std::max(target.maxLength, settings.maxLength);
    QList<QByteArray> corpus = target.seeds;
    // A target's corpus files are looked for in a subfolder named after it.
    corpus += filesIn(QDir(settings.corpusDir).filePath(target.name), {}, maxLength);
    if (!target.seedFileExtensions.isEmpty())
        corpus += filesIn(settings.dataDir, target.seedFileExtensions, maxLength);

    QElapsedTimer timer;
    timer.start();
    // Every seed runs once, unmutated, before any mutant.
    for (const QByteArray &seed : std::as_const(corpus))
        runInput(target, seed, watchdog);

    // Mutants are drawn from the seeds and from recent mutants, so mutations stack.
    TMutator mutator(settings.seed ^ unsigned(qHash(target.name)), maxLength);
    QList<QByteArray> recent;
    constexpr qsizetype recentCount = 64;
    qsizetype longest = 0;
    // The cost divides the mutants: 2000 iterations at cost 4 give 500; a cost of 0 counts as 1.
    const long long iterations = settings.iterations / std::max(target.cost, 1);
    // An empty corpus runs no mutants, since there is nothing to mutate.
    for (long long i = 0; i < iterations && !corpus.isEmpty(); ++i) {
        const bool fromRecent = !recent.isEmpty() && mutator.pick(2) == 0;
        const QList<QByteArray> &pool = fromRecent ? recent : corpus;
        const QByteArray input
            = mutator.mutate(pool[qsizetype(mutator.pick(std::size_t(pool.size())))], corpus);
        longest = std::max(longest, input.size());
        runInput(target, input, watchdog);
        // recent fills up to 64, then a randomly picked slot is replaced, keeping a shifting
        // sample of the latest mutants.
        if (recent.size() < recentCount)
            recent += input;
        else
            recent[qsizetype(mutator.pick(recentCount))] = input;
    }
    std::printf("%-14s %4lld seeds, %7lld mutants (longest %lld bytes) in %.1f s\n",
                target.name.toUtf8().constData(), static_cast<long long>(corpus.size()), iterations,
                static_cast<long long>(longest), double(timer.elapsed()) / 1000.0);
    std::fflush(stdout);
}

} // namespace

// Called by targets when a promise fails: saves the current input with the promise as its reason,
// then aborts.
void FuzzExpect(bool holds, const char *promise)
{
    if (holds)
        return;
    saveCurrentInput(promise);
    std::abort();
}

int main(int argc, char **argv)
{
    // Test mode keeps standard-path writes by the code under test out of the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Seeded mutation run over the readers of outside data"_s);
    parser.addHelpOption();
    const QCommandLineOption targetOption(u"target"_s, u"Run only this target (repeatable)"_s,
                                          u"name"_s);
    const QCommandLineOption iterationsOption(u"iterations"_s, u"Mutants per target"_s, u"n"_s,
                                              u"2000"_s);
    const QCommandLineOption seedOption(u"seed"_s, u"Random seed"_s, u"n"_s, u"1"_s);
    const QCommandLineOption maxLengthOption(u"max-length"_s, u"Longest input in bytes"_s, u"n"_s,
                                             u"65536"_s);
    const QCommandLineOption timeoutOption(u"timeout"_s, u"Seconds one input may take"_s, u"s"_s,
                                           u"30"_s);
    const QCommandLineOption crashDirOption(u"crash-dir"_s, u"Where a failing input is written"_s,
                                            u"dir"_s, QDir::currentPath());
    const QCommandLineOption replayOption(u"replay"_s, u"Run the target on this file only"_s,
                                          u"file"_s);
    const QCommandLineOption listOption(u"list"_s, u"List the targets"_s);
    parser.addOptions({ targetOption, iterationsOption, seedOption, maxLengthOption, timeoutOption,
                        crashDirOption, replayOption, listOption });
    parser.process(app);

    TFuzzTargets targets;
    AddConverterTargets(targets);
    AddStoreTargets(targets);

    if (parser.isSet(listOption)) {
        for (const TFuzzTarget &target : targets)
            std::printf("%s\n", target.name.toUtf8().constData());
        return 0;
    }
    // Every --target name is checked before anything runs; an unknown one exits with code 2.
    const QStringList wanted = parser.values(targetOption);
    for (const QString &name : wanted) {
        if (std::none_of(targets.begin(), targets.end(),
                         [&](const TFuzzTarget &t) { return t.name == name; })) {
            std::fprintf(stderr, "No fuzz target %s (--list names them)\n",
                         name.toUtf8().constData());
            return 2;
        }
    }

    TRunSettings settings;
    // toUInt and toLongLong give 0 for text that is not a number, so a bad --iterations runs the
    // seeds only.
    settings.seed = parser.value(seedOption).toUInt();
    settings.iterations = parser.value(iterationsOption).toLongLong();
    settings.maxLength = parser.value(maxLengthOption).toLongLong();
    settings.corpusDir = QString::fromUtf8(ORV_FUZZ_CORPUS_DIR);
    settings.dataDir = QString::fromUtf8(ORV_TEST_DATA_DIR);
    settings.crashDir = parser.value(crashDirOption);
    // Made up front so a failing input can be written without creating folders while the process
    // dies.
    QDir().mkpath(settings.crashDir);

#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(onSanitizerDeath);
#endif
    TWatchdog watchdog(std::chrono::seconds(parser.value(timeoutOption).toInt()));

    for (const TFuzzTarget &target : targets) {
        if (!wanted.isEmpty() && !wanted.contains(target.name))
            continue;
        currentInput.target = target.name.toStdString();
        // One crash file per target, so a later failure in the same target overwrites the earlier
        // one.
        currentInput.crashFile
            = QDir(settings.crashDir).filePath(u"crash-"_s + target.name).toStdString();
        // With --replay every selected target, or all of them when no --target is given, runs the
        // file once; crashFile is the replayed file, so a failure reports that same path.
        if (parser.isSet(replayOption)) {
            currentInput.crashFile = parser.value(replayOption).toStdString();
            QFile file(parser.value(replayOption));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "Can not read %s\n", file.fileName().toUtf8().constData());
                return 2;
            }
            runInput(target, file.readAll(), watchdog);
            std::printf("%s: the input ran to its end\n", currentInput.target.c_str());
            continue;
        }
        fuzzTarget(target, settings, watchdog);
    }
    return 0;
}
