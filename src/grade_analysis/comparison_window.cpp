/*
 * Runs the grade group comparison window, which has two views that take turns. The first is a
 * selection panel (group tree, class list, exam combo, subject list) beside a statistics grid. The
 * second is a chart sheet with a toolbar strip. Picking a group lists its classes and the exams of
 * its section table. Picking an exam lists that exam's subjects, all selected. 导入数据 fills the grid
 * through grades::fillStatistics, and only a successful fill enables 进行分析, which draws charts from
 * the subjects and classes saved with that fill. Any later change of choice disables it again.
 * Export writes the fill's rows to a workbook.
 */
#include "grade_analysis/comparison_window.h"

#include "grade_analysis/comparison_charts.h"
#include "grade_analysis/comparison_export.h"
#include "kit/class_tree.h"
#include "kit/frame_pacer.h"
#include "kit/save_report.h"
#include "kit/session.h"
#include "kit/window_steps.h"
#include "kit/workbook_export.h"
#include "base/format.h"
#include "widgets/palette.h"
#include "widgets/chart_surface.h"
#include "workbook/export_workbook.h"
#include "widgets/flex_grid.h"
#include "widgets/messages.h"
#include "widgets/units.h"
#include "school/class_code.h"
#include "school/exam_columns.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tessaly {

namespace {

// The window's place for its two views, twips.
constexpr int kWindowWidth = 11950;
constexpr int kWindowHeight = 8040;
constexpr int kPanelWidth = 3360;
constexpr int kSheetWidth = 11550;
constexpr int kSheetHeight = 18900;
constexpr int kSheetViewHeight = 6735;
// The sheet view ends at 6785 (top 50 plus 6735). The toolbar strip starts below it and ends 60
// short of the window's bottom.
constexpr int kStripTop = 6840;

const QColor kChartViewBack(128, 128, 128);

} // namespace

// Both views are built before the signals are connected, so every slot finds its widgets. The
// group tree stays empty until Form_Load fills it.
ComparisonWindow::ComparisonWindow(WindowHost &host, QWidget *parent) : QWidget(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("成绩对比分析"));
    setWindowTitle(QStringLiteral("年级组成绩对比分析"));
    buildControls();
    buildSheet();

    connect(m_groupTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { groupNodeClicked(node); });
    connect(m_examCombo, &QComboBox::activated, this, &ComparisonWindow::examChosen);
    connect(m_subjectList, &QListWidget::itemSelectionChanged, this, &ComparisonWindow::subjectClicked);
    connect(m_classList, &QListWidget::itemSelectionChanged, this, &ComparisonWindow::classClicked);
    connect(m_showButton, &QPushButton::clicked, this, &ComparisonWindow::FillStatisticsGrid);
    connect(m_analyseButton, &QPushButton::clicked, this, &ComparisonWindow::DrawClassComparison);
    connect(m_exportButton, &QPushButton::clicked, this, &ComparisonWindow::ExportGridToExcel);
    connect(m_closeSheetButton, &QPushButton::clicked, this, &ComparisonWindow::closeSheetClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &ComparisonWindow::closeClicked);
    // Each option button passes its index, 0 to 2, to chartOptionChosen.
    for (int i = 0; i < int(m_chartOptions.size()); ++i) {
        connect(m_chartOptions[size_t(i)], &QRadioButton::clicked, this, [this, i] { chartOptionChosen(i); });
    }
}

ComparisonWindow::~ComparisonWindow() = default;

QSize ComparisonWindow::sizeHint() const
{
    // The designed size is also the preferred one.
    return minimumSize();
}

void ComparisonWindow::buildControls()
{
    setMinimumSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));

    // Selection panel.
    m_choiceFrame = named(new QGroupBox(this), "Frame1");
    placeTwips(m_choiceFrame, 60, 0, kPanelWidth, kWindowHeight - 60);
    auto *panel = new QVBoxLayout(m_choiceFrame);
    panel->setContentsMargins(6, 4, 6, 6);
    panel->setSpacing(2);
    // The captions are items of one array: each named by its index.
    auto caption = [](int index, const QString &text, QWidget *parent) {
        auto *l = new QLabel(text, parent);
        l->setObjectName(QStringLiteral("lblLabels%1").arg(index));
        return l;
    };
    auto *heading = named(new QLabel(QStringLiteral("年级组成绩分析操作"), m_choiceFrame), "Label1");
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);
    panel->addWidget(heading);
    panel->addWidget(caption(11, QStringLiteral("①选择年级组或班级:"), m_choiceFrame));
    m_groupTree = named(new QTreeWidget(m_choiceFrame), "TreeView1");
    m_groupTree->setHeaderHidden(true);
    m_groupTree->setRootIsDecorated(false);
    // The tree and both lists share the panel's spare height equally, with stretch 3 each.
    panel->addWidget(m_groupTree, 3);
    m_classCaption = caption(0, QStringLiteral("②选择需要报表的班级:"), m_choiceFrame);
    panel->addWidget(m_classCaption);
    m_classList = named(new QListWidget(m_choiceFrame), "List2");
    // MultiSelection toggles an item on each click, so classes and subjects are chosen without
    // modifier keys.
    m_classList->setSelectionMode(QAbstractItemView::MultiSelection);
    panel->addWidget(m_classList, 3);
    QLabel *note = caption(1,
                           QStringLiteral("　　在同一年级组中，考试科目与试题可能不同( 如高中有文科与理班),"
                                          "所以需要选出可比较班级，才能得出正确结果。"),
                           m_choiceFrame);
    note->setWordWrap(true);
    setTextColour(note, cautionNoteColour());
    panel->addWidget(note);
    panel->addWidget(caption(2, QStringLiteral("③选择报表的考试名称:"), m_choiceFrame));
    m_examCombo = named(new QComboBox(m_choiceFrame), "Combo1");
    panel->addWidget(m_examCombo);
    auto *subjectsRow = new QHBoxLayout;
    subjectsRow->addWidget(caption(6, QStringLiteral("④选择科目:"), m_choiceFrame));
    subjectsRow->addStretch();
    m_subjectCountCaption = caption(5, QStringLiteral("(分析0个考试科目)"), m_choiceFrame);
    subjectsRow->addWidget(m_subjectCountCaption);
    panel->addLayout(subjectsRow);
    m_subjectList = named(new QListWidget(m_choiceFrame), "List1");
    m_subjectList->setSelectionMode(QAbstractItemView::MultiSelection);
    panel->addWidget(m_subjectList, 3);
    auto *buttons = new QHBoxLayout;
    m_showButton = named(new QPushButton(QStringLiteral("导入数据"), m_choiceFrame), "Command11");
    m_analyseButton = named(new QPushButton(QStringLiteral("进行分析"), m_choiceFrame), "Command1");
    m_closeButton = named(new QPushButton(QStringLiteral("关闭(&C)"), m_choiceFrame), "Command7");
    for (QPushButton *b : {m_showButton, m_analyseButton, m_closeButton})
        buttons->addWidget(b);
    panel->addLayout(buttons);

    // Grid panel.
    m_gridFrame = named(new QGroupBox(this), "Frame2");
    // The grid panel starts 60 to the right of the selection panel, at 60 + 3360 + 60 = 3480, and
    // ends 60 short of the window's width.
    const int gridLeft = 60 + kPanelWidth + 60;
    placeTwips(m_gridFrame, gridLeft, 0, kWindowWidth - gridLeft - 60, kWindowHeight - 60);
    auto *gridPanel = new QVBoxLayout(m_gridFrame);
    gridPanel->setContentsMargins(6, 4, 6, 6);
    m_gridTitle = named(new QLabel(QStringLiteral("显示各科报表成绩内容"), m_gridFrame), "Label13");
    m_gridTitle->setFont(bold);
    m_gridTitle->setAlignment(Qt::AlignCenter);
    gridPanel->addWidget(m_gridTitle);
    m_resultGrid = named(new FlexGrid(m_gridFrame), "Grid1");
    // The header row plus one empty row: this is the shape forgetChoiceResults treats as an empty
    // grid.
    m_resultGrid->setRows(2);
    m_resultGrid->setFixedRows(1);
    m_resultGrid->setFixedCols(1);
    m_resultGrid->setFormatString(grades::kStatisticsHeader);
    for (int c = 0; c < grades::kStatisticsCols; ++c)
        m_resultGrid->setColWidth(c, grades::kStatisticsColWidths[size_t(c)]);
    m_resultGrid->setRowHeight(0, grades::kStatisticsHeaderHeight);
    m_resultGrid->mergeCol(grades::kStatSubject);
    fitHeaders();
    gridPanel->addWidget(m_resultGrid, 1);

    // Progress panel, over the grid while a fill runs.
    m_progressPanel = named(new QFrame(this), "Picture1");
    m_progressPanel->setFrameShape(QFrame::Box);
    m_progressPanel->setAutoFillBackground(true);
    // Placed over the grid panel, 1500 to the right of its left edge.
    placeTwips(m_progressPanel, gridLeft + 1500, 2800, 5000, 1200);
    auto *progress = new QVBoxLayout(m_progressPanel);
    auto *progressHeading = named(new QLabel(QStringLiteral("制表进程指示"), m_progressPanel), "Label2");
    m_progressBar = named(new QProgressBar(m_progressPanel), "Bar2");
    m_progressLabel = named(new QLabel(QStringLiteral("正在读入各科成绩……"), m_progressPanel), "Label7");
    for (QWidget *w : {static_cast<QWidget *>(progressHeading), static_cast<QWidget *>(m_progressBar), static_cast<QWidget *>(m_progressLabel)})
        progress->addWidget(w);
    m_progressPanel->hide();

}

// Widens the designed columns where the program's font needs it: each header
// within the header row's lines.
void ComparisonWindow::fitHeaders()
{
    const QStringList headers = grades::statisticsHeaderTexts();
    for (int c = 0; c < grades::kStatisticsCols; ++c)
        m_resultGrid->setColWidth(c, grades::fittedHeaderWidth(m_resultGrid->font(), headers[c], m_resultGrid->ColWidth(c)));
}

void ComparisonWindow::buildSheet()
{
    // Builds the sheet view: a fixed-size white page in a scroll area, holding the title, the
    // date, the page label and kChartFrames chart surfaces. Below it sits a toolbar strip with the
    // three chart options and two buttons.
    m_sheetArea = new QScrollArea(this);
    m_sheetArea->setObjectName(QStringLiteral("sheetArea"));
    m_sheetArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_sheetArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    placeTwips(m_sheetArea, 50, 50, kWindowWidth - 100, kSheetViewHeight);
    // chartOptionChosen resets this scroll bar to the top after each redraw.
    m_pageScroll = m_sheetArea->verticalScrollBar();
    m_pageScroll->setObjectName(QStringLiteral("VScroll1"));

    auto *paperSheet = named(new QWidget, "Picture3");
    paperSheet->setAutoFillBackground(true);
    QPalette white = paperSheet->palette();
    white.setColor(QPalette::Window, Qt::white);
    paperSheet->setPalette(white);
    paperSheet->setFixedSize(twipsToPixels(kSheetWidth), twipsToPixels(kSheetHeight));
    m_sheetArea->setWidget(paperSheet);

    m_titleLabel = named(new QLabel(QStringLiteral("成绩报表单预览图"), paperSheet), "Label4");
    placeTwips(m_titleLabel, 1560, 360, 8175, 375);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleBox = named(new QLineEdit(paperSheet), "Text1");
    placeTwips(m_titleBox, 1560, 960, 8175, 375);
    m_titleBox->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_titleBox->font();
    titleFont.setBold(true);
    m_titleBox->setFont(titleFont);
    m_titleBox->setFrame(false);
    m_drawnAtLabel = named(new QLabel(QStringLiteral("制图时间:"), paperSheet), "Label10");
    placeTwips(m_drawnAtLabel, 1080, 1320, 3000, 255);
    auto *pageLabel = named(new QLabel(QStringLiteral("第1页"), paperSheet), "Label11");
    placeTwips(pageLabel, 9720, 1320, 900, 255);
    // Each surface starts from the design of slot d. The draw functions later change that frame's
    // elements in place through frame().
    for (int d = 0; d < grades::kChartFrames; ++d) {
        auto *frame = new chart::ChartSurface(grades::designComparisonChart(d), paperSheet);
        frame->setObjectName(QStringLiteral("Frame5_%1").arg(d));
        frame->place();
        m_chartSurfaces[size_t(d)] = frame;
    }

    m_toolbarPanel = named(new QFrame(this), "Picture2");
    m_toolbarPanel->setFrameShape(QFrame::Panel);
    m_toolbarPanel->setFrameShadow(QFrame::Raised);
    placeTwips(m_toolbarPanel, 50, kStripTop, kWindowWidth - 100, kWindowHeight - kStripTop - 60);
    auto *strip = new QHBoxLayout(m_toolbarPanel);
    const QStringList options{QStringLiteral("按学科成绩分析"), QStringLiteral("按任课教师分析成绩"),
                              QStringLiteral("按各班整体成绩分析")};
    for (int i = 0; i < int(m_chartOptions.size()); ++i) {
        m_chartOptions[size_t(i)] = new QRadioButton(options[i], m_toolbarPanel);
        m_chartOptions[size_t(i)]->setObjectName(QStringLiteral("Option3_%1").arg(i));
        strip->addWidget(m_chartOptions[size_t(i)]);
    }
    strip->addStretch();
    m_exportButton = named(new QPushButton(QStringLiteral("打印分析"), m_toolbarPanel), "Command2");
    m_closeSheetButton = named(new QPushButton(QStringLiteral("关闭分析"), m_toolbarPanel), "Command3");
    strip->addWidget(m_exportButton);
    strip->addWidget(m_closeSheetButton);

    // The window opens on the selection view.
    showChartView(false);
}

// ---- Selection ---------------------------------------------------------------

void ComparisonWindow::Form_Load()
{
    MoveToTopLeft(this);
    // Stays disabled until a fill succeeds.
    m_analyseButton->setEnabled(false);
    // Classes belong to the grade group their 对应内容 names exactly; a repeated
    // class row counts once.
    const QList<GradeGroupNode> groups = ReadClassTree(connection(), this);
    QTreeWidgetItem *last = nullptr;
    // Groups become top-level tree items. Their classes are not put in the tree but kept in
    // m_classEntries, for groupNodeClicked to filter by group name.
    for (const GradeGroupNode &group : groups) {
        last = new QTreeWidgetItem(m_groupTree, {group.name});
        last->setIcon(0, ClassTree::image(QStringLiteral("BG")));
        for (const ClassNode &c : group.classes)
            m_classEntries.append({c.gradeGroup, c.className, c.actualName});
    }
    // The tree scrolls to the last group added.
    if (last)
        m_groupTree->scrollToItem(last);
}

// A new choice makes the last fill stale, so the shown title is dropped and charts can no longer
// be drawn from it. A grid with any content is cut back to a single row.
void ComparisonWindow::forgetChoiceResults()
{
    m_shownTitle.clear();
    m_analyseButton->setEnabled(false);
    // An empty grid is left as it is, unrepainted.
    bool empty = m_resultGrid->Rows() == 2;
    for (int c = 0; empty && c < m_resultGrid->Cols(); ++c)
        empty = m_resultGrid->TextMatrix(1, c).isEmpty();
    if (empty)
        return;
    // Shrinking to the header and growing back to two rows gives the shape the check above looks
    // for.
    m_resultGrid->setRows(1);
    m_resultGrid->setRows(2);
}

void ComparisonWindow::groupNodeClicked(QTreeWidgetItem *node)
{
    if (!node)
        return;
    forgetChoiceResults();
    const QString key = node->text(0);
    m_titleLabel->setText(QStringLiteral("进行") + key + QStringLiteral("成绩分析"));
    // The caption uses the first four characters of the group's name.
    m_classCaption->setText(QStringLiteral("②选择(") + key.left(4) + QStringLiteral(")可比较的班级"));
    m_gridTitle->setText(key + QStringLiteral("各科成绩分析"));
    QList<ClassEntry> classes;
    for (const ClassEntry &c : m_classEntries) {
        if (c.gradeGroup == key)
            classes.append(c);
    }
    {
        // With signals blocked, rebuilding the lists does not call subjectClicked or classClicked
        // for each item.
        const QSignalBlocker b1(m_subjectList), b2(m_classList);
        m_subjectList->clear();
        m_examCombo->clear();
        m_exam.clear();
        // The classes listed already stay as they are, chosen as the user left them.
        if (classes != m_listedClasses) {
            m_classList->clear();
            m_listedClasses = classes;
            for (const ClassEntry &c : std::as_const(m_listedClasses))
                new QListWidgetItem(classItemText(c), m_classList);
            // Every class chosen in one selection: the list lays itself out once.
            m_classList->selectAll();
        }
    }
    // Exams and subjects from the last group are dropped. The group, its section table and its
    // cohort year are kept for examChosen and FillStatisticsGrid.
    m_subjects.clear();
    m_gradeGroup = key;
    m_sectionTable = school::sectionTableOf(key);
    m_cohortYear = school::cohortYear(school::gradeOf(key), session().today());

    // The section table's exams, also for a cohort without students.
    QStringList columns;
    // A group with no section table offers no exams.
    if (!m_sectionTable.isEmpty()) {
        db::Connection &c = connection();
        if (c.ok())
            columns = db::tableColumns(c, m_sectionTable);
        else
            reportReadFailure(this, c.error());
    }
    m_examCombo->addItems(m_examNames.of(columns));
    // No exam is current after this, so the user must pick one; activated, which comes only from
    // the user, then calls examChosen.
    m_examCombo->setCurrentIndex(-1);
}

void ComparisonWindow::examChosen()
{
    if (m_examCombo->currentIndex() < 0)
        return;
    m_exam = m_examCombo->currentText();
    m_analyseButton->setEnabled(false);
    // Re-reads the section table's columns to find the chosen exam's subjects.
    QStringList columns;
    if (!m_sectionTable.isEmpty())
        columns = db::tableColumns(connection(), m_sectionTable);
    {
        const QSignalBlocker block(m_subjectList);
        m_subjectList->clear();
        m_subjects = school::examSubjects(columns, m_exam);
        for (const school::ExamSubject &s : std::as_const(m_subjects)) {
            auto *item = new QListWidgetItem(s.subject, m_subjectList);
            // Each subject starts selected. This runs under the blocker, so the count caption is
            // set below rather than by subjectClicked.
            item->setSelected(true);
        }
    }
    // Figures shown keep the caption of their exam until 导入数据 shows another's.
    if (m_shownTitle.isEmpty())
        m_gridTitle->setText(examTitle());
    m_subjectCountCaption->setText(QStringLiteral("(分析全部科目)"));
}

QString ComparisonWindow::examTitle() const
{
    return m_gradeGroup + m_exam + QStringLiteral("分析");
}

// Example: three selected subjects give (分析3科).
void ComparisonWindow::subjectClicked()
{
    m_analyseButton->setEnabled(false);
    m_subjectCountCaption->setText(QStringLiteral("(分析%1科)").arg(m_subjectList->selectedItems().size()));
}

void ComparisonWindow::classClicked()
{
    m_analyseButton->setEnabled(false);
}

QStringList ComparisonWindow::subjectColumns() const
{
    QStringList columns;
    for (const school::ExamSubject &s : m_subjects)
        columns << s.column;
    return columns;
}

// Used both as the list's item text and as the chart's class name.
QString ComparisonWindow::classItemText(const ClassEntry &c)
{
    return c.name + QLatin1Char(' ') + c.actualName;
}

QList<int> ComparisonWindow::selectedRows(const QListWidget *list)
{
    // Returns indexes in list order. They index m_subjects and m_listedClasses directly, because
    // each list was built from those one to one.
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected())
            rows << i;
    }
    return rows;
}

// ---- Statistics grid -----------------------------------------------------------

void ComparisonWindow::FillStatisticsGrid()
{
    QStringList subjects, classItems;
    grades::StatisticsRequest request;
    for (const int i : selectedRows(m_subjectList)) {
        subjects << m_subjects.at(i).subject;
        request.subjects.append({m_subjects.at(i).subject, m_subjects.at(i).column});
    }
    for (const int i : selectedRows(m_classList)) {
        classItems << classItemText(m_listedClasses.at(i));
        request.classes.append(m_listedClasses.at(i).name);
    }
    // A non-empty text names what is missing and stops here, before the grid or the progress panel
    // is touched.
    const QString missing = grades::missingChoice(!m_exam.isEmpty(),
                                                  int(subjects.size()), int(classItems.size()));
    if (!missing.isEmpty()) {
        showNotice(this, missing, kTitleHintDots);
        return;
    }

    request.gradeGroup = m_gradeGroup;
    request.sectionTable = m_sectionTable;
    request.cohortYear = m_cohortYear;

    // The charts wait for this fill: a failed one leaves nothing to draw.
    m_analyseButton->setEnabled(false);
    m_progressPanel->setUpdatesEnabled(false);   // a bar's value alone would repaint it at once
    m_progressPanel->show();
    m_progressPanel->raise();
    m_progressBar->setMaximum(int(subjects.size()));
    m_progressBar->setValue(0);
    m_progressPanel->setUpdatesEnabled(true);
    // The grid keeps only its header while the fill runs.
    m_resultGrid->setRows(1);

    // The panel follows the subjects, drawn at most once a frame: not at all for a
    // fill shorter than one.
    FramePacer pacer;
    m_fill = grades::fillStatistics(connection(), request, [&](int s, const QString &subject) {
        // Progress calls that come faster than frames are drawn are skipped.
        if (!pacer.due())
            return;
        // Updates are off while the label and bar change, so the panel is drawn once, by repaint,
        // which paints now instead of waiting for the event loop.
        m_progressPanel->setUpdatesEnabled(false);
        m_progressLabel->setText(grades::statisticsProgressText(subject));
        m_progressBar->setValue(s + 1);
        m_progressPanel->setUpdatesEnabled(true);
        m_progressPanel->repaint();
    });
    // On failure, the grid gets back its empty two-row shape and the title returns to the exam's
    // caption. m_fill is reset, so charts and export see no rows.
    if (m_fill.error.isSet()) {
        m_progressPanel->hide();
        m_resultGrid->setRows(2);
        m_shownTitle.clear();
        m_gridTitle->setText(examTitle());
        reportReadFailure(this, m_fill.error);
        m_fill = {};
        return;
    }

    m_resultGrid->setUpdatesEnabled(false);
    // Fill row r goes to grid row r + 1, below the header. A fill row without statistics leaves
    // its grid row blank.
    m_resultGrid->setRows(1 + int(m_fill.rows.size()));
    for (int r = 0; r < m_fill.rows.size(); ++r) {
        if (!m_fill.rows[r])
            continue;
        const QStringList texts = grades::statisticsRowTexts(*m_fill.rows[r]);
        for (int col = 0; col < grades::kStatisticsCols; ++col)
            m_resultGrid->setTextMatrix(r + 1, col, texts[col]);
    }
    // Columns are widened to fit the text of the data rows.
    m_resultGrid->widenColumnsToText(0, grades::kStatisticsCols - 1, 1, m_resultGrid->Rows() - 1);
    m_resultGrid->setUpdatesEnabled(true);
    // The subjects and classes are saved with the fill, so charts follow this fill rather than
    // whatever the lists show later.
    m_fillSubjects = subjects;
    m_fillClasses = classItems;
    m_shownTitle = examTitle();
    m_gridTitle->setText(m_shownTitle);

    // The notice comes after the grid is shown, so the user sees the rows it refers to.
    if (m_fill.anyEmptyRow)
        showNotice(this, grades::kEmptyRowsNote, grades::kEmptyRowsTitle);
    m_progressPanel->hide();
    m_analyseButton->setEnabled(true);
}

// ---- Charts --------------------------------------------------------------------

bool ComparisonWindow::chartViewShown() const
{
    return !m_sheetArea->isHidden();
}

void ComparisonWindow::showChartView(bool charts)
{
    // Showing the charts hides both panels, shows the strip and the sheet, and paints the window
    // grey. Passing false brings back the default palette's window colour.
    m_choiceFrame->setVisible(!charts);
    m_gridFrame->setVisible(!charts);
    m_toolbarPanel->setVisible(charts);
    m_sheetArea->setVisible(charts);
    setAutoFillBackground(charts);
    QPalette p = palette();
    p.setColor(QPalette::Window, charts ? kChartViewBack : QPalette().color(QPalette::Window));
    setPalette(p);
}

grades::ComparisonData ComparisonWindow::chartData() const
{
    // Built from the last successful fill and its saved subjects and classes, not from the current
    // lists.
    return grades::comparisonDataOf(m_fillSubjects, m_fillClasses, m_fill);
}

void ComparisonWindow::showFrames(int drawn)
{
    for (int d = 0; d < grades::kChartFrames; ++d) {
        chart::ChartSurface *f = m_chartSurfaces[size_t(d)];
        // Surfaces from the first drawn onward are hidden. Each surface is placed again, since a
        // draw may move its frame, and then repainted.
        f->setVisible(d < drawn);
        f->place();
        f->update();
    }
}

void ComparisonWindow::DrawClassComparison()
{
    // Always starts on the chart by subject. Its option is checked here while that button's
    // signals are blocked.
    showChartView(true);
    // The title box is set only when an exam has been chosen.
    if (!m_exam.isEmpty())
        m_titleBox->setText(QStringLiteral("    ") + examTitle() + QStringLiteral("    "));
    m_drawnAtLabel->setText(QStringLiteral("制图时间:")
                     + shortDateText(session().today()));
    {
        const QSignalBlocker block(m_chartOptions[0]);
        m_chartOptions[0]->setChecked(true);
    }
    QList<chart::ChartFrame *> frames;
    for (chart::ChartSurface *f : m_chartSurfaces)
        frames.append(&f->frame());
    // The draw changes the surfaces' frames in place, and showFrames shows as many as were drawn.
    showFrames(grades::drawClassComparison(frames, chartData()));
}

void ComparisonWindow::chartOptionChosen(int index)
{
    QList<chart::ChartFrame *> frames;
    for (chart::ChartSurface *f : m_chartSurfaces)
        frames.append(&f->frame());
    // Option 0 goes through DrawClassComparison, which also refreshes the title and the date. The
    // other options redraw only the frames.
    switch (index) {
    case 0:
        DrawClassComparison();
        break;
    case 1:
        showFrames(grades::drawTeacherComparison(frames, chartData()));
        break;
    case 2:
        // The sheet width is used to centre the single whole-class frame.
        showFrames(grades::drawWholeClassComparison(frames, chartData(), kSheetWidth));
        break;
    default:
        break;
    }
    m_pageScroll->setValue(m_pageScroll->minimum());
}

void ComparisonWindow::closeSheetClicked()
{
    showChartView(false);
}

// ---- Export --------------------------------------------------------------------

void ComparisonWindow::ExportGridToExcel()
{
    // The fill's rows as the grid shows them: a row or column hidden there
    // (height or width 0) stays out.
    grades::GridView view;
    view.cells.append(grades::statisticsHeaderTexts());
    for (const std::optional<grades::ClassStatisticsRow> &row : m_fill.rows)
        view.cells.append(row ? grades::statisticsRowTexts(*row) : QStringList(grades::kStatisticsCols, QString()));
    for (int r = 0; r < view.cells.size(); ++r)
        view.rowShown.append(m_resultGrid->RowHeight(r) > 0);
    for (int c = 0; c < grades::kStatisticsCols; ++c)
        view.columnShown.append(m_resultGrid->ColWidth(c) > 0);
    ExportWorkbook book(ExportWorkbook::kNewWorkbookSheets);
    // The sheet is titled with the title box's text, and the file is named after the group.
    grades::writeStatisticsSheet(book, m_titleBox->text(), view);
    book.setFileBaseName(m_gradeGroup + grades::kStatisticsSheetName);
    handOverWorkbook(book, this);
}

void ComparisonWindow::closeClicked()
{
    CloseWindow(this);
}

} // namespace tessaly
