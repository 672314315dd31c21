// Reading settings of hostile size, at several sizes, so the time per unit shows whether it
// stays flat: a config.ini of many sections loaded, looked up, changed and written back, against
// reading and writing its bytes alone; a hotkey text of repeated prefixes read, against counting
// them; a config.ini whose toolbar layout holds ever more names read and applied to the bar,
// against reading the file and splitting the layout. Medians of 5 runs with min-max. Runs
// offscreen.
#include "Spread.h"
#include "VxConfig.h"
#include "VxFormLayout.h"
#include "VxShortcut.h"
#include "VxToolbar.h"
#include "WholeFile.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Runs = 5;

Spread timeMs(const std::function<void()> &Work)
{
    std::vector<double> ms;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        Work();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return SpreadOf(ms);
}

void report(const char *What, int Size, const char *Unit, const Spread &Ours, const Spread &Raw)
{
    std::printf("%-10s %7d %-9s ours %9.2f ms (%.2f-%.2f), %7.3f us per %s; raw %8.2f ms "
                "(%.2f-%.2f); ratio %.1f\n",
                What, Size, Unit, Ours.median, Ours.min, Ours.max, 1000 * Ours.median / Size, Unit,
                Raw.median, Raw.min, Raw.max, Ours.median / Raw.median);
}

void benchSections(const QString &Dir)
{
    const QString file = Dir + u"/config.ini"_s;
    for (const int sections : { 12500, 25000, 50000, 100000 }) {
        QString text = u"[frmMain]\r\nFormInfo=1;2;3;4\r\n\r\n"_s;
        for (int i = 0; i < sections; ++i)
            text += u"[Section%1]\r\nKey=%1\r\n\r\n"_s.arg(i);
        const QByteArray bytes = text.toUtf8();
        if (!orv::system::writeWholeFile(file, bytes))
            return;
        // Start, a thousand reads of the first section's key, a change, the write at exit.
        const Spread ours = timeMs([&] {
            TVxConfig config(file);
            int sum = 0;
            for (int i = 0; i < 1000; ++i)
                sum += config.GetInt(u"Key"_s, 0, u"Section%1"_s.arg(i));
            config.WriteString(u"frmMain"_s, u"FormInfo"_s, u"5;6;7;%1"_s.arg(sum));
            if (!config.UpdateFile())
                std::printf("write failed: %s\n", qPrintable(config.WriteError()));
        });
        const Spread raw = timeMs([&] {
            QByteArray read;
            if (orv::system::readWholeFile(file, &read) != orv::system::TReadResult::Read
                || !orv::system::writeWholeFile(file, read))
                std::printf("raw read or write failed\n");
        });
        report("sections", sections, "section", ours, raw);
    }
}

void benchHotkeys()
{
    for (const int prefixes : { 50000, 100000, 200000, 400000 }) {
        const QString text = u"Ctrl+"_s.repeated(prefixes) + u"A"_s;
        TShortCut read = scNone;
        const Spread ours = timeMs([&] { read = TextToShortCut(text); });
        qsizetype counted = 0;
        const Spread raw = timeMs([&] { counted = text.count(u"Ctrl+"_s); });
        if (read != (scCtrl | 'A') || counted != prefixes)
            std::printf("hotkey misread\n");
        report("hotkey", prefixes, "prefix", ours, raw);
    }
}

// The form a bar's layout is applied to, as the program's window has it at start: the bar and
// the actions its names stand for.
struct TToolbarForm
{
    QMainWindow form;
    TToolbar *bar = nullptr;

    explicit TToolbarForm(const QStringList &ActionNames)
    {
        form.setObjectName(u"frmMain"_s);
        bar = new TToolbar(&form);
        bar->setObjectName(u"tbSpk"_s);
        form.addToolBar(bar);
        for (const QString &name : ActionNames) {
            auto *action = new QAction(name, &form);
            action->setObjectName(name);
        }
        MarkDesignedComponents(form);
    }
};

// The layout of a bar as the program meets it at start: config.ini with the bar's layout in the
// form's section, the store loaded from the file and the form's layout applied (LoadForm), which
// builds the bar's buttons. The names are the form's actions and separators, over and over. A
// bar gets a button for each of its first TToolbar::MaxEntries names only (no bar has room for
// more; the rest are left out and logged): up to there every name is a button; past it, what
// grows with the names is reading them from the file, and the value's trimming, copying and
// splitting.
void benchToolbar(const QString &Dir)
{
    const QStringList actions { u"actFileOpen"_s, u"actSpchTTS"_s,  u"actSpchPau"_s,
                                u"actSpchStop"_s, u"actSpchBwd"_s,  u"actSpchFwd"_s,
                                u"actSpchPrev"_s, u"actSpchNext"_s, u"actToolOptions"_s };
    const QString file = Dir + u"/toolbar.ini"_s;
    constexpr int Cap = TToolbar::MaxEntries;
    std::printf("toolbar: config.ini read and its layout applied to a new bar; buttons are made "
                "of the first %d names only\n",
                Cap);
    Spread previous;
    int previousNames = 0;
    for (const int names : { 100, Cap, 10 * Cap, 100 * Cap, 1000 * Cap }) {
        QStringList pieces;
        for (int i = 0; i < names; ++i)
            pieces.append(i % 5 == 4 ? u"-"_s : actions[i % actions.size()]);
        if (!orv::system::writeWholeFile(
                file,
                (u"[frmMain]\r\ntbSpk.Actions="_s + pieces.join(u';') + u"\r\n\r\n"_s).toUtf8()))
            return;
        std::vector<double> ms;
        qsizetype buttons = 0;
        for (int i = 0; i < Runs; ++i) {
            TToolbarForm form(actions);
            QElapsedTimer timer;
            timer.start();
            TVxConfig config(file);
            LoadForm(config, form.form);
            ms.push_back(double(timer.nsecsElapsed()) / 1e6);
            buttons = form.bar->actions().size();
        }
        const Spread ours = SpreadOf(ms);
        qsizetype split = 0;
        const Spread raw = timeMs([&] {
            QByteArray read;
            if (orv::system::readWholeFile(file, &read) != orv::system::TReadResult::Read)
                std::printf("raw read failed\n");
            split = QString::fromUtf8(read).split(u';').size();
        });
        std::printf("(%lld buttons made of %lld names)\n", static_cast<long long>(buttons),
                    static_cast<long long>(split));
        report("toolbar", names, "name", ours, raw);
        if (previousNames >= Cap)
            std::printf("           from %d to %d names: %.3f us per further name\n", previousNames,
                        names, 1000 * (ours.median - previous.median) / (names - previousNames));
        previous = ours;
        previousNames = names;
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    benchSections(dir.path());
    benchHotkeys();
    benchToolbar(dir.path());
    return 0;
}
