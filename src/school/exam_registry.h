#pragma once
// The examination registry of a section table (小学考试结果, 初中考试结果,
// 高中考试结果): one row per created exam, with the full mark typed for it.
#include "db/database.h"
#include "school/class_code.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tessaly::school {

// The highest full mark an exam may have.
inline constexpr float kHighestFullMark = 1000.0f;

// A full mark as typed: a positive number no larger than kHighestFullMark
// (blanks around it allowed); nothing for any other text.
std::optional<float> parseFullMark(const QString &text);

// The examination registry of a section table: the table's name followed by "考试结果".
QString registryTable(const QString &sectionTable);

// The class a registry row was written for is found from the row's 年级组 and
// the day its exam column was created (the column's date stamp): the cohort
// that grade group had on that day, and the class number of its 班级名. A class
// keeps its cohort (the first four digits of its 学籍号) from year to year while
// its grade-group name changes, so last year's row of 初一年级组 一班 is this
// year's 初二 一班's, never this year's 初一 一班's. A class that was in no grade
// group of the section that day (a column created in late August, a quiz name
// used again the next year) names its cohort instead: "2025级".

// The cohort year of a registry row's 年级组: a cohort's name (cohortGroupName)
// gives its year; a name of the fixed grade groups the cohort it had on the day
// `column` was created. 0 for any other name, or a grade group with a column
// whose stamp is no day.
int registryCohort(const QString &gradeGroup, const QString &column);

// The 年级组 of a row written for a class of `cohortYear` that had no grade group
// of the section when the column was created: the year followed by 级 ("2025级").
QString cohortGroupName(int cohortYear);

// The grade group, as the fixed list names it, that a class of `cohortYear`
// belonged to in `sectionTable` on the day `column` was created. Empty when the
// class was in no grade group of the section then, or the column's stamp is no day.
QString registryGradeGroup(const QString &sectionTable, int cohortYear, const QString &column);

// What a class's registry row of `column` names as its 年级组: its grade group
// on the column's creation day (registryGradeGroup), else its cohort's name.
QString registryGroupOf(const QString &sectionTable, int cohortYear, const QString &column);

// The stored full marks of a section's exams, read once for a window's fill,
// each registry row placed on its class (registryCohort); rows newest first.
// The rows' 任课教师 are kept beside them (examTeacher).
class StoredFullMarks {
public:
    // The class's own newest row with a valid 满分.
    std::optional<float> own(const QString &column, const ClassIdentity &klass) const;
    // The class's own row, else the newest row of a class of the same cohort
    // (its grade group in the exam's year).
    std::optional<float> of(const QString &column, const ClassIdentity &klass) const;
    // The oldest row with a valid 满分, whatever its class: that of the class that
    // set the exam.
    std::optional<float> setter(const QString &column) const;
    // Records a row's full mark unless a newer one of the same class (and cohort)
    // was recorded before it; a row placed on no cohort is passed over.
    void add(const QString &column, const QString &gradeGroup, const QString &className, float fullMark);
    // The 任课教师 of the class's newest own row that names one; empty when none.
    QString teacher(const QString &column, const ClassIdentity &klass) const;
    // Records a row's teacher unless a newer row of the same class named one before it.
    void addTeacher(const QString &column, const QString &gradeGroup, const QString &className, const QString &teacher);

private:
    QHash<QString, float> m_classes;   // column, cohort, class number
    QHash<QString, float> m_cohorts;   // column, cohort
    QHash<QString, float> m_setters;   // column
    QHash<QString, QString> m_teachers;   // column, cohort, class number
};

// The query of readStoredFullMarks: 年级组, 班级名, 考试名, 满分 and 任课教师 of the registry's
// rows of these exam columns (all its rows beyond 200 columns), newest first;
// none for no column or a registry name that cannot be a table's.
Statement storedFullMarksQuery(const QString &sectionTable, const QStringList &columns);

// The registry rows of these exam columns, with one query; nullopt when the
// database refused the read (c.error()). A section without a registry stores none.
std::optional<StoredFullMarks> readStoredFullMarks(db::Connection &c, const QString &sectionTable,
                                                   const QStringList &columns);

// The full mark a class's scores in an exam column are counted against: the
// class's own stored full mark, else its grade group's of the exam's year
// (StoredFullMarks::of), else 150 when any of `scores` is above 100, else 100.
// The one rule: every window that needs a class's full mark asks here.
float examFullMark(const StoredFullMarks &stored, const QString &column, const ClassIdentity &klass,
                   const QList<std::optional<float>> &scores);

// The full mark of an exam that at least half of a class wrote, some perhaps in
// their former class of another cohort (newcomers who are most of the class):
// examFullMark, but where neither the class nor its cohort has a row, the full
// mark of the class that set the exam (StoredFullMarks::setter) before the
// 100/150 rule, which counts only where the exam has no row.
float writtenExamFullMark(const StoredFullMarks &stored, const QString &column, const ClassIdentity &klass,
                          const QList<std::optional<float>> &scores);

// A class's full mark of an exam as a window read it: the one its scores are
// counted against (examFullMark) and the class's own stored one among them
// (StoredFullMarks::own; none when the class had no row of its own), which a
// later save of a changed full mark is guarded on (recordClassFullMark).
struct ReadFullMark {
    float mark = 0;
    std::optional<float> own;
};
ReadFullMark readClassFullMark(const StoredFullMarks &stored, const QString &column, const ClassIdentity &klass,
                               const QList<std::optional<float>> &scores);

// The teacher an analysis of a class's exam column names: the one the class's
// own registry row of the column records (StoredFullMarks::teacher), who gave
// the exam, else `teacherNow`, who teaches the subject in the class today.
// The one rule: every analysis that names the teacher of an exam asks here.
QString examTeacher(const StoredFullMarks &stored, const QString &column, const ClassIdentity &klass,
                    const QString &teacherNow);

// One class's registry row of an exam column, its grade group aside (that
// follows from the class and the column: registryGroupOf).
struct ClassExamRow {
    QString sectionTable;
    QString column;        // 考试名
    ClassIdentity klass;   // cohort year and class number
    QString className;     // 班级名, as listed
    QString headTeacher;   // 班主任
    QString teacher;       // 任课教师
    QString fullMark;      // 满分, as typed
    std::optional<float> loadedFullMark;   // the class's own 满分 as read (ReadFullMark::own)
};

enum class FullMarkRecord {
    Added,     // the class had no row: one was added
    Changed,   // the class's newest row took the full mark
    Kept,      // the class's newest row holds it already, or the row was to be kept
};

// Stores a class's full mark of an exam column, on the caller's transaction:
// the class's newest own row takes it, or a row is added for the class (its
// 年级组 by registryGroupOf), whatever the column's creation day. With
// `keepOwnRow` a row the class has already stays as it is. Otherwise the full
// mark is written only while the class's own full mark is still
// `row.loadedFullMark` (another computer may have recorded or changed it since
// it was read): one changed meanwhile refuses (kErrRowChanged, naming the class
// and the exam) unless it holds the typed full mark already. Nullopt when the
// database refused or the guard failed (c.error()).
std::optional<FullMarkRecord> recordClassFullMark(db::Connection &c, const ClassExamRow &row, bool keepOwnRow);

// Adds a column to a table (db::addColumn; tests pass a failing one).
using ColumnStep = std::function<bool(db::Connection &, const QString &table, const QString &column,
                                      db::ColumnType type)>;

} // namespace tessaly::school
