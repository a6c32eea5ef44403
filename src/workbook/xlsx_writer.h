#pragma once
// An export workbook as the .xlsx writer takes it: every style resolved into a
// table, each sheet's lines, merges and cells in the order they are written. The
// writing is the writer module (libtessaly_xlsx_writer.so,
// xlsx_writer_module.cpp): libxlsxwriter, minizip and libzip load only when the
// first export is written.
#include "workbook/export_workbook.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessaly::workbook {

// A column's width or a row's height; none takes the sheet's default; 0 hides it.
struct WrittenLine {
    int index = 1;
    std::optional<double> size;
    int style = -1;  // in WrittenBook::styles; -1: none
};

struct WrittenCell {
    enum class Kind { Text, Number, Blank };
    int row = 1;
    int col = 1;
    Kind kind = Kind::Blank;
    QString text;
    double number = 0;
    int style = -1;
};

struct WrittenMerge {
    CellRange range;
    int style = -1;
};

struct WrittenSheet {
    QString name;
    bool active = false;
    bool landscape = false;
    std::optional<double> defaultRowHeight;
    std::vector<WrittenLine> columns;
    std::vector<WrittenLine> rows;
    std::vector<WrittenMerge> merges;  // written before the cells
    std::vector<WrittenCell> cells;
    std::optional<CellRange> table;    // printed one page wide
    int headerRows = 0;                // the table's rows repeated on every page
};

struct WrittenBook {
    std::vector<CellStyle> styles;  // the fonts filled in
    std::vector<WrittenSheet> sheets;
};

// The module's entry point, "tessalyWriteXlsx": the book written to `path`; false
// with a message for the user in *error.
using WriteXlsx = bool (*)(const WrittenBook &book, const QString &path, QString *error);

// The same through the module, loaded at the first call; false with a message for
// the user when the module cannot be loaded (a warning names it).
bool writeXlsx(const WrittenBook &book, const QString &path, QString *error);

} // namespace tessaly::workbook
