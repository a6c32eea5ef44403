// The writer module: an export workbook written as .xlsx through libxlsxwriter
// (workbook/xlsx_writer.h), checked through libzip.
#include "workbook/xlsx_writer.h"

#include <QDir>
#include <QFile>

#include <xlsxwriter.h>
#include <zip.h>

#include <cmath>

namespace {

using namespace tessaly;
using namespace tessaly::workbook;

// The libxlsxwriter format of a style of the book.
lxw_format *makeFormat(lxw_workbook *book, const CellStyle &s)
{
    // One format is added per style; a null here is still stored by Formats, so style indices keep
    // lining up.
    lxw_format *f = workbook_add_format(book);
    if (!f)
        return nullptr;
    // Each attribute is set only when the style has it, and an empty font name or number format
    // counts as unset; an unset attribute keeps libxlsxwriter's default.
    if (s.fontName && !s.fontName->isEmpty())
        format_set_font_name(f, s.fontName->toUtf8().constData());
    if (s.fontSize)
        format_set_font_size(f, *s.fontSize);
    if (s.bold.value_or(false))
        format_set_bold(f);
    // General and Bottom are the defaults and need no call; the horizontal and vertical settings
    // both go through format_set_align, which keeps them apart, so one format can hold both.
    switch (s.hAlign.value_or(HAlign::General)) {
    case HAlign::General: break;
    case HAlign::Left: format_set_align(f, LXW_ALIGN_LEFT); break;
    case HAlign::Center: format_set_align(f, LXW_ALIGN_CENTER); break;
    case HAlign::Right: format_set_align(f, LXW_ALIGN_RIGHT); break;
    }
    switch (s.vAlign.value_or(VAlign::Bottom)) {
    case VAlign::Bottom: break;
    case VAlign::Center: format_set_align(f, LXW_ALIGN_VERTICAL_CENTER); break;
    case VAlign::Top: format_set_align(f, LXW_ALIGN_VERTICAL_TOP); break;
    }
    if (s.wrap.value_or(false))
        format_set_text_wrap(f);
    if (s.shrink.value_or(false))
        format_set_shrink(f);
    if (s.numberFormat && !s.numberFormat->isEmpty())
        format_set_num_format(f, s.numberFormat->toUtf8().constData());
    // One border value sets all four sides of the cell.
    switch (s.border.value_or(BorderLine::None)) {
    case BorderLine::None: break;
    case BorderLine::Thin: format_set_border(f, LXW_BORDER_THIN); break;
    case BorderLine::Medium: format_set_border(f, LXW_BORDER_MEDIUM); break;
    }
    return f;
}

// The formats of the book's styles, in the order of its style table.
class Formats {
public:
    // Built once per workbook before any sheet is written, so a style index means the same format
    // on every sheet.
    Formats(lxw_workbook *book, const std::vector<CellStyle> &styles)
    {
        for (const CellStyle &style : styles)
            m_formats.push_back(makeFormat(book, style));
    }

    lxw_format *get(int style) const
    {
        // -1 or an index past the table gives null, which libxlsxwriter writes unformatted; with
        // three styles, 2 gives the third format and 3 gives null.
        return style >= 0 && size_t(style) < m_formats.size() ? m_formats[size_t(style)] : nullptr;
    }

private:
    std::vector<lxw_format *> m_formats;
};

// Folder problems, temporary files and zip errors each get a message for the user; any other error
// falls back to the library's own text.
QString writeErrorMessage(lxw_error error, const QString &path)
{
    const QString file = QDir::toNativeSeparators(path);
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("无法创建文件“%1”，请检查文件夹是否存在并且可以写入。").arg(file);
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("无法使用临时文件，工作簿“%1”没有保存。请检查磁盘空间。").arg(file);
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("内存不足，工作簿“%1”没有保存。").arg(file);
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return QStringLiteral("写入文件“%1”时出错，工作簿没有保存。请检查磁盘空间。").arg(file);
    default:
        return QStringLiteral("工作簿“%1”没有保存：%2").arg(file, QString::fromUtf8(lxw_strerror(error)));
    }
}

// Whether the file is a complete zip archive (a full disk can cut it short unnoticed).
bool isCompleteArchive(const QString &path)
{
    int err = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency, so a file cut short fails to
    // open here.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!archive)
        return false;
    // An archive with no entries also counts as incomplete; zip_discard closes it without writing.
    const bool ok = zip_get_num_entries(archive, 0) > 0;
    zip_discard(archive);
    return ok;
}

// Book rows and columns are 1-based and libxlsxwriter's are 0-based, hence every -1 below.
void writeSheet(lxw_worksheet *ws, const WrittenSheet &sheet, const Formats &formats)
{
    if (sheet.active)
        worksheet_activate(ws);
    worksheet_set_paper(ws, kPaperA4);
    if (sheet.landscape)
        worksheet_set_landscape(ws);
    if (sheet.defaultRowHeight)
        worksheet_set_default_row(ws, *sheet.defaultRowHeight, LXW_FALSE);
    // Rows without a size fall back to this; a sheet default of 20 and a row with no size gives
    // 20.
    const double rowDefault = sheet.defaultRowHeight.value_or(LXW_DEF_ROW_HEIGHT);

    for (const WrittenLine &line : sheet.columns) {
        // A column with no size takes libxlsxwriter's default width; width 0 also marks it hidden.
        const double width = line.size.value_or(LXW_DEF_COL_WIDTH);
        lxw_row_col_options opt{};
        opt.hidden = width == 0;
        worksheet_set_column_opt(ws, lxw_col_t(line.index - 1), lxw_col_t(line.index - 1), width,
                                 formats.get(line.style), &opt);
    }
    for (const WrittenLine &line : sheet.rows) {
        double height = line.size.value_or(rowDefault);
        // The writer takes a height of exactly 15 points for "the default row", which
        // on a sheet of another default would be wrong; the nearest double is written
        // as 15 all the same.
        if (height == LXW_DEF_ROW_HEIGHT && rowDefault != LXW_DEF_ROW_HEIGHT)
            height = std::nextafter(LXW_DEF_ROW_HEIGHT, 16.0);
        lxw_row_col_options opt{};
        opt.hidden = height == 0;
        worksheet_set_row_opt(ws, lxw_row_t(line.index - 1), height, formats.get(line.style), &opt);
    }
    // The merge puts an empty string in its first cell, so a cell written later at that spot
    // replaces it with the real value.
    for (const WrittenMerge &m : sheet.merges)
        worksheet_merge_range(ws, lxw_row_t(m.range.firstRow - 1), lxw_col_t(m.range.firstCol - 1),
                              lxw_row_t(m.range.lastRow - 1), lxw_col_t(m.range.lastCol - 1), "",
                              formats.get(m.style));
    for (const WrittenCell &cell : sheet.cells) {
        lxw_format *f = formats.get(cell.style);
        const lxw_row_t r = lxw_row_t(cell.row - 1);
        const lxw_col_t c = lxw_col_t(cell.col - 1);
        switch (cell.kind) {
        case WrittenCell::Kind::Text:
            worksheet_write_string(ws, r, c, cell.text.toUtf8().constData(), f);
            break;
        case WrittenCell::Kind::Number:
            worksheet_write_number(ws, r, c, cell.number, f);
            break;
        case WrittenCell::Kind::Blank:
            worksheet_write_blank(ws, r, c, f);
            break;
        }
    }
    if (sheet.table) {
        const CellRange &t = *sheet.table;
        // firstRow 3 with headerRows 2 repeats 0-based rows 2 to 3, the book's rows 3 and 4.
        if (sheet.headerRows > 0)
            worksheet_repeat_rows(ws, lxw_row_t(t.firstRow - 1), lxw_row_t(t.firstRow + sheet.headerRows - 2));
        // All of a table's columns on one page's width, its rows over as many pages as they take.
        worksheet_fit_to_pages(ws, 1, 0);
    }
}

bool writeBook(const WrittenBook &book, const QString &path, QString *error)
{
    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook_options options{};
    lxw_workbook *file = workbook_new_opt(fileName.constData(), &options);
    // No lxw_error exists for a failed workbook_new_opt, so it is reported as a memory failure.
    if (!file) {
        *error = writeErrorMessage(LXW_ERROR_MEMORY_MALLOC_FAILED, path);
        return false;
    }
    const Formats formats(file, book.styles);
    for (const WrittenSheet &sheet : book.sheets) {
        lxw_worksheet *ws = workbook_add_worksheet(file, sheet.name.toUtf8().constData());
        if (!ws)
            ws = workbook_add_worksheet(file, nullptr);  // refused name: the default one
        // The workbook is freed without being written.
        if (!ws) {
            lxw_workbook_free(file);
            *error = writeErrorMessage(LXW_ERROR_MEMORY_MALLOC_FAILED, path);
            return false;
        }
        writeSheet(ws, sheet, formats);
    }
    const lxw_error rc = workbook_close(file);  // writes the file and frees the workbook
    if (rc != LXW_NO_ERROR) {
        *error = writeErrorMessage(rc, path);
        return false;
    }
    // A close without error can still leave a short file, so the archive is reopened and checked;
    // a failed check gets the zip-close message.
    if (!isCompleteArchive(path)) {
        *error = writeErrorMessage(LXW_ERROR_ZIP_CLOSE, path);
        return false;
    }
    return true;
}

} // namespace

// Exported unmangled under the name the loader looks up, matching the WriteXlsx signature.
extern "C" bool tessalyWriteXlsx(const tessaly::workbook::WrittenBook &book, const QString &path, QString *error)
{
    return writeBook(book, path, error);
}
