/*
 * Analyses one subject's scores across several exams for one class. Grade group, class and subject
 * are chosen through three combos whose activations go through `m_choice`. Choosing a subject
 * reads the scores into `m_scores`, lists the students in an editable combo, and lists the exams
 * all ticked in `m_chosenExams`. The analyse button draws the class chart from the ticked exams.
 * Picking a student, or pressing the student button, draws that student's chart once the pick is
 * validated against the tracked combo index and text. The two "drawn" flags let
 * `forgetChoiceResults` reset only the charts that were actually drawn.
 */
#include "class_analysis/multi_exam_window.h"
#include "school/office_reads.h"

#include "class_analysis/subject_trend_charts.h"
#include "kit/save_report.h"
#include "kit/session.h"
#include "kit/window_steps.h"
#include "widgets/chart_surface.h"
#include "widgets/messages.h"
#include "widgets/units.h"
#include "school/class_code.h"
#include "school/exam_columns.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace tessaly {

namespace {

// The right-hand column beside the charts.
constexpr int kChoiceLeft = 8640;
// Widths and heights in twips: the right column's width, the whole form's width, and the height of
// the title and bottom strips.
constexpr int kChoiceWidth = 3135;
constexpr int kFormWidth = 11895;
constexpr int kStripHeight = 375;
const QString kPickStudent = QStringLiteral("选择要要分析的学生:");

// A bold, centred label with a filled background, used for the title and the bottom strip.
QLabel *strip(QWidget *parent, const char *name, const QString &text)
{
    QLabel *l = named(new QLabel(text, parent), name);
    l->setAlignment(Qt::AlignCenter);
    // Without auto-fill, the palette's window colour set below would not be painted behind the
    // text.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(chart::bgr(0xFFFFC0)));
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The height a frame's layout needs at its width (wrapped notes included).
int neededHeight(QWidget *frame, int width)
{
    // Word-wrapped notes make the layout's height depend on its width; `heightForWidth` gives
    // that, and is −1 when the layout has no such dependency.
    const int forWidth = frame->hasHeightForWidth() ? frame->heightForWidth(width) : -1;
    return std::max(forWidth, frame->minimumSizeHint().height());
}

// Wrapping makes the note's height depend on the frame's width, which `neededHeight` accounts for.
QLabel *note(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

MultiExamWindow::MultiExamWindow(WindowHost &host, QWidget *parent) : QWidget(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("单科多次成绩横向分析"));
    setWindowTitle(QStringLiteral("单科多次成绩横向分析"));
    buildControls();


    connect(m_gradeGroupCombo, &QComboBox::activated, this, &MultiExamWindow::gradeGroupChosen);
    connect(m_classCombo, &QComboBox::activated, this, &MultiExamWindow::classChosen);
    connect(m_subjectCombo, &QComboBox::activated, this, &MultiExamWindow::subjectChosen);
    // The index and the text are tracked separately because the combo is editable: `chosenStudent`
    // accepts the index only while the text still matches that item.
    connect(m_studentCombo, &QComboBox::currentIndexChanged, this, [this](int index) { m_studentIndex = index; });
    connect(m_studentCombo, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { m_studentText = text; });
    connect(m_studentCombo, &QComboBox::activated, this, &MultiExamWindow::studentChosen);
    // The three combos' activations reach `m_choice` through the slots connected above, so it is
    // created here before any activation can happen.
    m_choice = std::make_unique<ClassChoice>(ClassChoice::Steps{.gradeGroup = m_gradeGroupCombo,
                                                                .klass = m_classCombo,
                                                                .subject = m_subjectCombo,
                                                                .classes = ClassVariant::HeadTeacher,
                                                                .noticeWhenNoSubject = false},
                                             *this, this);
    connect(m_examList, &QListWidget::itemChanged, this, &MultiExamWindow::examTicked);
    connect(m_analyseButton, &QPushButton::clicked, this, &MultiExamWindow::analyseClicked);
    connect(m_studentButton, &QPushButton::clicked, this, &MultiExamWindow::studentClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &MultiExamWindow::closeClicked);
}

MultiExamWindow::~MultiExamWindow() = default;

QSize MultiExamWindow::sizeHint() const
{
    return minimumSize();
}

void MultiExamWindow::buildControls()
{
    m_titleLabel = strip(this, "Label4", QStringLiteral("单 科 多 次 成 绩 分 析"));
    m_bottomLabel = strip(this, "Label5", QStringLiteral("进行单科多次成绩横向分析"));

    m_classTrendChart = named(new chart::ChartSurface(analysis::designClassTrendChart(), this), "Frame3");
    m_classTrendChart->setEnabled(false);   // until a subject is loaded
    m_studentTrendChart = named(new chart::ChartSurface(analysis::designStudentTrendChart(), this), "Frame5");

    m_classFrame = named(new QGroupBox(QStringLiteral("总体分析"), this), "Frame2");
    m_gradeGroupCombo = named(new QComboBox(m_classFrame), "Combo1");
    m_classCombo = named(new QComboBox(m_classFrame), "Combo2");
    m_subjectCombo = named(new QComboBox(m_classFrame), "Combo3");
    for (QComboBox *c : {m_gradeGroupCombo, m_classCombo, m_subjectCombo})
        fitDropDown(c);
    auto *form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(2);
    form->addRow(new QLabel(QStringLiteral("选择年级组:"), m_classFrame), m_gradeGroupCombo);
    form->addRow(new QLabel(QStringLiteral("选 择班 级:"), m_classFrame), m_classCombo);
    form->addRow(new QLabel(QStringLiteral("选 择学 科:"), m_classFrame), m_subjectCombo);
    m_examCountLabel = named(new QLabel(analysis::examCountText(0), m_classFrame), "lblLabels5");
    form->addRow(new QLabel(QStringLiteral("已有的考试:"), m_classFrame), m_examCountLabel);
    m_examList = named(new QListWidget(m_classFrame), "List1");
    m_examList->setUniformItemSizes(true);   // one line each: a tick lays out no other item
    m_examList->setMinimumHeight(twipsToPixels(1200));
    m_printButton = named(new QPushButton(QStringLiteral("打印结果(&P)"), m_classFrame), "Command2");
    m_printButton->hide();   // has no operation
    m_analyseButton = named(new QPushButton(QStringLiteral("进行分析(&F)"), m_classFrame), "Command3");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_printButton);
    buttons->addStretch();
    buttons->addWidget(m_analyseButton);
    auto *column = new QVBoxLayout(m_classFrame);
    column->setContentsMargins(8, 4, 8, 6);
    column->setSpacing(4);
    column->addLayout(form);
    column->addWidget(m_examList, 1);
    column->addWidget(note(m_classFrame, QStringLiteral("    说明：需要选中多个考试名称后，才能分析。")));
    column->addLayout(buttons);

    m_studentFrame = named(new QGroupBox(QStringLiteral("单生分析"), this), "Frame1");
    m_studentCountLabel = named(new QLabel(kPickStudent, m_studentFrame), "lblLabels4");
    m_studentCombo = named(new QComboBox(m_studentFrame), "Combo4");
    m_studentCombo->setEditable(true);   // a typed name is no choice
    m_studentCombo->setInsertPolicy(QComboBox::NoInsert);
    fitDropDown(m_studentCombo);
    m_studentButton = named(new QPushButton(QStringLiteral("单生分析(&X)"), m_studentFrame), "Command1");
    m_closeButton = named(new QPushButton(QStringLiteral("关闭(&C)"), m_studentFrame), "Command7");
    auto *studentButtons = new QHBoxLayout;
    studentButtons->addWidget(m_studentButton);
    studentButtons->addStretch();
    studentButtons->addWidget(m_closeButton);
    auto *studentColumn = new QVBoxLayout(m_studentFrame);
    studentColumn->setContentsMargins(8, 4, 8, 6);
    studentColumn->setSpacing(4);
    studentColumn->addWidget(m_studentCountLabel);
    studentColumn->addWidget(m_studentCombo);
    studentColumn->addWidget(note(m_studentFrame, QStringLiteral("    说明：选中你要分析的学生后，点分析即可。")));
    studentColumn->addStretch();
    studentColumn->addLayout(studentButtons);


    // Runs after both frames' layouts are filled, so their size hints include every control.
    placeControls();
}

// The charts at their places; on the right the two frames, the lower one as
// tall as its controls need (1935 twips at least) and ending with the charts,
// the exam list taking what is left above it.
void MultiExamWindow::placeControls()
{
    m_titleLabel->setGeometry(twipsRect(0, 0, kFormWidth, kStripHeight));
    m_classTrendChart->place();
    m_studentTrendChart->place();
    const int gap = twipsToPixels(105);
    const QRect column = twipsRect(kChoiceLeft, 480, kChoiceWidth, 0);
    // `QRect::bottom` is inclusive, hence the + 1 to get the first pixel below the chart.
    const int chartsBottom = m_studentTrendChart->geometry().bottom() + 1;
    const int frame1Height = std::max(twipsToPixels(1935), neededHeight(m_studentFrame, column.width()));
    const int frame2Height = std::max(chartsBottom - frame1Height - gap - column.top(),
                                      m_classFrame->minimumSizeHint().height());
    m_classFrame->setGeometry(column.left(), column.top(), column.width(), frame2Height);
    m_studentFrame->setGeometry(column.left(), column.top() + frame2Height + gap, column.width(), frame1Height);
    // If the upper frame's minimum height pushed the lower frame past the charts, the strip goes
    // below the frame instead.
    const int stripTop = std::max(chartsBottom, m_studentFrame->geometry().bottom() + 1) + gap;
    const int stripHeight = twipsToPixels(kStripHeight);
    m_bottomLabel->setGeometry(0, stripTop, twipsToPixels(kFormWidth), stripHeight);
    setMinimumSize(twipsToPixels(kFormWidth), stripTop + stripHeight);
}

// ---- Selection -------------------------------------------------------------

void MultiExamWindow::Form_Load()
{
    MoveToTopLeft(this);
    m_choice->loadGradeGroups();
}

// Clears everything that came from the previous subject: the exams, scores, ticks and students.
// The class chart is disabled until a new subject loads.
void MultiExamWindow::forgetChoiceResults()
{
    {
        // The blocker keeps the clearing from reaching `examTicked`.
        const QSignalBlocker quiet(m_examList);
        m_examList->clear();
    }
    m_scores = {};
    m_chosenExams.clear();
    m_examCountLabel->setText(analysis::examCountText(0));
    // Clearing the combo sets its index to −1 through `currentIndexChanged`, which the
    // constructor's connection stores as the tracked index.
    m_studentCombo->clear();
    m_studentCountLabel->setText(kPickStudent);
    m_classTrendChart->setEnabled(false);
    // A chart is drawn again only when a drawing of the choice before goes.
    if (std::exchange(m_classChartDrawn, false)) {
        m_classTrendChart->frame() = analysis::designClassTrendChart();
        m_classTrendChart->update();
    }
    if (std::exchange(m_studentChartDrawn, false)) {
        m_studentTrendChart->frame() = analysis::designStudentTrendChart();
        m_studentTrendChart->update();
    }
}

void MultiExamWindow::gradeGroupChosen(int index)
{
    if (!m_choice->chooseGradeGroup(index))
        return;
    // The title shows the grade group followed by the class name as `m_choice` now holds them.
    m_titleLabel->setText(m_choice->gradeGroup() + m_choice->className());
}

void MultiExamWindow::classChosen(int index)
{
    if (!m_choice->chooseClass(index))
        return;
    fitDropDown(m_subjectCombo);
    const ClassEntry chosen = m_choice->classEntry();
    // Only the first two characters of the grade group go into the title; the actual name is added
    // in brackets, then the head teacher.
    m_titleLabel->setText(QStringLiteral("分析") + m_choice->gradeGroup().left(2) + m_choice->className()
                    + school::bracketedActualName(chosen.actualName) + QStringLiteral("成绩 班主任:") + chosen.headTeacher);
}

void MultiExamWindow::subjectChosen(int index)
{
    if (!m_choice->chooseSubject(index))
        return;
    const QString grade = m_choice->gradeGroup();
    const QString className = m_choice->className();
    const QString subject = m_choice->subject();
    const school::ClassIdentity &identity = m_choice->identity();

    // The student chart is drawn again only when its caption changes.
    const QString pickStudentCaption = QStringLiteral("显示学生名");
    QString &studentCaption = m_studentTrendChart->frame().label(QStringLiteral("Label7"), 11).caption;
    if (studentCaption != pickStudentCaption) {
        studentCaption = pickStudentCaption;
        m_studentTrendChart->update();
    }

    const std::optional<analysis::SubjectScores> read = analysis::readSubjectScores(connection(), identity, subject);
    // After a failed read, the exam list stays empty and the class chart stays disabled.
    if (!read) {
        reportReadFailure(this, connection().error());
        return;
    }
    // A subject with no students changes nothing further; the class chart stays disabled.
    if (read->students.isEmpty())
        return;
    analysis::SubjectScores loaded = *read;

    QStringList studentTexts;
    studentTexts.reserve(loaded.students.size());
    for (const analysis::TrendStudent &s : loaded.students)
        studentTexts << analysis::studentItemText(s);
    m_studentCombo->addItems(studentTexts);
    // No student is preselected, so `chosenStudent` returns −1 until one is picked.
    m_studentCombo->setCurrentIndex(-1);
    m_studentCountLabel->setText(grade.left(2) + className
                                 + QStringLiteral("全体学生例表%1人").arg(m_studentCombo->count()));
    const ClassEntry chosen = m_choice->classEntry();
    m_titleLabel->setText(QStringLiteral("分析") + grade.left(2) + className + school::bracketedActualName(chosen.actualName)
                    + subject + QStringLiteral("成绩 任课教师:") + m_choice->subjectEntry().teacher);
    m_classTrendChart->setEnabled(true);

    // Stored before `examNames()`, which reads the exams from `m_scores`.
    m_scores = std::move(loaded);
    {
        // The blocker keeps each added ticked item from running `examTicked`; the tick indices are
        // set just below instead.
        const QSignalBlocker quiet(m_examList);
        for (const QString &name : examNames()) {
            auto *item = new QListWidgetItem(name, m_examList);
            // The flags are set explicitly, so the items are checkable and selectable but not
            // editable.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    }
    for (int i = 0; i < m_scores.exams.size(); ++i)
        m_chosenExams << i;
    m_examCountLabel->setText(analysis::examCountText(selectedExamCount()));
}

void MultiExamWindow::examTicked()
{
    // Rebuilt in list order, so the indices stay ascending and match `examNames()` positions.
    m_chosenExams.clear();
    for (int i = 0; i < m_examList->count(); ++i) {
        if (m_examList->item(i)->checkState() == Qt::Checked)
            m_chosenExams << i;
    }
    m_examCountLabel->setText(analysis::examCountText(selectedExamCount()));
}

QStringList MultiExamWindow::examNames() const
{
    QStringList names;
    // Display names follow `m_scores.exams` order, so an index in `m_chosenExams` picks the
    // matching name.
    for (const QString &exam : m_scores.exams)
        names << school::DecodeExamName(exam, school::kCanonicalNames);
    return names;
}

// The student picked from the list; -1 when none is, or the box holds typed text.
int MultiExamWindow::chosenStudent() const
{
    const int i = m_studentIndex;
    // The index must lie within both the score matrix and the student list. The text check rejects
    // an edited box: if item 3 was picked and its text then typed over, the result is −1.
    if (i < 0 || i >= m_scores.matrix.students() || i >= m_scores.students.size()
        || m_studentText != analysis::studentItemText(m_scores.students[i]))
        return -1;
    return i;
}

// ---- Charts ------------------------------------------------------------------

void MultiExamWindow::analyseClicked()
{
    // Checks run in order: none ticked, too many, then exactly one. Only 2 up to `kMaxTrendExams`
    // ticked exams draw the class chart.
    const int z = selectedExamCount();
    if (z == 0)
        return showNotice(this, analysis::kNoExamChosen, kTitleHintDots);
    if (z > analysis::kMaxTrendExams)
        return showNotice(this, analysis::kTooManyExams, kTitleHintDots);
    if (z == 1)
        return showNotice(this, analysis::kOneExamRefused, kTitleHintDots);
    analysis::drawClassTrend(m_classTrendChart->frame(), m_scores.matrix, m_chosenExams, examNames(),
                             m_scores.fullMarks);
    m_classTrendChart->update();
    // Marks the chart so that `forgetChoiceResults` restores its design when the choice changes.
    m_classChartDrawn = true;
}

// Reached both from activating a student in the combo and from the student button. It draws with
// the combo's text as the student's caption.
void MultiExamWindow::studentChosen()
{
    const int student = chosenStudent();
    if (student < 0)
        return showNotice(this, analysis::kNoStudentChosen, kTitleHintDots);
    // The count check may refuse the drawing, and then the chart keeps what it showed before.
    if (!analysis::confirmStudentTrendCount(this, selectedExamCount()))
        return;
    analysis::drawStudentTrend(m_studentTrendChart->frame(), m_scores.matrix, student, m_studentText, m_chosenExams,
                               examNames());
    m_studentTrendChart->update();
    m_studentChartDrawn = true;
}

void MultiExamWindow::studentClicked()
{
    studentChosen();
}

void MultiExamWindow::closeClicked()
{
    CloseWindow(this);
}

} // namespace tessaly
