/*
 * Parses typed full marks and places each registry row on its class by cohort year and class
 * number. It gathers a section's rows in StoredFullMarks from one newest-first read and answers
 * each class's full mark and teacher with fallbacks. It also writes a class's full mark, guarded
 * against changes made elsewhere. readStoredFullMarks runs storedFullMarksQuery and feeds each row
 * to add and addTeacher, which keep the first value seen per key. recordClassFullMark instead
 * reads the class's own rows itself on the caller's connection.
 */
#include "school/exam_registry.h"

#include "school/exam_columns.h"
#include "school/fixed_lists.h"

#include "db/database.h"
#include "db/row_update.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace tessaly::school {

std::optional<float> parseFullMark(const QString &text)
{
    bool ok = false;
    const float mark = text.trimmed().toFloat(&ok);
    // The isfinite test refuses an infinite or NaN result. Zero and negatives are refused, and
    // "1000" is accepted while "1000.5" is not.
    if (!ok || !std::isfinite(mark) || mark <= 0.0f || mark > kHighestFullMark)
        return std::nullopt;
    return mark;
}

QString registryTable(const QString &sectionTable)
{
    return sectionTable + QStringLiteral("考试结果");
}

namespace {

// The parts are joined with newlines, so classKey("Z25S语文250915", 2025, 3) is
// "Z25S语文250915\n2025\n3". A shorter cohort key is therefore never equal to a class key.
QString cohortKey(const QString &column, int cohortYear)
{
    return column + QLatin1Char('\n') + QString::number(cohortYear);
}

QString classKey(const QString &column, int cohortYear, int classNumber)
{
    return cohortKey(column, cohortYear) + QLatin1Char('\n') + QString::number(classNumber);
}

// More columns than this are read with the whole registry rather than one value each.
constexpr qsizetype kMostBoundColumns = 200;

} // namespace

int registryCohort(const QString &gradeGroup, const QString &column)
{
    // An explicit cohort name such as "2025级", even with blanks around it, gives its year directly
    // without looking at the column's date stamp.
    static const QRegularExpression cohortName(QStringLiteral("^(\\d{4})级$"));
    if (const QRegularExpressionMatch m = cohortName.match(gradeGroup.trimmed()); m.hasMatch())
        return m.captured(1).toInt();
    const int grade = gradeOf(gradeGroup);
    const std::optional<QDate> created = ExamColumn::parse(column).creationDay();
    // An unknown grade group or an undated column yields 0, which add and addTeacher treat as a
    // row placed on no cohort.
    return grade == 0 || !created ? 0 : cohortYear(grade, *created);
}

QString registryGradeGroup(const QString &sectionTable, int cohortYear, const QString &column)
{
    const std::optional<QDate> created = ExamColumn::parse(column).creationDay();
    if (!created)
        return QString();
    // The first fixed grade group of the section whose cohort on the creation day matches is
    // taken.
    for (const QString &name : gradeGroupNames()) {
        if (sectionTableOf(name) == sectionTable && school::cohortYear(gradeOf(name), *created) == cohortYear)
            return name;
    }
    return QString();
}

QString cohortGroupName(int cohortYear)
{
    return QString::number(cohortYear) + QStringLiteral("级");
}

QString registryGroupOf(const QString &sectionTable, int cohortYear, const QString &column)
{
    const QString gradeGroup = registryGradeGroup(sectionTable, cohortYear, column);
    return gradeGroup.isEmpty() ? cohortGroupName(cohortYear) : gradeGroup;
}

std::optional<float> StoredFullMarks::own(const QString &column, const ClassIdentity &klass) const
{
    if (const auto own = m_classes.constFind(classKey(column, klass.cohortYear, klass.classNumber));
        own != m_classes.cend())
        return *own;
    return std::nullopt;
}

std::optional<float> StoredFullMarks::of(const QString &column, const ClassIdentity &klass) const
{
    if (const std::optional<float> mark = own(column, klass))
        return mark;
    if (const auto group = m_cohorts.constFind(cohortKey(column, klass.cohortYear)); group != m_cohorts.cend())
        return *group;
    return std::nullopt;
}

std::optional<float> StoredFullMarks::setter(const QString &column) const
{
    if (const auto setter = m_setters.constFind(column); setter != m_setters.cend())
        return *setter;
    return std::nullopt;
}

void StoredFullMarks::add(const QString &column, const QString &gradeGroup, const QString &className, float fullMark)
{
    const int cohort = registryCohort(gradeGroup, column);
    if (cohort == 0)
        return;
    // insert overwrites on every call, and the rows arrive newest first, so the value left at the
    // end is that of the oldest valid row.
    m_setters.insert(column, fullMark);   // rows come newest first: the oldest stays
    // Unlike m_setters, these maps keep the first value, which is the newest row's because of the
    // read order.
    const auto keepFirst = [fullMark](QHash<QString, float> &marks, const QString &key) {
        if (!marks.contains(key))
            marks.insert(key, fullMark);
    };
    // A class name without a class number still counts toward its cohort's full mark.
    if (const int number = classNumber(className); number > 0)
        keepFirst(m_classes, classKey(column, cohort, number));
    keepFirst(m_cohorts, cohortKey(column, cohort));
}

QString StoredFullMarks::teacher(const QString &column, const ClassIdentity &klass) const
{
    return m_teachers.value(classKey(column, klass.cohortYear, klass.classNumber));
}

void StoredFullMarks::addTeacher(const QString &column, const QString &gradeGroup, const QString &className,
                                 const QString &teacher)
{
    const int cohort = registryCohort(gradeGroup, column);
    const int number = classNumber(className);
    // Rows with no teacher are skipped, so a newer row without a teacher does not hide an older
    // row's teacher.
    if (teacher.isEmpty() || cohort == 0 || number <= 0)
        return;
    const QString key = classKey(column, cohort, number);
    if (!m_teachers.contains(key))
        m_teachers.insert(key, teacher);
}

Statement storedFullMarksQuery(const QString &sectionTable, const QStringList &columns)
{
    const QString registry = registryTable(sectionTable);
    if (columns.isEmpty() || !db::isValidIdentifier(registry))
        return {};
    Statement s;
    s.sql = QStringLiteral(R"(SELECT "年级组", "班级名", "考试名", "满分", "任课教师" FROM %1)").arg(db::quoteIdentifier(registry));
    // Up to 200 columns are bound as parameters; for 3 columns the clause is IN (?,?,?), a single
    // "?" plus ",?" repeated twice. Beyond that limit the whole registry is read and filtered
    // afterwards.
    if (columns.size() <= kMostBoundColumns) {
        s.sql += QStringLiteral(R"( WHERE "考试名" IN (?%1))").arg(QStringLiteral(",?").repeated(columns.size() - 1));
        for (const QString &column : columns)
            s.params << column;
    }
    // The newest-first order is what add and addTeacher depend on when they keep the first value
    // seen.
    s.sql += QStringLiteral(R"( ORDER BY "ID" DESC)");
    return s;
}

std::optional<StoredFullMarks> readStoredFullMarks(db::Connection &c, const QString &sectionTable,
                                                   const QStringList &columns)
{
    StoredFullMarks marks;
    const QString registry = registryTable(sectionTable);
    if (columns.isEmpty() || !db::isValidIdentifier(registry))
        return marks;
    // Empty or unusable input returns empty marks without touching the database. A connection that
    // has already failed returns nullopt instead.
    if (!c.ok())
        return std::nullopt;
    if (!db::tableExists(c, registry))
        return marks;

    const Statement query = storedFullMarksQuery(sectionTable, columns);
    const QSet<QString> wanted(columns.cbegin(), columns.cend());
    const bool read = c.readEach(query.sql, query.params, [&](const db::EngineRow &row) {
        const QString column = row.text(2);
        // This filter is needed when more than 200 columns left the query without a WHERE clause.
        if (!wanted.contains(column))
            return;
        if (const std::optional<float> fullMark = parseFullMark(row.text(3)))
            marks.add(column, row.text(0), row.text(1), *fullMark);
        // A row's teacher is recorded even when its 满分 is not a valid full mark.
        marks.addTeacher(column, row.text(0), row.text(1), row.text(4).trimmed());
    });
    if (!read)
        return std::nullopt;
    return marks;
}

float examFullMark(const StoredFullMarks &stored, const QString &column, const ClassIdentity &klass,
                   const QList<std::optional<float>> &scores)
{
    const std::optional<float> mark = stored.of(column, klass);
    return mark ? *mark : float(FullMarkOf(scores));
}

float writtenExamFullMark(const StoredFullMarks &stored, const QString &column, const ClassIdentity &klass,
                          const QList<std::optional<float>> &scores)
{
    std::optional<float> mark = stored.of(column, klass);
    // The setter's mark is consulted only when neither the class nor its cohort has a row.
    if (!mark)
        mark = stored.setter(column);
    return mark ? *mark : float(FullMarkOf(scores));
}

ReadFullMark readClassFullMark(const StoredFullMarks &stored, const QString &column, const ClassIdentity &klass,
                               const QList<std::optional<float>> &scores)
{
    // The class's own mark is returned alongside the mark in use, so a later save can check it has
    // not changed (loadedFullMark).
    return {examFullMark(stored, column, klass, scores), stored.own(column, klass)};
}

QString examTeacher(const StoredFullMarks &stored, const QString &column, const ClassIdentity &klass,
                    const QString &teacherNow)
{
    const QString gave = stored.teacher(column, klass);
    return gave.isEmpty() ? teacherNow : gave;
}

std::optional<FullMarkRecord> recordClassFullMark(db::Connection &c, const ClassExamRow &row, bool keepOwnRow)
{
    const QString registry = db::quoteIdentifier(registryTable(row.sectionTable));
    // The class's newest own row of the column, and its full mark as the reads
    // find it (the newest own row with a valid one: StoredFullMarks::own).
    std::optional<qint64> ownId;
    std::optional<float> ownMark;
    const bool read = c.readEach(
        QStringLiteral(R"(SELECT "ID", "年级组", "班级名", "满分" FROM %1 WHERE "考试名" = ? ORDER BY "ID" DESC)")
            .arg(registry),
        {row.column}, [&](const db::EngineRow &r) {
            // The scan skips rows of other classes and keeps going past own rows with an invalid
            // 满分. ownId is the newest own row, while ownMark is the newest valid mark, as
            // StoredFullMarks::own reads it.
            if (ownMark || registryCohort(r.text(1), row.column) != row.klass.cohortYear
                || classNumber(r.text(2)) != row.klass.classNumber)
                return;
            if (!ownId)
                ownId = r.value(0).toLongLong();
            ownMark = parseFullMark(r.text(3));
        });
    if (!read)
        return std::nullopt;
    // Here both optionals are compared. With a stored 150 and "150" typed, nothing is written.
    if (ownId && (keepOwnRow || (ownMark && ownMark == parseFullMark(row.fullMark))))
        return FullMarkRecord::Kept;
    // For example, a class loaded with 120 that another computer changed to 150 is refused when
    // 100 is typed. Had 150 been typed, the row would have been kept above. A class that had no
    // row and still has none passes this check.
    if (!keepOwnRow && ownMark != row.loadedFullMark) {
        c.fail(db::kErrRowChanged,
               db::rowChangedMessage(QStringLiteral("%1这次考试（%2）的满分").arg(row.className, examNameWithSubject(row.column)),
                                     QStringLiteral("您录入的成绩和满分"), QStringLiteral("重新打开这次考试读出最新的满分")));
        return std::nullopt;
    }
    if (ownId) {
        // The newest own row is updated, which may not be the older row whose valid mark was
        // compared.
        if (!c.exec(QStringLiteral(R"(UPDATE %1 SET "满分" = ? WHERE "ID" = ?)").arg(registry), {row.fullMark, *ownId}))
            return std::nullopt;
        return FullMarkRecord::Changed;
    }
    // When the class was in no grade group of the section on the creation day, this gives the
    // cohort's name, such as "2025级".
    const QString gradeGroup = registryGroupOf(row.sectionTable, row.klass.cohortYear, row.column);
    if (!c.exec(QStringLiteral(R"(INSERT INTO %1 ("年级组","班级名","班主任","考试名","任课教师","满分") VALUES (?,?,?,?,?,?))")
                    .arg(registry),
                {gradeGroup, row.className, row.headTeacher, row.column, row.teacher, row.fullMark}))
        return std::nullopt;
    return FullMarkRecord::Added;
}

} // namespace tessaly::school
