/*
 * Builds and checks the names of evaluation columns, which have the form P, a two-digit year, S or
 * X, then six digits, and turns them into display names. It also filters a table's columns down to
 * those valid for a class, creates at most one column per half year inside a transaction, and
 * saves one student's evaluation text. isEvaluationColumn is the shared gate: a name that fails it
 * gets no display name, is filtered out and is neither created nor saved.
 */
#include "records/evaluation_columns.h"

#include "records/head_teacher_documents.h"
#include "db/row_update.h"
#include "school/class_code.h"
#include "school/vanished_students.h"
#include "school/exam_columns.h"

#include <QRegularExpression>

namespace tessaly::records {

QString evaluationColumnName(const QDate &today)
{
    const DateParts d = dateParts(today);
    // The name only counts as an evaluation column if the school year gives two digits, the
    // semester letter is S or X, and the date stamp gives six digits; otherwise isEvaluationColumn
    // rejects it.
    return QLatin1Char('P') + d.schoolYear + d.semesterLetter + school::dateStamp(school::ExamKind::Quiz, today);
}

bool isEvaluationColumn(const QString &name)
{
    // The pattern is compiled once and shared by every call.
    static const QRegularExpression form(QStringLiteral("^P\\d\\d[SX]\\d{6}$"));
    return form.match(name).hasMatch();
}

QString evaluationDisplayName(const QString &column, const QString &gradeGroup, const QString &className)
{
    if (!isEvaluationColumn(column))
        return QString();
    // The year is characters 1–2 and the letter is character 3; S is taken as the first half and
    // any other letter as the second.
    const QString yy = column.mid(1, 2);
    const bool firstHalf = column.at(3) == QLatin1Char('S');
    return gradePrefix(gradeGroup) + className + yy + QLatin1Char('-') + followingYear(yy)
           + (firstHalf ? QStringLiteral("上学年") : QStringLiteral("下学年")) + QStringLiteral("操行评定");
}

EvaluationDraft proposeEvaluation(const QDate &today, const QString &gradeGroup, const QString &className)
{
    const QString column = evaluationColumnName(today);
    return {column, evaluationDisplayName(column, gradeGroup, className)};
}

QStringList classEvaluationColumns(const QStringList &columns, const QString &classCode)
{
    // The class code's characters 2–3 are compared as two-digit text, so with cohort "21", "P22S…"
    // is kept and "P20X…" is dropped.
    const QString cohort = classCode.mid(2, 2);
    QStringList out;
    for (const QString &c : columns) {
        if (isEvaluationColumn(c) && c.mid(1, 2) >= cohort)
            out << c;
    }
    return out;
}

std::optional<QString> sameHalfYear(const QStringList &columns, const QString &column)
{
    for (const QString &c : columns) {
        // The first four characters cover P, the year and the letter, so any column of the same
        // half year counts; the first one found is returned.
        if (isEvaluationColumn(c) && c.left(4) == column.left(4))
            return c;
    }
    return std::nullopt;
}

QString evaluationTableFullMessage(const QString &sectionTable)
{
    return QStringLiteral("%1的学生表已满,数据库不能再给它添加新的评定列,无法创建。").arg(sectionTable);
}

CreateEvaluationOutcome createEvaluationColumn(db::Connection &c, const QString &sectionTable,
                                               const QString &column, const school::ColumnStep &addColumn)
{
    CreateEvaluationOutcome out;
    if (!isEvaluationColumn(column)) {
        out.error = {db::kErrSql, QStringLiteral("名称“%1”不能用作评定名称。").arg(column)};
        return out;
    }
    // refused marks an existing column of the same half year, so that case returns not ok but
    // without an error; the caller finds the name in existing.
    bool refused = false;
    const bool done = c.transaction([&] {
        const QStringList columns = db::tableColumns(c, sectionTable);
        // An empty column list is treated as a missing table.
        if (columns.isEmpty())
            return c.fail(db::kErrSql, QStringLiteral("找不到学生表%1。").arg(sectionTable));
        out.existing = sameHalfYear(columns, column);
        if (out.existing) {
            refused = true;
            return false;
        }
        // The limit check comes after the duplicate check, so a full table still reports an
        // existing column of the same half year first.
        if (columns.size() >= db::columnLimit(c))
            return c.fail(db::kErrSql, evaluationTableFullMessage(sectionTable));
        // The step that adds the column is passed in by the caller and gets the connection, table
        // and text column type.
        return addColumn(c, sectionTable, column, db::ColumnType::Text);
    });
    out.ok = done;
    // Only a real failure copies the connection's error.
    if (!done && !refused)
        out.error = c.error();
    return out;
}

QString evaluationTooLongMessage(int length)
{
    return QStringLiteral("评定内容有%1个字，超过了%2个字，没有保存。请删减后再保存。").arg(length).arg(kEvaluationLength);
}

db::SaveOutcome saveEvaluation(db::Connection &c, const QString &sectionTable, const QString &classCode,
                               const QString &column, const EvaluatedStudent &student, const QString &text)
{
    db::SaveOutcome out;
    // The length is counted in QString units before any name check, so an over-long text is
    // refused even when the names are also bad.
    if (text.size() > kEvaluationLength) {
        out.error = {db::kErrSql, evaluationTooLongMessage(int(text.size()))};
        return out;
    }
    const school::Statement inClass = school::classCondition(classCode);
    // The column, table and class condition are all checked before any of them is put into an
    // update.
    if (!isEvaluationColumn(column) || !db::isValidIdentifier(sectionTable) || !inClass.isValid()) {
        out.error = {db::kErrSql, QStringLiteral("名称“%1”不是评定名称。").arg(column)};
        return out;
    }
    switch (db::updateChangedFields(c, sectionTable, QStringLiteral("ID"), student.id,
                                    {{column, student.loaded, text.isEmpty() ? QVariant() : QVariant(text)}},
                                    inClass.sql, inClass.params)) {
    case db::RowUpdate::Updated:
        out.ok = true;
        break;
    case db::RowUpdate::Failed:
        out.error = c.error();
        break;
    // The student's row no longer matched the ID within the class condition, so nothing was saved.
    case db::RowUpdate::Gone:
        out.error = {kErrRowGone, QStringLiteral("学生(%1)").arg(student.name) + school::kNoLongerInClass
                                      + QStringLiteral("，评定没有保存。")};
        break;
    // The stored value differs from the one read earlier; the message asks the user to pick this
    // evaluation again to read the latest text.
    case db::RowUpdate::Conflict:
        out.error = {db::kErrRowChanged,
                     db::rowChangedMessage(QStringLiteral("学生(%1)的这次评定").arg(student.name),
                                           QStringLiteral("您写的评定"), QStringLiteral("重新选择这次评定读出最新内容"))};
        break;
    }
    return out;
}

} // namespace tessaly::records
