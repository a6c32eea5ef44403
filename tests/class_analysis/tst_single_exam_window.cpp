// 单科成绩分析 driven through its controls on a school whose day is
// 15 October 2025 (初二年级组 is the cohort 2024, 三班 the class 202403).
#include "class_analysis/single_exam.h"
#include "class_analysis/single_exam_charts.h"
#include "class_analysis/single_exam_window.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "kit/window_names.h"
#include "widgets/chart_surface.h"
#include "widgets/flex_grid.h"
#include "widgets/messages.h"
#include "widgets/units.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
using namespace Qt::StringLiterals;
namespace ui = tessaly::test::single_exam;

namespace {

// Drives the single-exam analysis window through its combos, full-mark box, sort button and grid
// clicks, and checks grid rows, summary text, chart frame labels, the title and any prompts
// against a seeded school. School builds a fresh database for each test: a grade group with two
// classes, their teachings, four exam columns, six students and their scores, plus optional extra
// students. Tests that need more rows write them through db() and close the database again before
// a WindowHarness opens it. chooseExam then picks grade group, class, subject and exam in that
// order, because each combo is filled from the choice before it. The harness responder records
// every message box, so tests assert on its shown() list.
const QString kJunior = u"初中"_s;
const QString kGrade = u"初二年级组"_s;
const QString kClass = u"三班"_s;
const QString kMidTerm = u"Z25S语文250915"_s;   // 张三 90, 李四 0, 王五 none, 赵六 90, 钱七 72
const QString kFinal = u"M25X语文260628"_s;     // 张三 100.5
const QString kQuiz = u"C一单元语文251001"_s;    // nobody
const QString kMaths = u"Z25S数学250915"_s;
// Passed to the harness through on(), so which grade a cohort is in (2024 is 初二) and the
// school-year labels such as 25-26(上) do not depend on the clock.
const QDate kToday(2025, 10, 15);

// Owns a TestSchool seeded for one test; the constructor's argument adds students to 三班 so the
// layout tests can reach 65 and 66 students.
struct School {
    TestSchool school;
    explicit School(int extraStudents = 0)
    {
        school.addGradeGroup(kGrade);
        school.addClass(kGrade, kClass, u"王芳"_s, u"w1"_s, u"实验"_s);
        school.addClass(kGrade, u"四班"_s, u"钱红"_s, u"q1"_s);
        school.addTeaching(kGrade, kClass, u"语文"_s, u"李明"_s, u"l1"_s);
        school.addTeaching(kGrade, kClass, u"数学"_s, u"赵刚"_s);
        // With 语文 chosen, examList reports kMidTerm, kQuiz, kFinal in this order; kMaths only
        // belongs to 数学.
        for (const QString &c : {kMidTerm, kMaths, kQuiz, kFinal})
            school.addExamColumn(kJunior, c);
        // 王五 is added first but has ID 20240304, so the grid, which lists by ID, shows him third.
        const int wang = school.addStudent(kJunior, u"20240304"_s, u"王五"_s);
        const int zhang = school.addStudent(kJunior, u"20240301"_s, u"张三"_s);
        const int li = school.addStudent(kJunior, u"20240302"_s, u"李四"_s);
        const int zhao = school.addStudent(kJunior, u"20240305"_s, u"赵六"_s);
        const int qian = school.addStudent(kJunior, u"20240306"_s, u"钱七"_s);
        // 孙八's ID begins 202404, so his 99 in kMidTerm must not appear in 三班's analysis, which
        // counts five students.
        const int other = school.addStudent(kJunior, u"20240401"_s, u"孙八"_s);
        school.setScore(kJunior, zhang, kMidTerm, 90);
        school.setScore(kJunior, li, kMidTerm, 0);
        // An explicit NULL, so the tests can tell "no score" apart from 李四's stored 0.
        school.setScore(kJunior, wang, kMidTerm, QVariant());
        school.setScore(kJunior, zhao, kMidTerm, 90);
        school.setScore(kJunior, qian, kMidTerm, 72);
        school.setScore(kJunior, zhang, kFinal, 100.5);
        school.setScore(kJunior, li, kFinal, 100);
        school.setScore(kJunior, other, kMidTerm, 99);
        // Extra IDs run from 20240310 upward and stay inside 三班; for example i = 55 gives ID
        // 20240365 and score 50 + 5 = 55.
        for (int i = 0; i < extraStudents; ++i) {
            const int id = school.addStudent(kJunior, u"202403%1"_s.arg(10 + i), u"学生%1"_s.arg(i));
            school.setScore(kJunior, id, kMidTerm, 50 + i % 50);
        }
        // Closed so the harness can open the school; tests that insert rows afterwards close it
        // again themselves.
        school.closeDb();
    }
};

// Windows stay hidden and take their date from kToday; realSize is only set by looksRight, which
// measures real widget sizes and saves screenshots.
WindowHarness::Options on(bool realSize = false)
{
    return {.shown = false, .today = kToday, .realSize = realSize};
}

SingleExamWindow *openWindow(WindowHarness &h)
{
    return h.open<SingleExamWindow>(kSingleExamWindow);
}

// The exam is chosen by its displayed name, such as "25-26(上)期中成绩", not by its column name.
void chooseExam(SingleExamWindow *w, const QString &exam, const QString &subject = u"语文"_s)
{
    choose(ui::gradeGroupCombo(w), kGrade);
    choose(ui::classCombo(w), kClass);
    choose(ui::subjectCombo(w), subject);
    choose(ui::examCombo(w), exam);
}

// Looks a label up by its control-array name and index in the surface's frame and returns the
// element itself.
const chart::LabelElement &label(chart::ChartSurface *s, const char *array, int index)
{
    return *s->frame().findLabel(QString::fromLatin1(array), index);
}

} // namespace

// Each private slot is a QtTest test function; a slot ending in _data supplies the rows for the
// test of the same name.
class TestSingleExamWindow : public QObject {
    Q_OBJECT
private slots:
    void opensFromMenuAndToolbar();
    void cascadeNamesTheTeacherAndListsExams();
    void examChoiceAnalyses();
    void emptyFramesUntilAnAnalysis();
    void fullMarkFollowsTheScores_data();
    void fullMarkFollowsTheScores();
    void fullMarkBoxRestoresTheComputedMark();
    void examWithoutScores();
    void classWithoutStudentsShowsNoOtherClass();
    void titleNamesTheTeacherWhoGaveTheExam_data();
    void titleNamesTheTeacherWhoGaveTheExam();
    void rankOrderAndRowClick();
    void wideLayoutFromSixtySixStudents_data();
    void wideLayoutFromSixtySixStudents();
    void looksRight();
};

// A new harness for each trigger, so the menu action and the toolbar action each open the window
// from scratch and show its untouched design state.
void TestSingleExamWindow::opensFromMenuAndToolbar()
{
    School s;
    for (const QString &action : {u"fenxi"_s, u"单科单次成绩分析"_s}) {
        WindowHarness h(s.school, on());
        h.trigger(action);
        auto *w = h.openWindow<SingleExamWindow>(kSingleExamWindow);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), u"单科单次成绩分析"_s);
        QCOMPARE(itemTexts(ui::gradeGroupCombo(w)), QStringList{kGrade});
        QCOMPARE(ui::gradeGroupCombo(w)->currentIndex(), -1);
        QCOMPARE(gridRow(ui::scoreGrid(w), 0), (QStringList{u"号"_s, u"学 籍 号"_s, u" 姓  名 "_s, u"分 数"_s,
                                                            u"名次"_s, u"ID"_s}));
        // The rank-key column exists in the grid but has width zero; rankOrderAndRowClick still
        // reads it as the last field of each row.
        QCOMPARE(ui::scoreGrid(w)->ColWidth(analysis::kColRankKey), 0);
        // The frames as designed: captions "无", "人", "满分100", "参试60人".
        QCOMPARE(label(ui::levelChart(w), "Label3", 0).caption, u"无"_s);
        QCOMPARE(label(ui::bandChart(w), "Label8", 0).caption, u"人"_s);
        QCOMPARE(label(ui::bandChart(w), "Label4", 1).back, chart::kCyan);
        QCOMPARE(label(ui::studentChart(w), "Label7", 21).caption, u"满分100"_s);
        QCOMPARE(label(ui::studentChart(w), "Label7", 4).caption, u"参试60人"_s);
        QCOMPARE(ui::spreadChart(w)->frame().findShape(u"Shape2"_s, 89)->top, 1200);
        // Opening the window must not raise any message box.
        QVERIFY(h.responder.shown().isEmpty());
    }
}

void TestSingleExamWindow::cascadeNamesTheTeacherAndListsExams()
{
    School s;
    WindowHarness h(s.school, on());
    // The sign-in is set up front so the test can later check that choosing a class and a subject
    // leaves it unchanged.
    h.session().denglu = u"王芳"_s;
    SingleExamWindow *w = openWindow(h);
    choose(ui::gradeGroupCombo(w), kGrade);
    QCOMPARE(itemTexts(ui::classCombo(w)), (QStringList{kClass, u"四班"_s}));
    // The title passes through three forms: grade group only, class with 班主任, and class plus
    // subject with 任课教师.
    QCOMPARE(ui::titleLabel(w)->text(), kGrade);
    choose(ui::classCombo(w), u"四班"_s);
    // 四班 has no teaching rows, so its subject list is empty and no prompt is raised.
    QCOMPARE(ui::subjectCombo(w)->count(), 0);   // no subjects: no message
    QVERIFY(h.responder.shown().isEmpty());
    choose(ui::classCombo(w), kClass);
    QCOMPARE(ui::titleLabel(w)->text(), u"分析初二三班(实验)成绩 班主任:王芳"_s);
    QCOMPARE(itemTexts(ui::subjectCombo(w)), (QStringList{u"语文"_s, u"数学"_s}));
    choose(ui::subjectCombo(w), u"语文"_s);
    QCOMPARE(h.session().denglu, u"王芳"_s);   // the sign-in is left alone
    QCOMPARE(ui::titleLabel(w)->text(), u"分析初二三班(实验)语文成绩 任课教师:李明"_s);
    QCOMPARE(w->examList(), (QStringList{kMidTerm, kQuiz, kFinal}));
    QCOMPARE(itemTexts(ui::examCombo(w)),
             (QStringList{u"25-26(上)期中成绩"_s, u"一单元语文成绩"_s, u"25-26(下)期末成绩"_s}));
    // No exam is preselected, so nothing is analysed until one is picked.
    QCOMPARE(ui::examCombo(w)->currentIndex(), -1);
    choose(ui::subjectCombo(w), u"数学"_s);
    QCOMPARE(ui::titleLabel(w)->text(), u"分析初二三班(实验)数学成绩 任课教师:赵刚"_s);
}

void TestSingleExamWindow::examChoiceAnalyses()
{
    School s;
    WindowHarness h(s.school, on());
    SingleExamWindow *w = openWindow(h);
    chooseExam(w, u"25-26(上)期中成绩"_s);
    // By ID; a stored 0 is a score and ranked, a NULL is none.
    QCOMPARE(gridRows(ui::scoreGrid(w), 0, 4), (QStringList{u"01|20240301|张三|90|1"_s, u"02|20240302|李四|0|4"_s,
                                                            u"03|20240304|王五||"_s, u"04|20240305|赵六|90|1"_s,
                                                            u"05|20240306|钱七|72|3"_s}));
    QCOMPARE(ui::fullMarkBox(w)->text(), u"100"_s);
    QCOMPARE(ui::titleLabel(w)->text(), u"分析初二三班(实验)25-26(上)期中成绩 任课教师:李明"_s);
    // Worked numbers: scored are 90, 0, 90 and 72, so the total is 252 and the average is 252/4 =
    // 63; two scores are at least 85 (2/4 = 50%), and three pass (75%), with the 0 failing.
    QVERIFY(ui::summaryBox(w)->toPlainText().startsWith(
        u"　　本考总体情况：总人数:5人；参试人数:4人；试题满分:100分；总 分:252.00分；平均分:63.00分；"
        "优秀人数(≥85分):2人；优 秀 率:50.00%；良好人数:2人；优 良 率:50.00%；及格人数:3人；及 格 率:75.00%。"_s));
    QVERIFY(ui::summaryBox(w)->toPlainText().endsWith(u"90－100段内:2人；"_s));
    QCOMPARE(label(ui::levelChart(w), "Label3", 3).caption, u"1人25.00%"_s);
    QCOMPARE(label(ui::bandChart(w), "Label8", 9).caption, u"2人"_s);
    // Shape2 is indexed by grid row from 0: index 2 is 王五, who has no score, and index 5 lies past
    // the five students, so neither is drawn.
    QVERIFY(!ui::spreadChart(w)->frame().findShape(u"Shape2"_s, 2)->visible);
    QVERIFY(!ui::spreadChart(w)->frame().findShape(u"Shape2"_s, 5)->visible);
    QCOMPARE(label(ui::studentChart(w), "Label7", 4).caption, u"参试4人"_s);
    // Only the first 30 characters of the tooltip are compared.
    QCOMPARE(label(ui::bandChart(w), "Label4", 10).toolTip.left(30), u"语文25-26(上)期中成绩初二三班总人数:5 参考人数:4"_s.left(30));
    QVERIFY(h.responder.shown().isEmpty());
}

// Whether a chart surface shows any of the charts' bar and marker colours.
static bool showsChartColours(chart::ChartSurface *f)
{
    // Grabs the rendered widget; masking with 0xFFFFFF drops alpha so pixels and palette colours
    // compare on RGB alone, and the scan returns at the first match.
    const QImage image = f->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y) & 0xFFFFFF;
            for (QRgb c : {chart::kCyan, chart::kRed, chart::kGreen, chart::kBrightGreen, chart::kOrange, chart::kBlue})
                if (p == (c & 0xFFFFFF))
                    return true;
        }
    return false;
}

// Checks that the frames are blank and free of chart colours before any choice, fill after an
// analysis, and go blank again for an exam without scores.
void TestSingleExamWindow::emptyFramesUntilAnAnalysis()
{
    School s;
    WindowHarness h(s.school, on());
    SingleExamWindow *w = openWindow(h);
    const QList<chart::ChartSurface *> frames{ui::studentChart(w), ui::bandChart(w), ui::levelChart(w),
                                              ui::spreadChart(w)};
    // No sample bars, "参试60人" or "平均 0.00分" before anything is chosen.
    for (chart::ChartSurface *f : frames) {
        QVERIFY2(f->isBlank(), qPrintable(f->objectName()));
        QVERIFY2(!showsChartColours(f), qPrintable(f->objectName()));
    }
    saveShot(w->grab().toImage(), u"single_exam_before_choice"_s);
    chooseExam(w, u"25-26(上)期中成绩"_s);
    for (chart::ChartSurface *f : frames) {
        QVERIFY2(!f->isBlank(), qPrintable(f->objectName()));
        QVERIFY2(showsChartColours(f), qPrintable(f->objectName()));
    }
    // An exam without scores empties them again.
    chooseExam(w, u"一单元语文成绩"_s);
    for (chart::ChartSurface *f : frames)
        QVERIFY2(f->isBlank(), qPrintable(f->objectName()));
}

void TestSingleExamWindow::fullMarkFollowsTheScores_data()
{
    // Each row names the exam, an optional stored 满分, the grade group and class the stored row is
    // filed under, and the expected full mark and band count (one band per 10 marks).
    QTest::addColumn<QString>("exam");
    QTest::addColumn<QString>("stored");   // 满分 stored with the exam column; empty: none
    QTest::addColumn<QString>("owner");    // the registry row's grade group and class
    QTest::addColumn<QString>("fullMark");
    QTest::addColumn<int>("bands");
    const QString mid = u"25-26(上)期中成绩"_s;
    const QString final = u"25-26(下)期末成绩"_s;
    const QString own = kGrade + u" "_s + kClass;
    QTest::newRow("100 keeps 100") << mid << QString() << own << u"100"_s << 10;
    // No stored mark and a top score of 100.5, above 100, so the computed mark rises to 150 and
    // gives 15 bands.
    QTest::newRow("100.5 gives 150") << final << QString() << own << u"150"_s << 15;
    QTest::newRow("stored 120 over scores within 100") << mid << u"120"_s << own << u"120"_s << 12;
    QTest::newRow("stored 120 over a score of 100.5") << final << u"120"_s << own << u"120"_s << 12;
    // A stored 200 would need 20 bands, more than the chart's 15, so the computed 150 is used
    // instead.
    QTest::newRow("stored 200: more bands than shown, the rule") << final << u"200"_s << own << u"150"_s << 15;
    QTest::newRow("stored 120 by another class of the grade group") << mid << u"120"_s << u"初二年级组 四班"_s
                                                                    << u"120"_s << 12;
    // A mark stored under another grade group is ignored, so the computed 100 stands.
    QTest::newRow("stored 120 by another grade group: the rule") << mid << u"120"_s << u"初一年级组 三班"_s
                                                                 << u"100"_s << 10;
}

void TestSingleExamWindow::fullMarkFollowsTheScores()
{
    QFETCH(QString, exam);
    QFETCH(QString, stored);
    QFETCH(QString, owner);
    QFETCH(QString, fullMark);
    QFETCH(int, bands);
    School s;
    if (!stored.isEmpty()) {
        // The stored mark is filed against the column that matches the exam: 期中 goes to kMidTerm,
        // anything else to kFinal.
        const QString column = exam.contains(u"期中"_s) ? kMidTerm : kFinal;
        QVERIFY(s.school.db().exec(uR"(INSERT INTO "初中考试结果" ("年级组","班级名","考试名","满分") VALUES (?,?,?,?))"_s,
                                   {owner.section(u' ', 0, 0), owner.section(u' ', 1), column, stored}));
        // Closed again after the insert so the harness opens the database with the new row in it.
        s.school.closeDb();
    }
    WindowHarness h(s.school, on());
    SingleExamWindow *w = openWindow(h);
    chooseExam(w, exam);
    QCOMPARE(ui::fullMarkBox(w)->text(), fullMark);
    QCOMPARE(ui::summaryBox(w)->toPlainText().count(u"段内:"_s), bands);
    // Band labels 1 to 15 must be visible exactly up to the expected band count and hidden after
    // it.
    for (int k = 1; k <= 15; ++k)
        QCOMPARE(label(ui::bandChart(w), "Label4", k).visible, k <= bands);
}

void TestSingleExamWindow::fullMarkBoxRestoresTheComputedMark()
{
    School s;
    WindowHarness h(s.school, on());
    SingleExamWindow *w = openWindow(h);
    chooseExam(w, u"25-26(下)期末成绩"_s);
    // 0, 155 and "abc" are each rejected when editing finishes, and the box goes back to the
    // computed 150.
    for (const QString &typed : {u"0"_s, u"155"_s, u"abc"_s}) {
        ui::fullMarkBox(w)->setText(typed);
        emit ui::fullMarkBox(w)->editingFinished();
        QCOMPARE(ui::fullMarkBox(w)->text(), u"150"_s);
    }
    // A valid mark is used by the next run (a row click keeps the grid).
    ui::fullMarkBox(w)->setText(u"120"_s);
    emit ui::fullMarkBox(w)->editingFinished();
    // The accepted 120 only takes effect on the next run; a row click reruns the analysis without
    // reloading the grid, so the summary shows 120 and 12 bands.
    clickCell(ui::scoreGrid(w), 1, 2);
    QCOMPARE(ui::fullMarkBox(w)->text(), u"120"_s);
    QVERIFY(ui::summaryBox(w)->toPlainText().contains(u"试题满分:120分"_s));
    QCOMPARE(ui::summaryBox(w)->toPlainText().count(u"段内:"_s), 12);
}

void TestSingleExamWindow::examWithoutScores()
{
    School s;
    WindowHarness h(s.school, on());
    SingleExamWindow *w = openWindow(h);
    // An analysis first: neither its summary nor its charts stay beside the
    // grid of the exam without scores.
    chooseExam(w, u"25-26(上)期中成绩"_s);
    QVERIFY(!ui::summaryBox(w)->toPlainText().isEmpty());
    chooseExam(w, u"一单元语文成绩"_s);
    // The grid still loads, with a header and five student rows, while the summary is cleared.
    QCOMPARE(ui::scoreGrid(w)->Rows(), 6);
    QCOMPARE(ui::summaryBox(w)->toPlainText(), QString());
    // Returns "(none)" when a label is missing, so a comparison fails cleanly instead of
    // dereferencing null.
    const auto caption = [](const chart::ChartFrame &f, const QString &array, int index) {
        const chart::LabelElement *l = f.findLabel(array, index);
        return l ? l->caption : u"(none)"_s;
    };
    QCOMPARE(caption(ui::bandChart(w)->frame(), u"Label8"_s, 9), caption(analysis::designBandChart(), u"Label8"_s, 9));
    QCOMPARE(caption(ui::levelChart(w)->frame(), u"Label3"_s, 3),
             caption(analysis::designLevelChart(), u"Label3"_s, 3));
    QCOMPARE(caption(ui::studentChart(w)->frame(), u"Label7"_s, 4),
             caption(analysis::designSingleStudentChart(), u"Label7"_s, 4));
    // Exactly one prompt is raised for the exam without scores, and the title still moves to that
    // exam.
    QCOMPARE(h.responder.shown().size(), 1);
    QCOMPARE(h.responder.last().text, u"学生成绩还没有添入,请添入后再进行分析"_s);
    QCOMPARE(h.responder.last().title, u"提示……"_s);
    QCOMPARE(ui::titleLabel(w)->text(), u"分析初二三班(实验)一单元语文成绩 任课教师:李明"_s);
    QCOMPARE(label(ui::levelChart(w), "Label3", 0).caption, u"无"_s);   // no charts
    // A row click says it again under the chosen exam, whatever the box shows by then;
    // the next exam choice still loads.
    ui::examCombo(w)->setItemText(ui::examCombo(w)->currentIndex(), u"其他成绩"_s);
    clickCell(ui::scoreGrid(w), 1, 2);
    QCOMPARE(h.responder.shown().size(), 2);
    QCOMPARE(ui::titleLabel(w)->text(), u"分析初二三班(实验)一单元语文成绩 任课教师:李明"_s);
    choose(ui::examCombo(w), u"25-26(上)期中成绩"_s);
    // A later exam choice loads normally after the prompt: five rows, four of them with scores.
    QCOMPARE(w->examRows().size(), 5);
    QCOMPARE(w->statistics().participants, 4);
}

// A class without students: its exam shows an empty grid, summary and charts,
// nothing of the class analysed before.
void TestSingleExamWindow::classWithoutStudentsShowsNoOtherClass()
{
    School s;
    s.school.addClass(kGrade, u"五班"_s, u"周敏"_s);
    s.school.addTeaching(kGrade, u"五班"_s, u"语文"_s, u"周敏"_s);
    s.school.closeDb();
    WindowHarness h(s.school, on());
    SingleExamWindow *w = openWindow(h);
    chooseExam(w, u"25-26(上)期中成绩"_s);
    // A real analysis of 三班 comes first, so anything left over from it in 五班's view would show.
    QVERIFY(ui::summaryBox(w)->toPlainText().contains(u"总人数:5人"_s));
    const QList<chart::ChartSurface *> frames{ui::studentChart(w), ui::bandChart(w), ui::levelChart(w),
                                              ui::spreadChart(w)};
    choose(ui::classCombo(w), u"五班"_s);
    choose(ui::subjectCombo(w), u"语文"_s);
    choose(ui::examCombo(w), u"25-26(上)期中成绩"_s);
    // 五班 has no students, so the grid keeps only its header, and unlike an exam without scores no
    // prompt is raised.
    QCOMPARE(ui::scoreGrid(w)->Rows(), 1);
    QCOMPARE(ui::summaryBox(w)->toPlainText(), QString());
    for (chart::ChartSurface *f : frames)
        QVERIFY2(f->isBlank(), qPrintable(f->objectName()));
    QCOMPARE(label(ui::levelChart(w), "Label3", 0).caption, u"无"_s);
    // The student chart is back to its design caption rather than the "参试4人" from the 三班 analysis.
    QCOMPARE(label(ui::studentChart(w), "Label7", 4).caption, u"参试60人"_s);
    // The title stays in its subject form, without the exam name; 五班 was added without the 实验
    // argument, so no bracket appears.
    QCOMPARE(ui::titleLabel(w)->text(), u"分析初二五班语文成绩 任课教师:周敏"_s);
    QVERIFY(h.responder.shown().isEmpty());
}

void TestSingleExamWindow::titleNamesTheTeacherWhoGaveTheExam_data()
{
    QTest::addColumn<QString>("gradeGroup");   // of the registry row; empty: no row
    QTest::addColumn<QString>("klass");
    QTest::addColumn<QString>("teacher");      // its 任课教师
    QTest::addColumn<QString>("named");
    // Last year's 期末 of today's 初二三班 was 初一三班's.
    QTest::newRow("the class's row") << u"初一年级组"_s << kClass << u"孙丽"_s << u"孙丽"_s;
    QTest::newRow("no row: the teacher now") << QString() << QString() << QString() << u"李明"_s;
    QTest::newRow("a row naming nobody") << u"初一年级组"_s << kClass << QString() << u"李明"_s;
    QTest::newRow("another class's row") << u"初一年级组"_s << u"四班"_s << u"孙丽"_s << u"李明"_s;
    // The row may name the cohort as "2024级" instead of a grade group and still match.
    QTest::newRow("the cohort's name") << u"2024级"_s << kClass << u"孙丽"_s << u"孙丽"_s;
    // A row under 初二年级组 三班 for last year's exam belongs to the cohort a year older, so the current
    // teacher 李明 is named.
    QTest::newRow("last year's 初二三班, another cohort") << kGrade << kClass << u"孙丽"_s << u"李明"_s;
}

void TestSingleExamWindow::titleNamesTheTeacherWhoGaveTheExam()
{
    QFETCH(QString, gradeGroup);
    QFETCH(QString, klass);
    QFETCH(QString, teacher);
    QFETCH(QString, named);
    const QString lastFinal = u"M24X语文250628"_s;
    School s;
    QVERIFY(s.school.addExamColumn(kJunior, lastFinal));
    // The LIKE pattern scores every 三班 student 80, 王五 included, so 参试人数 is 5; 孙八 (202404) is left
    // out.
    QVERIFY(s.school.db().exec(uR"(UPDATE "初中" SET "%1" = 80 WHERE "学籍号" LIKE '202403%')"_s.arg(lastFinal)));
    if (!gradeGroup.isEmpty())
        QVERIFY(s.school.db().exec(
            uR"(INSERT INTO "初中考试结果" ("年级组","班级名","班主任","考试名","任课教师","满分") VALUES (?,?,?,?,?,?))"_s,
            {gradeGroup, klass, u"王芳"_s, lastFinal, teacher, u"100"_s}));
    s.school.closeDb();
    WindowHarness h(s.school, on());
    SingleExamWindow *w = openWindow(h);
    chooseExam(w, u"24-25(下)期末成绩"_s);
    QCOMPARE(ui::titleLabel(w)->text(), u"分析初二三班(实验)24-25(下)期末成绩 任课教师:"_s + named);
    // A row click names the same teacher.
    clickCell(ui::scoreGrid(w), 1, 2);
    // The row-click title takes a different form, with subject and participant count, but must
    // name the same teacher.
    QCOMPARE(ui::titleLabel(w)->text(), u"分析初二三班(实验)语文参试人数:5人 任课教师:"_s + named);
    // This year's exam names the teacher now.
    choose(ui::examCombo(w), u"25-26(上)期中成绩"_s);
    QCOMPARE(ui::titleLabel(w)->text(), u"分析初二三班(实验)25-26(上)期中成绩 任课教师:李明"_s);
    QVERIFY(h.responder.shown().isEmpty());
}

void TestSingleExamWindow::rankOrderAndRowClick()
{
    School s;
    WindowHarness h(s.school, on());
    SingleExamWindow *w = openWindow(h);
    chooseExam(w, u"25-26(上)期中成绩"_s);
    // The button caption toggles between 按名次排 and 正常排序 and tells what the next click will do.
    ui::sortButton(w)->click();
    QCOMPARE(ui::sortButton(w)->text(), u"正常排序(&X)"_s);
    // Whole rows move with their numbers; the unscored student comes last.
    QCOMPARE(gridRows(ui::scoreGrid(w), 0, 5), (QStringList{u"01|20240301|张三|90|1|1"_s, u"04|20240305|赵六|90|1|1"_s,
                                                            u"05|20240306|钱七|72|3|3"_s, u"02|20240302|李四|0|4|4"_s,
                                                            u"03|20240304|王五|||90000"_s}));
    // A row click renumbers in rank order and draws that student.
    clickCell(ui::scoreGrid(w), 3, 2);
    QCOMPARE(gridColumn(ui::scoreGrid(w), 0), (QStringList{u"01"_s, u"02"_s, u"03"_s, u"04"_s, u"05"_s}));
    QCOMPARE(label(ui::studentChart(w), "Label7", 19).caption, u"钱七"_s);
    QCOMPARE(label(ui::studentChart(w), "Label7", 26).caption, u"3名"_s);
    QCOMPARE(label(ui::studentChart(w), "Label7", 23).caption, u"72分"_s);
    QCOMPARE(label(ui::studentChart(w), "Label11", 4).caption, u"2人"_s);
    QCOMPARE(label(ui::studentChart(w), "Label11", 5).caption, u"1人"_s);
    QCOMPARE(ui::titleLabel(w)->text(), u"分析初二三班(实验)语文参试人数:4人 任课教师:李明"_s);
    QCOMPARE(w->selectedStudentRow(), 0);
    // Row 5 is 王五, who has no score, so the chart shows 无次 and 无分.
    clickCell(ui::scoreGrid(w), 5, 2);
    QCOMPARE(label(ui::studentChart(w), "Label7", 26).caption, u"无次"_s);
    QCOMPARE(label(ui::studentChart(w), "Label7", 23).caption, u"无分"_s);
    // Back to ID order; the caption is not reset by the next exam.
    ui::sortButton(w)->click();
    QCOMPARE(ui::sortButton(w)->text(), u"按名次排(&X)"_s);
    QCOMPARE(gridColumn(ui::scoreGrid(w), 1).first(), u"20240301"_s);
    ui::sortButton(w)->click();
    // Choosing the exam again keeps the 正常排序 caption but puts the student chart back to its design
    // caption.
    choose(ui::examCombo(w), u"25-26(上)期中成绩"_s);
    QCOMPARE(ui::sortButton(w)->text(), u"正常排序(&X)"_s);
    QCOMPARE(gridColumn(ui::scoreGrid(w), 1).first(), u"20240301"_s);
    QCOMPARE(label(ui::studentChart(w), "Label7", 19).caption, u"显示学生名"_s);
}

void TestSingleExamWindow::wideLayoutFromSixtySixStudents_data()
{
    QTest::addColumn<int>("extra");
    QTest::addColumn<int>("frameWidth");
    QTest::addColumn<int>("gridHeight");
    // 5 class students plus 60 extra make 65, which keeps the narrow layout; one more, 66,
    // switches to the wide spread chart, a shorter grid and the sort button placed higher (4680
    // instead of 6960 twips).
    QTest::newRow("65") << 60 << 8415 << 4455;
    QTest::newRow("66") << 61 << 11655 << 2175;
}

void TestSingleExamWindow::wideLayoutFromSixtySixStudents()
{
    QFETCH(int, extra);
    QFETCH(int, frameWidth);
    QFETCH(int, gridHeight);
    School s(extra);
    WindowHarness h(s.school, on());
    SingleExamWindow *w = openWindow(h);
    chooseExam(w, u"25-26(上)期中成绩"_s);
    QCOMPARE(w->examRows().size(), 5 + extra);
    QCOMPARE(ui::spreadChart(w)->frame().width, frameWidth);
    QCOMPARE(ui::spreadChart(w)->width(), twipsToPixels(ui::spreadChart(w)->frame().width));
    QCOMPARE(ui::scoreGrid(w)->height(), twipsToPixels(gridHeight));
    // The sort-button position is picked by the expected grid height: 2175 twips marks the wide
    // layout.
    QCOMPARE(ui::sortButton(w)->y(), twipsToPixels(gridHeight == 2175 ? 4680 : 6960));
    QVERIFY(ui::spreadChart(w)->geometry().right() <= w->minimumWidth());
    // The last student's shape, at index 5 + extra − 1, must still be drawn in either layout.
    QVERIFY(ui::spreadChart(w)->frame().findShape(u"Shape2"_s, 5 + extra - 1)->visible);
}

void TestSingleExamWindow::looksRight()
{
    // Runs at real size with the program font for 5 and for 66 students, so both layouts are
    // measured.
    for (int extra : {0, 61}) {
        School s(extra);
        ProgramFontScope font;
        WindowHarness h(s.school, on(true));
        SingleExamWindow *w = openWindow(h);
        chooseExam(w, u"25-26(上)期中成绩"_s);
        clickCell(ui::scoreGrid(w), 1, 2);
        // Lets pending layout and resize events run before the widget sizes are read.
        QApplication::processEvents();
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->isVisible())
                QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
        for (QComboBox *c : w->findChildren<QComboBox *>())
            QVERIFY2(c->height() >= c->minimumSizeHint().height() - 4, qPrintable(c->objectName()));
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->isVisible())
                QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->text()));
        saveShot(w->grab().toImage(), u"single_exam_%1"_s.arg(5 + extra));
    }
}

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestSingleExamWindow)
#include "tst_single_exam_window.moc"
