#pragma once
// What the workbook readers share: the cells of one worksheet with its merged ranges, and
// how reading fails. Cells are held sparsely: only cells with a non-empty text are kept,
// so a sheet costs memory for what it holds, never for what it declares.
#include "workbook/cell_range.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

namespace tessaly::workbook {

enum class Failure {
    None,
    NotWorkbook,  // a zip or compound file, but no workbook in it
    Damaged,      // a part or record cannot be unpacked or parsed
    TooLarge,     // a part or stream beyond the size cap
    NoSheets,     // a workbook without worksheets
    Protected,    // a password-protected (encrypted) workbook
    MissingModule,  // the program's module that reads the format cannot be loaded
};

class SheetCells {
public:
    // Row and column from 1. An empty text removes the cell.
    void set(int row, int col, const QString &text);
    QString value(int row, int col) const;
    // The columns of a row that hold a text, in order: what a row holds, read without
    // asking for every column up to usedCols().
    QList<int> columnsOf(int row) const;
    int usedRows() const { return m_rows; }
    int usedCols() const { return m_cols; }
    qsizetype count() const { return m_cells.size(); }

    // A range the sheet declares merged. Its corners are put in order and cut to the
    // sheet's limits; a range of one cell, one that starts outside the sheet, or one
    // beyond kMaxMerges is not kept. Overlapping ranges are kept as declared.
    void addMerge(CellRange range);
    const QList<CellRange> &merges() const { return m_merges; }
    static constexpr qsizetype kMaxMerges = 65536;

private:
    static quint64 key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }
    void recomputeExtent();

    QHash<quint64, QString> m_cells;
    QList<CellRange> m_merges;
    mutable std::vector<quint64> m_ordered;   // the keys in order, built on demand; empty when stale
    int m_rows = 0;
    int m_cols = 0;
};

} // namespace tessaly::workbook
