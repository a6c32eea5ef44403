// The start-up's plain Qt counterpart: a QMainWindow on an MDI area with the
// main window's menus, toolbar and status bar, in the program's font and icon
// theme, built from the description `bench_start_up FOLDER --describe` writes,
// and nothing else: no database, no settings, none of the program's libraries.
//
//   plain_start_up DESCRIPTION_FILE
//
// Prints the wall-clock times of main()'s start and of the window's first
// paint as bench_start_up does, then ends. bench/run_window_table runs both.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <cstdio>
#include <ctime>

namespace {

long long nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

class PlainWindow : public QMainWindow {
public:
    explicit PlainWindow(long long started) : m_started(started) {}

protected:
    bool event(QEvent *event) override
    {
        const bool handled = QMainWindow::event(event);
        if (event->type() == QEvent::Paint && m_started) {
            std::printf("%lld %lld\n", m_started, nowNs());
            std::fflush(stdout);
            m_started = 0;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return handled;
    }

private:
    long long m_started;
};

QIcon themed(const QString &name)
{
    return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}

} // namespace

int main(int argc, char **argv)
{
    const long long started = nowNs();
    if (argc != 2) {
        std::fprintf(stderr, "usage: plain_start_up DESCRIPTION_FILE\n");
        return 2;
    }
    QApplication app(argc, argv);
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    PlainWindow window(started);
    window.setCentralWidget(new QMdiArea(&window));
    QMenu *menu = nullptr;
    QToolBar *tools = nullptr;
    // One line per part, its fields separated by tabs (see bench_start_up --describe).
    while (!file.atEnd()) {
        const QStringList f = QString::fromUtf8(file.readLine()).chopped(1).split(QLatin1Char('\t'));
        const QString &kind = f[0];
        if (kind == QLatin1String("theme")) {
            QIcon::setThemeSearchPaths(f.mid(2));
            QIcon::setFallbackThemeName(f[1]);
            QIcon::setThemeName(f[1]);
        } else if (kind == QLatin1String("font")) {
            QFont font = QApplication::font();
            font.setFamily(f[1]);
            QApplication::setFont(font);
        } else if (kind == QLatin1String("size")) {
            window.resize(f[1].toInt(), f[2].toInt());
            if (f[3] == QLatin1String("maximised"))
                window.setWindowState(Qt::WindowMaximized);
        } else if (kind == QLatin1String("menu")) {
            menu = window.menuBar()->addMenu(f[1]);
        } else if (kind == QLatin1String("item")) {
            menu->addAction(themed(f[2]), f[1]);
        } else if (kind == QLatin1String("separator")) {
            menu->addSeparator();
        } else if (kind == QLatin1String("tool")) {
            if (!tools) {
                tools = window.addToolBar(QStringLiteral("tools"));
                tools->setMovable(false);
                tools->setIconSize(QSize(24, 24));
            }
            tools->addAction(themed(f[2]), f[1]);
        } else if (kind == QLatin1String("tool-separator")) {
            tools->addSeparator();
        } else if (kind == QLatin1String("status")) {
            window.statusBar()->addWidget(new QLabel(f[1], window.statusBar()));
        }
    }
    window.show();
    return app.exec();
}
