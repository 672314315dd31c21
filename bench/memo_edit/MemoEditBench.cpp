// The document editor against Qt's own plain-text editor, side by side on the same large text:
// opening and first paint, jumping to the end, typing in the middle, following spoken words,
// paging. Prints each time and the ratio editor / Qt (below 1 is faster).
// Run: bench_memo_edit [megabytes]   (offscreen unless DISPLAY is set)

#include "VxMemo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <functional>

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
    QList<double> times;
    times.append(Ms([&] {
        Editor.Open(Text);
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

    const QString line = u"The quick brown fox jumps over the lazy dog, again and again.\n"_s;
    QString text;
    text.reserve(qsizetype(megabytes) * 1000 * 1000 + line.size());
    while (text.size() < qsizetype(megabytes) * 1000 * 1000)
        text += line;

    TMemo memo;
    TEditor ours { [&memo](const QString &T) { memo.SetText(T); },
                   [&memo](int Pos) {
                       memo.SetSelStart(Pos);
                       memo.SetSelLength(5);
                       memo.ensureCaretVisible();
                   },
                   [&memo] { return memo.textLength(); }, &memo };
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
    for (QWidget *w : { static_cast<QWidget *>(&memo), static_cast<QWidget *>(&plain) }) {
        w->resize(800, 600);
        w->show();
        w->setFocus();
    }

    const QList<double> a = RunSteps(ours, text);
    const QList<double> b = RunSteps(qt, text);
    const char *steps[] = { "open and paint", "Ctrl+End", "200 keys typed in the middle",
                            "200 spoken words selected", "100 pages down" };
    std::printf("%d MB of %lld-character lines\n", megabytes, static_cast<long long>(line.size()));
    std::printf("%-28s %12s %12s %8s\n", "step", "editor ms", "Qt ms", "ratio");
    for (int i = 0; i < a.size(); ++i)
        std::printf("%-28s %12.1f %12.1f %8.3f\n", steps[i], a[i], b[i], a[i] / b[i]);
    return 0;
}
