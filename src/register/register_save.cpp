/*
 * Writes one class's edited register rows to its section table inside a single transaction.
 * SaveRegister first checks the table and class code, returns early when nothing changed or a name
 * is missing, and builds the update, insert and number-lookup statements from registerColumns()
 * and the class condition. Inside the transaction, deletions run in batches. Changed rows go
 * through db::updateChangedFields, or through a plain update when no loaded record exists. New
 * rows are checked against the class's numbers already in use before each insert. Counts build up
 * in a local outcome that is returned only after the transaction succeeds, and writtenRecord
 * rebuilds the record a save leaves behind.
 */
#include "register/register_save.h"

#include "db/row_update.h"
#include "school/class_code.h"

#include <QSet>
#include <algorithm>
#include <optional>

namespace tessaly::reg {

namespace {

// A text as stored: an empty cell is an empty text, never NULL.
QVariant textValue(const QString &text)
{
    // isNull separates a text that was never set from an empty one; both end up bound as an empty
    // string, so a blank cell is never sent as SQL NULL.
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// 姓名 … 备注 of a row, in register order, as bound values.
QVariantList registerValues(const RegisterRow &row)
{
    QVariantList values;
    // The loop covers kColName through kColRemarks inclusive, so values[col - kColName] is column
    // col. 住宿 goes through boardingValue and every other field through textValue.
    for (int col = kColName; col <= kColRemarks; ++col) {
        if (col == kColBoarding)
            values << boardingValue(row.field(col));
        else
            values << textValue(row.field(col));
    }
    return values;
}

// The fields of a changed row that differ from what was loaded, with the stored
// values they were loaded from. A row without its loaded record writes every field.
QList<db::FieldChange> changedFields(const RegisterRow &row)
{
    const QStringList &columns = school::registerColumns();
    const QVariantList values = registerValues(row);
    QList<db::FieldChange> changes;
    for (int col = kColName; col <= kColRemarks; ++col) {
        // With a loaded record, a field whose typed text equals its loaded text is skipped.
        // Without one the condition is false for every column, so every field is listed.
        if (!row.stored.isEmpty() && row.field(col) == storedText(row, col))
            continue;
        // row.stored follows the registerColumns() layout, so value(col) is this column's loaded
        // value. A row without a loaded record gets a null loaded value.
        const QVariant loaded = row.stored.isEmpty() ? QVariant() : row.stored.value(col);
        // values starts at kColName, hence the offset: with kColName at 2, column 5 is values[3].
        changes << db::FieldChange{columns[col], loaded, values[col - kColName]};
    }
    return changes;
}

// An 8-digit number of the class: its code followed by a seat 01 … 99.
bool isClassNumberOf(const QString &studentNumber, const QString &classCode)
{
    // Length and prefix are checked first. Then every character must be a digit, and the seat
    // taken from the number must be at least 1.
    if (studentNumber.size() != 8 || !studentNumber.startsWith(classCode))
        return false;
    for (QChar ch : studentNumber) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    }
    return seatNumber(studentNumber) >= 1;
}

// IDs bound in one delete: far below the engine's limit on bound values.
constexpr qsizetype kDeletedPerStatement = 500;

// Only the three section tables pass. The name is quoted into SQL text later, so anything else is
// refused before a statement is built.
bool isValidTable(const QString &table)
{
    return table == school::kTablePrimary || table == school::kTableJunior || table == school::kTableSenior;
}

} // namespace

// Laid out like a loaded record: the ID (null without one), then 学籍号, then the bound 姓名 … 备注. A
// row whose loaded record has more than one entry keeps its loaded number; a new row has none and
// uses its typed number.
QVector<QVariant> writtenRecord(const RegisterRow &row, std::optional<qint64> id)
{
    QVector<QVariant> record;
    record.reserve(school::kRegisterColumnCount);
    record << (id ? QVariant(*id) : QVariant())
           << (row.stored.size() > 1 ? row.stored[1] : textValue(row.studentNumber()));
    for (const QVariant &value : registerValues(row))
        record << value;
    return record;
}

RegisterSaveOutcome SaveRegister(db::Connection &c, const QString &sectionTable, const QString &classCode,
                                 const QList<RegisterRow> &rows)
{
    RegisterSaveOutcome out;
    // The failure is recorded on the connection first so that out.error carries the same error the
    // connection reports.
    if (!isValidTable(sectionTable) || !school::isClassCode(classCode)) {
        c.fail(db::kErrSql, QStringLiteral("没有选择有效的班级，无法保存。"));
        out.error = c.error();
        return out;
    }
    // With no changes, the outcome is still ok with zero counts, so the caller treats it as a
    // completed save.
    if (!hasRegisterChanges(rows)) {
        out.ok = true;
        return out;
    }
    if (const QString unnamed = missingNameMessage(rows); !unnamed.isEmpty()) {
        c.fail(db::kErrSql, unnamed);
        out.error = c.error();
        return out;
    }

    // columns[0] is the ID and columns[1] the 学籍号; the update statement sets neither.
    const QStringList &columns = school::registerColumns();
    const QString table = db::quoteIdentifier(sectionTable);
    const QString id = db::quoteIdentifier(columns[0]);
    const QString number = db::quoteIdentifier(columns[1]);
    const school::Statement inClass = school::classCondition(classCode);

    QStringList assignments;
    QStringList written;   // 姓名 … 备注
    for (int col = kColName; col <= kColRemarks; ++col) {
        written << db::quoteIdentifier(columns[col]);
        assignments << written.last() + QStringLiteral("=?");
    }
    // Parameters bind in this order: the 姓名 … 备注 values, then the ID, then the class condition's
    // params.
    const QString updateSql = QStringLiteral("update %1 set %2 where %3=? and %4")
                                  .arg(table, assignments.join(QLatin1Char(',')), id, inClass.sql);
    // One mark for 学籍号 plus one per written column, matching a new row's values: the number
    // followed by registerValues.
    QStringList marks(1 + int(written.size()), QStringLiteral("?"));
    const QString insertSql = QStringLiteral("insert into %1 (%2,%3) values (%4)")
                                  .arg(table, number, written.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    // Every number of the class: a new row's number is one of them when it is taken.
    const QString takenSql = QStringLiteral("select %1 from %2 where %3").arg(number, table, inClass.sql);
    // A row deleted before it was ever stored has no ID and needs no statement.
    QList<qint64> deletedIds;
    for (const RegisterRow &row : rows) {
        if (row.state == RowState::Deleted && row.id)
            deletedIds << *row.id;
    }

    RegisterSaveOutcome counts;

    const bool ok = c.transaction([&] {
        // Reset inside the body, so counts from an earlier run of the body are not carried over if
        // it runs again; only the run that commits is returned.
        counts = RegisterSaveOutcome{};
        // The deleted rows in statements of up to kDeletedPerStatement IDs each.
        for (qsizetype from = 0; from < deletedIds.size(); from += kDeletedPerStatement) {
            // With 1203 IDs, the batches hold 500, 500 and 203.
            const qsizetype n = std::min<qsizetype>(kDeletedPerStatement, deletedIds.size() - from);
            QVariantList values;
            values.reserve(n + inClass.params.size());
            for (qsizetype i = from; i < from + n; ++i)
                values << deletedIds[i];
            // The class params follow the IDs because inClass.sql comes after the in-list in the
            // statement.
            values << inClass.params;
            const QStringList marks(n, QStringLiteral("?"));
            if (!c.exec(QStringLiteral("delete from %1 where %2 in (%3) and %4")
                            .arg(table, id, marks.join(QLatin1Char(',')), inClass.sql),
                        values))
                return false;
            // Only rows still in the class are deleted, so a row already removed elsewhere adds
            // nothing to the count.
            counts.deleted += c.rowsAffected();
        }
        QStringList conflicts;
        for (const RegisterRow &row : rows) {
            if (row.state != RowState::Changed)
                continue;
            // One changed row without an ID fails the whole transaction, including the deletions
            // already run.
            if (!row.id)
                return c.fail(db::kErrSql, QStringLiteral("学生(%1)没有记录号，无法保存。").arg(row.name()));
            QList<db::FieldChange> changes = changedFields(row);
            if (row.stored.isEmpty()) {
                // Nothing loaded to compare with: written whatever is stored.
                QVariantList values = registerValues(row);
                values << *row.id << inClass.params;
                if (!c.exec(updateSql, values))
                    return false;
                // Zero rows affected means the ID is no longer in the class. The row is listed as
                // vanished rather than failing the save.
                if (c.rowsAffected() == 0)
                    counts.vanished << row;
                else
                    ++counts.updated;
                continue;
            }
            switch (db::updateChangedFields(c, sectionTable, columns[0], *row.id, changes, inClass.sql,
                                            inClass.params)) {
            case db::RowUpdate::Failed:
                return false;
            case db::RowUpdate::Gone:
                counts.vanished << row;
                break;
            // Conflicts are collected rather than failing at once, so the message names every
            // student whose stored values moved.
            case db::RowUpdate::Conflict:
                conflicts << row.name();
                break;
            case db::RowUpdate::Updated:
                ++counts.updated;
                break;
            }
        }
        // Failing here rolls back the deletions and every update already made in this run.
        if (!conflicts.isEmpty())
            return c.fail(db::kErrRowChanged,
                          db::rowChangedMessage(
                              QStringLiteral("学生(%1)的学籍").arg(conflicts.join(QStringLiteral("、"))),
                              QStringLiteral("您的修改"), QStringLiteral("重新选择班级读出最新学籍")));
        // Read only when the first new row is reached, so a save without new rows never queries
        // the numbers.
        std::optional<QSet<QString>> taken;   // read before the first new row
        for (const RegisterRow &row : rows) {
            if (row.state != RowState::New)
                continue;
            const QString &studentNumber = row.studentNumber();
            if (!isClassNumberOf(studentNumber, classCode))
                return c.fail(db::kErrSql, QStringLiteral("新学生(%1)的学籍号“%2”不属于本班，无法保存。")
                                               .arg(row.name(), studentNumber));
            if (!taken) {
                taken.emplace();
                if (!c.readEach(takenSql, inClass.params,
                                [&](const db::EngineRow &r) { taken->insert(r.text(0)); }))
                    return false;
            }
            // The set is read after this save's deletions in the same transaction, so a number
            // they freed is not in it and can be reused.
            if (taken->contains(studentNumber))
                return c.fail(db::kErrSql,
                              QStringLiteral("学籍号%1已经有学生使用(可能是别的电脑刚刚保存的)，请重新选择班级后再添加学生。")
                                  .arg(studentNumber));
            QVariantList values{studentNumber};
            values << registerValues(row);
            if (!c.exec(insertSql, values))
                return false;
            // Added after each insert, so a second new row with the same number in one save fails.
            taken->insert(studentNumber);
            ++counts.inserted;
            // insertedIds follows the order of the New rows in rows; applySaveOutcome hands the
            // IDs out in that same order.
            counts.insertedIds << c.lastInsertId().toLongLong();
        }
        return true;
    });

    // On failure the counts are discarded and only the error is returned.
    if (!ok) {
        out.error = c.error();
        return out;
    }
    counts.ok = true;
    return counts;
}

} // namespace tessaly::reg
