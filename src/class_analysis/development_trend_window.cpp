/*
 * Shows one class's exam totals and draws one student's development chart from them. A class node
 * clicked in the tree loads the class's totals and fills the grid with two rows per student, a
 * rank row and a total row, followed by the class's count and average rows. The exam cells are not
 * stored in the grid: a text source computes them on demand from a shared copy of the totals. The
 * exam list's ticks set the exam columns' widths and `m_tickedExams`. A grid click turns the
 * clicked row into a student index, or the class rows, and draws the chart from `m_totals`.
 * `listExams` compares against the class shown before, so `m_totals` is replaced only after the
 * list is filled.
 */
#include "class_analysis/development_trend_window.h"

#include "class_analysis/development_trend.h"
#include "class_analysis/development_trend_chart.h"
#include "kit/selection.h"
#include "kit/class_tree.h"
#include "kit/save_report.h"
#include "kit/session.h"
#include "kit/window_steps.h"
#include "widgets/chart_surface.h"
#include "widgets/flex_grid.h"
#include "widgets/fonts.h"
#include "widgets/units.h"
#include "school/class_code.h"
#include "school/class_members.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace tessaly {

namespace {

const QString kTitle = QStringLiteral("学 生 发 展 趋 势");
const QString kTotalsTitle = QStringLiteral("学生姓名");
const QString kNoneAnalysed = QStringLiteral("②需分析的考试(分析0次)");
const QString kAllAnalysed = QStringLiteral("②去掉你不分析的考试");
// The trailing space is part of the text; it fills the name column of both class rows and is the
// chart's name caption when a class row is clicked.
const QString kClassRowName = QStringLiteral("平均分 ");

// m_totalsGrid: the header row and columns 0 to 2 are fixed; exam i is column 3 + i.
constexpr int kFirstExamCol = 3;
constexpr int kIdWidth = 800;
constexpr int kNameWidth = 750;
constexpr int kKindWidth = 455;
constexpr int kExamWidth = 650;
// The single placeholder exam column's width while no class is loaded, or while the loaded class
// has no exams.
constexpr int kNoExamWidth = 3750;
constexpr int kHeaderHeight = 455;

// Places, in twips.
constexpr int kLeftCol = 120;
constexpr int kLeftWidth = 2640;
constexpr int kRightCol = 2880;
constexpr int kRightWidth = 8520;
constexpr int kGridTop = 780;
constexpr int kGridHeight = 3900;

// Heading of the exam list after any tick change, counting the unticked exams: with 8 exams and 6
// ticked it reads 2.
QString untickedHeading(int unticked)
{
    return QStringLiteral("②已有考试(不分析%1次)").arg(unticked);
}

} // namespace

// Controls are built before the connections, so every connected widget already exists when its
// signal is wired.
DevelopmentTrendWindow::DevelopmentTrendWindow(WindowHost &host, QWidget *parent)
    : QWidget(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("学生发展趋势"));
    setWindowTitle(QStringLiteral("学生发展趋势"));
    buildControls();
    connect(m_classTree, &ClassTree::NodeClick, this, &DevelopmentTrendWindow::LoadClassTotals);
    connect(m_examList, &QListWidget::itemChanged, this, &DevelopmentTrendWindow::examTicked);
    connect(m_totalsGrid, &FlexGrid::Click, this, &DevelopmentTrendWindow::DrawDevelopmentTrend);
    connect(m_closeButton, &QPushButton::clicked, this, &DevelopmentTrendWindow::closeClicked);
}

DevelopmentTrendWindow::~DevelopmentTrendWindow() = default;

// The minimum size is set at the end of `buildControls` from the twips layout.
QSize DevelopmentTrendWindow::sizeHint() const
{
    return minimumSize();
}

void DevelopmentTrendWindow::buildControls()
{
    m_titleLabel = named(new QLabel(kTitle, this), "Label4");
    m_titleLabel->setFont(cjkFont(QStringLiteral("黑体"), 16, true));
    m_titleLabel->setAlignment(Qt::AlignCenter);

    m_choiceHeading = named(new QLabel(QStringLiteral("请选择分析内容"), this), "Label2");
    m_classStepLabel = named(new QLabel(QStringLiteral("①选择班级:"), this), "lblLabels11");
    m_classTree = named(new ClassTree(this), "TreeView1");
    m_examListHeading = named(new QLabel(kNoneAnalysed, this), "lblLabels8");
    m_examList = named(new QListWidget(this), "List1");
    // This list is laid out once with a nominal height and then resized to end just above the
    // close button.
    m_examList->setUniformItemSizes(true);   // one line each: a tick lays out no other item
    m_closeButton = named(new QPushButton(QStringLiteral("关闭(&C)"), this), "Command7");

    m_classKeyLabel = named(new QLabel(kTotalsTitle, this), "Label7");
    QFont bold = m_classKeyLabel->font();
    bold.setBold(true);
    m_classKeyLabel->setFont(bold);
    m_gridHeading = named(new QLabel(QStringLiteral("全班学生各次考试总分与名次统计"), this), "Label3");
    m_gridHeading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_totalsGrid = named(new FlexGrid(this), "Grid1");
    m_gridNote = named(new QLabel(QStringLiteral("    说明：点击你要分析的学生姓名,即可分析其成绩发展趋势。"), this),
                       "lblLabels2");
    m_trendChart = named(new chart::ChartSurface(analysis::designDevelopmentChart(), this), "Frame5");

    const int line = 300;
    placeTwips(m_titleLabel, 0, 60, kRightCol + kRightWidth + 120, 420);
    placeTwips(m_choiceHeading, kLeftCol, 540, kLeftWidth, line);
    placeTwips(m_classStepLabel, kLeftCol, kGridTop, kLeftWidth, line);
    placeTwips(m_classTree, kLeftCol, kGridTop + line, kLeftWidth, 2940);
    placeTwips(m_examListHeading, kLeftCol, kGridTop + line + 3000, kLeftWidth, line);
    placeTwips(m_examList, kLeftCol, kGridTop + 2 * line + 3000, kLeftWidth, 3000);
    placeTwips(m_classKeyLabel, kRightCol, 480, kRightWidth / 2, line);
    placeTwips(m_gridHeading, kRightCol + kRightWidth / 2, 480, kRightWidth / 2, line);
    placeTwips(m_totalsGrid, kRightCol, kGridTop, kRightWidth, kGridHeight);
    placeTwips(m_gridNote, kRightCol, kGridTop + kGridHeight, kRightWidth, line);
    // The chart's position is written into its frame before `place()`, and the frame's height then
    // fixes the window's bottom.
    chart::ChartFrame &chartFrame = m_trendChart->frame();
    chartFrame.left = kRightCol;
    chartFrame.top = kGridTop + kGridHeight + line + 60;
    m_trendChart->place();
    // The chart is placed at top 780 + 3900 + 300 + 60 = 5040 twips, so `bottom` is 5040 plus the
    // designed chart height.
    const int bottom = chartFrame.top + chartFrame.height;
    m_closeButton->adjustSize();
    // The button is at least 375 twips tall, or as tall as its size hint needs in the current
    // font.
    const int buttonHeight = std::max(375, pixelsToTwips(m_closeButton->sizeHint().height()));
    placeTwips(m_closeButton, kLeftCol + kLeftWidth - 1200, bottom - buttonHeight, 1200, buttonHeight);
    // With the list's top at 780 + 600 + 3000 = 4380, its height is 5040 + chart height − button
    // height − 90 − 4380, which leaves a 90-twip gap above the close button.
    placeTwips(m_examList, kLeftCol, kGridTop + 2 * line + 3000, kLeftWidth,
               bottom - buttonHeight - 90 - (kGridTop + 2 * line + 3000));
    // The width is 2880 + 8520 + 120 = 11520 twips.
    setMinimumSize(twipsToPixels(kRightCol + kRightWidth + 120), twipsToPixels(bottom + 120));
}

void DevelopmentTrendWindow::Form_Load()
{
    MoveToTopLeft(this);
    m_classTree->BuildClassTree(connection());
    emptyGrid();
}

// The grid before any class: the header row and one wide column for the exams.
void DevelopmentTrendWindow::emptyGrid()
{
    // The text source is dropped first, so no computed exam cell refers to a class once the rows
    // and columns are reset.
    m_totalsGrid->setTextSource({});
    m_totalsGrid->clearMerges();
    m_totalsGrid->setRows(1);
    m_totalsGrid->setCols(kFirstExamCol + 1);
    m_totalsGrid->setFixedRows(1);
    m_totalsGrid->setFixedCols(kFirstExamCol);
    const QStringList headers = {QStringLiteral(" 学  号"), QStringLiteral(" 姓  名"), QStringLiteral("分数"),
                                 QStringLiteral("      考   试   名   称")};
    const int widths[] = {kIdWidth, kNameWidth, kKindWidth, kNoExamWidth};
    for (int c = 0; c < headers.size(); ++c) {
        m_totalsGrid->setTextMatrix(0, c, headers[c]);
        m_totalsGrid->setColWidth(c, widths[c]);
    }
    m_totalsGrid->setRowHeight(0, kHeaderHeight);
}

// Reached from a tree node click. It resets the chart, reads the class's totals, rebuilds the grid
// and lists the exams with their default ticks.
void DevelopmentTrendWindow::LoadClassTotals(QTreeWidgetItem *node)
{
    // A grade group chooses no class: nothing changes.
    const std::optional<ClassNode> chosen = m_classTree->SelectClassNode(node);
    if (!chosen)
        return;
    // The chart of a student from the class shown before is cleared before anything of the new
    // class is read.
    forgetChoiceResults();
    m_titleLabel->setText(chosen->key);
    m_classKeyLabel->setText(chosen->key);
    m_examListHeading->setText(kAllAnalysed);

    const school::ClassIdentity identity =
        school::ResolveClassCode(chosen->gradeGroup, chosen->className, session().today());
    const std::optional<analysis::ClassTotals> read = analysis::readClassTotals(connection(), identity);
    // After a failed read the grid is still rebuilt, from empty totals, so only the header and the
    // two class rows show.
    if (!read)
        reportReadFailure(this, connection().error());
    // The grid's exam cells are made from the totals when the grid shows them.
    const auto kept = std::make_shared<const analysis::ClassTotals>(read.value_or(analysis::ClassTotals()));
    const analysis::ClassTotals &totals = *kept;

    const int students = int(totals.students.size());
    const int exams = int(totals.exams.size());
    // A rank is at most the class's size: its texts are made once.
    auto rankTexts = std::make_shared<QVector<QString>>(students + 1);
    for (int k = 0; k <= students; ++k)
        (*rankTexts)[k] = analysis::countText(k);
    // Repainting is held off while hundreds of cells are set, and is turned back on once the
    // widths are final.
    m_totalsGrid->setUpdatesEnabled(false);
    emptyGrid();
    // One header row, two rows per student and two class rows. With 40 students that is 83 rows:
    // rank rows 1, 3 … 79, total rows 2, 4 … 80, the count row 81 and the average row 82.
    m_totalsGrid->setRows(2 * students + 3);
    // With no exams the placeholder exam column from `emptyGrid` stays.
    if (exams > 0)
        m_totalsGrid->setCols(kFirstExamCol + exams);
    for (int k = 1; k <= students; ++k) {
        const analysis::StudentTotals &s = totals.students[k - 1];
        const int rankRow = 2 * k - 1;
        const int totalRow = 2 * k;
        for (int r : {rankRow, totalRow}) {
            m_totalsGrid->setTextMatrix(r, 0, s.shownId);
            m_totalsGrid->setTextMatrix(r, 1, s.name);
        }
        // A student with an empty shown ID gets no row kind labels; only the name is shown.
        if (!s.shownId.isEmpty()) {
            m_totalsGrid->setTextMatrix(rankRow, 2, QStringLiteral("名次"));
            m_totalsGrid->setTextMatrix(totalRow, 2, QStringLiteral("总分"));
        }
        // The ID and name cells are merged over the student's two rows.
        m_totalsGrid->mergeCells(rankRow, 0, 2, 1);
        m_totalsGrid->mergeCells(rankRow, 1, 2, 1);
    }
    const int countRow = 2 * students + 1;
    const int averageRow = countRow + 1;
    for (int r : {countRow, averageRow}) {
        m_totalsGrid->setTextMatrix(r, 0, QStringLiteral("  全班"));
        m_totalsGrid->setTextMatrix(r, 1, kClassRowName);
    }
    m_totalsGrid->setTextMatrix(countRow, 2, QStringLiteral("人数"));
    m_totalsGrid->setTextMatrix(averageRow, 2, QStringLiteral("分数"));
    m_totalsGrid->mergeCells(countRow, 0, 2, 1);
    m_totalsGrid->mergeCells(countRow, 1, 2, 1);
    for (int e = 0; e < exams; ++e) {
        const int c = kFirstExamCol + e;
        m_totalsGrid->setTextMatrix(0, c, analysis::examHeader(totals.exams[e]));
        m_totalsGrid->setColWidth(c, kExamWidth);
    }
    // Per exam column: each student's rank and total rows, then the class's count and average.
    if (exams > 0)
        m_totalsGrid->setTextSource({1, kFirstExamCol, averageRow, kFirstExamCol + exams - 1,
                              [kept, rankTexts, countRow](int row, int col) {
                                  // Example with 40 students: row 5 gives student (5 − 1) / 2 = 2
                                  // and, being odd, that student's rank text; row 6 gives the same
                                  // student's total; rows 81 and 82 give the exam's count and
                                  // average.
                                  const int e = col - kFirstExamCol;
                                  if (row == countRow)
                                      return analysis::countText(kept->participants.at(e));
                                  if (row > countRow)
                                      return analysis::averageText(kept->averages.at(e));
                                  const analysis::StudentTotals &s = kept->students.at((row - 1) / 2);
                                  // A rank indexes `rankTexts`, so ranks are expected to lie
                                  // between 0 and the student count.
                                  return row % 2 == 1 ? rankTexts->at(s.ranks.at(e))
                                                      : analysis::totalText(s.totals.at(e));
                              }});
    // The designed widths are for the original font: IDs, names, exam headers and
    // averages (the widest figures) that they cut off widen their columns.
    m_totalsGrid->widenColumnsToText(0, 1, 1, averageRow);
    if (exams > 0) {
        m_totalsGrid->widenColumnsToText(kFirstExamCol, kFirstExamCol + exams - 1, 0, 0);
        m_totalsGrid->widenColumnsToText(kFirstExamCol, kFirstExamCol + exams - 1, averageRow, averageRow);
    }
    // The widths are recorded after widening, so re-ticking an exam restores its widened width
    // rather than the designed 650.
    m_examWidths.clear();
    for (int e = 0; e < exams; ++e)
        m_examWidths.append(m_totalsGrid->ColWidth(kFirstExamCol + e));
    m_totalsGrid->setUpdatesEnabled(true);

    const QList<int> ticked = analysis::defaultTickedExams(totals.participants, analysis::kMaxTrendExams);
    // While this is set, the `itemChanged` signals raised by setting ticks do not reach
    // `examTicked`. The recorded widths apply only once the list is complete.
    m_filling = true;
    listExams(totals.exams, ticked);
    m_filling = false;
    // Replaced only now, because `listExams` compares the new exam names with those of the class
    // still held here.
    m_totals = kept;
    m_tickedExams = ticked;
    // Exams without a score of the class, and those past the newest the chart
    // draws, are listed unticked, their columns hidden.
    if (ticked.size() < exams)
        examTicked();
}

void DevelopmentTrendWindow::forgetChoiceResults()
{
    // The design frame has its own left and top, so the position set in `buildControls` is copied
    // over before the fresh frame replaces the drawn one.
    chart::ChartFrame &chartFrame = m_trendChart->frame();
    chart::ChartFrame blank = analysis::designDevelopmentChart();
    blank.left = chartFrame.left;
    blank.top = chartFrame.top;
    chartFrame = blank;
    m_trendChart->update();
}

// The exams `ticked` ticked, none current. The exams are the section table's
// columns, the same for each of its classes: a list of the same exams is
// ticked again as it is.
void DevelopmentTrendWindow::listExams(const QStringList &exams, const QList<int> &ticked)
{
    // Each index in `ticked` must be below `exams.size()`. `tickOf` uses `value`, so a row past
    // the end reads unticked.
    QList<bool> on(exams.size(), false);
    for (int e : ticked)
        on[e] = true;
    const auto tickOf = [&](int i) { return on.value(i) ? Qt::Checked : Qt::Unchecked; };
    // The list shows the exams of the class shown before, when there is one.
    const QStringList listed = m_totals ? m_totals->exams : QStringList();
    // A different exam list is rebuilt item by item. A new list has no current row, so the reset
    // below is skipped.
    if (listed != exams) {
        m_examList->clear();
        for (int i = 0; i < exams.size(); ++i) {
            auto *item = new QListWidgetItem(exams[i], m_examList);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(tickOf(i));
        }
        return;
    }
    for (int i = 0; i < exams.size(); ++i) {
        // Only ticks that differ are set, so an unchanged list raises no `itemChanged`.
        if (m_examList->item(i)->checkState() != tickOf(i))
            m_examList->item(i)->setCheckState(tickOf(i));
    }
    m_examList->setCurrentRow(-1);
    m_examList->scrollToTop();
}

// Rebuilds `m_tickedExams` in list order, so it stays ascending. An unticked exam's column gets
// width 0, which hides it; a ticked one gets its recorded width, or 650 if none was recorded.
void DevelopmentTrendWindow::examTicked()
{
    if (m_filling)
        return;
    m_tickedExams.clear();
    for (int i = 0; i < m_examList->count(); ++i) {
        const bool on = m_examList->item(i)->checkState() == Qt::Checked;
        m_totalsGrid->setColWidth(kFirstExamCol + i, on ? m_examWidths.value(i, kExamWidth) : 0);
        if (on)
            m_tickedExams.append(i);
    }
    m_examListHeading->setText(untickedHeading(m_examList->count() - int(m_tickedExams.size())));
}

// Reached from a grid click. It turns the clicked row into a student, or the class rows, and draws
// that chart from the ticked exams.
void DevelopmentTrendWindow::DrawDevelopmentTrend()
{
    const int rows = m_totalsGrid->Rows();
    const int clicked = m_totalsGrid->MouseRow();
    // Nothing is drawn for the placeholder grid, a grid with only the header, or a click on the
    // header row.
    if (m_totalsGrid->Cols() == kFirstExamCol + 1 || rows <= 1 || clicked < 1)
        return;
    // `m_totals` is null until a class has loaded. The count check may refuse the drawing when too
    // few or too many exams are ticked.
    if (!m_totals || !analysis::confirmStudentTrendCount(this, analysedExams()))
        return;

    // Either row of a student draws the same chart: the rank row is the odd one. The
    // rows below the students' are the class's.
    const int student = (clicked - 1) / 2;
    // With 40 students, rows 81 and 82 both give index 40, which is the student count, so they
    // select the class's row pair (−1).
    const bool classRow = student >= m_totals->students.size();
    const QList<analysis::TrendPointCells> points =
        analysis::trendPoints(*m_totals, classRow ? -1 : student, m_tickedExams);
    analysis::drawDevelopmentTrend(m_trendChart->frame(),
                                   classRow ? kClassRowName : m_totals->students.at(student).name, points);
    m_trendChart->update();
}

void DevelopmentTrendWindow::closeClicked()
{
    CloseWindow(this);
}

} // namespace tessaly
