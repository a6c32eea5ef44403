#pragma once
// A rectangle of cells: its corners' rows and columns, from 1.

namespace tessaly {

struct CellRange {
    int firstRow = 1;
    int firstCol = 1;
    int lastRow = 1;
    int lastCol = 1;
    bool operator==(const CellRange &) const = default;
    bool contains(int row, int col) const
    {
        return row >= firstRow && row <= lastRow && col >= firstCol && col <= lastCol;
    }
    bool overlaps(const CellRange &o) const
    {
        return firstRow <= o.lastRow && o.firstRow <= lastRow && firstCol <= o.lastCol
            && o.firstCol <= lastCol;
    }
};

} // namespace tessaly
