#pragma once
// Reading a worksheet saved by Excel 2.x, 3.0 or 4.0 (BIFF2, BIFF3, BIFF4): a bare record
// stream, not a compound file, that holds one worksheet. Labels, numbers (dates as their
// number format shows them), booleans, errors and formulas' stored results are read;
// formatting beyond the number format is not. Text is in the file's code page, or GBK
// where the file names none or one that cannot be converted (GBK is that of the Chinese
// systems these files come from).
#include "workbook/workbook_cells.h"

#include <QByteArray>

namespace tessaly::workbook {

// What the first record of a file says of it.
struct OldBiff {
    int excelVersion = 0;   // 2, 3 or 4; 0 when the file starts with no such BOF record
    bool worksheet = false; // a worksheet file (not a chart, a macro sheet or a 4.0 workbook)
    bool workbook = false;  // an Excel 4.0 workbook, whose sheets are bound in one file
};
OldBiff oldBiffOf(const QByteArray &bytes);

// The cells of an old worksheet file; false with *failure set when it cannot be read.
bool readOldWorksheet(const QByteArray &bytes, SheetCells *cells, Failure *failure);

} // namespace tessaly::workbook
