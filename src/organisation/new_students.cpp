/*
 * Imports a list of new students from a workbook sheet, checks each row's 代码, 姓名, 性别 and scores,
 * and places the students into classes. NewStudent holds one row's texts and caches their numbers;
 * NewStudentTable holds the rows, the score headers and where the list was read from.
 * PlaceStudents runs these passes in order: sort, a balancing pass over blocks of placeable
 * students, a round-robin pass for the rest, and swaps for chosen classes, all kept in one shared
 * tally. The results are then exported as one sheet per class, as a plain list, or written back
 * into the source sheet's 分班结果 column.
 */
#include "organisation/new_students.h"

#include "school/fixed_lists.h"
#include "workbook/export_workbook.h"
#include "widgets/flex_grid.h"
#include "base/format.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace tessaly::organisation {

namespace {

constexpr double kResultColumnWidth = 8;
const QString kMale = QStringLiteral("男");
const QString kFemale = QStringLiteral("女");
const QString kLineEnd = QStringLiteral("\r\n");
const QString kErrorHeader = QStringLiteral("　　　　数   据   错   误　　　　");
// The exports pair headers()[k], which begins with these six, with cell(k), so this order is the
// column order of the first six cells.
const QStringList kFixedHeaders{QStringLiteral("代码"), QStringLiteral("姓  名 "), QStringLiteral("分班"),
                                QStringLiteral("择班"), QStringLiteral("性别"), QStringLiteral("总分")};
const QString kFixedFormat = QStringLiteral("^代码|>姓  名 |^分班|^择班|^性别|>总分|");

bool isSex(const QString &text)
{
    return text == kMale || text == kFemale;
}

// Marks one row as the data check does; adds its errors to the counts.
void checkRow(NewStudent &row, CheckCounts &counts)
{
    // Cleared first, so checking a row a second time does not add its error texts twice.
    row.errors.clear();
    if (row.code.isEmpty()) {
        row.errors += kErrNoCode;
        ++counts.code;
    }
    if (row.name.isEmpty()) {
        row.errors += kErrNoName;
        ++counts.name;
    }
    if (!isSex(row.sex)) {
        row.errors += kErrNoSex;
        ++counts.sex;
    }
    // Brings numbers up to date with the current texts before they are read below.
    row.readNumbers();
    float total = 0;
    bool scoreMissing = false;
    for (qsizetype x = 0; x < row.scores.size(); ++x) {
        // Index 0 of numbers is 总分, so score x is at x + 1.
        if (const double value = row.numbers[x + 1]; !std::isnan(value)) {
            total += float(value);
            continue;
        }
        // An unreadable score is blanked and counted once per row however many are bad, e.g.
        // scores "80", "x", "y" give one score error and a 总分 of 80.
        row.scores[x].clear();
        if (!scoreMissing) {
            scoreMissing = true;
            row.errors += kErrNoScore;
            ++counts.score;
        }
    }
    // 总分 is always replaced by the sum of the readable scores; whatever total was typed is lost.
    row.total = formatSingle(total);
    // Read again because 总分 and the blanked scores have just changed.
    row.readNumbers();
    // counts.rows counts rows with at least one error, not errors.
    if (!row.errors.isEmpty())
        ++counts.rows;
}

QString errorLines(const CheckCounts &counts)
{
    return QStringLiteral("新生人数共：%1人,其中（%2）人数据错误").arg(counts.students).arg(counts.rows) + kLineEnd
        + QStringLiteral("　　其中代码数据错误的有（%1）人").arg(counts.code) + kLineEnd
        + QStringLiteral("　　其中姓名数据错误的有（%1）人").arg(counts.name) + kLineEnd
        + QStringLiteral("　　其中性别数据错误的有（%1）人").arg(counts.sex) + kLineEnd
        + QStringLiteral("　　其中成绩数据错误的有（%1）人").arg(counts.score);
}

QString cleanReport(int students)
{
    return kLineEnd + QStringLiteral("恭喜您！") + kLineEnd + kLineEnd
        + QStringLiteral("　　新生人数共：%1人,无任何数据错误。").arg(students);
}

// Number i of the row's numbers (0: 总分, 1 …: the scores) as decimalValue reads
// its text: 0 for a text that is no number.
float numberValue(const NewStudent &row, qsizetype i)
{
    // value() yields NaN for an index past the end, so a missing place also reads as 0.
    const double value = row.numbers.value(i, qQNaN());
    return std::isnan(value) ? 0.0f : float(value);
}

bool placeable(const NewStudent &row)
{
    // Only a 男 or 女 with a readable, nonzero 总分 takes part in the balancing pass; every other row
    // is dealt out later.
    return isSex(row.sex) && !std::isnan(row.numbers.value(0, qQNaN())) && numberValue(row, 0) != 0;
}

// 0 for 男, 1 for 女, -1 otherwise: the tally item of a sex.
int sexItem(const QString &sex)
{
    return sex == kMale ? 0 : sex == kFemale ? 1 : -1;
}

// The class a 择班 names when it is a whole number from 1 to n; 0 otherwise.
int chosenClass(const QString &text, int n)
{
    if (!isDecimal(text))
        return 0;
    double value = 0;
    readGridNumber(text, &value);
    // "2" and "2.0" give 2; "2.5", "0" or a number above n give 0.
    return value >= 1 && value <= n && value == std::floor(value) ? int(value) : 0;
}

// The classes in the order the next block fills them: by placement rank, the rank
// computed from the tally as the placement defines it (lowest average 总分 first, equal
// ranks separated in one sweep in class-number order), ties of the sweep by number.
std::vector<int> fillingOrder(const std::vector<std::vector<float>> &tally, int n, int s)
{
    // Column s + 4 counts the 总分s summed into the class, column 3 holds their sum.
    auto hasTotals = [&](int c) { return tally[size_t(c)][size_t(s + 4)] != 0; };
    // Divides by the placed count (s + 5), which is never below the count of 总分s, so it is nonzero
    // whenever hasTotals holds.
    auto average = [&](int c) { return tally[size_t(c)][3] / tally[size_t(c)][size_t(s + 5)]; };
    // A class with no 总分 yet keeps rank 1, level with the lowest average.
    std::vector<int> rank(size_t(n) + 1, 1);
    std::vector<int> withTotals;
    for (int c = 1; c <= n; ++c)
        if (hasTotals(c))
            withTotals.push_back(c);
    // 1 + the number of classes with a lower average, through a sort of the averages.
    std::vector<float> averages;
    averages.reserve(withTotals.size());
    for (int c : withTotals)
        averages.push_back(average(c));
    std::sort(averages.begin(), averages.end());
    for (int c : withTotals)
        rank[size_t(c)] = 1 + int(std::lower_bound(averages.begin(), averages.end(), average(c)) - averages.begin());
    // Each later member of a group of equal ranks is pushed up by its position in the group, so
    // ranks 1, 1, 1 become 1, 2, 3; ranks change during the sweep and later classes see the new
    // values.
    for (int c = 1; c <= n; ++c) {
        const int current = rank[size_t(c)];
        int m = 0;
        for (int d = 1; d <= n; ++d) {
            if (rank[size_t(d)] != current)
                continue;
            if (++m >= 2)
                rank[size_t(d)] += m - 1;
        }
    }
    std::vector<int> order(static_cast<size_t>(n));
    for (int c = 1; c <= n; ++c)
        order[size_t(c - 1)] = c;
    // stable_sort keeps class-number order among ranks still equal.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank[size_t(a)] < rank[size_t(b)]; });
    return order;
}

} // namespace

QString NewStudent::cell(int col) const
{
    switch (col) {
    case kColCode: return code;
    case kColName: return name;
    case kColPlaced: return placed;
    case kColChosen: return chosen;
    case kColSex: return sex;
    case kColTotal: return total;
    default: break;
    }
    const int x = col - kColFirstScore;
    if (x >= 0 && x < scores.size())
        return scores[x];
    // The column just after the last score holds the error text; any other column is empty.
    return x == scores.size() ? errors : QString();
}

void NewStudent::setCell(int col, const QString &text)
{
    switch (col) {
    case kColCode: code = text; return;
    case kColName: name = text; return;
    case kColPlaced: placed = text; return;
    case kColChosen: chosen = text; return;
    case kColSex: sex = text; return;
    // Setting 总分 or a score re-reads numbers, so a placement after editing sees the new value.
    case kColTotal: total = text; readNumbers(); return;
    default: break;
    }
    const int x = col - kColFirstScore;
    if (x >= 0 && x < scores.size()) {
        scores[x] = text;
        readNumbers();
    } else if (x == scores.size()) {
        errors = text;
    }
}

void NewStudent::readNumbers()
{
    // A place added holds an empty text, which is no number.
    const qsizetype count = scores.size() + 1;
    // New places start as NaN with an empty cached text.
    numbers.resize(count, qQNaN());
    numberTexts.resize(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QString &text = i == 0 ? total : scores[i - 1];
        // Only texts changed since the last read are parsed again; numberTexts is the cache key
        // for numbers.
        if (numberTexts[i] == text)
            continue;
        double value = 0;
        // An unreadable text is stored as NaN; numberValue turns it into 0 when it is summed.
        numbers[i] = readGridNumber(text, &value) ? value : qQNaN();
        numberTexts[i] = text;
    }
}

QString NewStudentTable::formatString() const
{
    QString format = kFixedFormat;
    for (const QString &header : scoreHeaders)
        format += QStringLiteral(">") + header + QStringLiteral("|");
    // The "<" mark before the error column is added only for a table read from a workbook sheet.
    return format + (sourceSheet >= 0 ? QStringLiteral("<") : QString()) + kErrorHeader;
}

QStringList NewStudentTable::headers() const
{
    return kFixedHeaders + scoreHeaders + QStringList{kErrorHeader};
}

bool NewStudentTable::hasStudents() const
{
    // A table whose rows all lack a 姓名 counts as holding no students.
    return std::any_of(rows.cbegin(), rows.cend(), [](const NewStudent &row) { return !row.name.isEmpty(); });
}

QString initialFormatString()
{
    // The format of a fresh grid with two score columns, 成绩1 and 成绩2.
    return kFixedFormat + QStringLiteral(">成绩1|>成绩2|") + kErrorHeader;
}

bool isDecimal(const QString &text)
{
    double value = 0;
    return readGridNumber(text, &value);
}

float decimalValue(const QString &text)
{
    double value = 0;
    // Unreadable text counts as 0, so callers that must tell 0 from no number use isDecimal first.
    return readGridNumber(text, &value) ? float(value) : 0.0f;
}

const QStringList &studentListCaptions()
{
    static const QStringList captions{QStringLiteral("代码"), QStringLiteral("姓名"), QStringLiteral("学生姓名"),
                                      QStringLiteral("性别"), QStringLiteral("总分")};
    return captions;
}

QStringList mappingSummary(const StudentMapping &mapping)
{
    const QString arrow = QStringLiteral("→");
    QStringList lines{QStringLiteral("代码") + arrow + mapping.code.label,
                      QStringLiteral("姓名") + arrow + mapping.name.label,
                      QStringLiteral("性别") + arrow + mapping.sex.label};
    for (int j = 0; j < mapping.scores.size(); ++j)
        lines << QStringLiteral("成绩%1").arg(j + 1) + arrow + mapping.scores[j].label;
    return lines;
}

ListRows newStudentRows(const ImportWorkbook &book, const StudentMapping &mapping)
{
    // Without a bound 姓名 column there is no list to read.
    if (!mapping.name.isBound())
        return {};
    const ListRows list =
        listRows(book, mapping.captionRow, mapping.column(mapping.name), studentListCaptions() + studentNameCaptions());
    // With takeBelowGap, rows found below an empty stretch of names are added to the list.
    return mapping.takeBelowGap ? withRowsBelowGap(list) : list;
}

QString listRefusal(const ImportWorkbook &book, const StudentMapping &mapping)
{
    const ListRows list = newStudentRows(book, mapping);
    // The reason the rows are no list comes first; an empty return means the import may go ahead.
    if (!list.notAList.isEmpty())
        return list.notAList;
    if (list.rows.isEmpty())
        return QStringLiteral("所选的表中，对应为姓名的“%1”列下面没有学生姓名，导入没有进行，新生名单没有改动。\r"
                              "请检查是否选对了新生名单所在的表，并把含有学生姓名的列对应为姓名，再导入。")
            .arg(mapping.name.label);
    return QString();
}

NewStudentTable importStudents(const ImportWorkbook &book, const StudentMapping &mapping, CheckCounts *counts,
                               const RowProgress &progress)
{
    NewStudentTable table;
    CheckCounts tally;
    // sourceSheet, codeColumn, captionRow and firstColumn are what writeBackPlacement later uses
    // to find the sheet, rows and result column.
    table.sourceSheet = book.currentSheet();
    table.codeColumn = mapping.column(mapping.code);
    table.captionRow = mapping.captionRow;
    table.firstColumn = mapping.firstColumn;
    for (const ColumnBinding &score : mapping.scores)
        table.scoreHeaders << score.label;
    const ListRows list = newStudentRows(book, mapping);
    const int n = int(list.rows.size());
    table.rows.reserve(n);
    tally.students = n;
    for (int i = 1; i <= n; ++i) {
        const int r = list.rows[i - 1];
        NewStudent row;
        // The sheet row is kept so the placement can be written back to the same row.
        row.sheetRow = r;
        row.code = book.cell(r, mapping.column(mapping.code));
        row.name = book.cell(r, mapping.column(mapping.name));
        const QString sex = book.cell(r, mapping.column(mapping.sex));
        // The stored 性别 is what school::sexFromText makes of the cell; each cell
        // school::isSexLetter accepts is counted for the note importSummary appends.
        row.sex = school::sexFromText(sex);
        if (school::isSexLetter(sex))
            ++table.sexLetters;
        for (const ColumnBinding &score : mapping.scores)
            row.scores << book.cell(r, mapping.column(score));
        // Every imported row is checked at once, so the counts describe the table as imported.
        checkRow(row, tally);
        table.rows << row;
        // The progress callback gets 1-based counts, from (1, n) to (n, n).
        if (progress)
            progress(i, n);
    }
    // Students taken from below an empty 姓名 leave the list whole: that is a note only.
    table.rowsRead = int(rowsRead(list));
    const QString gap = gapNote(list, leftOutNames(book, list, mapping.column(mapping.name)));
    table.passedNote = passedRowsNote(list, mapping.captionRow);
    // With rows taken after the gap the gap text goes in front of the passed-rows note; otherwise
    // it becomes gapNote, which importSummary reports as an unfinished import.
    if (list.tookAfterGap)
        table.passedNote.prepend(gap);
    else
        table.gapNote = gap;
    // A trailing ； is turned into 。 so the note ends as a sentence.
    if (table.gapNote.endsWith(u'；'))
        table.gapNote.back() = u'。';
    if (counts)
        *counts = tally;
    return table;
}

QStringList splitSubjects(const QString &text)
{
    QStringList subjects = text.split(QLatin1Char('*'));
    // "语文*数学*" gives 语文 and 数学; a single name without * stays one entry.
    if (subjects.size() > 1 && text.endsWith(QLatin1Char('*')))
        subjects.removeLast();
    return subjects;
}

NewStudentTable manualTable(int count, const QStringList &subjects)
{
    NewStudentTable table;
    table.scoreHeaders = subjects;
    table.rows.reserve(count);
    for (int i = 1; i <= count; ++i) {
        NewStudent row;
        // Rows are numbered 1 … count as their 代码, with one empty score per subject.
        row.code = QString::number(i);
        for (int j = 0; j < subjects.size(); ++j)
            row.scores << QString();
        table.rows << row;
    }
    return table;
}

std::optional<int> studentCountOf(const QString &text)
{
    const QString t = text.trimmed();
    // At most five ASCII digits after trimming: " 12 " gives 12, while "1.5", "+3" or "" give
    // nothing.
    if (t.isEmpty() || t.size() > 5 || !std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    const int n = t.toInt();
    if (n < 1 || n > kMaxTypedCount)
        return std::nullopt;
    return n;
}

CheckCounts CheckStudentData(NewStudentTable &table, const RowProgress &progress)
{
    CheckCounts counts;
    // counts.students is the whole row count, empty rows included.
    counts.students = int(table.rows.size());
    for (int i = 0; i < table.rows.size(); ++i) {
        checkRow(table.rows[i], counts);
        if (progress)
            progress(i + 1, counts.students);
    }
    return counts;
}

QString importSummary(const CheckCounts &counts)
{
    // An error report starts with a line end; a clean report starts with its own.
    return counts.rows ? kLineEnd + errorLines(counts) : cleanReport(counts.students);
}

QString importSummary(const CheckCounts &counts, const NewStudentTable &table)
{
    // The read/imported line appears only when more sheet rows were read than students imported.
    const QString taken = table.rowsRead > counts.students
                              ? QStringLiteral("表中读到%1行，导入了新生%2人。").arg(table.rowsRead).arg(counts.students)
                                    + kLineEnd + QStringLiteral("　　")
                              : QString();
    QString text;
    // A gap note means the import stopped early, so the report opens with 导入没有完成 and ends with the
    // note.
    if (!table.gapNote.isEmpty())
        text = kLineEnd + QStringLiteral("导入没有完成……") + kLineEnd + kLineEnd + QStringLiteral("　　") + taken
               + (counts.rows ? errorLines(counts)
                              : QStringLiteral("新生人数共：%1人,无任何数据错误。").arg(counts.students))
               + kLineEnd + kLineEnd + QStringLiteral("　　") + table.gapNote;
    else if (taken.isEmpty())
        text = importSummary(counts);
    else
        text = counts.rows ? kLineEnd + taken + errorLines(counts)
                           : kLineEnd + QStringLiteral("恭喜您！") + kLineEnd + kLineEnd + QStringLiteral("　　") + taken
                                 + QStringLiteral("新生人数共：%1人,无任何数据错误。").arg(counts.students);
    // The note about sex letters and the passed-rows note are added after any of the three forms
    // above.
    if (table.sexLetters > 0)
        text += kCrLf + kCrLf + QStringLiteral("　　") + school::sexLettersNote(table.sexLetters);
    if (!table.passedNote.isEmpty())
        text += kLineEnd + kLineEnd + QStringLiteral("　　") + table.passedNote;
    return text;
}

QString checkReport(const CheckCounts &counts)
{
    // Like importSummary(counts), but an error report has no leading line end.
    return counts.rows ? errorLines(counts) : cleanReport(counts.students);
}

std::optional<int> classCountOf(const QString &text)
{
    double value = 0;
    if (!readGridNumber(text, &value))
        return std::nullopt;
    // Rounds before the range check: "2.5" gives 2, "3.5" gives 4, "0.4" gives nothing.
    const double n = std::nearbyint(value);   // the default rounding: halves to even
    if (n < 1 || n > kMaxTypedCount)
        return std::nullopt;
    return int(n);
}

bool aboveClassCount(const QString &text, const QString &classCountText)
{
    double limit = 0;
    // An empty text is never above; an unreadable limit makes nothing above, and an unreadable
    // text reads as 0.
    return !text.isEmpty() && readGridNumber(classCountText, &limit) && decimalValue(text) > limit;
}

int placedClass(const NewStudent &row)
{
    double value = 0;
    // Only whole numbers from 1 to kMaxTypedCount count as a placed class; anything else gives 0.
    if (!readGridNumber(row.placed, &value) || value < 1 || value > kMaxTypedCount || value != std::floor(value))
        return 0;
    return int(value);
}

int classListCount(const NewStudentTable &table, int placedClasses)
{
    // The class list count covers the typed count and every class actually placed, whichever is
    // larger.
    int classes = std::max(0, placedClasses);
    for (const NewStudent &row : table.rows)
        classes = std::max(classes, placedClass(row));
    return classes;
}

namespace {

// Per class 1 … n: 男, 女, 不详, the 总分 sum, each score column's sum, the count of
// 总分s summed and the count placed (row 0 unused).
using Tally = std::vector<std::vector<float>>;

// The placement's progress bar: its value after the last step.
struct PlacementBar {
    // Held by reference, so the bar must not outlive the callback it is given.
    const std::function<void(int, int)> &progress;
    int maximum = 0;
    int value = 1;
    void set(int v)
    {
        // Clamped to maximum, so extra steps from later passes never overrun the bar.
        value = std::min(v, maximum);
        if (progress)
            progress(value, maximum);
    }
};

// Reorders rows as std::stable_sort with `less` on their keys would, each row's key
// read once beforehand rather than in every comparison.
template <typename Key, typename Less>
void sortOnKeys(QList<NewStudent> &rows, const std::vector<Key> &keys, Less less)
{
    // Sorts indices rather than rows, so each row is moved once into its final place.
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(keys[size_t(a)], keys[size_t(b)]); });
    QList<NewStudent> sorted;
    sorted.reserve(rows.size());
    for (int i : order)
        sorted.append(std::move(rows[i]));
    // Every row was moved into sorted, so the moved-from list is replaced whole.
    rows = std::move(sorted);
}

// The grid's sort key (gridTextKey) of a text whose number was read with the row.
GridTextKey numberKey(const QString &text, double number)
{
    // A number sorts in group 1 by value, blank text in group 0, other text in group 2, each
    // keeping the text.
    if (!std::isnan(number))
        return {1, number, text};
    return {text.trimmed().isEmpty() ? 0 : 2, 0, text};
}

// Descending on 性别, 总分 and the scores, each compared as the grid compares.
void sortForPlacement(QList<NewStudent> &rows, int scoreCount)
{
    std::vector<std::vector<GridTextKey>> keys;
    keys.reserve(size_t(rows.size()));
    for (const NewStudent &row : rows) {
        // One key per row: 性别, then 总分, then each score, using the numbers already cached.
        std::vector<GridTextKey> &k = keys.emplace_back();
        k.reserve(size_t(scoreCount) + 2);
        k.push_back(gridTextKey(row.sex));
        k.push_back(numberKey(row.total, row.numbers.value(0, qQNaN())));
        for (int x = 0; x < scoreCount; ++x)
            k.push_back(x < row.scores.size() ? numberKey(row.scores[x], row.numbers.value(x + 1, qQNaN()))
                                              : gridTextKey(row.cell(kColFirstScore + x)));
    }
    // A row comes first when its first differing key compares greater, so the order is descending;
    // rows equal on all keys keep their order.
    sortOnKeys(rows, keys, [](const std::vector<GridTextKey> &a, const std::vector<GridTextKey> &b) {
        for (size_t i = 0; i < a.size(); ++i) {
            const int c = compareGridKeys(a[i], b[i]);
            if (c != 0)
                return c > 0;
        }
        return false;
    });
}

void sortByCode(QList<NewStudent> &rows)
{
    std::vector<GridTextKey> keys;
    keys.reserve(size_t(rows.size()));
    for (const NewStudent &row : rows)
        keys.push_back(gridTextKey(row.code));
    // Ascending on 代码 in grid order, restoring a list order after placement.
    sortOnKeys(rows, keys, [](const GridTextKey &a, const GridTextKey &b) { return compareGridKeys(a, b) < 0; });
}

// Balancing pass: each block of n placeable students, the best to the weakest class.
void placeBalanced(QList<NewStudent> &rows, const std::vector<bool> &canPlace, int n, int s, Tally &tally,
                   PlacementBar &bar)
{
    const int count = int(rows.size());
    // Each block holds up to n placeable rows plus any unplaceable rows between them.
    for (int b = 0; b < count;) {
        // The order is computed once per block from the tally so far: in the first block every
        // class has rank 1, so the order is 1 … n.
        const std::vector<int> order = fillingOrder(tally, n, s);
        int end = b;
        // end stops at the row where the n-th placeable row is found, or runs off the list when
        // fewer remain.
        for (int found = 0; end < count; ++end) {
            if (canPlace[size_t(end)] && ++found == n)
                break;
        }
        // With fewer than n placeable rows left, the block runs to the last row.
        end = std::min(end, count - 1);
        int k = 0;
        for (int r = b; r <= end; ++r) {
            NewStudent &row = rows[r];
            // Unplaceable rows are cleared here and given a class by dealLeftovers.
            if (!canPlace[size_t(r)]) {
                row.placed.clear();
                continue;
            }
            // k never reaches n, since a block holds at most n placeable rows; sorted descending,
            // the best row goes to the class first in order.
            const int c = order[size_t(k++)];
            row.placed = QString::number(c);
            std::vector<float> &t = tally[size_t(c)];
            // The placed count feeds the averages in fillingOrder and placementSummary.
            t[size_t(s + 5)] += 1;
            if (const int item = sexItem(row.sex); item >= 0)
                t[size_t(item)] += 1;
            // Placeable rows always have a readable 总分, so this sum also counts them all.
            if (!row.total.isEmpty()) {
                t[3] += numberValue(row, 0);
                t[size_t(s + 4)] += 1;
            }
            for (int x = 0; x < s && x < row.scores.size(); ++x)
                if (!row.scores[x].isEmpty())
                    t[size_t(4 + x)] += numberValue(row, x + 1);
        }
        // The bar moves to the block's first row plus one.
        bar.set(b + 1);
        b = end + 1;
    }
}

// Leftover pass: the others dealt 1, 2, …, n, 1, … in order.
void dealLeftovers(QList<NewStudent> &rows, const std::vector<bool> &canPlace, int n, Tally &tally)
{
    // k runs 1 … n and restarts, so with n = 3 the leftovers get 1, 2, 3, 1, 2 in sorted order.
    for (int r = 0, k = 0; r < rows.size(); ++r) {
        if (canPlace[size_t(r)])
            continue;
        NewStudent &row = rows[r];
        ++k;
        row.placed = QString::number(k);
        // An empty 性别 counts as 不详 (item 2); other unknown text is not tallied.
        const int item = row.sex.isEmpty() ? 2 : sexItem(row.sex);
        if (item >= 0)
            tally[size_t(k)][size_t(item)] += 1;
        if (k == n)
            k = 0;
    }
}

// Chosen-class pass: swap with the nearest 总分 in the chosen class, within the limit.
// The report lines of choices that name no class.
QString swapChosen(QList<NewStudent> &rows, int n, Tally &tally, PlacementBar &bar)
{
    const int count = int(rows.size());
    // Every row is placed by now; the classes and totals are read once and kept in step.
    std::vector<int> classOf(static_cast<size_t>(count));
    std::vector<float> totals(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        classOf[size_t(i)] = placedClass(rows[i]);
        totals[size_t(i)] = numberValue(rows[i], 0);
    }
    QString text;
    for (int i = 0; i < count; ++i) {
        NewStudent &row = rows[i];
        if (!row.chosen.isEmpty()) {
            // A choice that is not a number only adds a report line.
            if (!isDecimal(row.chosen)) {
                text += row.code + QStringLiteral(" ") + row.name + QStringLiteral(" 所择的班级不是数字") + kLineEnd;
            } else {
                // want is 0 for a choice outside 1 … n or not whole, so no swap follows; only the
                // outside case is reported.
                const int want = chosenClass(row.chosen, n);
                const double value = decimalValue(row.chosen);
                if (value > n || value < 1)
                    text += row.name + QStringLiteral(" 所择的班级不在分班数目内。") + kLineEnd;
                const int from = classOf[size_t(i)];
                if (want != 0 && want != from) {
                    const float own = totals[size_t(i)];
                    float bound = kSwapLimit;
                    int partner = -1;
                    for (int j = 0; j < count; ++j) {
                        // Rows with a choice of their own are never partners, so a choice already
                        // met is not undone.
                        if (classOf[size_t(j)] != want || !rows[j].chosen.isEmpty())
                            continue;
                        const float d = std::fabs(own - totals[size_t(j)]);
                        // bound starts at kSwapLimit and tightens to each closer candidate's
                        // rounded difference; the scan ends at the first candidate in the class
                        // farther off than the bound.
                        if (d < bound) {
                            bound = std::nearbyint(d);
                            partner = j;
                        }
                        if (d > bound)
                            break;
                    }
                    if (partner >= 0) {
                        NewStudent &p = rows[partner];
                        const float theirs = totals[size_t(partner)];
                        p.placed = QString::number(from);
                        row.placed = QString::number(want);
                        classOf[size_t(partner)] = from;
                        classOf[size_t(i)] = want;
                        // The swap is one for one, so only the 总分 sums and, when the sexes differ,
                        // the sex counts change; placed counts and score sums stay as they were.
                        tally[size_t(from)][3] += theirs - own;
                        tally[size_t(want)][3] += own - theirs;
                        const int mine = sexItem(row.sex);
                        const int their = sexItem(p.sex);
                        // Sex counts move only for a 男/女 pair of different sexes.
                        if (!row.sex.isEmpty() && !p.sex.isEmpty() && row.sex != p.sex && mine >= 0 && their >= 0) {
                            tally[size_t(from)][size_t(mine)] -= 1;
                            tally[size_t(from)][size_t(their)] += 1;
                            tally[size_t(want)][size_t(their)] -= 1;
                            tally[size_t(want)][size_t(mine)] += 1;
                        }
                    }
                }
            }
        }
        // One step per row, after the balancing pass's steps.
        bar.set(bar.value + 1);
    }
    return text;
}

// The report's count and each class's figures.
QString placementSummary(const NewStudentTable &table, int n, const Tally &tally)
{
    const int s = table.scoreCount();
    QString text = QStringLiteral("新生人数共：%1人").arg(table.rows.size()) + kLineEnd;
    for (int c = 1; c <= n; ++c) {
        const std::vector<float> &t = tally[size_t(c)];
        // Averages divide by the rows placed in the balancing pass, not by the class size.
        const float placedCount = t[size_t(s + 5)];
        auto average = [&](float sum) { return formatSingleFixed(placedCount != 0 ? sum / placedCount : 0.0f, 2); };
        text += QString::number(c) + QStringLiteral("班情况：") + kLineEnd;
        // The class size is the sum of the 男, 女 and 不详 tallies, so rows with another 性别 text are
        // left out.
        text += QStringLiteral("　　班内总人数：") + formatSingle(t[0] + t[1] + t[2]) + QStringLiteral("(男")
            + formatSingle(t[0]) + QStringLiteral(" 女") + formatSingle(t[1]) + QStringLiteral(" 不详")
            + formatSingle(t[2]) + QStringLiteral("人)") + kLineEnd;
        text += QStringLiteral("　　各科总分数：") + formatSingle(t[3]) + QStringLiteral("(平均：")
            + average(t[3]) + QStringLiteral(")") + kLineEnd;
        for (int x = 0; x < s; ++x)
            text += QStringLiteral("　　") + table.scoreHeaders[x] + QStringLiteral("总分数：")
                + formatSingle(t[size_t(4 + x)]) + QStringLiteral("(平均：") + average(t[size_t(4 + x)])
                + QStringLiteral(")") + kLineEnd;
        text += kLineEnd;
    }
    return text;
}

} // namespace

QString PlaceStudents(NewStudentTable &table, int classes, const std::function<void(int, int)> &progress)
{
    // At least one class, so a count of 0 or less still places everyone in class 1.
    const int n = std::max(1, classes);
    const int s = table.scoreCount();
    // Two steps per row: the balancing pass and the chosen-class pass each take up to one per row.
    PlacementBar bar{progress, 2 * int(table.rows.size())};
    bar.set(1);
    // Rows 0 … n, row 0 unused; columns 0 … s + 5 as in Tally.
    Tally tally(size_t(n) + 1, std::vector<float>(size_t(s) + 6, 0.0f));

    // Read when the list was read, checked or edited: read again only where a
    // text was set some other way since.
    for (NewStudent &row : table.rows)
        row.readNumbers();
    // Sorted before canPlace is built, so canPlace[i] belongs to the sorted row i.
    sortForPlacement(table.rows, s);
    std::vector<bool> canPlace;
    canPlace.reserve(size_t(table.rows.size()));
    for (const NewStudent &row : std::as_const(table.rows))
        canPlace.push_back(placeable(row));
    placeBalanced(table.rows, canPlace, n, s, tally, bar);
    // Leftovers come after the balancing pass, which tallies only placeable rows.
    dealLeftovers(table.rows, canPlace, n, tally);
    // The swap pass needs every row placed, so it comes last of the three passes.
    QString text = swapChosen(table.rows, n, tally, bar);
    // The summary is built before the final sort by 代码, which leaves the rows in 代码 order.
    text += placementSummary(table, n, tally);
    sortByCode(table.rows);
    bar.set(bar.maximum);
    return text;
}

QString classSummary(const NewStudentTable &table, int c)
{
    int students = 0, chosen = 0, boys = 0, girls = 0, unknown = 0, totals = 0;
    float sum = 0;
    for (const NewStudent &row : table.rows) {
        // The figures are recounted from the rows' 分班 texts, so they reflect edits made after
        // placing.
        if (placedClass(row) != c)
            continue;
        ++students;
        if (!row.chosen.isEmpty())
            ++chosen;
        if (row.sex == kMale)
            ++boys;
        else if (row.sex == kFemale)
            ++girls;
        else if (row.sex.isEmpty())
            ++unknown;
        // The average covers rows with any 总分 text, an unreadable one counting as 0.
        if (!row.total.isEmpty()) {
            sum += decimalValue(row.total);
            ++totals;
        }
    }
    return QStringLiteral("%1班共%2人 %3人择班 男%4人 女%5人 性别不详%6人 总分平均")
               .arg(c)
               .arg(students)
               .arg(chosen)
               .arg(boys)
               .arg(girls)
               .arg(unknown)
        + formatSingle(totals ? sum / float(totals) : 0.0f);
}

void fillClassLists(ExportWorkbook &book, const NewStudentTable &table, int classes)
{
    // The sheet has 学号 plus every table column but the last, the error column, which makes
    // columnCount columns in all.
    const int lastCol = table.columnCount();          // C: the title and summary span
    const QStringList headers = table.headers();
    CellStyle centred;
    centred.hAlign = HAlign::Center;
    CellStyle titleStyle = centred;
    titleStyle.fontSize = 14;
    titleStyle.bold = true;
    // Sheets are only added, so a workbook with more sheets keeps the extra ones.
    while (book.sheetCount() < classes)
        book.addSheet(QString());
    // Each class's rows, in grid order.
    std::vector<std::vector<int>> members(size_t(classes) + 1);
    // Rows whose 分班 is not a class from 1 to classes appear on no sheet.
    for (int i = 0; i < table.rows.size(); ++i)
        if (const int c = placedClass(table.rows[i]); c >= 1 && c <= classes)
            members[size_t(c)].push_back(i);
    for (int c = 1; c <= classes; ++c) {
        ExportSheet &sheet = book.sheet(c - 1);
        sheet.setName(QStringLiteral("第%1班").arg(c));
        sheet.setRowHeight(1, 20);
        sheet.merge(1, 1, 1, lastCol, QStringLiteral("第 %1 班新生花名册").arg(c),
                    titleStyle);
        // With 学号 in column 1 and the headers from column 2, columns 4 to 6 hold 分班, 择班 and 性别.
        for (int col : {4, 5, 6})
            sheet.setColumnStyle(col, centred);
        sheet.setRowStyle(1, centred);
        sheet.setRowStyle(2, centred);
        sheet.setColumnWidth(1, 3);
        sheet.setColumnWidth(2, 7);
        for (int col : {4, 5, 6})
            sheet.setColumnWidth(col, 5);
        sheet.setText(2, 1, QStringLiteral("学号"));
        for (int k = 0; k < lastCol - 1; ++k)
            sheet.setText(2, k + 2, headers[k]);
        int r = 3;
        for (int i : members[size_t(c)]) {
            const NewStudent &row = table.rows[i];
            // 学号 numbers the class's students from 1 down the sheet.
            sheet.setNumber(r, 1, r - 2);
            for (int k = 0; k < lastCol - 1; ++k)
                sheet.setValue(r, k + 2, row.cell(k));
            ++r;
        }
        // A class with no members still gets a table of its header row alone.
        sheet.setTable(2, 1, r - 1, lastCol);
        sheet.setRowHeight(r, 30);
        // The summary goes in the first row below the students, merged across the sheet.
        sheet.merge(r, 1, r, lastCol, classSummary(table, c));
    }
    if (classes >= 1)
        book.setActiveSheet(book.sheet(0));
    book.setFileBaseName(QStringLiteral("新生分班名单"));
}

void fillPlainList(ExportWorkbook &book, const NewStudentTable &table)
{
    ExportSheet &sheet = book.sheet(0);
    const QStringList headers = table.headers();
    // fillPlainList writes columns from 1 and rows from 2, headers in row 1.
    const int cols = table.columnCount() - 1;   // the error column stays out
    for (int c = 0; c < cols; ++c)
        sheet.setText(1, c + 1, headers[c]);
    for (int r = 0; r < table.rows.size(); ++r)
        for (int c = 0; c < cols; ++c)
            sheet.setValue(r + 2, c + 1, table.rows[r].cell(c));
    // With no columns no table range is set.
    if (cols > 0)
        sheet.setTable(1, 1, int(table.rows.size()) + 1, cols);
    book.setActiveSheet(sheet);
    book.setFileBaseName(QStringLiteral("新生名单"));
}

bool writeBackPlacement(ImportWorkbook &book, const NewStudentTable &table, QString *message)
{
    auto fail = [&](const QString &text) {
        if (message)
            *message = text;
        return false;
    };
    // Only a table imported from a sheet, with a known 代码 column, can be written back.
    if (table.sourceSheet < 0 || table.codeColumn < 1)
        return fail(kNotFromWorkbook);
    if (book.format() == ImportWorkbook::Format::Xls)
        return fail(QStringLiteral("“%1”是旧版Excel文件（.xls），不能写入分班结果。"
                                   "请先在电子表格程序中把它另存为.xlsx文件，再从新文件导入新生并分班。")
                        .arg(QDir::toNativeSeparators(book.path())));
    const int previous = book.currentSheet();
    // Restores the previously selected sheet on every return, failures included.
    struct Restore {
        ImportWorkbook &book;
        int sheet;
        ~Restore()
        {
            if (sheet >= 0)
                book.selectSheet(sheet);
        }
    } restore{book, previous};
    if (!book.selectSheet(table.sourceSheet))
        return fail(book.errorString());

    // The result column: an existing 分班结果, or the first column empty from the
    // caption row down (a column without a header but with data under it is passed
    // over). Past the used columns every column is empty, so the search ends there.
    const int captions = std::max(1, table.captionRow);
    const int usedRows = book.usedRows();
    const int usedCols = book.usedCols();
    auto columnEmpty = [&](int col) {
        for (int r = captions + 1; r <= usedRows; ++r)
            if (!book.cell(r, col).isEmpty())
                return false;
        return true;
    };
    int resultCol = 0;
    for (int col = std::max(1, table.firstColumn); col <= usedCols + 1 && resultCol == 0; ++col) {
        const QString header = book.cell(captions, col);
        if (header == kResultHeader || (header.isEmpty() && columnEmpty(col)))
            resultCol = col;
    }
    // A false return from setCell, including when no column was found, is reported as the caption
    // row having no empty column.
    if (!book.setCell(captions, resultCol, kResultHeader))
        return fail(captions == 1 ? QStringLiteral("原表的第一行已经没有空列，无法写入“分班结果”。")
                                  : QStringLiteral("原表的第%1行（列名行）已经没有空列，无法写入“分班结果”。").arg(captions));

    // The sheet row of each student: the row it was read from while that row still holds
    // its 代码, otherwise the first row holding it.
    QHash<QString, int> rowOfCode;
    // The 代码 index is built only when some row has moved from its recorded sheet row.
    auto findRow = [&](const QString &code) {
        if (rowOfCode.isEmpty())
            for (int r = usedRows; r > captions; --r)
                rowOfCode.insert(book.cell(r, table.codeColumn), r);
        return rowOfCode.value(code, 0);
    };
    int missing = 0;
    for (const NewStudent &row : table.rows) {
        int r = row.sheetRow;
        // The recorded row is used while it still holds this 代码; a row without 代码 can only use its
        // recorded row.
        if (r <= captions || book.cell(r, table.codeColumn) != row.code)
            r = row.code.isEmpty() ? 0 : findRow(row.code);
        // A 代码 found in no row below the captions is counted as missing and skipped.
        if (r <= captions) {
            ++missing;
            continue;
        }
        // A class is written as a number; anything else typed into 分班 as it stands.
        if (const int c = placedClass(row); c > 0)
            book.setNumber(r, resultCol, c);
        else
            book.setCell(r, resultCol, row.placed);
    }
    // The column centred and 8 wide, the sheet shown on opening; a workbook that already
    // holds these classes is not written again.
    if (book.isModified()) {
        book.formatColumn(resultCol, kResultColumnWidth, true);
        book.setActiveSheet(table.sourceSheet);
    }
    QString error;
    if (!book.save(&error))
        return fail(error);
    QString text = QStringLiteral("分班结果已经存入“%1”的“%2”表的“分班结果”列。")
                       .arg(QDir::toNativeSeparators(book.path()), book.sheetNames().value(table.sourceSheet));
    // The success message names the file and sheet and adds the count of students not written.
    if (missing)
        text += QStringLiteral("其中%1名新生的代码在表中找不到，没有写入。").arg(missing);
    if (message)
        *message = text;
    return true;
}

} // namespace tessaly::organisation
