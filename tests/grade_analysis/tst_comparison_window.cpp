// 成绩对比分析 driven through its controls on a school whose day is
// 15 October 2025 (初一年级组 is the cohort 2025 of 初中).
#include "grade_analysis/comparison_window.h"
#include "grade_analysis/subject_statistics.h"
#include "fixtures/export_files.h"
#include "fixtures/paint_counter.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "kit/window_names.h"
#include "widgets/chart_surface.h"
#include "widgets/flex_grid.h"
#include "widgets/units.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
using namespace Qt::StringLiterals;
namespace ui = tessaly::test::comparison_window;

namespace {

// The tests expect kChinese and kMaths to be listed together as kMidTerm's 语文 and 数学, and kQuiz as
// 单元语文成绩 (see choosing).
const QString kJunior = u"初中"_s;
const QString kGroup = u"初一年级组"_s;
const QString kChinese = u"Z25S语文250915"_s;
const QString kMaths = u"Z25S数学250915"_s;
const QString kQuiz = u"C单元语文251001"_s;
const QString kMidTerm = u"25-26(上)期中成绩"_s;
const QDate kToday(2025, 10, 15);

// Builds three grade groups, with four classes in kGroup and two teachings there, plus exam
// columns and six scored students. It closes the database before any harness opens the school.
struct School {
    TestSchool school;
    School()
    {
        school.addGradeGroup(u"一年级组"_s);
        school.addGradeGroup(kGroup);
        school.addGradeGroup(u"高一年级组"_s);
        school.addClass(u"一年级组"_s, u"一班"_s);
        // Passing 王芳 and 实验 here makes this class's list item "一班 实验". The other classes show a
        // bare trailing space.
        school.addClass(kGroup, u"一班"_s, u"王芳"_s, {}, u"实验"_s);
        school.addClass(kGroup, u"二班"_s);
        school.addClass(kGroup, u"十一班"_s);
        school.addClass(kGroup, u"四班"_s);
        school.addClass(u"高一年级组"_s, u"一班"_s);
        school.addTeaching(kGroup, u"十一班"_s, u"语文"_s, u"周明"_s);
        // The apostrophe in this teacher's name has to reach the grid unchanged, as fill checks.
        school.addTeaching(kGroup, u"一班"_s, u"语文"_s, u"李'兰"_s);
        for (const QString &c : {kChinese, kMaths, kQuiz})
            school.addExamColumn(kJunior, c);
        // 高一年级组 lists this column as 25-26(下)期末成绩 even though no student is in its cohort.
        school.addExamColumn(u"高中"_s, u"M25X英语260628"_s);   // a cohort without students
        const struct {
            const char16_t *number;
            double chinese, maths;
        } scores[] = {{u"20250101", 90, 100.5}, {u"20250102", 70, 80}, {u"20250201", 60, 95},
                      {u"20250202", 59.5, 40}, {u"20251101", 88, 77}, {u"20240101", 10, 10}};
        for (const auto &s : scores) {
            const int id = school.addStudent(kJunior, QString::fromUtf16(s.number), u"生"_s);
            school.setScore(kJunior, id, kChinese, s.chinese);
            school.setScore(kJunior, id, kMaths, s.maths);
        }
        school.closeDb();
    }
};

// The window stays hidden and its day is fixed at kToday.
WindowHarness::Options on()
{
    return {.shown = false, .today = kToday};
}

// Returns the first exact match in the grade group tree, or nullptr when there is none.
QTreeWidgetItem *node(ComparisonWindow *w, const QString &name)
{
    const QList<QTreeWidgetItem *> found = ui::groupTree(w)->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// setCurrentItem does not emit QTreeWidget's itemClicked, so the handler a click would reach is
// called directly. If the item is missing, QVERIFY returns from this helper only, and the calling
// test keeps running.
void chooseGroup(ComparisonWindow *w, const QString &name)
{
    QTreeWidgetItem *item = node(w, name);
    QVERIFY(item);
    ui::groupTree(w)->setCurrentItem(item);
    w->groupNodeClicked(item);
}

// Requires exactly one item with this exact text. Class texts include their trailing part, as in
// "四班 ".
void select(QListWidget *list, const QString &text, bool on)
{
    const QList<QListWidgetItem *> items = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(items.size() == 1, qPrintable(text));
    items.first()->setSelected(on);
}

// Selected item texts, in list order.
QStringList selected(QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected())
            out << list->item(i)->text();
    }
    return out;
}

// 初一年级组, the mid-term, 四班 left out: 2 subjects × 3 classes.
ComparisonWindow *filled(WindowHarness &h)
{
    // One header row plus three class rows and a separator for each of two subjects gives the 9
    // grid rows that fill expects.
    auto *w = h.open<ComparisonWindow>(kComparisonWindow);
    chooseGroup(w, kGroup);
    choose(ui::examCombo(w), kMidTerm);
    select(ui::classList(w), u"四班 "_s, false);
    QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
    return w;
}

// The grade group's classes, last school year's mid-term (24-25(下)), all subjects.
ComparisonWindow *filledWithLastYearsMidTerm(WindowHarness &h, const QString &gradeGroup)
{
    // Keeps every class and subject selected. The exam is named by last year's school year.
    auto *w = h.open<ComparisonWindow>(kComparisonWindow);
    chooseGroup(w, gradeGroup);
    choose(ui::examCombo(w), u"24-25(下)期中成绩"_s);
    QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
    return w;
}

// Lists lay themselves out, then repaint.
void settle()
{
    // Three rounds of event processing let the lists lay out and then repaint before paints are
    // counted.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

QList<bool> framesShown(ComparisonWindow *w)
{
    QList<bool> out;
    // Whether each of the ten chart surfaces is showing.
    for (int d = 0; d < 10; ++d)
        out << !ui::chartSurface(w, d)->isHidden();
    return out;
}

} // namespace

class ComparisonWindowTest : public QObject {
    Q_OBJECT
private slots:
    // A statistics header's column is the narrowest, in steps of 2 pixels from
    // its own width, that holds the header in the header row's lines.
    void headerColumnIsTheNarrowestThatFits()
    {
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QFontMetrics fm(bold);
        const int lines = twipsToPixels(grades::kStatisticsHeaderHeight) - 4;
        const auto fits = [&](const QString &header, int width) {
            const QRect r = fm.boundingRect(QRect(0, 0, width - 9, 1000), Qt::TextWordWrap, header);
            return r.height() <= lines && r.width() <= width - 9;
        };
        for (const QString &header : {u"语文"_s, u"平均分"_s, u"及格人数及格率"_s, u"2025级初一年级期中考试语文平均分"_s}) {
            for (const int twips : {300, 600, 1200, 3000}) {
                const int start = twipsToPixels(twips);
                const int width = twipsToPixels(grades::fittedHeaderWidth(QApplication::font(), header, twips));
                QVERIFY2(width >= start && (width - start) % 2 == 0, qPrintable(header));
                QVERIFY2(width >= 200 || fits(header, width), qPrintable(header));
                QVERIFY2(width == start || !fits(header, width - 2), qPrintable(header));
            }
        }
    }

    // An empty grid has 2 rows and no grade group node has children. Choosing a group lists the
    // exams of its cohort (2025): the two kMidTerm columns are grouped as one exam, and kQuiz is
    // listed alone.
    void choosing()
    {
        School s;
        WindowHarness h(s.school, on());
        auto *w = h.open<ComparisonWindow>(kComparisonWindow);
        QCOMPARE(w->windowTitle(), u"年级组成绩对比分析"_s);
        QCOMPARE(ui::groupTree(w)->topLevelItemCount(), 3);
        QCOMPARE(node(w, kGroup)->childCount(), 0);
        QVERIFY(!ui::analyseButton(w)->isEnabled());
        QCOMPARE(ui::subjectCountCaption(w)->text(), u"(分析0个考试科目)"_s);

        // A grade group lists exactly its own classes.
        chooseGroup(w, u"一年级组"_s);
        QCOMPARE(itemTexts(ui::classList(w)), QStringList{u"一班 "_s});
        chooseGroup(w, kGroup);
        const QStringList classes{u"一班 实验"_s, u"二班 "_s, u"十一班 "_s, u"四班 "_s};
        QCOMPARE(itemTexts(ui::classList(w)), classes);
        QCOMPARE(selected(ui::classList(w)), classes);
        QCOMPARE(ui::classCaption(w)->text(), u"②选择(初一年级)可比较的班级"_s);
        QCOMPARE(ui::gridTitle(w)->text(), u"初一年级组各科成绩分析"_s);
        QCOMPARE(w->cohortYear(), 2025);
        QCOMPARE(itemTexts(ui::examCombo(w)), (QStringList{kMidTerm, u"单元语文成绩"_s}));
        QCOMPARE(ui::resultGrid(w)->Rows(), 2);

        choose(ui::examCombo(w), kMidTerm);
        QCOMPARE(itemTexts(ui::subjectList(w)), (QStringList{u"语文"_s, u"数学"_s}));
        // Every subject starts selected, which the caption shows as all subjects; after one is
        // deselected it counts 1.
        QCOMPARE(selected(ui::subjectList(w)), itemTexts(ui::subjectList(w)));
        QCOMPARE(w->subjectColumns(), (QStringList{kChinese, kMaths}));
        QCOMPARE(ui::subjectCountCaption(w)->text(), u"(分析全部科目)"_s);
        QCOMPARE(ui::gridTitle(w)->text(), kGroup + kMidTerm + u"分析"_s);
        select(ui::subjectList(w), u"数学"_s, false);
        QCOMPARE(ui::subjectCountCaption(w)->text(), u"(分析1科)"_s);
        choose(ui::examCombo(w), u"单元语文成绩"_s);
        QCOMPARE(itemTexts(ui::subjectList(w)), QStringList{u"单元语文"_s});

        // A cohort without students still lists its section's exams.
        chooseGroup(w, u"高一年级组"_s);
        // No message box may have appeared during any of these choices.
        QCOMPARE(itemTexts(ui::examCombo(w)), QStringList{u"25-26(下)期末成绩"_s});
        QVERIFY(h.responder.shown().isEmpty());
    }

    // A grade group's classes are chosen in one selection, not one by one.
    void classesChosenInOneSelection()
    {
        School s;
        WindowHarness h(s.school, on());
        auto *w = h.open<ComparisonWindow>(kComparisonWindow);
        QListWidget *classes = control<QListWidget>(w, "List2");
        chooseGroup(w, u"一年级组"_s);
        QSignalSpy changes(classes->selectionModel(), &QItemSelectionModel::selectionChanged);
        QSignalSpy told(classes, &QListWidget::itemSelectionChanged);
        chooseGroup(w, kGroup);
        int selections = 0;   // the old class's deselection aside
        for (const QList<QVariant> &change : std::as_const(changes))
            selections += change.at(0).value<QItemSelection>().isEmpty() ? 0 : 1;
        QCOMPARE(selections, 1);
        QCOMPARE(told.count(), 0);
        QCOMPARE(selected(classes), itemTexts(classes));
        QCOMPARE(classes->count(), 4);
    }

    // The checks run in order: exam first, then subjects, then classes. Each failure leaves the
    // grid at its 2 empty rows.
    void checks()
    {
        School s;
        WindowHarness h(s.school, on());
        auto *w = h.open<ComparisonWindow>(kComparisonWindow);
        QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
        QCOMPARE(h.responder.texts(), QStringList{u"请选择考试名称。"_s});
        QCOMPARE(h.responder.last().title, u"提示……"_s);
        QCOMPARE(ui::resultGrid(w)->Rows(), 2);

        chooseGroup(w, kGroup);
        choose(ui::examCombo(w), kMidTerm);
        select(ui::subjectList(w), u"语文"_s, false);
        select(ui::subjectList(w), u"数学"_s, false);
        h.responder.clear();
        QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
        QCOMPARE(h.responder.texts(), QStringList{u"请选择考试科目后,才能显示。"_s});
        select(ui::subjectList(w), u"语文"_s, true);
        for (int i = 0; i < ui::classList(w)->count(); ++i)
            ui::classList(w)->item(i)->setSelected(false);
        h.responder.clear();
        QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
        QCOMPARE(h.responder.texts(), QStringList{u"请选择分析班级后,才能显示。"_s});
        QVERIFY(!ui::analyseButton(w)->isEnabled());

        // Another grade group forgets the exam chosen for the last one.
        chooseGroup(w, u"一年级组"_s);
        h.responder.clear();
        QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
        QCOMPARE(h.responder.texts(), QStringList{u"请选择考试名称。"_s});
    }

    // In the 数学 一班 row, columns 7–12 are pass count, pass rate, excellent count, excellent rate,
    // highest and lowest. One of two students passed, which gives 50.0.
    void fill()
    {
        School s;
        WindowHarness h(s.school, on());
        ComparisonWindow *w = filled(h);
        QVERIFY(h.responder.shown().isEmpty());
        QCOMPARE(ui::resultGrid(w)->Rows(), 9);
        QCOMPARE(gridRows(ui::resultGrid(w), 0, 5),
                 (QStringList{u"语文|一班|李'兰|2|2|80.00"_s, u"语文|二班||2|2|59.75"_s, u"语文|十一班|周明|1|1|88.00"_s,
                              u"|||||"_s, u"数学|一班||2|2|90.25"_s, u"数学|二班||2|2|67.50"_s,
                              u"数学|十一班||1|1|77.00"_s, u"|||||"_s}));
        // 数学 of 一班 has 100.5: full mark 150, so 90.25 is one pass (100.5) and no excellent.
        QCOMPARE(gridRow(ui::resultGrid(w), 5).mid(7, 6),
                 (QStringList{u"1"_s, u"50.0"_s, u"0"_s, u"0.0"_s, u"100.5"_s, u"80.0"_s}));
        QVERIFY(ui::analyseButton(w)->isEnabled());

        // Any change of choice disables the charts until the next fill.
        select(ui::classList(w), u"二班 "_s, false);
        // The grid keeps its 9 rows; only the chart button is disabled.
        QVERIFY(!ui::analyseButton(w)->isEnabled());
        QCOMPARE(ui::resultGrid(w)->Rows(), 9);

        // A class without any student row: its row holds subject, class and teacher, then the note.
        select(ui::classList(w), u"四班 "_s, true);
        QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
        QCOMPARE(h.responder.texts(), QStringList{u"显示空内容的行,是因为本科本班没有成绩。"_s});
        QCOMPARE(h.responder.last().title, u"说明……"_s);
        QCOMPARE(gridRow(ui::resultGrid(w), 3).join(u'|'), u"语文|四班|"_s + QString(19, u'|'));
        QVERIFY(ui::analyseButton(w)->isEnabled());
    }

    // The caption names the exam whose figures the grid shows: another exam's
    // choice names it only once 导入数据 shows its figures.
    void captionNamesTheExamShown()
    {
        School s;
        WindowHarness h(s.school, on());
        ComparisonWindow *w = filled(h);
        const QString midTerm = kGroup + kMidTerm + u"分析"_s;
        QCOMPARE(ui::gridTitle(w)->text(), midTerm);
        choose(ui::examCombo(w), u"单元语文成绩"_s);
        QCOMPARE(ui::gridTitle(w)->text(), midTerm);
        QCOMPARE(ui::resultGrid(w)->TextMatrix(1, 0), u"语文"_s);
        QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
        QCOMPARE(ui::gridTitle(w)->text(), kGroup + u"单元语文成绩分析"_s);
        QCOMPARE(ui::resultGrid(w)->TextMatrix(1, 0), u"单元语文"_s);
        // A grade group's choice empties the grid: the exam chosen next names it.
        chooseGroup(w, kGroup);
        QCOMPARE(ui::gridTitle(w)->text(), kGroup + u"各科成绩分析"_s);
        choose(ui::examCombo(w), kMidTerm);
        QCOMPARE(ui::gridTitle(w)->text(), midTerm);
    }

    // A grade group chosen again empties a filled grid, and repaints an empty one
    // not at all; an exam created meanwhile is listed at the next choice.
    void groupChosenAgain()
    {
        School s;
        WindowHarness h(s.school, {.today = kToday});
        ComparisonWindow *w = filled(h);
        settle();
        QCOMPARE(ui::resultGrid(w)->Rows(), 9);
        chooseGroup(w, kGroup);
        QCOMPARE(ui::resultGrid(w)->Rows(), 2);
        QCOMPARE(gridRow(ui::resultGrid(w), 1).join(QString()), QString());
        settle();

        test::PaintCounter paints;
        chooseGroup(w, u"一年级组"_s);
        settle();
        QVERIFY(paints.count(ui::classList(w)->viewport()) > 0);
        QCOMPARE(paints.count(ui::resultGrid(w)->viewport()), 0);
        QVERIFY(!ui::analyseButton(w)->isEnabled());

        QVERIFY(s.school.addExamColumn(kJunior, u"Z25X英语260420"_s));
        chooseGroup(w, kGroup);
        QCOMPARE(itemTexts(ui::examCombo(w)), (QStringList{kMidTerm, u"单元语文成绩"_s, u"25-26(下)期中成绩"_s}));
    }

    // The grade group chosen again lists the classes listed already: the list
    // stays as it is, unpainted, with the classes the user chose, and the next
    // fill takes those. Another grade group and back lists them all chosen.
    void groupChosenAgainKeepsTheClassesChosen()
    {
        School s;
        WindowHarness h(s.school, {.today = kToday});
        ComparisonWindow *w = filled(h);
        const QStringList threeClasses{u"一班 实验"_s, u"二班 "_s, u"十一班 "_s};
        QCOMPARE(selected(ui::classList(w)), threeClasses);
        const QListWidgetItem *first = ui::classList(w)->item(0);
        settle();

        test::PaintCounter paints;
        chooseGroup(w, kGroup);
        settle();
        QCOMPARE(ui::classList(w)->item(0), first);
        QCOMPARE(paints.count(ui::classList(w)->viewport()), 0);
        QCOMPARE(selected(ui::classList(w)), threeClasses);
        QCOMPARE(ui::resultGrid(w)->Rows(), 2);
        QCOMPARE(ui::examCombo(w)->currentIndex(), -1);
        choose(ui::examCombo(w), kMidTerm);
        QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
        QCOMPARE(ui::resultGrid(w)->Rows(), 9);
        QCOMPARE(ui::resultGrid(w)->TextMatrix(3, 1), u"十一班"_s);

        chooseGroup(w, u"一年级组"_s);
        chooseGroup(w, kGroup);
        QCOMPARE(selected(ui::classList(w)), itemTexts(ui::classList(w)));
        QCOMPARE(ui::classList(w)->count(), 4);
    }

    // Last year's exam after the move up: today's 初二 一班 (cohort 2024) created it
    // in 初一 with 120, and last year's 初二 一班 (cohort 2023) has a row of 100 under
    // today's names. The class counts against its own 120: 及格 from 72, 优秀 from 96.
    void fullMarkOfLastYearsExam()
    {
        TestSchool school;
        const QString second = u"初二年级组"_s;
        const QString exam = u"Z24X数学250520"_s;
        school.addGradeGroup(second);
        school.addClass(second, u"一班"_s);
        school.addExamColumn(kJunior, exam);
        int seat = 0;
        for (const double score : {118.0, 100.0, 90.0, 80.0, 70.0, 65.0}) {
            const int id = school.addStudent(kJunior, u"202401%1"_s.arg(++seat, 2, 10, QLatin1Char('0')), u"生"_s);
            school.setScore(kJunior, id, exam, score);
        }
        QVERIFY(school.db().exec(
            uR"(INSERT INTO "初中考试结果" ("年级组","班级名","考试名","满分") VALUES (?,?,?,?),(?,?,?,?))"_s,
            {u"初一年级组"_s, u"一班"_s, exam, u"120"_s, second, u"一班"_s, exam, u"100"_s}));
        school.closeDb();
        WindowHarness h(school, on());
        ComparisonWindow *w = filledWithLastYearsMidTerm(h, second);
        QCOMPARE(gridRow(ui::resultGrid(w), 1).mid(grades::kStatPassCount, 4),
                 (QStringList{u"4"_s, u"66.7"_s, u"2"_s, u"33.3"_s}));
    }

    // Each class's row names the teacher who gave the exam, as the class's
    // registry row records; without one, the class's teacher now.
    void teacherWhoGaveTheExam()
    {
        TestSchool school;
        const QString second = u"初二年级组"_s;
        const QString exam = u"Z24X数学250520"_s;
        school.addGradeGroup(second);
        for (const QString &c : {u"一班"_s, u"二班"_s, u"三班"_s})
            school.addClass(second, c);
        school.addTeaching(second, u"一班"_s, u"数学"_s, u"周敏"_s);
        school.addTeaching(second, u"二班"_s, u"数学"_s, u"钱红"_s);
        school.addExamColumn(kJunior, exam);
        for (const QString &number : {u"20240101"_s, u"20240201"_s, u"20240301"_s})
            school.setScore(kJunior, school.addStudent(kJunior, number, u"生"_s), exam, 80);
        QVERIFY(school.db().exec(
            uR"(INSERT INTO "初中考试结果" ("年级组","班级名","考试名","任课教师","满分") VALUES (?,?,?,?,?),(?,?,?,?,?))"_s,
            {u"初一年级组"_s, u"一班"_s, exam, u"孙丽"_s, u"100"_s, u"初一年级组"_s, u"三班"_s, exam, u"赵刚"_s, u"100"_s}));
        school.closeDb();
        WindowHarness h(school, on());
        ComparisonWindow *w = filledWithLastYearsMidTerm(h, second);
        QCOMPARE(gridRows(ui::resultGrid(w), grades::kStatSubject, grades::kStatTeacher),
                 (QStringList{u"数学|一班|孙丽"_s, u"数学|二班|钱红"_s, u"数学|三班|赵刚"_s, u"||"_s}));
        QVERIFY(h.responder.shown().isEmpty());
    }

    // Renaming the students' table makes the next query fail. The message must start with an
    // 11-character prefix and carry more text after it. The window stays open with the grid reset,
    // charts disabled and the progress panel hidden.
    void queryFailure()
    {
        School s;
        WindowHarness h(s.school, on());
        ComparisonWindow *w = filled(h);
        QVERIFY(ui::analyseButton(w)->isEnabled());
        QVERIFY(s.school.db().exec(u"alter table \"初中\" rename to \"初中旧\""_s));
        s.school.closeDb();
        QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
        QCOMPARE(h.responder.shown().size(), 1);
        QVERIFY2(h.responder.last().text.startsWith(u"数据错误事件命中错误："_s), qPrintable(h.responder.last().text));
        QVERIFY(h.responder.last().text.size() > 11);
        QVERIFY(h.isOpen(kComparisonWindow));
        QVERIFY(!ui::analyseButton(w)->isEnabled());
        QVERIFY(ui::progressPanel(w)->isHidden());
        QCOMPARE(ui::resultGrid(w)->Rows(), 2);
    }

    // The two subjects fill two of the ten chart surfaces. The whole-class option draws a single
    // chart into surface 0, and going back to option 0 moves that frame to (840, 1680).
    void charts()
    {
        School s;
        WindowHarness h(s.school, {.shown = false, .today = kToday, .realSize = true});
        ComparisonWindow *w = filled(h);
        saveShot(w->grab().toImage(), u"comparison_grid"_s);

        QTest::mouseClick(ui::analyseButton(w), Qt::LeftButton);
        QVERIFY(w->chartViewShown());
        QVERIFY(ui::choiceFrame(w)->isHidden());
        QCOMPARE(ui::titleBox(w)->text(), u"    初一年级组25-26(上)期中成绩分析    "_s);
        QCOMPARE(ui::drawnAtLabel(w)->text(), u"制图时间:2025/10/15"_s);
        QVERIFY(ui::chartOption(w, 0)->isChecked());
        QCOMPARE(framesShown(w), (QList<bool>{true, true, false, false, false, false, false, false, false, false}));
        const chart::ChartFrame &first = ui::chartSurface(w, 0)->frame();
        QCOMPARE(first.caption, u"各班(语文)成绩对比分析图"_s);
        // (80 × 2 + 59.75 × 2 + 88) / 5 = 73.5
        QCOMPARE(first.findLabel(u"Label100"_s, 0)->caption, u"组平均分73.5"_s);
        QCOMPARE(first.findLabel(u"Label3"_s, 1)->toolTip,
                 u"平均分:80.00 参考人数:2 最高分:90.0 最低分:70.0 及格率:100.0%"_s);
        saveShot(w->grab().toImage(), u"comparison_charts"_s);

        QTest::mouseClick(ui::chartOption(w, 1), Qt::LeftButton);
        QCOMPARE(ui::chartSurface(w, 1)->frame().caption, u"学科(数学)任课教师成绩对比分析图"_s);
        saveShot(w->grab().toImage(), u"comparison_teachers"_s);
        QTest::mouseClick(ui::chartOption(w, 2), Qt::LeftButton);
        QCOMPARE(framesShown(w).count(true), 1);
        QCOMPARE(ui::chartSurface(w, 0)->frame().caption, u"各班(整体)成绩对比分析图"_s);
        saveShot(w->grab().toImage(), u"comparison_whole_classes"_s);
        QCOMPARE(ui::pageScroll(w)->value(), ui::pageScroll(w)->minimum());
        QTest::mouseClick(ui::chartOption(w, 0), Qt::LeftButton);
        QCOMPARE(ui::chartSurface(w, 0)->frame().left, 840);
        QCOMPARE(ui::chartSurface(w, 0)->frame().top, 1680);

        QTest::mouseClick(ui::closeSheetButton(w), Qt::LeftButton);
        QVERIFY(!w->chartViewShown());
        QVERIFY(!ui::choiceFrame(w)->isHidden());
        QVERIFY(h.responder.shown().isEmpty());
    }

    // Each export gets its own path. The hidden teacher column shifts cells left: E3 is 一班 语文's
    // average 80.00, stored as the number 80. Rows 3–5 are 语文, row 6 is a separator, and rows 7–9
    // are 数学.
    void exportGrid()
    {
        School s;
        WindowHarness h(s.school, on());
        RecordedExports exports;
        ComparisonWindow *w = filled(h);
        QTest::mouseClick(ui::analyseButton(w), Qt::LeftButton);
        ui::resultGrid(w)->setColWidth(2, 0);   // the teacher column hidden
        QTest::mouseClick(ui::exportButton(w), Qt::LeftButton);
        ui::resultGrid(w)->setRowHeight(2, 0);   // and 二班's 语文 row
        QTest::mouseClick(ui::exportButton(w), Qt::LeftButton);
        QCOMPARE(exports.opener.paths().size(), 2);
        QVERIFY(exports.opener.paths()[0] != exports.opener.paths()[1]);
        QVERIFY(h.responder.shown().isEmpty());
        QVERIFY2(QFileInfo(exports.opener.paths()[0]).fileName().startsWith(kGroup + u"成绩分析_"_s),
                 qPrintable(exports.opener.paths()[0]));

        XlsxFile book(exports.opener.paths()[0]);
        QVERIFY(book.isOpen());
        QCOMPARE(book.sheetNames(), (QStringList{u"成绩分析"_s, u"Sheet1"_s, u"Sheet2"_s, u"Sheet3"_s}));
        QCOMPARE(book.orientation(0), u"landscape"_s);
        QCOMPARE(book.value(0, u"A1"_s), ui::titleBox(w)->text());
        // 21 columns: the hidden teacher column moves the rest one to the left.
        QCOMPARE(book.value(0, u"B2"_s), u"班级"_s);
        QCOMPARE(book.value(0, u"C2"_s), u"班总人数"_s);
        QCOMPARE(book.value(0, u"U2"_s), u"前30名平均分"_s);
        QCOMPARE(book.value(0, u"E3"_s), u"80"_s);
        QVERIFY(book.isNumber(0, u"E3"_s));
        QCOMPARE(book.value(0, u"B5"_s), u"十一班"_s);
        // Each subject once, merged over its classes; the separators stay single rows.
        QCOMPARE(book.value(0, u"A3"_s), u"语文"_s);
        QCOMPARE(book.value(0, u"A4"_s), QString());
        QCOMPARE(book.value(0, u"A7"_s), u"数学"_s);
        QCOMPARE(book.mergeRefs(0), (QStringList{u"A1:U1"_s, u"A3:A5"_s, u"A7:A9"_s}));
        QCOMPARE(book.column(0, 5).attribute("width").as_double() > 0, true);
        verifyPrintedTable(book, 0, 2, 9, 21, 1);
        QVERIFY(!QTest::currentTestFailed());
        // The captions wrap in the header row, a band's only at its bar.
        QVERIFY(book.style(0, u"C2"_s).wrap);
        QCOMPARE(book.value(0, u"M2"_s), u"0\n│\n59"_s);

        // A hidden row leaves no sheet row.
        XlsxFile second(exports.opener.paths()[1]);
        QCOMPARE(second.value(0, u"B4"_s), u"十一班"_s);
        QCOMPARE(second.mergeRefs(0), (QStringList{u"A1:U1"_s, u"A3:A4"_s, u"A6:A8"_s}));

        // A workbook that cannot be opened is reported once.
        exports.opener.setResult(false);
        // Only this failure adds a message, since the two earlier exports showed none.
        QTest::mouseClick(ui::exportButton(w), Qt::LeftButton);
        QCOMPARE(h.responder.shown().size(), 1);
    }
};

QTEST_MAIN(ComparisonWindowTest)
#include "tst_comparison_window.moc"
