/*
 * Builds and drives the teacher's score-entry window: choosing grade group, class and subject
 * through ClassChoice, signing the teacher in through SignInToggle, opening or creating an exam,
 * typing scores into the grid's score column, and saving. Every score goes into m_sheet; the grid
 * only shows what the sheet holds, redrawn through writeRow and FillScoreGrid, and the entry boxes
 * are given the same sheet. Changing the choice or exam, creating an exam and closing all pass
 * through settleUnsavedScores first, which offers to save unsaved scores or a changed full mark.
 * Saving runs inside db::saveWith, checks the exam lock there, and applySave then tells which grid
 * rows to redraw.
 */
#include "score_entry/score_entry_window.h"
#include "school/office_reads.h"
#include "school/vanished_students.h"

#include "kit/form_layout.h"
#include "kit/cell_editor.h"
#include "kit/save_report.h"
#include "kit/selection.h"
#include "kit/database_unavailable.h"
#include "school/exam_locks.h"
#include "kit/sign_in_toggle.h"
#include "kit/unsaved_changes.h"
#include "kit/window_steps.h"
#include "db/database.h"
#include "widgets/flex_grid.h"
#include "widgets/fonts.h"
#include "base/format.h"
#include "os/key_sound.h"
#include "widgets/messages.h"
#include "widgets/palette.h"
#include "score_entry/entry_statistics.h"
#include "score_entry/score_save.h"
#include "school/exam_columns.h"
#include "score_entry/score_input.h"
#include "school/teacher_title.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tessaly {

namespace {

const QString kTitle = QStringLiteral("任 课 教 师 录 入 成 绩");
const QString kGridCaption = QStringLiteral("显示学生成绩");
const QString kStartStatus = QStringLiteral("提示：请选择年级组、班级和学科，并且任课教师登陆后，才可录入成绩。");
const QString kNoScores = QStringLiteral("本次考试还没添写过任何人的成绩。");

const QString kNoStatistics = QStringLiteral("学生成绩还没有添入,请添入后再进行分析");
const QString kOpenAnExamFirst =
    QStringLiteral("请先在左边“已有的考试”中选择一次考试，或点下面的“创建新的考试”，再录入成绩。");

QLabel *label(const QString &text, QWidget *parent, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

ScoreEntryWindow::ScoreEntryWindow(WindowHost &host, QWidget *parent) : QWidget(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("任课教师录入成绩"));
    setWindowTitle(QStringLiteral("任课教师录入成绩"));
    buildControls();

    // The account is read when the toggle asks for it, so the teacher and password checked are
    // those of the subject chosen at that moment.
    m_toggle = new SignInToggle(SignInToggle::Kind::Teacher, m_signInButton, m_host, databasePath(), this);
    m_toggle->setAccount([this] {
        const SubjectEntry e = chosenSubject();
        return Account{e.teacher, e.password, e.id};
    });
    // Each sign-in change rewrites the status line, the save button and the entry frame's state.
    connect(m_toggle, &SignInToggle::stateShown, this, &ScoreEntryWindow::showSignInState);


    connect(m_gradeGroupCombo, &QComboBox::activated, this, &ScoreEntryWindow::gradeGroupChosen);
    connect(m_classCombo, &QComboBox::activated, this, &ScoreEntryWindow::classChosen);
    connect(m_subjectCombo, &QComboBox::activated, this, &ScoreEntryWindow::subjectChosen);
    connect(m_examCombo, &QComboBox::activated, this, &ScoreEntryWindow::examChosen);
    // ClassChoice fills and follows the three selection combos; the exam combo stays with the
    // window.
    m_choice = std::make_unique<ClassChoice>(
        ClassChoice::Steps{.gradeGroup = m_gradeGroupCombo, .klass = m_classCombo, .subject = m_subjectCombo, .classes = ClassVariant::WithPassword},
        *this, this);
    // Every change of grade group, class or subject first settles unsaved scores; a Cancel there
    // keeps the current choice.
    m_choice->setLeaveCheck([this] { return settleUnsavedScores(); });
    m_toggle->setChoices(m_choice->toggleChoices());
    connect(m_entryFrame, &ScoreEntryBoxes::newExamAsked, this, &ScoreEntryWindow::newExamClicked);
    connect(m_entryFrame, &ScoreEntryBoxes::statisticsAsked, this, &ScoreEntryWindow::statisticsClicked);
    connect(m_entryFrame, &ScoreEntryBoxes::rowHeightsChosen, this, &ScoreEntryWindow::showRows);
    // The editor's text, typed or left by a move, never lands on a score the boxes wrote.
    connect(m_entryFrame, &ScoreEntryBoxes::enteringScore, this, [this] { m_editor->CloseCellEditor(); });
    // The boxes write the row into the sheet; the window only redraws it, and a zero height hides
    // a row just scored while only unscored rows show.
    connect(m_entryFrame, &ScoreEntryBoxes::scoreEntered, this, [this](int index, bool hide) {
        writeRow(index);
        if (hide)
            showRow(index, 0);
    });
    connect(m_newExamFrame, &NewExamPanel::createAsked, this, &ScoreEntryWindow::createExamClicked);
    connect(m_newExamFrame, &NewExamPanel::cancelAsked, this, &ScoreEntryWindow::cancelNewExamClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &ScoreEntryWindow::closeClicked);

    connect(m_showUnscoredOption, &QRadioButton::clicked, this, &ScoreEntryWindow::showUnscoredChosen);
    // Toggled also reaches the boxes so they know the view in force; clicked alone re-sets the row
    // heights.
    connect(m_showUnscoredOption, &QRadioButton::toggled, m_entryFrame, &ScoreEntryBoxes::setOnlyUnscored);
    connect(m_showAllOption, &QRadioButton::clicked, this, &ScoreEntryWindow::showAllChosen);
    connect(m_closeStatisticsButton, &QPushButton::clicked, this, &ScoreEntryWindow::closeStatisticsClicked);
    connect(m_saveButton, &QPushButton::clicked, this, &ScoreEntryWindow::saveClicked);

    // The cell editor on the score column: Up, Down and Enter move from student to
    // student past hidden rows; after a move the next loss of focus leaves the
    // editor where it is until a key is typed.
    CellEditorConfig editor;
    editor.firstColumn = school::kColScore;
    editor.lastColumn = school::kColScore;
    // Editing needs the same conditions as the entry frame plus an open, unlocked exam with rows.
    editor.mayEdit = [this] {
        return m_toggle->isSignedIn() && m_choice->subjectIndex() >= 0 && !m_sheet.rows().isEmpty()
               && m_sheet.hasExam() && !m_sheet.isLocked();
    };
    editor.keyRule = [this](int, QChar key, QString &text) {
        const score::KeyOutcome r = score::ScoreKeyFilter(key, text);
        // A dropped point, either '.' or the ideographic full stop, keeps the skip flag; any other
        // key clears it, so the typed text is written back on leaving.
        const bool droppedPoint = r.accepted.isNull() && (key == u'.' || key == QChar(0x3002));
        if (!droppedPoint)
            m_editor->setSkipNextWriteBack(false);
        PlayKeySound(r.sound);
        return r.accepted;
    };
    // A score above the full mark is refused and said so: the cell's score stays,
    // selected, and no part of the typed one is kept.
    editor.refuses = [this](int, const QString &text) { return m_sheet.isAboveFullMark(text); };
    editor.refused = [this](int) { m_entryFrame->tellAboveFullMark(); };
    // The cell receives the score in its shown form; rowWritten reads the editor's own text for
    // the sheet.
    editor.commitText = [](int, const QString &text) {
        return school::shownScoreText(score::scoreValue(text));
    };
    editor.moveKeys = CellEditorConfig::MoveUp | CellEditorConfig::MoveDown;
    editor.enterMovesDown = true;
    editor.moveSkipsHiddenRows = true;
    editor.skipWriteBackAfterMove = true;
    editor.scrollClearsSkip = true;
    // Every write-back goes to the sheet, which tells whether the row changed.
    editor.writeUnchanged = true;
    m_editor = new CellEditor(m_scoreGrid, std::move(editor));
    // Until a key is typed, leaving the editor writes nothing back.
    m_editor->setSkipNextWriteBack(true);
    m_cellEditorBox = m_editor->lineEdit();
    // The box refuses any text that is not a score text, whatever the key rule accepted.
    refuseTextsOutside(m_cellEditorBox, score::isScoreText);
    m_cellEditorBox->installEventFilter(this);   // after the editor's own filter, so it sees keys first
    connect(m_editor, &CellEditor::cellWritten, this, [this](int row, int) { rowWritten(row); });

    // Sets the entry frame and hint before anything is chosen: no sign-in and no subject, so the
    // frame starts disabled.
    updateEntryFrame();
}

ScoreEntryWindow::~ScoreEntryWindow() = default;

QSize ScoreEntryWindow::sizeHint() const
{
    // The window's default size when first shown.
    return {900, 640};
}

void ScoreEntryWindow::buildControls()
{
    m_titleLabel = label(kTitle, this, "Label4");
    m_titleLabel->setFont(windowTitleFont(m_titleLabel->font()));
    m_titleLabel->setAlignment(Qt::AlignCenter);

    // Selection.
    m_choiceFrame = named(new QGroupBox(QStringLiteral("选择班级"), this), "Frame2");
    m_gradeGroupCombo = named(new QComboBox(m_choiceFrame), "Combo1");
    m_classCombo = named(new QComboBox(m_choiceFrame), "Combo2");
    m_subjectCombo = named(new QComboBox(m_choiceFrame), "Combo3");
    m_examCombo = named(new QComboBox(m_choiceFrame), "Combo5");
    // Exam names can be long; the combo keeps a minimum width of 12 characters instead of growing
    // with them.
    m_examCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_examCombo->setMinimumContentsLength(12);
    auto *choice = new QFormLayout(m_choiceFrame);
    choice->addRow(label(QStringLiteral("选择年级组："), m_choiceFrame), m_gradeGroupCombo);
    choice->addRow(label(QStringLiteral("选 择班 级："), m_choiceFrame), m_classCombo);
    choice->addRow(label(QStringLiteral("选 择学 科："), m_choiceFrame), m_subjectCombo);
    choice->addRow(label(QStringLiteral("已有的考试："), m_choiceFrame), m_examCombo);
    choice->addRow(label(QStringLiteral("需要登分请："), m_choiceFrame), label(QStringLiteral("选择班级、学科、考试、登陆"), m_choiceFrame));
    choice->addRow(label(QStringLiteral("请先登陆才能进行成绩录入"), m_choiceFrame));

    m_signInButton = named(new QPushButton(this), "Command2");

    // Entry frame, and in its place while it is open the creation panel.
    m_entryPlace = new QStackedWidget(this);
    m_entryFrame = new ScoreEntryBoxes(m_sheet, m_entryPlace);
    m_newExamFrame = new NewExamPanel(m_entryPlace);
    m_entryPlace->addWidget(m_entryFrame);
    m_entryPlace->addWidget(m_newExamFrame);

    // The score grid.
    m_gridCaption = label(kGridCaption, this, "Label7");
    m_gridCaption->setAlignment(Qt::AlignCenter);
    m_examHint = label(kOpenAnExamFirst, this, "examHint");
    m_examHint->setAlignment(Qt::AlignCenter);
    m_examHint->setWordWrap(true);
    setTextColour(m_examHint, QColor(0xC0, 0x00, 0x00));
    m_examHint->hide();
    m_scoreGrid = named(new FlexGrid(this), "Grid1");
    // Only the header row until a class is loaded.
    m_scoreGrid->setRows(1);
    m_scoreGrid->setFixedRows(1);
    m_scoreGrid->setFixedCols(1);
    m_scoreGrid->setFormatString(school::kLoadHeader);
    // The id and row-state columns are hidden by zero width; their texts stay in the grid and
    // writeRow keeps them up to date.
    m_scoreGrid->setColWidth(school::kColId, 0);
    m_scoreGrid->setColWidth(school::kColRowState, 0);

    m_saveButton = named(new QPushButton(QStringLiteral("保存成绩(&S)"), this), "Command8");
    m_saveButton->setEnabled(false);
    m_showAllOption = named(new QRadioButton(QStringLiteral("显示全部学生"), this), "Option5");
    m_showUnscoredOption = named(new QRadioButton(QStringLiteral("只显示未输分者"), this), "Option4");
    // Makes the two view options exclusive of each other only.
    auto *view = new QButtonGroup(this);   // one choice, whatever other options the window holds
    view->addButton(m_showAllOption);
    view->addButton(m_showUnscoredOption);
    m_showAllOption->setChecked(true);
    m_closeButton = named(new QPushButton(QStringLiteral("关    闭(&P)"), this), "Command7");
    m_statusLabel = label(QString(), this, "Label5");


    auto *left = new QVBoxLayout;
    left->addWidget(m_choiceFrame);
    left->addWidget(m_signInButton);
    left->addStretch();

    auto *below = new QHBoxLayout;
    below->addWidget(m_showAllOption);
    below->addWidget(m_showUnscoredOption);
    below->addStretch();
    below->addWidget(m_saveButton);
    below->addWidget(m_closeButton);

    auto *right = new QVBoxLayout;
    right->addWidget(m_gridCaption);
    right->addWidget(m_examHint);
    right->addWidget(m_scoreGrid, 1);
    right->addLayout(below);

    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);

    // The entry frame runs across the window below the grid, its ways of entry side by side.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titleLabel);
    layout->addLayout(body, 1);
    layout->addWidget(m_entryPlace);
    layout->addWidget(m_statusLabel);
    // The panel is a child of the window but is not placed in any layout: statisticsClicked moves
    // it over the grid.
    buildStatisticsPanel();
}

void ScoreEntryWindow::buildStatisticsPanel()
{
    // The statistics panel.
    m_statisticsPanel = named(new QFrame(this), "Picture1");
    m_statisticsPanel->setFrameShape(QFrame::Box);
    // A filled white background so the grid below does not show through.
    m_statisticsPanel->setAutoFillBackground(true);
    QPalette white = m_statisticsPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_statisticsPanel->setPalette(white);
    m_statisticsLabel = label(QString(), m_statisticsPanel, "Label3_0");
    m_statisticsLabel->setFont(cjkFont(QStringLiteral("宋体"), 12));
    m_closeStatisticsButton = named(new QPushButton(QStringLiteral("关闭(&C)"), m_statisticsPanel), "Command5");
    auto *panel = new QVBoxLayout(m_statisticsPanel);
    panel->addWidget(m_statisticsLabel);
    panel->addWidget(m_closeStatisticsButton, 0, Qt::AlignRight);
    m_statisticsPanel->hide();
}

// ---- Selection -------------------------------------------------------------

void ScoreEntryWindow::Form_Load()
{
    MoveToTopLeft(this);
    // Grade groups are listed only when the database is reachable; the other combos and the grid
    // are emptied either way.
    if (databaseAvailable(*this, this))
        m_choice->loadGradeGroups();
    m_classCombo->clear();
    m_subjectCombo->clear();
    m_examCombo->clear();
    // clearGrid also empties the sheet, so no exam or rows survive a reload.
    clearGrid(school::kLoadHeader);
    m_statusLabel->setText(kStartStatus);
}

void ScoreEntryWindow::gradeGroupChosen(int index)
{
    // Refused while unsaved scores stay: so does the grade group they belong to.
    if (!m_choice->chooseGradeGroup(index))
        return;
    // A new grade group invalidates the exam list of the previous choice.
    m_examCombo->clear();
    m_exams.clear();
    m_examNames.clear();
    m_titleLabel->setText(m_choice->gradeGroup() + m_choice->className());
    m_gridCaption->setText(kGridCaption);
    updateEntryFrame();
}

void ScoreEntryWindow::classChosen(int index)
{
    if (!m_choice->chooseClass(index))
        return;
    // A new class invalidates the exam list of the previous choice.
    m_examCombo->clear();
    m_exams.clear();
    m_examNames.clear();
    setTitle(classTitle() + QStringLiteral("成绩 班主任:") + chosenClass().headTeacher);
    updateEntryFrame();
}

void ScoreEntryWindow::subjectChosen(int index)
{
    if (!m_choice->chooseSubject(index))
        return;
    const SubjectEntry subject = chosenSubject();
    const school::ClassIdentity identity = m_choice->identity();
    // Reads the class's students and the table's columns, from which the exams are listed.
    const ClassStudents loaded = OpenClassStudents(connection(), identity, this);
    setTitle(classTitle() + m_choice->subject() + QStringLiteral("成绩 任课教师:") + subject.teacher);

    m_examCombo->clear();
    listExams(loaded.columns, false);
    // The sheet now has rows but no exam, so FillScoreGrid only shows the names and returns before
    // reading any full mark.
    m_sheet.loadStudents(identity, loaded.students);
    FillScoreGrid();

    // While m_choosing is set, showSignInState says the teacher has not signed in yet rather than
    // that they signed out.
    m_choosing = true;
    m_toggle->showState();
    m_choosing = false;
}

void ScoreEntryWindow::listExams(const QStringList &columns, bool afterCreation)
{
    const QString subject = m_choice->subject();
    m_exams = school::FindExamsOfSubject(columns, subject);
    QStringList shown;
    for (const QString &exam : m_exams)
        shown << school::DecodeExamName(exam, afterCreation ? school::kCreatedExamNames : school::kScoreEntryNames,
                                       subject);
    m_examNames = shown;
    m_examCombo->clear();
    m_examCombo->addItems(shown);
    // No exam is current, so the teacher must pick one and trigger examChosen.
    m_examCombo->setCurrentIndex(-1);
}

void ScoreEntryWindow::examChosen()
{
    // On Cancel the combo goes back to the open exam (-1 when none) with signals blocked, so
    // examChosen does not run again.
    if (!settleUnsavedScores()) {
        const QSignalBlocker block(m_examCombo);
        m_examCombo->setCurrentIndex(openExamIndex());
        return;
    }
    // No created full mark: the exam is read from the database.
    openChosenExam(m_examCombo->currentIndex(), std::nullopt);
}

void ScoreEntryWindow::openChosenExam(int j, std::optional<school::ReadFullMark> createdFullMark)
{
    const school::ClassIdentity identity = m_sheet.identity();
    // An out-of-range index or a class without a valid identity opens nothing and leaves the
    // window as it was.
    if (j < 0 || j >= m_exams.size() || !identity.isValid())
        return;
    if (createdFullMark) {
        showCreatedExam(m_exams[j], *createdFullMark);
    } else {
        const school::Statement scores =
            school::scoreSheetQuery(identity.sectionTable, identity.classCode, m_exams[j]);
        // An invalid query leaves the current exam and grid untouched.
        if (!scores.isValid())
            return;
        const std::optional<QList<school::ScoreRow>> sheet =
            school::readScoreSheet(connection(), identity.sectionTable, identity.classCode, m_exams[j]);
        // A failed read is reported, yet the exam still opens, with no rows.
        if (!sheet)
            reportReadFailure(this, connection().error());
        // clearGrid empties the sheet and resets the lock, so the grid is filled with the lock off
        // and it is set only afterwards.
        clearGrid(school::examHeader(m_choice->subject()));
        m_sheet.openExam(m_exams[j], sheet.value_or(QList<school::ScoreRow>()));
        FillScoreGrid();
        // A locked exam is shown, never changed.
        m_sheet.setLocked(sheet && school::isExamLocked(connection(), identity.sectionTable, m_exams[j]));
    }
    m_newExamFrame->showExamName(m_examNames.value(j));
    setTitle(classTitle() + m_examNames.value(j) + QStringLiteral(" 任课教师:") + chosenSubject().teacher);
    // Saving needs a signed-in teacher and an unlocked exam.
    m_saveButton->setEnabled(m_toggle->isSignedIn() && !m_sheet.isLocked());
    updateEntryFrame();
    if (m_sheet.isLocked()) {
        m_statusLabel->setText(school::lockedExamText());
        showNotice(this, school::lockedExamText(), kTitleHint);
    }
}

void ScoreEntryWindow::FillScoreGrid()
{
    const QList<school::ScoreRow> &rows = m_sheet.rows();
    // Shows the full mark held before the exam's own is read, and again after it below.
    showFullMark();
    // Back to the header row alone before the rows are written anew.
    m_scoreGrid->setRows(1);
    if (!rows.isEmpty())
        fillGridRows();
    if (!m_sheet.hasExam())
        return;
    // A class without students still shows its full mark of the exam.
    m_sheet.setFullMark(classFullMark(connection(), m_sheet.identity(), m_sheet.exam(), school::scoresOf(rows), this));
    showFullMark();
    // A class with students but no score yet gets the notice; an empty class does not.
    if (!rows.isEmpty() && !m_sheet.anyScore())
        showNotice(this, kNoScores, kTitleHintDots);
}

void ScoreEntryWindow::fillGridRows()
{
    const QList<school::ScoreRow> &rows = m_sheet.rows();
    // Updates are off while every cell is written, then turned on once.
    m_scoreGrid->setUpdatesEnabled(false);
    const int height = RowHeightForFont(*m_scoreGrid, school::kFilledRowHeight);
    m_scoreGrid->setRows(1 + int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        // Grid row i + 1 holds sheet row i, and i + 1 is also the row's shown number.
        const QStringList cells = school::gridTexts(rows[i], i + 1);
        for (int c = 0; c < school::kScoreGridCols; ++c)
            m_scoreGrid->setTextMatrix(i + 1, c, cells[c]);
        m_scoreGrid->setRowHeight(i + 1, height);
    }
    m_scoreGrid->setUpdatesEnabled(true);

    m_scoreGrid->scrollToTop();   // the first student shows first, whatever was shown before
}

void ScoreEntryWindow::showCreatedExam(const QString &column, const school::ReadFullMark &fullMark)
{
    // The grid keeps the class's students: only their scores, ranks and marks go.
    m_editor->cancel();
    m_entryFrame->forgetTarget();
    setGridHeader(school::examHeader(m_choice->subject()));
    // The sheet keeps its rows but empties their scores, ranks and states; the full mark is then
    // the created one.
    m_sheet.openCreatedExam(column);
    m_sheet.setFullMark(fullMark);
    showFullMark();
    const QList<school::ScoreRow> &rows = m_sheet.rows();
    if (rows.isEmpty())
        return;
    m_scoreGrid->setUpdatesEnabled(false);
    const int height = RowHeightForFont(*m_scoreGrid, school::kFilledRowHeight);
    for (int i = 0; i < rows.size(); ++i) {
        // writeRow rewrites only the score, rank and state cells, so names and numbers stay as
        // shown.
        writeRow(i);
        m_scoreGrid->setRowHeight(i + 1, height);
    }
    m_scoreGrid->setUpdatesEnabled(true);
    m_scoreGrid->scrollToTop();
    showNotice(this, kNoScores, kTitleHintDots);
}

void ScoreEntryWindow::writeRow(int index)
{
    // Grid row index + 1, because row 0 is the header.
    const QStringList cells = school::gridTexts(m_sheet.rows()[index], index + 1);
    for (const int c : {school::kColScore, school::kColRank, school::kColRowState})
        m_scoreGrid->setTextMatrix(index + 1, c, cells[c]);
}

void ScoreEntryWindow::clearGrid(const QString &header)
{
    m_editor->cancel();
    m_entryFrame->forgetTarget();
    // The exam and rows go; the class identity and full mark remain in the sheet.
    m_sheet.clear();
    m_scoreGrid->setRows(1);
    setGridHeader(header);
}

void ScoreEntryWindow::forgetChoiceResults()
{
    // Back to the load header with an empty sheet.
    clearGrid(school::kLoadHeader);
}

void ScoreEntryWindow::setGridHeader(const QString &header)
{
    m_scoreGrid->setFormatString(header);
    // Both columns are hidden again after every header change, as in buildControls.
    m_scoreGrid->setColWidth(school::kColId, 0);
    m_scoreGrid->setColWidth(school::kColRowState, 0);
}

void ScoreEntryWindow::showFullMark()
{
    m_entryFrame->showFullMark();
}

int ScoreEntryWindow::openExamIndex() const
{
    // -1 when no exam is open or the open one is not in the list.
    return m_sheet.hasExam() ? int(m_exams.indexOf(m_sheet.exam())) : -1;
}

void ScoreEntryWindow::setTitle(const QString &title)
{
    m_titleLabel->setText(title);
    m_gridCaption->setText(title);
}

const score::NewExamDraft &ScoreEntryWindow::newExamDraft() const
{
    return m_newExamFrame->draft();
}

ClassEntry ScoreEntryWindow::chosenClass() const
{
    return m_choice->classEntry();
}

SubjectEntry ScoreEntryWindow::chosenSubject() const
{
    return m_choice->subjectEntry();
}

QString ScoreEntryWindow::classTitle() const
{
    // Only the first two characters of the grade group enter the title.
    return QStringLiteral("录入") + m_choice->gradeGroup().left(2) + m_choice->className()
           + school::bracketedActualName(chosenClass().actualName);
}

// ---- Sign-in ----------------------------------------------------------------

void ScoreEntryWindow::showSignInState(bool signedIn)
{
    const QString teacher = chosenSubject().teacher;
    QString status;
    // The %1 in each text takes the chosen subject's teacher.
    if (signedIn)
        status = QStringLiteral("任课教师(%1)已经登陆，可以输入成绩。");
    else if (m_choosing)
        status = QStringLiteral("任课教师(%1)没有登陆，还不可以输入成绩。");
    else
        status = QStringLiteral("任课教师(%1)退出了登陆，不可以再输入成绩了。");
    m_statusLabel->setText(status.arg(teacher));
    // Signing in enables saving, signing out disables it; updateEntryFrame disables it again for a
    // locked exam.
    m_saveButton->setEnabled(signedIn);
    updateEntryFrame();
}

void ScoreEntryWindow::updateEntryFrame()
{
    // Signed in is not enough: the entry frame also waits for a subject of a
    // class with a class code (a new grade group or class takes it away again)
    // and stays off while the creation panel is open. The sign-in toggle stays
    // usable under the panel, whose draft waits for it.
    m_entryFrame->setEnabled(m_toggle->isSignedIn() && m_choice->subjectIndex() >= 0 && m_sheet.identity().isValid() && !m_panelOpen);
    // The frame may be enabled yet not editable: with no exam or a locked one, entries are
    // refused.
    m_entryFrame->setEditable(m_sheet.hasExam() && !m_sheet.isLocked());
    // The hint shows once class and subject are chosen and goes away when an exam opens.
    m_examHint->setVisible(m_sheet.identity().isValid() && m_choice->subjectIndex() >= 0 && !m_sheet.hasExam());
    if (m_sheet.isLocked())
        m_saveButton->setEnabled(false);
}

// ---- Exam creation ----------------------------------------------------------

QString ScoreEntryWindow::usualFullMark()
{
    const school::ClassIdentity &identity = m_sheet.identity();
    // The class's scores for all the subject's exams are read first, the stored full marks only
    // when that read succeeds.
    const auto read = school::readClassScores(connection(), identity.sectionTable, identity.classCode, m_exams);
    const auto stored = read ? school::readStoredFullMarks(connection(), identity.sectionTable, m_exams) : std::nullopt;
    if (!stored) {
        reportReadFailure(this, connection().error());
        // On a failed read the full mark offered is the one FullMarkOf gives for no input.
        return QString::number(school::FullMarkOf({}));
    }
    // The usual full mark is written as formatSingle writes full marks.
    return formatSingle(score::usualFullMark(*stored, m_exams, identity, *read));
}

void ScoreEntryWindow::newExamClicked()
{
    // The usual full mark is passed as a callback, so the database is read only when the panel
    // asks for it.
    m_newExamFrame->open(m_choice->subject(), chosenSubject().teacher, session().today(),
                       [this] { return usualFullMark(); });
    m_panelOpen = true;
    m_entryPlace->setCurrentWidget(m_newExamFrame);
    // The selection is frozen while the panel is open, so the class and subject the draft is for
    // cannot change under it.
    m_choiceFrame->setEnabled(false);
    updateEntryFrame();
}

void ScoreEntryWindow::cancelNewExamClicked()
{
    closePanel();
}

void ScoreEntryWindow::closePanel()
{
    m_panelOpen = false;
    // Back to the entry frame; updateEntryFrame re-enables it if its other conditions still hold.
    m_entryPlace->setCurrentWidget(m_entryFrame);
    m_choiceFrame->setEnabled(true);
    updateEntryFrame();
}

bool ScoreEntryWindow::refuseNewExam(score::NewExamCheck check, const QString &column, const QString &shown)
{
    // Returns false only for a free name; every other check shows its notice and refuses.
    switch (check) {
    case score::NewExamCheck::Free:
        return false;
    case score::NewExamCheck::Exists:
        showNotice(this, QStringLiteral("尊敬的%1,您要添加的考试（%2）已经存在了,直接输入成绩即可。")
                             .arg(school::withTeacherTitle(chosenSubject().teacher), shown));
        // An existing exam restarts the draft, since its scores can be entered directly.
        m_newExamFrame->startAgain();
        break;
    case score::NewExamCheck::TableFull:
        showNotice(this, score::tableFullMessage(m_sheet.identity().sectionTable), kTitleHint);
        break;
    case score::NewExamCheck::BadName:
        showNotice(this, QStringLiteral("“%1”不能用作考试名称,无法创建。").arg(column), kTitleHint);
        break;
    }
    return true;
}

void ScoreEntryWindow::createExamClicked()
{
    const QString teacher = chosenSubject().teacher;
    const score::NewExamDraft::Request request = m_newExamFrame->compose();
    // A refusal from composing the draft is shown and the name box takes focus.
    if (!request.refusal.isEmpty()) {
        showNotice(this, request.refusal, kTitleHint);
        m_newExamFrame->focusName();
        return;
    }
    const QString &raw = request.column;
    const QString &shown = request.shown;
    if (raw.isEmpty()) {
        showNotice(this, QStringLiteral("没有考试名称,无法创建。"), kTitleHint);
        return;
    }
    // The draft's full mark must parse as a full mark before anything is checked in the database.
    if (!school::parseFullMark(m_newExamFrame->draft().fullMark)) {
        showNotice(this, QStringLiteral("请输入本次考试满分成绩值。"), kTitleHint);
        m_newExamFrame->focusFullMark();
        return;
    }
    // confirmSignedIn shows the given text when the teacher is not signed in.
    if (!m_sheet.identity().isValid()
        || !m_toggle->confirmSignedIn(QStringLiteral("任课教师(%1)没有登陆，考试没有创建。请登陆后再创建。")))
        return;

    const QString table = m_sheet.identity().sectionTable;
    // The exam is checked against the table before the teacher is asked.
    const score::CreateExamOutcome free = db::saveWith<score::CreateExamOutcome>(
        connection(), [&](db::Connection &c) { return score::checkNewExam(c, table, raw); });
    // A failed check is reported and creates nothing.
    if (!free.ok) {
        reportSaveFailure(this, QStringLiteral("考试没有创建："), free.error, kTitleHint);
        return;
    }
    const QString fullMark = m_newExamFrame->draft().fullMark.trimmed();
    // When the exam already exists, recordExistingExam may take over completely; when it returns
    // false the name falls through to the Exists notice below.
    if (free.check == score::NewExamCheck::Exists && recordExistingExam(free, shown, fullMark))
        return;
    if (refuseNewExam(free.check, raw, shown))
        return;
    // %2 is the exam's shown name and %3 the trimmed full mark.
    if (!askYesNo(this,
                  QStringLiteral("尊敬的%1,您要添加（%2，满分%3分）吗?").arg(school::withTeacherTitle(teacher), shown, fullMark),
                  kTitleHintDots))
        return;
    // Scores typed for the open exam are settled before anything is created; a
    // Cancel creates nothing.
    if (!settleUnsavedScores())
        return;

    // Everything the new exam needs is taken from the current choice; the full mark stays as text.
    const score::NewExam exam{table, raw, m_choice->gradeGroup(), m_choice->className(),
                              chosenClass().headTeacher, teacher, fullMark};
    const score::CreateExamOutcome outcome = db::saveWith<score::CreateExamOutcome>(
        connection(), [&](db::Connection &c) { return score::CreateExam(c, exam); });
    if (!outcome.ok) {
        // A refusal found at creation time, such as a name taken meanwhile, is reported as its
        // check; other failures as a save failure.
        if (!refuseNewExam(outcome.check, raw, shown))
            reportSaveFailure(this, QStringLiteral("考试没有创建："), outcome.error, kTitleHint,
                              QStringLiteral("\r考试名册和成绩表都没有改动。"));
        return;
    }

    // The new column comes last: listing the subject's exams again ends with it.
    listExams(outcome.columns, true);
    // The index of the new column, last in the re-listed exams.
    const int created = int(m_exams.size()) - 1;
    m_examCombo->setCurrentIndex(created);
    // The created full mark is passed, so the exam opens from the kept rows instead of a database
    // read.
    openChosenExam(created, score::createdExamFullMark(exam, m_sheet.identity()));
    // The draft cannot create again; the panel closes.
    m_newExamFrame->setCreateEnabled(false);
    closePanel();
}

school::ClassExamRow ScoreEntryWindow::classExamRow(const QString &column, const QString &fullMark) const
{
    // A row for this class in the exam's record; the read full mark is left empty here.
    return {m_sheet.identity().sectionTable, column, m_sheet.identity(), m_choice->className(), chosenClass().headTeacher,
            chosenSubject().teacher, fullMark, std::nullopt};   // the full mark read: set by a save that checks it
}

bool ScoreEntryWindow::recordExistingExam(const score::CreateExamOutcome &check, const QString &shown,
                                          const QString &fullMark)
{
    // Another class or grade group created the exam: this class records its own
    // full mark of it, unless it has one, and opens it.
    const QString column = check.existing;
    const std::optional<school::StoredFullMarks> stored =
        school::readStoredFullMarks(connection(), m_sheet.identity().sectionTable, {column});
    // A failed read is reported and returns true, so createExamClicked stops without creating.
    if (!stored) {
        reportReadFailure(this, connection().error());
        return true;
    }
    // With no existing column, or a full mark of this class already recorded, false lets the
    // Exists notice follow.
    if (column.isEmpty() || stored->own(column, m_sheet.identity()))
        return false;
    // A Cancel while settling stops everything without a notice.
    if (!settleUnsavedScores())
        return true;
    const score::ClassFullMarkOutcome outcome = db::saveWith<score::ClassFullMarkOutcome>(
        connection(), [&](db::Connection &c) { return score::recordExistingExam(c, classExamRow(column, fullMark)); });
    if (!outcome.ok) {
        reportSaveFailure(this, QStringLiteral("满分没有记下："), outcome.error, kTitleHint);
        return true;
    }
    // Only a row this save added opens the exam here; otherwise the Exists notice follows.
    if (outcome.record != school::FullMarkRecord::Added)
        return false;   // another computer recorded the class's row meanwhile
    showNotice(this, QStringLiteral("尊敬的%1,您要添加的考试（%2）已经存在了，已记下本班的满分%3分，直接输入成绩即可。")
                         .arg(school::withTeacherTitle(chosenSubject().teacher), shown, fullMark));
    // The exams are re-listed from the check's columns so the existing column can be found and
    // opened.
    listExams(check.columns, false);
    const int existing = int(m_exams.indexOf(column));
    m_examCombo->setCurrentIndex(existing);
    openChosenExam(existing, std::nullopt);
    m_newExamFrame->setCreateEnabled(false);
    closePanel();
    return true;
}

void ScoreEntryWindow::closeClicked()
{
    // Closing goes through the host; mayClose decides whether it may proceed.
    CloseWindow(this);
}

bool ScoreEntryWindow::mayClose()
{
    // Unsaved scores or full mark are settled first; a Cancel keeps the window open.
    return settleUnsavedScores();
}

// ---- Score entry --------------------------------------------------------------

void ScoreEntryWindow::showRow(int index, int twips)
{
    // Zero hides the row; any other twips value is turned into a pixel height for the grid's font.
    m_scoreGrid->setRowHeight(index + 1, twips == 0 ? 0 : RowHeightForFont(*m_scoreGrid, twips));
}

void ScoreEntryWindow::showRows(const QList<int> &twips)
{
    m_scoreGrid->setUpdatesEnabled(false);
    for (int i = 0; i < twips.size(); ++i)
        showRow(i, twips[i]);
    m_scoreGrid->setUpdatesEnabled(true);
    // The editor learns the new heights so its moves skip rows just hidden.
    m_editor->rowsChanged();
}

void ScoreEntryWindow::rowWritten(int row)
{
    // Grid row to sheet index; the header row and rows beyond the sheet are ignored.
    const int index = row - 1;
    if (index < 0 || index >= m_sheet.rows().size())
        return;
    // The editor's text is the score typed; the cell shows what the sheet made of it.
    const bool entered = m_sheet.type(index, m_cellEditorBox->text()) == score::ScoreEntrySheet::Entry::Entered;
    writeRow(index);
    // In the only-unscored view a row that just took a score disappears; a cleared score leaves
    // its row shown.
    if (entered && m_sheet.rows()[index].score && m_entryFrame->onlyUnscored())
        showRow(index, 0);
}

bool ScoreEntryWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Enter counts as a typed key, so an Enter right after a move writes the text back as well.
    if (watched == m_cellEditorBox && event->type() == QEvent::KeyPress && isEnterKey(static_cast<QKeyEvent *>(event)))
        m_editor->setSkipNextWriteBack(false);   // Enter is typed too
    return QWidget::eventFilter(watched, event);
}

void ScoreEntryWindow::showUnscoredChosen()
{
    // Text typed since the last move is committed before the heights change; with the skip set
    // nothing new was typed.
    if (m_editor->isOpen() && !m_editor->skipNextWriteBack())
        m_editor->CommitCellEdit();
    QList<int> twips;
    for (const school::ScoreRow &row : m_sheet.rows())
        twips << (row.score ? 0 : ScoreEntryBoxes::kUnscoredRowHeight);
    showRows(twips);
}

void ScoreEntryWindow::showAllChosen()
{
    if (m_editor->isOpen() && !m_editor->skipNextWriteBack())
        m_editor->CommitCellEdit();
    // Every row gets the shown height, including rows hidden in the other view.
    showRows(QList<int>(m_sheet.rows().size(), ScoreEntryBoxes::kShownRowHeight));
}

// ---- Statistics and saving ------------------------------------------------------

void ScoreEntryWindow::statisticsClicked()
{
    // recount also writes each row's rank into the sheet; with no participants the notice shows
    // and no rank changes.
    const score::EntryStatistics s = m_sheet.recount();
    if (s.participants == 0) {
        showNotice(this, kNoStatistics, kTitleHintDots);
        return;
    }
    // Every row is redrawn so the new ranks show.
    for (int i = 0; i < m_sheet.rows().size(); ++i)
        writeRow(i);
    m_statisticsLabel->setText(score::statisticsPanelText(s, m_sheet.fullMarkText()));
    // The panel lies over the middle of the grid.
    m_statisticsPanel->adjustSize();
    // The grid's centre in window coordinates, since the panel is a child of the window.
    const QPoint centre = m_scoreGrid->mapTo(this, m_scoreGrid->rect().center());
    m_statisticsPanel->move(centre - QPoint(m_statisticsPanel->width() / 2, m_statisticsPanel->height() / 2));
    m_statisticsPanel->raise();
    m_statisticsPanel->show();
}

void ScoreEntryWindow::closeStatisticsClicked()
{
    m_statisticsPanel->hide();
}

bool ScoreEntryWindow::settleUnsavedScores()
{
    // Any open edit is finished before the sheet is asked whether anything is unsaved.
    m_editor->CloseCellEditor();
    // Unsaved scores are asked about first; the full mark only when no score is unsaved. The save
    // covers both either way.
    const QString question = m_sheet.hasUnsaved()          ? QStringLiteral("录入的成绩还没有保存，要先保存吗?")
                             : m_sheet.isFullMarkUnsaved() ? QStringLiteral("改过的满分还没有保存，要先保存吗?")
                                                           : QString();
    if (question.isEmpty())
        return true;
    // Answering save runs SaveScores; the result decides whether the caller may go on.
    return settleUnsavedChanges(this, question, [this] { return SaveScores(); });
}

bool ScoreEntryWindow::SaveScores()
{
    m_editor->CloseCellEditor();
    // A teacher signed out since entering scores cannot save; nothing changes.
    if (!m_toggle->confirmSignedIn())
        return false;
    if (!m_sheet.hasExam()) {
        showNotice(this, QStringLiteral("还没有打开或创建考试，成绩没有保存。请先选择已有的考试或创建新的考试。"), kTitleHint);
        return false;
    }
    const QString column = m_sheet.exam();
    // A full mark changed for the open exam is stored as the class's with the scores.
    std::optional<school::ClassExamRow> fullMark;
    if (m_sheet.isFullMarkUnsaved()) {
        fullMark = classExamRow(column, m_sheet.fullMarkText());
        // The class's full mark as last read or saved is what the save expects to find.
        fullMark->loadedFullMark = m_sheet.ownFullMarkRead();
    }
    const score::ScoreSaveOutcome outcome =
        db::saveWith<score::ScoreSaveOutcome>(connection(), [&](db::Connection &c) {
            // The lock is checked inside the same saveWith as the write, so an exam locked since
            // it was opened refuses the save with the locked-exam text.
            if (school::isExamLocked(c, m_sheet.identity().sectionTable, column)) {
                score::ScoreSaveOutcome locked;
                locked.error = {db::kErrSql, school::lockedExamText()};
                return locked;
            }
            // Only unsaved rows are sent; the full-mark row is sent only when the full mark
            // changed.
            return score::SaveScores(c, m_sheet.identity().sectionTable, m_sheet.identity().classCode, column,
                                     m_sheet.rowsToSave(), fullMark);
        });
    if (!outcome.ok) {
        reportSaveFailure(this, QStringLiteral("成绩没有保存："), outcome.error, kTitleHint,
                          QStringLiteral("\r录入的成绩还在表中，没有写入任何成绩。"));
        // A failed save leaves the sheet untouched: its rows stay unsaved for another try.
        return false;
    }
    for (const int i : m_sheet.applySave(outcome))
        writeRow(i);
    QString report = QStringLiteral("已经保存了%1个学生的成绩。").arg(outcome.saved);
    // The report grows only by the parts that occurred: cleared scores, students gone from the
    // class, the recorded full mark.
    if (outcome.cleared > 0)
        report += QStringLiteral("\r删去了%1个学生的成绩。").arg(outcome.cleared);
    if (!outcome.gone.isEmpty())
        report += QStringLiteral("\r") + outcome.gone.join(QStringLiteral("、")) + school::kNoLongerInClass
                  + QStringLiteral("，成绩没有保存。");
    if (outcome.fullMark)
        report += QStringLiteral("\r本班这次考试的满分%1分已记下。").arg(fullMark->fullMark);
    showNotice(this, report, kTitleHint);
    return true;
}

void ScoreEntryWindow::saveClicked()
{
    // The button ignores the result; SaveScores reports every outcome itself.
    SaveScores();
}

} // namespace tessaly
