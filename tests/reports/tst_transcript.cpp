/*
 * Qt tests for the transcript report: which students count as a class's own, how stored scores are
 * read, how ranks, grade ranks, summaries and standard scores are computed, the progress the
 * computation reports, the SQL it is read with, the display options, and the merges of the
 * exported sheet. Most tests build a TranscriptInput, run computeTranscript and flatten one column
 * of the result with column() into texts compared with expected lists. The database tests go
 * through a test::TestSchool table, and the sheet test writes a workbook with addTranscriptSheet
 * and reads it back through ImportWorkbook and test::XlsxFile.
 */
#include "fixtures/test_school.h"
#include "fixtures/xlsx_file.h"
#include "db/database.h"
#include "reports/transcript.h"
#include "reports/transcript_export.h"
#include "reports/transcript_options.h"
#include "workbook/export_workbook.h"
#include "workbook/import_workbook.h"
#include "school/exam_columns.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace tessaly;
using namespace tessaly::reports;
using namespace Qt::StringLiterals;

namespace {

using Scores = QVector<std::optional<float>>;

// Builds a student whose name is 学生 followed by the number's last two characters, so 20240101
// becomes 学生01, as tiesShareARank checks.
TranscriptStudent student(const QString &number, const Scores &scores)
{
    return {number, u"学生"_s + number.right(2), scores};
}

// Flattens one column of a transcript into its shown texts, one per row: a negative subject
// selects the totals, otherwise subject indexes row.subjects and must be within its size.
QStringList column(const Transcript &t, int subject, int part)
{
    QStringList texts;
    for (const TranscriptRow &row : t.rows) {
        if (subject < 0) {
            // Totals have a score and two ranks only, so any part other than 0 or 2 reads the
            // grade rank here; the tests expect an unranked row to read as an empty text through
            // rankText.
            texts << (part == 0 ? row.total : rankText(part == 2 ? row.classRank : row.gradeRank));
        } else {
            const SubjectCells &c = row.subjects[subject];
            texts << (part == 0 ? c.score : part == 1 ? c.standard : rankText(part == 2 ? c.classRank : c.gradeRank));
        }
    }
    return texts;
}

// Part selectors for column(); kTotal is passed as the subject to select the totals instead of a
// subject.
constexpr int kScore = 0, kStandard = 1, kClassRank = 2, kGradeRank = 3, kTotal = -1;

// The shown transcript of one student in 语文 and 数学 with the subject columns `parts`
// (0 原分, 1 标分, 2 班名, 3 组名) shown, and its three summary rows.
ShownTable shownTranscript(const QList<int> &parts)
{
    // Rows 0 and 1 are the two heading rows, row 2 the one student, rows 3 to 5 the summaries; the
    // loop below appends one column per shown part to each of them.
    const QStringList heads{u"原分"_s, u"标分"_s, u"班名"_s, u"组名"_s};
    QList<QStringList> rows{{u" 学  号"_s, u" 姓  名"_s, u" 总分"_s, u"名次"_s, u"名次"_s},
                            {u" 学  号"_s, u" 姓  名"_s, u" 总分"_s, u"班内"_s, u"年级"_s},
                            {u"20250101"_s, u"甲"_s, u"175"_s, u"1"_s, u"1"_s}};
    const QStringList labels{u"平均分数"_s, u"参考人数"_s, u"标 准 差"_s};
    for (const QString &label : labels)
        rows.append({kSummaryRowLabel, label, QString(), QString(), QString()});
    const QStringList subjects{u"语文"_s, u"数学"_s};
    const QStringList student{u"95"_s, u"62.1"_s, u"1"_s, u"1"_s};
    // Every shown column of a subject repeats that subject's figures, so the sheet has something
    // to merge into one centred run; a row ends with 5 + 2 × parts cells.
    const QStringList figures[] = {{u"88.25"_s, u"2"_s, u"3.5"_s}, {u"71.75"_s, u"2"_s, u"8.5"_s}};
    for (int s = 0; s < subjects.size(); ++s) {
        for (int part : parts) {
            rows[0] << subjects[s];
            rows[1] << heads[part];
            rows[2] << student[part];
            for (int i = 0; i < 3; ++i)
                rows[3 + i] << figures[s][i];
        }
    }
    // The padded title with the six rows becomes the ShownTable written by addTranscriptSheet.
    return {u"    初一一班成绩报表    "_s, rows};
}

} // namespace

// Each slot with a _data twin runs once per row added there; QFETCH reads that row's columns by
// name.
class TranscriptTest : public QObject {
    Q_OBJECT
private slots:
    // A class code's cohort (four characters) takes every student; a class code the
    // students whose number's last four characters begin with its class number.
    void ownClassOfAStudent_data()
    {
        QTest::addColumn<QString>("classCode");
        QTest::addColumn<QString>("studentNumber");
        QTest::addColumn<bool>("own");
        QTest::newRow("grade group") << u"2025"_s << u"20240301"_s << true;
        // A code of two characters also takes every student, even one with no number at all.
        QTest::newRow("short code") << u"20"_s << u""_s << true;
        QTest::newRow("the class") << u"202503"_s << u"20250307"_s << true;
        QTest::newRow("another class") << u"202503"_s << u"20250407"_s << false;
        // Only the class number is matched, so 20240307 belongs to 202503: its last four
        // characters 0307 begin with 03.
        QTest::newRow("class of another cohort") << u"202503"_s << u"20240307"_s << true;
        // A number shorter than four characters is matched as it stands: 037 and 03 begin with 03,
        // 0 and the empty text do not.
        QTest::newRow("number of three") << u"202503"_s << u"037"_s << true;
        QTest::newRow("number of two") << u"202503"_s << u"03"_s << true;
        QTest::newRow("number of one") << u"202503"_s << u"0"_s << false;
        QTest::newRow("no number") << u"202503"_s << u""_s << false;
        // A seven-character code matches on 030, so 0307 matches and 031 does not.
        QTest::newRow("longer code") << u"2025030"_s << u"20250307"_s << true;
        QTest::newRow("longer code, other") << u"2025031"_s << u"20250307"_s << false;
    }
    void ownClassOfAStudent()
    {
        QFETCH(QString, classCode);
        QFETCH(QString, studentNumber);
        QFETCH(bool, own);
        QCOMPARE(reports::inOwnClass(classCode, studentNumber), own);
    }

    void readsStoredScores_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<std::optional<float>>("score");
        QTest::newRow("number") << QVariant(88.5) << std::optional<float>(88.5f);
        // Zero must come back as a score of 0, not as no score.
        QTest::newRow("zero") << QVariant(0) << std::optional<float>(0.0f);
        QTest::newRow("null") << QVariant() << std::optional<float>();
        QTest::newRow("numeric text") << QVariant(u"85"_s) << std::optional<float>(85.0f);
        // A word stored in the score column reads as no score.
        QTest::newRow("absent") << QVariant(u"缺考"_s) << std::optional<float>();
        QTest::newRow("empty text") << QVariant(u""_s) << std::optional<float>();
    }

    // A text in a score column is no score, not a 0.
    void readsStoredScores()
    {
        QFETCH(QVariant, stored);
        QFETCH(std::optional<float>, score);
        const QString exam = u"Z25S语文250915"_s;
        test::TestSchool school;
        school.addExamColumn(u"初中"_s, exam);
        // The student of class 01 of 2025 with an empty name; the name must stay empty in what is
        // read.
        const int id = school.addStudent(u"初中"_s, u"20250102"_s, QString());
        // A student of class 02 with a score, whom a read of class 202501 without comparable
        // classes must leave out, keeping the count at one.
        school.setScore(u"初中"_s, school.addStudent(u"初中"_s, u"20250201"_s, u"外班"_s), exam, 60);
        school.setScore(u"初中"_s, id, exam, stored);
        // The arguments are the connection, the table, the class code, the comparable classes
        // (none here) and the exam columns; the result converts to false when the read fails.
        const auto students = readTranscriptStudents(school.db(), u"初中"_s, u"202501"_s, {}, {exam});
        QVERIFY(students);
        QCOMPARE(students->size(), 1);
        QCOMPARE(students->at(0).studentNumber, u"20250102"_s);
        QCOMPARE(students->at(0).name, QString());
        QCOMPARE(students->at(0).scores, Scores{score});
        // A refused read is no empty list.
        QVERIFY(school.db().exec(u"drop table \"初中\""_s));
        QVERIFY(!readTranscriptStudents(school.db(), u"初中"_s, u"202501"_s, {}, {exam}));
        QVERIFY(!readCohortStudents(school.db(), u"初中"_s, u"2025"_s));
    }

    void tiesShareARank()
    {
        TranscriptInput in{u"202401"_s, {u"语文"_s, u"数学"_s},
                           {student(u"20240101"_s, {95, 0}), student(u"20240102"_s, {90, 0}),
                            student(u"20240103"_s, {90, 0}), student(u"20240104"_s, {85, 0})}};
        const Transcript t = computeTranscript(in);
        // Tied scores share the higher rank and the next score skips the tied places: 95, 90, 90,
        // 85 rank 1, 2, 2, 4.
        const QStringList ranks{u"1"_s, u"2"_s, u"2"_s, u"4"_s};
        QCOMPARE(column(t, 0, kClassRank), ranks);
        // The second subject is 0 for everyone, so the totals order the same way as 语文.
        QCOMPARE(column(t, kTotal, kClassRank), ranks);
        // Without comparable classes the grade ranks are the class ranks.
        QCOMPARE(column(t, 0, kGradeRank), ranks);
        QCOMPARE(column(t, kTotal, kGradeRank), ranks);
        // A score of 0 is a score: ranked, and counted.
        QCOMPARE(column(t, 1, kClassRank), QStringList(4, u"1"_s));
        // The second subject's participant count carries a leading blank, as
        // participantsOfEvenSubjectsTakeABlank checks.
        QCOMPARE(t.summaries[1].participants, u" 4"_s);
        QCOMPARE(t.rows[0].shownId, u"20240101"_s);
        QCOMPARE(t.rows[0].name, u"学生01"_s);
        // Below zero and a zero with its sign set order as numbers: -0 ties 0.
        in.students = {student(u"20240101"_s, {-0.0f, 0}), student(u"20240102"_s, {0, 0}),
                       student(u"20240103"_s, {-5, 0}), student(u"20240104"_s, {3, 0}),
                       student(u"20240105"_s, {-0.5f, 0})};
        // Scores -0, 0, -5, 3, -0.5 order as 3 first, the two zeros tied at 2, -0.5 fourth and -5
        // fifth.
        QCOMPARE(column(computeTranscript(in), 0, kClassRank),
                 (QStringList{u"2"_s, u"2"_s, u"5"_s, u"1"_s, u"4"_s}));
    }

    void comparableClassAddsItsHigherStudents()
    {
        // Class 01 with two comparable students of class 02, each higher in every subject.
        TranscriptInput in{u"202401"_s, {u"语文"_s, u"数学"_s},
                           {student(u"20240101"_s, {80, 70}), student(u"20240102"_s, {60, std::nullopt}),
                            student(u"20240201"_s, {99, 98}), student(u"20240202"_s, {97, 96})}};
        const Transcript t = computeTranscript(in);
        QCOMPARE(t.rows.size(), 2);   // only the clicked class's students are rows
        QCOMPARE(column(t, 0, kClassRank), (QStringList{u"1"_s, u"2"_s}));
        // A grade rank is the class rank moved down by the comparable students above: 80 has the
        // two of class 02 above it, so 3, and 60 gets 4.
        QCOMPARE(column(t, 0, kGradeRank), (QStringList{u"3"_s, u"4"_s}));
        // The second student has no 数学 score, so his grade rank there is empty.
        QCOMPARE(column(t, 1, kGradeRank), (QStringList{u"3"_s, u""_s}));
        // Totals 150 and 60 against the comparable 197 and 193 give 3 and 4.
        QCOMPARE(column(t, kTotal, kGradeRank), (QStringList{u"3"_s, u"4"_s}));
        // The summaries are the clicked class's alone.
        QCOMPARE(t.summaries[0].participants, u"2"_s);
        // The average of 80 and 60 is 70.00; the comparable students' scores are not in it.
        QCOMPARE(t.summaries[0].average, u"70.00"_s);
    }

    void comparableTotalLeavesOutSubjectsTheRowLacks()
    {
        // The row's student has 80 + 50 = 130; the other has only 语文 100 and 数学 none:
        // his sum over the row's subjects is 100, not higher.
        TranscriptInput in{u"202401"_s, {u"语文"_s, u"数学"_s},
                           {student(u"20240101"_s, {80, 50}), student(u"20240201"_s, {100, std::nullopt})}};
        const Transcript t = computeTranscript(in);
        // 语文: 80 is below the other student's 100.
        QCOMPARE(column(t, 0, kGradeRank), QStringList{u"2"_s});
        // 数学: the other student has no score, so 50 stays first.
        QCOMPARE(column(t, 1, kGradeRank), QStringList{u"1"_s});
        QCOMPARE(column(t, kTotal, kGradeRank), QStringList{u"1"_s});

        // Lacking 语文 himself, the row is compared on 数学 alone: 90 > 50.
        in.students = {student(u"20240101"_s, {std::nullopt, 50}), student(u"20240201"_s, {100, 90})};
        // The row's total is 50 in 数学 alone; the other's 数学 is 90, so the row is second.
        QCOMPARE(column(computeTranscript(in), kTotal, kGradeRank), QStringList{u"2"_s});
    }

    void gradeGroupRanksByClass()
    {
        // A four-character code is a grade group: every student becomes a row, class ranks stay
        // within each class and grade ranks run over all of them.
        TranscriptInput in{u"2024"_s, {u"语文"_s},
                           {student(u"20240101"_s, {70}), student(u"20240102"_s, {90}),
                            student(u"20240201"_s, {80}), student(u"20240202"_s, {60})}};
        const Transcript t = computeTranscript(in);
        QCOMPARE(t.rows.size(), 4);
        // Class 01 has 70 and 90, so 2 and 1; class 02 has 80 and 60, so 1 and 2.
        QCOMPARE(column(t, 0, kClassRank), (QStringList{u"2"_s, u"1"_s, u"1"_s, u"2"_s}));
        QCOMPARE(column(t, 0, kGradeRank), (QStringList{u"3"_s, u"1"_s, u"2"_s, u"4"_s}));
    }

    void summariesAndStandardScores()
    {
        TranscriptInput in{u"202401"_s, {u"语文"_s, u"数学"_s, u"英语"_s},
                           {student(u"20240101"_s, {85.3f, 90.3f, 60}), student(u"20240102"_s, {std::nullopt, 80, 60})}};
        const Transcript t = computeTranscript(in);
        // The total 85.3 + 90.3 + 60 is shown with one decimal, while the summaries below show
        // two.
        QCOMPARE(t.rows[0].total, u"235.6"_s);
        QCOMPARE(t.rows[0].subjects[0].score, u"85.3"_s);
        // One participant: his score as the average, a deviation of "0.00" and z "0.00".
        QCOMPARE(t.summaries[0].average, u"85.30"_s);
        QCOMPARE(t.summaries[0].participants, u"1"_s);
        QCOMPARE(t.summaries[0].stdDev, u"0.00"_s);
        QCOMPARE(t.rows[0].subjects[0].standard, u"0.00"_s);
        // Equal scores: no spread, z "0.00".
        QCOMPARE(t.summaries[2].stdDev, u"0.00"_s);
        QCOMPARE(column(t, 2, kStandard), (QStringList{u"0.00"_s, u"0.00"_s}));
        // 90.3 and 80: average 85.15, deviation 5.15, z ±1.00.
        QCOMPARE(t.summaries[1].average, u"85.15"_s);
        // A deviation of 5.15 divides by the participant count: each score is 5.15 from 85.15, so
        // the root of the mean square is 5.15.
        QCOMPARE(t.summaries[1].stdDev, u"5.15"_s);
        // z = (90.3 - 85.15) / 5.15 = 1.00 and (80 - 85.15) / 5.15 = -1.00.
        QCOMPARE(column(t, 1, kStandard), (QStringList{u"1.00"_s, u"-1.00"_s}));
        // No score: empty cells.
        QCOMPARE(t.rows[1].subjects[0].score, QString());
        // A missing score has the class rank 0, shown as an empty cell.
        QCOMPARE(t.rows[1].subjects[0].classRank, 0);
    }

    void participantsOfEvenSubjectsTakeABlank()
    {
        TranscriptInput in{u"202401"_s, {u"语文"_s, u"数学"_s, u"英语"_s}, {}};
        for (int i = 1; i <= 45; ++i)
            in.students << student(u"202401"_s + QString::number(i).rightJustified(2, u'0'), {float(i), float(i), float(i)});
        const Transcript t = computeTranscript(in);
        QCOMPARE(t.summaries[0].participants, u"45"_s);
        // Only the second of the three subjects gets the blank before its count.
        QCOMPARE(t.summaries[1].participants, u" 45"_s);
        QCOMPARE(t.summaries[2].participants, u"45"_s);
    }

    void zerosAreScores()
    {
        // Only zeros: a total of 0, ranked; no score at all: no total.
        TranscriptInput in{u"202401"_s, {u"语文"_s, u"数学"_s},
                           {student(u"20240101"_s, {0, 0}), student(u"20240102"_s, {std::nullopt, std::nullopt}),
                            student(u"20240103"_s, {50, 40}), student(u"20240201"_s, {0, 1})}};
        const Transcript t = computeTranscript(in);
        // The second student has no score at all, so his total is empty, not 0, while the first's
        // zeros add to a total of 0.
        QCOMPARE(column(t, kTotal, kScore), (QStringList{u"0"_s, u""_s, u"90"_s}));
        QCOMPARE(column(t, kTotal, kClassRank), (QStringList{u"2"_s, u""_s, u"1"_s}));
        // The comparable student's 1 is above the 0.
        QCOMPARE(column(t, kTotal, kGradeRank), (QStringList{u"3"_s, u""_s, u"1"_s}));
        // In 语文 the comparable student's 0 ties the row's 0, so the grade rank here would not move
        // it; the class ranks are 2, empty and 1.
        QCOMPARE(column(t, 0, kClassRank), (QStringList{u"2"_s, u""_s, u"1"_s}));
        // A subject nobody took has empty summaries.
        in.students = {student(u"20240101"_s, {std::nullopt, 5})};
        const Transcript none = computeTranscript(in);
        // With no one taking 语文, its average, count and deviation are all empty texts.
        QCOMPARE(none.summaries[0].average, QString());
        QCOMPARE(none.summaries[0].participants, QString());
        QCOMPARE(none.summaries[0].stdDev, QString());
    }

    void equalTotalsTie()
    {
        // 151.7 three ways, in the clicked class and in a comparable one: one rank.
        TranscriptInput in{u"202401"_s, {u"语文"_s, u"数学"_s},
                           {student(u"20240101"_s, {100.5f, 51.2f}), student(u"20240102"_s, {99.3f, 52.4f}),
                            student(u"20240201"_s, {99.3f, 52.4f}), student(u"20240202"_s, {52.4f, 99.3f})}};
        // The float sums of different addends can differ in their last bits; the test expects all
        // three totals of 151.7 to take one rank, in the class and against the comparable class
        // alike.
        const Transcript t = computeTranscript(in);
        QCOMPARE(column(t, kTotal, kScore), (QStringList{u"151.7"_s, u"151.7"_s}));
        QCOMPARE(column(t, kTotal, kClassRank), (QStringList{u"1"_s, u"1"_s}));
        QCOMPARE(column(t, kTotal, kGradeRank), (QStringList{u"1"_s, u"1"_s}));
    }

    void progressFollowsThePasses_data()
    {
        QTest::addColumn<QString>("classCode");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("last");   // bar1, bar1Max, bar2
        // The captions in their order: reading, then one ranking pass per value column, totals
        // first, then each subject.
        const QStringList ranks{u"正在读取各科分数……"_s, u"正在统计(总分)的班内名次……"_s,
                                u"正在统计(语文)的班内名次……"_s, u"正在统计(数学)的班内名次……"_s};
        // A class: 2 rows of 3 fetched students; the grade pass counts all 3 again.
        QTest::newRow("class") << u"202401"_s << (ranks + QStringList{u"正计算各科年级组总名次……"_s})
                               << QList<int>{3, 4, 8};
        // A grade group: 3 rows, the last at grid row 4 of 8; no grade pass.
        QTest::newRow("grade group") << u"2024"_s << ranks << QList<int>{4, 8, 8};
    }

    // The callback records every report; consecutive reports with one caption count as one step
    // shown.
    void progressFollowsThePasses()
    {
        QFETCH(QString, classCode);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, last);
        TranscriptInput in{classCode, {u"语文"_s, u"数学"_s},
                           {student(u"20240101"_s, {80, 70}), student(u"20240102"_s, {60, std::nullopt}),
                            student(u"20240201"_s, {99, 98})}};
        QList<TranscriptProgress> steps;
        computeTranscript(in, [&](const TranscriptProgress &p) { steps << p; });
        QStringList shown;
        int bar2 = 0;
        for (const TranscriptProgress &p : steps) {
            if (shown.isEmpty() || shown.last() != p.caption) {
                shown << p.caption;
                // Each value column's ranking starts one step of Bar2 further.
                if (shown.size() >= 2 && shown.size() <= 4)
                    QCOMPARE(p.bar2, 4 + shown.size() - 2);
            }
            // Bar2 never goes back, Bar1 stays within its maximum, and Bar2's maximum stays 8.
            QVERIFY(p.bar2 >= bar2);
            bar2 = p.bar2;
            QVERIFY(p.bar1 <= p.bar1Max);
            QCOMPARE(p.bar2Max, 8);
        }
        QCOMPARE(shown, captions);
        // Reading counts every fetched student.
        QVERIFY(std::any_of(steps.cbegin(), steps.cend(),
                            [](const TranscriptProgress &p) { return p.bar1 == 3 && p.bar1Max == 4; }));
        // The last report's Bar1, Bar1Max and Bar2 must be the row's expected triple.
        QCOMPARE((QList<int>{steps.last().bar1, steps.last().bar1Max, steps.last().bar2}), last);
    }

    // The rows read: the class and the comparable classes asked for, in 学籍号 order,
    // none of a class between them that is not asked for, nor of a number that only
    // begins like a class.
    void transcriptRows_data()
    {
        QTest::addColumn<QString>("classCode");
        QTest::addColumn<QStringList>("comparable");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("a class and one comparable class beyond another")
            << u"202401"_s << QStringList{u"202403"_s} << QStringList{u"20240101"_s, u"20240102"_s, u"20240301"_s};
        QTest::newRow("the comparable class below the class")
            << u"202403"_s << QStringList{u"202401"_s} << QStringList{u"20240101"_s, u"20240102"_s, u"20240301"_s};
        QTest::newRow("a class alone") << u"202402"_s << QStringList{} << QStringList{u"20240201"_s};
        // A comparable code listed twice still gives its students once.
        QTest::newRow("a grade group: its ticked classes")
            << u"2024"_s << QStringList{u"202402"_s, u"202404"_s, u"202402"_s}
            << QStringList{u"20240201"_s, u"20240499"_s};
        // An empty code and one with a letter are dropped, leaving class 04's own student.
        QTest::newRow("invalid comparable codes are left out")
            << u"202404"_s << QStringList{u""_s, u"2024x1"_s} << QStringList{u"20240499"_s};
    }
    void transcriptRows()
    {
        QFETCH(QString, classCode);
        QFETCH(QStringList, comparable);
        test::TestSchool school;
        QVERIFY(school.isValid());
        QVERIFY(school.addExamColumn(u"初中"_s, u"Z25S语文250915"_s));
        // Numbers are added out of order, with one of five characters and others of cohorts 2025
        // and 2023, so ordering and prefix matching are both tested.
        for (const QString &number : {u"20240301"_s, u"20240102"_s, u"20240101"_s, u"20240201"_s, u"20240"_s,
                                      u"20240499"_s, u"20250101"_s, u"20230101"_s})
            QVERIFY(school.addStudent(u"初中"_s, number, u"学生"_s, {{u"Z25S语文250915"_s, 80}}) > 0);
        db::Connection &c = school.db();
        const auto q = transcriptQuery(u"初中"_s, classCode, comparable, {u"Z25S语文250915"_s});
        QVERIFY(q.isValid());
        // Column 0 of the result is the 学籍号 and column 2 the exam score, 80 for every student
        // added.
        QSqlQuery rows = c.query(q.sql, q.params);
        QVERIFY(rows.isActive());
        QStringList numbers;
        while (rows.next()) {
            numbers << rows.value(0).toString();
            QCOMPARE(rows.value(2).toDouble(), 80.0);
        }
        QTEST(numbers, "numbers");
    }

    void queries()
    {
        const auto q = transcriptQuery(u"初中"_s, u"202401"_s, {u"202402"_s}, {u"Z25S语文250915"_s});
        QVERIFY(q.isValid());
        // The exam column is put into the SQL in double quotes.
        QVERIFY(q.sql.contains(u"\"Z25S语文250915\""_s));
        // A grade group's own code asks for no class; nothing at all is no query.
        QCOMPARE(transcriptQuery(u"初中"_s, u"2024"_s, {u"202401"_s}, {}).params.size(), 2);
        QVERIFY(!transcriptQuery(u"初中"_s, u"2024"_s, {}, {}).isValid());
        // An exam name holding a double quote makes the query invalid.
        QVERIFY(!transcriptQuery(u"初中"_s, u"202401"_s, {}, {u"a\"b"_s}).isValid());
        // A table named 学生 is refused.
        QVERIFY(!transcriptQuery(u"学生"_s, u"202401"_s, {}, {}).isValid());
        // A cohort's query takes its year and the next one as parameters, 2024 and 2025.
        QCOMPARE(cohortStudentsQuery(u"小学"_s, u"2024"_s).params, (QVariantList{u"2024"_s, u"2025"_s}));
        QVERIFY(!cohortStudentsQuery(u"小学"_s, u"20x4"_s).isValid());
    }

    // Options.

    void zoomChain()
    {
        // Each step scales the last width by the step's factor: 530 × 0.8 = 424, 424 × 1.5 = 636,
        // 636 back to 530 at normal, and normal again leaves 530.
        int width = 530;
        QString scale = u"1"_s;
        const QList<QPair<Zoom, int>> chain{
            {Zoom::Smaller, 424}, {Zoom::Larger, 636}, {Zoom::Normal, 530}, {Zoom::Normal, 530}};
        for (const auto &[zoom, expected] : chain) {
            const ZoomStep step = zoomStep(scale, zoom);
            width = scaledWidth(width, step.factor);
            scale = step.scale;
            QCOMPARE(width, expected);
        }
        // 445 from 缩小 to 放大: 667.5 goes to the even 668.
        QCOMPARE(scaledWidth(445, zoomStep(u"0.8"_s, Zoom::Larger).factor), 668);
        QCOMPARE(scaledWidth(0, 1.25), 0);
    }

    void columnBoxes()
    {
        // The columns run four apart.
        QCOMPARE(columnsOfBox(3, 3).columns, (QList<int>{7, 11, 15}));
        QCOMPARE(columnsOfBox(3, 3).width, 530);
        QCOMPARE(columnsOfBox(1, 2).columns, (QList<int>{9, 13}));
        QCOMPARE(columnsOfBox(0, 2).columns, QList<int>{2});
        QCOMPARE(columnsOfBox(0, 2).width, 600);
    }

    void topCounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");   // 0: refused
        QTest::newRow("plain") << u"10"_s << 10;
        QTest::newRow("blanks") << u" 3 "_s << 3;
        QTest::newRow("letters") << u"十"_s << 0;
        QTest::newRow("decimal") << u"2.5"_s << 0;
        QTest::newRow("zero") << u"0"_s << 0;
        QTest::newRow("negative") << u"-4"_s << 0;
        QTest::newRow("beyond 16 bits") << u"40000"_s << 0;
    }
    void topCounts()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        // topCount gives no value for a refused text, read here as 0; blanks around the digits are
        // trimmed.
        QCOMPARE(topCount(text).value_or(0), count);
    }

    // The summary rows as the grid merges them: the label whole over the three rows,
    // each subject's figure once over its shown columns, centred.
    void transcriptSheetSummaryRows_data()
    {
        QTest::addColumn<QList<int>>("parts");
        QTest::newRow("all four columns") << QList<int>{0, 1, 2, 3};
        QTest::newRow("without 标分") << QList<int>{0, 2, 3};
        QTest::newRow("原分 only") << QList<int>{0};
    }
    void transcriptSheetSummaryRows()
    {
        QFETCH(QList<int>, parts);
        // The workbook is written into a temporary folder removed when the test ends.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"transcript.xlsx"_s);
        ExportWorkbook out;
        addTranscriptSheet(out, shownTranscript(parts));
        QVERIFY(out.saveAs(path));

        QString error;
        auto book = ImportWorkbook::open(path, &error);
        QVERIFY2(book && book->selectSheet(kTranscriptSheet), qPrintable(error));
        const int k = int(parts.size());
        // Five fixed columns plus k shown columns for each of the two subjects.
        QCOMPARE(book->usedCols(), 5 + 2 * k);
        // Sheet rows 5 to 7: the label once, whole.
        QCOMPARE(book->cell(5, 1), u"全部参考学生"_s);
        QCOMPARE(book->cell(6, 1), QString());
        QCOMPARE(book->cell(7, 1), QString());
        QCOMPARE(book->cell(6, 2), u"参考人数"_s);
        const QStringList figures[] = {{u"88.25"_s, u"2"_s, u"3.5"_s}, {u"71.75"_s, u"2"_s, u"8.5"_s}};
        QStringList runs;
        for (int s = 0; s < 2; ++s) {
            const int first = 6 + s * k;
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(book->cell(5 + i, first), figures[s][i]);
                for (int c = first + 1; c < first + k; ++c)
                    QCOMPARE(book->cell(5 + i, c), QString());
                if (k > 1)
                    runs << test::columnName(first) + QString::number(5 + i) + u':'
                                + test::columnName(first + k - 1) + QString::number(5 + i);
            }
        }
        // The student's row keeps every value.
        QCOMPARE(book->cell(4, 6 + k), u"95"_s);

        test::XlsxFile file(path);
        const QStringList merges = file.mergeRefs(0);
        QVERIFY2(merges.contains(u"A5:A7"_s), qPrintable(merges.join(u' ')));
        for (const QString &run : runs)
            QVERIFY2(merges.contains(run), qPrintable(run + u" in "_s + merges.join(u' ')));
        // Nothing else: the title, 学号, 姓名, 总分, 名次, the subjects' headings, the label, the runs.
        QCOMPARE(merges.size(), 1 + 3 + 1 + (k > 1 ? 2 : 0) + 1 + int(runs.size()));
        for (const QString &ref : runs)
            QCOMPARE(file.style(0, ref.section(u':', 0, 0)).horizontal, u"center"_s);
        // The label's lines fit into its three rows.
        QVERIFY(file.style(0, u"A5"_s).wrap);
        double height = 0;
        for (int r = 5; r <= 7; ++r)
            height += file.printedRowHeight(0, r);
        // The three rows' printed heights together must reach the height neededRowHeight gives for
        // the label's wrapped line count.
        QVERIFY(height >= neededRowHeight(9, wrappedLineCount(u"全部参考学生"_s, 6, 9)));
    }

    void topCountKeepsTies()
    {
        // The count is kept up to and including the limit: 10 within 10 is kept, 11 is not, and a
        // blank text is not kept.
        QVERIFY(keptByTopCount(u"10"_s, 10));
        QVERIFY(!keptByTopCount(u"11"_s, 10));
        QVERIFY(!keptByTopCount(u" "_s, 10));
        QCOMPARE(sortKeyOf(u"5"_s, false), u"5"_s);
        // Empty values and summary rows get their own fixed sort keys instead of their text.
        QCOMPARE(sortKeyOf(QString(), false), kEmptySortKey);
        QCOMPARE(sortKeyOf(u"5"_s, true), kSummarySortKey);
    }
};

// Runs every private slot of TranscriptTest in a test application.
QTEST_MAIN(TranscriptTest)
#include "tst_transcript.moc"
