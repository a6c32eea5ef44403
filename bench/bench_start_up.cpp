// The program's start-up to its first paint, in this new process: the program
// folder's data.mdb and XM.DLL as the program finds them, the start-up main()
// runs, and the main window's first paint.
//
//   bench_start_up PROGRAM_FOLDER [--describe | --open WINDOW]
//
// Prints the wall-clock times (CLOCK_REALTIME, nanoseconds since the epoch) of
// main()'s start and of the first paint, so that the caller who started the
// process takes its own start time from them; then ends. bench/run_window_table runs it afresh per run.
// With --open it then lets the start-up's idle moment pass (kIdleMs, as a teacher
// takes to choose a menu item), opens the window named (the menu's action,
// MainWindow::showWindow) and adds the times its opening with the repaint it leaves
// pending started and ended: the window's first opening in this process.
// With --describe it prints instead what plain_start_up builds the same window
// from: the icon theme, the font, the size, the menus, the toolbar and the
// status bar's labels, one part a line, fields separated by tabs.
#include "app/main_window.h"
#include "app/start_up.h"
#include "os/fill_threads.h"
#include "os/heap.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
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
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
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
    const bool opening = argc == 4 && qstrcmp(argv[2], "--open") == 0;
    if (argc != 2 && !describing && !opening) {
        std::fprintf(stderr, "usage: bench_start_up PROGRAM_FOLDER [--describe | --open WINDOW]\n");
        return 2;
    }
    tessaly::keepFreedHeapForReuse();   // as the program's main does
    tessaly::fillOnOneWorkerThread();
    QApplication app(argc, argv);
    // The main window's first paint tells its time and ends the run.
    tessaly::FirstPaintWatch first([started, describing](QWidget *window) {
        const auto *main = qobject_cast<tessaly::MainWindow *>(window);
        if (!main)
            return;
        if (describing)
            describe(*main);
        else
            std::printf("%lld %lld", started, nowNs());
        std::fflush(stdout);
    });
    app.installEventFilter(&first);
    const std::unique_ptr<tessaly::MainWindow> w = tessaly::startProgram(app, QString::fromLocal8Bit(argv[1]));
    if (!w)
        return 1;   // the start-up ended the program: its database is unusable
    if (app.exec() != 0 || !first.mainWindowPainted())
        return 1;
    if (opening) {
        app.removeEventFilter(&first);
        QEventLoop idle;
        QTimer::singleShot(kIdleMs, &idle, &QEventLoop::quit);
        idle.exec();
        const long long opened = nowNs();
        QWidget *window = w->showWindow(QString::fromUtf8(argv[3]));
        QCoreApplication::processEvents();
        std::printf(" %lld %lld", opened, nowNs());
        if (!window)
            return 1;
    }
    if (!describing)
        std::printf("\n");
    return 0;
}
