/*
 * Reads a class's register content from an opened spreadsheet into the rows held in memory;
 * nothing here writes to the database. studentRows finds the list of students below the bound name
 * column, and every other function starts from that list. A fresh import marks the current rows
 * deleted or dropped and appends one new row per listed student. An import by name fills only the
 * shown rows whose trimmed name is unique both in the class and in the list. importRefusal runs
 * before either import, summarizeImport collects what happened afterwards, and importReport turns
 * that summary into the message text.
 */
#include "register/register_import.h"

#include "register/register_grid.h"
#include "school/fixed_lists.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace tessaly::reg {

namespace {

// 性别 as the bound cell gives it: 男 or 女 (as the grid cell takes it), or nothing.
QString sexOf(const ImportWorkbook &book, const ImportMapping &mapping, int row)
{
    // A bound cell that sexFromText does not turn into 男 or 女 also gives nothing; droppedSexes
    // reports such cells.
    return mapping[kFieldSex].isBound() ? school::sexFromText(book.cell(row, mapping.column(kFieldSex))) : QString();
}

// The sheet row of each name an import by name takes: the names of the list that one
// student only holds; names shared by two students map to 0.
QHash<QString, int> rowOfNames(const ImportWorkbook &book, const ImportMapping &mapping, const ListRows &list)
{
    // Example: 甲 at row 5, 乙 at row 6 and 甲 again at row 9 give 甲 → 0 and 乙 → 6. A third 甲 keeps
    // 0.
    QHash<QString, int> rowOfName;
    for (int s : list.rows) {
        const QString name = book.cell(s, mapping.column(kFieldName)).trimmed();
        const auto found = rowOfName.find(name);
        if (found == rowOfName.end())
            rowOfName.insert(name, s);
        else
            *found = 0;
    }
    return rowOfName;
}

// How many shown rows hold each trimmed name.
QHash<QString, int> shownNameCounts(const QList<RegisterRow> &rows)
{
    // Hidden rows are not counted, so a name shared only with a hidden row still counts once.
    QHash<QString, int> counts;
    for (const RegisterRow &row : rows)
        if (row.isShown())
            ++counts[row.name().trimmed()];
    return counts;
}

// The sheet row whose fields a shown row takes by name; 0 for none.
int matchedRow(const RegisterRow &row, const QHash<QString, int> &rowOfName, const QHash<QString, int> &shown)
{
    const QString name = row.name().trimmed();
    // A name matches only when exactly one shown row holds it and the list holds it once. A name
    // missing from the list also gives 0.
    return shown.value(name) == 1 ? rowOfName.value(name) : 0;
}

} // namespace

const QStringList &registerCaptions()
{
    static const QStringList captions = [] {
        QStringList out{QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("民族"),
                        QStringLiteral("出生日期"), QStringLiteral("原毕业学校"), QStringLiteral("联系电话"),
                        QStringLiteral("家庭住址"), QStringLiteral("家长姓名"), QStringLiteral("家长单位"),
                        QStringLiteral("住宿"), QStringLiteral("备注"), QStringLiteral("特长"),
                        QStringLiteral("政治面貌"), QStringLiteral("户口性质"), QStringLiteral("籍贯"),
                        QStringLiteral("与生关系")};
        for (const ImportField &f : importFields()) {
            QString caption = f.caption;
            caption.remove(QChar(0x3000));
            if (!out.contains(caption))
                out << caption;
        }
        return out;
    }();
    return captions;
}

const QStringList &nameCaptions()
{
    return studentNameCaptions();
}

const std::array<ImportField, kImportFieldCount> &importFields()
{
    // Indexed by the same field numbers as the mapping. The last value of each entry is the grid
    // column the field fills; for example, 学生民族 fills column 4, 民族.
    static const std::array<ImportField, kImportFieldCount> fields{{
        {"Option4", QStringLiteral("学生姓名"), "Label10", kColName},
        {"Option5", QStringLiteral("学生性别"), "Label7", kColSex},
        {"Option6", QStringLiteral("学生民族"), "Label8", 4},
        {"Option7", QStringLiteral("出生日期"), "Label12", kColBirthDate},
        {"Option8", QStringLiteral("原毕业校"), "Label13", 8},
        {"Option9", QStringLiteral("联系电话"), "Label14", kColPhone},
        {"Option10", QStringLiteral("家庭住址"), "Label15", 12},
        {"Option11", QStringLiteral("家长姓名"), "Label16", 14},
        {"Option12", QStringLiteral("家长单位"), "Label17", 16},
        {"Option13", QStringLiteral("是否住宿"), "Label27", kColBoarding},
        {"Option14", QStringLiteral("备　　注"), "Label26", kColRemarks},
        {"Option15", QStringLiteral("特　　长"), "Label25", 13},
        {"Option16", QStringLiteral("政治面貌"), "Label21", 5},
        {"Option17", QStringLiteral("户口性质"), "Label22", 7},
        {"Option18", QStringLiteral("籍　　贯"), "Label23", 11},
        {"Option19", QStringLiteral("与生关系"), "Label24", 15},
    }};
    return fields;
}

ListRows studentRows(const ImportWorkbook &book, const ImportMapping &mapping)
{
    // Without a bound name column there is no list at all.
    if (!mapping[kFieldName].isBound())
        return {};
    const ListRows list =
        listRows(book, mapping.captionRow, mapping.column(kFieldName), registerCaptions() + nameCaptions());
    return mapping.takeBelowGap ? withRowsBelowGap(list) : list;
}

int importRowCount(const ImportWorkbook &book, const ImportMapping &mapping)
{
    return int(studentRows(book, mapping).rows.size());
}

QList<int> rowsLeftOut(const ImportWorkbook &book, const ImportMapping &mapping)
{
    return studentRows(book, mapping).belowGap;
}

QString importRefusal(ImportMode mode, const ImportMapping &mapping, int dataRows)
{
    // The checks run in order and the first one that applies gives the message. First a missing
    // name column. Then, for a fresh import, an empty list. Then a list longer than
    // kMaxImportRows, which would not fit the two-digit seat that freshImport writes into 学籍号.
    if (!mapping[kFieldName].isBound())
        return QStringLiteral("需要导入学生学籍内容，至少要求把Excel文件中含有本班学生姓名的列对应起来。");
    if (mode == ImportMode::Fresh && dataRows == 0)
        return QStringLiteral("所选的表中，对应为学生姓名的“%1”列下面没有学生姓名，全新导入没有进行，本班学生没有改动。\r"
                              "请检查是否选对了学生资料所在的表，并把含有学生姓名的列（列名下面紧接着是学生名单）"
                              "对应为学生姓名，再导入。")
            .arg(mapping[kFieldName].label);
    if (mode == ImportMode::Fresh && dataRows > kMaxImportRows)
        return QStringLiteral("所选的表中有%1名学生，一个班最多只能有%2名学生(学籍号中的座号只有两位)，"
                              "无法全新导入。\r请检查所选的表是否只含有本班的学生。")
            .arg(dataRows)
            .arg(kMaxImportRows);
    return QString();
}

QString importRefusal(ImportMode mode, const ImportWorkbook &book, const ImportMapping &mapping)
{
    const ListRows list = studentRows(book, mapping);
    // A list that listRows refuses outright gives its own message, ahead of the count checks.
    if (mapping[kFieldName].isBound() && !list.notAList.isEmpty())
        return list.notAList;
    return importRefusal(mode, mapping, int(list.rows.size()));
}

int freshImport(QList<RegisterRow> &rows, const ImportWorkbook &book, const ImportMapping &mapping,
                const QString &classCode, const ImportProgress &progress)
{
    // Current rows are not removed. A stored row (nonzero id) becomes Deleted, an unsaved one is
    // marked dropped with state Unchanged, and the new rows are appended after them.
    for (RegisterRow &row : rows) {
        if (row.id)
            row.state = RowState::Deleted;
        else {
            row.state = RowState::Unchanged;
            row.dropped = true;
        }
    }
    const QList<int> sheetRows = studentRows(book, mapping).rows;
    const int n = int(sheetRows.size());
    const int nameColumn = mapping.column(kFieldName);
    for (int k = 1; k <= n; ++k) {
        const int s = sheetRows[k - 1];
        RegisterRow row;
        row.state = RowState::New;
        row.number = k;
        // The seat is the list position padded to two digits; for example, the 7th listed student
        // gets the class code followed by 07.
        row.field(kColStudentNumber) = classCode + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
        row.field(kColName) = book.cell(s, nameColumn).trimmed();
        row.field(kColSex) = sexOf(book, mapping, s);
        // Every other bound field is copied trimmed into the grid column importFields gives it, an
        // empty cell included.
        for (int f = 0; f < kImportFieldCount; ++f) {
            if (f == kFieldName || f == kFieldSex || !mapping[f].isBound())
                continue;
            row.field(importFields()[f].gridColumn) = book.cell(s, mapping.column(f)).trimmed();
        }
        rows << row;
        if (progress)
            progress(k, n);
    }
    return n;
}

int importByName(QList<RegisterRow> &rows, const ImportWorkbook &book, const ImportMapping &mapping,
                 const ImportProgress &progress, int *matched)
{
    // The returned count is the number of shown rows, even when no name column is bound and
    // nothing is read.
    const int total = shownCount(rows);
    if (matched)
        *matched = 0;
    if (!mapping[kFieldName].isBound())
        return total;
    const QHash<QString, int> rowOfName = rowOfNames(book, mapping, studentRows(book, mapping));
    const QHash<QString, int> shown = shownNameCounts(rows);

    int done = 0;
    for (RegisterRow &row : rows) {
        if (!row.isShown())
            continue;
        if (const int s = matchedRow(row, rowOfName, shown)) {
            if (matched)
                ++*matched;
            bool changed = false;
            if (const QString sex = sexOf(book, mapping, s); !sex.isEmpty()) {
                row.field(kColSex) = sex;
                changed = true;
            }
            for (int f = 0; f < kImportFieldCount; ++f) {
                if (f == kFieldName || f == kFieldSex || !mapping[f].isBound())
                    continue;
                const QString text = book.cell(s, mapping.column(f));
                // An empty cell leaves the row's field as it was, and only a written field marks
                // the row as changed.
                if (text.isEmpty())
                    continue;
                row.field(importFields()[f].gridColumn) = text.trimmed();
                changed = true;
            }
            if (changed) {
                // An unsaved row becomes New and a stored Unchanged row becomes Changed. A stored
                // row in any other state keeps it.
                if (!row.id)
                    row.state = RowState::New;
                else if (row.state == RowState::Unchanged)
                    row.state = RowState::Changed;
            }
        }
        // Progress counts every shown row, matched or not, up to total.
        if (progress)
            progress(++done, total);
    }
    return total;
}

QStringList sameNames(const ImportWorkbook &book, const ImportMapping &mapping, const QList<RegisterRow> &rows)
{
    QStringList out;
    if (!mapping[kFieldName].isBound())
        return out;
    const QHash<QString, int> rowOfName = rowOfNames(book, mapping, studentRows(book, mapping));
    const QHash<QString, int> shown = shownNameCounts(rows);
    for (const RegisterRow &row : rows) {
        const QString name = row.name().trimmed();
        // Each listed name is checked once. Names missing from the sheet's list are left to
        // notFound.
        if (!row.isShown() || !rowOfName.contains(name) || out.contains(name))
            continue;
        // A name is reported when two shown rows hold it or the list holds it twice. Together with
        // notFound, these are exactly the rows importByName skipped.
        if (shown.value(name) > 1 || rowOfName.value(name) == 0)
            out << name;
    }
    return out;
}

namespace {

// The rows whose bound 性别 cell an import reads: every student's, or by name only those
// that give a shown student of the class its fields. None while 性别 is unbound.
QList<int> sexRows(const ImportWorkbook &book, const ImportMapping &mapping, const QList<RegisterRow> *byName)
{
    // Sexes are only read when both the name column and 性别 are bound.
    if (!mapping[kFieldName].isBound() || !mapping[kFieldSex].isBound())
        return {};
    QList<int> rows = studentRows(book, mapping).rows;
    if (byName) {
        const QHash<QString, int> rowOfName = rowOfNames(book, mapping, studentRows(book, mapping));
        const QHash<QString, int> shown = shownNameCounts(*byName);
        QSet<int> used;
        for (const RegisterRow &row : *byName)
            if (row.isShown())
                used.insert(matchedRow(row, rowOfName, shown));
        // In a by-name import, only the sheet rows that matchedRow gives to some shown row remain.
        // The notes then speak only of students whose fields were taken.
        rows.removeIf([&](int s) { return !used.contains(s); });
    }
    return rows;
}

} // namespace

QStringList droppedSexes(const ImportWorkbook &book, const ImportMapping &mapping, const QList<RegisterRow> *byName)
{
    QStringList out;
    for (int s : sexRows(book, mapping, byName)) {
        const QString text = book.cell(s, mapping.column(kFieldSex)).trimmed();
        // A cell that is filled but gives no 男 or 女 is listed as the student's name followed by
        // the cell text in full-width brackets.
        if (!text.isEmpty() && sexOf(book, mapping, s).isEmpty())
            out << QStringLiteral("%1（%2）").arg(book.cell(s, mapping.column(kFieldName)).trimmed(), text);
    }
    return out;
}

int sexesFromLetters(const ImportWorkbook &book, const ImportMapping &mapping, const QList<RegisterRow> *byName)
{
    const QList<int> rows = sexRows(book, mapping, byName);
    // Counts the read 性别 cells that isSexLetter recognises, for the report's note on letters.
    return int(std::count_if(rows.cbegin(), rows.cend(),
                             [&](int s) { return school::isSexLetter(book.cell(s, mapping.column(kFieldSex))); }));
}

ImportSummary summarizeImport(ImportMode mode, int count, int matched, const ImportWorkbook &book,
                              const ImportMapping &mapping, const QList<RegisterRow> &rows)
{
    ImportSummary summary;
    summary.mode = mode;
    summary.count = count;
    summary.matched = matched;
    const ListRows list = studentRows(book, mapping);
    // The number of rows read is only kept for a fresh import, and importReport compares it with
    // count only in that mode.
    if (mode == ImportMode::Fresh)
        summary.read = int(rowsRead(list));
    summary.gapRow = list.endRow;
    // Either the rows taken after the gap are counted or the rows left below it are kept, never
    // both.
    if (list.tookAfterGap)
        summary.takenBelowGap = int(list.afterGap.size());
    else
        summary.leftRows = list.belowGap;
    if (!summary.leftRows.isEmpty())
        summary.leftNames = leftOutNames(book, list, mapping.column(kFieldName));
    if (mode == ImportMode::ByName) {
        const QHash<QString, int> rowOfName = rowOfNames(book, mapping, list);
        for (const RegisterRow &row : rows)
            if (row.isShown() && !rowOfName.contains(row.name().trimmed()))
                summary.notFound << row.name().trimmed();
    }
    summary.droppedSex = droppedSexes(book, mapping, mode == ImportMode::ByName ? &rows : nullptr);
    summary.sexLetters = sexesFromLetters(book, mapping, mode == ImportMode::ByName ? &rows : nullptr);
    if (mode == ImportMode::ByName)
        summary.sameNames = sameNames(book, mapping, rows);
    summary.passedRows = passedRowsNote(list, mapping.captionRow);
    return summary;
}

QString importReport(const ImportSummary &summary)
{
    const QString check = QStringLiteral("请仔细查看导入内容，如无错误可以保存，如有错误请不要保存，再重新导入。");
    const bool byName = summary.mode == ImportMode::ByName;
    // nothing means a by-name import that matched no row and met no duplicate name; most later
    // notes are then left out.
    const bool nothing = byName && summary.matched == 0 && summary.sameNames.isEmpty();
    const QString paragraph = QStringLiteral("\r\n\r\n　　");
    // Rows read but left out (headings, rows below an empty 姓名): how many of how many.
    const QString takenOfRead = !byName && summary.read > summary.count
                                    ? QStringLiteral("表中读到%1行，导入了学生%2人").arg(summary.read).arg(summary.count)
                                    : QString();
    QString text;
    // The opening is chosen once, from four cases. Nothing found. Full success, with no left-out,
    // ambiguous or missing names. An incomplete fresh import. An incomplete import by name, for
    // example 30 students with 28 matched.
    if (nothing) {
        text = QStringLiteral("\r\n没有导入任何内容……\r\n\r\n　　本班%1名学生的姓名在所选表的“姓名”列中一个也没有找到，"
                              "学籍表没有改动。请检查是否选对了学生资料所在的表和含有学生姓名的列。")
                   .arg(summary.count);
    } else if (summary.leftRows.isEmpty() && summary.sameNames.isEmpty() && summary.notFound.isEmpty()) {
        text = QStringLiteral("\r\n恭喜您！导入成功……\r\n\r\n　　")
               + (takenOfRead.isEmpty() ? QStringLiteral("学生人数共：%1人,全部导入，").arg(summary.count)
                                        : takenOfRead + QStringLiteral("，"))
               + check;
    } else if (!byName) {
        text = QStringLiteral("\r\n导入没有完成……\r\n\r\n　　")
               + (takenOfRead.isEmpty() ? QStringLiteral("导入了学生%1人").arg(summary.count) : takenOfRead)
               + QStringLiteral("。");
    } else {
        text = QStringLiteral("\r\n导入没有完成……\r\n\r\n　　本班学生%1人，在表中找到%2人并导入了他们的学籍内容。")
                   .arg(summary.count)
                   .arg(summary.matched);
    }
    // A ListRows is rebuilt from the summary only so that gapNote can word the gap notes. Its
    // afterGap size stands for the count of rows taken.
    ListRows gap;
    gap.endRow = summary.gapRow;
    if (summary.takenBelowGap > 0 && !nothing) {
        gap.tookAfterGap = true;
        gap.afterGap.resize(summary.takenBelowGap);
        text += paragraph + gapNote(gap, {});
    }
    // checked records whether the closing advice is already in the text. The success opening and
    // the left-out note both end with it, so it is added at most once.
    bool checked = summary.leftRows.isEmpty() && summary.sameNames.isEmpty() && summary.notFound.isEmpty();
    if (!summary.leftRows.isEmpty() && !nothing) {
        gap.belowGap = summary.leftRows;
        text += gapNote(gap, summary.leftNames) + check;
        checked = true;
    }
    if (!summary.notFound.isEmpty() && !nothing) {
        // At most kNamedRows names are listed; when there are more, the last listed name gets 等.
        QStringList named = summary.notFound.mid(0, kNamedRows);
        if (summary.notFound.size() > kNamedRows)
            named.last() += QStringLiteral("等");
        text += paragraph + QStringLiteral("以下%1名学生在表中没有找到，学籍内容没有导入：%2。")
                                .arg(summary.notFound.size())
                                .arg(named.join(QStringLiteral("、")));
    }
    if (!summary.sameNames.isEmpty())
        text += paragraph + QStringLiteral("以下学生重名，没有按姓名导入，请手工核对：%1。")
                                .arg(summary.sameNames.join(QStringLiteral("、")));
    if (!checked)
        text += check;
    if (!summary.droppedSex.isEmpty())
        text += paragraph + QStringLiteral("以下%1人的性别不是“男”或“女”，没有导入，请在表格中填上：%2")
                                .arg(summary.droppedSex.size())
                                .arg(summary.droppedSex.join(QStringLiteral("、")));
    if (summary.sexLetters > 0 && !nothing)
        text += paragraph + school::sexLettersNote(summary.sexLetters);
    if (!summary.passedRows.isEmpty() && !nothing)
        text += paragraph + summary.passedRows;
    return text;
}

ModeChoiceNotice modeChoiceNotice(ImportMode chosen, int students, const QString &gradeGroup,
                                  const QString &className)
{
    const QString cr = QStringLiteral("\r");
    // A fresh import into a class that already has students gets the long warning. A class with
    // students gets the short note in the other mode. An import by name into an empty class
    // explains that it cannot go ahead. A fresh import into an empty class gets an empty notice.
    // Only the third has a true second value.
    if (students > 0 && chosen == ImportMode::Fresh)
        return {QStringList{QStringLiteral("发现(") + gradeGroup + className + QStringLiteral(")学籍表中已有(")
                                + QString::number(students) + QStringLiteral(")名学生,"),
                            QString(),
                            QStringLiteral("    1、选用这种操作很危险,这会删除现在所有学生情况(学籍与以前录入的各"),
                            QStringLiteral("       次考试成绩),本班学生与学籍内容将被Excel中的内容替换。"),
                            QStringLiteral("    2、如果是学生刚分班,请用<学生转班>操作,这样不会丢失学生的所有情况"),
                            QStringLiteral("       (学籍内容及以前每次考试的成绩)。"),
                            QString(),
                            QStringLiteral("当然你使用导入后,不进行保存也不会改用现在学生的学籍情况。")}
                    .join(cr),
                false};
    if (students > 0)
        return {QStringLiteral("您好,您使用这种操作,会从你打开的Excel文件中找到你班每个学生的相应学籍内容导入进来。"),
                false};
    if (chosen == ImportMode::ByName)
        return {QStringList{QStringLiteral("您好,您的班级中还没有学生名单,无法从你打开的Excel文件中导入他们的学籍信息,你可以:"),
                            QStringLiteral("    1、使用全新导入；"),
                            QStringLiteral("    2、首先用一个含有你本班现在全部学生的Excel文件,使用全新导入学生名单。"
                                           "然后再导入学籍内容。")}
                    .join(cr),
                true};
    return {};
}

} // namespace tessaly::reg
