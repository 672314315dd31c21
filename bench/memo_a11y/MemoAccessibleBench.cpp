// What a screen reader's questions about the caret cost in a large document, against copying
// the document once, which is what answering them from the whole text costs each time.
// Run: bench_memo_a11y [megabytes]   (offscreen unless DISPLAY is set)

#include "VxMemo.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// Nanoseconds per call of Run, over enough calls to take about a second.
template<typename F> double NsPerCall(F &&Run)
{
    QElapsedTimer clock;
    clock.start();
    qint64 calls = 0;
    while (clock.elapsed() < 1000 || calls < 5) {
        Run();
        ++calls;
    }
    return double(clock.nsecsElapsed()) / double(calls);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 20;

    const QString line
        = u"The quick brown fox jumps over the lazy dog. It ran off, and nobody saw it again.\n"_s;
    QString text;
    text.reserve(qsizetype(megabytes) * 1024 * 1024 / 2 + line.size());
    while (text.size() * 2 < qsizetype(megabytes) * 1024 * 1024)
        text += line;

    TMemo memo;
    memo.resize(800, 600);
    memo.show();
    memo.SetText(text);
    const int caret = int(text.size() / 2 / line.size() * line.size() + 20);
    memo.setCaretPosition(caret);
    memo.ensureCaretVisible();
    QAccessibleTextInterface *iface = QAccessible::queryAccessibleInterface(&memo)->textInterface();

    volatile qsizetype sink = 0;
    const double whole
        = NsPerCall([&] { sink = sink + memo.textMid(0, memo.textLength()).size(); });
    std::printf("%d MB document; copying its text once: %.0f us\n", megabytes, whole / 1000);

    const struct
    {
        const char *Name;
        QAccessible::TextBoundaryType Type;
    } kinds[] = { { "character", QAccessible::CharBoundary },
                  { "word", QAccessible::WordBoundary },
                  { "sentence", QAccessible::SentenceBoundary },
                  { "line", QAccessible::LineBoundary } };
    for (const auto &kind : kinds) {
        const double ns = NsPerCall([&] {
            int s = 0;
            int e = 0;
            sink = sink + iface->textAtOffset(caret, kind.Type, &s, &e).size();
        });
        std::printf("%-9s at the caret: %8.1f us   ratio to one copy: %.5f\n", kind.Name, ns / 1000,
                    ns / whole);
    }
    return 0;
}
