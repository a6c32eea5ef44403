/*
 * Turns stored register records into RegisterRow values and keeps their row states. loadedRow
 * copies a record's columns into grid texts and keeps the record as `stored`, so that storedText
 * and editField can compare edits with what was loaded. New rows come from newStudentRow on the
 * first free seat. Deleting only marks the state. needsWrite, hasRegisterChanges and
 * missingNameMessage tell the save which rows it must write and whether it may.
 */
#include "register/register_rows.h"

#include "school/class_code.h"
#include "db/typed_read.h"

#include <algorithm>

namespace tessaly::reg {

namespace {

QString textOf(const QVariant &v)
{
    // A null value shows as an empty text, not as whatever toString gives.
    return v.isNull() ? QStringLiteral("") : v.toString();
}

// Register column i (姓名 … 备注) of a stored record as a grid text.
QString shownText(const QVector<QVariant> &record, int i)
{
    // An index past the record's end reads as null, so a short record gives empty texts instead of
    // reading out of range.
    const QVariant value = i < record.size() ? record[i] : QVariant();
    return i == kColBoarding ? boardingText(value) : textOf(value);
}

// Whether every field of 姓名 … 备注 still holds what was loaded.
bool matchesStored(const RegisterRow &row)
{
    // Only 姓名 … 备注 are compared; 学籍号 lies outside the range editField accepts.
    for (int col = kColName; col <= kColRemarks; ++col) {
        if (row.field(col) != storedText(row, col))
            return false;
    }
    return true;
}

} // namespace

QStringList RegisterRow::cells() const
{
    QStringList out;
    out.reserve(kRegisterGridCols);
    out << QString::number(number);
    for (const QString &text : fields)
        out << text;
    return out;
}

RegisterRow loadedRow(const QVector<QVariant> &record, const QString &classCode, int number)
{
    const auto value = [&record](int i) { return i < record.size() ? record[i] : QVariant(); };
    RegisterRow row;
    row.number = number;
    row.stored = record;
    bool isNumber = false;
    // The ID is taken only when column 0 is not null and converts to a number. Otherwise id stays
    // empty, and a deleted row needs no write.
    const qint64 id = value(0).toLongLong(&isNumber);
    if (!value(0).isNull() && isNumber)
        row.id = id;
    row.field(kColStudentNumber) = school::shownId(classCode, textOf(value(1)));
    for (int i = kColName; i <= kColRemarks; ++i)
        row.field(i) = shownText(record, i);
    return row;
}

QString storedText(const RegisterRow &row, int col)
{
    return row.stored.isEmpty() ? QString() : shownText(row.stored, col);
}

std::optional<QList<RegisterRow>> readRegisterRows(db::Connection &c, const school::ClassIdentity &identity)
{
    const school::Statement members = school::classMembersQuery(identity.sectionTable, identity.classCode);
    if (!members.isValid())
        return QList<RegisterRow>();
    // The counter is captured by reference and incremented before use, so the first row read is 1.
    int number = 0;
    return db::readEngineRows<RegisterRow>(c, members.sql, members.params, [&](const db::EngineRow &r) {
        QVector<QVariant> record(school::kRegisterColumnCount);
        for (int i = 0; i < school::kRegisterColumnCount; ++i)
            record[i] = r.value(i);
        return loadedRow(record, identity.classCode, ++number);
    });
}

RegisterRow newStudentRow(const QString &studentNumber)
{
    RegisterRow row;
    row.state = RowState::New;
    // A seat of "…06" gives 编号 6.
    row.number = seatNumber(studentNumber);
    row.field(kColStudentNumber) = studentNumber;
    row.field(kColSex) = kNewStudentSex;
    row.field(kColBoarding) = kNewStudentBoarding;
    return row;
}

int seatNumber(const QString &studentNumber)
{
    return school::seatOf(studentNumber).toInt();
}

QStringList takenNumbers(const QList<RegisterRow> &rows)
{
    QStringList taken;
    for (const RegisterRow &row : rows) {
        // Only shown rows count, so the number of a deleted or dropped row can be handed out
        // again.
        if (row.isShown() && !row.studentNumber().isEmpty())
            taken << row.studentNumber();
    }
    return taken;
}

bool addStudent(QList<RegisterRow> &rows, const QString &classCode)
{
    const std::optional<QString> number = school::firstFreeSeat(classCode, takenNumbers(rows));
    if (!number)
        return false;
    rows << newStudentRow(*number);
    return true;
}

bool deleteStudent(QList<RegisterRow> &rows, int i)
{
    // Out-of-range and already deleted rows are refused without change.
    if (i < 0 || i >= rows.size() || rows[i].isDeleted())
        return false;
    rows[i].state = RowState::Deleted;
    return true;
}

bool editField(RegisterRow &row, int col, const QString &text)
{
    // An identical text returns false and leaves the state alone.
    if (col < kColName || col > kColRemarks || row.field(col) == text)
        return false;
    row.field(col) = text;
    // Only Unchanged rows, and Changed rows that have a stored record, are re-judged. Editing 姓名
    // from 张三 to 李四 makes the row Changed; editing it back to 张三 makes matchesStored true, and the
    // row is Unchanged again.
    if (row.state == RowState::Unchanged || (row.state == RowState::Changed && !row.stored.isEmpty()))
        row.state = !row.stored.isEmpty() && matchesStored(row) ? RowState::Unchanged : RowState::Changed;
    return true;
}

bool needsWrite(const RegisterRow &row)
{
    switch (row.state) {
    case RowState::New:
    case RowState::Changed:
        return true;
    case RowState::Deleted:
        // A deleted row that was never saved has no ID, so there is nothing to delete.
        return row.id.has_value();
    case RowState::Unchanged:
        break;
    }
    return false;
}

bool hasRegisterChanges(const QList<RegisterRow> &rows)
{
    return std::any_of(rows.begin(), rows.end(), needsWrite);
}

int shownCount(const QList<RegisterRow> &rows)
{
    return int(std::count_if(rows.begin(), rows.end(), [](const RegisterRow &row) { return row.isShown(); }));
}

QString missingNameMessage(const QList<RegisterRow> &rows)
{
    for (const RegisterRow &row : rows) {
        // Only New and Changed rows are checked; a name of blanks alone counts as empty.
        if ((row.state != RowState::New && row.state != RowState::Changed) || !row.name().trimmed().isEmpty())
            continue;
        if (row.studentNumber().isEmpty())
            return QStringLiteral("编号为%1的学生没有填写姓名，请填写后再保存。").arg(row.number);
        return QStringLiteral("学号为%1的学生没有填写姓名，请填写后再保存。").arg(row.studentNumber());
    }
    return QString();
}

} // namespace tessaly::reg
