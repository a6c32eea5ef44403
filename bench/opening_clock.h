#pragma once
// The clock of a window's first opening inside the running event loop: started
// as a menu click would open the window, stopped at the first loop turn after
// the window's frame has painted, with the paints of the window and of its grid
// counted. Shared by bench_start_up --open and plain_start_up --open.
#include "fixtures/paint_counter.h"

#include <QCoreApplication>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace tessaly::bench {

inline long long wallClockNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

class OpeningClock : public QObject {
public:
    // After idleMs of the running loop, open() makes and shows the window; the
    // loop then runs until its frame has painted (or fails after kGiveUpMs) and
    // exits with 0, or 1 when the window or its grid painted nothing.
    void start(int idleMs, std::function<QWidget *()> open) { startEach(idleMs, {std::move(open)}); }
    // The windows opened in turn, each idleMs after the frame of the one before
    // painted (the earlier ones left open), each timed as start() times one;
    // the loop exits after the last.
    void startEach(int idleMs, std::vector<std::function<QWidget *()>> opens)
    {
        m_idleMs = idleMs;
        m_opens = std::move(opens);
        m_next = 0;
        openNext();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted && m_window && watched->isWidgetType()
            && (watched == m_window || m_window->isAncestorOf(static_cast<QWidget *>(watched)))) {
            m_painted = true;
            QTimer::singleShot(0, this, [this] { stop(); });
        }
        return false;
    }

private:
    static constexpr int kGiveUpMs = 5000;

    void openNext()
    {
        QTimer::singleShot(m_idleMs, this, [this] {
            const std::size_t index = m_next++;
            m_counter = std::make_unique<test::PaintCounter>();
            m_painted = false;
            m_stopped = false;
            qApp->installEventFilter(this);
            m_opened = wallClockNs();
            m_window = m_opens[index]();
            if (!m_window) {
                std::fprintf(stderr, "nothing opened\n");
                QCoreApplication::exit(1);
                return;
            }
            QTimer::singleShot(kGiveUpMs, this, [this, index] {
                if (m_next == index + 1)
                    stop();
            });
        });
    }

    // The first visible table in the window that is no part of another table.
    QTableView *grid() const
    {
        for (QTableView *view : m_window->findChildren<QTableView *>()) {
            bool inner = false;
            for (QWidget *p = view->parentWidget(); p && p != m_window; p = p->parentWidget())
                inner = inner || qobject_cast<QTableView *>(p);
            if (!inner && view->isVisible())
                return view;
        }
        return nullptr;
    }

    int paintsOf(const QWidget *widget) const
    {
        int paints = m_counter->count(widget);
        for (const QWidget *child : widget->findChildren<QWidget *>())
            paints += m_counter->count(child);
        return paints;
    }

    void stop()
    {
        if (m_stopped)
            return;
        m_stopped = true;
        const long long shown = wallClockNs();
        qApp->removeEventFilter(this);
        const int windowPaints = m_window ? m_counter->count(m_window) : 0;
        QTableView *table = m_window ? grid() : nullptr;
        const int gridPaints = table ? paintsOf(table) : -1;
        if (windowPaints == 0 || gridPaints == 0) {
            std::fprintf(stderr, "the window%s did not paint (paints: window %d, grid %d, all %d)\n",
                         windowPaints == 0 ? "" : "'s grid", windowPaints, gridPaints, m_counter->count());
            QCoreApplication::exit(1);
            return;
        }
        std::printf(" %lld %lld", m_opened, shown);
        if (m_next < m_opens.size())
            openNext();
        else
            QCoreApplication::exit(0);
    }

    int m_idleMs = 0;
    std::vector<std::function<QWidget *()>> m_opens;
    std::size_t m_next = 0;   // the next of m_opens to open
    std::unique_ptr<test::PaintCounter> m_counter;
    QWidget *m_window = nullptr;
    long long m_opened = 0;
    bool m_painted = false;
    bool m_stopped = false;
};

} // namespace tessaly::bench
