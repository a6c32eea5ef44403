// The program's start-up to its first paint, in this new process: the program
// folder's data.mdb and XM.DLL as the program finds them, the start-up main()
// runs, and the main window's first paint.
//
//   bench_start_up PROGRAM_FOLDER [--describe | --open WINDOW[,WINDOW…] [DELAY_MS]]
//
// Prints the wall-clock times (CLOCK_REALTIME, nanoseconds since the epoch) of
// main()'s start and of the first paint, so that the caller who started the
// process takes its own start time from them; then ends. bench/run_window_table runs it afresh per run.
// With --open it adds the end of the main window's first frame (the first loop
// turn after it painted) and the event loop runs on: after the start-up's idle moment (kIdleMs,
// as a teacher takes to choose a menu item) a timer opens the window named as
// its menu item does (MainWindow::showWindow), and the run adds the times its
// opening started and ended, at the first loop turn after the window's frame
// painted (OpeningClock): the window's first opening in this process. It fails
// when the window or its grid painted nothing. DELAY_MS (by default kIdleMs)
// sets when, after the end of the first frame, the timer is due: a click due 0 ms after it
// waits for whatever the idle moment is doing then, and that wait is in the
// times (the opening's start minus the frame's end minus the delay).
// Several windows, separated by commas, open in turn in one session, each
// DELAY_MS after the frame of the one before painted, the earlier ones left
// open: each adds its pair of times.
// With --describe it prints instead what plain_start_up builds the same window
// from: the icon theme, the font, the size, the menus, the toolbar and the
// status bar's labels, one part a line, fields separated by tabs.
#include "app/main_window.h"
#include "app/start_up.h"
#include "opening_clock.h"
#include "os/fill_threads.h"
#include "os/heap.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr int kIdleMs = 100;

long long nowNs()
{
    return tessaly::bench::wallClockNs();
}

void printLine(const QStringList &fields)
{
    std::printf("%s\n", fields.join(QLatin1Char('\t')).toUtf8().constData());
}

void describe(const tessaly::MainWindow &window)
{
    printLine(QStringList{QStringLiteral("theme"), QIcon::themeName()} + QIcon::themeSearchPaths());
    printLine({QStringLiteral("font"), QApplication::font().family()});
    printLine({QStringLiteral("size"), QString::number(window.width()), QString::number(window.height()),
               window.isMaximized() ? QStringLiteral("maximised") : QStringLiteral("normal")});
    for (const QAction *entry : window.menuBar()->actions()) {
        printLine({QStringLiteral("menu"), entry->text()});
        for (const QAction *item : entry->menu()->actions()) {
            if (item->isSeparator())
                printLine({QStringLiteral("separator")});
            else
                printLine({QStringLiteral("item"), item->text(), item->icon().name()});
        }
    }
    for (const QToolBar *bar : window.findChildren<QToolBar *>()) {
        for (const QAction *tool : bar->actions()) {
            if (tool->isSeparator())
                printLine({QStringLiteral("tool-separator")});
            else
                printLine({QStringLiteral("tool"), tool->text(), tool->icon().name()});
        }
    }
    for (const QLabel *label : window.statusBar()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        printLine({QStringLiteral("status"), label->text()});
}

} // namespace

int main(int argc, char **argv)
{
    const long long started = nowNs();
    const bool describing = argc == 3 && qstrcmp(argv[2], "--describe") == 0;
    const bool opening = (argc == 4 || argc == 5) && qstrcmp(argv[2], "--open") == 0;
    bool delayRead = true;
    const int delayMs = argc == 5 ? QByteArray(argv[4]).toInt(&delayRead) : kIdleMs;
    if ((argc != 2 && !describing && !opening) || !delayRead || delayMs < 0) {
        std::fprintf(stderr, "usage: bench_start_up PROGRAM_FOLDER [--describe | --open WINDOW[,WINDOW...] [DELAY_MS]]\n");
        return 2;
    }
    tessaly::keepFreedHeapForReuse();   // as the program's main does
    tessaly::growHeapInLargePages();
    tessaly::fillOnOneWorkerThread();
    QApplication app(argc, argv);
    // The main window's first paint tells its time and ends the run, or, with
    // --open, starts the clock of the window's opening.
    tessaly::bench::OpeningClock clock;
    tessaly::FirstPaintWatch first(
        [&](QWidget *window) {
            auto *main = qobject_cast<tessaly::MainWindow *>(window);
            if (!main)
                return;
            if (describing)
                describe(*main);
            else
                std::printf("%lld %lld", started, nowNs());
            std::fflush(stdout);
            if (opening) {
                std::vector<std::function<QWidget *()>> opens;
                for (const QString &name : QString::fromUtf8(argv[3]).split(QLatin1Char(',')))
                    opens.push_back([main, name] { return main->showWindow(name); });
                // The frame ends with the rest of the window's widgets painted and
                // flushed: the first loop turn after it stamps its end, and the
                // click is due DELAY_MS after that.
                QTimer::singleShot(0, &clock, [&clock, delayMs, opens = std::move(opens)]() mutable {
                    std::printf(" %lld", nowNs());
                    std::fflush(stdout);
                    clock.startEach(delayMs, std::move(opens));
                });
            }
        },
        !opening);
    app.installEventFilter(&first);
    const std::unique_ptr<tessaly::MainWindow> w = tessaly::startProgram(app, QString::fromLocal8Bit(argv[1]));
    if (!w)
        return 1;   // the start-up ended the program: its database is unusable
    if (app.exec() != 0 || !first.mainWindowPainted())
        return 1;
    if (!describing)
        std::printf("\n");
    return 0;
}
