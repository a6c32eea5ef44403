#pragma once
// Creating an exam: what the teacher typed is checked, then one transaction
// adds the exam's row to the section's registry (小学考试结果, 初中考试结果,
// 高中考试结果) and its REAL column to the section table. Either both stay or
// neither does.
#include "db/save_outcome.h"
#include "db/database.h"
#include "school/exam_columns.h"
#include "school/exam_registry.h"
#include "school/score_sheet.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tessaly::score {

// The message for a missing (or too long) quiz name.
inline const QString kQuizNameMessage = QStringLiteral("请添写3个字以内的考试名称,否则无法创建。");

// Why a quiz name cannot be used, empty when it can. It must not be empty, must
// hold none of the capitals S, X, Z, M and R (exam names are decoded by them),
// and must stand inside a column name: no quote, bracket, dot, exclamation mark,
// control character or leading blank. The message names what was found.
QString quizNameRefusal(const QString &quizName);

enum class NewExamCheck {
    Free,        // the column may be added
    Exists,      // the same exam is there already
    TableFull,   // the section table holds as many columns as the database allows
    BadName,     // the name cannot be a column name
};

// Whether `column` may be added to a section table that has `columns` and may
// hold `columnLimit` columns. The same exam is a column from kFirstScannedColumn
// on that equals `column` once both lose their six-character date stamps, so a
// section table holds one mid-term and one final per subject, school year and
// half-year, and one quiz per quiz name and subject, whatever the dates.
// Letters compare without case, as the database compares column names.
NewExamCheck checkNewExam(const QStringList &columns, int columnLimit, const QString &column);

// The column of `columns` that is the same exam as `column` (checkNewExam's
// test); empty when there is none.
QString sameExam(const QStringList &columns, const QString &column);

// The message for a section table that can take no further column.
QString tableFullMessage(const QString &sectionTable);

// The new exam being composed, free of widgets: the creation panel shows it and
// sends every choice and keystroke here.
struct NewExamDraft {
    std::optional<school::ExamKind> kind;   // none until a kind is chosen
    QString column;      // the raw column name; a quiz's is composed at creation
    QString name;        // the name box: a mid-term's or final's shown name, a quiz's name as typed
    QString quizLabel;   // subject + "测验", beside a quiz name
    QString fullMark;    // as typed

    // A mid-term or final of the subject, named after today's half-year.
    void chooseTerm(school::ExamKind term, const QString &subject, const QDate &today);
    // A quiz of the subject: its name is typed.
    void chooseQuiz(const QString &subject);

    struct Request {
        QString column;    // empty: no exam name
        QString shown;     // the name the question and messages show
        QString refusal;   // why a quiz name cannot be used, empty when it can
    };
    // The exam a creation asks for. A quiz's column is composed from its name
    // now and kept, unless the name is refused.
    Request compose(const QString &subject, const QDate &today);
};

// One new exam: its column and what its registry row holds.
struct NewExam {
    QString sectionTable;   // 小学, 初中 or 高中
    QString column;         // the raw exam column name
    QString gradeGroup;     // 年级组
    QString className;      // 班级名
    QString headTeacher;    // 班主任
    QString teacher;        // 任课教师
    QString fullMark;       // 满分, as typed
};

struct CreateExamOutcome : db::SaveOutcome {
    NewExamCheck check = NewExamCheck::Free;   // why the creation was refused, if it was
    QStringList columns;   // once created: the table's columns, the new one last
    QString existing;      // with NewExamCheck::Exists: the column that is the same exam
};

// The full mark the class reads back for an exam CreateExam just stored: that of
// its registry row alone (readClassFullMark), as its column holds no score yet.
school::ReadFullMark createdExamFullMark(const NewExam &exam, const school::ClassIdentity &klass);

// The full mark a new exam of a subject starts from for a class: the class's
// full mark (school::writtenExamFullMark) of the newest of the subject's `exams`
// (in column order, newest last) that the class has a registry row of its own for
// or that the class wrote: at least half of its `students` (their scores in
// `exams`, in that order) have a score in it, so scores a few newcomers brought
// from their former class make no exam the class's, while newcomers who are most
// of the class bring theirs with the full mark their former class set. Without
// such an exam, the 100/150 rule on no scores (100).
float usualFullMark(const school::StoredFullMarks &stored, const QStringList &exams,
                    const school::ClassIdentity &klass, const QVector<school::StudentScores> &students);

// The section table's columns as they are now and whether `column` may be added
// to them (checkNewExam, against the database's column limit). `ok` tells that
// the columns were read; a refused read sets `error`.
CreateExamOutcome checkNewExam(db::Connection &c, const QString &sectionTable, const QString &column);

// In one transaction: checks the exam against the table as it is now (another
// computer may have added it meanwhile), adds the registry row (or takes the
// class's row of that exam already there, with the full mark typed now), then
// the column. On any refusal or failure nothing stays and `error` tells why.
CreateExamOutcome CreateExam(db::Connection &c, const NewExam &exam, const school::ColumnStep &addColumn = db::addColumn);

struct ClassFullMarkOutcome : db::SaveOutcome {
    school::FullMarkRecord record = school::FullMarkRecord::Kept;
};

// In one transaction: records the class's full mark of an exam that exists
// already (another grade group or class created it) unless the class has a row
// of it (school::recordClassFullMark, keeping that row).
ClassFullMarkOutcome recordExistingExam(db::Connection &c, const school::ClassExamRow &row);

} // namespace tessaly::score
