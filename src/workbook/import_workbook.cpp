/*
 * Opens a workbook file for reading and small edits, choosing a reader from the file's leading
 * bytes: .xlsx, .xls, or an Excel 2.x–4.0 worksheet. Sheets are read only when first selected, and
 * each is cached in its own slot. Cell and column changes go into a BookEdits record and into the
 * cached cells, so cell() shows them at once. The revision number changes on every selection and
 * on every real change, so callers can tell that what they read before is stale. save() works only
 * on .xlsx: it patches the bytes held since opening, reads the result back to check it, and
 * replaces the file only if nobody changed it meanwhile.
 */
#include "workbook/import_workbook.h"

#include "base/module_loading.h"

#include "workbook/excel_values.h"
#include "workbook/old_xls_sheet.h"
#include "workbook/workbook_cells.h"
#include "workbook/xls_book.h"
#include "workbook/xlsx_book.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <cmath>
#include <optional>
#include <vector>

namespace tessaly {

using workbook::BookEdits;
using workbook::SheetCells;

namespace {

// Files above this size are not opened: a school's workbook is far smaller.
constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;

// The two zip signatures send a file to the .xlsx reader. kOle2Magic sends it to the
// encrypted-package check and then to the .xls reader.
const QByteArray kZipMagic("PK\x03\x04", 4);
const QByteArray kEmptyZipMagic("PK\x05\x06", 4);
const QByteArray kOle2Magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// Messages show the path with the platform's own separators.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString cannotOpen(const QString &path, const QString &why)
{
    return QStringLiteral("无法打开文件“%1”：%2").arg(shown(path), why);
}

QString notExcel(const QString &path)
{
    return QStringLiteral("“%1”不是Excel文件，无法读取。").arg(shown(path));
}

QString cannotSave(const QString &path, const QString &why)
{
    return QStringLiteral("无法保存文件“%1”：%2").arg(shown(path), why);
}

// These texts are the `why` half of cannotOpen() messages.
const QString kDamaged = QStringLiteral("文件已损坏。");
const QString kTooLarge = QStringLiteral("文件太大。");
const QString kNoSheets = QStringLiteral("文件中没有工作表。");
const QString kPassword = QStringLiteral("文件设有密码，请先在电子表格程序中取消密码。");

// An encrypted .xlsx is an OLE2 file holding an "EncryptedPackage" stream.
bool isEncryptedPackage(const QByteArray &bytes)
{
    // The whole file is searched for the name's UTF-16 bytes in the host's byte order; no OLE2
    // directory is parsed.
    const QString name = QStringLiteral("EncryptedPackage");
    const QByteArray utf16(reinterpret_cast<const char *>(name.utf16()), name.size() * 2);
    return bytes.contains(utf16);
}

// Why a workbook cannot be opened, for the user; `module` is the program module
// that reads its format.
QString refusal(const QString &path, workbook::Failure failure, const char *module)
{
    // Failure::None yields an empty string; open() calls this only when failure is not None.
    switch (failure) {
    case workbook::Failure::NotWorkbook:
        return notExcel(path);
    case workbook::Failure::Damaged:
        return cannotOpen(path, kDamaged);
    case workbook::Failure::TooLarge:
        return cannotOpen(path, kTooLarge);
    case workbook::Failure::NoSheets:
        return cannotOpen(path, kNoSheets);
    case workbook::Failure::Protected:
        return cannotOpen(path, kPassword);
    case workbook::Failure::MissingModule:
        return cannotOpen(path, programModuleRefusal(module));
    case workbook::Failure::None:
        break;
    }
    return QString();
}

// Why an old Excel file that holds no worksheet of its own is not read.
QString oldNotWorksheet(const QString &path, const workbook::OldBiff &old)
{
    // Version 2 is shown as "2.x" and any other as "N.0", so excelVersion 3 gives "3.0".
    const QString what = old.workbook ? QStringLiteral("Excel 4.0格式的工作簿（多个工作表合在一个文件里）")
                                      : QStringLiteral("Excel %1格式的图表或宏表，不是工作表").arg(old.excelVersion == 2
                                                                                                   ? QStringLiteral("2.x")
                                                                                                   : QStringLiteral("%1.0").arg(old.excelVersion));
    return cannotOpen(path, QStringLiteral("这是%1，本程序无法读取。请在电子表格程序中打开它，"
                                           "把学生名单所在的工作表另存为Excel工作簿（.xlsx）文件，再打开新文件。")
                                .arg(what));
}

// Shared by every book in the process and atomic, so each call returns a value no earlier call
// returned.
quint64 nextRevision()
{
    static std::atomic<quint64> next{1};
    return next++;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

// `sheets` has one slot per entry of `names`, and `current` is -1 while no sheet is selected.
// `edits` holds every change save() must write, and `error` is the message of the last failed
// selection.
struct ImportWorkbook::Impl {
    QString path;
    Format format = Format::Xlsx;
    QByteArray bytes;  // .xlsx: the file as opened or last saved
    std::unique_ptr<workbook::XlsxBook> xlsx;
    std::unique_ptr<workbook::XlsBook> xls;
    QStringList names;
    std::vector<std::optional<SheetCells>> sheets;  // loaded on first selection
    int current = -1;
    quint64 revision = nextRevision();
    BookEdits edits;
    QString error;

    // Null when nothing is selected or when the selected slot was never loaded.
    const SheetCells *currentCells() const
    {
        return current >= 0 && sheets[size_t(current)] ? &*sheets[size_t(current)] : nullptr;
    }

    // Rows and columns count from 1 up to the .xlsx limits. The edit is keyed by sheet index and
    // (row, col), and its text is copied into the cached cells.
    bool setCell(int row, int col, const workbook::CellEdit &edit)
    {
        if (!currentCells() || row < 1 || col < 1 || row > excel::kMaxRows || col > excel::kMaxCols)
            return false;
        SheetCells &cells = *sheets[size_t(current)];
        workbook::CellEdits &cellEdits = edits.sheets[current].cells;
        const auto key = std::make_pair(row, col);
        // A cell that already shows the text keeps what it holds (a number stays a number).
        if (cellEdits.count(key) || cells.value(row, col) != edit.text) {
            cellEdits[key] = edit;
            cells.set(row, col, edit.text);
            revision = nextRevision();
        }
        return true;
    }
};

ImportWorkbook::ImportWorkbook(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
ImportWorkbook::~ImportWorkbook() = default;

// Checks run in this order: missing path or a folder, then unreadable, then the size cap. All of
// them run before the whole file is read into memory.
std::unique_ptr<ImportWorkbook> ImportWorkbook::open(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir()) {
        setError(error, cannotOpen(path, QStringLiteral("文件不存在。")));
        return nullptr;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, cannotOpen(path, QStringLiteral("文件无法读取。")));
        return nullptr;
    }
    if (file.size() > kMaxFileBytes) {
        setError(error, cannotOpen(path, kTooLarge));
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    auto impl = std::make_unique<Impl>();
    impl->path = path;
    // Starts as NotWorkbook, so a file matching no signature and no old format is refused as not
    // Excel. open() succeeds only when a reader resets it to None.
    workbook::Failure failure = workbook::Failure::NotWorkbook;
    if (bytes.startsWith(kZipMagic) || bytes.startsWith(kEmptyZipMagic)) {
        impl->xlsx = workbook::XlsxBook::open(bytes, &failure);
        if (impl->xlsx) {
            impl->format = Format::Xlsx;
            impl->bytes = bytes;
            impl->names = impl->xlsx->sheetNames();
        }
    } else if (bytes.startsWith(kOle2Magic)) {
        if (isEncryptedPackage(bytes))
            failure = workbook::Failure::Protected;
        else
            impl->xls = workbook::XlsBook::open(bytes, &failure);
        if (impl->xls) {
            impl->format = Format::Xls;
            impl->names = impl->xls->sheetNames();
        }
    }
    // An Excel 2.x–4.0 worksheet file holds its one sheet, named as the file.
    std::optional<SheetCells> oldSheet;
    // This check runs on every file after the other readers. An old chart, macro sheet or Excel
    // 4.0 workbook gets its own refusal, and an old worksheet's read sets `failure` afresh.
    if (const workbook::OldBiff old = workbook::oldBiffOf(bytes); old.excelVersion) {
        if (!old.worksheet) {
            setError(error, oldNotWorksheet(path, old));
            return nullptr;
        }
        SheetCells cells;
        if (workbook::readOldWorksheet(bytes, &cells, &failure)) {
            impl->format = Format::Xls;
            // completeBaseName drops only the last suffix, so "roster.v2.xls" gives the sheet
            // "roster.v2".
            impl->names = QStringList{info.completeBaseName()};
            oldSheet = std::move(cells);
        }
    }
    if (failure != workbook::Failure::None) {
        // The module named in a missing-module refusal is chosen by whether the file carries the
        // OLE2 signature.
        setError(error, refusal(path, failure, bytes.startsWith(kOle2Magic) ? "ole_stream" : "xlsx_book"));
        return nullptr;
    }
    // The old worksheet has already been read, so it fills slot 0 and selectSheet() never reads it
    // again.
    impl->sheets.resize(size_t(impl->names.size()));
    if (oldSheet)
        impl->sheets[0] = std::move(oldSheet);

    std::unique_ptr<ImportWorkbook> book(new ImportWorkbook(std::move(impl)));
    // Selects the last sheet. If that read fails, the book is still returned, with errorString()
    // set and no current sheet.
    book->selectSheet(int(book->d->names.size()) - 1);
    return book;
}

QString ImportWorkbook::path() const
{
    return d->path;
}

ImportWorkbook::Format ImportWorkbook::format() const
{
    return d->format;
}

QStringList ImportWorkbook::sheetNames() const
{
    return d->names;
}

// Clearing `current` and bumping the revision first means a failed selection leaves no sheet
// selected. A sheet that failed to read stays unloaded and is tried again on the next selection.
bool ImportWorkbook::selectSheet(int index)
{
    d->current = -1;
    d->revision = nextRevision();
    if (index < 0 || index >= d->names.size()) {
        d->error = QStringLiteral("没有第%1个工作表。").arg(index + 1);
        return false;
    }
    std::optional<SheetCells> &slot = d->sheets[size_t(index)];
    if (!slot) {
        SheetCells cells;
        workbook::Failure failure = workbook::Failure::None;
        const bool read = d->xlsx ? d->xlsx->readSheet(index, &cells, &failure)
                                  : d->xls && d->xls->readSheet(index, &cells, &failure);
        if (!read) {
            // Only a sheet over the reader's size limit gets its own message; every other read
            // failure is reported as damage.
            d->error = QStringLiteral("无法读取工作表“%1”：%2")
                           .arg(d->names[index], failure == workbook::Failure::TooLarge
                                                     ? QStringLiteral("工作表太大。") : kDamaged);
            return false;
        }
        slot = std::move(cells);
    }
    d->current = index;
    d->error.clear();
    return true;
}

bool ImportWorkbook::selectSheet(const QString &name)
{
    // Matching is exact and case-sensitive; with duplicate names, the first one wins.
    const qsizetype index = d->names.indexOf(name);
    if (index < 0) {
        d->current = -1;
        d->revision = nextRevision();
        d->error = QStringLiteral("工作表“%1”不存在。").arg(name);
        return false;
    }
    return selectSheet(int(index));
}

int ImportWorkbook::currentSheet() const
{
    return d->current;
}

QString ImportWorkbook::cell(int row, int col) const
{
    const SheetCells *cells = d->currentCells();
    return cells ? cells->value(row, col) : QString();
}

int ImportWorkbook::usedRows() const
{
    const SheetCells *cells = d->currentCells();
    return cells ? cells->usedRows() : 0;
}

int ImportWorkbook::usedCols() const
{
    const SheetCells *cells = d->currentCells();
    return cells ? cells->usedCols() : 0;
}

QList<int> ImportWorkbook::rowColumns(int row) const
{
    const SheetCells *cells = d->currentCells();
    return cells ? cells->columnsOf(row) : QList<int>();
}

QList<CellRange> ImportWorkbook::mergedRanges() const
{
    const SheetCells *cells = d->currentCells();
    return cells ? cells->merges() : QList<CellRange>();
}

quint64 ImportWorkbook::revision() const
{
    return d->revision;
}

bool ImportWorkbook::setCell(int row, int col, const QString &text)
{
    return d->setCell(row, col, workbook::CellEdit{text, std::nullopt});
}

// NaN and infinities are refused. The edit carries both the text numberText() gives and the value
// itself, so a number can be written back as a number.
bool ImportWorkbook::setNumber(int row, int col, double value)
{
    return std::isfinite(value) && d->setCell(row, col, workbook::CellEdit{excel::numberText(value), value});
}

bool ImportWorkbook::formatColumn(int col, double width, bool centred)
{
    // Width must lie in 0 .. 255. The negated comparison also refuses NaN. A later call for the
    // same column replaces the earlier look.
    if (!d->currentCells() || col < 1 || col > excel::kMaxCols || !(width >= 0 && width <= 255))
        return false;
    d->edits.sheets[d->current].columns[col] = workbook::ColumnLook{width, centred};
    return true;
}

// Out-of-range indexes are ignored. Any valid index, even one naming the sheet already active,
// counts as a change in isModified().
void ImportWorkbook::setActiveSheet(int index)
{
    if (index >= 0 && index < d->names.size())
        d->edits.activeSheet = index;
}

bool ImportWorkbook::isModified() const
{
    // An activeSheet of -1 means "not set".
    if (d->edits.activeSheet >= 0)
        return true;
    for (const auto &[sheet, edits] : d->edits.sheets)
        if (!edits.empty())
            return true;
    return false;
}

bool ImportWorkbook::save(QString *error)
{
    // .xls files are never written. An unmodified .xlsx returns true without touching the file.
    if (d->format == Format::Xls) {
        setError(error, QStringLiteral("“%1”是旧版Excel文件（.xls），不能保存修改。"
                                       "请先在电子表格程序中把它另存为.xlsx文件，再打开新文件。")
                            .arg(shown(d->path)));
        return false;
    }
    if (!isModified())
        return true;

    // Never overwrite what another program wrote since the file was opened.
    QFile current(d->path);
    // The file on disk must match the bytes held since opening or the last save. The size is
    // compared first, so a file of another length is never read in full. A file that cannot be
    // opened counts as changed too.
    if (!current.open(QIODevice::ReadOnly) || current.size() != d->bytes.size() || current.readAll() != d->bytes) {
        setError(error, cannotSave(d->path, QStringLiteral("文件在打开后已被其他程序修改或移走，请重新打开该文件。")));
        return false;
    }
    current.close();

    QByteArray patched;
    QString problem;
    std::vector<int> rewritten;
    // patch() returns the new package bytes and the indexes of the sheets it rewrote, or a message
    // on failure.
    if (!d->xlsx->patch(d->edits, &patched, &problem, &rewritten)) {
        setError(error, cannotSave(d->path, problem));
        return false;
    }
    // What is written must read back: the package, every sheet rewritten, every cell set.
    const QString unreadable = QStringLiteral("写入后的文件无法被正确读回，文件没有改动。");
    workbook::Failure failure = workbook::Failure::None;
    std::unique_ptr<workbook::XlsxBook> reread = workbook::XlsxBook::open(patched, &failure);
    if (!reread) {
        setError(error, cannotSave(d->path, unreadable));
        return false;
    }
    // Every rewritten sheet must read back. Only sheets with cell edits are checked cell by cell
    // against their edits' text.
    for (int sheet : rewritten) {
        SheetCells cells;
        if (!reread->readSheet(sheet, &cells, &failure)) {
            setError(error, cannotSave(d->path, failure == workbook::Failure::TooLarge
                                                    ? QStringLiteral("写入后工作表“%1”超出了本程序能读取的大小，"
                                                                     "文件没有改动。").arg(d->names.value(sheet))
                                                    : unreadable));
            return false;
        }
        const auto edited = d->edits.sheets.find(sheet);
        if (edited == d->edits.sheets.end())
            continue;
        for (const auto &[position, edit] : edited->second.cells)
            if (cells.value(position.first, position.second) != edit.text) {
                setError(error, cannotSave(d->path, unreadable));
                return false;
            }
    }

    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves the old file in place.
    QSaveFile out(d->path);
    if (!out.open(QIODevice::WriteOnly) || out.write(patched) != patched.size() || !out.commit()) {
        setError(error, cannotSave(d->path, QStringLiteral("文件无法写入，请检查它是否被其他程序占用，"
                                                            "以及所在文件夹是否允许写入。")));
        return false;
    }
    // The written bytes become the new baseline for the next save's comparison. Clearing the edits
    // makes isModified() false. The cached sheets already show the edited text, so they are kept.
    d->bytes = patched;
    d->xlsx = std::move(reread);
    d->edits = {};
    return true;
}

QString ImportWorkbook::errorString() const
{
    return d->error;
}

} // namespace tessaly
