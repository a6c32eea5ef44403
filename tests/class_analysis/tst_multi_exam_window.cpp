// 单科多次成绩横向分析 driven through its controls on a school whose day is
// 15 October 2025 (初二年级组 is the cohort 2024, 三班 the class 202403).
#include "class_analysis/multi_exam_window.h"
#include "class_analysis/subject_trend_charts.h"
#include "fixtures/busy_timeout_scope.h"
#include "fixtures/chart_elements.h"
#include "fixtures/paint_counter.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "kit/window_names.h"
#include "widgets/chart_surface.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
using namespace Qt::StringLiterals;
namespace ui = tessaly::test::multi_exam;

namespace {

// The school section every exam column and student below is added under, passed again to each
// setScore call.
const QString kJunior = u"初中"_s;
const QString kGrade = u"初二年级组"_s;
const QString kClass = u"三班"_s;
const QString kEmptyClass = u"四班"_s;   // a subject, no students
const QString kMidTerm = u"Z25S语文250915"_s;   // 张三 90, 李四 0, 王五 none
const QString kQuiz = u"C一单元语文251001"_s;    // nobody: not listed
const QString kFinal = u"M25X语文260628"_s;     // 张三 100, 李四 60, 王五 80
const QString kQuiz2 = u"C二单元语文251101"_s;   // 张三 70, 王五 75
// The harness clock for every test; on() hands it to each WindowHarness.
const QDate kToday(2025, 10, 15);
// The names the exam list shows for kMidTerm, kFinal and kQuiz2, in that order; kListed[0] is the
// mid-term and kListed[1] the final, which is how ticksRecount and drawsBothCharts pick them.
const QStringList kListed{u"25-26(上)期中成绩"_s, u"25-26(下)期末成绩"_s, u"二单元语文成绩"_s};

// Builds the whole fixture database in its constructor and closes the connection at the end, so
// every harness opens the same finished file.
struct School {
    TestSchool school;
    // `quizzes` more scored quizzes of 语文, after the three above.
    explicit School(int quizzes = 0)
    {
        school.addGradeGroup(kGrade);
        // 初三年级组 has no class at all, which is why switching to it in choicesAboveClearTheExams
        // shows exactly one message.
        school.addGradeGroup(u"初三年级组"_s);
        // The 实验 tag and head teacher 王芳 are what the class title shows, as "(实验)" and "班主任:王芳".
        school.addClass(kGrade, kClass, u"王芳"_s, u"w1"_s, u"实验"_s);
        school.addClass(kGrade, kEmptyClass, u"钱红"_s, u"q1"_s);
        school.addTeaching(kGrade, kClass, u"语文"_s, u"李明"_s, u"l1"_s);
        // 数学 gives the subject combo its second item; its exam column is never scored.
        school.addTeaching(kGrade, kClass, u"数学"_s, u"赵刚"_s);
        // Giving kEmptyClass a 语文 teaching lets chooseSubject reach the subject step for a class
        // with no students.
        school.addTeaching(kGrade, kEmptyClass, u"语文"_s, u"李明"_s, u"l1"_s);
        // The 数学 column sits among the 语文 ones, yet the exam list only ever shows 语文 exams; kQuiz
        // is added but never scored, so it is skipped.
        for (const QString &c : {kMidTerm, u"Z25S数学250915"_s, kQuiz, kFinal, kQuiz2})
            school.addExamColumn(kJunior, c);
        // Students are added out of id order (王五 before 李四), while the student combo lists them by
        // id; 孙八's id does not start with 202403, so the class list stays at three.
        const int zhang = school.addStudent(kJunior, u"20240301"_s, u"张三"_s);
        const int wang = school.addStudent(kJunior, u"20240303"_s, u"王五"_s);
        const int li = school.addStudent(kJunior, u"20240302"_s, u"李四"_s);
        school.addStudent(kJunior, u"20240501"_s, u"孙八"_s);
        school.setScore(kJunior, zhang, kMidTerm, 90);
        // A stored 0 is a real score: the mid-term average is (90 + 0) / 2 = 45 over 2
        // participants.
        school.setScore(kJunior, li, kMidTerm, 0);
        school.setScore(kJunior, zhang, kFinal, 100);
        school.setScore(kJunior, li, kFinal, 60);
        school.setScore(kJunior, wang, kFinal, 80);
        school.setScore(kJunior, zhang, kQuiz2, 70);
        school.setScore(kJunior, wang, kQuiz2, 75);
        // Each extra quiz gets a name built from i and 1000 + i and a score for 张三 alone (50 to
        // 99), so it has a participant and is listed: 58 extra make 61 exams, 57 make 60.
        for (int i = 0; i < quizzes; ++i) {
            const QString column = u"C第%1语文25%2"_s.arg(i).arg(1000 + i);
            school.addExamColumn(kJunior, column);
            school.setScore(kJunior, zhang, column, 50 + i % 50);
        }
        school.closeDb();
    }
};

// Windows stay hidden; realSize is asked for only by looksRight, which measures the real geometry.
WindowHarness::Options on(bool realSize = false)
{
    return {.shown = false, .today = kToday, .realSize = realSize};
}

// Opens the window straight by its name, without the menu or toolbar route that
// opensFromMenuAndToolbar covers.
MultiExamWindow *openWindow(WindowHarness &h)
{
    return h.open<MultiExamWindow>(kMultiExamWindow);
}

// The three choices must come in this order, because each one fills the next combo; with
// kEmptyClass the subject loads but no student or exam.
void chooseSubject(MultiExamWindow *w, const QString &className = kClass)
{
    choose(ui::gradeGroupCombo(w), kGrade);
    choose(ui::classCombo(w), className);
    choose(ui::subjectCombo(w), u"语文"_s);
}

// Counts visible elements of one control array over an inclusive index range: the class chart's
// nodes are Label1 65..129, the student chart's points Label1 0..64.
int visibleLabels(chart::ChartSurface *s, const char *array, int first, int last)
{
    int n = 0;
    for (int i = first; i <= last; ++i)
        n += label(s, array, i).visible ? 1 : 0;
    return n;
}

// Sets each item's state in code rather than by a click; the tests that follow still expect the
// window to see the change, as the kNoExamChosen check in studentChartLimits shows.
void untickAll(QListWidget *list)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(Qt::Unchecked);
}

} // namespace

class TestMultiExamWindow : public QObject {
    Q_OBJECT
private slots:
    void opensFromMenuAndToolbar();
    void cascadeLoadsTheSubject();
    void ticksRecount();
    void lockedReadIsReported();
    void choicesAboveClearTheExams_data();
    void choicesAboveClearTheExams();
    void drawsBothCharts();
    void classChartLimits_data();
    void classChartLimits();
    void studentChartLimits();
    void looksRight();
};

void TestMultiExamWindow::opensFromMenuAndToolbar()
{
    School s;
    // Each action gets a fresh harness, so both routes are checked against a window in its first
    // state.
    for (const QString &action : {u"DUOCIFENXI"_s, u"单科多次成绩分析"_s}) {
        WindowHarness h(s.school, on());
        h.trigger(action);
        auto *w = h.openWindow<MultiExamWindow>(kMultiExamWindow);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), u"单科多次成绩横向分析"_s);
        QCOMPARE(itemTexts(ui::gradeGroupCombo(w)), (QStringList{kGrade, u"初三年级组"_s}));
        // No grade group is preselected, so nothing below it is loaded yet.
        QCOMPARE(ui::gradeGroupCombo(w)->currentIndex(), -1);
        QCOMPARE(ui::examCountLabel(w)->text(), u"(分析0次考试情况)"_s);
        QCOMPARE(ui::titleLabel(w)->text(), u"单 科 多 次 成 绩 分 析"_s);
        QVERIFY(!ui::classTrendChart(w)->isEnabled());
        // The class chart as designed: its 65 nodes at Top 1155, none shown before a curve is drawn.
        QCOMPARE(visibleLabels(ui::classTrendChart(w), "Label1", 65, 129), 0);
        // Before anything is drawn, all 65 nodes are hidden and keep their designed places and
        // tooltip.
        QCOMPARE(label(ui::classTrendChart(w), "Label1", 129).left, 8040);
        QCOMPARE(label(ui::classTrendChart(w), "Label1", 65).toolTip, u"还没分析内容"_s);
        QVERIFY(h.responder.shown().isEmpty());
    }
}

void TestMultiExamWindow::cascadeLoadsTheSubject()
{
    School s;
    WindowHarness h(s.school, on());
    // The sign-in is set to the head teacher, while the subject teacher is 李明, to show that
    // choosing the subject leaves session().denglu unchanged.
    h.session().denglu = u"王芳"_s;
    MultiExamWindow *w = openWindow(h);
    choose(ui::gradeGroupCombo(w), kGrade);
    QCOMPARE(itemTexts(ui::classCombo(w)), (QStringList{kClass, kEmptyClass}));
    // With only a grade chosen, the title is the grade group's name.
    QCOMPARE(ui::titleLabel(w)->text(), kGrade);
    choose(ui::classCombo(w), kClass);
    QCOMPARE(ui::titleLabel(w)->text(), u"分析初二三班(实验)成绩 班主任:王芳"_s);
    QCOMPARE(itemTexts(ui::subjectCombo(w)), (QStringList{u"语文"_s, u"数学"_s}));
    choose(ui::subjectCombo(w), u"语文"_s);
    QCOMPARE(ui::titleLabel(w)->text(), u"分析初二三班(实验)语文成绩 任课教师:李明"_s);
    QCOMPARE(h.session().denglu, u"王芳"_s);   // the sign-in is left alone
    // The student combo lists "id name" in id order, whatever order the students were added in.
    QCOMPARE(itemTexts(ui::studentCombo(w)), (QStringList{u"20240301 张三"_s, u"20240302 李四"_s, u"20240303 王五"_s}));
    QCOMPARE(ui::studentCountLabel(w)->text(), u"初二三班全体学生例表3人"_s);
    QVERIFY(ui::classTrendChart(w)->isEnabled());
    // The quiz nobody sat is skipped; the matrix columns follow the list.
    QCOMPARE(itemTexts(ui::examList(w)), kListed);
    QCOMPARE(ticked(ui::examList(w)), kListed);
    // exams holds the column names in the list's order; the unscored kQuiz is absent, so the
    // matrix has three columns.
    QCOMPARE(w->scores().exams, (QStringList{kMidTerm, kFinal, kQuiz2}));
    const analysis::ScoreMatrix &m = w->scores().matrix;
    // Matrix rows follow the combo (张三, 李四, 王五): 李四's stored 0 reads as 0.0, 王五's missing mid-term
    // as -1.0.
    QCOMPARE(m.score(1, 0), 0.0f);
    QCOMPARE(m.score(2, 0), -1.0f);
    // Averages count participants only: exam 0 is (90 + 0) / 2 = 45 with 2 taking part, exam 2 is
    // (70 + 75) / 2 = 72.5; the -1 is left out.
    QCOMPARE(m.average(0), 45.0f);
    QCOMPARE(m.participants(0), 2);
    QCOMPARE(m.average(2), 72.5f);
    QCOMPARE(ui::examCountLabel(w)->text(), u"(分析3次考试情况)"_s);
    QCOMPARE(w->selectedExamCount(), 3);
    QVERIFY(h.responder.shown().isEmpty());
}

void TestMultiExamWindow::ticksRecount()
{
    School s;
    WindowHarness h(s.school, on());
    MultiExamWindow *w = openWindow(h);
    chooseSubject(w);
    // Unticking the final drops both the label and selectedExamCount to 2; ticking it again brings
    // back 3.
    tick(ui::examList(w), kListed[1], false);
    QCOMPARE(ui::examCountLabel(w)->text(), u"(分析2次考试情况)"_s);
    QCOMPARE(w->selectedExamCount(), 2);
    tick(ui::examList(w), kListed[1], true);
    QCOMPARE(ui::examCountLabel(w)->text(), u"(分析3次考试情况)"_s);
    QCOMPARE(w->selectedExamCount(), 3);
}

void TestMultiExamWindow::lockedReadIsReported()
{
    const BusyTimeoutScope failFast(50);   // the lock is held throughout: fail fast
    School s;
    WindowHarness h(s.school, on());
    MultiExamWindow *w = openWindow(h);
    choose(ui::gradeGroupCombo(w), kGrade);
    choose(ui::classCombo(w), kClass);
    // The exclusive lock is taken only after grade and class have been read, so only the subject
    // step meets the lock.
    db::Connection other(s.school.dbPath());
    QVERIFY(other.exec(u"begin exclusive"_s));
    choose(ui::subjectCombo(w), u"语文"_s);
    QVERIFY(other.exec(u"rollback"_s));
    QCOMPARE(h.responder.shown().size(), 1);
    QCOMPARE(h.responder.last().text, u"数据错误事件命中错误：数据库正被其他用户使用，暂时不能读写，请稍后再试。"_s);
    // The failed read leaves both the student combo and the exam list empty.
    QCOMPARE(ui::studentCombo(w)->count(), 0);
    QCOMPARE(ui::examList(w)->count(), 0);
    // Released, the same choice reads.
    choose(ui::subjectCombo(w), u"语文"_s);
    QCOMPARE(itemTexts(ui::examList(w)), kListed);
}

void TestMultiExamWindow::choicesAboveClearTheExams_data()
{
    QTest::addColumn<int>("step");
    // step picks which choice changes after analysing: a grade group without classes, a class
    // switch on its own, or a full choice of the empty class.
    QTest::newRow("grade group") << 0;
    QTest::newRow("class") << 1;
    QTest::newRow("class without students") << 2;
}

void TestMultiExamWindow::choicesAboveClearTheExams()
{
    QFETCH(int, step);
    School s;
    WindowHarness h(s.school, on());
    MultiExamWindow *w = openWindow(h);
    chooseSubject(w);
    // Analysing first puts a visible node on the chart, so the later clearing can be seen.
    ui::analyseButton(w)->click();
    QVERIFY(label(ui::classTrendChart(w), "Label1", 65).visible);
    if (step == 0)
        choose(ui::gradeGroupCombo(w), u"初三年级组"_s);
    else if (step == 1)
        choose(ui::classCombo(w), kEmptyClass);
    else
        chooseSubject(w, kEmptyClass);
    QCOMPARE(ui::examList(w)->count(), 0);
    QCOMPARE(ui::studentCombo(w)->count(), 0);
    QCOMPARE(ui::examCountLabel(w)->text(), u"(分析0次考试情况)"_s);
    QCOMPARE(w->selectedExamCount(), 0);
    QCOMPARE(w->scores().matrix.students(), 0);
    QVERIFY(w->scores().exams.isEmpty());
    QCOMPARE(h.responder.shown().size(), step == 0 ? 1 : 0);   // 初三 has no class
    h.responder.clear();
    // The chart shows nothing of the class before; a new drawing finds nothing chosen.
    QVERIFY(!label(ui::classTrendChart(w), "Label1", 65).visible);
    // The cleared node returns to the top given by designClassTrendChart.
    QCOMPARE(label(ui::classTrendChart(w), "Label1", 65).top,
             analysis::designClassTrendChart().findLabel(u"Label1"_s, 65)->top);
    ui::analyseButton(w)->click();
    // With the exams cleared, a new analysis reports kNoExamChosen.
    QCOMPARE(h.responder.last().text, analysis::kNoExamChosen);
}

void TestMultiExamWindow::drawsBothCharts()
{
    School s;
    WindowHarness h(s.school, on());
    MultiExamWindow *w = openWindow(h);
    chooseSubject(w);
    // With the mid-term unticked only two nodes are drawn: 65 for the final and 66 for the second
    // quiz.
    tick(ui::examList(w), kListed[0], false);
    ui::analyseButton(w)->click();
    QVERIFY(h.responder.shown().isEmpty());
    QCOMPARE(visibleLabels(ui::classTrendChart(w), "Label1", 65, 129), 2);
    // The final's average is (100 + 60 + 80) / 3 = 80.00 over 3 participants; the quiz's is (70 +
    // 75) / 2 = 72.50 over 2.
    QCOMPARE(label(ui::classTrendChart(w), "Label1", 65).toolTip, u"25-26(下)期末成绩 平均分(80.00) 3人参考"_s);
    QCOMPARE(label(ui::classTrendChart(w), "Label1", 66).left, 7440 - 50);
    QCOMPARE(label(ui::classTrendChart(w), "Label1", 66).toolTip, u"二单元语文成绩 平均分(72.50) 2人参考"_s);

    // Choosing 李四 draws him; he sat the final but not the second quiz.
    tick(ui::examList(w), kListed[0], true);
    choose(ui::studentCombo(w), u"20240302 李四"_s);
    QVERIFY(h.responder.shown().isEmpty());
    QCOMPARE(label(ui::studentTrendChart(w), "Label7", 11).caption, u"李四"_s);
    // 李四 has two points, his 0 in the mid-term and his 60 in the final; point 2, for the second
    // quiz, stays hidden.
    QCOMPARE(visibleLabels(ui::studentTrendChart(w), "Label1", 0, 64), 2);
    QCOMPARE(label(ui::studentTrendChart(w), "Label1", 1).toolTip,
             u"25-26(下)期末成绩:平均分(80.00) 3人参考 本生得分(60) 排第(3)名"_s);
    QVERIFY(!label(ui::studentTrendChart(w), "Label1", 2).visible);
    // The button draws the student shown in the box.
    choose(ui::studentCombo(w), u"20240301 张三"_s);
    QCOMPARE(label(ui::studentTrendChart(w), "Label7", 11).caption, u"张三"_s);
    ui::studentButton(w)->click();
    QVERIFY(h.responder.shown().isEmpty());
    // 张三 sat all three ticked exams, so three points are shown.
    QCOMPARE(visibleLabels(ui::studentTrendChart(w), "Label1", 0, 64), 3);
}

void TestMultiExamWindow::classChartLimits_data()
{
    QTest::addColumn<int>("quizzes");
    QTest::addColumn<int>("ticks");   // -1: all
    QTest::addColumn<QString>("message");
    // 0 and 1 ticks are refused; the last two rows bracket the chart's 60-exam limit: 3 + 58 = 61
    // is refused, 3 + 57 = 60 is drawn.
    QTest::newRow("none") << 0 << 0 << analysis::kNoExamChosen;
    QTest::newRow("one") << 0 << 1 << analysis::kOneExamRefused;
    QTest::newRow("61") << 58 << -1 << analysis::kTooManyExams;
    QTest::newRow("60 draws") << 57 << -1 << QString();
}

void TestMultiExamWindow::classChartLimits()
{
    QFETCH(int, quizzes);
    QFETCH(int, ticks);
    QFETCH(QString, message);
    School s(quizzes);
    WindowHarness h(s.school, on());
    MultiExamWindow *w = openWindow(h);
    chooseSubject(w);
    QCOMPARE(ui::examList(w)->count(), 3 + quizzes);
    // With ticks -1 every exam stays ticked as loaded; otherwise only the first `ticks` items are
    // ticked.
    if (ticks >= 0) {
        untickAll(ui::examList(w));
        for (int i = 0; i < ticks; ++i)
            ui::examList(w)->item(i)->setCheckState(Qt::Checked);
    }
    ui::analyseButton(w)->click();
    if (message.isEmpty()) {
        QVERIFY(h.responder.shown().isEmpty());
        // Sixty exams fill nodes 65..124, and all twelve Label4 elements are shown.
        QCOMPARE(visibleLabels(ui::classTrendChart(w), "Label1", 65, 129), 60);
        QCOMPARE(visibleLabels(ui::classTrendChart(w), "Label4", 1, 12), 12);
        return;
    }
    QCOMPARE(h.responder.shown().size(), 1);
    QCOMPARE(h.responder.last().text, message);
    // A refusal is an information message titled 提示……, never a question.
    QCOMPARE(h.responder.last().title, u"提示……"_s);
    QVERIFY(!h.responder.last().isQuestion);
    // Refused: the chart as designed, no curve shown.
    QCOMPARE(label(ui::classTrendChart(w), "Label1", 65).top, 1155);
    QCOMPARE(visibleLabels(ui::classTrendChart(w), "Label1", 65, 129), 0);
}

void TestMultiExamWindow::studentChartLimits()
{
    // All 61 exams are ticked on loading, so choosing a student meets kTooManyExams.
    School s(58);
    WindowHarness h(s.school, on());
    MultiExamWindow *w = openWindow(h);
    chooseSubject(w);
    // No student: nothing chosen, or a typed text.
    ui::studentButton(w)->click();
    QCOMPARE(h.responder.last().text, analysis::kNoStudentChosen);
    QCOMPARE(h.responder.last().title, u"提示……"_s);
    choose(ui::studentCombo(w), u"20240301 张三"_s);
    QCOMPARE(h.responder.last().text, analysis::kTooManyExams);
    // Typed text that matches no item counts as no student chosen.
    ui::studentCombo(w)->lineEdit()->setText(u"张三"_s);
    ui::studentButton(w)->click();
    QCOMPARE(h.responder.last().text, analysis::kNoStudentChosen);
    untickAll(ui::examList(w));
    choose(ui::studentCombo(w), u"20240301 张三"_s);
    QCOMPARE(h.responder.last().text, analysis::kNoExamChosen);
    // Four messages so far: two kNoStudentChosen, one kTooManyExams and one kNoExamChosen.
    QCOMPARE(h.responder.shown().size(), 4);
    QCOMPARE(label(ui::studentTrendChart(w), "Label7", 11).caption, u"显示学生名"_s);   // nothing drawn

    // One exam: a question; No leaves the chart, Yes draws the one point.
    ui::examList(w)->item(1)->setCheckState(Qt::Checked);
    h.responder.answer(false);
    ui::studentButton(w)->click();
    QVERIFY(h.responder.last().isQuestion);
    QCOMPARE(h.responder.last().text, analysis::kOneExamQuestion);
    QCOMPARE(h.responder.last().title, u"提示……"_s);
    QCOMPARE(label(ui::studentTrendChart(w), "Label7", 11).caption, u"显示学生名"_s);
    h.responder.answer(true);
    ui::studentButton(w)->click();
    // Six messages: the four above and two questions.
    QCOMPARE(h.responder.shown().size(), 6);
    QCOMPARE(label(ui::studentTrendChart(w), "Label7", 11).caption, u"张三"_s);
    QCOMPARE(visibleLabels(ui::studentTrendChart(w), "Label1", 0, 64), 1);
    // The one point is the final, the only ticked exam; its tooltip starts with the exam's
    // 12-character list name.
    QCOMPARE(label(ui::studentTrendChart(w), "Label1", 0).toolTip.left(12), u"25-26(下)期末成绩"_s);

    // Choosing the subject again asks for a student; the chart is drawn again only
    // when that changes its caption.
    w->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->window()));
    QCoreApplication::processEvents();
    test::PaintCounter paints;
    // Choosing the subject again reloads it and resets the caption to 显示学生名, which repaints the
    // chart.
    choose(ui::subjectCombo(w), u"语文"_s);
    QCoreApplication::processEvents();
    QCOMPARE(label(ui::studentTrendChart(w), "Label7", 11).caption, u"显示学生名"_s);
    const int drawn = paints.count(ui::studentTrendChart(w));
    QVERIFY(drawn > 0);
    // The same choice once more leaves the caption as it is, so no further paint may occur.
    choose(ui::subjectCombo(w), u"语文"_s);
    QCoreApplication::processEvents();
    QCOMPARE(paints.count(ui::studentTrendChart(w)), drawn);
}

void TestMultiExamWindow::looksRight()
{
    // Twelve extra quizzes fill the exam list for the size checks; on(true) gives the window its
    // real size.
    School s(12);
    ProgramFontScope font;
    WindowHarness h(s.school, on(true));
    MultiExamWindow *w = openWindow(h);
    // The first shot shows the window before any choice.
    saveShot(w->grab().toImage(), u"multi_exam_loaded"_s);
    chooseSubject(w);
    ui::analyseButton(w)->click();
    choose(ui::studentCombo(w), u"20240303 王五"_s);
    QApplication::processEvents();
    // Every visible button must be at least as wide as its size hint, with its text naming the
    // failure.
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->isVisible())
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
    for (QComboBox *c : w->findChildren<QComboBox *>())
        QVERIFY2(c->height() >= c->minimumSizeHint().height() - 4, qPrintable(c->objectName()));
    for (QLabel *l : w->findChildren<QLabel *>()) {
        if (!l->isVisible())
            continue;
        // Wrapped labels must be tall enough for their width; the rest must be wide enough for
        // their text.
        if (l->wordWrap())
            QVERIFY2(l->height() >= l->heightForWidth(l->width()), qPrintable(l->text()));
        else
            QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->text()));
    }
    QVERIFY(ui::examList(w)->height() >= ui::examList(w)->minimumHeight());
    // The student frame and the student chart end on the same bottom edge.
    QCOMPARE(ui::studentFrame(w)->geometry().bottom(), ui::studentTrendChart(w)->geometry().bottom());
    QVERIFY(ui::bottomLabel(w)->geometry().bottom() < w->minimumHeight());
    saveShot(w->grab().toImage(), u"multi_exam"_s);
}

QTEST_MAIN(TestMultiExamWindow)
#include "tst_multi_exam_window.moc"
