/*
 * Starts the program: sets the application's name, translations, icons and font, builds the main
 * window, runs its start-up and shows it unless that start-up ended the program. FirstPaintWatch,
 * an application event filter, reports each top-level window's first paint up to the main
 * window's. When an environment variable is set, quitAtFirstPaintWhenAsked uses it to print each
 * painted window, close the others and quit.
 */
#include "app/start_up.h"

#include "app/main_window.h"
#include "kit/program_font.h"
#include "widgets/icons.h"
#include "os/translations.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace tessaly {

std::unique_ptr<MainWindow> startProgram(QApplication &app, const QString &programFolder)
{
    app.setApplicationName(QStringLiteral("Tessaly"));
    installQtTranslations();
    useIconTheme();
    app.setWindowIcon(programIcon());
    applyProgramFont();
    auto w = std::make_unique<MainWindow>(programFolder);
    w->MDIForm_Load();
    // 否 to the start's database prompt ends the program before the event loop
    // runs, where a quit would be lost.
    if (w->programEnded())
        return nullptr;
    w->show();
    return w;
}

FirstPaintWatch::FirstPaintWatch(std::function<void(QWidget *window)> painted, bool quitAtMainWindow)
    : m_painted(std::move(painted)), m_quit(quitAtMainWindow)
{
}

bool FirstPaintWatch::eventFilter(QObject *watched, QEvent *event)
{
    // After the main window's first paint, every event passes straight through.
    if (event->type() != QEvent::Paint || m_mainPainted)
        return false;
    auto *window = qobject_cast<QWidget *>(watched);
    // A window's own paint comes before its children's.
    if (!window || !window->isWindow() || m_seen.contains(window))
        return false;
    // m_seen keeps later paints of the same window from being reported again.
    m_seen.insert(window);
    const bool main = qobject_cast<MainWindow *>(window) != nullptr;
    m_mainPainted = main;
    if (m_painted)
        m_painted(window);
    if (main && m_quit)
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return false;
}

std::unique_ptr<FirstPaintWatch> quitAtFirstPaintWhenAsked(QApplication &app)
{
    if (!qEnvironmentVariableIsSet("TESSALY_QUIT_AT_FIRST_PAINT"))
        return nullptr;
    auto watch = std::make_unique<FirstPaintWatch>([](QWidget *window) {
        // A message box is told by its text.
        const auto *box = qobject_cast<QMessageBox *>(window);
        std::printf("painted %s\n", qPrintable(box ? box->text() : window->objectName()));
        std::fflush(stdout);
        // Windows other than the main window, message boxes included, are closed on the next loop
        // turn, after their paint.
        if (!qobject_cast<MainWindow *>(window))
            QTimer::singleShot(0, window, &QWidget::close);
    });
    app.installEventFilter(watch.get());
    return watch;
}

} // namespace tessaly
