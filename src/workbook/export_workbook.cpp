/*
 * Builds workbooks for export in memory and writes them as .xlsx. ExportWorkbook owns its sheets
 * in order, the active sheet, a default font and a list of notes. A sheet records bad or oversized
 * input as a note and goes on. ExportSheet keeps cells, row and column lines, merges and one table
 * region. Each style change gets a rising sequence number, so a cell's style is the most recent
 * field among its cell, row and column layers. written() resolves these into deduplicated styles
 * for workbook::writeXlsx. saveAndOpen makes the export folder, claims a new file name, saves
 * there and opens the file with the installed opener or the desktop.
 */
#include "workbook/export_workbook.h"

#include "workbook/xlsx_writer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace tessaly {

namespace {

// Ranges styled or merged cell by cell stay below this many cells; whole rows and
// columns have their own styles.
constexpr qint64 kMaxRangeCells = 100000;

// A value with the sequence number of the call that set it. take changes nothing when the optional
// is empty, so fields a style leaves unset keep their older stamps.
template <class T>
struct Stamped {
    T value{};
    quint64 seq = 0;  // 0: never set

    void take(const std::optional<T> &v, quint64 s)
    {
        if (v) {
            value = *v;
            seq = s;
        }
    }
};

// The style changes that reached one cell, row or column, each field stamped with the
// order in which it was set.
struct StyleLayer {
    Stamped<QString> fontName;
    Stamped<double> fontSize;
    Stamped<bool> bold;
    Stamped<HAlign> hAlign;
    Stamped<VAlign> vAlign;
    Stamped<bool> wrap;
    Stamped<bool> shrink;
    Stamped<QString> numberFormat;
    Stamped<BorderLine> border;

    // Every field of one call gets the same seq. Sheets give each call a fresh seq, so two layers
    // never tie on a field.
    void apply(const CellStyle &s, quint64 seq)
    {
        fontName.take(s.fontName, seq);
        fontSize.take(s.fontSize, seq);
        bold.take(s.bold, seq);
        hAlign.take(s.hAlign, seq);
        vAlign.take(s.vAlign, seq);
        wrap.take(s.wrap, seq);
        shrink.take(s.shrink, seq);
        numberFormat.take(s.numberFormat, seq);
        border.take(s.border, seq);
    }

    // A zero stamp on every field means no call ever set anything here.
    bool isEmpty() const
    {
        return !fontName.seq && !fontSize.seq && !bold.seq && !hAlign.seq && !vAlign.seq
            && !wrap.seq && !shrink.seq && !numberFormat.seq && !border.seq;
    }
};

// The field set last among the layers that reach a cell, or the fallback.
template <class T>
std::optional<T> latest(Stamped<T> StyleLayer::*field, const StyleLayer *a, const StyleLayer *b,
                        const StyleLayer *c, const T &fallback)
{
    // Example: column bold stamped 3, row bold stamped 5, cell bold unset: the row's value wins.
    // Null layers are skipped.
    const Stamped<T> *best = nullptr;
    for (const StyleLayer *layer : {a, b, c}) {
        if (!layer)
            continue;
        const Stamped<T> &s = layer->*field;
        if (s.seq && (!best || s.seq > best->seq))
            best = &s;
    }
    // The fallback is used only when no layer set the field.
    return best ? best->value : fallback;
}

// A cell of kind Empty may still exist, to carry its style.
struct Cell {
    enum class Kind { Empty, Text, Number };
    Kind kind = Kind::Empty;
    QString text;
    double number = 0;
    StyleLayer style;
};

struct Line {
    std::optional<double> size;  // column width or row height
    StyleLayer style;
};

// Labels a cell by row and column for the notes.
QString cellName(int row, int col)
{
    return QStringLiteral("第%1行第%2列").arg(row).arg(col);
}

bool validCell(int row, int col)
{
    return row >= 1 && row <= kMaxSheetRows && col >= 1 && col <= kMaxSheetColumns;
}

// Cuts a text to `units` UTF-16 units without splitting a surrogate pair.
QString cutText(const QString &text, int units)
{
    // Example: "ab" followed by one surrogate pair is four units. With units 3, unit 2 is a high
    // surrogate, so n drops to 2 and the result is "ab".
    if (text.size() <= units)
        return text;
    qsizetype n = units;
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

// A font size outside 1 .. 409 points is dropped, as a spreadsheet refuses it.
CellStyle withoutBadSize(const CellStyle &style)
{
    CellStyle checked = style;
    // The negated test also drops NaN, which fails both comparisons.
    if (checked.fontSize && !(*checked.fontSize >= 1 && *checked.fontSize <= 409))
        checked.fontSize.reset();
    return checked;
}

// Each field is replaced by its default when unset, so an unset field and one set to its default
// give the same key and share one style entry.
QString styleKey(const CellStyle &s)
{
    return QStringList{s.fontName.value_or(QString()),
                       QString::number(s.fontSize.value_or(0), 'g', 17),
                       QString::number(s.bold.value_or(false)),
                       QString::number(int(s.hAlign.value_or(HAlign::General))),
                       QString::number(int(s.vAlign.value_or(VAlign::Bottom))),
                       QString::number(s.wrap.value_or(false)),
                       QString::number(s.shrink.value_or(false)),
                       s.numberFormat.value_or(QString()),
                       QString::number(int(s.border.value_or(BorderLine::None)))}
        .join(QChar(0x1f));
}

// Makes a string fit for a file name. Control and forbidden characters become '_'. The result is
// trimmed and cut to 80 units. Trailing dots and spaces are stripped, and a fixed name is used
// when nothing is left.
QString fileNamePart(const QString &wanted)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString out;
    for (QChar c : wanted)
        out += (c.unicode() < 0x20 || forbidden.contains(c)) ? QChar(u'_') : c;
    out = cutText(out.trimmed(), 80);
    while (out.endsWith(u'.') || out.endsWith(u' '))
        out.chop(1);
    return out.isEmpty() ? QStringLiteral("导出") : out;
}

// A function-local static, empty until installWorkbookOpener sets it. While it is empty,
// saveAndOpen falls back to openWithDesktop.
WorkbookOpener &installedOpener()
{
    static WorkbookOpener opener;
    return opener;
}

// The spreadsheet's default column width in characters.
constexpr double kDefaultColumnWidth = 8.43;

// Characters in these ranges count as two widths in the line estimate.
bool isWideCharacter(char32_t u)
{
    return (u >= 0x1100 && u <= 0x115F) || (u >= 0x2460 && u <= 0x24FF) || (u >= 0x2500 && u <= 0x257F)
        || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF)
        || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6)
        || u >= 0x20000;
}

// Lines one paragraph (no line feed) takes at `capacity` character widths; `scale`
// turns widths of the standard font into those of the cell's font.
int paragraphLines(const QString &paragraph, double capacity, double scale)
{
    // Each space and each wide character is an atom of its own, and runs of other characters form
    // word atoms. The line breaks are greedy: a word that does not fit starts a new line, and a
    // word wider than a line is broken between characters.
    struct Atom {
        QList<double> widths;  // each character's
        bool space = false;
        double width() const { return std::accumulate(widths.begin(), widths.end(), 0.0); }
    };
    QList<Atom> atoms;
    bool inWord = false;
    for (const char32_t u : paragraph.toUcs4()) {
        // A zero-width space ends a word but adds no width.
        if (u == 0x200B) {
            inWord = false;
        } else if (u == U' ' || u == 0x3000) {
            // An ASCII space is one width and U+3000 is two, both scaled.
            atoms.append({{(u == U' ' ? 1.0 : 2.0) * scale}, true});
            inWord = false;
        } else if (isWideCharacter(u)) {
            atoms.append({{2.0 * scale}, false});
            inWord = false;
        } else {
            if (!inWord)
                atoms.append({{}, false});
            atoms.last().widths.append(scale);
            inWord = true;
        }
    }
    // Starts at one, so an empty paragraph still takes a line.
    int lines = 1;
    double used = 0;
    for (const Atom &atom : atoms) {
        if (atom.space) {
            // A space at the start of a line is ignored. A trailing space is clamped at capacity,
            // so it never causes a break. Example with capacity 8: "abcd efghij" gives 4, then 5,
            // then the 6-wide word does not fit, so the count is 2 lines.
            if (used > 0)
                used = std::min(capacity, used + atom.width());  // a space may hang at the end
            continue;
        }
        const double w = atom.width();
        if (used + w <= capacity) {
            used += w;
        } else if (w <= capacity) {
            ++lines;
            used = w;
        } else {
            // Example: a 7-wide word at capacity 3 fills 3, 3 and 1, taking three lines.
            for (double c : atom.widths) {  // longer than a line: broken anywhere
                if (used > 0 && used + c > capacity) {
                    ++lines;
                    used = 0;
                }
                used += c;
            }
        }
    }
    return lines;
}

} // namespace

// ---------------------------------------------------------------- free functions

QString sanitizeSheetName(const QString &wanted, const QStringList &taken)
{
    // Replaces control and forbidden characters and strips apostrophes at both ends. The name is
    // then cut to the limit, with "Sheet" when nothing remains. A name clashing case-insensitively
    // with taken, or with "History", gets the first free "(n)" suffix, so "Scores" already taken
    // gives "Scores(2)".
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    QString name;
    for (QChar c : wanted)
        name += (c.unicode() < 0x20 || forbidden.contains(c)) ? QChar(u'_') : c;
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    name = cutText(name, kMaxSheetNameLength);
    // Cutting may leave an apostrophe at the end.
    while (name.endsWith(u'\''))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("Sheet");

    auto isTaken = [&taken](const QString &n) {
        if (n.compare(QStringLiteral("History"), Qt::CaseInsensitive) == 0)
            return true;
        for (const QString &t : taken)
            if (t.compare(n, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (!isTaken(name))
        return name;
    // This ends because taken is finite and each n gives a new candidate.
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral("(%1)").arg(n);
        // The base is cut so that base plus suffix stays within the length limit.
        QString candidate = cutText(name, kMaxSheetNameLength - int(suffix.size()));
        while (candidate.endsWith(u'\''))
            candidate.chop(1);
        candidate += suffix;
        if (!isTaken(candidate))
            return candidate;
    }
}

// Accepts only an optional '-', digits, and an optional '.' followed by at least one digit. A plus
// sign, an exponent, spaces or a bare "." fail. More than one integer digit with a leading zero
// fails. More than 15 significant digits fails, so such text stays text.
bool isPlainNumber(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && text.at(i) == u'-')
        ++i;
    const qsizetype intStart = i;
    while (i < n && text.at(i) >= u'0' && text.at(i) <= u'9')
        ++i;
    const qsizetype intEnd = i;
    if (intEnd == intStart)
        return false;
    if (intEnd - intStart > 1 && text.at(intStart) == u'0')
        return false;  // a leading zero marks a code ("007"), not a number
    qsizetype fracStart = i, fracEnd = i;
    if (i < n && text.at(i) == u'.') {
        fracStart = ++i;
        while (i < n && text.at(i) >= u'0' && text.at(i) <= u'9')
            ++i;
        fracEnd = i;
        if (fracEnd == fracStart)
            return false;
    }
    if (i != n)
        return false;
    // Significant digits: leading zeros and trailing zeros of the fraction do not count.
    QString digits = text.mid(intStart, intEnd - intStart) + text.mid(fracStart, fracEnd - fracStart);
    qsizetype first = 0;
    while (first < digits.size() && digits.at(first) == u'0')
        ++first;
    qsizetype last = digits.size();
    const qsizetype fracLen = fracEnd - fracStart;
    // Only the fraction's trailing zeros are dropped: "-0.50" leaves digit "5", so it counts 1,
    // while "1000" counts 4.
    for (qsizetype k = 0; k < fracLen && last > first && digits.at(last - 1) == u'0'; ++k)
        --last;
    return last - first <= 15;
}

// Example: 11 pt on one line gives 11 × 1.45 = 15.95, which is 21.27 pixels, rounded up to 22
// pixels, giving 16.5 pt. Counts below 1 are treated as 1, and the result is capped at
// kMaxRowHeight.
double neededRowHeight(double points, int lines)
{
    constexpr double pixel = 0.75;  // points in a screen pixel
    return std::min(kMaxRowHeight, std::ceil(points * 1.45 * std::max(lines, 1) / pixel) * pixel);
}

int wrappedLineCount(const QString &text, double widthChars, double points, bool bold)
{
    if (text.isEmpty())
        return 1;
    // Widths are scaled from an 11 pt font, and bold is counted 8% wider.
    const double scale = points / 11.0 * (bold ? 1.08 : 1.0);
    // A negative width becomes 0, so each non-space character then takes a line of its own.
    const double capacity = std::max(widthChars, 0.0);
    int lines = 0;
    // Each line feed starts a paragraph of at least one line.
    for (const QString &paragraph : text.split(u'\n'))
        lines += paragraphLines(paragraph, capacity, scale);
    return lines;
}

bool openWithDesktop(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// Swaps in the new opener and hands back the old one, so the caller can restore it.
WorkbookOpener installWorkbookOpener(WorkbookOpener opener)
{
    WorkbookOpener previous = std::move(installedOpener());
    installedOpener() = std::move(opener);
    return previous;
}

namespace {
// The folder exports go to, made when missing (with the folders above it): its
// user's alone, as the workbooks hold the students' registers and scores. One
// that exists keeps its permissions. False when it is no folder and cannot be made.
bool makeExportFolder(const QString &folder)
{
    // An existing path succeeds only if it is a folder, and its permissions are left alone.
    const QFileInfo info(folder);
    if (info.exists())
        return info.isDir();
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // mkdir can fail because the folder appeared in the meantime. The later isDir check still
    // accepts that folder.
    return QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) || QFileInfo(folder).isDir();
}
} // namespace

QString exportFolder()
{
    // A non-empty TESSALY_EXPORTS is used as the folder as given. Otherwise the folder is a fixed
    // subfolder of Documents, or of home when Documents is unknown.
    const QString env = qEnvironmentVariable("TESSALY_EXPORTS");
    if (!env.isEmpty())
        return env;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return QDir(documents).filePath(QStringLiteral("Tessaly导出"));
}

RecordingWorkbookOpener::RecordingWorkbookOpener(bool result) : m_result(result)
{
    // The lambda captures this, so the recorder must outlive every export that uses it. The
    // destructor puts the previous opener back.
    m_previous = installWorkbookOpener([this](const QString &path) {
        m_paths.append(path);
        return m_result;
    });
}

RecordingWorkbookOpener::~RecordingWorkbookOpener()
{
    installWorkbookOpener(std::move(m_previous));
}

// ---------------------------------------------------------------- ExportSheet

struct ExportSheet::Data {
    QString name;
    // Keyed by (row, column) in row-major order, so lower_bound scans one row's cells in column
    // order.
    std::map<std::pair<int, int>, Cell> cells;
    std::map<int, Line> rows;
    std::map<int, Line> cols;
    // A sheet-wide row height, used for rows without one of their own.
    std::optional<double> allRowHeights;
    // Kept free of overlaps, since merge removes any merge that its range overlaps.
    QList<CellRange> merges;
    bool landscape = false;
    std::optional<CellRange> table;
    int headerRows = 0;
    // The last style sequence number given out on this sheet. It only rises.
    quint64 seq = 0;

    bool inTable(int row, int col) const { return table && table->contains(row, col); }
    // The merge a cell belongs to, or the cell alone.
    CellRange spanOf(int row, int col) const
    {
        // A linear scan: the first merge containing the cell.
        for (const CellRange &m : merges)
            if (m.contains(row, col))
                return m;
        return {row, col, row, col};
    }

    Cell *find(int row, int col)
    {
        auto it = cells.find({row, col});
        return it == cells.end() ? nullptr : &it->second;
    }
    const Cell *find(int row, int col) const
    {
        auto it = cells.find({row, col});
        return it == cells.end() ? nullptr : &it->second;
    }
    const StyleLayer *rowLayer(int row) const
    {
        auto it = rows.find(row);
        return it == rows.end() ? nullptr : &it->second.style;
    }
    const StyleLayer *colLayer(int col) const
    {
        auto it = cols.find(col);
        return it == cols.end() ? nullptr : &it->second.style;
    }
};

ExportSheet::ExportSheet(ExportWorkbook &book, const QString &name)
    : d(std::make_unique<Data>()), m_book(book)
{
    d->name = name;
}

ExportSheet::~ExportSheet() = default;

QString ExportSheet::name() const
{
    return d->name;
}

QString ExportSheet::setName(const QString &name)
{
    // Its own name is left out of the clash check, so renaming a sheet to its current name keeps
    // it unchanged. Any change is noted.
    const QString given = sanitizeSheetName(name, m_book.namesExcept(this));
    if (given != name)
        m_book.note(QStringLiteral("工作表名“%1”不符合电子表格的要求，已改为“%2”。").arg(name, given));
    d->name = given;
    return given;
}

bool ExportSheet::inSheet(int row, int col)
{
    if (validCell(row, col))
        return true;
    // Out-of-range cells are refused with a note, not an error.
    m_book.note(QStringLiteral("工作表“%1”：%2在工作表之外，已跳过。").arg(d->name, cellName(row, col)));
    return false;
}

void ExportSheet::setText(int row, int col, const QString &text, const CellStyle &style)
{
    if (!inSheet(row, col))
        return;
    // The style is applied before the value, even for empty text.
    setStyle(row, col, style);
    Cell &cell = d->cells[{row, col}];
    // Empty text keeps the cell entry and its style, but makes it Empty.
    if (text.isEmpty()) {
        cell.kind = Cell::Kind::Empty;
        cell.text.clear();
        return;
    }
    cell.kind = Cell::Kind::Text;
    cell.text = cutText(text, kMaxCellTextLength);
    if (cell.text.size() != text.size())
        m_book.note(QStringLiteral("工作表“%1”：%2的文字超过%3个字符，已截断。")
                        .arg(d->name, cellName(row, col))
                        .arg(kMaxCellTextLength));
}

void ExportSheet::setNumber(int row, int col, double value, const CellStyle &style)
{
    if (!inSheet(row, col))
        return;
    setStyle(row, col, style);
    Cell &cell = d->cells[{row, col}];
    // NaN and infinities leave the cell Empty and add a note.
    if (!std::isfinite(value)) {
        cell.kind = Cell::Kind::Empty;
        cell.text.clear();
        m_book.note(QStringLiteral("工作表“%1”：%2的数值无效，单元格留空。").arg(d->name, cellName(row, col)));
        return;
    }
    cell.kind = Cell::Kind::Number;
    cell.text.clear();
    cell.number = value == 0 ? 0.0 : value;  // no negative zero
}

void ExportSheet::setValue(int row, int col, const QString &text, const CellStyle &style)
{
    // Example: "12.5" is stored as the number 12.5, while "007" and "1e3" stay text.
    if (isPlainNumber(text))
        setNumber(row, col, text.toDouble(), style);
    else
        setText(row, col, text, style);
}

void ExportSheet::clearValue(int row, int col)
{
    // Keeps the cell's style, and never creates a cell that is absent.
    if (Cell *cell = d->find(row, col)) {
        cell->kind = Cell::Kind::Empty;
        cell->text.clear();
    }
}

QString ExportSheet::text(int row, int col) const
{
    const Cell *cell = d->find(row, col);
    if (!cell)
        return {};
    switch (cell->kind) {
    case Cell::Kind::Empty: return {};
    case Cell::Kind::Text: return cell->text;
    // The shortest round-trip form, so 0.1 reads back as "0.1".
    case Cell::Kind::Number: return QString::number(cell->number, 'g', QLocale::FloatingPointShortest);
    }
    return {};
}

std::optional<double> ExportSheet::number(int row, int col) const
{
    const Cell *cell = d->find(row, col);
    if (cell && cell->kind == Cell::Kind::Number)
        return cell->number;
    return std::nullopt;
}

void ExportSheet::setStyle(int row, int col, const CellStyle &style)
{
    if (!inSheet(row, col))
        return;
    const CellStyle checked = withoutBadSize(style);
    // The seq is used up even when the style sets nothing.
    const quint64 seq = ++d->seq;
    StyleLayer probe;
    probe.apply(checked, seq);
    // A style with no fields creates no cell entry, so blank styling never enlarges the cell map.
    if (probe.isEmpty())
        return;
    d->cells[{row, col}].style.apply(checked, seq);
}

namespace {

CellRange normalised(int row1, int col1, int row2, int col2)
{
    return {std::min(row1, row2), std::min(col1, col2), std::max(row1, row2), std::max(col1, col2)};
}

qint64 cellCount(const CellRange &r)
{
    return qint64(r.lastRow - r.firstRow + 1) * qint64(r.lastCol - r.firstCol + 1);
}

QString rangeName(const CellRange &r)
{
    return QStringLiteral("%1至%2").arg(cellName(r.firstRow, r.firstCol), cellName(r.lastRow, r.lastCol));
}

} // namespace

void ExportSheet::setRangeStyle(int row1, int col1, int row2, int col2, const CellStyle &style)
{
    const CellRange r = normalised(row1, col1, row2, col2);
    // Both corners are checked after normalising, so reversed corners are accepted.
    if (!validCell(r.firstRow, r.firstCol) || !validCell(r.lastRow, r.lastCol)) {
        m_book.note(QStringLiteral("工作表“%1”：%2在工作表之外，已跳过。").arg(d->name, rangeName(r)));
        return;
    }
    // Capped at kMaxRangeCells, because each cell gets its own entry and seq.
    if (cellCount(r) > kMaxRangeCells) {
        m_book.note(QStringLiteral("工作表“%1”：%2的区域过大，格式已跳过。").arg(d->name, rangeName(r)));
        return;
    }
    // Row-major order gives later cells higher seqs, which matters only against row or column
    // styles set in between.
    for (int row = r.firstRow; row <= r.lastRow; ++row)
        for (int col = r.firstCol; col <= r.lastCol; ++col)
            setStyle(row, col, style);
}

void ExportSheet::setRowStyle(int row, const CellStyle &style)
{
    if (row < 1 || row > kMaxSheetRows) {
        m_book.note(QStringLiteral("工作表“%1”：第%2行在工作表之外，已跳过。").arg(d->name).arg(row));
        return;
    }
    const CellStyle checked = withoutBadSize(style);
    // Unlike setStyle, this creates the row entry even for an empty style. written() drops row
    // layers that are empty.
    d->rows[row].style.apply(checked, ++d->seq);
}

void ExportSheet::setColumnStyle(int col, const CellStyle &style)
{
    if (col < 1 || col > kMaxSheetColumns) {
        m_book.note(QStringLiteral("工作表“%1”：第%2列在工作表之外，已跳过。").arg(d->name).arg(col));
        return;
    }
    const CellStyle checked = withoutBadSize(style);
    d->cols[col].style.apply(checked, ++d->seq);
}

namespace {

CellStyle resolve(const StyleLayer *cell, const StyleLayer *row, const StyleLayer *col,
                  const QString &fontName, double fontSize)
{
    CellStyle s;
    s.fontName = latest(&StyleLayer::fontName, cell, row, col, fontName);
    s.fontSize = latest(&StyleLayer::fontSize, cell, row, col, fontSize);
    s.bold = latest(&StyleLayer::bold, cell, row, col, false);
    s.hAlign = latest(&StyleLayer::hAlign, cell, row, col, HAlign::General);
    s.vAlign = latest(&StyleLayer::vAlign, cell, row, col, VAlign::Bottom);
    s.wrap = latest(&StyleLayer::wrap, cell, row, col, false);
    s.shrink = latest(&StyleLayer::shrink, cell, row, col, false);
    s.numberFormat = latest(&StyleLayer::numberFormat, cell, row, col, QString());
    s.border = latest(&StyleLayer::border, cell, row, col, BorderLine::None);
    return s;
}

} // namespace

CellStyle ExportSheet::effectiveStyle(int row, int col) const
{
    const Cell *cell = d->find(row, col);
    // The cell, row and column layers are merged by latest stamp. Fields nobody set fall back to
    // the workbook's default font and the usual defaults.
    CellStyle style = resolve(cell ? &cell->style : nullptr, d->rowLayer(row), d->colLayer(col),
                              m_book.m_defaultFontName, m_book.m_defaultFontSize);
    // Inside the table, a resolved border of None, whether set or not, becomes Thin.
    if (d->inTable(row, col) && style.border == BorderLine::None)
        style.border = BorderLine::Thin;
    return style;
}

void ExportSheet::merge(int row1, int col1, int row2, int col2)
{
    const CellRange r = normalised(row1, col1, row2, col2);
    if (!validCell(r.firstRow, r.firstCol) || !validCell(r.lastRow, r.lastCol)) {
        m_book.note(QStringLiteral("工作表“%1”：%2在工作表之外，没有合并。").arg(d->name, rangeName(r)));
        return;
    }
    // A one-cell range is no merge and is ignored without a note.
    if (cellCount(r) == 1)
        return;
    if (cellCount(r) > kMaxRangeCells) {
        m_book.note(QStringLiteral("工作表“%1”：%2的区域过大，没有合并。").arg(d->name, rangeName(r)));
        return;
    }
    // Example: merging (2,2)-(3,4) drops an earlier merge of (3,4)-(5,5).
    d->merges.removeIf([&r](const CellRange &m) { return m.overlaps(r); });
    d->merges.append(r);
    for (int row = r.firstRow; row <= r.lastRow; ++row) {
        for (auto it = d->cells.lower_bound({row, r.firstCol});
             it != d->cells.end() && it->first <= std::pair{row, r.lastCol}; ++it) {
            // Every value in the range except the top-left one is cleared. Styles stay.
            if (it->first != std::pair{r.firstRow, r.firstCol}) {
                it->second.kind = Cell::Kind::Empty;
                it->second.text.clear();
            }
        }
    }
}

void ExportSheet::merge(int row1, int col1, int row2, int col2, const QString &text,
                        const CellStyle &style)
{
    const CellRange r = normalised(row1, col1, row2, col2);
    // merge normalises by itself and notes its own refusals. The same checks are repeated here to
    // skip styling and text in those cases.
    merge(row1, col1, row2, col2);
    if (!validCell(r.firstRow, r.firstCol) || !validCell(r.lastRow, r.lastCol)
        || cellCount(r) > kMaxRangeCells)
        return;  // refused, with its note
    setRangeStyle(r.firstRow, r.firstCol, r.lastRow, r.lastCol, style);
    // The text goes in after the range style, into the top-left cell, which keeps its value after
    // merging.
    setText(r.firstRow, r.firstCol, text);
}

QList<CellRange> ExportSheet::merges() const
{
    return d->merges;
}

void ExportSheet::setColumnWidth(int col, double chars)
{
    // The negated test rejects negatives and NaN. Widths above the limit are clamped with a note.
    if (col < 1 || col > kMaxSheetColumns || !(chars >= 0)) {
        m_book.note(QStringLiteral("工作表“%1”：第%2列的宽度%3无效，已跳过。").arg(d->name).arg(col).arg(chars));
        return;
    }
    if (chars > kMaxColumnWidth)
        m_book.note(QStringLiteral("工作表“%1”：第%2列的宽度%3超过%4，已改为%4。")
                        .arg(d->name).arg(col).arg(chars).arg(kMaxColumnWidth));
    d->cols[col].size = std::min(chars, kMaxColumnWidth);
}

std::optional<double> ExportSheet::columnWidth(int col) const
{
    auto it = d->cols.find(col);
    return it == d->cols.end() ? std::nullopt : it->second.size;
}

void ExportSheet::setRowHeight(int row, double points)
{
    if (row < 1 || row > kMaxSheetRows || !(points >= 0)) {
        m_book.note(QStringLiteral("工作表“%1”：第%2行的高度%3无效，已跳过。").arg(d->name).arg(row).arg(points));
        return;
    }
    if (points > kMaxRowHeight)
        m_book.note(QStringLiteral("工作表“%1”：第%2行的高度%3超过%4，已改为%4。")
                        .arg(d->name).arg(row).arg(points).arg(kMaxRowHeight));
    d->rows[row].size = std::min(points, kMaxRowHeight);
}

std::optional<double> ExportSheet::rowHeight(int row) const
{
    auto it = d->rows.find(row);
    // A row's own height wins over the sheet-wide one.
    if (it != d->rows.end() && it->second.size)
        return it->second.size;
    return d->allRowHeights;
}

void ExportSheet::setAllRowHeights(double points)
{
    if (!(points >= 0)) {
        m_book.note(QStringLiteral("工作表“%1”：行高%2无效，已跳过。").arg(d->name).arg(points));
        return;
    }
    if (points > kMaxRowHeight)
        m_book.note(QStringLiteral("工作表“%1”：行高%2超过%3，已改为%3。").arg(d->name).arg(points).arg(kMaxRowHeight));
    // Clears the heights already set on rows. Order matters: setRowHeight calls made after this
    // one still override it.
    for (auto &[row, line] : d->rows)
        line.size.reset();
    d->allRowHeights = std::min(points, kMaxRowHeight);
}

std::optional<double> ExportSheet::allRowHeights() const
{
    return d->allRowHeights;
}

void ExportSheet::setLandscape(bool landscape)
{
    d->landscape = landscape;
}

bool ExportSheet::isLandscape() const
{
    return d->landscape;
}

void ExportSheet::setTable(int row1, int col1, int row2, int col2, int headerRows)
{
    const CellRange r = normalised(row1, col1, row2, col2);
    if (!validCell(r.firstRow, r.firstCol) || !validCell(r.lastRow, r.lastCol)) {
        m_book.note(QStringLiteral("工作表“%1”：%2在工作表之外，表格没有设置。").arg(d->name, rangeName(r)));
        return;
    }
    if (cellCount(r) > kMaxRangeCells) {
        m_book.note(QStringLiteral("工作表“%1”：%2的区域过大，表格没有设置。").arg(d->name, rangeName(r)));
        return;
    }
    d->table = r;
    // Example: a 3-row table asked for 5 header rows gets 3.
    d->headerRows = std::clamp(headerRows, 0, r.lastRow - r.firstRow + 1);
}

std::optional<CellRange> ExportSheet::table() const
{
    return d->table;
}

int ExportSheet::tableHeaderRows() const
{
    return d->table ? d->headerRows : 0;
}

std::optional<double> ExportSheet::printedRowHeight(int row) const
{
    const std::optional<double> own = rowHeight(row);
    // An own height of 0 is returned as is, without growing to fit contents.
    if (own && *own == 0)
        return own;
    double needed = 0;
    // Only the stored cells of this row are scanned, via the row-major map.
    for (auto it = d->cells.lower_bound({row, 1}); it != d->cells.end() && it->first.first == row; ++it) {
        if (it->second.kind == Cell::Kind::Empty)
            continue;
        const int col = it->first.second;
        const CellRange span = d->spanOf(row, col);
        // Cells in a merge spanning several rows do not size any single row.
        if (span.lastRow > span.firstRow)
            continue;  // the rows of a taller merge share its height
        const CellStyle style = effectiveStyle(row, col);
        const double points = style.fontSize.value_or(11);
        int lines = 1;
        if (style.wrap.value_or(false) && it->second.kind == Cell::Kind::Text) {
            double width = 0;
            // Wrapped text spans the merge's summed column widths, using 8.43 for columns without
            // a width.
            for (int c = span.firstCol; c <= span.lastCol; ++c)
                width += columnWidth(c).value_or(kDefaultColumnWidth);
            // Example: 11 pt wrapping to 2 lines needs 31.9 pt, which is 42.53 pixels, rounded up
            // to 43 pixels, giving 32.25 pt.
            lines = wrappedLineCount(it->second.text, width, points, style.bold.value_or(false));
        }
        needed = std::max(needed, neededRowHeight(points, lines));
    }
    // An own or sheet-wide height is raised to what the contents need, never lowered.
    if (own)
        return std::max(*own, needed);
    // A row of its own height grows with the standard font; only more needs a height.
    if (needed > neededRowHeight(m_book.m_defaultFontSize))
        return needed;
    return std::nullopt;
}

// ---------------------------------------------------------------- ExportWorkbook

ExportWorkbook::ExportWorkbook(int blankSheets)
{
    // Sheets start quiet, as Sheet1 to SheetN. Each placeSheet makes its sheet active, so the
    // first one is made active again afterwards.
    for (int i = 1; i <= blankSheets; ++i)
        placeSheet(int(m_sheets.size()), QStringLiteral("Sheet%1").arg(i), true);
    m_active = m_sheets.empty() ? nullptr : m_sheets.front().get();
}

ExportWorkbook::~ExportWorkbook() = default;

ExportSheet &ExportWorkbook::placeSheet(int index, const QString &name, bool quiet)
{
    QString given;
    if (name.isEmpty()) {
        // No name: the next free SheetN, as a spreadsheet names a new sheet.
        for (int n = int(m_sheets.size()) + 1; given.isEmpty(); ++n)
            if (!findSheet(QStringLiteral("Sheet%1").arg(n)))
                given = QStringLiteral("Sheet%1").arg(n);
        quiet = true;
    } else {
        given = sanitizeSheetName(name, sheetNames());
    }
    if (!quiet && given != name)
        note(QStringLiteral("工作表名“%1”不符合电子表格的要求，已改为“%2”。").arg(name, given));
    // The index is clamped, so out-of-range values insert at the start or the end.
    index = std::clamp(index, 0, int(m_sheets.size()));
    auto it = m_sheets.insert(m_sheets.begin() + index,
                              std::unique_ptr<ExportSheet>(new ExportSheet(*this, given)));
    // A new sheet always becomes the active one.
    m_active = it->get();
    return **it;
}

ExportSheet &ExportWorkbook::addSheet(const QString &name)
{
    return placeSheet(int(m_sheets.size()), name, false);
}

ExportSheet &ExportWorkbook::insertSheet(int index, const QString &name)
{
    return placeSheet(index, name, false);
}

int ExportWorkbook::sheetCount() const
{
    return int(m_sheets.size());
}

ExportSheet &ExportWorkbook::sheet(int index)
{
    // An empty workbook gets a Sheet1 here, so a reference can always be returned.
    if (m_sheets.empty())
        placeSheet(0, QStringLiteral("Sheet1"), true);
    // The index is clamped: -1 gives the first sheet, and any index past the end gives the last.
    return *m_sheets.at(std::clamp(index, 0, int(m_sheets.size()) - 1));
}

ExportSheet *ExportWorkbook::findSheet(const QString &name)
{
    for (auto &s : m_sheets)
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

QStringList ExportWorkbook::sheetNames() const
{
    return namesExcept(nullptr);
}

QStringList ExportWorkbook::namesExcept(const ExportSheet *sheet) const
{
    QStringList names;
    for (const auto &s : m_sheets)
        if (s.get() != sheet)
            names.append(s->name());
    return names;
}

ExportSheet &ExportWorkbook::activeSheet()
{
    if (!m_active)
        m_active = &sheet(0);
    return *m_active;
}

void ExportWorkbook::setActiveSheet(const ExportSheet &sheet)
{
    // A sheet not owned by this workbook leaves the active one unchanged.
    for (const auto &s : m_sheets)
        if (s.get() == &sheet)
            m_active = s.get();
}

void ExportWorkbook::setDefaultFont(const QString &name, double size)
{
    // The name is always taken. A size outside 1 to 409, or NaN, keeps the old size.
    m_defaultFontName = name;
    if (size >= 1 && size <= 409)
        m_defaultFontSize = size;
}

QStringList ExportWorkbook::notes() const
{
    return m_notes;
}

void ExportWorkbook::note(const QString &text)
{
    m_notes.append(text);
}

namespace {

// The style table of a written book: each distinct style once, numbered in the
// order first met.
class StyleTable {
public:
    explicit StyleTable(std::vector<CellStyle> &styles) : m_styles(styles) {}

    // Equal keys reuse the index. A new key appends the style to the book's list and gets the next
    // index.
    int index(const CellStyle &style)
    {
        const auto [it, added] = m_index.emplace(styleKey(style), int(m_styles.size()));
        if (added)
            m_styles.push_back(style);
        return it->second;
    }

private:
    std::vector<CellStyle> &m_styles;
    std::map<QString, int> m_index;
};

} // namespace

workbook::WrittenBook ExportWorkbook::written() const
{
    using workbook::WrittenCell;
    workbook::WrittenBook book;
    StyleTable styles(book.styles);
    // A file needs a sheet; a workbook without any gets a blank one.
    if (m_sheets.empty())
        book.sheets.emplace_back().name = QStringLiteral("Sheet1");

    for (const auto &sheet : m_sheets) {
        const ExportSheet::Data &d = *sheet->d;
        workbook::WrittenSheet &out = book.sheets.emplace_back();
        out.name = d.name;
        out.active = sheet.get() == m_active;
        out.landscape = d.landscape;
        out.defaultRowHeight = d.allRowHeights;

        for (const auto &[col, line] : d.cols) {
            // A column is written only with a width or a style. Its style comes from the column
            // layer alone, over the default font.
            if (!line.size && line.style.isEmpty())
                continue;
            out.columns.push_back({col, line.size,
                                   line.style.isEmpty() ? -1
                                                        : styles.index(resolve(nullptr, nullptr, &line.style,
                                                                               m_defaultFontName, m_defaultFontSize))});
        }
        // The rows considered are those with a row entry or any stored cell, sorted and
        // deduplicated.
        std::vector<int> usedRows;
        for (const auto &entry : d.rows)
            usedRows.push_back(entry.first);
        for (const auto &entry : d.cells)
            usedRows.push_back(entry.first.first);
        std::sort(usedRows.begin(), usedRows.end());
        usedRows.erase(std::unique(usedRows.begin(), usedRows.end()), usedRows.end());
        for (const int row : usedRows) {
            const StyleLayer *layer = d.rowLayer(row);
            if (layer && layer->isEmpty())
                layer = nullptr;
            const std::optional<double> printed = sheet->printedRowHeight(row);
            const bool ownHeight = d.rows.count(row) && d.rows.at(row).size;
            // A row is skipped without a style when it has no height, or only the sheet-wide one.
            // Example: with all rows at 20 and contents needing 16.5, the printed height is 20, so
            // the row is skipped.
            if (!layer && (!printed || (!ownHeight && printed == d.allRowHeights)))
                continue;
            out.rows.push_back({row, printed,
                                layer ? styles.index(resolve(nullptr, layer, nullptr, m_defaultFontName, m_defaultFontSize))
                                      : -1});
        }

        // Each written cell gets the index of its fully resolved style, table border included.
        auto styleAt = [&](int row, int col) { return styles.index(sheet->effectiveStyle(row, col)); };
        auto place = [&](int row, int col) -> WrittenCell & {
            WrittenCell &cell = out.cells.emplace_back();
            cell.row = row;
            cell.col = col;
            cell.style = styleAt(row, col);
            return cell;
        };
        // Merges first: merging writes blanks over its range, the cells come after.
        for (const CellRange &m : d.merges) {
            out.merges.push_back({m, styleAt(m.firstRow, m.firstCol)});
            // Merged positions with no stored cell are written as blanks with their own styles.
            // Stored cells follow in the next loop, so each position is written once.
            for (int row = m.firstRow; row <= m.lastRow; ++row)
                for (int col = m.firstCol; col <= m.lastCol; ++col)
                    if (!d.find(row, col))
                        place(row, col);
        }
        // Every stored cell is written, including Empty ones that only carry a style.
        for (const auto &[key, cell] : d.cells) {
            WrittenCell &written = place(key.first, key.second);
            switch (cell.kind) {
            case Cell::Kind::Text:
                written.kind = WrittenCell::Kind::Text;
                written.text = cell.text;
                break;
            case Cell::Kind::Number:
                written.kind = WrittenCell::Kind::Number;
                written.number = cell.number;
                break;
            case Cell::Kind::Empty:
                break;
            }
        }
        // The table's empty cells carry its borders too.
        if (d.table) {
            const CellRange &t = *d.table;
            for (int row = t.firstRow; row <= t.lastRow; ++row)
                for (int col = t.firstCol; col <= t.lastCol; ++col)
                    if (!d.find(row, col) && d.spanOf(row, col) == CellRange{row, col, row, col})
                        place(row, col);
            out.table = t;
            out.headerRows = d.headerRows;
        }
    }
    return book;
}

bool ExportWorkbook::saveAs(const QString &path, QString *error) const
{
    // The state before writing decides the cleanup: a file that existed before a failed write is
    // left in place rather than deleted.
    const bool existed = QFileInfo::exists(path);
    QString message;
    if (workbook::writeXlsx(written(), path, &message))
        return true;
    if (!existed)
        QFile::remove(path);
    if (error)
        *error = message;
    return false;
}

void ExportWorkbook::setFileBaseName(const QString &base)
{
    m_fileBase = base;
}

void ExportWorkbook::setClock(NowSource now)
{
    m_now = std::move(now);
}

bool ExportWorkbook::saveAndOpen(QString *pathOut, QString *error)
{
    if (pathOut)
        pathOut->clear();
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };

    const QString folder = exportFolder();
    if (!makeExportFolder(folder))
        return fail(QStringLiteral("无法创建导出文件夹“%1”，工作簿没有保存。")
                        .arg(QDir::toNativeSeparators(folder)));

    const QDateTime now = m_now ? m_now() : QDateTime::currentDateTime();
    // The base name set with setFileBaseName comes first, then the active sheet's name, then an
    // empty string, which fileNamePart replaces.
    const QString base = !m_fileBase.isEmpty() ? m_fileBase : m_active ? m_active->name() : QString();
    const QString stem = fileNamePart(base) + u'_' + now.toString(QStringLiteral("yyyyMMdd_HHmmss"));

    // Claim a name no file has: created exclusively, so an existing file is never touched.
    QString path;
    for (int n = 1;; ++n) {
        if (n > 9999)
            return fail(QStringLiteral("导出文件夹“%1”中已有太多同名文件，工作簿没有保存。")
                            .arg(QDir::toNativeSeparators(folder)));
        const QString candidate = QDir(folder).filePath(
            n == 1 ? stem + QStringLiteral(".xlsx") : QStringLiteral("%1_%2.xlsx").arg(stem).arg(n));
        const QFileInfo info(candidate);
        // Symbolic links are skipped even when dangling, since exists() is false for those.
        if (info.exists() || info.isSymLink())
            continue;
        QFile claim(candidate);
        // NewOnly fails when the file exists. The empty file claimed here is closed when claim
        // goes out of scope, and saveAs writes over it.
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            path = candidate;
            break;
        }
        // When the open failed and the file still does not exist, the folder itself cannot be
        // written.
        if (QFileInfo(candidate).exists())
            continue;  // taken in the meantime
        return fail(QStringLiteral("无法在导出文件夹“%1”中创建文件，工作簿没有保存。请检查该文件夹是否可以写入。")
                        .arg(QDir::toNativeSeparators(folder)));
    }

    QString message;
    if (!saveAs(path, &message)) {
        // saveAs leaves this file in place, because it existed before the write, so the claimed
        // file is removed here.
        QFile::remove(path);
        return fail(message);
    }
    // The path is reported once the save succeeds, even if opening the file fails next.
    if (pathOut)
        *pathOut = path;
    const WorkbookOpener &opener = installedOpener();
    const bool opened = opener ? opener(path) : openWithDesktop(path);
    if (!opened)
        return fail(QStringLiteral("工作簿已保存为“%1”，但无法用电子表格程序打开，请自行打开该文件。")
                        .arg(QDir::toNativeSeparators(path)));
    return true;
}

} // namespace tessaly
