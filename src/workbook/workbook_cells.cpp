/*
 * Keeps one sheet's non-empty cell texts in a hash keyed by row in the high 32 bits and column in
 * the low 32 bits, and tracks the largest row and column in use. Every write drops a sorted copy
 * of the keys. columnsOf rebuilds that copy when asked and binary-searches it, so reading row by
 * row costs one sort after the last change.
 */
#include "workbook/workbook_cells.h"

#include "workbook/excel_values.h"

#include <algorithm>

namespace tessaly::workbook {

void SheetCells::set(int row, int col, const QString &text)
{
    if (row < 1 || col < 1)
        return;
    // Any set, even one that changes nothing, drops the sorted keys.
    m_ordered.clear();
    if (!text.isEmpty()) {
        m_cells.insert(key(row, col), text);
        m_rows = std::max(m_rows, row);
        m_cols = std::max(m_cols, col);
    } else if (m_cells.remove(key(row, col)) && (row == m_rows || col == m_cols)) {
        recomputeExtent();
    }
}

QString SheetCells::value(int row, int col) const
{
    if (row < 1 || col < 1)
        return QString();
    return m_cells.value(key(row, col));
}

QList<int> SheetCells::columnsOf(int row) const
{
    QList<int> columns;
    if (row < 1 || row > m_rows)
        return columns;
    if (m_ordered.empty()) {
        m_ordered.reserve(size_t(m_cells.size()));
        for (auto it = m_cells.keyBegin(); it != m_cells.keyEnd(); ++it)
            m_ordered.push_back(*it);
        std::sort(m_ordered.begin(), m_ordered.end());
    }
    // key(row, 0) sorts before every cell of that row, because columns start at 1.
    for (auto it = std::lower_bound(m_ordered.cbegin(), m_ordered.cend(), key(row, 0));
         it != m_ordered.cend() && int(*it >> 32) == row; ++it)
        columns << int(*it & 0xffffffffu);
    return columns;
}

void SheetCells::addMerge(CellRange range)
{
    if (m_merges.size() >= kMaxMerges)
        return;
    if (range.firstRow > range.lastRow)
        std::swap(range.firstRow, range.lastRow);
    if (range.firstCol > range.lastCol)
        std::swap(range.firstCol, range.lastCol);
    // A range whose first corner lies outside the sheet is dropped. One that only ends outside is
    // cut to end at kMaxRows or kMaxCols.
    if (range.firstRow < 1 || range.firstCol < 1 || range.firstRow > excel::kMaxRows || range.firstCol > excel::kMaxCols)
        return;
    range.lastRow = std::min(range.lastRow, excel::kMaxRows);
    range.lastCol = std::min(range.lastCol, excel::kMaxCols);
    if (range.firstRow == range.lastRow && range.firstCol == range.lastCol)
        return;
    m_merges << range;
}

void SheetCells::recomputeExtent()
{
    m_rows = 0;
    m_cols = 0;
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
        m_rows = std::max(m_rows, int(it.key() >> 32));
        m_cols = std::max(m_cols, int(it.key() & 0xffffffffu));
    }
}

} // namespace tessaly::workbook
