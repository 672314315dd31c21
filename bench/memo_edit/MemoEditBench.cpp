// The document editor against Qt's own plain-text editor, side by side on the same large text:
// opening and first paint, jumping to the end, typing in the middle, following spoken words,
// paging. After a round that warms both up, runs alternate which editor goes first, each
// opening a text of its own in a new editor; prints each step's median with min and max,
// and the ratio of the medians editor / Qt (below 1 is faster).
// Run: bench_memo_edit [megabytes] [runs]   (20 MB, 5 runs; offscreen unless DISPLAY is set)

#include "Spread.h"
#include "VxMemo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

// Times of the steps, in the order Steps lists them.
QList<double> RunSteps(TEditor &Editor, const QString &Text)
{
    QWidget *w = Editor.Widget;
    w->resize(800, 600);
    w->show();
    w->setFocus();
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 20;
    const int runs = argc > 2 ? std::max(5, std::atoi(argv[2])) : 5;

    const QString line = u"The quick brown fox jumps over the lazy dog, again and again.\n"_s;
    QString text;
    text.reserve(qsizetype(megabytes) * 1000 * 1000 + line.size());
    while (text.size() < qsizetype(megabytes) * 1000 * 1000)
        text += line;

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
    for (int run = 0; run < runs; ++run) {
        if (run % 2 == 0) {
            record(runOurs(), a);
            record(runQt(), b);
        } else {
            record(runQt(), b);
            record(runOurs(), a);
        }
    }
    std::printf("%d MB of %lld-character lines, %d runs: median (min-max)\n", megabytes,
                static_cast<long long>(line.size()), runs);
    std::printf("%-28s %24s %24s %8s\n", "step", "editor ms", "Qt ms", "ratio");
    for (size_t i = 0; i < Steps; ++i) {
        const Spread x = SpreadOf(a[i]);
        const Spread y = SpreadOf(b[i]);
        std::printf("%-28s %8.1f (%6.1f-%6.1f) %8.1f (%6.1f-%6.1f) %8.3f\n", steps[i], x.median,
                    x.min, x.max, y.median, y.min, y.max, x.median / y.median);
    }
    return 0;
}
