/*
 * Implements the weak-subject window. In order, the user picks a grade group, then a class, which
 * fills the grid with two rows per student plus two class-average rows and lists the section's
 * exams. Next comes an exam, which reads the scores, builds `m_matrix` and a ticked subject list.
 * Then the user runs the analysis. The analysis fills the grid's subject, total and rank columns,
 * the statistics text and the average chart, and enables the key-student sheet, which is an
 * overlay shown over the whole form. `m_students`, `m_matrix` and `m_analysis` share row order:
 * index r is grid rows 2r + 1 (raw score) and 2r + 2 (standard score). `clearStatistics` drops the
 * analysis whenever the exam changes.
 */
#include "grade_analysis/weak_subject_window.h"
#include "school/office_reads.h"

#include "grade_analysis/key_students.h"
#include "kit/save_report.h"
#include "kit/session.h"
#include "kit/window_steps.h"
#include "base/format.h"
#include "widgets/chart_surface.h"
#include "widgets/flex_grid.h"
#include "widgets/messages.h"
#include "widgets/units.h"
#include "school/exam_columns.h"
#include "school/score_sheet.h"
#include "kit/subject_selection.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessaly {

namespace {

// `clearStatistics` compares the box against this text, so it must be set exactly this way.
const QString kStatisticsHead = QStringLiteral("     薄弱学科统计");
const QString kResultFrameTitle = QStringLiteral("各薄弱学科统计");
const QString kPickStudent = QStringLiteral("选择要要分析的学生:");
// The statistics and the printed page use CR LF, while the text box shows plain newlines.
const QString kLineEnd = QStringLiteral("\r\n");

constexpr int kFormWidth = 11895;
constexpr int kFormHeight = 8100;
// This is the top of the sheet's button strip and also the bottom of the sheet's scroll area.
constexpr int kButtonStripTop = 6960;
constexpr int kRowHeight = 210;        // twips
// These are the grid's columns before analysis. Analysis adds columns after the kind column, and
// `clearStatistics` shrinks the grid back to this count.
constexpr int kLoadedCols = 4;         // number, name, kind, 学科

// The pink of the sheet's buttons and the window's grey while the sheet is open.
const QString kPinkButton = QStringLiteral("QPushButton { background: rgb(255,192,192); }");

// m_statisticsBox shows lines; the statistics and the print page keep CR LF.
QString shownLines(const QString &crlf)
{
    // The copy leaves the caller's CR LF text unchanged.
    QString text = crlf;
    return text.replace(kLineEnd, QStringLiteral("\n"));
}

} // namespace

WeakSubjectWindow::WeakSubjectWindow(WindowHost &host, QWidget *parent) : QWidget(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("薄弱学科查询"));
    setWindowTitle(QStringLiteral("薄弱学科查询"));
    buildControls();
    buildKeySheet();


    connect(m_gradeGroupCombo, &QComboBox::activated, this, &WeakSubjectWindow::gradeGroupChosen);
    connect(m_classCombo, &QComboBox::activated, this, &WeakSubjectWindow::LoadClassStudents);
    connect(m_examCombo, &QComboBox::activated, this, &WeakSubjectWindow::LoadExamSubjects);
    connect(m_studentCombo, &QComboBox::activated, this, &WeakSubjectWindow::DrawStudentSubjects);
    m_choice = std::make_unique<ClassChoice>(
        ClassChoice::Steps{.gradeGroup = m_gradeGroupCombo, .klass = m_classCombo, .classes = ClassVariant::HeadTeacher}, *this, this);
    connect(m_subjectList, &QListWidget::itemChanged, this, &WeakSubjectWindow::subjectClicked);
    connect(m_resultGrid, &FlexGrid::Click, this, &WeakSubjectWindow::gridClicked);
    connect(m_analyseButton, &QPushButton::clicked, this, &WeakSubjectWindow::AnalyseWeakSubjects);
    connect(m_printButton, &QPushButton::clicked, this, &WeakSubjectWindow::printClicked);
    connect(m_keyStudentsButton, &QPushButton::clicked, this, &WeakSubjectWindow::keyStudentsClicked);
    connect(m_showButton, &QPushButton::clicked, this, &WeakSubjectWindow::ShowKeyStudents);
    connect(m_closeSheetButton, &QPushButton::clicked, this, &WeakSubjectWindow::closeSheetClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &WeakSubjectWindow::closeClicked);
}

WeakSubjectWindow::~WeakSubjectWindow() = default;

QSize WeakSubjectWindow::sizeHint() const
{
    // The preferred size is the designed form size set as the minimum in `buildControls`.
    return minimumSize();
}

void WeakSubjectWindow::buildControls()
{
    m_titleLabel = named(new QLabel(m_title, this), "Label4");
    QFont titleFont = m_titleLabel->font();
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    placeTwips(m_titleLabel, 0, 60, kFormWidth, 390);

    m_averageChart = named(new chart::ChartSurface(grades::designAverageChart(), this), "Frame3");
    m_studentChart = named(new chart::ChartSurface(grades::designStudentChart(), this), "Frame3_1");
    m_averageChart->place();
    m_studentChart->place();

    // The choices, right of the charts.
    auto *choiceFrame = named(new QGroupBox(QStringLiteral("选择分析内容"), this), "Frame2");
    placeTwips(choiceFrame, 8640, 420, 3135, 4140);
    auto *choices = new QVBoxLayout(choiceFrame);
    choices->setContentsMargins(6, 2, 6, 4);
    choices->setSpacing(2);
    // The combo pointer is taken by reference, so each call sets the member field it is given.
    const auto row = [&](const QString &caption, QComboBox *&combo, const char *name) {
        choices->addWidget(new QLabel(caption, choiceFrame));
        combo = named(new QComboBox(choiceFrame), name);
        fitDropDown(combo);
        choices->addWidget(combo);
    };
    row(QStringLiteral("选择年级组:"), m_gradeGroupCombo, "Combo1");
    row(QStringLiteral("选择班级:"), m_classCombo, "Combo2");
    row(QStringLiteral("已有的考试:"), m_examCombo, "Combo3");
    m_subjectCountLabel = named(new QLabel(QStringLiteral("(分析0次考试科目)"), choiceFrame), "lblLabels5");
    choices->addWidget(m_subjectCountLabel);
    m_subjectList = named(new QListWidget(choiceFrame), "List1");
    choices->addWidget(m_subjectList, 1);
    m_analyseButton = named(new QPushButton(QStringLiteral("进行分析(&F)"), choiceFrame), "Command3");
    choices->addWidget(m_analyseButton);

    // One student.
    auto *studentFrame = named(new QGroupBox(QStringLiteral("单生分析"), this), "Frame1");
    placeTwips(studentFrame, 8640, 4620, 3135, 1920);
    auto *single = new QVBoxLayout(studentFrame);
    single->setContentsMargins(6, 2, 6, 4);
    single->setSpacing(2);
    m_studentHeading = named(new QLabel(kPickStudent, studentFrame), "lblLabels4");
    single->addWidget(m_studentHeading);
    m_studentCombo = named(new QComboBox(studentFrame), "Combo4");
    fitDropDown(m_studentCombo);
    single->addWidget(m_studentCombo);
    m_keyStudentsButton = named(new QPushButton(QStringLiteral("重点生分析"), studentFrame), "Command1");
    // The button stays disabled until `analyse` has produced results, because the sheet reads
    // `m_analysis`.
    m_keyStudentsButton->setEnabled(false);
    single->addWidget(m_keyStudentsButton);
    single->addStretch();

    m_closeButton = named(new QPushButton(QStringLiteral("关闭(&C)"), this), "Command7");
    placeTwips(m_closeButton, 8640, 6660, 3135, 405);

    // The grid and the statistics.
    m_resultFrame = named(new QGroupBox(kResultFrameTitle, this), "Frame4");
    placeTwips(m_resultFrame, 120, 3840, 8415, 3960);
    m_resultGrid = named(new FlexGrid(m_resultFrame), "Grid1");
    placeTwips(m_resultGrid, 90, 270, 5715, 3600);
    m_resultGrid->setFixedRows(1);
    m_resultGrid->setFixedCols(0);
    m_resultGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_resultGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_statisticsBox = named(new QPlainTextEdit(QStringLiteral("     统计文字"), m_resultFrame), "Text1");
    placeTwips(m_statisticsBox, 5880, 270, 2445, 3120);
    m_printButton = named(new QPushButton(QStringLiteral("打印结果(&P)"), m_resultFrame), "Command2");
    placeTwips(m_printButton, 5880, 3465, 2445, 405);


    // The minimum size is the designed form in pixels, and `sizeHint` returns it.
    setMinimumSize(twipsToPixels(kFormWidth), twipsToPixels(kFormHeight));
}

void WeakSubjectWindow::buildKeySheet()
{
    m_sheetArea = named(new QScrollArea(this), "SheetArea");
    m_sheetArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sheetArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_sheetArea->setFrameShape(QFrame::NoFrame);
    // The sheet area covers the form down to the button strip and stays hidden until
    // `keyStudentsClicked`.
    placeTwips(m_sheetArea, 0, 0, kFormWidth, kButtonStripTop);
    auto *page = new QWidget;
    // The page is fixed at a size taller than the area, so only vertical scrolling is needed.
    page->setFixedSize(twipsToPixels(11600), twipsToPixels(19000));
    m_sheetChart = named(new chart::ChartSurface(grades::designKeySheet(), page), "Picture3");
    m_sheetChart->place();
    m_sheetArea->setWidget(page);
    // The scroll bar is kept so that each opening of the sheet can start at the top.
    m_sheetScroll = m_sheetArea->verticalScrollBar();
    m_sheetScroll->setObjectName(QStringLiteral("VScroll1"));
    m_sheetArea->hide();

    m_controlStrip = named(new QWidget(this), "Picture2");
    m_controlStrip->setAutoFillBackground(true);
    placeTwips(m_controlStrip, 0, kButtonStripTop, kFormWidth, 1095);
    // "分析重点生从 [m_startRankBox] 名开始后10名": the box stands between the caption's two parts.
    auto *caption = named(new QLabel(QStringLiteral("分析重点生从"), m_controlStrip), "lblLabels7");
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeTwips(caption, 3000, 200, 1620, 300);
    auto *after = new QLabel(QStringLiteral("名开始后10名"), m_controlStrip);
    placeTwips(after, 5235, 200, 1440, 300);
    m_startRankBox = named(new QLineEdit(m_controlStrip), "Text2");
    // Only digits can be typed, but an empty box is still possible, and `ShowKeyStudents` refuses
    // it.
    m_startRankBox->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_startRankBox));
    m_startRankBox->setMaxLength(grades::kStartRankDigits);
    m_startRankBox->setAlignment(Qt::AlignCenter);
    placeTwips(m_startRankBox, 4680, 200, 495, 300);
    m_showButton = named(new QPushButton(QStringLiteral("显示结果"), m_controlStrip), "Command6");
    placeTwips(m_showButton, 6720, 120, 1095, 375);
    m_closeSheetButton = named(new QPushButton(QStringLiteral("关闭分析"), m_controlStrip), "Command5");
    placeTwips(m_closeSheetButton, 10800, 120, 975, 375);
    for (QPushButton *b : {m_showButton, m_closeSheetButton})
        b->setStyleSheet(kPinkButton);
    auto *preview = named(new QLabel(QStringLiteral("成绩报表单预览图"), m_controlStrip), "Label4_16");
    QFont bold = preview->font();
    bold.setBold(true);
    preview->setFont(bold);
    preview->setAlignment(Qt::AlignCenter);
    preview->setAutoFillBackground(true);
    preview->setStyleSheet(QStringLiteral("background: rgb(224,255,255);"));
    placeTwips(preview, 0, 600, kFormWidth, 495);
    // The strip is hidden with the sheet and shown only together with it.
    m_controlStrip->hide();
}

// ---- Selection ---------------------------------------------------------------------------

void WeakSubjectWindow::Form_Load()
{
    MoveToTopLeft(this);
    m_choice->loadGradeGroups();
    m_resultGrid->setRows(1);
    // The grid starts with only the header row. Only the first three widths are set, so the
    // subject column keeps the grid's default width.
    m_resultGrid->setCols(kLoadedCols);
    const int widths[] = {800, 750, 455};
    for (int c = 0; c < 3; ++c)
        m_resultGrid->setColWidth(c, widths[c]);
    showLoadedHeader();
}

void WeakSubjectWindow::showLoadedHeader()
{
    const QStringList header = {QStringLiteral(" 学  号"), QStringLiteral(" 姓  名"), QStringLiteral("分数"),
                                QStringLiteral(" 科  目")};
    for (int c = 0; c < kLoadedCols; ++c)
        m_resultGrid->setTextMatrix(0, c, header[c]);
}

void WeakSubjectWindow::forgetChoiceResults()
{
    m_studentCombo->clear();
    // A value of -1 means no student is chosen, and `studentText` turns it into an empty string.
    m_student = -1;
    m_students.clear();
    m_matrix.clear();
    m_exam.clear();
    m_selectedCount = 0;
    m_resultGrid->setRows(1);
    clearSubjects();
    clearStatistics();
    m_studentHeading->setText(kPickStudent);
    showLoadedHeader();
}

void WeakSubjectWindow::gradeGroupChosen(int index)
{
    // Nothing changes when the choice is refused.
    if (!m_choice->chooseGradeGroup(index))
        return;
    m_examCombo->clear();
    // Emptying the cached names makes the next `listExams` call refill the exam box, even when the
    // columns are the same.
    m_examNames.clear();
    setTitle(m_choice->gradeGroup() + m_choice->className());
    m_subjectCountLabel->setText(QStringLiteral("(分析0次考试情况)"));
}

void WeakSubjectWindow::setTitle(const QString &title)
{
    m_title = title;
    m_titleLabel->setText(title);
}

QString WeakSubjectWindow::classTitle() const
{
    // Only the first two characters of the grade group name are used, followed by the class and
    // its bracketed actual name.
    return QStringLiteral("分析") + m_choice->gradeGroup().left(2) + m_choice->className()
           + school::bracketedActualName(m_choice->classEntry().actualName);
}

void WeakSubjectWindow::LoadClassStudents(int index)
{
    if (!m_choice->chooseClass(index))
        return;
    const ClassStudents loaded = OpenClassStudents(connection(), m_choice->identity(), this);
    const QList<school::ScoreRow> &rows = loaded.students;
    // A class without students leaves the grid, combo and exams as they were.
    if (rows.isEmpty())
        return;

    m_resultGrid->setUpdatesEnabled(false);
    const int n = int(rows.size());
    // The grid has a header row, two rows per student and two class-average rows. For example, 40
    // students give 83 rows, with the averages on rows 81 and 82.
    m_resultGrid->setRows(1 + 2 * n + 2);
    const int height = RowHeightForFont(*m_resultGrid, kRowHeight);
    QStringList listed;
    for (int r = 0; r < n; ++r) {
        const school::ScoreRow &row = rows[r];
        m_students.append({row.shownId, row.name});
        for (int k = 0; k < 2; ++k) {
            // Student r fills rows 2r + 1 (raw score) and 2r + 2 (standard score), the layout that
            // `analyse` and `gridClicked` both rely on.
            const int g = 2 * r + 1 + k;
            m_resultGrid->setTextMatrix(g, 0, row.shownId);
            m_resultGrid->setTextMatrix(g, 1, row.name);
            m_resultGrid->setTextMatrix(g, 2, k == 0 ? QStringLiteral("原分") : QStringLiteral("标分"));
            m_resultGrid->setRowHeight(g, height);
        }
        listed << studentText(r);
    }
    for (int k = 0; k < 2; ++k) {
        const int g = 2 * n + 1 + k;
        m_resultGrid->setTextMatrix(g, 0, QStringLiteral("  全班"));
        m_resultGrid->setTextMatrix(g, 1, QStringLiteral("平均分 "));
        m_resultGrid->setTextMatrix(g, 2, k == 0 ? QStringLiteral("原分") : QStringLiteral("标分"));
        m_resultGrid->setRowHeight(g, height);
    }
    // Only the student rows 1 to 2n of the number and name columns are measured, not the average
    // rows.
    m_resultGrid->widenColumnsToText(0, 1, 1, 2 * n);
    m_resultGrid->clearMerges();
    // Merging the number and name columns joins each student's two rows into one cell.
    m_resultGrid->mergeCol(0);
    m_resultGrid->mergeCol(1);
    m_resultGrid->setUpdatesEnabled(true);
    m_studentCombo->addItems(listed);
    // The combo is filled with no student selected, so a student must be picked before
    // `drawStudent` runs.
    m_studentCombo->setCurrentIndex(-1);

    m_studentHeading->setText(m_choice->gradeGroup().left(2) + m_choice->className() + QStringLiteral("全体学生例表")
                        + QString::number(m_studentCombo->count()) + QStringLiteral("人"));
    setTitle(classTitle() + QStringLiteral("薄弱学科情况"));
    // The exams are those found in the class's own columns.
    listExams(loaded.columns);
    // Subjects of the previous exam are dropped and the ticked count falls to 0.
    clearSubjects();
}

// The classes of a grade group share their section's exams: they are named
// again when the columns changed, and the box filled again when they differ.
void WeakSubjectWindow::listExams(const QStringList &columns)
{
    // The names are rebuilt only when the columns changed or none are cached, and the box is
    // refilled only when the names differ.
    if (columns != m_columns || m_examNames.isEmpty()) {
        const QStringList exams = school::ListExamNames(columns);
        if (exams != m_examNames) {
            m_examNames = exams;
            m_examCombo->clear();
            m_examCombo->addItems(exams);
            fitDropDown(m_examCombo);
        }
    }
    m_columns = columns;
    // Each class choice leaves the exam unselected, even when the box kept its items.
    m_examCombo->setCurrentIndex(-1);
    m_exam.clear();
}

// The statistics belong to the class and exam analysed: a new choice of either
// takes them back to the heading, so that no print names one class over
// another's students.
void WeakSubjectWindow::clearStatistics()
{
    // `m_analysis` is emptied, so the key sheet and student bars cannot reuse another class's or
    // exam's results.
    m_analysis = {};
    if (m_statisticsBox->toPlainText() != kStatisticsHead)   // setting it repaints, the same text too
        m_statisticsBox->setPlainText(kStatisticsHead);
    if (m_resultGrid->Cols() > kLoadedCols) {
        m_resultGrid->setCols(kLoadedCols);
        // Shrinking the grid removes the analysis columns, and the fourth column's header returns
        // to "学科".
        m_resultGrid->setTextMatrix(0, kLoadedCols - 1, QStringLiteral("学科"));
    }
    m_resultFrame->setTitle(kResultFrameTitle);
    m_keyStudentsButton->setEnabled(false);
    // Both charts go back to their designed, empty frames.
    m_averageChart->frame() = grades::designAverageChart();
    m_averageChart->update();
    m_studentChart->frame() = grades::designStudentChart();
    m_studentChart->update();
}

void WeakSubjectWindow::clearSubjects()
{
    if (m_subjectList->count() > 0)   // clearing repaints, an empty list too
        m_subjectList->clear();
    // The ticked count and its label are recomputed, which gives 0 after a clear.
    subjectClicked();
}

void WeakSubjectWindow::LoadExamSubjects()
{
    // Without a selected exam, nothing happens.
    if (m_examCombo->currentIndex() < 0)
        return;
    m_exam = m_examCombo->currentText();
    clearStatistics();
    m_resultGrid->setCols(3);
    m_resultGrid->setCols(kLoadedCols);
    m_resultGrid->setTextMatrix(0, 3, QStringLiteral("学科"));
    m_subjectList->clear();
    m_matrix.clear();

    const QList<school::ExamSubject> subjects = school::examSubjects(m_columns, m_exam);
    QStringList wanted;
    for (const school::ExamSubject &s : subjects)
        wanted << s.column;
    QVector<QVector<std::optional<float>>> scores(subjects.size());
    const school::ClassIdentity &klass = m_choice->identity();
    const auto read = school::readClassScores(connection(), klass.sectionTable, klass.classCode, wanted);
    // A failed read is reported, but the window goes on with no records, so every subject ends up
    // with only empty scores.
    if (!read)
        reportReadFailure(this, connection().error());
    for (const school::StudentScores &record : read.value_or(QVector<school::StudentScores>())) {
        for (int c = 0; c < subjects.size(); ++c) {
            // A record with fewer scores than subjects gives an empty value for the missing ones,
            // because `value` returns a default-constructed optional.
            const std::optional<double> stored = record.scores.value(c);
            scores[c].append(stored ? std::optional<float>(float(*stored)) : std::nullopt);
        }
    }
    const int students = int(m_students.size());
    // Blocking signals keeps each added checkable item from calling `subjectClicked`. The count is
    // taken once afterwards.
    QSignalBlocker quiet(m_subjectList);
    for (int c = 0; c < subjects.size(); ++c) {
        // Resizing pads the list with empty scores or cuts it to the class size, so index r of
        // every subject is student r of `m_students`.
        scores[c].resize(students);   // the matrix is the class's students, in their order
        m_matrix.append(grades::summariseSubject(subjects[c], scores[c]));
        auto *item = new QListWidgetItem(subjects[c].subject
                                         + grades::participantText(students, m_matrix.last().participants));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Every subject of the exam starts ticked.
        item->setCheckState(Qt::Checked);
        m_subjectList->addItem(item);
    }
    subjectClicked();
    m_subjectCountLabel->setText(QStringLiteral("(分析全部考试科目情况)"));
    setTitle(classTitle() + m_exam + QStringLiteral("薄弱学科情况"));
}

void WeakSubjectWindow::subjectClicked()
{
    m_selectedCount = int(tickedSubjects().size());
    m_subjectCountLabel->setText(QStringLiteral("(分析%1科考试情况)").arg(m_selectedCount));
}

QVector<int> WeakSubjectWindow::tickedSubjects() const
{
    QVector<int> ticked;
    // A list item without a matching `m_matrix` entry is never counted.
    for (int i = 0; i < m_subjectList->count() && i < m_matrix.size(); ++i) {
        if (m_subjectList->item(i)->checkState() == Qt::Checked)
            ticked << i;
    }
    return ticked;
}

QStringList WeakSubjectWindow::studentNames() const
{
    QStringList names;
    for (const Student &s : m_students)
        names << s.name;
    return names;
}

// ---- Analysis ----------------------------------------------------------------------------

bool WeakSubjectWindow::passesSubjectCount(grades::OverLimitText overLimit)
{
    const grades::SubjectCountCheck check = grades::checkSubjectCount(m_selectedCount, overLimit);
    // With no message, the check's `go` decides silently.
    if (check.message.isEmpty())
        return check.go;
    // A warning that lets the analysis go on is a question: No stops it.
    if (check.go)
        return askYesNo(this, check.message, kTitleHintDots);
    // A message without `go` is a plain notice, and the analysis does not run.
    showNotice(this, check.message, kTitleHintDots);
    return false;
}

void WeakSubjectWindow::AnalyseWeakSubjects()
{
    if (passesSubjectCount(grades::OverLimitText::Analysis))
        analyse();
}

void WeakSubjectWindow::analyse()
{
    const QVector<int> selected = tickedSubjects();
    const int n = int(m_students.size());
    m_analysis = grades::analyseWeakSubjects(m_matrix, selected, studentNames());
    const int subjects = int(selected.size());

    m_resultGrid->setUpdatesEnabled(false);
    // One column set-up: every cell right of the kind column is written below.
    m_resultGrid->setCols(3 + subjects + 2);
    for (int k = 0; k < subjects; ++k) {
        m_resultGrid->setColWidth(3 + k, 520);
        m_resultGrid->setTextMatrix(0, 3 + k, m_analysis.headers[k]);
    }
    const int totalCol = 3 + subjects, rankCol = totalCol + 1;
    m_resultGrid->setColWidth(totalCol, 600);
    m_resultGrid->setTextMatrix(0, totalCol, QStringLiteral("总  分"));
    m_resultGrid->setColWidth(rankCol, 420);
    m_resultGrid->setTextMatrix(0, rankCol, QStringLiteral("名次"));
    // The row guard skips students whose rows the grid does not have.
    for (int r = 0; r < n && 2 * r + 2 < m_resultGrid->Rows(); ++r) {
        const grades::StudentCells &cells = m_analysis.students[r];
        for (int k = 0; k < subjects; ++k) {
            m_resultGrid->setTextMatrix(2 * r + 1, 3 + k, cells.raw[k]);
            m_resultGrid->setTextMatrix(2 * r + 2, 3 + k, cells.standard[k]);
        }
        m_resultGrid->setTextMatrix(2 * r + 1, totalCol, cells.rawTotal);
        m_resultGrid->setTextMatrix(2 * r + 2, totalCol, cells.standardTotal);
        m_resultGrid->setTextMatrix(2 * r + 1, rankCol, cells.rawRank);
        m_resultGrid->setTextMatrix(2 * r + 2, rankCol, cells.standardRank);
    }
    // The class average rows, at 2n + 1 and 2n + 2, are written only when the grid has them.
    if (m_resultGrid->Rows() >= 2 * n + 3) {
        for (int k = 0; k < subjects; ++k) {
            m_resultGrid->setTextMatrix(2 * n + 1, 3 + k, m_analysis.averageCells[k]);
            m_resultGrid->setTextMatrix(2 * n + 2, 3 + k, m_analysis.standardSums[k]);
        }
    }
    m_resultGrid->setUpdatesEnabled(true);

    grades::drawAverageBars(m_averageChart->frame(), m_matrix, selected, m_choice->className(), n);
    // The heading drops the exam name's last two characters.
    const QString head = m_choice->gradeGroup().left(2) + m_choice->className() + m_exam.left(m_exam.size() - 2);
    m_averageChart->frame().caption = head + QStringLiteral("各学科平均分");
    m_averageChart->update();
    m_resultFrame->setTitle(head + QStringLiteral("各薄弱学科统计(%1)人").arg(n));
    m_statisticsBox->setPlainText(shownLines(m_analysis.statistics));
    // The key-student sheet becomes available only once `m_analysis` holds results.
    m_keyStudentsButton->setEnabled(true);
}

QString WeakSubjectWindow::studentText(int i) const
{
    // An index outside `m_students`, -1 included, gives an empty string, which `drawStudent`
    // treats as no student chosen.
    if (i < 0 || i >= m_students.size())
        return {};
    const Student &s = m_students[i];
    // A student without a name shows the number alone.
    return s.name.isEmpty() ? s.shownId : s.shownId + QLatin1Char(' ') + s.name;
}

void WeakSubjectWindow::DrawStudentSubjects()
{
    m_student = m_studentCombo->currentIndex();
    drawStudent();
}

void WeakSubjectWindow::drawStudent()
{
    // The count check comes first, so a refused check shows no "pick a student" notice.
    if (!passesSubjectCount(grades::OverLimitText::Student))
        return;
    const int i = m_student;
    const QString shown = studentText(i);
    if (shown.isEmpty()) {
        showNotice(this, QStringLiteral("请选出一名学生才能进行分析"), kTitleHintDots);
        return;
    }
    // The analysis runs first so that grid, averages and ranks match the ticks;
    // its count check was just made.
    analyse();
    // The rank is empty when the student index lies beyond the analysed students.
    const QString rank = i < m_analysis.students.size() ? m_analysis.students[i].rawRank : QString();
    grades::drawStudentBars(m_studentChart->frame(), m_matrix, m_analysis.selected, i, shown, rank,
                            m_choice->className());
    m_studentChart->update();
}

void WeakSubjectWindow::gridClicked()
{
    const int row = m_resultGrid->Row();
    // Clicks count only after an analysis has widened the grid, and never on the header row.
    if (m_resultGrid->Cols() <= kLoadedCols || m_resultGrid->Rows() <= 1 || row < 1)
        return;
    // Rows 1–2 map to student 0 and rows 3–4 to student 1. The class average rows map to n, which
    // the check below turns away.
    const int student = (row - 1) / 2;
    if (student >= m_students.size() || student >= m_studentCombo->count())
        return;   // the class rows
    m_studentCombo->setCurrentIndex(student);
    m_student = student;
    drawStudent();
}

void WeakSubjectWindow::printClicked()
{
    QString text = m_statisticsBox->toPlainText();
    // The title heads the page, and the box's newlines go back to CR LF for printing.
    host().handToPrintPage(m_title + kLineEnd + text.replace(QLatin1Char('\n'), kLineEnd));
}

// ---- Key-student sheet ---------------------------------------------------------------------

void WeakSubjectWindow::keyStudentsClicked()
{
    // The sheet opens only after the same subject-count check as the analysis.
    if (!passesSubjectCount(grades::OverLimitText::Analysis))
        return;
    m_controlStrip->show();
    m_controlStrip->raise();
    m_sheetArea->show();
    m_sheetArea->raise();
    m_sheetScroll->setValue(0);
    const QDate today = session().today();
    // The sheet's date is set from the session's date each time it opens.
    grades::setKeySheetDate(m_sheetChart->frame(), shortDateText(today));
    m_sheetChart->update();
    // The form turns grey while the sheet is open, and `closeSheetClicked` restores the default
    // palette.
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(grey);
    setAutoFillBackground(true);
}

void WeakSubjectWindow::ShowKeyStudents()
{
    // The validator allows only digits, so any non-empty text converts with `toInt`.
    if (m_startRankBox->text().isEmpty()) {
        showNotice(this, QStringLiteral("请输入重点生数量。"), kTitleHintDots);
        return;
    }
    chart::ChartFrame &sheet = m_sheetChart->frame();
    // Every panel is hidden first, so panels from an earlier pick do not stay on the sheet.
    grades::hideKeyPanels(sheet);
    QStringList ranks;
    for (const grades::StudentCells &cells : m_analysis.students)
        ranks << cells.rawRank;
    const int start = m_startRankBox->text().toInt();
    // The pick returns student indices into `m_students`, and the range line shown on the sheet.
    const grades::KeyStudentPick pick = grades::pickKeyStudents(ranks, start, m_choice->className());
    for (int f = 0; f < pick.students.size(); ++f) {
        const int s = pick.students[f];
        // Each chosen student fills panel f, in the pick's order, with the name and raw rank.
        grades::fillKeyPanel(sheet, f, {s, m_students[s].name, ranks[s]}, m_matrix, m_analysis.selected,
                             m_choice->className());
    }
    grades::setKeySheetRange(sheet, pick.rangeLine);
    m_sheetChart->update();
}

void WeakSubjectWindow::closeSheetClicked()
{
    m_controlStrip->hide();
    m_sheetArea->hide();
    // Setting a default `QPalette` undoes the grey set in `keyStudentsClicked`.
    setPalette(QPalette());
    setAutoFillBackground(false);
}

void WeakSubjectWindow::closeClicked()
{
    CloseWindow(this);
}

} // namespace tessaly
