// The document editor against Qt's own plain-text editor, side by side on the same large text:
// opening and first paint, jumping to the end, typing in the middle, following spoken words,
// paging. After a round that warms both up, runs alternate which editor goes first, each
// opening a text of its own in a new editor; prints each step's median with min and max,
// and the ratio of the medians editor / Qt (below 1 is faster).
// Then the editor against itself: a text in one line, with spaces and without, wrapped and
// not, against the same text in lines of 62 characters. Each run is a process of its own, so
// its peak memory is its own; runs alternate which text goes first. Prints each step's median
// with min and max, the ratio one line / lines, the peak memory of each and how many
// characters the editor laid out.
// Run: bench_memo_edit [qt|long] [megabytes] [runs] [steps]
//   (both parts by default: 20 MB against Qt, 10 MB in one line; 5 runs; all steps; offscreen
//   unless DISPLAY is set). A number of steps runs only the first ones, for an editor that
//   takes minutes over a long line.

#include "Spread.h"
#include "VxMemo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct TEditor
{
    std::function<void(const QString &)> Open;
    std::function<void(int)> Select;
    std::function<int()> Length;
    QWidget *Widget = nullptr;
};

double Ms(const std::function<void()> &Run)
{
    QElapsedTimer clock;
    clock.start();
    Run();
    return double(clock.nsecsElapsed()) / 1e6;
}

// Shown and exposed: until the window is exposed, a repaint paints nothing.
void Show(QWidget *Widget)
{
    Widget->resize(800, 600);
    Widget->show();
    QApplication::setActiveWindow(Widget);
    Widget->setFocus();
    if (!QTest::qWaitForWindowExposed(Widget))
        std::fprintf(stderr, "the window was never exposed\n");
}

// Times of the steps, in the order Steps lists them.
QList<double> RunSteps(TEditor &Editor, const QString &Text)
{
    QWidget *w = Editor.Widget;
    Show(w);
    QList<double> times;
    // A document read from disk is a string of its own, shared with nothing.
    const QString fresh(Text.constData(), Text.size());
    times.append(Ms([&] {
        Editor.Open(fresh);
        w->repaint();
    }));
    times.append(Ms([&] {
        QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
        w->repaint();
    }));
    Editor.Select(Editor.Length() / 2);
    times.append(Ms([&] {
        for (int i = 0; i < 200; ++i) {
            QTest::keyClick(w, Qt::Key_A);
            w->repaint();
        }
    }));
    times.append(Ms([&] {
        for (int i = 0; i < 200; ++i) {
            Editor.Select(Editor.Length() / 3 + i * 6);
            w->repaint();
        }
    }));
    times.append(Ms([&] {
        for (int i = 0; i < 100; ++i) {
            QTest::keyClick(w, Qt::Key_PageDown);
            w->repaint();
        }
    }));
    return times;
}

const QString Sentence = u"The quick brown fox jumps over the lazy dog, again and again."_s;

QString Repeated(QChar Separator, int Megabytes, bool Spaces)
{
    const QString unit = Spaces ? Sentence : QString(Sentence).replace(u' ', u'x');
    QString text;
    text.reserve(qsizetype(Megabytes) * 1000 * 1000 + unit.size() + 1);
    while (text.size() < qsizetype(Megabytes) * 1000 * 1000)
        text += unit + Separator;
    return text;
}

int CompareWithQt(int Megabytes, int Runs)
{
    const QString text = Repeated(u'\n', Megabytes, true);

    // Each run opens the text in a new editor, as a document opened in a new tab.
    const auto runOurs = [&] {
        TMemo memo;
        TEditor ours { [&memo](const QString &T) { memo.SetText(T); },
                       [&memo](int Pos) {
                           memo.SetSelStart(Pos);
                           memo.SetSelLength(5);
                           memo.ensureCaretVisible();
                       },
                       [&memo] { return memo.textLength(); }, &memo };
        return RunSteps(ours, text);
    };
    const auto runQt = [&] {
        QPlainTextEdit plain;
        TEditor qt { [&plain](const QString &T) { plain.setPlainText(T); },
                     [&plain](int Pos) {
                         QTextCursor c = plain.textCursor();
                         c.setPosition(Pos);
                         c.setPosition(Pos + 5, QTextCursor::KeepAnchor);
                         plain.setTextCursor(c);
                         plain.ensureCursorVisible();
                     },
                     [&plain] { return plain.document()->characterCount() - 1; }, &plain };
        return RunSteps(qt, text);
    };

    const char *steps[] = { "open and paint", "Ctrl+End", "200 keys typed in the middle",
                            "200 spoken words selected", "100 pages down" };
    constexpr size_t Steps = std::size(steps);
    std::vector<std::vector<double>> a(Steps);
    std::vector<std::vector<double>> b(Steps);
    const auto record = [&](const QList<double> &Times, std::vector<std::vector<double>> &Into) {
        for (size_t i = 0; i < Steps; ++i)
            Into[i].push_back(Times.at(qsizetype(i)));
    };
    // A round that is not counted warms both up: fonts, glyphs, the allocator.
    (void)runOurs();
    (void)runQt();
    for (int run = 0; run < Runs; ++run) {
        if (run % 2 == 0) {
            record(runOurs(), a);
            record(runQt(), b);
        } else {
            record(runQt(), b);
            record(runOurs(), a);
        }
    }
    std::printf("%d MB of %lld-character lines, %d runs: median (min-max)\n", Megabytes,
                static_cast<long long>(Sentence.size() + 1), Runs);
    std::printf("%-28s %24s %24s %8s\n", "step", "editor ms", "Qt ms", "ratio");
    for (size_t i = 0; i < Steps; ++i) {
        const Spread x = SpreadOf(a[i]);
        const Spread y = SpreadOf(b[i]);
        std::printf("%-28s %8.1f (%6.1f-%6.1f) %8.1f (%6.1f-%6.1f) %8.3f\n", steps[i], x.median,
                    x.min, x.max, y.median, y.min, y.max, x.median / y.median);
    }
    return 0;
}

const char *const LongSteps[] = {
    "open and paint",   "Ctrl+End",       "200 caret moves",   "200 keys typed in the middle",
    "200 spoken words", "100 pages down", "select to the end", "find near the end",
    "50 clicks",
};
constexpr int LongStepCount = int(std::size(LongSteps));

// One run in this process: the steps' times, then the characters laid out and the peak memory
// in KB, on one line.
int MeasureOne(bool OneLine, bool Spaces, bool Wrap, int Megabytes, int StepCount)
{
    QString text = Repeated(OneLine ? u' ' : u'\n', Megabytes, Spaces);
    // The one word find looks for, near the end.
    const qsizetype marked = text.size() * 9 / 10;
    text.replace(marked, 6, u"MARKER"_s);

    TMemo memo;
    memo.SetWordWrapEx(Wrap);
    Show(&memo);
    QList<double> times;
    const auto step = [&](const std::function<void()> &Run) {
        if (times.size() < StepCount)
            times.append(Ms([&] {
                Run();
                memo.repaint();
            }));
    };
    const auto keys = [&](Qt::Key Key, int Count, Qt::KeyboardModifiers Modifiers = {}) {
        for (int i = 0; i < Count; ++i) {
            QTest::keyClick(&memo, Key, Modifiers);
            memo.repaint();
        }
    };
    {
        // A document read from disk is a string of its own, shared with nothing.
        const QString fresh(text.constData(), text.size());
        step([&] { memo.SetText(fresh); });
    }
    step([&] { QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier); });
    memo.setCaretPosition(memo.textLength() / 2);
    memo.ensureCaretVisible();
    step([&] {
        keys(Qt::Key_Right, 50);
        keys(Qt::Key_Down, 50);
        keys(Qt::Key_Left, 50);
        keys(Qt::Key_Up, 50);
    });
    step([&] { keys(Qt::Key_A, 200); });
    step([&] {
        for (int i = 0; i < 200; ++i) {
            memo.SetSelStart(memo.textLength() / 3 + i * 6);
            memo.SetSelLength(5);
            memo.ensureCaretVisible();
            memo.repaint();
        }
    });
    memo.setCaretPosition(0);
    memo.ensureCaretVisible();
    step([&] { keys(Qt::Key_PageDown, 100); });
    memo.setCaretPosition(memo.textLength() / 2);
    memo.ensureCaretVisible();
    step([&] { QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier); });
    memo.setCaretPosition(0);
    step([&] { (void)memo.find(u"marker"_s, {}); });
    step([&] {
        for (int i = 0; i < 50; ++i) {
            const QPoint at(20 + i * 13 % 700, 10 + i * 37 % 500);
            QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, at);
            memo.repaint();
        }
    });
    for (const double t : std::as_const(times))
        std::printf("%f ", t);
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%lld %ld\n", static_cast<long long>(memo.laidOutCharacters()), usage.ru_maxrss);
    return 0;
}

struct TRun
{
    std::vector<double> Times;
    double LaidOut = 0;
    double PeakMb = 0;
};

bool RunOne(const QString &Program, const QStringList &Args, int Steps, TRun &Into)
{
    QProcess child;
    child.start(Program, QStringList { u"--one"_s } + Args);
    child.waitForFinished(-1);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || fields.size() != Steps + 2)
        return false;
    for (int i = 0; i < Steps; ++i)
        Into.Times.push_back(fields[i].toDouble());
    Into.LaidOut = fields[Steps].toDouble();
    Into.PeakMb = fields[Steps + 1].toDouble() / 1024;
    return true;
}

int CompareOneLine(const QString &Program, int Megabytes, int Runs, int Steps)
{
    bool ok = true;
    for (const bool spaces : { true, false }) {
        for (const bool wrap : { true, false }) {
            const auto args = [&](bool OneLine) {
                return QStringList { OneLine ? u"line"_s : u"lines"_s,
                                     spaces ? u"spaces"_s : u"nospaces"_s,
                                     wrap ? u"wrap"_s : u"nowrap"_s, QString::number(Megabytes),
                                     QString::number(Steps) };
            };
            std::vector<TRun> lines;
            std::vector<TRun> line;
            for (int run = 0; run < Runs; ++run) {
                for (const bool oneLine : { run % 2 == 0, run % 2 != 0 }) {
                    TRun one;
                    if (!RunOne(Program, args(oneLine), Steps, one)) {
                        std::printf("a run of %s failed\n", qPrintable(args(oneLine).join(u' ')));
                        ok = false;
                        continue;
                    }
                    (oneLine ? line : lines).push_back(one);
                }
            }
            if (lines.empty() || line.empty())
                continue;
            std::printf("%d MB %s spaces, %s: one line against lines of %lld characters, %d "
                        "runs: median (min-max)\n",
                        Megabytes, spaces ? "with" : "without", wrap ? "wrapped" : "not wrapped",
                        static_cast<long long>(Sentence.size() + 1), Runs);
            std::printf("%-28s %24s %24s %8s\n", "step", "one line ms", "lines ms", "ratio");
            const auto spread
                = [](const std::vector<TRun> &Runs, const std::function<double(const TRun &)> &Of) {
                      std::vector<double> values;
                      for (const TRun &r : Runs)
                          values.push_back(Of(r));
                      return SpreadOf(values);
                  };
            const auto row = [](const char *Name, const Spread &X, const Spread &Y) {
                std::printf("%-28s %8.1f (%6.1f-%6.1f) %8.1f (%6.1f-%6.1f) %8.3f\n", Name, X.median,
                            X.min, X.max, Y.median, Y.min, Y.max, X.median / Y.median);
            };
            for (int i = 0; i < Steps; ++i) {
                const auto at = [i](const TRun &r) { return r.Times[size_t(i)]; };
                row(LongSteps[i], spread(line, at), spread(lines, at));
            }
            row("peak memory MB", spread(line, [](const TRun &r) { return r.PeakMb; }),
                spread(lines, [](const TRun &r) { return r.PeakMb; }));
            const Spread x = spread(line, [](const TRun &r) { return r.LaidOut; });
            const Spread y = spread(lines, [](const TRun &r) { return r.LaidOut; });
            std::printf("%-28s %24.0f %24.0f %8.3f\n\n", "characters laid out", x.median, y.median,
                        x.median / y.median);
        }
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 7 && args[1] == u"--one")
        return MeasureOne(args[2] == u"line", args[3] == u"spaces", args[4] == u"wrap",
                          args[5].toInt(), args[6].toInt());

    const QString part = args.size() > 1 ? args[1] : QString();
    const auto number = [&](int At, int Default) {
        return args.size() > At ? std::max(1, args[At].toInt()) : Default;
    };
    const int runs = number(3, 5);
    int result = 0;
    if (part != u"long")
        result |= CompareWithQt(number(2, 20), runs);
    if (part != u"qt") {
        const int steps = std::min(LongStepCount, number(4, LongStepCount));
        result |= CompareOneLine(app.applicationFilePath(), number(2, 10), runs, steps);
    }
    return result;
}
