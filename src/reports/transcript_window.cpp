/*
 * Drives the transcript window: the user clicks a class or grade group in the tree, ticks
 * comparable classes, picks an exam and its subjects, and 显示成绩 reads the students, runs
 * computeTranscript and lays the result out in the grid. Student cells are not stored in the grid:
 * a text source reads them from m_shownRows in the order m_order gives, while header and summary
 * texts are mirrored in m_cellTexts. m_widths holds each column's designed width; a zero width
 * means hidden, and zoom, the option boxes and export all read or rewrite it. The options panel,
 * opened from the preview, applies zoom, row order and top-N filters, and export copies exactly
 * the shown columns and rows.
 */
#include "reports/transcript_window.h"

#include "kit/frame_pacer.h"
#include "kit/save_report.h"
#include "kit/window_steps.h"
#include "kit/workbook_export.h"
#include "db/database.h"
#include "workbook/export_workbook.h"
#include "widgets/flex_grid.h"
#include "widgets/messages.h"
#include "reports/paper_preview.h"
#include "reports/report_steps.h"
#include "reports/transcript_export.h"
#include "reports/transcript_options.h"
#include "school/exam_columns.h"

#include <QCheckBox>
#include <algorithm>
#include <memory>
#include <numeric>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tessaly {

using namespace reports;

namespace {

// Row 0 heading of the subject columns in the empty grid, before any subject is known.
const QString kSubjectHeading = QStringLiteral("　 学科名称");
const QString kNoExam = QStringLiteral("请选择考试名称。");
const QString kNoSubject = QStringLiteral("请选择考试科目后,才能显示。");
const QString kNoOwnStudent =
    QStringLiteral("非常报欠，本班没有任何学生信息，请管理员或班主任输入本班本班学籍。");
// Caption shown in captionLabels[5] after an exam's subjects are listed and after a transcript is
// shown; subjectClicked replaces it with a count.
const QString kAllSubjectsItem = QStringLiteral("(打印全部科目)");

// Columns 0 … 9 of the empty transcript grid.
const int kHeaderWidths[] = {800, 820, 600, 0, 450, 450, 530, 530, 450, 450};
// Row 1 headings of each subject's four columns in a computed transcript, with the twip widths
// that follow; they replace the empty grid's 组次 heading.
const QString kSubjectColumns[] = {QStringLiteral("原分"), QStringLiteral("标分"),
                                   QStringLiteral("班名"), QStringLiteral("组名")};
const int kSubjectWidths[] = {530, 530, 450, 450};
// The empty grid names its last column 组次; a computed transcript 组名.
const QString kEmptySubjectColumns[] = {QStringLiteral("原分"), QStringLiteral("标分"),
                                        QStringLiteral("班名"), QStringLiteral("组次")};
// Column 1 labels of the three summary rows, in the order showTranscript takes SubjectSummary's
// average, participants and stdDev.
const QString kSummaryLabels[] = {QStringLiteral("平均分数"), QStringLiteral("参考人数"),
                                  QStringLiteral("标 准 差")};

} // namespace

// Only builds and wires widgets; nothing is read from the database until Form_Load builds the
// class tree.
TranscriptWindow::TranscriptWindow(WindowHost &host, QWidget *parent) : QWidget(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("打印成绩单"));
    setWindowTitle(QStringLiteral("打印成绩单"));

    auto *choiceFrame = named(new QGroupBox(this), "Frame1");
    auto *showButton = named(new QPushButton(QStringLiteral("显示成绩"), choiceFrame), "Command11");
    m_previewButton = named(new QPushButton(QStringLiteral("打印预览"), choiceFrame), "Command1");
    // Enabled by showClicked's finish step, so there is nothing to preview before a transcript is
    // shown.
    m_previewButton->setEnabled(false);
    // groupNodeClicked later rewrites captionLabels[0] with the node key, and examChosen,
    // subjectClicked and showClicked rewrite captionLabels[5].
    m_steps = buildReportSteps(
        choiceFrame,
        {QStringLiteral("②选择可比较的班级:"),
         QStringLiteral("　　在同一年级组中，考的科目与试题可能不同( 如高中有文科班与理科班),"
                        "所以需要您选出可比较班级，才会给学生排出正确的年级组名次。"),
         QStringLiteral("③选择已有的考试名称:"), QStringLiteral("(打印0次考试科目)")},
        nullptr, {showButton, m_previewButton});

    m_titleLabel = named(new QLabel(QStringLiteral("打印成绩单"), this), "Label4");
    m_titleLabel->setFont(reportTitleFont());
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_view = buildReportGrid(this, QStringLiteral("显示各科成绩内容"));
    // The grid's starting point size: applyZoomFont always scales from this base, so repeated
    // zooms do not compound on the font.
    m_fontSize = m_view.grid->font().pointSizeF();
    // Bar1, the step within a pass, goes above m_view.progressBar, which serves as Bar2 over the
    // passes.
    m_stepProgressBar = named(new QProgressBar(m_view.progressPanel), "Bar1");
    m_view.progressLayout->insertWidget(1, m_stepProgressBar);

    m_preview = named(new PaperPreview(kTranscriptPage, QStringLiteral("成绩单预览图"), this), "Preview");

    assembleReportView(this, choiceFrame, m_view.frame, m_titleLabel, true, m_preview);

    // The options panel floats over the preview.
    m_optionsPanel = named(new QGroupBox(QStringLiteral("打印的项目设置"), this), "Picture4");
    m_optionsPanel->setAutoFillBackground(true);
    const QString boxes[] = {QStringLiteral("打印学生总分"), QStringLiteral("打印各科年级组名次"),
                             QStringLiteral("打印各科班内名次"), QStringLiteral("打印各科标准分"),
                             QStringLiteral("打印总分班内名次"), QStringLiteral("打印总分年级组名次")};
    auto *panel = new QGridLayout(m_optionsPanel);
    // Box i is column box i of columnsOfBox (0 总分 … 5 年级名次), matching the captions' order; a click
    // reapplies that box's widths.
    for (int i = 0; i < kOptionBoxes; ++i) {
        auto *box = new QCheckBox(boxes[i], m_optionsPanel);
        box->setObjectName(QStringLiteral("Check1_%1").arg(i));
        box->setChecked(true);
        m_fieldChecks << box;
        panel->addWidget(box, i / 2, i % 2);
        connect(box, &QCheckBox::clicked, this, [this, i] { fieldChecked(i); });
    }
    m_byNumberOption = named(new QRadioButton(QStringLiteral("按学生学号打印"), m_optionsPanel), "Option1");
    m_byRankOption = named(new QRadioButton(QStringLiteral("按总分名次打印"), m_optionsPanel), "Option2");
    m_classTopOption = named(new QRadioButton(QStringLiteral("打印班级前"), m_optionsPanel), "Option3");
    auto *groupTopOption = named(new QRadioButton(QStringLiteral("打印年级组前"), m_optionsPanel), "Option4");
    m_byNumberOption->setChecked(true);
    m_classTopBox = named(new QLineEdit(m_optionsPanel), "Text2");
    m_groupTopBox = named(new QLineEdit(m_optionsPanel), "Text3");
    for (QLineEdit *count : {m_classTopBox, m_groupTopBox})
        count->setMaximumWidth(count->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    auto *orders = new QWidget(m_optionsPanel);
    auto *orderLayout = new QGridLayout(orders);
    orderLayout->setContentsMargins(0, 0, 0, 0);
    orderLayout->addWidget(m_byNumberOption, 0, 0);
    orderLayout->addWidget(m_byRankOption, 0, 1, 1, 3);
    auto countRow = [&](QRadioButton *option, QLineEdit *count, int row) {
        orderLayout->addWidget(option, row, 0);
        orderLayout->addWidget(count, row, 1);
        orderLayout->addWidget(new QLabel(QStringLiteral("名"), orders), row, 2);
        return option;
    };
    countRow(m_classTopOption, m_classTopBox, 1);
    countRow(groupTopOption, m_groupTopBox, 2);
    panel->addWidget(orders, 3, 0, 1, 2);
    QGroupBox *zoom = addZoomOptions(m_optionsPanel, m_zoomOptions);
    panel->addWidget(zoom, 4, 0, 1, 2);
    auto *applyOptionsButton = named(new QPushButton(QStringLiteral("确定"), m_optionsPanel), "Command8");
    panel->addWidget(applyOptionsButton, 5, 1, Qt::AlignRight);
    m_optionsPanel->hide();


    connect(m_steps.groupTree, &ClassTree::NodeClick, this, &TranscriptWindow::groupNodeClicked);
    connect(m_steps.examCombo, &QComboBox::activated, this, &TranscriptWindow::examChosen);
    connect(m_steps.subjectList, &QListWidget::itemChanged, this, &TranscriptWindow::subjectClicked);
    connect(showButton, &QPushButton::clicked, this, &TranscriptWindow::showClicked);
    connect(m_previewButton, &QPushButton::clicked, this, &TranscriptWindow::previewClicked);
    connect(m_preview, &PaperPreview::exportRequested, this, &TranscriptWindow::exportClicked);
    connect(m_preview, &PaperPreview::optionsRequested, this, &TranscriptWindow::optionsClicked);
    connect(m_preview, &PaperPreview::closeRequested, this, &TranscriptWindow::closeClicked);
    connect(m_preview, &PaperPreview::closed, this, &TranscriptWindow::ClosePreview);
    connect(applyOptionsButton, &QPushButton::clicked, this, &TranscriptWindow::applyOptionsClicked);
    // Choosing a top-N order moves the focus into its count box.
    connect(m_classTopOption, &QRadioButton::clicked, m_classTopBox, qOverload<>(&QWidget::setFocus));
    connect(groupTopOption, &QRadioButton::clicked, m_groupTopBox, qOverload<>(&QWidget::setFocus));
}

QSize TranscriptWindow::sizeHint() const
{
    return {1000, 700};
}

void TranscriptWindow::Form_Load()
{
    MoveToTopLeft(this);
    // Matches the unzoomed m_fontSize, so the first zoomStep starts from the normal scale.
    m_zoomScale = QStringLiteral("1");
    m_steps.groupTree->BuildClassTree(connection());
    buildHeader();
}

// Records the width in m_widths as well as in the grid; exportClicked keeps only columns whose
// recorded width is non-zero, and zooming scales the recorded widths, so a hidden column stays at
// 0.
void TranscriptWindow::setColumnWidth(int col, int twips)
{
    if (col >= m_widths.size())
        m_widths.resize(col + 1);
    m_widths[col] = twips;
    m_view.grid->setColWidth(col, twips);
}

// Resets everything a shown transcript left behind: merges, texts, cached cell texts and the shown
// rows. With m_shownRows empty, studentAt returns null and every cell comes from m_cellTexts
// again.
void TranscriptWindow::buildHeader(int cols)
{
    m_view.grid->clearMerges();
    m_view.grid->clearTexts();
    m_cellTexts.clear();
    m_shownRows.reset();
    m_order.clear();
    m_view.grid->setCols(cols);
    m_view.grid->setRows(3);
    m_view.grid->setFixedRows(2);
    m_view.grid->setFixedCols(2);
    // Resizes m_widths to cols and zeroes it, so widths of a previous, wider transcript are
    // dropped.
    m_widths.fill(0, cols);
    const QString heads[] = {QStringLiteral(" 学  号"), QStringLiteral(" 姓  名"), QStringLiteral(" 总分")};
    // Columns 0 to 2 carry the same text in both header rows, which is what lets mergeCol span
    // them; column 3, the sort key, gets no heading.
    for (int c = 0; c < 3; ++c) {
        setCell(0, c, heads[c]);
        setCell(1, c, heads[c]);
    }
    setCell(0, 4, QStringLiteral("名次"));
    setCell(0, 5, QStringLiteral("名次"));
    setCell(1, 4, QStringLiteral("班内"));
    setCell(1, 5, QStringLiteral("年级"));
    for (int i = 0; i < 4; ++i) {
        setCell(0, 6 + i, kSubjectHeading);
        setCell(1, 6 + i, kEmptySubjectColumns[i]);
    }
    // Only the first ten columns get designed widths here; showTranscript sets the widths of the
    // subject groups beyond them. kHeaderWidths[3] is 0, which hides the sort key column.
    for (int c = 0; c < 10; ++c)
        setColumnWidth(c, kHeaderWidths[c]);
    m_view.grid->mergeRow(0);
    for (int c : {0, 1, 2, 4, 5})
        m_view.grid->mergeCol(c);
}

// Mirrors every text into m_cellTexts, growing the rows and padding a row with empty strings up to
// col, so cellText can read header and summary cells without asking the grid.
void TranscriptWindow::setCell(int row, int col, const QString &text)
{
    if (row >= m_cellTexts.size())
        m_cellTexts.resize(row + 1);
    QStringList &texts = m_cellTexts[row];
    while (texts.size() <= col)
        texts << QString();
    texts[col] = text;
    m_view.grid->setTextMatrix(row, col, text);
}

// Grid row r shows student m_order[r - 2] of m_shownRows, for example row 2 shows m_order[0].
// Header rows, summary rows and a grid without a transcript give null.
const TranscriptRow *TranscriptWindow::studentAt(int row) const
{
    const int i = row - 2;
    return m_shownRows && i >= 0 && i < m_order.size() ? &m_shownRows->at(m_order[i]) : nullptr;
}

bool TranscriptWindow::shownByOptions(int row) const
{
    if (!m_topFilter)
        return true;
    const TranscriptRow *student = studentAt(row);
    if (!student)   // a summary row
        return true;
    // Column 4 filters by the class rank of the total, any other column by the grade rank.
    // rankText(0) is empty, and keptByTopCount treats an empty rank as beyond every N, so a
    // student without a total is hidden under any top filter.
    const int rank = m_topFilter->rankColumn == 4 ? student->classRank : student->gradeRank;
    return keptByTopCount(rankText(rank), m_topFilter->count);
}

// Drops the computed transcript and its caption title; the preview stays disabled until 显示成绩 shows
// a new one.
void TranscriptWindow::forgetChoiceResults()
{
    m_transcript = {};
    m_shownTitle.clear();
    buildHeader();
    m_previewButton->setEnabled(false);
}

void TranscriptWindow::groupNodeClicked(QTreeWidgetItem *node)
{
    if (!node)
        return;
    forgetChoiceResults();
    const std::optional<ClassNode> chosen = m_steps.groupTree->SelectClassNode(node);
    // A class node's parent is its grade group; a grade-group node is its own root. When
    // SelectClassNode gives nothing, the node is treated as a grade group and m_clickedClass stays
    // empty.
    QTreeWidgetItem *root = node->parent() ? node->parent() : node;
    m_gradeGroup = root->text(0);
    m_nodeKey = ClassTree::keyOf(node);
    m_clickedClass = chosen ? chosen->className : QString();

    m_titleLabel->setText(QStringLiteral("打印") + m_nodeKey + QStringLiteral("成绩单"));
    m_steps.captionLabels[0]->setText(QStringLiteral("②选择(") + m_nodeKey.left(4) + QStringLiteral(")可比较的班级"));
    m_view.caption->setText(m_nodeKey.left(4) + QStringLiteral("各科成绩"));
    m_steps.subjectList->clear();
    m_steps.examCombo->clear();
    m_exam.clear();
    m_steps.classList->clear();
    m_subjects.clear();

    // Comparable classes: the other classes of this very grade group.
    for (int i = 0; i < root->childCount(); ++i) {
        const std::optional<ClassNode> c = m_steps.groupTree->SelectClassNode(root->child(i));
        if (!c || c->className == m_clickedClass)
            continue;
        addTicked(m_steps.classList, c->className);
    }

    const QDate today = session().today();
    m_sectionTable = school::sectionTableOf(m_gradeGroup);
    const int grade = school::gradeOf(m_gradeGroup);
    // A grade group's code is the cohort year alone. A clicked class's code comes from
    // ResolveClassCode and is empty when that identity is invalid; it is also empty when the grade
    // is not positive.
    m_classCode = grade > 0 ? QString::number(school::cohortYear(grade, today)) : QString();
    if (chosen && grade > 0) {
        const school::ClassIdentity identity = school::ResolveClassCode(m_gradeGroup, m_clickedClass, today);
        m_classCode = identity.isValid() ? identity.classCode : QString();
    }

    m_columns.clear();
    const auto records = readCohortStudents(connection(), m_sectionTable, m_classCode);
    // A refused read is reported, and it then falls into the else branch like an empty class: only
    // the two header rows remain and m_columns stays empty, so the exam box lists no exams.
    if (!records)
        reportReadFailure(this, connection().error());
    if (records && !records->isEmpty()) {
        m_view.grid->setUpdatesEnabled(false);
        // Two header rows, one row per student, then the three summary rows.
        m_view.grid->setRows(2 + int(records->size()) + 3);
        int row = 2;
        for (const CohortStudent &record : *records) {
            setCell(row, 0, school::shownId(m_classCode, record.studentNumber));
            setCell(row, 1, record.name);
            ++row;
        }
        for (int i = 0; i < 3; ++i) {
            setCell(row + i, 0, kSummaryRowLabel);
            setCell(row + i, 1, kSummaryLabels[i]);
            // The summary sort key keeps these rows after every student row in a sort by column 3.
            setCell(row + i, kSortKeyColumn, kSummarySortKey);
        }
        // The designed widths are for a narrower font: numbers and names are not cut off.
        m_view.grid->widenColumnsToText(0, 1, 2, row - 1);
        m_view.grid->setUpdatesEnabled(true);
        m_columns = db::tableColumns(connection(), m_sectionTable);
    } else {
        m_view.grid->setRows(2);
    }
    m_steps.examCombo->addItems(m_examNames.of(m_columns));
    m_steps.examCombo->setCurrentIndex(-1);
    // Reticks every option box and reapplies its widths, so each new choice starts with all
    // columns shown.
    for (int i = 0; i < kOptionBoxes; ++i) {
        m_fieldChecks[i]->setChecked(true);
        fieldChecked(i);
    }
}

void TranscriptWindow::examChosen()
{
    // Skips the -1 index that groupNodeClicked sets after refilling the combo.
    if (m_steps.examCombo->currentIndex() < 0)
        return;
    m_exam = m_steps.examCombo->currentText();
    // Read again: a subject added since the class was chosen is listed too.
    if (!m_sectionTable.isEmpty())
        m_columns = db::tableColumns(connection(), m_sectionTable);
    // m_listing makes subjectClicked ignore the itemChanged signals raised while the list is
    // refilled. Row i of the list stays paired with m_subjects[i], which showClicked relies on.
    m_listing = true;
    m_steps.subjectList->clear();
    m_subjects = school::examSubjects(m_columns, m_exam);
    for (const school::ExamSubject &s : m_subjects) {
        addTicked(m_steps.subjectList, s.subject);
    }
    m_listing = false;
    // A transcript shown keeps the caption of its exam until 显示成绩 shows another.
    if (m_shownTitle.isEmpty())
        m_view.caption->setText(m_nodeKey.left(4) + m_exam);
    m_steps.captionLabels[5]->setText(kAllSubjectsItem);
}

void TranscriptWindow::subjectClicked()
{
    if (m_listing)
        return;
    // Counts the subjects now ticked, for example "(打印3科)".
    m_steps.captionLabels[5]->setText(QStringLiteral("(打印%1科)").arg(tickedTexts(m_steps.subjectList).size()));
}

void TranscriptWindow::showProgress(const TranscriptProgress &p)
{
    // Drawn by the caller: a bar's value alone would repaint it at once.
    m_view.progressPanel->setUpdatesEnabled(false);
    m_view.progressLabel->setText(p.caption);
    m_stepProgressBar->setRange(0, p.bar1Max);
    m_stepProgressBar->setValue(p.bar1);
    m_view.progressBar->setRange(0, p.bar2Max);
    m_view.progressBar->setValue(p.bar2);
    m_view.progressPanel->setUpdatesEnabled(true);
}

void TranscriptWindow::showClicked()
{
    if (m_exam.isEmpty()) {
        showNotice(this, kNoExam, kTitleHintDots);
        return;
    }
    QStringList subjects, columns;
    // A list row is read only while m_subjects has a matching entry; the ticked entries give the
    // subject names and their exam columns in list order.
    for (int i = 0; i < m_steps.subjectList->count() && i < m_subjects.size(); ++i) {
        if (!isTicked(m_steps.subjectList->item(i)))
            continue;
        subjects << m_subjects[i].subject;
        columns << m_subjects[i].column;
    }
    if (subjects.isEmpty()) {
        showNotice(this, kNoSubject, kTitleHintDots);
        return;
    }
    QStringList comparable;
    for (const QString &name : tickedTexts(m_steps.classList))
        comparable << school::ResolveClassCode(m_gradeGroup, name, session().today()).classCode;

    // The panel is drawn at most once a frame as the computation goes: not at all
    // for a transcript made within one.
    FramePacer pacer;
    showProgressOverFoot(m_view.progressPanel, m_view.grid);
    // Starts both bars at 0 while keeping their current maxima, until the computation reports its
    // own.
    showProgress({kReadingCaption, 0, m_stepProgressBar->maximum(), 0, m_view.progressBar->maximum()});
    auto finish = [this] {
        m_view.progressPanel->hide();
        m_previewButton->setEnabled(true);
    };

    TranscriptInput input;
    input.classCode = m_classCode;
    input.subjects = subjects;
    const auto students = readTranscriptStudents(connection(), m_sectionTable, m_classCode, comparable, columns);
    // A refused read hides the panel without enabling the preview.
    if (!students) {
        reportReadFailure(this, connection().error());
        m_view.progressPanel->hide();
        return;
    }
    input.students = *students;
    const bool anyOwn = std::any_of(input.students.cbegin(), input.students.cend(),
                                    [&](const TranscriptStudent &s) { return inOwnClass(m_classCode, s.studentNumber); });
    // Students were read but none belong to the clicked class: the computation is skipped and the
    // grid keeps what it showed. An empty read still goes on to computeTranscript.
    if (!input.students.isEmpty() && !anyOwn) {
        finish();
        showNotice(this, kNoOwnStudent, kTitleHintDots);
        return;
    }
    // The panel follows the computation; it ends showing the last step. A step
    // takes microseconds: the clock is asked every 32nd.
    TranscriptProgress last;
    int steps = 0;
    m_transcript = computeTranscript(input, [&](const TranscriptProgress &p) {
        if (!last.caption.isSharedWith(p.caption))
            last.caption = p.caption;
        last.bar1 = p.bar1;
        last.bar1Max = p.bar1Max;
        last.bar2 = p.bar2;
        last.bar2Max = p.bar2Max;
        // Only every 32nd step (32, 64, …) checks the pacer. repaint paints at once, because the
        // computation runs without returning to the event loop.
        if (++steps % 32 != 0 || !pacer.due())
            return;
        showProgress(p);
        m_view.progressPanel->repaint();
    });
    showProgress(last);
    showTranscript(m_transcript, subjects);
    m_shownTitle = m_nodeKey.left(4) + m_exam;
    m_view.caption->setText(m_shownTitle);
    m_steps.captionLabels[5]->setText(kAllSubjectsItem);
    finish();
}

namespace {
// A student's cell of the transcript grid: a text or a rank (column 3, the sort
// key, has neither).
struct TranscriptCell {
    // Points into the row, which stays alive while the text source's shared pointer holds
    // m_shownRows.
    const QString *text = nullptr;
    int rank = 0;
    QString shown() const { return text ? *text : rankText(rank); }
};

// Maps a grid column to a student's value, with subject groups from column 6 on. For example,
// column 10 gives s = 1 and offset 0, the second subject's score. Columns 3, the sort key, and
// below 6 need the col < 6 test, because (3 - 6) / 4 truncates to 0. Column 3 and columns beyond
// the subjects give an empty cell.
TranscriptCell transcriptCell(const TranscriptRow &row, int col)
{
    switch (col) {
    case 0: return {&row.shownId};
    case 1: return {&row.name};
    case 2: return {&row.total};
    case 4: return {nullptr, row.classRank};
    case 5: return {nullptr, row.gradeRank};
    default: break;
    }
    const int s = (col - 6) / 4;
    if (col < 6 || s >= row.subjects.size())
        return {};
    const SubjectCells &cells = row.subjects[s];
    switch ((col - 6) % 4) {
    case 0: return {&cells.score};
    case 1: return {&cells.standard};
    case 2: return {nullptr, cells.classRank};
    default: return {nullptr, cells.gradeRank};
    }
}

enum class StudentOrder { ByNumber, ByGradeRank };

// The students' order, as the grid's sort compares its texts: by 学号 or by 年级名次,
// ascending, equal ones in their order; a student without one goes last.
QVector<int> studentOrder(const QVector<TranscriptRow> &rows, StudentOrder by)
{
    QVector<GridTextKey> keys;
    keys.reserve(rows.size());
    for (const TranscriptRow &row : rows)
        keys << gridTextKey(by == StudentOrder::ByNumber ? row.shownId : rankText(row.gradeRank));
    QVector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const bool aEmpty = keys[a].text.isEmpty(), bEmpty = keys[b].text.isEmpty();
        if (aEmpty != bEmpty)
            return bEmpty;
        return compareGridKeys(keys[a], keys[b]) < 0;
    });
    return order;
}
} // namespace

// Student rows come from the transcript in the current order; header and summary rows come from
// m_cellTexts.
QString TranscriptWindow::cellText(int row, int col) const
{
    if (const TranscriptRow *student = studentAt(row))
        return transcriptCell(*student, col).shown();
    return m_cellTexts.value(row).value(col);
}

void TranscriptWindow::showTranscript(const Transcript &t, const QStringList &subjects)
{
    const int n = int(subjects.size());
    m_view.grid->setUpdatesEnabled(false);
    m_topFilter.reset();
    // Four columns per subject after the six fixed ones: with two subjects there are 14 columns,
    // and the second subject is at 10 to 13.
    const int cols = 6 + 4 * n;
    buildHeader(cols);
    const int rows = int(t.rows.size());
    // No summary rows are added when no student was computed.
    m_view.grid->setRows(2 + rows + (rows > 0 ? 3 : 0));
    for (int k = 1; k <= n; ++k) {
        for (int i = 0; i < 4; ++i) {
            const int c = 4 * k + 2 + i;
            setColumnWidth(c, kSubjectWidths[i]);
            setCell(1, c, kSubjectColumns[i]);
        }
    }
    // Each subject's name fills row 0 over its four columns; the export merges these equal
    // neighbours into one cell.
    for (int k = 1; k <= n; ++k)
        for (int c = 4 * k + 2; c <= 4 * k + 5; ++c)
            setCell(0, c, subjects[k - 1]);
    // The students' cells are made when the grid shows them; each column's longest
    // text is kept for fitColumnsToTexts.
    m_longest.fill(QString(), cols);
    QVector<int> highestRank(cols, 0);
    for (const TranscriptRow &row : t.rows)
        for (int c = 0; c < cols; ++c) {
            const TranscriptCell cell = transcriptCell(row, c);
            if (cell.text && cell.text->size() > m_longest[c].size())
                m_longest[c] = *cell.text;
            highestRank[c] = qMax(highestRank[c], cell.rank);
        }
    for (int c = 0; c < cols; ++c)
        if (highestRank[c] > 0)
            m_longest[c] = rankText(highestRank[c]);
    if (rows > 0) {
        // A shared copy lets the grid's text source own the rows apart from m_transcript.
        m_shownRows = std::make_shared<const QVector<TranscriptRow>>(t.rows);
        m_order.resize(rows);
        std::iota(m_order.begin(), m_order.end(), 0);
        showStudents();
        const int first = 2 + rows;
        for (int i = 0; i < 3; ++i) {
            setCell(first + i, 0, kSummaryRowLabel);
            setCell(first + i, 1, kSummaryLabels[i]);
            setCell(first + i, kSortKeyColumn, kSummarySortKey);
            for (int s = 0; s < n; ++s) {
                // Each subject's summary fills all four of its columns, so the export finds equal
                // figures over the heading's run and merges them.
                const SubjectSummary &sum = t.summaries[s];
                const QString text = i == 0 ? sum.average : i == 1 ? sum.participants : sum.stdDev;
                for (int c = 4 * (s + 1) + 2; c <= 4 * (s + 1) + 5; ++c)
                    setCell(first + i, c, text);
            }
            m_view.grid->mergeRow(first + i, 6);
        }
    }
    fitColumnsToTexts();
    // A column the fit widened by more than 14 twips past its designed width keeps the fitted
    // width as designed, so later zooms scale from it; hidden columns (0) stay hidden.
    for (int c = 0; c < m_view.grid->Cols(); ++c)
        if (m_widths[c] > 0 && m_view.grid->ColWidth(c) > m_widths[c] + 14)
            m_widths[c] = m_view.grid->ColWidth(c);
    // buildHeader reset every width, so the option boxes are applied again to keep unticked
    // columns hidden.
    for (int i = 0; i < kOptionBoxes; ++i)
        fieldChecked(i);
    m_view.grid->setUpdatesEnabled(true);
}

void TranscriptWindow::fitColumnsToTexts()
{
    // The designed widths are for the original font: a column whose texts it cuts off widens.
    // Measuring every cell costs more than the rest of the transcript: each column
    // is measured on its header and summary rows and on its longest text.
    const int last = m_view.grid->Cols() - 1;
    // Row 1, the second header row, is measured first. It is the only row measured when there are
    // no students, because then no summary rows exist.
    m_view.grid->widenColumnsToText(0, last, 1, 1);
    if (m_transcript.rows.isEmpty())
        return;
    m_view.grid->widenColumnsToText(0, last, m_view.grid->Rows() - 3, m_view.grid->Rows() - 1);
    // Instead of measuring every cell, only the first row whose shown text equals the column's
    // longest text is measured, searched in the current order.
    for (int c = 0; c <= last && c < m_longest.size(); ++c) {
        if (m_longest[c].isEmpty())
            continue;
        // The options may have put the rows into another order.
        for (int r = 2; r < m_view.grid->Rows(); ++r) {
            if (cellText(r, c) == m_longest[c]) {
                m_view.grid->widenColumnsToText(c, c, r, r);
                break;
            }
        }
    }
}

void TranscriptWindow::fieldChecked(int index)
{
    // Subjects that have no column group (chosen after the computation) are left out.
    const int groups = std::max(0, (m_view.grid->Cols() - 6) / 4);
    const int subjects = std::min(int(tickedTexts(m_steps.subjectList).size()), groups);
    const BoxColumns box = columnsOfBox(index, subjects);
    const bool ticked = m_fieldChecks[index]->isChecked();
    for (int c : box.columns)
        if (c < m_view.grid->Cols())
            setColumnWidth(c, ticked ? box.width : 0);
    // The sort key column is hidden again after any box changes widths.
    setColumnWidth(kSortKeyColumn, 0);
}

void TranscriptWindow::showStudents()
{
    // The source captures its own copies of the pointers and of the order, so a later change to
    // m_order takes effect only when showStudents is called again. It covers rows 2 to 1 + count
    // and every column.
    const auto rows = m_shownRows;
    const auto order = std::make_shared<const QVector<int>>(m_order);
    m_view.grid->setTextSource({2, 0, 1 + int(order->size()), m_view.grid->Cols() - 1, [rows, order](int row, int col) {
                                   return transcriptCell(rows->at(order->at(row - 2)), col).shown();
                               }});
}

// Every row is first reset to full height, which undoes a top filter's zero heights. Source 0
// orders by 学号, any other value by 年级名次.
void TranscriptWindow::SortByKeyColumn(int source)
{
    m_view.grid->setUpdatesEnabled(false);
    for (int r = 2; r < m_view.grid->Rows(); ++r)
        m_view.grid->setRowHeight(r, kPageRowHeight);
    if (m_shownRows) {
        m_order = studentOrder(*m_shownRows, source == 0 ? StudentOrder::ByNumber : StudentOrder::ByGradeRank);
        showStudents();
    }
    m_view.grid->setUpdatesEnabled(true);
}

void TranscriptWindow::previewClicked()
{
    // Without a shown transcript the preview gets an empty title.
    const QString title = m_shownTitle.isEmpty()
        ? QString()
        : QStringLiteral("    ") + m_shownTitle + QStringLiteral("报表    ");
    m_preview->OpenPaperPreview(m_view.grid, title, session().today());
}

// Closing the preview returns the grid to 学号 order with full row heights and no filter.
void TranscriptWindow::ClosePreview()
{
    restoreReportGrid(m_view);
    SortByKeyColumn(0);
    m_topFilter.reset();
}

void TranscriptWindow::optionsClicked()
{
    showOptionsPanel(m_optionsPanel);
}

void TranscriptWindow::applyOptionsClicked()
{
    // 1. The width scale, and the font with it; no text is cut off.
    const int chosen = chosenZoom(m_zoomOptions);
    // The factor is relative to the scale in force. For example, going from "0.8" to Larger gives
    // 1.5, and a 530 twip column becomes 795. m_zoomScale is updated only after the widths are
    // scaled.
    const ZoomStep step = zoomStep(m_zoomScale, Zoom(chosen));
    m_view.grid->setUpdatesEnabled(false);
    applyZoomFont(m_view.grid, m_fontSize, chosen);
    for (int c = 0; c < m_widths.size(); ++c)
        setColumnWidth(c, scaledWidth(m_widths[c], step.factor));
    // Refits the columns after the font change, so no text is cut off.
    fitColumnsToTexts();
    m_view.grid->setUpdatesEnabled(true);
    m_zoomScale = step.scale;

    // 2. to 5. The order or filter.
    if (m_byNumberOption->isChecked()) {
        SortByKeyColumn(0);
        m_topFilter.reset();
    } else if (m_byRankOption->isChecked()) {
        SortByKeyColumn(5);
        m_topFilter.reset();
    } else {
        // Neither order option is checked, so a top-N option is. The zoom above is already applied
        // when an empty or invalid count returns early and leaves the panel open.
        const bool classFilter = m_classTopOption->isChecked();
        QLineEdit *box = classFilter ? m_classTopBox : m_groupTopBox;
        if (box->text().isEmpty()) {
            showNotice(this, classFilter ? kClassCountMissing : kGradeCountMissing, QString());
            box->setFocus();
            return;
        }
        const std::optional<int> n = topCount(box->text());
        if (!n) {
            showNotice(this, kCountInvalid, QString());
            box->setFocus();
            return;
        }
        // A top filter first sorts by grade rank. m_topFilter is set before the loop because
        // shownByOptions reads it, and hidden rows get height 0.
        SortByKeyColumn(5);
        m_topFilter = TopFilter{classFilter ? 4 : 5, *n};
        m_view.grid->setUpdatesEnabled(false);
        for (int r = 2; r < m_view.grid->Rows(); ++r)
            m_view.grid->setRowHeight(r, shownByOptions(r) ? kPageRowHeight : 0);
        m_view.grid->setUpdatesEnabled(true);
    }
    // 6.
    m_optionsPanel->hide();
    m_preview->showFirstPageLabel();
}

// Exports what is on screen: both header rows, the student and summary rows the filter keeps, in
// the current order, and only columns with a non-zero recorded width.
void TranscriptWindow::exportClicked()
{
    ShownTable table;
    table.title = m_preview->title();
    for (int r = 0; r < m_view.grid->Rows(); ++r) {
        if (r >= 2 && !shownByOptions(r))
            continue;
        QStringList texts;
        for (int c = 0; c < m_view.grid->Cols(); ++c)
            if (c < m_widths.size() && m_widths[c] > 0)
                texts << cellText(r, c);
        table.rows << texts;
    }
    ExportWorkbook book(ExportWorkbook::kNewWorkbookSheets);
    addTranscriptSheet(book, table);
    // The workbook's file name is the grade group followed by 成绩单.
    book.setFileBaseName(m_gradeGroup + kTranscriptSheet);
    handOverWorkbook(book, this);
}

void TranscriptWindow::closeClicked()
{
    CloseWindow(this);
}

} // namespace tessaly
