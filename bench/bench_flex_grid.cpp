// Flex grid: filling, sizing and sorting a class-sized and a school-sized grid;
// filling and painting a grid beside a plain QTableView over a vector model of the
// same texts (program font), the measure the grid is held to (within 2x); and a plain
// view laid out as the grid, drawing the same cells; a scroll to its repaint.
//   build/bench/bench_flex_grid
#include "run_benchmarks.h"

#include "fixtures/paint_counter.h"
#include "kit/program_font.h"
#include "widgets/flex_grid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>
#include <vector>
#include <benchmark/benchmark.h>

using tessaly::FlexGrid;

namespace {

constexpr int kCols = 20;

void fill(FlexGrid &g, int rows)
{
    g.setRows(rows + 1);
    g.setCols(kCols);
    for (int r = 1; r <= rows; ++r) {
        g.setRowHeight(r, 225);
        for (int c = 0; c < kCols; ++c)
            g.setTextMatrix(r, c, QString::number((r * 7919 + c * 104729) % 1000));
    }
}

void BM_Fill(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const bool shown = state.range(1) != 0;
    for (auto _ : state) {
        FlexGrid g;
        g.setFixedCols(2);
        g.mergeCol(0);
        if (shown) {
            g.resize(800, 600);
            g.show();
        }
        fill(g, rows);
        QApplication::processEvents();
        benchmark::DoNotOptimize(g.TextMatrix(rows, kCols - 1));
    }
    state.SetItemsProcessed(state.iterations() * rows * kCols);
}
BENCHMARK(BM_Fill)->Args({50, 1})->Args({5000, 0})->Args({5000, 1})->Unit(benchmark::kMillisecond);

void BM_Sort(benchmark::State &state)
{
    const int rows = int(state.range(0));
    FlexGrid g;
    g.resize(800, 600);
    g.show();
    fill(g, rows);
    QApplication::processEvents();
    bool ascending = true;
    for (auto _ : state) {
        g.sortRows(3, 5, ascending);
        ascending = !ascending;
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_Sort)->Arg(50)->Arg(5000)->Unit(benchmark::kMillisecond);

QString cellText(int r, int c)
{
    return c == 1 ? QStringLiteral("学生%1").arg(r) : QString::number((r * 7919 + c * 104729) % 1000);
}

class VectorModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex & = {}) const override { return m_rows; }
    int columnCount(const QModelIndex & = {}) const override { return m_cols; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return m_texts[size_t(index.row()) * size_t(m_cols) + size_t(index.column())];
    }
    void fill(int rows, int cols)
    {
        beginResetModel();
        m_rows = rows;
        m_cols = cols;
        m_texts.assign(size_t(rows) * size_t(cols), QString());
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                m_texts[size_t(r) * size_t(cols) + size_t(c)] = cellText(r, c);
        endResetModel();
    }

private:
    int m_rows = 0;
    int m_cols = 0;
    std::vector<QString> m_texts;
};

// Fill then paint: a window's load of a grid as the user sees it.
void BM_GridFillPaint(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const int cols = int(state.range(1));
    tessaly::applyProgramFont();
    for (auto _ : state) {
        FlexGrid g;
        g.resize(1000, 700);
        g.show();
        g.setRows(rows);
        g.setCols(cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                g.setTextMatrix(r, c, cellText(r, c));
        QApplication::processEvents();
        benchmark::DoNotOptimize(g.grab());
    }
    state.SetItemsProcessed(state.iterations() * rows * cols);
}
BENCHMARK(BM_GridFillPaint)->Args({51, 20})->Args({605, 42})->Args({123, 907})->Unit(benchmark::kMillisecond);

// The plain view with Qt's default sizes and headers (fewer, wider cells than the
// grid shows), or (sized) laid out as the grid: no headers, its column width and
// row height, so that it draws the same cells.
void BM_PlainViewFillPaint(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const int cols = int(state.range(1));
    const bool sized = state.range(2) != 0;
    tessaly::applyProgramFont();
    FlexGrid grid;
    const int colWidth = grid.columnWidth(0);
    const int rowHeight = grid.rowHeight(0);
    for (auto _ : state) {
        QTableView v;
        VectorModel m;
        v.setModel(&m);
        if (sized) {
            v.horizontalHeader()->hide();
            v.verticalHeader()->hide();
            v.horizontalHeader()->setDefaultSectionSize(colWidth);
            v.verticalHeader()->setDefaultSectionSize(rowHeight);
        }
        v.resize(1000, 700);
        v.show();
        m.fill(rows, cols);
        QApplication::processEvents();
        benchmark::DoNotOptimize(v.grab());
    }
    state.SetItemsProcessed(state.iterations() * rows * cols);
}
BENCHMARK(BM_PlainViewFillPaint)
    ->ArgsProduct({{51}, {20}, {0, 1}})
    ->Args({605, 42, 0})
    ->Args({123, 907, 0})
    ->Unit(benchmark::kMillisecond);

// A shown, filled grid with a fixed row and two fixed columns scrolled down a
// row, to its repaint: the first scroll of a grid (arg 0) makes the strips that
// keep the fixed cells in place; a later one (arg 1) finds them made.
void BM_Scroll(benchmark::State &state)
{
    const bool later = state.range(0) != 0;
    tessaly::applyProgramFont();
    for (auto _ : state) {
        state.PauseTiming();
        FlexGrid g;
        g.resize(1000, 700);
        g.show();
        g.setRows(606);
        g.setCols(42);
        g.setFixedCols(2);
        g.mergeCol(0);
        for (int r = 0; r < g.Rows(); ++r)
            for (int c = 0; c < g.Cols(); ++c)
                g.setTextMatrix(r, c, cellText(r, c));
        QApplication::processEvents();
        g.grab();
        const int step = g.rowHeight(1);
        if (later) {
            g.verticalScrollBar()->setValue(step);
            QApplication::processEvents();
            g.grab();
        }
        tessaly::test::PaintCounter paints;
        state.ResumeTiming();
        g.verticalScrollBar()->setValue(later ? 2 * step : step);
        QApplication::processEvents();   // the repaint of what the scroll changed
        state.PauseTiming();
        if (paints.count() == 0) {
            state.SkipWithError("the scroll painted nothing");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Scroll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return tessaly::bench::runBenchmarks(argc, argv);
}
