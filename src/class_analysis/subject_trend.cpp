/*
 * Turns a class's score rows for one subject's exams into a ScoreMatrix, dropping every exam with
 * no score in the class, and reads each kept exam's full mark. gatherSubjectScores fills student
 * rows plus an average row and a participant row per exam column. readSubjectScores finds the exam
 * columns, reads the rows, gathers them and looks up full marks for the kept exams only. The
 * item-text helpers build and cut the student box entries.
 */
#include "class_analysis/subject_trend.h"

#include "db/database.h"
#include "school/class_code.h"
#include "school/exam_columns.h"
#include "school/exam_registry.h"
#include "school/score_sheet.h"

namespace tessaly::analysis {

// Every cell starts as kNoScore. For example, 30 students and 4 exams give 33 × 5 = 165 cells,
// covering rows 0 to 32 and columns 0 to 4.
ScoreMatrix::ScoreMatrix(int students, int exams)
    : m_students(students), m_exams(exams), m_cells((students + 3) * (exams + 1), kNoScore)
{
}

int ScoreMatrix::rankOf(int student, int exam) const
{
    // Only present scores take part in the ranking, so students without a score don't push anyone
    // down.
    QList<float> present;
    for (int i = 0; i < m_students; ++i) {
        const float s = score(i, exam);
        if (s != kNoScore)
            present << s;
    }
    return school::RankInClass(score(student, exam), present);
}

QString studentItemText(const TrendStudent &student)
{
    return student.name.isEmpty() ? student.shownId : student.shownId + QLatin1Char(' ') + student.name;
}

QString nameOfStudentItem(const QString &itemText)
{
    // Index 9 is where the name starts only when the shown ID has 8 characters; names longer than
    // 5 characters are cut.
    return itemText.mid(9, 5);
}

SubjectScores gatherSubjectScores(const QStringList &exams, const QVector<school::StudentScores> &records,
                                  const QString &classCode)
{
    SubjectScores out;
    for (const school::StudentScores &record : records)
        out.students.append({school::shownId(classCode, record.studentNumber), record.name});

    // One column of scores per scored exam: -1 where there is none.
    struct Column {
        QString exam;
        QVector<float> scores;
        float sum = 0;
        int participants = 0;
    };
    QList<Column> columns;
    for (int e = 0; e < exams.size(); ++e) {
        Column c{exams[e], QVector<float>(records.size(), kNoScore)};
        for (int r = 0; r < records.size(); ++r) {
            // A missing score stays kNoScore; a stored 0 is counted in the sum and the participant
            // count.
            if (const std::optional<double> s = records[r].scores.value(e)) {
                c.scores[r] = float(*s);
                c.sum += float(*s);
                ++c.participants;
            }
        }
        // Kept exams are renumbered by their position here, so out.exams can be shorter than exams
        // and matrix column j + 1 is columns[j].
        if (c.participants > 0)
            columns << c;
    }

    const int n = int(records.size());
    out.matrix = ScoreMatrix(n, int(columns.size()));
    for (int j = 0; j < columns.size(); ++j) {
        const Column &c = columns[j];
        out.exams << c.exam;
        for (int r = 0; r < n; ++r)
            out.matrix.setCell(r + 1, j + 1, c.scores[r]);
        // participants is at least 1 for every kept exam, so this never divides by zero.
        out.matrix.setCell(n + 1, j + 1, c.sum / float(c.participants));
        // Stored as a float in the matrix and read back as an int by participants().
        out.matrix.setCell(n + 2, j + 1, float(c.participants));
    }
    return out;
}

std::optional<SubjectScores> readSubjectScores(db::Connection &c, const school::ClassIdentity &identity,
                                               const QString &subject)
{
    const QStringList exams = school::FindExamsOfSubject(db::tableColumns(c, identity.sectionTable), subject);
    const auto records = school::readClassScores(c, identity.sectionTable, identity.classCode, exams);
    if (!records)
        return std::nullopt;
    SubjectScores s = gatherSubjectScores(exams, *records, identity.classCode);
    // Full marks are read for the kept exams only, so fullMarks lines up with s.exams.
    const auto stored = school::readStoredFullMarks(c, identity.sectionTable, s.exams);
    if (!stored)
        return std::nullopt;
    for (int e = 0; e < s.exams.size(); ++e) {
        QList<std::optional<float>> scores;
        // Each exam's present scores come back out of matrix column e + 1 for the full-mark
        // lookup.
        for (int i = 1; i <= s.matrix.students(); ++i)
            if (const float v = s.matrix.cell(i, e + 1); v != kNoScore)
                scores << v;
        s.fullMarks << school::examFullMark(*stored, s.exams[e], identity, scores);
    }
    return s;
}

QString examCountText(int count)
{
    return QStringLiteral("(分析%1次考试情况)").arg(count);
}

} // namespace tessaly::analysis
