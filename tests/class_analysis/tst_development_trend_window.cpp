// 学生发展趋势 driven through its controls on a school whose day is 15 October
// 2025 (初二年级组 is the cohort 2024, 三班 the class 202403).
#include "class_analysis/development_trend_chart.h"
#include "class_analysis/development_trend_window.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "kit/class_tree.h"
#include "kit/window_names.h"
#include "widgets/chart_surface.h"
#include "widgets/flex_grid.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
using namespace Qt::StringLiterals;
namespace ui = tessaly::test::development_trend;

namespace {

// Section name passed to every addExamColumn, addStudent and setScore call, and also the table
// name in the ID query in readsTheTableAsItIsNow.
const QString kJunior = u"初中"_s;
const QString kGrade = u"初二年级组"_s;
const QString kClass = u"三班"_s;
// The day the harness treats as today; on() hands it to every WindowHarness built here.
const QDate kToday(2025, 10, 15);

// Five exams: a mid-term of three subjects, two finals, a quiz nobody took and
// an entrance exam.
const QString kMidChinese = u"Z25S语文250915"_s;
// The three mid-term subject columns list as a single exam, 25-26上期中成绩, whose total sums a
// student's subjects, e.g. 张三: 100 + 100 + 50 = 250.
const QString kMidMaths = u"Z25S数学250915"_s;
const QString kMidEnglish = u"Z25S英语250915"_s;
const QString kFinal = u"M25S语文260115"_s;
const QString kQuiz = u"C一单元语文251001"_s;
const QString kEntrance = u"R语文240901"_s;
const QString kLaterFinal = u"M25X数学260628"_s;

// Builds the shared fixture: two grade groups, two classes, the exam columns and five students;
// oneExam keeps only the mid-term Chinese column and its four scores.
struct School {
    TestSchool school;
    explicit School(bool oneExam = false)
    {
        school.addGradeGroup(kGrade);
        // Gives the grade-group tree a node with no class under it, clicked in
        // gradeGroupNodesChangeNothing.
        school.addGradeGroup(u"初三年级组"_s);   // no classes
        school.addClass(kGrade, kClass, u"王芳"_s, u"w1"_s, u"实验"_s);
        school.addClass(kGrade, u"四班"_s, u"钱红"_s);
        // The order of columns added is not the list order: kMidEnglish comes after the quiz yet
        // still joins the mid-term exam in the list.
        const QStringList columns = oneExam ? QStringList{kMidChinese}
                                            : QStringList{kMidChinese, kMidMaths, kFinal, kQuiz, kMidEnglish,
                                                          kEntrance, kLaterFinal};
        for (const QString &c : columns)
            school.addExamColumn(kJunior, c);
        const int wang = school.addStudent(kJunior, u"20240303"_s, u"王五"_s);
        const int zhang = school.addStudent(kJunior, u"20240301"_s, u"张三"_s);
        const int li = school.addStudent(kJunior, u"20240302"_s, u"李四"_s);
        // Gets a rank row and a total row in the grid with every cell empty, used by
        // studentWithoutTotalsDrawsNothing.
        school.addStudent(kJunior, u"20240304"_s, u"赵六"_s);   // no score anywhere
        // 孙八's 学籍号 is outside 三班, and the expected class rows count only three mid-term takers, so
        // this 150 enters no average.
        const int other = school.addStudent(kJunior, u"20240401"_s, u"孙八"_s);
        school.setScore(kJunior, zhang, kMidChinese, 100);
        school.setScore(kJunior, li, kMidChinese, 90);
        school.setScore(kJunior, wang, kMidChinese, 120);
        school.setScore(kJunior, other, kMidChinese, 150);
        if (!oneExam) {
            school.setScore(kJunior, zhang, kMidMaths, 100);
            school.setScore(kJunior, zhang, kMidEnglish, 50);
            school.setScore(kJunior, li, kMidMaths, 80);
            school.setScore(kJunior, li, kMidEnglish, 80);
            school.setScore(kJunior, wang, kMidMaths, 120);   // two of three subjects
            // A zero total is still a total: 张三 gets 0.0 and rank 2 behind 王五's 88.5, and the
            // final's class average is (0 + 88.5) / 2 = 44.25.
            school.setScore(kJunior, zhang, kFinal, 0);
            school.setScore(kJunior, wang, kFinal, 88.5);
            // Two entrance totals 0.02 apart: both show as 178.7 and both rank 1, while the class
            // average, 178.73, uses the unrounded scores.
            school.setScore(kJunior, zhang, kEntrance, 178.74);
            school.setScore(kJunior, li, kEntrance, 178.72);
            school.setScore(kJunior, li, kLaterFinal, 60);
            school.setScore(kJunior, wang, kLaterFinal, 70);
        }
        // Closes the data once written; readsTheTableAsItIsNow writes more and closes again before
        // its next click.
        school.closeDb();
    }
};

// Windows stay hidden unless a test asks otherwise; realSize is true only in looksRight, where
// widths are compared with size hints.
WindowHarness::Options on(bool realSize = false)
{
    return {.shown = false, .today = kToday, .realSize = realSize};
}

DevelopmentTrendWindow *openWindow(WindowHarness &h)
{
    // Opens the student trend window by its registered name and returns it typed, so tests can
    // call analysedExams.
    return h.open<DevelopmentTrendWindow>(kStudentTrendWindow);
}

void loadClass(DevelopmentTrendWindow *w, const QString &className = kClass)
{
    // Loading a class is a click on its node under 初二年级组; a second call simply loads again, which
    // tests use to reread the table.
    clickTreeNode(ui::classTree(w), treeNode(ui::classTree(w), kGrade, className));
}

// 三班 of 初二年级组 in a section table of 70 quizzes, 第1次 to 第70次 (columns in
// that order); their column names, none when one could not be added.
QStringList seventyQuizzes(TestSchool &school)
{
    school.addGradeGroup(kGrade);
    school.addClass(kGrade, kClass, u"王芳"_s);
    // Columns are added one by one; the first that fails ends the loop with an empty list, so
    // callers check the size is 70 before going on.
    QStringList exams;
    for (int i = 1; i <= 70; ++i) {
        // The last two digits cycle through 01 to 28: i = 70 gives 70 % 28 + 1 = 15, i = 27 gives
        // 28 and i = 28 gives 01.
        exams << u"C第%1次语文2510%2"_s.arg(i).arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        if (!school.addExamColumn(kJunior, exams.last()))
            return {};
    }
    return exams;
}

// What the chart shows of its points: every marker, tick and segment shown.
QStringList chartPoints(const chart::ChartFrame &f)
{
    // One line per chart point, so two frames compare equal only when the same elements are
    // visible at the same places.
    QStringList out;
    for (int k = 0; k < analysis::kTrendPoints; ++k) {
        const chart::LabelElement *r = f.findLabel(u"Label1"_s, k);
        const chart::ShapeElement *t = f.findShape(u"Shape2"_s, k);
        const chart::LineElement *tick = f.findLine(u"Line3"_s, k);
        QString text = u"%1:"_s.arg(k);
        if (r->visible)
            text += u" rank %1,%2 %3"_s.arg(r->left).arg(r->top).arg(r->toolTip);
        if (t->visible)
            text += u" total %1,%2"_s.arg(t->left).arg(t->top);
        if (tick->visible)
            text += u" tick %1 %2"_s.arg(tick->x1).arg(tick->width);
        // Line4 and Line5 are looked up by name and checked for null before use, so a point
        // lacking either adds nothing for it.
        for (const char *segments : {"Line4", "Line5"}) {
            const chart::LineElement *s = f.findLine(QString::fromLatin1(segments), k);
            if (s && s->visible)
                text += u" %1 %2,%3-%4,%5"_s.arg(QString::fromLatin1(segments)).arg(s->x1).arg(s->y1)
                            .arg(s->x2).arg(s->y2);
        }
        out << text;
    }
    return out;
}

} // namespace

// Each slot builds its own school and harness, so no state passes from one test to the next.
class TestDevelopmentTrendWindow : public QObject {
    Q_OBJECT
private slots:
    void opensFromMenuAndToolbar();
    void loadsTheClassTotals();
    void readsTheTableAsItIsNow();
    void gradeGroupNodesChangeNothing();
    void ticksHideAndShowColumns();
    void examsOfOtherClassesUnticked();
    void newestSixtyExamsTicked();
    void classChoiceClearsTheChart();
    void eitherRowOfAStudentDrawsTheSameChart();
    void classRowsDrawAsAStudent();
    void studentWithoutTotalsDrawsNothing();
    void examCountChecks();
    void singleExamColumnDrawsNothing();
    void looksRight();
};

void TestDevelopmentTrendWindow::opensFromMenuAndToolbar()
{
    School s;
    // Both the toolbar action and the menu action are tried, each on a fresh harness, and each
    // must open the same empty window.
    for (const QString &action : {u"QUSHI"_s, u"发展趋势"_s}) {
        WindowHarness h(s.school, on());
        h.trigger(action);
        auto *w = h.openWindow<DevelopmentTrendWindow>(kStudentTrendWindow);
        QVERIFY(w);
        QCOMPARE(w->parentWidget()->pos(), QPoint(0, 0));   // top left corner
        QCOMPARE(ui::classTree(w)->topLevelItemCount(), 2);
        QCOMPARE(gridRow(ui::totalsGrid(w), 0),
                 (QStringList{u" 学  号"_s, u" 姓  名"_s, u"分数"_s, u"      考   试   名   称"_s}));
        QCOMPARE(ui::totalsGrid(w)->Rows(), 1);
        // Before any class is loaded the heading counts analysed exams; after a load it counts the
        // exams not analysed.
        QCOMPARE(ui::examListHeading(w)->text(), u"②需分析的考试(分析0次)"_s);
        QVERIFY(h.responder.shown().isEmpty());
        QTest::mouseClick(ui::closeButton(w), Qt::LeftButton);
        QTRY_VERIFY(!h.isOpen(kStudentTrendWindow));
    }
}

void TestDevelopmentTrendWindow::loadsTheClassTotals()
{
    School s;
    WindowHarness h(s.school, on());
    DevelopmentTrendWindow *w = openWindow(h);
    // Loading 四班 first checks that the second load replaces the grid rather than adding to it.
    loadClass(w, u"四班"_s);   // another class first: nothing of it remains
    loadClass(w);

    QCOMPARE(ui::titleLabel(w)->text(), u"初二三班(实验)班主任:王芳"_s);
    QCOMPARE(ui::classKeyLabel(w)->text(), ui::titleLabel(w)->text());
    QCOMPARE(itemTexts(ui::examList(w)), (QStringList{u"25-26上期中成绩"_s, u"25-26上期末成绩"_s,
                                                      u"一单元语文成绩"_s, u"入学成绩"_s, u"25-26下期末成绩"_s}));
    // The quiz nobody of the class took stays listed, unticked, its column hidden.
    QCOMPARE(ticked(ui::examList(w)), (QStringList{u"25-26上期中成绩"_s, u"25-26上期末成绩"_s, u"入学成绩"_s,
                                                   u"25-26下期末成绩"_s}));
    QCOMPARE(ui::examListHeading(w)->text(), u"②已有考试(不分析1次)"_s);
    // Four ticked exams: the five listed minus the quiz nobody in 三班 took.
    QCOMPARE(w->analysedExams(), 4);
    // Column 5 is the quiz (0 学号, 1 姓名, 2 分数, then one column per exam in list order).
    QCOMPARE(ui::totalsGrid(w)->ColWidth(5), 0);
    QCOMPARE(gridRow(ui::totalsGrid(w), 0), (QStringList{u" 学  号"_s, u" 姓  名"_s, u"分数"_s, u"25-26上期中"_s,
                                                         u"25-26上期末"_s, u"一单元语文"_s, u"入学"_s,
                                                         u"25-26下期末"_s}));
    // Rank row and total row per student in 学籍号 order, then the class rows.
    QCOMPARE(gridRows(ui::totalsGrid(w), 0, 7), (QStringList{
        u"20240301|张三|名次|1|2||1|"_s,
        u"20240301|张三|总分|250.0|0.0||178.7|"_s,
        u"20240302|李四|名次|1|||1|2"_s,
        u"20240302|李四|总分|250.0|||178.7|60.0"_s,
        u"20240303|王五|名次|3|1|||1"_s,
        u"20240303|王五|总分|240.0|88.5|||70.0"_s,
        u"20240304|赵六|名次|||||"_s,
        u"20240304|赵六|总分|||||"_s,
        u"  全班|平均分 |人数|3|2||2|2"_s,
        u"  全班|平均分 |分数|246.67|44.25||178.73|65.00"_s,
    }));
    // The three leading columns are fixed; the first exam column, 3, is shown with a width.
    QCOMPARE(ui::totalsGrid(w)->FixedCols(), 3);
    QVERIFY(ui::totalsGrid(w)->ColWidth(3) > 0);
    QVERIFY(h.responder.shown().isEmpty());
}

// A score changed and an exam added by another user since the last click show
// at the next click.
void TestDevelopmentTrendWindow::readsTheTableAsItIsNow()
{
    School s;
    WindowHarness h(s.school, on());
    DevelopmentTrendWindow *w = openWindow(h);
    loadClass(w);
    QCOMPARE(ui::examList(w)->count(), 5);

    const QString laterMid = u"Z25X语文260420"_s;
    // 张三's row ID, looked up because the fixture kept its IDs local to School's constructor.
    const int zhang = s.school.value(u"SELECT ID FROM 初中 WHERE 学籍号 = '20240301'"_s).toInt();
    QVERIFY(s.school.addExamColumn(kJunior, laterMid));
    QVERIFY(s.school.setScore(kJunior, zhang, laterMid, 95));
    QVERIFY(s.school.setScore(kJunior, zhang, kFinal, 10));
    s.school.closeDb();
    loadClass(w);
    // The new mid-term column was added last, so it is listed after 下期末 instead of being merged
    // with the existing mid-term.
    QCOMPARE(itemTexts(ui::examList(w)).mid(4), (QStringList{u"25-26下期末成绩"_s, u"25-26下期中成绩"_s}));
    QCOMPARE(gridRow(ui::totalsGrid(w), 0).mid(7), (QStringList{u"25-26下期末"_s, u"25-26下期中"_s}));
    // 张三's final is now 10.0 and still ranks 2 behind 王五's 88.5; the new exam gives him rank 1
    // with 95.0.
    QCOMPARE(gridRows(ui::totalsGrid(w), 0, 8).mid(0, 2), (QStringList{
        u"20240301|张三|名次|1|2||1||1"_s,
        u"20240301|张三|总分|250.0|10.0||178.7||95.0"_s,
    }));
}

void TestDevelopmentTrendWindow::gradeGroupNodesChangeNothing()
{
    School s;
    WindowHarness h(s.school, on());
    DevelopmentTrendWindow *w = openWindow(h);
    loadClass(w);
    // Snapshot of every cell before the group clicks, compared after each one.
    const QStringList grid = gridRows(ui::totalsGrid(w), 0, ui::totalsGrid(w)->Cols() - 1);
    const QString title = ui::titleLabel(w)->text();
    for (const QString &group : {kGrade, u"初三年级组"_s}) {
        clickTreeNode(ui::classTree(w), treeNode(ui::classTree(w), group));
        QCOMPARE(gridRows(ui::totalsGrid(w), 0, ui::totalsGrid(w)->Cols() - 1), grid);
        QCOMPARE(ui::titleLabel(w)->text(), title);
        QCOMPARE(ui::examList(w)->count(), 5);
    }
}

void TestDevelopmentTrendWindow::ticksHideAndShowColumns()
{
    School s;
    WindowHarness h(s.school, on());
    DevelopmentTrendWindow *w = openWindow(h);
    loadClass(w);
    // Widths of the 期末 and 入学 columns, kept to check that ticking again restores the same width.
    const QList<int> shown = {ui::totalsGrid(w)->ColWidth(4), ui::totalsGrid(w)->ColWidth(6)};
    QVERIFY(!shown.contains(0));
    QCOMPARE(ui::totalsGrid(w)->ColWidth(5), 0);   // the quiz nobody took
    tick(ui::examList(w), u"25-26上期末成绩"_s, false);
    tick(ui::examList(w), u"入学成绩"_s, false);
    // Three not analysed: the quiz plus the two just unticked; analysedExams drops from 4 to 2.
    QCOMPARE(ui::examListHeading(w)->text(), u"②已有考试(不分析3次)"_s);
    QCOMPARE(w->analysedExams(), 2);
    QCOMPARE(ui::totalsGrid(w)->ColWidth(4), 0);
    QCOMPARE(ui::totalsGrid(w)->ColWidth(6), 0);
    tick(ui::examList(w), u"入学成绩"_s);
    QCOMPARE(ui::totalsGrid(w)->ColWidth(6), shown[1]);
    QCOMPARE(ui::examListHeading(w)->text(), u"②已有考试(不分析2次)"_s);
    QCOMPARE(w->analysedExams(), 3);
    tick(ui::examList(w), u"一单元语文成绩"_s);
    // A ticked column is shown even when nobody in the class has a score in it.
    QVERIFY(ui::totalsGrid(w)->ColWidth(5) > 0);
    QCOMPARE(w->analysedExams(), 4);

    // A new class: ticked again as its scores have them, none current.
    ui::examList(w)->setCurrentRow(2);
    loadClass(w);
    // Reloading resets the ticks from the scores, so the quiz ticked above is unticked again and
    // its column hidden.
    QCOMPARE(w->analysedExams(), 4);
    QCOMPARE(ticked(ui::examList(w)).size(), 4);
    QCOMPARE(ui::examListHeading(w)->text(), u"②已有考试(不分析1次)"_s);
    QCOMPARE(ui::examList(w)->currentRow(), -1);
    QVERIFY(ui::examList(w)->selectedItems().isEmpty());
    QCOMPARE(ui::totalsGrid(w)->ColWidth(4), shown[0]);
    QCOMPARE(ui::totalsGrid(w)->ColWidth(5), 0);
    QCOMPARE(ui::totalsGrid(w)->ColWidth(6), shown[1]);
}

// A section table of 70 exams, the class with scores in 3: those 3 are ticked,
// so a chart is drawn at once instead of the refusal of more than 60.
void TestDevelopmentTrendWindow::examsOfOtherClassesUnticked()
{
    TestSchool school;
    const QStringList exams = seventyQuizzes(school);
    QCOMPARE(exams.size(), 70);
    const int zhang = school.addStudent(kJunior, u"20240301"_s, u"张三"_s);
    const int li = school.addStudent(kJunior, u"20240302"_s, u"李四"_s);
    // Indices 4, 30 and 69 are 第5次, 第31次 and 第70次; 张三 gets 84, 82 and 86, 李四 60 each.
    for (int i : {4, 30, 69}) {
        school.setScore(kJunior, zhang, exams[i], 80 + i % 7);
        school.setScore(kJunior, li, exams[i], 60);
    }
    school.closeDb();
    WindowHarness h(school, on());
    QWidget *w = h.open<QWidget>(kStudentTrendWindow);
    ClassTree *tree = ui::classTree(w);
    clickTreeNode(tree, treeNode(tree, kGrade, kClass));
    QListWidget *list = ui::examList(w);
    QCOMPARE(list->count(), 70);
    QCOMPARE(ticked(list), (QStringList{u"第5次语文成绩"_s, u"第31次语文成绩"_s, u"第70次语文成绩"_s}));
    // 67 = 70 listed minus 3 ticked.
    QCOMPARE(ui::examListHeading(w)->text(), u"②已有考试(不分析67次)"_s);
    FlexGrid *grid = ui::totalsGrid(w);
    QVERIFY(grid);
    // Lets pending layout run before the cell click.
    QApplication::processEvents();
    clickCell(grid, 1, 1);
    QVERIFY(h.responder.shown().isEmpty());
    const chart::ChartFrame &f = ui::trendChart(w)->frame();
    QCOMPARE(f.findLabel(u"Label7"_s, 11)->caption, u"张三"_s);
    // Three ticked exams give points 0 to 2; point 3 stays hidden.
    QVERIFY(f.findLabel(u"Label1"_s, 2)->visible);
    QVERIFY(!f.findLabel(u"Label1"_s, 3)->visible);
}

// A class with more exams than the chart draws: the newest 60 of those with a
// total are ticked, so a click draws at once; a 61st tick is refused.
void TestDevelopmentTrendWindow::newestSixtyExamsTicked()
{
    TestSchool school;
    const QStringList exams = seventyQuizzes(school);
    QCOMPARE(exams.size(), 70);
    const int zhang = school.addStudent(kJunior, u"20240301"_s, u"张三"_s);
    for (int i = 0; i < 70; ++i) {
        if (i != 65)   // an exam the class did not take is passed over
            school.setScore(kJunior, zhang, exams[i], 60 + i % 30);
    }
    school.closeDb();
    WindowHarness h(school, on());
    DevelopmentTrendWindow *w = openWindow(h);
    loadClass(w);
    QListWidget *list = ui::examList(w);
    QStringList newest;
    // 第10次 to 第70次 is 61 names; dropping 第66次, the exam at index 65 with no score, leaves 60.
    for (int i = 10; i <= 70; ++i) {
        if (i != 66)
            newest << u"第%1次语文成绩"_s.arg(i);
    }
    QCOMPARE(newest.size(), 60);
    QCOMPARE(ticked(list), newest);
    QCOMPARE(w->analysedExams(), 60);
    // Ten not analysed: 第1次 to 第9次 plus 第66次.
    QCOMPARE(ui::examListHeading(w)->text(), u"②已有考试(不分析10次)"_s);
    QCOMPARE(ui::totalsGrid(w)->ColWidth(3), 0);   // 第1次, unticked, hidden
    QApplication::processEvents();
    clickCell(ui::totalsGrid(w), 1, 1);
    QVERIFY(h.responder.shown().isEmpty());
    const chart::ChartFrame &f = ui::trendChart(w)->frame();
    QCOMPARE(f.findLabel(u"Label7"_s, 11)->caption, u"张三"_s);
    QVERIFY(f.findLabel(u"Label1"_s, 59)->visible);
    // Point 0 is the oldest ticked exam, 第10次, and point 59 the newest.
    QVERIFY(f.findLabel(u"Label1"_s, 0)->toolTip.startsWith(u"第10次语文成绩:"_s));

    // One more tick makes 61, and the next click is refused with a message instead of drawing.
    tick(list, u"第1次语文成绩"_s);
    QCOMPARE(w->analysedExams(), 61);
    clickCell(ui::totalsGrid(w), 1, 1);
    QCOMPARE(h.responder.texts(), QStringList{u"本程序最大分析次数不能超过60次考试。"_s});
    QCOMPARE(h.responder.last().title, u"提示……"_s);
}

// Another class's choice leaves nothing of the student drawn before.
void TestDevelopmentTrendWindow::classChoiceClearsTheChart()
{
    School s;
    WindowHarness h(s.school, on());
    DevelopmentTrendWindow *w = openWindow(h);
    loadClass(w);
    // Row 1 is 张三's rank row.
    clickCell(ui::totalsGrid(w), 1, 3);
    const chart::ChartFrame &f = ui::trendChart(w)->frame();
    QCOMPARE(f.findLabel(u"Label7"_s, 11)->caption, u"张三"_s);
    const chart::ChartFrame design = analysis::designDevelopmentChart();
    // A drawn chart must differ from the design frame for the comparison after 四班 to mean
    // anything.
    QVERIFY(chartPoints(f) != chartPoints(design));
    const QRect placed = ui::trendChart(w)->geometry();
    loadClass(w, u"四班"_s);
    // Loading another class puts the chart back to its design state, caption and points, without
    // moving it.
    QCOMPARE(f.findLabel(u"Label7"_s, 11)->caption, design.findLabel(u"Label7"_s, 11)->caption);
    QCOMPARE(chartPoints(f), chartPoints(design));
    QCOMPARE(ui::trendChart(w)->geometry(), placed);
    QVERIFY(h.responder.shown().isEmpty());
}

void TestDevelopmentTrendWindow::eitherRowOfAStudentDrawsTheSameChart()
{
    School s;
    WindowHarness h(s.school, on());
    DevelopmentTrendWindow *w = openWindow(h);
    loadClass(w);
    tick(ui::examList(w), u"一单元语文成绩"_s, false);
    // Rows come in pairs per student: 1 and 2 for 张三, 3 and 4 for 李四, 5 and 6 for 王五, 7 and 8 for
    // 赵六.
    clickCell(ui::totalsGrid(w), 4, 5);   // 李四's total row
    const chart::ChartFrame &f = ui::trendChart(w)->frame();
    const QStringList fromTotal = chartPoints(f);
    QCOMPARE(f.findLabel(u"Label7"_s, 11)->caption, u"李四"_s);
    clickCell(ui::totalsGrid(w), 1, 3);   // 张三's rank row: another chart
    QVERIFY(chartPoints(f) != fromTotal);
    clickCell(ui::totalsGrid(w), 3, 3);   // 李四's rank row
    QCOMPARE(chartPoints(f), fromTotal);

    // Four ticked exams: 期中, 期末 (no total), 入学, 下期末; D = 2360.
    const chart::LabelElement *first = f.findLabel(u"Label1"_s, 0);
    QCOMPARE(first->toolTip, u"25-26上期中成绩:总分平均(246.67) 3人参考 本生总分(250.0) 排第(1)名"_s);
    QCOMPARE(first->top, 1960 - 2 * 520);
    // Point 1 is 期末, where 李四 has no total, so it is hidden while the later points still draw.
    QVERIFY(!f.findLabel(u"Label1"_s, 1)->visible);
    QCOMPARE(f.findLabel(u"Label1"_s, 2)->toolTip,
             u"入学成绩:总分平均(178.73) 2人参考 本生总分(178.7) 排第(1)名"_s);
    QCOMPARE(f.findLabel(u"Label1"_s, 3)->left, 360 + 3 * 2360 - 50);
    // Only four exams are ticked, so point 4 is hidden.
    QVERIFY(!f.findLabel(u"Label1"_s, 4)->visible);
    QVERIFY(h.responder.shown().isEmpty());
}

void TestDevelopmentTrendWindow::classRowsDrawAsAStudent()
{
    School s;
    WindowHarness h(s.school, on());
    DevelopmentTrendWindow *w = openWindow(h);
    loadClass(w);
    // The grid has 11 rows: the header, four students times two and the two class rows, so
    // countRow is 9.
    const int countRow = ui::totalsGrid(w)->Rows() - 2;
    for (int row : {countRow, countRow + 1}) {
        clickCell(ui::totalsGrid(w), row, 4);
        const chart::ChartFrame &f = ui::trendChart(w)->frame();
        QCOMPARE(f.findLabel(u"Label7"_s, 11)->caption, u"平均分 "_s);
        // The quiz nobody took is no point: it is not ticked.
        for (int k : {0, 1, 2, 3}) {
            QVERIFY(f.findLabel(u"Label1"_s, k)->visible);
            // Both class rows give the same four points at the same heights, Label1 at 1960 and
            // Shape2 at 1130.
            QCOMPARE(f.findLabel(u"Label1"_s, k)->top, 1960);
            QCOMPARE(f.findShape(u"Shape2"_s, k)->top, 1130);
        }
        QVERIFY(!f.findLabel(u"Label1"_s, 4)->visible);
    }
}

void TestDevelopmentTrendWindow::studentWithoutTotalsDrawsNothing()
{
    School s;
    WindowHarness h(s.school, on());
    DevelopmentTrendWindow *w = openWindow(h);
    loadClass(w);
    clickCell(ui::totalsGrid(w), 1, 3);   // 张三 first
    clickCell(ui::totalsGrid(w), 8, 3);   // 赵六
    const chart::ChartFrame &f = ui::trendChart(w)->frame();
    // The caption follows the click even though 赵六 has no total, and every point of 张三 is hidden
    // again.
    QCOMPARE(f.findLabel(u"Label7"_s, 11)->caption, u"赵六"_s);
    for (int k = 0; k < analysis::kTrendPoints; ++k) {
        QVERIFY(!f.findLabel(u"Label1"_s, k)->visible);
        QVERIFY(!f.findShape(u"Shape2"_s, k)->visible);
        QVERIFY(!f.findLine(u"Line4"_s, k)->visible);
    }
    QVERIFY(h.responder.shown().isEmpty());
}

void TestDevelopmentTrendWindow::examCountChecks()
{
    School s;
    WindowHarness h(s.school, on());
    DevelopmentTrendWindow *w = openWindow(h);
    loadClass(w);
    const chart::ChartFrame &f = ui::trendChart(w)->frame();
    // Unticks every listed exam, leaving none to analyse.
    for (const QString &exam : itemTexts(ui::examList(w)))
        tick(ui::examList(w), exam, false);
    QApplication::processEvents();   // the grid lays out its narrower columns
    clickCell(ui::totalsGrid(w), 1, 2);
    // With nothing ticked the click gives a hint and draws nothing.
    QCOMPARE(h.responder.last().text, u"你还没有在(已有的考试)中选出哪些考试需要分析。"_s);
    QCOMPARE(h.responder.last().title, u"提示……"_s);
    QVERIFY(!f.findLabel(u"Label1"_s, 0)->visible);

    tick(ui::examList(w), u"入学成绩"_s);
    // The answer is set before the click that asks; declining leaves the chart's caption empty.
    h.responder.answer(false);
    clickCell(ui::totalsGrid(w), 1, 2);
    QVERIFY(h.responder.last().isQuestion);
    QCOMPARE(h.responder.last().text, u"只选择一次考试进行分析，是看不出什么结果的。继续吗？"_s);
    QCOMPARE(f.findLabel(u"Label7"_s, 11)->caption, QString());
    // Accepting draws the single exam as point 0, with no tick line for a point 1.
    h.responder.answer(true);
    clickCell(ui::totalsGrid(w), 1, 2);
    QCOMPARE(f.findLabel(u"Label7"_s, 11)->caption, u"张三"_s);
    QVERIFY(f.findLabel(u"Label1"_s, 0)->visible);
    QCOMPARE(f.findLabel(u"Label1"_s, 0)->toolTip,
             u"入学成绩:总分平均(178.73) 2人参考 本生总分(178.7) 排第(1)名"_s);
    QVERIFY(!f.findLine(u"Line3"_s, 1)->visible);
}

void TestDevelopmentTrendWindow::singleExamColumnDrawsNothing()
{
    School s(true);
    WindowHarness h(s.school, on());
    DevelopmentTrendWindow *w = openWindow(h);
    // A click on the header row before any class is loaded must neither draw nor show a message.
    clickCell(ui::totalsGrid(w), 0, 1);   // before any class: the header row only
    loadClass(w);
    // Three fixed columns plus the one mid-term exam.
    QCOMPARE(ui::totalsGrid(w)->Cols(), 4);
    clickCell(ui::totalsGrid(w), 1, 3);
    // One exam column draws nothing and shows no message, unlike a single ticked exam among
    // several, which asks first.
    QCOMPARE(ui::trendChart(w)->frame().findLabel(u"Label7"_s, 11)->caption, QString());
    QVERIFY(h.responder.shown().isEmpty());
}

void TestDevelopmentTrendWindow::looksRight()
{
    School s;
    ProgramFontScope font;
    // Real sizes, so widths compared with size hints below reflect the actual layout.
    WindowHarness h(s.school, on(true));
    DevelopmentTrendWindow *w = openWindow(h);
    loadClass(w);
    tick(ui::examList(w), u"一单元语文成绩"_s, false);
    clickCell(ui::totalsGrid(w), 4, 3);
    QApplication::processEvents();
    for (QPushButton *b : w->findChildren<QPushButton *>())
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
    for (QLabel *l : w->findChildren<QLabel *>())
        if (l->isVisible())
            QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->text()));
    // Saves a picture of the window after 李四's chart is drawn.
    saveShot(w->grab().toImage(), u"development_trend"_s);
}

// Builds the application and runs every private slot above in the order declared.
QTEST_MAIN(TestDevelopmentTrendWindow)
#include "tst_development_trend_window.moc"
