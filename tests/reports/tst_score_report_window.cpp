/*
 * Drives the score report window from start to finish against a seeded TestSchool. Choosing a
 * grade group or class in the tree fills the class, exam and subject lists, 显示报表 builds the
 * statistics grid, and the preview button hands that grid to a PaperPreview. The preview's options
 * panel rezooms the columns or regroups the rows by class. Tests read the window through the ui
 * and pv accessors and through its own reportRows, columnWidths and geometry, and read each
 * exported workbook back with XlsxFile. Message boxes land in the harness's responder, so refusals
 * and notes are checked by their text. The last tests measure fonts and widths on a real-size
 * window so that names and headers fit their cells.
 */
#include "fixtures/export_files.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/report_bench.h"
#include "fixtures/report_titles.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "kit/window_names.h"
#include "widgets/flex_grid.h"
#include "reports/paper_preview.h"
#include "reports/report_steps.h"
#include "reports/score_report.h"
#include "reports/score_report_window.h"

#include <QFileInfo>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace tessaly;
using namespace tessaly::test;
using tessaly::reports::wrappableHeader;
namespace ui = tessaly::test::score_report;
namespace pv = tessaly::test::paper_preview;
using namespace Qt::StringLiterals;

namespace {

const QDate kToday(2025, 10, 15);   // 初一 entered in 2025, 初二 in 2024
const QString kExam = u"04-05(上)期中成绩"_s;
const QStringList kSubjects{u"语文"_s, u"数学"_s, u"英语"_s, u"物理"_s, u"化学"_s};

// Builds a subject's mid-term column name from fixed pieces around the subject; the window lists
// all such columns of the five subjects as the single exam kExam.
QString midTerm(const QString &subject)
{
    return u"Z04S"_s + subject + u"041110"_s;
}

// 初一年级组 with 一班 (实验班), 二班 and 十一班; 初二, 高二 and 二年级组 with classes of
// their own. Five subjects' mid-terms of one half year and a final of 语文.
void seed(TestSchool &school)
{
    for (const QString &group : {u"初一年级组"_s, u"初二年级组"_s, u"高二年级组"_s, u"二年级组"_s})
        school.addGradeGroup(group);
    // The last argument follows the class name in the class list, as in 一班 实验班; classes without
    // one are listed with a trailing space.
    school.addClass(u"初一年级组"_s, u"一班"_s, u"王老师"_s, {}, u"实验班"_s);
    school.addClass(u"初一年级组"_s, u"二班"_s, u"李老师"_s);
    school.addClass(u"初一年级组"_s, u"十一班"_s, u"赵老师"_s);
    school.addClass(u"初二年级组"_s, u"一班"_s, u"钱老师"_s);
    school.addClass(u"高二年级组"_s, u"一班"_s, u"孙老师"_s);
    school.addClass(u"二年级组"_s, u"一班"_s, u"周老师"_s);
    school.addClass(u"二年级组"_s, u"二班"_s, u"吴老师"_s);
    // Only these two teachings have a teacher; every other subject row leaves the teacher cell
    // empty.
    school.addTeaching(u"初一年级组"_s, u"一班"_s, u"语文"_s, u"张老师"_s);
    school.addTeaching(u"初一年级组"_s, u"十一班"_s, u"数学"_s, u"郑老师"_s);
    for (const QString &s : kSubjects)
        school.addExamColumn(u"初中"_s, midTerm(s));
    school.addExamColumn(u"初中"_s, u"M04S语文050120"_s);
    // 一班: 语文 95 and 50, 数学 80 and none; 二班 语文 70; 十一班 语文 88, 数学 120;
    // 初二 一班 (cohort 2024) must not count.
    const QList<std::tuple<QString, QVariant, QVariant>> students{
        {u"20250101"_s, 95, 80}, {u"20250102"_s, 50, QVariant()}, {u"20250201"_s, 70, QVariant()},
        {u"20251101"_s, 88, 120}, {u"20240101"_s, 10, 10},
    };
    // Each student's name is 生 plus the last three digits of the number. A null QVariant leaves
    // that 数学 score empty.
    for (const auto &[number, chinese, maths] : students) {
        const int id = school.addStudent(u"初中"_s, number, u"生"_s + number.right(3));
        school.setScore(u"初中"_s, id, midTerm(u"语文"_s), chinese);
        school.setScore(u"初中"_s, id, midTerm(u"数学"_s), maths);
    }
    // The data are closed before any window reads them; subjectAddedElsewhereListed closes again
    // after a later change so the window sees it.
    school.closeDb();
}

// Clicks a group's node, or its class node beneath it when className is given.
void clickNode(ScoreReportWindow *w, const QString &group, const QString &className = {})
{
    clickTreeNode(ui::classTree(w), treeNode(ui::classTree(w), group, className));
}

// 初一年级组 (or one of its classes) with 语文 and 数学 of the mid-term shown.
ScoreReportWindow *showReport(WindowHarness &h, const QString &className = {})
{
    auto *w = h.open<ScoreReportWindow>(kScoreReportWindow);
    clickNode(w, u"初一年级组"_s, className);
    choose(ui::examCombo(w), kExam);
    // Unticking 英语, 物理 and 化学 leaves 语文 and 数学 over the three ticked classes: 1 + 2 × (3 + 1) = 9
    // rows.
    for (const QString &s : kSubjects.mid(2))
        tick(ui::subjectList(w), s, false);
    QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
    return w;
}

// Reads one column from top to bottom, header row included.
QStringList columnTexts(FlexGrid *grid, int col)
{
    QStringList texts;
    for (int r = 0; r < grid->Rows(); ++r)
        texts << grid->TextMatrix(r, col);
    return texts;
}

void openOptions(ScoreReportWindow *w)
{
    QTest::mouseClick(pv::optionsButton(ui::preview(w)), Qt::LeftButton);
}

void applyOptions(ScoreReportWindow *w)
{
    QTest::mouseClick(ui::applyOptionsButton(w), Qt::LeftButton);
}

} // namespace

class ScoreReportWindowTest : public QObject {
    Q_OBJECT
private slots:
    void gradeGroupsListOnlyTheirOwnClasses()
    {
        TestSchool school;
        seed(school);
        // Today is fixed because the cohort year comes from it: 初一 is 2025 and 初二 2024.
        WindowHarness h(school, {.today = kToday});
        auto *w = h.open<ScoreReportWindow>(kScoreReportWindow);
        // Four grade groups are seeded, so there are four top-level nodes.
        QCOMPARE(ui::classTree(w)->topLevelItemCount(), 4);
        // Before any report the grid has two header rows and all 22 columns, and row 0 is 900
        // high, which is the height the report preview's 15 rows a page are worked from.
        QCOMPARE(ui::resultGrid(w)->Rows(), 2);
        QCOMPARE(ui::resultGrid(w)->Cols(), 22);
        QCOMPARE(ui::resultGrid(w)->RowHeight(0), 900);
        // These are the widths before any report; column 8 reads 450 here, though a loaded report
        // makes it 500, as columnBoxes shows.
        QCOMPARE(w->columnWidths(), (QVector<int>{450, 450, 820, 300, 300, 630, 450, 300, 500, 300, 500,
                                                   630, 630, 350, 350, 350, 350, 350, 350, 630, 630, 630}));
        QCOMPARE(gridRow(ui::resultGrid(w), 0).mid(7, 4), (QStringList{u"及格人数"_s, u"及格率％"_s, u"优秀人数"_s, u"优秀率％"_s}));
        QCOMPARE(ui::resultGrid(w)->ColAlignment(8), Qt::Alignment(Qt::AlignCenter));
        QVERIFY(!ui::previewButton(w)->isEnabled());

        clickNode(w, u"初二年级组"_s);
        // A class's text is its name, a space and its note. 初二 has only its own 一班, of cohort
        // 2024, from table 初中.
        QCOMPARE(itemTexts(ui::classList(w)), QStringList{u"一班 "_s});
        QCOMPARE(w->sectionTable(), u"初中"_s);
        QCOMPARE(w->cohortYear(), 2024);
        clickNode(w, u"二年级组"_s);
        QCOMPARE(itemTexts(ui::classList(w)), (QStringList{u"一班 "_s, u"二班 "_s}));
        QCOMPARE(ticked(ui::classList(w)).size(), 2);
        // 二年级组 reads from 小学, which has no exam columns, so no exam is offered.
        QCOMPARE(w->sectionTable(), u"小学"_s);
        QCOMPARE(ui::examCombo(w)->count(), 0);

        clickNode(w, u"初一年级组"_s);
        QCOMPARE(ui::titleLabel(w)->text(), u"打印初一年级组成绩报表"_s);
        QCOMPARE(ui::captionLabel(w, 0)->text(), u"②选择(初一年级)可比较的班级"_s);
        QCOMPARE(ui::gridTitle(w)->text(), u"初一年级组各科成绩报表"_s);
        QCOMPARE(itemTexts(ui::classList(w)), (QStringList{u"一班 实验班"_s, u"二班 "_s, u"十一班 "_s}));
        // Five subjects' mid-terms of one half year are one exam.
        QCOMPARE(itemTexts(ui::examCombo(w)), (QStringList{kExam, u"04-05(上)期末成绩"_s}));

        choose(ui::examCombo(w), kExam);
        QCOMPARE(itemTexts(ui::subjectList(w)), kSubjects);
        QCOMPARE(ticked(ui::subjectList(w)), kSubjects);
        // Caption 5 counts the ticked subjects, and says "all" when every subject is ticked.
        QCOMPARE(ui::captionLabel(w, 5)->text(), u"(打印全部科目)"_s);
        QCOMPARE(ui::gridTitle(w)->text(), u"初一年级组"_s + kExam + u"报表"_s);
        tick(ui::subjectList(w), u"物理"_s, false);
        QCOMPARE(ui::captionLabel(w, 5)->text(), u"(打印4科)"_s);

        // A second click starts over, but for the classes it lists again: those
        // stay as they are, ticked as the user left them. Boxes 0 to 5 are
        // ticked again, 6 to 9 kept.
        tick(ui::classList(w), u"二班 "_s, false);
        // Kept to prove that the second click reuses the same item instead of rebuilding the list.
        const QListWidgetItem *first = ui::classList(w)->item(0);
        // Box 2 hides column 4 and box 7 hides column 11; after the click box 2 is ticked again
        // and box 7 is not.
        ui::fieldCheck(w, 2)->click();
        ui::fieldCheck(w, 7)->click();
        QCOMPARE(w->columnWidths()[4], 0);
        clickNode(w, u"初一年级组"_s);
        QCOMPARE(ui::classList(w)->item(0), first);
        QCOMPARE(ticked(ui::classList(w)), (QStringList{u"一班 实验班"_s, u"十一班 "_s}));
        QCOMPARE(ui::subjectList(w)->count(), 0);
        QVERIFY(ui::fieldCheck(w, 2)->isChecked());
        QCOMPARE(w->columnWidths()[4], 300);
        QVERIFY(!ui::fieldCheck(w, 7)->isChecked());
        QCOMPARE(w->columnWidths()[11], 0);

        // A class of the group stands for it: the list stays too. Another group,
        // even one whose class reads the same, lists its classes all ticked.
        clickNode(w, u"初一年级组"_s, u"十一班"_s);
        QCOMPARE(ticked(ui::classList(w)), (QStringList{u"一班 实验班"_s, u"十一班 "_s}));
        clickNode(w, u"初二年级组"_s);
        tick(ui::classList(w), u"一班 "_s, false);
        clickNode(w, u"高二年级组"_s);
        QCOMPARE(ticked(ui::classList(w)), QStringList{u"一班 "_s});
        clickNode(w, u"初一年级组"_s);
        // Coming back from another group, 初一's classes are listed afresh with all three ticked, so
        // the earlier untick of 二班 is lost.
        QCOMPARE(ticked(ui::classList(w)).size(), 3);
    }

    // 显示报表 for the mid-term, then the final chosen without pressing it: the
    // heading, the preview and the workbook still name the mid-term they show,
    // until 显示报表 shows the final.
    void titleNamesTheShownExam()
    {
        // ReportBench bundles the school, the export folder and the harness, and the binding names
        // its three parts.
        ReportBench bench(seed, {.today = kToday});
        auto &[school, exports, h] = bench;
        auto *w = showReport(h);
        const QString midTerm = u"初一年级组"_s + kExam + u"报表"_s;
        const QString finalTitle = u"初一年级组04-05(上)期末成绩报表"_s;
        // The helper gets the exam to switch to and the heading and preview title expected before
        // and after 显示报表; each preview title is the heading padded with four spaces on each side.
        checkTitlesFollowTheFigures(w, ui::preview(w), exports, u"04-05(上)期末成绩"_s,
                                    {midTerm, u"    "_s + midTerm + u"    "_s}, {finalTitle, u"    "_s + finalTitle + u"    "_s});
    }

    // Choosing a grade group leaves a grid without a report as it is (no rows
    // taken out and put in again); after a report it empties the grid.
    void groupChoiceLeavesAnEmptyGridAlone()
    {
        TestSchool school;
        seed(school);
        WindowHarness h(school, {.today = kToday});
        auto *w = h.open<ScoreReportWindow>(kScoreReportWindow);
        FlexGrid *grid = control<FlexGrid>(w, "Grid1");
        clickNode(w, u"初二年级组"_s);
        // Delivers anything queued by the first click before the spies start, so they count only
        // the second click.
        QApplication::processEvents();
        {
            QSignalSpy removed(grid->model(), &QAbstractItemModel::rowsRemoved);
            QSignalSpy inserted(grid->model(), &QAbstractItemModel::rowsInserted);
            clickNode(w, u"初一年级组"_s);
            // No row is removed or inserted: an empty grid is left as it is.
            QCOMPARE(removed.count() + inserted.count(), 0);
            QCOMPARE(grid->Rows(), 2);
        }
        choose(ui::examCombo(w), kExam);
        QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
        QVERIFY(grid->Rows() > 2);
        clickNode(w, u"初二年级组"_s);
        QCOMPARE(grid->Rows(), 2);
        // The grid is emptied back to its header rows, and row 1 of column 1 is blank.
        QCOMPARE(columnTexts(grid, 1).mid(1), QStringList{QString()});
    }

    // The subjects are read at each exam choice: one added meanwhile through
    // another connection (another window, another computer) is listed.
    void subjectAddedElsewhereListed()
    {
        TestSchool school;
        seed(school);
        WindowHarness h(school, {.today = kToday});
        // Opened as a plain QWidget; the ui accessors are all the test needs.
        auto *w = h.open<QWidget>(kScoreReportWindow);
        clickTreeNode(ui::classTree(w), treeNode(ui::classTree(w), u"初一年级组"_s));
        choose(ui::examCombo(w), kExam);
        QCOMPARE(itemTexts(ui::subjectList(w)), kSubjects);
        // The new column is written and closed on the school's side. Choosing the same exam again
        // reads the subjects anew, so 生物 appears, ticked like the rest.
        QVERIFY(school.addExamColumn(u"初中"_s, midTerm(u"生物"_s)));
        school.closeDb();
        choose(ui::examCombo(w), kExam);
        QCOMPARE(itemTexts(ui::subjectList(w)), kSubjects + QStringList{u"生物"_s});
        QCOMPARE(ticked(ui::subjectList(w)).size(), 6);
    }

    void emptyOrganisationStillOpens()
    {
        TestSchool school;
        // With no grade group at all the window still opens and says so through the responder.
        school.closeDb();
        WindowHarness h(school, {.today = kToday});
        auto *w = h.open<ScoreReportWindow>(kScoreReportWindow);
        QVERIFY(w);
        QCOMPARE(h.responder.last().text, u"目前教导处还没进行年级组设置。"_s);
        // Before a choice the captions name what the window prints.
        QCOMPARE(ui::titleLabel(w)->text(), u"打印成绩报表"_s);
        QCOMPARE(ui::gridTitle(w)->text(), u"显示各科成绩报表内容"_s);
        QCOMPARE(ui::classTree(w)->topLevelItemCount(), 0);
        QCOMPARE(ui::resultGrid(w)->Cols(), 22);
        QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
        QCOMPARE(h.responder.last().text, u"请选择考试名称。"_s);
    }

    void refusals()
    {
        TestSchool school;
        seed(school);
        WindowHarness h(school, {.today = kToday});
        auto *w = h.open<ScoreReportWindow>(kScoreReportWindow);
        clickNode(w, u"初一年级组"_s);
        // The checks run in order: exam, then subjects, then classes. Each refusal leaves the grid
        // at its header rows and the preview button disabled.
        QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
        QCOMPARE(h.responder.last().text, u"请选择考试名称。"_s);
        QCOMPARE(h.responder.last().title, u"提示……"_s);
        choose(ui::examCombo(w), kExam);
        for (const QString &s : kSubjects)
            tick(ui::subjectList(w), s, false);
        QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
        QCOMPARE(h.responder.last().text, u"请选择考试科目后,才能显示。"_s);
        tick(ui::subjectList(w), u"语文"_s);
        for (const QString &c : itemTexts(ui::classList(w)))
            tick(ui::classList(w), c, false);
        QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
        QCOMPARE(h.responder.last().text, u"请选择报表班级后,才能显示。"_s);
        QCOMPARE(ui::resultGrid(w)->Rows(), 2);
        QVERIFY(!ui::previewButton(w)->isEnabled());

        // Choosing the node again forgets the exam.
        clickNode(w, u"初一年级组"_s);
        QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
        QCOMPARE(h.responder.last().text, u"请选择考试名称。"_s);
    }

    void statisticsRows()
    {
        TestSchool school;
        seed(school);
        WindowHarness h(school, {.today = kToday});
        auto *w = showReport(h);
        // No message, since every ticked class has student rows.
        QVERIFY(h.responder.texts().isEmpty());
        QVERIFY(ui::previewButton(w)->isEnabled());
        QVERIFY(!ui::progressPanel(w)->isVisible());
        // 1 + S (n + 1) rows, column 0 empty exactly in the blank rows.
        QCOMPARE(ui::resultGrid(w)->Rows(), 1 + 2 * 4);
        // Rows 1–3 are 语文 for 一班, 二班 and 十一班, row 4 is blank, rows 5–7 are 数学 and row 8 is blank.
        QCOMPARE(columnTexts(ui::resultGrid(w), 0), (QStringList{u"学科"_s, u"语文"_s, u"语文"_s, u"语文"_s, QString(),
                                                        u"数学"_s, u"数学"_s, u"数学"_s, QString()}));
        QCOMPARE(columnTexts(ui::resultGrid(w), 1).mid(1, 3), (QStringList{u"一班"_s, u"二班"_s, u"十一班"_s}));
        // A teacher appears only where a teaching was seeded: 语文 of 一班 (row 1) and 数学 of 十一班 (row
        // 7).
        QCOMPARE(columnTexts(ui::resultGrid(w), 2).mid(1), (QStringList{u"张老师"_s, QString(), QString(), QString(),
                                                               QString(), QString(), u"郑老师"_s, QString()}));
        // 语文 of 一班: 95 and 50; the 初二 student of 一班's number is not counted.
        QCOMPARE(gridRow(ui::resultGrid(w), 1).mid(3, 10),
                 (QStringList{u"2"_s, u"2"_s, u"72.50"_s, QString(), u"1"_s, u"50.0"_s, u"1"_s, u"50.0"_s,
                              u"95.0"_s, u"50.0"_s}));
        // 数学 of 十一班: 120 makes the full mark 150.
        QCOMPARE(gridRow(ui::resultGrid(w), 7).mid(3, 4), (QStringList{u"1"_s, u"1"_s, u"120.00"_s, QString()}));
        // reportRows mirrors the grid row for row, header included.
        QCOMPARE(w->reportRows().size(), ui::resultGrid(w)->Rows());

        // A class node stands for its grade group; its teacher is still found.
        clickNode(w, u"初一年级组"_s, u"一班"_s);
        QVERIFY(!ui::previewButton(w)->isEnabled());
        QCOMPARE(ui::resultGrid(w)->Rows(), 2);
        QCOMPARE(itemTexts(ui::classList(w)).size(), 3);
        choose(ui::examCombo(w), kExam);
        // For a class node the heading names the grade, the class and its note, then the exam.
        QVERIFY(ui::gridTitle(w)->text().startsWith(u"初一一班(实验班)"_s));
        QVERIFY(ui::gridTitle(w)->text().endsWith(kExam + u"报表"_s));
        for (const QString &s : kSubjects.mid(1))
            tick(ui::subjectList(w), s, false);
        QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
        // Only 语文 is ticked, so row 1 is 语文 of 一班, and its teacher is found through the class
        // node's group.
        QCOMPARE(ui::resultGrid(w)->TextMatrix(1, 2), u"张老师"_s);

        // A class without any student row leaves its row empty and says why.
        school.db().exec(u"DELETE FROM \"初中\" WHERE \"学籍号\" = '20250201'"_s);
        school.closeDb();
        QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
        QCOMPARE(h.responder.last().text, u"显示空内容的行,是因为本科本班没有成绩。"_s);
        QCOMPARE(h.responder.last().title, u"说明……"_s);
        // Row 2 keeps the class name and leaves the figures empty.
        QCOMPARE(gridRow(ui::resultGrid(w), 2).mid(1, 3), (QStringList{u"二班"_s, QString(), QString()}));
    }

    void columnBoxes()
    {
        TestSchool school;
        seed(school);
        WindowHarness h(school, {.today = kToday});
        auto *w = showReport(h);
        ui::fieldCheck(w, 8)->click();   // 打印分数段人数
        // Box 8 covers the six score-band columns 13–18.
        for (int c = 13; c <= 18; ++c)
            QCOMPARE(ui::resultGrid(w)->ColWidth(c), 0);
        ui::fieldCheck(w, 8)->click();
        QCOMPARE(w->columnWidths().mid(13, 6), QVector<int>(6, 350));
        ui::fieldCheck(w, 5)->click();   // 打印及格人数及格率: 500 after loading, 450 when ticked again
        QCOMPARE(w->columnWidths()[8], 0);
        ui::fieldCheck(w, 5)->click();
        QCOMPARE(w->columnWidths()[7], 300);
        QCOMPARE(w->columnWidths()[8], 450);
        // Shown columns are at least as wide as their header needs.
        QVERIFY(ui::resultGrid(w)->ColWidth(3) >= 300);
    }

    void optionsZoomAndOrder()
    {
        TestSchool school;
        seed(school);
        WindowHarness h(school, {.today = kToday});
        auto *w = showReport(h);
        // Kept for comparison after the preview closes, when the subject order must come back row
        // for row.
        const QList<QStringList> filled = w->reportRows();
        QTest::mouseClick(ui::previewButton(w), Qt::LeftButton);
        openOptions(w);
        QVERIFY(ui::optionsPanel(w)->isVisible());
        // While the panel is open the preview's toolbar is disabled.
        QVERIFY(!pv::toolbar(ui::preview(w))->isEnabled());

        // 缩小 then 正常, then 缩小 then 放大; a hidden column stays hidden; the font follows.
        ui::fieldCheck(w, 4)->click();
        const double size = ui::resultGrid(w)->font().pointSizeF();
        // Each step holds a zoom option, column 2's width and the font size. 缩小 gives 820 × 0.8 =
        // 656 and size × 4.1 / 4.5, 正常 gives 820 and the size, and 放大 gives 820 × 1.2 = 984 and
        // size × 5 / 4.5. Going back to 正常 restores exactly 820, so zooms do not compound.
        const QList<std::tuple<int, int, double>> steps{
            {0, 656, size * 4.1 / 4.5}, {1, 820, size}, {0, 656, size * 4.1 / 4.5}, {2, 984, size * 5 / 4.5}, {1, 820, size}};
        for (const auto &[option, width, fontSize] : steps) {
            ui::zoomOption(w, option)->setChecked(true);
            applyOptions(w);
            QCOMPARE(w->columnWidths()[2], width);
            QCOMPARE(w->columnWidths()[6], 0);
            QCOMPARE(ui::resultGrid(w)->ColWidth(6), 0);
            QCOMPARE(ui::resultGrid(w)->font().pointSizeF(), fontSize);
            openOptions(w);
        }
        // Ending on 正常 leaves the zoom factor at 1.
        QCOMPARE(w->zoomFactor(), u"1"_s);
        // 取消 applies nothing.
        ui::zoomOption(w, 0)->setChecked(true);
        ui::byClassOption(w)->setChecked(true);
        QTest::mouseClick(ui::cancelOptionsButton(w), Qt::LeftButton);
        QVERIFY(!ui::optionsPanel(w)->isVisible());
        QVERIFY(pv::toolbar(ui::preview(w))->isEnabled());
        QCOMPARE(w->columnWidths()[2], 820);
        QCOMPARE(ui::resultGrid(w)->TextMatrix(0, 0), u"学科"_s);

        // By class: S 2, n 3; each class's subjects, then a blank row.
        ui::zoomOption(w, 1)->setChecked(true);
        openOptions(w);
        applyOptions(w);
        QCOMPARE(pv::pageLabel(ui::preview(w))->text(), u"第1页"_s);
        QCOMPARE(columnTexts(ui::resultGrid(w), 0), (QStringList{u"班级"_s, u"一班"_s, u"一班"_s, QString(), u"二班"_s,
                                                        u"二班"_s, QString(), u"十一班"_s, u"十一班"_s, QString()}));
        QCOMPARE(columnTexts(ui::resultGrid(w), 1).mid(0, 3), (QStringList{u"学科"_s, u"语文"_s, u"数学"_s}));
        // Row 1 is 一班's 语文 with its teacher and the same 2, 2, 72.50 as in subject order.
        QCOMPARE(gridRow(ui::resultGrid(w), 1).mid(2, 4), (QStringList{u"张老师"_s, u"2"_s, u"2"_s, u"72.50"_s}));
        // Twice by class leaves it alone.
        openOptions(w);
        applyOptions(w);
        QCOMPARE(ui::resultGrid(w)->Rows(), 10);

        // Closing the preview brings the subject order back exactly.
        QTest::mouseClick(pv::closePreviewButton(ui::preview(w)), Qt::LeftButton);
        // Closing sets the order option back to by subject, shows the choice frame again and
        // returns the grid to its frame.
        QVERIFY(ui::bySubjectOption(w)->isChecked());
        QVERIFY(ui::choiceFrame(w)->isVisible());
        QCOMPARE(ui::resultGrid(w)->parentWidget(), ui::gridFrame(w));
        QCOMPARE(w->reportRows(), filled);
        // The grid's header row holds wrappableHeader of each report header, while reportRows
        // keeps the plain texts; body rows match as they are.
        QStringList header;
        for (const QString &text : filled[0])
            header << wrappableHeader(text);
        QCOMPARE(gridRow(ui::resultGrid(w), 0), header);
        for (int r = 1; r < filled.size(); ++r)
            QCOMPARE(gridRow(ui::resultGrid(w), r), filled[r]);
    }

    void ticksChangedAfterTheFillLoseNoRow()
    {
        TestSchool school;
        seed(school);
        WindowHarness h(school, {.today = kToday});
        auto *w = showReport(h);
        const QList<QStringList> filled = w->reportRows();
        // The lists no longer describe the report: the report itself is counted.
        tick(ui::subjectList(w), u"数学"_s, false);
        tick(ui::classList(w), u"二班 "_s, false);
        QTest::mouseClick(ui::previewButton(w), Qt::LeftButton);
        ui::byClassOption(w)->setChecked(true);
        openOptions(w);
        applyOptions(w);
        // Still 1 + 3 × 3 = 10 rows, though only one subject and two classes are ticked now: the
        // regrouping counts the filled report of two subjects over three classes.
        QCOMPARE(ui::resultGrid(w)->Rows(), 1 + 3 * 3);
        // 十一班 is the third class, so it starts at row 1 + 2 × 3 = 7.
        QCOMPARE(ui::resultGrid(w)->TextMatrix(7, 0), u"十一班"_s);
        QTest::mouseClick(pv::closePreviewButton(ui::preview(w)), Qt::LeftButton);
        QCOMPARE(w->reportRows(), filled);
    }

    void previewPages()
    {
        // Nine subjects and ten classes: 1 + 9 × 11 = 100 rows.
        TestSchool school;
        school.addGradeGroup(u"初一年级组"_s);
        const QStringList names{u"一班"_s, u"二班"_s, u"三班"_s, u"四班"_s, u"五班"_s,
                                u"六班"_s, u"七班"_s, u"八班"_s, u"九班"_s, u"十班"_s};
        for (const QString &c : names)
            school.addClass(u"初一年级组"_s, c);
        for (const QString &s : kSubjects + QStringList{u"政治"_s, u"历史"_s, u"地理"_s, u"生物"_s})
            school.addExamColumn(u"初中"_s, midTerm(s));
        const int id = school.addStudent(u"初中"_s, u"20250101"_s, u"甲"_s);
        school.setScore(u"初中"_s, id, midTerm(u"语文"_s), 90);
        school.closeDb();
        WindowHarness h(school, {.today = kToday, .realSize = true});
        auto *w = h.open<ScoreReportWindow>(kScoreReportWindow);
        clickNode(w, u"初一年级组"_s);
        choose(ui::examCombo(w), kExam);
        QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
        QCOMPARE(ui::resultGrid(w)->Rows(), 100);

        QTest::mouseClick(ui::previewButton(w), Qt::LeftButton);
        QVERIFY(!ui::choiceFrame(w)->isVisible());
        QVERIFY(ui::preview(w)->isVisible());
        QCOMPARE(pv::titleBox(ui::preview(w))->text(), u"    初一年级组"_s + kExam + u"报表    "_s);
        // The 900 header row gives 15 rows a page, 13500 high, as in transcriptPageLayout's report
        // case.
        QCOMPARE(ui::preview(w)->rowsPerPage(), 15);
        QCOMPARE(ui::preview(w)->geometry().tableHeight, 13500);
        QCOMPARE(ui::preview(w)->geometry().paperWidth, 11450);
        // Page 7 starts at row 2 + 6 × 13 = 80 and already holds the last 20 rows, so the next
        // button stops there rather than at the eighth page pageCount would give.
        QCOMPARE(ui::preview(w)->lastPage(), 7);
        saveShot(w->grab().toImage(), u"score_report_preview"_s);
        for (int i = 0; i < 8; ++i)
            QTest::mouseClick(pv::nextPageButton(ui::preview(w)), Qt::LeftButton);
        QCOMPARE(ui::preview(w)->currentPage(), 7);
        QCOMPARE(pv::pageLabel(ui::preview(w))->text(), u"第7页"_s);
        // Rows 2–79 are turned over and row 80 opens the page, while row 1 stays shown.
        QCOMPARE(ui::resultGrid(w)->RowHeight(79), 0);
        QVERIFY(ui::resultGrid(w)->RowHeight(80) > 0);
        QVERIFY(ui::resultGrid(w)->RowHeight(1) > 0);

        // 确定 of the options renames the page only: 上一页 still turns back through page 6.
        openOptions(w);
        applyOptions(w);
        QCOMPARE(pv::pageLabel(ui::preview(w))->text(), u"第1页"_s);
        QCOMPARE(ui::resultGrid(w)->RowHeight(79), 0);
        // Turning back counts from page 7, not from the label's 1. Page 6 starts at 2 + 5 × 13 =
        // 67, so row 79 shows and row 66 is hidden.
        QTest::mouseClick(pv::previousPageButton(ui::preview(w)), Qt::LeftButton);
        QCOMPARE(pv::pageLabel(ui::preview(w))->text(), u"第6页"_s);
        QVERIFY(ui::resultGrid(w)->RowHeight(79) > 0);
        QCOMPARE(ui::resultGrid(w)->RowHeight(66), 0);

        // Closing shows every row again.
        QTest::mouseClick(pv::closePreviewButton(ui::preview(w)), Qt::LeftButton);
        for (int r = 0; r < ui::resultGrid(w)->Rows(); ++r)
            QVERIFY(ui::resultGrid(w)->RowHeight(r) > 0);
    }

    void exportReadBack()
    {
        ReportBench bench(seed, {.today = kToday});
        auto &[school, exports, h] = bench;
        auto *w = showReport(h);
        QTest::mouseClick(ui::previewButton(w), Qt::LeftButton);
        QTest::mouseClick(pv::exportButton(ui::preview(w)), Qt::LeftButton);
        QVERIFY(h.responder.texts().isEmpty());
        QCOMPARE(exports.opener.paths().size(), 1);
        // One export records one path, and the file name starts with the group and 成绩报表_.
        QVERIFY(QFileInfo(exports.opener.paths().first()).fileName().startsWith(u"初一年级组成绩报表_"_s));
        {
            XlsxFile file(exports.opener.paths().first());
            QVERIFY(file.isOpen());
            // The report sheet comes first, followed by three default sheets.
            QCOMPARE(file.sheetNames(), (QStringList{u"成绩报表"_s, u"Sheet1"_s, u"Sheet2"_s, u"Sheet3"_s}));
            QCOMPARE(file.orientation(0), u"landscape"_s);
            // 优秀人数 is wide enough for its line in three lines.
            const double widths[] = {3, 3, 6, 2, 2, 5, 4, 2, 4, 5, 4, 4, 4, 2, 2, 2, 2, 3, 3, 5, 5, 5};
            for (int c = 1; c <= 22; ++c) {
                const double got = file.column(0, c).attribute("width").as_double();
                QVERIFY2(got >= widths[c - 1] && got < widths[c - 1] + 1, qPrintable(QString::number(c)));
            }
            QCOMPARE(file.value(0, u"A1"_s), u"    初一年级组"_s + kExam + u"报表    "_s);
            // The header row holds 班总人数 one character a line; the 10-point rows grow
            // to their 9-point text.
            QCOMPARE(file.row(0, 2).attribute("ht").as_double(), neededRowHeight(9, 4));
            QCOMPARE(file.row(0, 4).attribute("ht").as_double(), neededRowHeight(9));
            // Score bands break only beside their bar.
            QCOMPARE(file.value(0, u"N2"_s), u"0\n│\n59"_s);
            QCOMPARE(file.value(0, u"O2"_s), u"60\n│\n79"_s);
            QCOMPARE(file.value(0, u"S2"_s), u"120\n│\n150"_s);
            QCOMPARE(file.value(0, u"J2"_s), u"优秀人数(≥80%)"_s);
            test::verifyPrintedTable(file, 0, 2, 9, 22, 1);
            // A QVERIFY failure inside the helper returns only from the helper, so the test checks
            // currentTestFailed to stop here.
            QVERIFY(!QTest::currentTestFailed());
            const XlsxFile::Style header = file.style(0, u"E2"_s);
            QVERIFY(header.wrap);
            QCOMPARE(header.vertical, u"center"_s);
            QCOMPARE(header.fontSize, 9.0);
            QCOMPARE(file.style(0, u"F3"_s).numberFormat, u"0.00"_s);
            QCOMPARE(file.style(0, u"I3"_s).numberFormat, u"0.0"_s);
            QCOMPARE(file.value(0, u"B2"_s), u"班级"_s);
            // Stored as 72.5; the 0.00 number format shows it as 72.50, like the grid.
            QCOMPARE(file.value(0, u"F3"_s), u"72.5"_s);
            // Each subject once over its classes; the blank row closes the run.
            QCOMPARE(file.value(0, u"A3"_s), u"语文"_s);
            QCOMPARE(file.value(0, u"A4"_s), QString());
            QCOMPARE(file.value(0, u"A7"_s), u"数学"_s);
            // The title spans all 22 columns, A to V. Each subject's cell spans its three class
            // rows (3–5 and 7–9), and the blank rows 6 and 10 stay unmerged.
            QCOMPARE(file.mergeRefs(0), (QStringList{u"A1:V1"_s, u"A3:A5"_s, u"A7:A9"_s}));
        }

        // Without 教师姓名, on page 2 of a page of 3 rows: the rows page 1 turned over
        // are exported all the same.
        ui::fieldCheck(w, 0)->click();
        // Dragging the bottom edge from just above the table's bottom up to y 10 leaves the
        // three-row floor.
        dragOnGrid(ui::resultGrid(w), 100, ui::preview(w)->geometry().tableHeight - 10, 100, 10);
        QCOMPARE(ui::preview(w)->rowsPerPage(), 3);
        QTest::mouseClick(pv::nextPageButton(ui::preview(w)), Qt::LeftButton);
        QCOMPARE(ui::preview(w)->currentPage(), 2);
        QTest::mouseClick(pv::exportButton(ui::preview(w)), Qt::LeftButton);
        QCOMPARE(exports.opener.paths().size(), 2);
        XlsxFile file(exports.opener.paths().last());
        QCOMPARE(file.mergeRefs(0).first(), u"A1:U1"_s);
        QCOMPARE(file.value(0, u"C2"_s), u"班总人数"_s);
        const double got = file.column(0, 3).attribute("width").as_double();
        QVERIFY(got >= 2 && got < 3);
        // Every row of the report, 二班 of page 1 too, in the report's order.
        QStringList classes;
        // Sheet rows 3–10 hold the eight report rows; row 11 lies past them and reads empty.
        for (int r = 3; r <= 11; ++r)
            classes << file.value(0, u"B"_s + QString::number(r));
        QCOMPARE(classes, (QStringList{u"一班"_s, u"二班"_s, u"十一班"_s, QString(), u"一班"_s, u"二班"_s,
                                       u"十一班"_s, QString(), QString()}));
        // The export changes nothing on the page.
        QCOMPARE(ui::resultGrid(w)->Rows(), 9);
        QCOMPARE(ui::preview(w)->currentPage(), 2);
    }

    void failedExportIsReported()
    {
        TestSchool school;
        seed(school);
        WindowHarness h(school, {.today = kToday});
        auto *w = showReport(h);
        QTemporaryDir dir;
        // A plain file named file makes the folder file/sub impossible to create, so the export
        // cannot be written.
        QFile blocker(dir.filePath(u"file"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ExportsFolder folder(dir.filePath(u"file/sub"_s));
        RecordingWorkbookOpener opener;
        QTest::mouseClick(ui::previewButton(w), Qt::LeftButton);
        QTest::mouseClick(pv::exportButton(ui::preview(w)), Qt::LeftButton);
        // The recording opener sees no path, since nothing was written.
        QVERIFY(opener.paths().isEmpty());
        // Exactly one message reports the failure.
        QCOMPARE(h.responder.texts().size(), 1);
        // The window goes on: paging, closing the preview, a new report.
        QTest::mouseClick(pv::closePreviewButton(ui::preview(w)), Qt::LeftButton);
        QVERIFY(ui::choiceFrame(w)->isVisible());
        QTest::mouseClick(ui::showButton(w), Qt::LeftButton);
        // A fresh report after the failure still builds 9 rows.
        QCOMPARE(ui::resultGrid(w)->Rows(), 9);
    }

    void pageShowsEveryColumn()
    {
        TestSchool school;
        seed(school);
        WindowHarness h(school, {.today = kToday, .realSize = true});
        auto *w = showReport(h);
        QTest::mouseClick(ui::previewButton(w), Qt::LeftButton);
        saveShot(w->grab().toImage(), u"score_report_page"_s);
        FlexGrid *g = ui::resultGrid(w);
        // At 正常 all 22 columns stand within the table on the page.
        int right = 0;
        for (int c = 0; c < g->Cols(); ++c) {
            QVERIFY2(g->columnWidth(c) > 0, qPrintable(QString::number(c)));
            right += g->columnWidth(c);
        }
        // The 22 column widths must add up to no more than the viewport width.
        QVERIFY2(right <= g->viewport()->width(), qPrintable(u"%1 > %2"_s.arg(right).arg(g->viewport()->width())));
        // Headers stack whole within the header row; the figures are not cut off.
        QFont bold = g->font();
        bold.setBold(true);
        const QFontMetrics header(bold), cells(g->font());
        for (int c = 0; c < g->Cols(); ++c) {
            // Headers are bold and must wrap within the column width less 8 and the header row
            // height less 2; figures from column 3 on must take one line with 8 to spare.
            const QRect r = header.boundingRect(QRect(0, 0, g->columnWidth(c) - 8, 1000), Qt::TextWordWrap,
                                                g->TextMatrix(0, c));
            QVERIFY2(r.width() <= g->columnWidth(c) - 8 && r.height() <= g->rowHeight(0) - 2,
                     qPrintable(g->TextMatrix(0, c)));
            for (int row = 1; c >= 3 && row < g->Rows(); ++row)
                QVERIFY2(cells.horizontalAdvance(g->TextMatrix(row, c)) + 8 <= g->columnWidth(c),
                         qPrintable(g->TextMatrix(row, c)));
        }
        // The workbook gets the headers as they are.
        QCOMPARE(w->reportRows().first().value(17), u"100│119"_s);
    }

    // Zoom options by index: 1 is 正常, 0 is 缩小 and 2 is 放大.
    void namesFitTheirCells_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::newRow("正常") << 1;
        QTest::newRow("缩小") << 0;
        QTest::newRow("放大") << 2;
    }

    // A four-character class name and a long teacher name at the report's 7 pt:
    // each name is drawn whole within its cell on the page, at every zoom.
    void namesFitTheirCells()
    {
        QFETCH(int, zoom);
        TestSchool school;
        school.addGradeGroup(u"初一年级组"_s);
        school.addClass(u"初一年级组"_s, u"一班"_s, u"王老师"_s);
        school.addClass(u"初一年级组"_s, u"二十一班"_s, u"欧阳老师"_s);
        // Two long teacher names and the four-character class 二十一班 push columns 0–2 to their
        // limits.
        school.addTeaching(u"初一年级组"_s, u"二十一班"_s, u"语文"_s, u"爱新觉罗·玄烨"_s);
        school.addTeaching(u"初一年级组"_s, u"二十一班"_s, u"数学"_s, u"司马欧阳明月"_s);
        for (const QString &s : kSubjects)
            school.addExamColumn(u"初中"_s, midTerm(s));
        for (const QString &number : {u"20250101"_s, u"20252101"_s}) {
            const int id = school.addStudent(u"初中"_s, number, u"生"_s + number.right(3));
            school.setScore(u"初中"_s, id, midTerm(u"语文"_s), 90);
            school.setScore(u"初中"_s, id, midTerm(u"数学"_s), 80);
        }
        school.closeDb();
        WindowHarness h(school, {.today = kToday, .realSize = true});
        auto *w = showReport(h);
        QTest::mouseClick(ui::previewButton(w), Qt::LeftButton);
        openOptions(w);
        ui::zoomOption(w, zoom)->setChecked(true);
        applyOptions(w);
        saveShot(w->grab().toImage(), u"score_report_names_"_s + QString::number(zoom));
        FlexGrid *g = ui::resultGrid(w);
        QCOMPARE(columnTexts(g, 1).mid(1, 2), (QStringList{u"一班"_s, u"二十一班"_s}));
        QVERIFY(columnTexts(g, 2).contains(u"爱新觉罗·玄烨"_s));
        // In subject order, columns 0–2 hold subject, class and teacher.
        for (int c : {0, 1, 2}) {
            QVERIFY(g->textRoom(c) <= g->columnWidth(c) - 8);
            for (int row = 1; row < g->Rows(); ++row) {
                // A cell may carry its own fitted font; it is resolved against the grid font, so
                // properties the cell leaves unset come from the grid.
                const QVariant own = g->model()->index(row, c).data(Qt::FontRole);
                const QFont font = own.isValid() ? qvariant_cast<QFont>(own).resolve(g->font()) : g->font();
                const QString text = g->TextMatrix(row, c);
                QVERIFY2(QFontMetrics(font).horizontalAdvance(text) <= g->textRoom(c),
                         qPrintable(u"%1: %2 > %3"_s.arg(text).arg(QFontMetrics(font).horizontalAdvance(text))
                                        .arg(g->textRoom(c))));
                // Narrowed no further than the least the report allows.
                QVERIFY(font.pointSizeF() >= g->font().pointSizeF() * reports::kLeastFontShare - 0.01);
            }
        }
    }

    // A name too wide for its cell is narrowed as little as needed: the font fits,
    // and the next wider step (one stretch more, or a quarter point larger) would not.
    void fittedFontNarrowsAsLittleAsNeeded_data()
    {
        QTest::addColumn<double>("share");
        QTest::newRow("fits as it is") << 1.0;
        QTest::newRow("condensed") << 0.8;
        QTest::newRow("condensed a little") << 0.97;
        QTest::newRow("smaller") << 0.4;
        QTest::newRow("nothing fits") << 0.05;
    }
    void fittedFontNarrowsAsLittleAsNeeded()
    {
        QFETCH(double, share);
        QFont font = QApplication::font();
        font.setPointSizeF(9);
        const QString text = u"爱新觉罗·玄烨 二十一班"_s;
        // The room is the text's width at 9 pt times share: at 1.0 the font fits unchanged, and at
        // 0.05 it cannot fit even at the smallest size allowed.
        const int room = int(QFontMetrics(font).horizontalAdvance(text) * share);
        const auto width = [&](const QFont &f) { return QFontMetrics(f).horizontalAdvance(text); };
        const QFont fitted = reports::fittedFont(font, text, room);
        if (share >= 1.0) {
            QCOMPARE(fitted, font);
            return;
        }
        QVERIFY(fitted.pointSizeF() >= font.pointSizeF() * reports::kLeastFontShare - 0.001);
        QFont wider = fitted;
        // Same size means only the stretch was narrowed; the result must fit, and one stretch step
        // more is the wider try.
        if (fitted.pointSizeF() == font.pointSizeF()) {
            QVERIFY(fitted.stretch() < QFont::Unstretched);
            QVERIFY(width(fitted) <= room);
            wider.setStretch(fitted.stretch() + 1);
        } else {
            QCOMPARE(fitted.stretch(), reports::kLeastFontStretch);
            if (fitted.pointSizeF() > font.pointSizeF() * reports::kLeastFontShare + 0.001)
                QVERIFY(width(fitted) <= room);
            wider.setPointSizeF(fitted.pointSizeF() + 0.25);
            QFont condensed = font;
            condensed.setStretch(reports::kLeastFontStretch);
            QVERIFY(width(condensed) > room);
        }
        // The wider try is checked only while it stays within the original size and below
        // Unstretched; it must overflow the room, showing the font was narrowed no more than
        // needed.
        if (wider.pointSizeF() <= font.pointSizeF() && wider.stretch() < QFont::Unstretched)
            QVERIFY2(width(wider) > room, qPrintable(u"%1 > %2"_s.arg(width(wider)).arg(room)));
    }

    // The options panel as designed: optionsPanel holds the frame Frame3 with the
    // settings, and the note and buttons under it; Label27 captions the zoom in Frame4.
    void optionsPanelControls()
    {
        TestSchool school;
        seed(school);
        WindowHarness h(school, {.today = kToday});
        auto *w = h.open<ScoreReportWindow>(kScoreReportWindow);
        // The panel itself is not a group box; Frame3 inside it is.
        QVERIFY(!qobject_cast<QGroupBox *>(ui::optionsPanel(w)));
        auto *frame3 = ui::optionsPanel(w)->findChild<QGroupBox *>(u"Frame3"_s);
        QVERIFY(frame3);
        QCOMPARE(frame3->title(), u"打印的项目设置"_s);
        auto *frame4 = frame3->findChild<QGroupBox *>(u"Frame4"_s);
        QVERIFY(frame4);
        QCOMPARE(frame4->title(), QString());
        auto *label27 = frame4->findChild<QLabel *>(u"Label27"_s);
        QVERIFY(label27);
        QCOMPARE(label27->text(), u"表格内字体宽度设置："_s);
        for (int zoom = 0; zoom < 3; ++zoom)
            QCOMPARE(ui::zoomOption(w, zoom)->parentWidget(), frame4);
        // The order options and the first and last field boxes sit directly in Frame3;
        // kReportBoxes − 1 is the index of the last box.
        for (QWidget *inFrame3 : {static_cast<QWidget *>(ui::byClassOption(w)), static_cast<QWidget *>(ui::bySubjectOption(w)),
                                  static_cast<QWidget *>(ui::fieldCheck(w, 0)), static_cast<QWidget *>(ui::fieldCheck(w, reports::kReportBoxes - 1))})
            QCOMPARE(inFrame3->parentWidget(), frame3);
        // The 确定 and 取消 buttons and Label12 sit directly in the panel, outside Frame3.
        for (QWidget *below : {static_cast<QWidget *>(ui::applyOptionsButton(w)), static_cast<QWidget *>(ui::cancelOptionsButton(w)),
                               static_cast<QWidget *>(ui::optionsPanel(w)->findChild<QLabel *>(u"Label12"_s))})
            QCOMPARE(below->parentWidget(), static_cast<QWidget *>(ui::optionsPanel(w)));
    }

    // Saves screenshots of the window, the open options panel and 缩小 applied; the only assertion
    // is that the panel is visible.
    void looksRight()
    {
        TestSchool school;
        seed(school);
        WindowHarness h(school, {.today = kToday, .realSize = true});
        auto *w = showReport(h);
        saveShot(w->grab().toImage(), u"score_report_window"_s);
        QTest::mouseClick(ui::previewButton(w), Qt::LeftButton);
        openOptions(w);
        saveShot(w->grab().toImage(), u"score_report_options"_s);
        QVERIFY(ui::optionsPanel(w)->isVisible());
        ui::zoomOption(w, 0)->setChecked(true);
        applyOptions(w);
        saveShot(w->grab().toImage(), u"score_report_smaller"_s);
    }
};

QTEST_MAIN(ScoreReportWindowTest)
#include "tst_score_report_window.moc"
