// The start-up's plain Qt counterpart: a QMainWindow on an MDI area with the
// main window's menus, toolbar and status bar, in the program's font and icon
// theme, built from the description `bench_start_up FOLDER --describe` writes,
// and nothing else: no database, no settings, none of the program's libraries.
//
//   plain_start_up DESCRIPTION_FILE [--open]
//
// Prints the wall-clock times of main()'s start and of the window's first
// paint as bench_start_up does, then ends. bench/run_window_table runs both.
// With --open it adds the end of the first frame and the event loop runs on, and as bench_start_up --open does a timer
// opens a child shaped like an analysis window (a bold title, a class tree, a
// list of ticked exams, a grid with a bold header row, a group of figures, a
// chart frame with its caption, a button) in the MDI area; the run adds the
// times its opening started and ended after its frame painted (OpeningClock).
#include "opening_clock.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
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
#include <functional>

namespace {

constexpr int kIdleMs = 100;   // as bench_start_up --open

long long nowNs()
{
    return tessaly::bench::wallClockNs();
}

// Tells its first paint, then ends the run or calls painted().
class PlainWindow : public QMainWindow {
public:
    PlainWindow(long long started, std::function<void()> painted) : m_started(started), m_painted(std::move(painted)) {}

protected:
    bool event(QEvent *event) override
    {
        const bool handled = QMainWindow::event(event);
        if (event->type() == QEvent::Paint && m_started) {
            std::printf("%lld %lld", m_started, nowNs());
            std::fflush(stdout);
            m_started = 0;
            if (m_painted)
                m_painted();
            else
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return handled;
    }

private:
    long long m_started;
    std::function<void()> m_painted;
};

// A chart's frame: a border with its caption set into the top edge, and a few
// marks with their numbers.
class PlainChart : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawRect(rect().adjusted(0, 8, -1, -1));
        p.drawText(12, 12, QStringLiteral("学生成绩发展趋势图"));
        for (int i = 0; i < 10; ++i) {
            const int x = 30 + i * 40;
            p.drawLine(x, 150 - i * 9, x + 40, 150 - (i + 1) * 9);
            p.drawText(x, 170, QString::number(60 + i * 3.5, 'f', 1));
        }
    }
};

QWidget *analysisChild()
{
    auto *child = new QWidget;
    child->setWindowTitle(QStringLiteral("学生发展趋势"));
    auto *layout = new QGridLayout(child);
    auto *title = new QLabel(QStringLiteral("学生成绩发展趋势分析"), child);
    QFont titleFont = title->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title, 0, 0, 1, 3);
    auto *tree = new QTreeWidget(child);
    tree->setHeaderHidden(true);
    for (const QString &group : {QStringLiteral("一年级组"), QStringLiteral("二年级组"), QStringLiteral("三年级组")}) {
        auto *node = new QTreeWidgetItem(tree, {group});
        for (int c = 1; c <= 9; ++c)
            new QTreeWidgetItem(node, {QStringLiteral("%1班 班主任%2").arg(c).arg(c)});
    }
    tree->expandAll();
    layout->addWidget(tree, 1, 0);
    auto *exams = new QListWidget(child);
    for (int e = 0; e < 40; ++e) {
        auto *item = new QListWidgetItem(QStringLiteral("%1-%2上期中成绩").arg(20 + e / 2).arg(21 + e / 2), exams);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    layout->addWidget(exams, 2, 0);
    auto *grid = new QTableWidget(30, 12, child);
    QFont bold = grid->font();
    bold.setBold(true);
    grid->horizontalHeader()->setFont(bold);
    for (int c = 0; c < 12; ++c) {
        grid->setHorizontalHeaderItem(c, new QTableWidgetItem(QStringLiteral("第%1次考试").arg(c + 1)));
        for (int r = 0; r < 30; ++r)
            grid->setItem(r, c, new QTableWidgetItem(QString::number(500 + (r * 37 + c * 11) % 200, 'f', 1)));
    }
    layout->addWidget(grid, 1, 1, 2, 2);
    auto *figures = new QGroupBox(QStringLiteral("统计"), child);
    auto *figureLayout = new QGridLayout(figures);
    for (int i = 0; i < 3; ++i)
        figureLayout->addWidget(new QLabel(QStringLiteral("平均分：%1").arg(80.5 + i), figures), 0, i);
    layout->addWidget(figures, 3, 1);
    auto *chart = new PlainChart;
    chart->setMinimumSize(460, 180);
    layout->addWidget(chart, 4, 1, 1, 2);
    layout->addWidget(new QPushButton(QStringLiteral("关闭"), child), 4, 0);
    return child;
}

QIcon themed(const QString &name)
{
    return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}

} // namespace

int main(int argc, char **argv)
{
    const long long started = nowNs();
    const bool opening = argc == 3 && qstrcmp(argv[2], "--open") == 0;
    if (argc != 2 && !opening) {
        std::fprintf(stderr, "usage: plain_start_up DESCRIPTION_FILE [--open]\n");
        return 2;
    }
    QApplication app(argc, argv);
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    tessaly::bench::OpeningClock clock;
    QMdiArea *area = nullptr;
    PlainWindow window(started, opening ? std::function<void()>([&] {
        // As bench_start_up --open: the frame's end stamped, and the clock started, at the next loop turn.
        QTimer::singleShot(0, &clock, [&] {
            std::printf(" %lld", nowNs());
            std::fflush(stdout);
            clock.start(kIdleMs, [&] {
                QWidget *child = analysisChild();
                area->addSubWindow(child)->show();
                return child;
            });
        });
    })
                                        : std::function<void()>());
    area = new QMdiArea(&window);
    window.setCentralWidget(area);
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
    if (app.exec() != 0)
        return 1;
    std::printf("\n");
    return 0;
}
