// 薄弱学科查询 driven through its controls on a school whose day is 15 October
// 2025 (初二年级组 is the cohort 2024, 三班 the class 202403).
#include "grade_analysis/weak_subject_window.h"
#include "fixtures/paint_counter.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "kit/window_names.h"
#include "widgets/chart_surface.h"
#include "widgets/flex_grid.h"
#include "widgets/messages.h"
#include "shell/print_page.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
using namespace Qt::StringLiterals;
namespace ui = tessaly::test::weak_subject_window;

namespace {

const QString kJunior = u"初中"_s;
const QString kGrade = u"初二年级组"_s;
const QString kClass = u"三班"_s;
const QString kChinese = u"Z25S语文250915"_s;   // 张三 60, 李四 80, 王五 none
const QString kMaths = u"Z25S数学250915"_s;     // 张三 a stored 0, 李四 none, 王五 50
const QString kEnglish = u"Z25S英语250915"_s;   // 90, 70, 80
const QString kFinal = u"M25X语文260628"_s;     // another exam
const QString kMidTerm = u"25-26(上)期中成绩"_s;
// The harness's day; the key-student sheet prints it as its 制表时间 line, 2025/10/15.
const QDate kToday(2025, 10, 15);

// Fills the fixture school and closes its database; tests that add rows after construction close
// it again before a harness opens the window.
struct School {
    TestSchool school;
    School()
    {
        school.addGradeGroup(kGrade);
        // 三班 is the only class given the extra 实验 field, and the window's title shows it as (实验)
        // after the class name.
        school.addClass(kGrade, kClass, u"王芳"_s, u"w1"_s, u"实验"_s);
        school.addClass(kGrade, u"四班"_s, u"钱红"_s, u"q1"_s);
        school.addClass(kGrade, u"五班"_s, u"周敏"_s, u"z1"_s);   // no students
        for (const QString &c : {kChinese, kMaths, kFinal, kEnglish})
            school.addExamColumn(kJunior, c);
        // 王五 is added before 张三 and 李四, yet the student combo lists all three by 学号, 20240301
        // first, so the combo does not keep insertion order.
        const int wang = school.addStudent(kJunior, u"20240303"_s, u"王五"_s);
        const int zhang = school.addStudent(kJunior, u"20240301"_s, u"张三"_s);
        const int li = school.addStudent(kJunior, u"20240302"_s, u"李四"_s);
        // 孙八 is in 四班, so the 语文 score of 10 must stay out of 三班's figures: 三班's 语文 has 2
        // participants and an average of 70, not 3 and 50.
        const int other = school.addStudent(kJunior, u"20240401"_s, u"孙八"_s);
        school.setScore(kJunior, zhang, kChinese, 60);
        school.setScore(kJunior, li, kChinese, 80);
        school.setScore(kJunior, zhang, kMaths, 0);
        school.setScore(kJunior, wang, kMaths, 50);
        school.setScore(kJunior, zhang, kEnglish, 90);
        school.setScore(kJunior, li, kEnglish, 70);
        school.setScore(kJunior, wang, kEnglish, 80);
        // The later exam has only this score, which is why choosing 25-26(下)期末成绩 lists 语文 with one
        // participant.
        school.setScore(kJunior, zhang, kFinal, 99);
        school.setScore(kJunior, other, kChinese, 10);
        school.closeDb();
    }
};

// Windows stay hidden and the day is fixed, so dates drawn on the sheets do not depend on the
// clock.
WindowHarness::Options on()
{
    return {.shown = false, .today = kToday};
}

// The choices run in order because each one fills the next box: the class choice lists the exams,
// and the exam choice lists the subjects.
WeakSubjectWindow *openExam(WindowHarness &h)
{
    auto *w = h.open<WeakSubjectWindow>(kWeakSubjectWindow);
    choose(ui::gradeGroupCombo(w), kGrade);
    choose(ui::classCombo(w), kClass);
    choose(ui::examCombo(w), kMidTerm);
    return w;
}

// qFatal aborts the whole run when the label is missing, so callers can read its fields without a
// null check.
const chart::LabelElement *label(chart::ChartSurface *s, const QString &array, int index)
{
    const chart::LabelElement *l = s->frame().findLabel(array, index);
    if (!l)
        qFatal("no %s %d", qPrintable(array), index);
    return l;
}

// Unlike label(), a missing label is no failure here: it reads as not shown, the same as a hidden
// one.
bool shown(chart::ChartSurface *s, const QString &array, int index)
{
    const chart::LabelElement *l = s->frame().findLabel(array, index);
    return l && l->visible;
}

} // namespace

class TestWeakSubjectWindow : public QObject {
    Q_OBJECT
private slots:
    void openedFromTheMenu();
    void classAndExamFillTheMatrix();
    void analysisFillsGridTextAndBars();
    void standardScoreAtAHalf();
    void printHandOff();
    void choiceAfterAnAnalysisPrintsNoOldStudents_data();
    void choiceAfterAnAnalysisPrintsNoOldStudents();
    void studentBarsFromGridOrChoice();
    void subjectCountChecks();
    void keyStudentSheet();
    void rangeLineNamesTheClassShown();
    void classChoiceRepaintsWhatChanges();
    void shot();
};

// Before any choice the grid holds only its header row, and the key-student button stays disabled
// until an analysis has run.
void TestWeakSubjectWindow::openedFromTheMenu()
{
    School s;
    WindowHarness h(s.school, on());
    h.trigger(u"ruoxueke"_s);
    auto *w = h.openWindow<WeakSubjectWindow>(kWeakSubjectWindow);
    QVERIFY(w);
    QCOMPARE(itemTexts(ui::gradeGroupCombo(w)), QStringList{kGrade});
    QCOMPARE(gridRow(ui::resultGrid(w), 0), QStringList({u" 学  号"_s, u" 姓  名"_s, u"分数"_s, u" 科  目"_s}));
    QVERIFY(!ui::keyStudentsButton(w)->isEnabled());
}

// Checks the state after each choice, before any analysis: the exam list, the students, the grid's
// empty layout, and then the subject figures.
void TestWeakSubjectWindow::classAndExamFillTheMatrix()
{
    School s;
    WindowHarness h(s.school, on());
    auto *w = h.open<WeakSubjectWindow>(kWeakSubjectWindow);
    choose(ui::gradeGroupCombo(w), kGrade);
    choose(ui::classCombo(w), kClass);
    QCOMPARE(itemTexts(ui::examCombo(w)), QStringList({kMidTerm, u"25-26(下)期末成绩"_s}));
    QCOMPARE(itemTexts(ui::studentCombo(w)), QStringList({u"20240301 张三"_s, u"20240302 李四"_s, u"20240303 王五"_s}));
    QCOMPARE(ui::studentHeading(w)->text(), u"初二三班全体学生例表3人"_s);
    // Each student takes two rows, raw then standard score, and the class takes the last pair,
    // rows 7 and 8, so three students give eight rows.
    QCOMPARE(gridColumn(ui::resultGrid(w), 2), QStringList({u"原分"_s, u"标分"_s, u"原分"_s, u"标分"_s, u"原分"_s,
                                                   u"标分"_s, u"原分"_s, u"标分"_s}));
    QCOMPARE(gridRow(ui::resultGrid(w), 7).mid(0, 2), QStringList({u"  全班"_s, u"平均分 "_s}));

    choose(ui::examCombo(w), kMidTerm);
    // The stored 0 of 张三 in 数学 is a participant; 王五's missing 语文 is not.
    QCOMPARE(itemTexts(ui::subjectList(w)), QStringList({u"语文(共3人,2人参考)"_s, u"数学(共3人,2人参考)"_s,
                                               u"英语(共3人,3人参考)"_s}));
    QCOMPARE(ticked(ui::subjectList(w)).size(), 3);
    QCOMPARE(w->selectedSubjectCount(), 3);
    const grades::SubjectScores &chinese = w->matrix().at(0);
    // 语文 has 60 and 80: the average is 70 and the standard deviation over the participants is
    // sqrt((10² + 10²) / 2) = 10.
    QCOMPARE(chinese.average, 70.f);
    QCOMPARE(chinese.participants, 2);
    QCOMPARE(chinese.stdDev, 10.f);
    // 数学 has the stored 0 and 50, so (0 + 50) / 2 = 25; the missing score of 李四 is left out, not
    // counted as 0.
    QCOMPARE(w->matrix().at(1).average, 25.f);
    QCOMPARE(ui::subjectCountLabel(w)->text(), u"(分析全部考试科目情况)"_s);
    QCOMPARE(ui::titleLabel(w)->text(), u"分析初二三班(实验)25-26(上)期中成绩薄弱学科情况"_s);
    QCOMPARE(ui::resultGrid(w)->TextMatrix(0, 3), u"学科"_s);

    // Unticking a subject only recounts; it raises no message, which the empty responder list
    // confirms.
    tick(ui::subjectList(w), u"数学(共3人,2人参考)"_s, false);
    QCOMPARE(w->selectedSubjectCount(), 2);
    QCOMPARE(ui::subjectCountLabel(w)->text(), u"(分析2科考试情况)"_s);
    QVERIFY(h.responder.shown().isEmpty());

    // A class without students: no rows, no students, nothing left to analyse.
    choose(ui::classCombo(w), u"五班"_s);
    QCOMPARE(ui::resultGrid(w)->Rows(), 1);
    QCOMPARE(ui::studentCombo(w)->count(), 0);
    QCOMPARE(ui::subjectList(w)->count(), 0);
    QCOMPARE(w->selectedSubjectCount(), 0);
    QTest::mouseClick(ui::analyseButton(w), Qt::LeftButton);
    QCOMPARE(h.responder.last().text, u"你还没有在(已有的考试)中选出哪些考试科目需要分析。"_s);
}

// Traces one full analysis of 三班: the grid's raw and standard rows, the weak-subject text, the
// frame title and the average chart.
void TestWeakSubjectWindow::analysisFillsGridTextAndBars()
{
    School s;
    WindowHarness h(s.school, on());
    WeakSubjectWindow *w = openExam(h);
    QTest::mouseClick(ui::analyseButton(w), Qt::LeftButton);
    QCOMPARE(gridRow(ui::resultGrid(w), 0).mid(3),
             QStringList({u"语文"_s, u"数学"_s, u"英语"_s, u"总  分"_s, u"名次"_s}));
    QCOMPARE(gridRow(ui::resultGrid(w), 1), QStringList({u"20240301"_s, u"张三"_s, u"原分"_s, u"60.0"_s, u"0.0"_s, u"90.0"_s,
                                                u"150.0"_s, u"1"_s}));
    // Standard score = (score − average) / deviation: 语文 (60−70)/10 = −1.00, 数学 (0−25)/25 = −1.00,
    // 英语 (90−80)/8.165 = 1.22; they sum to −0.78, the lowest total, so rank 3.
    QCOMPARE(gridRow(ui::resultGrid(w), 2).mid(3), QStringList({u"-1.00"_s, u"-1.00"_s, u"1.22"_s, u"-0.78"_s, u"3"_s}));
    // 李四 and 张三 both total 150 raw, and both get rank 1; the missing 数学 is a blank cell, not 0.
    QCOMPARE(gridRow(ui::resultGrid(w), 3).mid(3), QStringList({u"80.0"_s, QString(), u"70.0"_s, u"150.0"_s, u"1"_s}));
    // 王五: 数学 (50−25)/25 = 1.00 and 英语 (80−80) = 0.00 give 1.00, the top standard total.
    QCOMPARE(gridRow(ui::resultGrid(w), 6).mid(3), QStringList({QString(), u"1.00"_s, u"0.00"_s, u"1.00"_s, u"1"_s}));
    QCOMPARE(gridRow(ui::resultGrid(w), 7).mid(3), QStringList({u"70.0"_s, u"25.0"_s, u"80.0"_s, QString(), QString()}));
    // By construction the standard scores of each subject average to zero.
    QCOMPARE(gridRow(ui::resultGrid(w), 8).mid(3), QStringList({u"0.00"_s, u"0.00"_s, u"0.00"_s, QString(), QString()}));
    // Each subject lists its lowest standard score: 英语's is 李四's (70−80)/8.165 = −1.22.
    QCOMPARE(ui::statisticsBox(w)->toPlainText(), u"     薄弱学科统计\n"
                                      "\n科目:语文\n………………………\n张三(-1.00)\n"
                                      "\n科目:数学\n………………………\n张三(-1.00)\n"
                                      "\n科目:英语\n………………………\n李四(-1.22)\n"_s);
    QCOMPARE(ui::resultFrame(w)->title(), u"初二三班25-26(上)期中各薄弱学科统计(3)人"_s);
    QCOMPARE(ui::averageChart(w)->frame().caption, u"初二三班25-26(上)期中各学科平均分"_s);
    // m = 80, scale = 2200 / 80 -> 28 (27.5 to even).
    QCOMPARE(label(ui::averageChart(w), u"Label4"_s, 1)->height, 28 * 70);
    QCOMPARE(label(ui::averageChart(w), u"Label8"_s, 1)->caption, u"25.00分"_s);
    // Enabled only now, after an analysis, as openedFromTheMenu shows it disabled before one.
    QVERIFY(ui::keyStudentsButton(w)->isEnabled());

    // A new exam removes the analysis's columns and resets the text.
    choose(ui::examCombo(w), u"25-26(下)期末成绩"_s);
    QCOMPARE(ui::resultGrid(w)->Cols(), 4);
    QCOMPARE(ui::statisticsBox(w)->toPlainText(), u"     薄弱学科统计"_s);
    QCOMPARE(itemTexts(ui::subjectList(w)), QStringList({u"语文(共3人,1人参考)"_s}));
}

// 语文 98, 59, 55 and 55: 98's standard score in single precision is 1.725
// (1.72499967 as a double), shown 1.73 by the one rounding of a single's text.
void TestWeakSubjectWindow::standardScoreAtAHalf()
{
    School s;
    s.school.addClass(kGrade, u"六班"_s, u"郑红"_s, u"z6"_s);
    const QList<int> scores{98, 59, 55, 55};
    for (int i = 0; i < scores.size(); ++i) {
        const int id = s.school.addStudent(kJunior, u"2024060%1"_s.arg(i + 1), u"学生%1"_s.arg(i + 1));
        s.school.setScore(kJunior, id, kChinese, scores[i]);
    }
    s.school.closeDb();
    WindowHarness h(s.school, on());
    auto *w = h.open<WeakSubjectWindow>(kWeakSubjectWindow);
    choose(ui::gradeGroupCombo(w), kGrade);
    choose(ui::classCombo(w), u"六班"_s);
    choose(ui::examCombo(w), kMidTerm);
    QTest::mouseClick(ui::analyseButton(w), Qt::LeftButton);
    auto *grid = ui::resultGrid(w);
    QCOMPARE(gridRow(grid, 1).mid(1, 3), QStringList({u"学生1"_s, u"原分"_s, u"98.0"_s}));
    // One student is far above three close scores, so the single-precision value falls on the half
    // and the shown text settles the rounding.
    QCOMPARE(grid->TextMatrix(2, 3), u"1.73"_s);
    const int total = int(gridRow(grid, 0).indexOf(u"总  分"_s));
    QVERIFY(total > 3);
    QCOMPARE(grid->TextMatrix(2, total), u"1.73"_s);   // the total adds the figure as shown
}

// The print page receives the window title followed by the statistics text, with every line ended
// by \r\n.
void TestWeakSubjectWindow::printHandOff()
{
    School s;
    WindowHarness h(s.school, on());
    WeakSubjectWindow *w = openExam(h);
    QTest::mouseClick(ui::analyseButton(w), Qt::LeftButton);
    QTest::mouseClick(ui::printButton(w), Qt::LeftButton);
    auto *page = h.openWindow<PrintPage>(kPrintPage);
    QVERIFY(page);
    QCOMPARE(page->wenben, u"分析初二三班(实验)25-26(上)期中成绩薄弱学科情况\r\n     薄弱学科统计\r\n"
                           "\r\n科目:语文\r\n………………………\r\n张三(-1.00)\r\n"
                           "\r\n科目:数学\r\n………………………\r\n张三(-1.00)\r\n"
                           "\r\n科目:英语\r\n………………………\r\n李四(-1.22)\r\n"_s);
}

// Each row picks what is chosen after the analysis and the title the print must then carry.
void TestWeakSubjectWindow::choiceAfterAnAnalysisPrintsNoOldStudents_data()
{
    QTest::addColumn<QString>("gradeGroup");   // chosen after the analysis; empty: none
    QTest::addColumn<QString>("klass");        // then chosen; empty: none
    QTest::addColumn<QString>("title");
    QTest::newRow("another class") << QString() << u"四班"_s << u"分析初二四班薄弱学科情况"_s;
    QTest::newRow("the grade group") << kGrade << QString() << kGrade;
    QTest::newRow("the grade group, then a class") << kGrade << u"四班"_s << u"分析初二四班薄弱学科情况"_s;
    // A class without students keeps the title, as it keeps the lists.
    QTest::newRow("a class without students")
        << QString() << u"五班"_s << u"分析初二三班(实验)25-26(上)期中成绩薄弱学科情况"_s;
}

// The statistics are the analysed class's: a class or grade-group choice takes
// them back to the heading, so the print never shows them under another title.
void TestWeakSubjectWindow::choiceAfterAnAnalysisPrintsNoOldStudents()
{
    QFETCH(QString, gradeGroup);
    QFETCH(QString, klass);
    QFETCH(QString, title);
    School s;
    WindowHarness h(s.school, on());
    WeakSubjectWindow *w = openExam(h);
    QTest::mouseClick(ui::analyseButton(w), Qt::LeftButton);
    QVERIFY(ui::statisticsBox(w)->toPlainText().contains(u"张三"_s));
    if (!gradeGroup.isEmpty())
        choose(ui::gradeGroupCombo(w), gradeGroup);
    if (!klass.isEmpty())
        choose(ui::classCombo(w), klass);
    // Any of these choices takes the statistics box back to its heading alone.
    QCOMPARE(ui::statisticsBox(w)->toPlainText(), u"     薄弱学科统计"_s);
    QTest::mouseClick(ui::printButton(w), Qt::LeftButton);
    auto *page = h.openWindow<PrintPage>(kPrintPage);
    QVERIFY(page);
    // The print title follows the newest choice: a grade group chosen alone gives just its name,
    // and a class gives the short title without exam or 实验.
    QCOMPARE(page->wenben, title + u"\r\n     薄弱学科统计"_s);
    QVERIFY(h.responder.shown().isEmpty());
}

// Students reach the bar chart either by a click on their grid rows or by the student combo, and
// both must draw the same figures.
void TestWeakSubjectWindow::studentBarsFromGridOrChoice()
{
    School s;
    WindowHarness h(s.school, on());
    WeakSubjectWindow *w = openExam(h);
    QTest::mouseClick(ui::analyseButton(w), Qt::LeftButton);
    // Row 4 is 李四's standard row, so both of a student's rows map to that student, here combo
    // index 1.
    clickCell(ui::resultGrid(w), 4, 3);   // 李四's standard row
    QCOMPARE(ui::studentCombo(w)->currentIndex(), 1);
    chart::ChartSurface *c = ui::studentChart(w);
    QCOMPARE(label(c, u"Label7"_s, 20)->caption, u"李四 全班第(1)名"_s);
    // 李四's 80 is the higher of the two 语文 scores around the average of 70, hence first in class.
    QCOMPARE(label(c, u"Label9"_s, 1)->toolTip, u"三班3人 参考2人 语文平均70.00分 得80分全班第1名"_s);
    QCOMPARE(label(c, u"Label9"_s, 2)->toolTip, u"三班3人 参考2人 数学平均25.00分 得0分全班第2名"_s);
    QCOMPARE(label(c, u"Label8"_s, 16)->caption, u"数学无成绩"_s);
    // A subject without a score draws a zero-height bar and a 无成绩 caption rather than a bar for 0.
    QCOMPARE(label(c, u"Label9"_s, 2)->height, 0);
    QCOMPARE(label(c, u"Label9"_s, 3)->height, 12 * 70);   // 970 / 80 -> 12

    // The class rows choose nobody.
    clickCell(ui::resultGrid(w), 7, 3);
    QCOMPARE(ui::studentCombo(w)->currentIndex(), 1);

    choose(ui::studentCombo(w), u"20240301 张三"_s);
    QCOMPARE(label(c, u"Label7"_s, 6)->caption, u"张三"_s);
    QCOMPARE(label(c, u"Label9"_s, 2)->toolTip, u"三班3人 参考2人 数学平均25.00分 得0分全班第2名"_s);
    // 张三's stored 0 is a real score, so it is captioned 0.0分 where 李四's missing one read 数学无成绩.
    QCOMPARE(label(c, u"Label8"_s, 16)->caption, u"0.0分"_s);
    QVERIFY(h.responder.shown().isEmpty());
}

// Checks the subject-count guards: none ticked refuses the analysis, and one ticked asks before
// going on.
void TestWeakSubjectWindow::subjectCountChecks()
{
    School s;
    WindowHarness h(s.school, on());
    WeakSubjectWindow *w = openExam(h);
    for (const QString &item : itemTexts(ui::subjectList(w)))
        tick(ui::subjectList(w), item, false);
    QTest::mouseClick(ui::analyseButton(w), Qt::LeftButton);
    QCOMPARE(h.responder.last().text, u"你还没有在(已有的考试)中选出哪些考试科目需要分析。"_s);
    // The refused analysis adds no columns, so the grid keeps its four fixed ones.
    QCOMPARE(ui::resultGrid(w)->Cols(), 4);

    // One subject: the question once; Yes goes on to the student's single bar.
    tick(ui::subjectList(w), u"英语(共3人,3人参考)"_s);
    const int before = int(h.responder.shown().size());
    // The answer is set before the question comes, because the question is asked inside the combo
    // choice below.
    h.responder.answer(true);
    choose(ui::studentCombo(w), u"20240303 王五"_s);
    QCOMPARE(h.responder.shown().size(), before + 1);
    QCOMPARE(h.responder.last().text, u"只选择一次考试进行分析，是看不出什么结果的。继续吗？"_s);
    QVERIFY(h.responder.last().isQuestion);
    // With one subject the only bar spans the width, and no second bar is shown.
    QCOMPARE(label(ui::studentChart(w), u"Label9"_s, 1)->width, 3690);
    QVERIFY(!shown(ui::studentChart(w), u"Label9"_s, 2));
    // Three fixed columns, the one ticked subject, then the total and rank columns.
    QCOMPARE(ui::resultGrid(w)->Cols(), 3 + 1 + 2);
}

// Opens the key-student sheet after an analysis, checks its guards and its panels, then closes it
// again.
void TestWeakSubjectWindow::keyStudentSheet()
{
    School s;
    WindowHarness h(s.school, on());
    WeakSubjectWindow *w = openExam(h);
    QTest::mouseClick(ui::analyseButton(w), Qt::LeftButton);
    QTest::mouseClick(ui::keyStudentsButton(w), Qt::LeftButton);
    QVERIFY(ui::sheetArea(w)->isVisibleTo(w));
    QVERIFY(ui::controlStrip(w)->isVisibleTo(w));
    QCOMPARE(label(ui::sheetChart(w), u"Label7"_s, 77)->caption, u"制表时间:2025/10/15"_s);

    // With no start rank given, Show asks for the number of key students and draws nothing.
    QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
    QCOMPARE(h.responder.last().text, u"请输入重点生数量。"_s);

    // Unticking everything after the analysis: the sheet keeps the analysed subjects.
    for (const QString &item : itemTexts(ui::subjectList(w)))
        tick(ui::subjectList(w), item, false);
    // The box takes only digits, so the typed x is dropped and 1 remains.
    typeKeys(ui::startRankBox(w), u"1x"_s);
    QCOMPARE(ui::startRankBox(w)->text(), u"1"_s);
    QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
    chart::ChartSurface *p = ui::sheetChart(w);
    // Panels follow raw-total rank with ties: 张三 and 李四 both total 150 and rank 1, while 王五's 50 +
    // 80 = 130 ranks 3.
    QCOMPARE(label(p, u"Frame5"_s, 0)->caption, u"第1名(张三)"_s);
    QCOMPARE(label(p, u"Frame5"_s, 1)->caption, u"第1名(李四)"_s);
    QCOMPARE(label(p, u"Frame5"_s, 2)->caption, u"第3名(王五)"_s);
    // The class has three students, so the fourth panel stays hidden.
    QVERIFY(!p->frame().findShape(u"Frame5"_s, 3)->visible);
    QCOMPARE(label(p, u"Label7"_s, 75)->caption, u"显示三班1—3名"_s);
    QCOMPARE(label(p, u"hai1"_s, 15 + 1)->toolTip, u"三班3人 参考2人 数学平均25.00分 得0分全班第2名"_s);
    QCOMPARE(label(p, u"fen"_s, 15 + 1)->caption, u"数学无成绩"_s);
    QVERIFY(shown(p, u"hai1"_s, 15 + 2));
    QVERIFY(!shown(p, u"hai1"_s, 15 + 3));
    // The grid keeps 李四's empty cell.
    QCOMPARE(ui::resultGrid(w)->TextMatrix(3, 4), QString());

    QTest::mouseClick(ui::closeSheetButton(w), Qt::LeftButton);
    QVERIFY(!ui::sheetArea(w)->isVisibleTo(w));
    QVERIFY(!ui::controlStrip(w)->isVisibleTo(w));
}

// The sheet's range line names the class and the ranks of the panels filled
// now, ten panels too: never what an earlier class left.
void TestWeakSubjectWindow::rangeLineNamesTheClassShown()
{
    // Twelve more 四班 students with 英语 scores 42 to 53 give that class more students than the ten
    // panels hold, so its range stops at 10.
    School s;
    for (int seat = 2; seat <= 13; ++seat) {   // 孙八 is 四班's 01
        const int id = s.school.addStudent(kJunior, u"202404%1"_s.arg(seat, 2, 10, QLatin1Char('0')), u"四班%1"_s.arg(seat));
        s.school.setScore(kJunior, id, kEnglish, 40 + seat);
    }
    s.school.closeDb();
    WindowHarness h(s.school, on());
    auto *w = h.open<QWidget>(kWeakSubjectWindow);
    const auto rangeAfterShowing = [&](const QString &className) {
        choose(ui::gradeGroupCombo(w), kGrade);
        choose(ui::classCombo(w), className);
        choose(ui::examCombo(w), kMidTerm);
        QTest::mouseClick(ui::analyseButton(w), Qt::LeftButton);
        QTest::mouseClick(ui::keyStudentsButton(w), Qt::LeftButton);
        // Set directly rather than typed, so the box starts at 1 on each pass however it was left.
        ui::startRankBox(w)->setText(u"1"_s);
        QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
        return label(ui::sheetChart(w), u"Label7"_s, 75)->caption;
    };
    QCOMPARE(rangeAfterShowing(kClass), u"显示三班1—3名"_s);
    QCOMPARE(rangeAfterShowing(u"四班"_s), u"显示四班1—10名"_s);
    // Back to 三班 after 四班: the range must read 1—3 again and not keep 四班's 10.
    QCOMPARE(rangeAfterShowing(kClass), u"显示三班1—3名"_s);
}

// Another class of the grade group lists the same exams: the exam box keeps
// them and shows none chosen, and an empty subject list stays as it is.
void TestWeakSubjectWindow::classChoiceRepaintsWhatChanges()
{
    School s;
    WindowHarness h(s.school, on());
    auto *w = h.open<WeakSubjectWindow>(kWeakSubjectWindow);
    // The window must be shown and exposed, or no paints would happen for PaintCounter to count.
    w->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->window()));
    const QStringList exams{kMidTerm, u"25-26(下)期末成绩"_s};
    const auto settle = [] {   // lists lay themselves out, then repaint
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    choose(ui::gradeGroupCombo(w), kGrade);
    choose(ui::classCombo(w), kClass);
    choose(ui::examCombo(w), kMidTerm);
    settle();

    // With an exam chosen, the choice resets the exam and its subjects.
    choose(ui::classCombo(w), u"四班"_s);
    QCOMPARE(itemTexts(ui::examCombo(w)), exams);
    // The class choice keeps the same exam items but clears the choice, and with it the subject
    // list and the count label.
    QCOMPARE(ui::examCombo(w)->currentIndex(), -1);
    QCOMPARE(ui::subjectList(w)->count(), 0);
    QCOMPARE(ui::subjectCountLabel(w)->text(), u"(分析0科考试情况)"_s);
    settle();

    // Counts only the paints from here on, after settle() has let the earlier choices finish
    // painting.
    test::PaintCounter paints;
    choose(ui::classCombo(w), kClass);
    settle();
    QVERIFY(paints.count(ui::studentCombo(w)) > 0);
    QVERIFY(paints.count(ui::resultGrid(w)->viewport()) > 0);
    // The exam items and the empty choice are unchanged, so the exam box and the empty subject
    // list must not repaint.
    QCOMPARE(paints.count(ui::examCombo(w)), 0);
    QCOMPARE(paints.count(ui::subjectList(w)->viewport()), 0);
    QCOMPARE(itemTexts(ui::examCombo(w)), exams);

    // The grade group chosen again empties the exams; its class lists them again.
    choose(ui::gradeGroupCombo(w), kGrade);
    QCOMPARE(ui::examCombo(w)->count(), 0);
    choose(ui::classCombo(w), kClass);
    QCOMPARE(itemTexts(ui::examCombo(w)), exams);
    // An exam created meanwhile is listed at the next choice.
    QVERIFY(s.school.addExamColumn(kJunior, u"C单元语文251001"_s));
    s.school.closeDb();
    choose(ui::classCombo(w), u"四班"_s);
    // The new column is listed under the exam name 单元语文成绩, not under its column code.
    QVERIFY(itemTexts(ui::examCombo(w)).contains(u"单元语文成绩"_s));
    QVERIFY(h.responder.shown().isEmpty());
}

// Runs only when screenshots are asked for; it saves the analysed window with a student's bars,
// then the key-student sheet.
void TestWeakSubjectWindow::shot()
{
    SKIP_UNLESS_SHOTS();
    School s;
    WindowHarness h(s.school, on());
    WeakSubjectWindow *w = openExam(h);
    QTest::mouseClick(ui::analyseButton(w), Qt::LeftButton);
    choose(ui::studentCombo(w), u"20240302 李四"_s);
    w->show();
    saveShot(w->grab().toImage(), u"weak_subjects"_s);
    QTest::mouseClick(ui::keyStudentsButton(w), Qt::LeftButton);
    typeKeys(ui::startRankBox(w), u"1"_s);
    QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
    saveShot(w->grab().toImage(), u"weak_subjects_key"_s);
}

// QTEST_MAIN, since these tests build widgets and so need a full application object.
QTEST_MAIN(TestWeakSubjectWindow)
#include "tst_weak_subject_window.moc"
