/*
 * Chooses one exam of one subject in one class, shows every student's score for it in the grid,
 * and draws a text summary and four charts from the statistics. ClassChoice drives the grade
 * group, class and subject combos. subjectChosen fills m_exams with the raw exam columns and the
 * exam combo with their decoded names at the same indexes, so examChosen can map an index back to
 * a column. AnalyseSingleExam treats m_selectedRow as a one-shot flag: 0 reloads from the database
 * and redraws everything, while a picked grid row only redraws the single-student chart, and every
 * run resets it to 0. The full mark is parsed from the box as it is typed, and m_computedFullMark
 * is put back when the box is left invalid.
 */
#include "class_analysis/single_exam_window.h"
#include "school/office_reads.h"

#include "class_analysis/single_exam_charts.h"
#include "kit/save_report.h"
#include "kit/selection.h"
#include "kit/session.h"
#include "kit/window_steps.h"
#include "widgets/chart_surface.h"
#include "widgets/flex_grid.h"
#include "base/format.h"
#include "widgets/messages.h"
#include "widgets/units.h"
#include "school/exam_columns.h"
#include "school/exam_registry.h"
#include "school/score_sheet.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tessaly {

namespace {

// Sort button captions: kByRank is shown while rows are in ID order, kByNumber while they are in
// rank order, so the button names the order a click switches to.
const QString kByRank = QStringLiteral("按名次排(&X)");
const QString kByNumber = QStringLiteral("正常排序(&X)");
// Notice shown when the chosen exam has rows but nobody with a score.
const QString kNoScores = QStringLiteral("学生成绩还没有添入,请添入后再进行分析");

// The right-hand column: grid, selection frame and buttons.
constexpr int kPanelLeft = 8640;
// Positions here are in twips, the unit placeTwips takes; the right column spans x 8640 to 11655.
constexpr int kPanelWidth = 3015;
constexpr int kListTop = 480;
constexpr int kButtonHeight = 375;
// Spacing kept between the grid and the choice frame, and between that frame and the button row.
constexpr int kGap = 45;

} // namespace

// buildControls runs first because every connect below and ClassChoice need the widget pointers it
// creates.
SingleExamWindow::SingleExamWindow(WindowHost &host, QWidget *parent) : QWidget(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("单科成绩分析"));
    setWindowTitle(QStringLiteral("单科单次成绩分析"));
    buildControls();


    connect(m_gradeGroupCombo, &QComboBox::activated, this, &SingleExamWindow::gradeGroupChosen);
    connect(m_classCombo, &QComboBox::activated, this, &SingleExamWindow::classChosen);
    connect(m_subjectCombo, &QComboBox::activated, this, &SingleExamWindow::subjectChosen);
    connect(m_examCombo, &QComboBox::activated, this, &SingleExamWindow::examChosen);
    m_choice = std::make_unique<ClassChoice>(ClassChoice::Steps{.gradeGroup = m_gradeGroupCombo,
                                                                .klass = m_classCombo,
                                                                .subject = m_subjectCombo,
                                                                .classes = ClassVariant::WithPassword,
                                                                .noticeWhenNoSubject = false},
                                             *this, this);
    // textChanged updates the held full mark on every keystroke; editingFinished puts the computed
    // mark back if the box was left without a valid one.
    connect(m_fullMarkBox, &QLineEdit::textChanged, this, &SingleExamWindow::fullMarkTyped);
    connect(m_fullMarkBox, &QLineEdit::editingFinished, this, &SingleExamWindow::fullMarkEdited);
    connect(m_scoreGrid, &FlexGrid::Click, this, &SingleExamWindow::PickChartStudent);
    connect(m_sortButton, &QPushButton::clicked, this, &SingleExamWindow::ToggleRankOrder);
    connect(m_closeButton, &QPushButton::clicked, this, &SingleExamWindow::closeClicked);
}

SingleExamWindow::~SingleExamWindow() = default;

QSize SingleExamWindow::sizeHint() const
{
    // The minimum size is set by layoutFor from the chart layout, so the window opens just large
    // enough for the charts and the right column.
    return minimumSize();
}

void SingleExamWindow::buildControls()
{
    m_titleLabel = named(new QLabel(this), "Label4");
    QFont titleFont = m_titleLabel->font();
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setAlignment(Qt::AlignCenter);

    m_bandChart = named(new chart::ChartSurface(analysis::designBandChart(), this), "Frame3");
    m_levelChart = named(new chart::ChartSurface(analysis::designLevelChart(), this), "Frame4");
    m_studentChart = named(new chart::ChartSurface(analysis::designSingleStudentChart(), this), "Frame1");
    m_spreadChart = named(new chart::ChartSurface(analysis::designScoreCurveChart(), this), "Frame5");
    // Empty frames until an analysis draws in them.
    for (chart::ChartSurface *f : {m_studentChart, m_bandChart, m_levelChart, m_spreadChart})
        f->setBlank(true);

    m_summaryBox = named(new QPlainTextEdit(this), "Text2");
    m_summaryBox->setReadOnly(true);
    placeTwips(m_summaryBox, 120, 3780, 6495, 1200);

    m_scoreGrid = named(new FlexGrid(this), "Grid1");
    // One fixed header row and one fixed column; grid row r shows m_rows[r - 1] once showRows has
    // filled it.
    m_scoreGrid->setRows(1);
    m_scoreGrid->setFixedRows(1);
    m_scoreGrid->setFixedCols(1);
    m_scoreGrid->setFormatString(analysis::kSingleExamHeader);
    for (int c = 0; c < analysis::kSingleExamCols; ++c)
        m_scoreGrid->setColWidth(c, analysis::kSingleExamColWidths[c]);
    m_scoreGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_scoreGrid->setSelectionBehavior(QAbstractItemView::SelectRows);

    m_choiceFrame = named(new QGroupBox(QStringLiteral("选择内容"), this), "Frame2");
    m_gradeGroupCombo = named(new QComboBox(m_choiceFrame), "Combo1");
    m_classCombo = named(new QComboBox(m_choiceFrame), "Combo2");
    m_subjectCombo = named(new QComboBox(m_choiceFrame), "Combo3");
    m_examCombo = named(new QComboBox(m_choiceFrame), "Combo4");
    // Starts at 100, matching the defaults of m_fullMark, m_fullMarkText and m_computedFullMark.
    m_fullMarkBox = named(new QLineEdit(QStringLiteral("100"), m_choiceFrame), "Text1");
    for (QComboBox *c : {m_gradeGroupCombo, m_classCombo, m_subjectCombo, m_examCombo})
        fitDropDown(c);
    auto *form = new QFormLayout(m_choiceFrame);
    form->setContentsMargins(4, 0, 4, 2);
    form->setVerticalSpacing(1);
    form->addRow(new QLabel(QStringLiteral("选择年级组:"), m_choiceFrame), m_gradeGroupCombo);
    form->addRow(new QLabel(QStringLiteral("选 择班 级:"), m_choiceFrame), m_classCombo);
    form->addRow(new QLabel(QStringLiteral("选 择学 科:"), m_choiceFrame), m_subjectCombo);
    form->addRow(new QLabel(QStringLiteral("已有的考试:"), m_choiceFrame), m_examCombo);
    form->addRow(new QLabel(QStringLiteral("满分:"), m_choiceFrame), m_fullMarkBox);

    m_sortButton = named(new QPushButton(kByRank, this), "Command1");
    m_printButton = named(new QPushButton(QStringLiteral("打印(&P)"), this), "Command6");
    m_printButton->hide();   // has no operation
    m_closeButton = named(new QPushButton(QStringLiteral("关闭(&C)"), this), "Command7");


    // Lays out the right column and charts for an empty class before any analysis.
    layoutFor(0);
}

// Places what moves with the per-student chart's layout.
void SingleExamWindow::layoutFor(int students)
{
    // Grid height and button row come from the score-curve chart's layout for this many students,
    // so the right column grows with the class.
    const analysis::CurveLayout layout = analysis::scoreCurveLayout(students);
    const int gridHeight = layout.gridHeight;
    placeTwips(m_scoreGrid, kPanelLeft, kListTop, kPanelWidth, gridHeight);
    const int frameTop = kListTop + gridHeight + kGap;
    // The choice frame fills the space between the grid and the buttons. For example, with grid
    // height G it starts at 525 + G and ends kGap above buttonsTop.
    placeTwips(m_choiceFrame, kPanelLeft, frameTop, kPanelWidth, layout.buttonsTop - kGap - frameTop);
    placeTwips(m_sortButton, kPanelLeft, layout.buttonsTop, 1455, kButtonHeight);
    placeTwips(m_printButton, kPanelLeft + 1500, layout.buttonsTop, 720, kButtonHeight);
    placeTwips(m_closeButton, kPanelLeft + 1560, layout.buttonsTop, 1455, kButtonHeight);
    m_spreadChart->frame().width = layout.frameWidth;
    for (chart::ChartSurface *f : {m_studentChart, m_bandChart, m_levelChart, m_spreadChart})
        f->place();
    // Width is whichever reaches farther, the right column's edge at 11655 or the curve frame's
    // right edge, plus a 120 margin.
    const int width = std::max(kPanelLeft + kPanelWidth, 120 + layout.frameWidth) + 120;
    placeTwips(m_titleLabel, 0, 60, width, 390);
    // Height runs down to the bottom of the score-curve frame plus 120.
    const int height = m_spreadChart->frame().top + m_spreadChart->frame().height + 120;
    setMinimumSize(twipsToPixels(width), twipsToPixels(height));
}

// ---- Selection -------------------------------------------------------------

void SingleExamWindow::Form_Load()
{
    MoveToTopLeft(this);
    m_choice->loadGradeGroups();
    // A width of 0 keeps the rank-key column in the grid but out of sight.
    m_scoreGrid->setColWidth(analysis::kColRankKey, 0);
}

void SingleExamWindow::gradeGroupChosen(int index)
{
    // A choice that ClassChoice rejects leaves the window as it was.
    if (!m_choice->chooseGradeGroup(index))
        return;
    // The exam list belonged to the previous class, so it is emptied along with m_exams to keep
    // both index-aligned.
    m_examCombo->clear();
    m_exams.clear();
    m_titleLabel->setText(m_choice->gradeGroup() + m_choice->className());
}

void SingleExamWindow::classChosen(int index)
{
    if (!m_choice->chooseClass(index))
        return;
    // Refits the subject drop-down to what chooseClass left in it.
    fitDropDown(m_subjectCombo);
    m_examCombo->clear();
    m_exams.clear();
    m_titleLabel->setText(classPart() + QStringLiteral("成绩 班主任:") + chosenClass().headTeacher);
}

void SingleExamWindow::subjectChosen(int index)
{
    if (!m_choice->chooseSubject(index))
        return;
    const SubjectEntry subject = chosenSubject();
    // Captured here, so loadExam reads the class as it stood when the subject was chosen.
    m_identity = m_choice->identity();
    m_examCombo->clear();
    // Only the class table's column names are used here, to find this subject's exams.
    const QStringList columns = OpenClassStudents(connection(), m_identity, this, false).columns;
    m_titleLabel->setText(classPart() + m_choice->subject() + QStringLiteral("成绩 任课教师:") + subject.teacher);

    // m_exams[j] is the raw column behind combo entry j; examChosen relies on this one-to-one
    // order.
    m_exams = school::FindExamsOfSubject(columns, m_choice->subject());
    QStringList shown;
    for (const QString &exam : m_exams)
        shown << school::DecodeExamName(exam, school::kCanonicalNames);
    m_examCombo->addItems(shown);
    // No exam is preselected, so the user must pick one, which fires activated and starts the
    // analysis.
    m_examCombo->setCurrentIndex(-1);
    m_selectedRow = 0;
}

void SingleExamWindow::examChosen()
{
    const int j = m_examCombo->currentIndex();
    // An index outside m_exams, such as -1, gives an empty column; loadExam then reads no score
    // column and every row gets no score.
    m_examColumn = j >= 0 && j < m_exams.size() ? m_exams[j] : QString();
    m_examName = m_examCombo->currentText();
    m_selectedRow = 0;
    AnalyseSingleExam();
}

// Returns to the state before any exam. m_rows is cleared first, so clearResults lays out for 0
// students.
void SingleExamWindow::forgetChoiceResults()
{
    m_examColumn.clear();
    m_examName.clear();
    m_rows.clear();
    m_stats = {};
    m_selectedRow = 0;
    m_scoreGrid->setRows(1);
    clearResults();
}

void SingleExamWindow::fullMarkTyped(const QString &text)
{
    // Only a full mark of 1 up to below 155 (at most 15 bands) is taken.
    m_fullMark = analysis::parseFullMarkBox(text);
    // Invalid text leaves m_fullMark empty but keeps m_fullMarkText from the last valid entry.
    if (m_fullMark)
        m_fullMarkText = text.trimmed();
}

void SingleExamWindow::fullMarkEdited()
{
    // setText fires textChanged, so fullMarkTyped parses the computed mark and holds it again.
    if (!m_fullMark)
        m_fullMarkBox->setText(m_computedFullMark);
}

float SingleExamWindow::fullMark()
{
    // Restores the box first so that the dereference below has a held value.
    fullMarkEdited();
    return *m_fullMark;
}

QString SingleExamWindow::classPart() const
{
    // Only the first two characters of the grade group go into the title.
    return QStringLiteral("分析") + m_choice->gradeGroup().left(2) + m_choice->className()
           + school::bracketedActualName(chosenClass().actualName);
}

// ---- Analysis ----------------------------------------------------------------

void SingleExamWindow::loadExam()
{
    // Reset to 100 before reading, so an invalid class or a failed read leaves 100 in the box and
    // no rows.
    m_computedFullMark = QStringLiteral("100");
    m_fullMarkBox->setText(m_computedFullMark);
    m_rows.clear();
    m_examTeacher = chosenSubject().teacher;
    const QString exam = m_examColumn;
    if (!m_identity.isValid())
        return;
    // An empty exam column reads no score columns, so each row's value(0) is empty.
    const QStringList columns = exam.isEmpty() ? QStringList() : QStringList{exam};
    const auto sheet = school::readClassScores(connection(), m_identity.sectionTable, m_identity.classCode, columns);
    // On a failed read the error is reported and m_rows stays empty, which makes AnalyseSingleExam
    // clear the results.
    if (!sheet) {
        reportReadFailure(this, connection().error());
        return;
    }
    QList<std::optional<float>> scores;
    // scores collects each student's score in read order for the full-mark lookup. Each row starts
    // with 0 and two empty fields for the analysis to fill.
    for (const school::StudentScores &row : *sheet) {
        const std::optional<double> stored = row.scores.value(0);
        scores << (stored ? std::optional<float>(float(*stored)) : std::nullopt);
        m_rows.append({0, school::shownId(m_identity.classCode, row.studentNumber), row.name, scores.last(), {}, {}});
    }
    // Rows start in shown-ID order whatever m_rankOrder holds.
    analysis::sortByShownIdText(m_rows);
    const school::StoredFullMarks stored = loadStoredFullMarks(connection(), m_identity.sectionTable, {exam}, this);
    // The stored teacher for this exam, or the subject's teacher when none is stored.
    m_examTeacher = school::examTeacher(stored, exam, m_identity, m_examTeacher);
    m_computedFullMark = formatSingle(school::examFullMark(stored, exam, m_identity, scores));
    // A stored or derived full mark that parseFullMarkBox refuses is replaced by the one
    // FullMarkOf takes from the scores.
    if (!analysis::parseFullMarkBox(m_computedFullMark))   // more bands than the charts hold
        m_computedFullMark = QString::number(school::FullMarkOf(scores));
    // Fires fullMarkTyped, so m_fullMark and m_fullMarkText follow the computed mark.
    m_fullMarkBox->setText(m_computedFullMark);
}

void SingleExamWindow::showRows()
{
    // Painting is held off while every cell is written, then turned back on once at the end.
    m_scoreGrid->setUpdatesEnabled(false);
    const int height = RowHeightForFont(*m_scoreGrid, analysis::kExamRowHeight);
    // Row 0 is the header, so n students need n + 1 rows.
    m_scoreGrid->setRows(1 + int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        const QStringList cells = analysis::examRowTexts(m_rows[i]);
        for (int c = 0; c < analysis::kSingleExamCols; ++c)
            m_scoreGrid->setTextMatrix(i + 1, c, cells[c]);
        m_scoreGrid->setRowHeight(i + 1, height);
    }
    m_scoreGrid->setUpdatesEnabled(true);
}

void SingleExamWindow::AnalyseSingleExam()
{
    // Kept because m_selectedRow is reset to 0 below, before the choice of what to redraw is made.
    const int picked = m_selectedRow;
    // A full analysis reloads from the database. A picked row reuses m_rows as shown, including
    // any rank order from ToggleRankOrder.
    if (picked == 0) {
        m_scoreGrid->setRows(1);
        loadExam();
        if (m_rows.isEmpty()) {
            // A class without students: nothing of the class analysed before stays.
            clearResults();
            return;
        }
    }

    // Statistics are recomputed on every run, using the full mark currently held in the box.
    m_stats = analysis::analyseExam(m_rows, fullMark());
    showRows();
    const QString &teacher = m_examTeacher;
    // Interim title with the participant count. A student pick returns with this title, while a
    // full analysis replaces it at the end.
    m_titleLabel->setText(classPart() + m_choice->subject() + QStringLiteral("参试人数:%1人").arg(m_stats.participants)
                    + QStringLiteral(" 任课教师:") + teacher);
    const QString examTitle = classPart() + m_examName + QStringLiteral(" 任课教师:") + teacher;

    // Rows but no scores, for example an exam nobody sat or an empty exam column.
    if (m_stats.participants == 0) {
        // Nothing of an earlier analysis stays beside this exam's grid.
        clearResults();
        showNotice(this, kNoScores, kTitleHintDots);
        m_titleLabel->setText(examTitle);
        m_selectedRow = 0;
        return;
    }
    m_summaryBox->setPlainText(analysis::examSummaryText(m_stats, m_fullMarkText));

    // picked counts grid rows in the current order, so it selects the row as shown; out of range
    // draws the chart with no student.
    const analysis::ExamRow *student = picked >= 1 && picked <= m_rows.size() ? &m_rows[picked - 1] : nullptr;
    analysis::drawSingleStudentChart(m_studentChart->frame(), m_stats, m_rows, student);
    m_studentChart->setBlank(false);
    // Reset so that the next run is a full analysis unless another row is picked.
    m_selectedRow = 0;
    // A student pick redraws only the student chart and leaves the other charts and the layout as
    // they were.
    if (picked != 0)
        return;

    analysis::drawLevelChart(m_levelChart->frame(), m_stats);
    m_levelChart->setBlank(false);
    const QString tipHead = m_choice->subject() + m_examName + m_choice->gradeGroup().left(2)
                            + m_choice->className();
    analysis::drawBandChart(m_bandChart->frame(), m_stats, tipHead);
    m_bandChart->setBlank(false);
    analysis::drawScoreCurve(m_spreadChart->frame(), m_rows, m_stats);
    m_spreadChart->setBlank(false);
    // Relaid for the class size, since the score-curve frame's width follows the number of
    // students.
    layoutFor(int(m_rows.size()));
    m_titleLabel->setText(examTitle);
}

void SingleExamWindow::clearResults()
{
    m_summaryBox->clear();
    // Each frame is replaced by a fresh design copy, so nothing drawn earlier survives.
    m_studentChart->frame() = analysis::designSingleStudentChart();
    m_bandChart->frame() = analysis::designBandChart();
    m_levelChart->frame() = analysis::designLevelChart();
    m_spreadChart->frame() = analysis::designScoreCurveChart();
    // Lays out for m_rows as it stands; in the no-participants case that is still the class's
    // size.
    layoutFor(int(m_rows.size()));
    for (chart::ChartSurface *f : {m_studentChart, m_bandChart, m_levelChart, m_spreadChart})
        f->setBlank(true);
}

void SingleExamWindow::ToggleRankOrder()
{
    m_rankOrder = !m_rankOrder;
    // The caption names the order a click would switch to.
    m_sortButton->setText(m_rankOrder ? kByNumber : kByRank);
    if (m_rankOrder)
        analysis::sortByRank(m_rows);
    else
        analysis::sortByShownIdGeneric(m_rows);
    // Whole rows move, their numbers with them, until the next analysis.
    showRows();
}

void SingleExamWindow::PickChartStudent()
{
    const int row = m_scoreGrid->Row();
    // Ignores clicks on the header row or in an empty grid. Rows past m_rows are also ignored, so
    // the row maps to m_rows[row - 1].
    if (m_scoreGrid->Rows() <= 1 || row < 1 || row > m_rows.size())
        return;
    m_selectedRow = row;
    AnalyseSingleExam();
}

void SingleExamWindow::closeClicked()
{
    CloseWindow(this);
}

} // namespace tessaly
