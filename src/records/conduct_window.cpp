/*
 * Loads a class's students into the studentData navigator and copies them into m_students, which
 * studentGrid lists in the same order, so grid row i+1 is m_students[i]. Choosing an evaluation
 * column fills the grid's fourth column with each student's text. Moving the navigator shows the
 * current student's text in evaluationBox, and m_shownText keeps the stored version, so every step
 * that would replace the box first runs settleEvaluation. SaveEvaluation writes one student's text
 * and then updates m_students, m_shownText and that grid row. A stacked widget shows the grid, the
 * creation panel or the phrase page, picked by two flags in showPanels.
 */
#include "records/conduct_window.h"

#include "kit/form_layout.h"
#include "kit/save_report.h"
#include "kit/text_box.h"
#include "kit/unsaved_changes.h"
#include "kit/window_names.h"
#include "kit/window_steps.h"
#include "records/data_control.h"
#include "widgets/flex_grid.h"
#include "widgets/fonts.h"
#include "widgets/messages.h"
#include "records/evaluation_columns.h"
#include "records/head_teacher_documents.h"
#include "records/phrase_panel.h"
#include "school/class_members.h"
#include "school/teacher_title.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tessaly {

using namespace records;

namespace {

// Shown while no evaluation is chosen; evaluationChosen replaces it with the evaluation's display
// name, and forgetChoiceResults puts it back.
const QString kHeading = QStringLiteral("=========班 主 任 进 行 操 行 评 定========");
// Five header columns, matching the cells LoadClassGrid fills at columns 0 to 4.
const QString kStudentHeader = QStringLiteral("^编号|^学 籍 号|^ 姓  名 |^性别|^民族");
// Four header columns; column 3 receives the evaluation texts from LoadEvaluationGrid and
// SaveEvaluation.
const QString kEvaluationHeader =
    QStringLiteral("^编号|^学 籍 号|^ 姓  名 |.              评         定        内         容                .");
// Separates the heading line from the text, and one student's entry from the next, in the printed
// output.
const QString kLineEnd = QStringLiteral("\r\n");

} // namespace

ConductWindow::ConductWindow(WindowHost &host, QWidget *parent) : QWidget(parent), FormWindow(host)
{
    setObjectName(QString::fromUtf16(kConductWindow));
    setWindowTitle(QString::fromUtf16(kConductWindow));

    mainPanel = named(new QWidget(this), "Frame3");
    gradeGroupCombo = named(new QComboBox(mainPanel), "Combo1");
    classCombo = named(new QComboBox(mainPanel), "Combo2");
    evaluationCombo = named(new QComboBox(mainPanel), "Combo4");
    // All three combos are editable, and fitDropDown sizes their lists.
    for (QComboBox *box : {gradeGroupCombo, classCombo, evaluationCombo}) {
        box->setEditable(true);
        fitDropDown(box);
    }
    // Room for the longest evaluation name beside the drop-down arrow.
    evaluationCombo->setMinimumWidth(evaluationCombo->fontMetrics().horizontalAdvance(QStringLiteral("初二十二班05-06上学年操行评定"))
                            + 3 * evaluationCombo->fontMetrics().height());
    studentNumberBox = named(new QLineEdit(mainPanel), "Text1");
    studentNameBox = named(new QLineEdit(mainPanel), "Text2");
    // These boxes only display the current student; ShowStudentEvaluation fills them from
    // m_students.
    for (QLineEdit *box : {studentNumberBox, studentNameBox})
        box->setReadOnly(true);
    studentData = named(new DataControl(mainPanel), "Data3");
    studentData->setCaption(QStringLiteral("评定内容"));
    // The box limits typing to kEvaluationLength, and SaveEvaluation checks the length again
    // before writing.
    evaluationBox = named(new LimitedTextBox(kEvaluationLength, mainPanel), "Text3");
    evaluationBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    saveButton = named(new QPushButton(QStringLiteral("保存(&S)"), mainPanel), "Command6");
    createButton = named(new QPushButton(QStringLiteral("创建评定(&H)"), mainPanel), "Command4");
    signInButton = named(new QPushButton(mainPanel), "Command10");
    printButton = named(new QPushButton(QStringLiteral("打印(&P)"), mainPanel), "Command2");
    openPhrasesButton = named(new QPushButton(QStringLiteral("打开模板(&T)"), mainPanel), "Command7");
    closeButton = named(new QPushButton(QStringLiteral("关闭(&C)"), mainPanel), "cmdClose");

    gridHeading = named(new QLabel(kHeading, this), "Label3");
    gridHeading->setAlignment(Qt::AlignCenter);
    gridHeading->setFont(cjkFont(QStringLiteral("黑体"), 12, true));

    studentGrid = named(new FlexGrid(this), "Grid1");
    // The grid starts with only its fixed header row; setStudentHeader returns it to this state.
    studentGrid->setRows(1);
    studentGrid->setFixedRows(1);

    creationPanel = named(new QFrame(this), "creationPanel");
    creationPanel->setFrameShape(QFrame::StyledPanel);
    newEvaluationBox = named(new QLineEdit(creationPanel), "Text5");
    newEvaluationBox->setReadOnly(true);
    newColumnBox = named(new QLineEdit(creationPanel), "Text6");
    // The raw column name stays hidden and only the display name is shown; CreateEvaluationColumn
    // reads the column from m_draft, not from this box.
    newColumnBox->hide();
    confirmCreateButton = named(new QPushButton(QStringLiteral("创建评定(&M)"), creationPanel), "Command1");
    cancelCreateButton = named(new QPushButton(QStringLiteral("取消创建(&X)"), creationPanel), "Command5");

    // The phrase panel locks the rest of the window while a phrase is added or edited.
    phrasesFrame = new PhrasePanel([this]() -> db::Connection & { return connection(); }, {mainPanel, signInButton, confirmCreateButton, printButton}, this);
    closePhrasesButton = named(new QPushButton(QStringLiteral("关闭模板(&T)"), this), "Command3");

    // Selection and editing on the left.
    QGridLayout *choices = captionedGrid(mainPanel, {{QStringLiteral("选择年级组:"), gradeGroupCombo},
                                                  {QStringLiteral("选择  班级:"), classCombo},
                                                  {QStringLiteral("原有的操行评定:"), evaluationCombo},
                                                  {QStringLiteral("学号"), studentNumberBox},
                                                  {QStringLiteral("姓名"), studentNameBox}});
    choices->setColumnStretch(1, 1);
    auto *buttons = new QGridLayout;
    buttons->addWidget(saveButton, 0, 0);
    buttons->addWidget(createButton, 0, 1);
    buttons->addWidget(signInButton, 1, 0, 1, 2);
    buttons->addWidget(printButton, 2, 0);
    buttons->addWidget(openPhrasesButton, 2, 1);
    buttons->addWidget(closeButton, 3, 0, 1, 2);
    auto *left = new QVBoxLayout(mainPanel);
    left->setContentsMargins(0, 0, 0, 0);
    left->addLayout(choices);
    left->addWidget(studentData);
    left->addWidget(new QLabel(QStringLiteral("（用此移动学生名单）"), mainPanel), 0, Qt::AlignCenter);
    left->addWidget(new QLabel(QStringLiteral("  评 定 内 容"), mainPanel));
    left->addWidget(evaluationBox, 1);
    left->addLayout(buttons);

    // The student grid, or a panel over it, on the right.
    auto *creation = new QVBoxLayout(creationPanel);
    creation->addWidget(new QLabel(QStringLiteral("您可以创建新评定了"), creationPanel));
    creation->addWidget(new QLabel(QStringLiteral("新评定的名称是："), creationPanel));
    creation->addWidget(newEvaluationBox);
    creation->addWidget(newColumnBox);
    creation->addLayout(buttonRow({confirmCreateButton, cancelCreateButton}));
    creation->addStretch();
    // The stack holds the grid, the creation panel and the phrase page in that order; showPanels
    // chooses which one is current.
    m_phrasePage = new QWidget(this);
    auto *phrase = new QVBoxLayout(m_phrasePage);
    phrase->setContentsMargins(0, 0, 0, 0);
    phrase->addWidget(phrasesFrame, 1);
    phrase->addWidget(closePhrasesButton, 0, Qt::AlignRight);
    m_lower = new QStackedWidget(this);
    m_lower->addWidget(studentGrid);
    m_lower->addWidget(creationPanel);
    m_lower->addWidget(m_phrasePage);

    auto *body = new QHBoxLayout;
    body->addWidget(mainPanel);
    body->addWidget(m_lower, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gridHeading);
    layout->addLayout(body, 1);

    // The context drives the grade group and class combos and the sign-in toggle, and it calls
    // settleEvaluation through the leave check before the class or grade group changes.
    m_context = new ClassContext({.gradeGroup = gradeGroupCombo,
                                  .klass = classCombo,
                                  .toggle = signInButton,
                                  .editors = {phrasesFrame, createButton},
                                  .checks = ClassContext::Checks::Conduct},
                                 *this, this);
    m_context->setLeaveCheck([this] { return settleEvaluation(); });
    // The phrase editor follows the same sign-in toggle as the rest of the window.
    phrasesFrame->editor()->setSignIn(m_context->toggle());
    ReportDataError(*studentData, this);
    connect(m_context, &ClassContext::classChosen, this, &ConductWindow::classChosen);
    connect(evaluationCombo, &QComboBox::activated, this, &ConductWindow::evaluationChosen);
    // Validate fires before the navigator moves; cancelling the save question keeps the navigator
    // on the current student.
    connect(studentData, &DataControl::Validate, this, [this](int, int *) {
        if (!settleEvaluation())
            studentData->cancelMove();
    });
    // After a move the new student's number, name and text are shown.
    connect(studentData, &DataControl::Reposition, this, &ConductWindow::ShowStudentEvaluation);
    connect(createButton, &QPushButton::clicked, this, &ConductWindow::ProposeEvaluationColumn);
    // Cancelling only hides the panel; m_draft keeps the proposal until the next
    // ProposeEvaluationColumn.
    connect(cancelCreateButton, &QPushButton::clicked, this, [this] {
        m_creationShown = false;
        showPanels();
    });
    connect(confirmCreateButton, &QPushButton::clicked, this, &ConductWindow::CreateEvaluationColumn);
    connect(saveButton, &QPushButton::clicked, this, &ConductWindow::SaveEvaluation);
    connect(phrasesFrame, &PhrasePanel::phraseClicked, this, &ConductWindow::AppendPhrase);
    connect(printButton, &QPushButton::clicked, this, &ConductWindow::PrintEvaluations);
    connect(openPhrasesButton, &QPushButton::clicked, this, &ConductWindow::OpenPhrasePanel);
    connect(closePhrasesButton, &QPushButton::clicked, this, &ConductWindow::ClosePhrasePanel);
    connect(closeButton, &QPushButton::clicked, this, [this] { CloseWindow(this); });
}

void ConductWindow::Form_Load()
{
    SetWindowSize(this, 8130, 6389);
    CentreOnMainWindow(this, host().hostWidget(), 600);
    // The context is loaded first, then the grid is reset to the bare student header and the grid
    // page is shown.
    m_context->load();
    setStudentHeader();
    showPanels();
    // The hidden panel lists 学习方面.
    phrasesFrame->selectCategory(1);
}

bool ConductWindow::mayClose()
{
    // The phrase editor is settled first; if the user cancels there, && skips the evaluation
    // question.
    return phrasesFrame->editor()->settle() && settleEvaluation();
}

bool ConductWindow::hasUnsavedEvaluation() const
{
    // m_shownText is read back from the box whenever a student is shown, and it is set to the
    // saved text after a save, so only edits by the user make the two differ.
    return boxText(evaluationBox) != m_shownText;
}

bool ConductWindow::settleEvaluation()
{
    if (!hasUnsavedEvaluation())
        return true;
    // With a student shown, the question is prefixed with the student's name and 的; with none
    // shown, there is no prefix.
    const QString question = (m_shownName.isEmpty() ? QString() : m_shownName + QStringLiteral("的"))
                             + QStringLiteral("评定内容还没有保存，要先保存吗?");
    // On Cancel, or when the save fails, the box keeps its text. On No, the next line brings back
    // the shown text. On Yes, m_shownText already equals the saved text, so restoring it changes
    // nothing.
    if (!settleUnsavedChanges(this, question, [this] { return SaveEvaluation(); }))
        return false;
    setBoxText(evaluationBox, m_shownText);
    return true;
}

bool ConductWindow::isCreationPanelShown() const
{
    return m_lower->currentWidget() == creationPanel;
}

bool ConductWindow::isPhrasePanelShown() const
{
    return m_lower->currentWidget() == m_phrasePage;
}

void ConductWindow::showPanels()
{
    // When both flags are set, the creation panel takes precedence over the phrase page.
    m_lower->setCurrentWidget(m_creationShown ? static_cast<QWidget *>(creationPanel)
                              : m_phraseShown ? m_phrasePage
                                              : static_cast<QWidget *>(studentGrid));
    // The close button belongs to the phrase page and is hidden whenever the page is not shown.
    closePhrasesButton->setVisible(m_phraseShown);
}

void ConductWindow::setStudentHeader()
{
    // Dropping back to one row removes every student row before the header format is set.
    studentGrid->setRows(1);
    studentGrid->setFormatString(kStudentHeader);
}

void ConductWindow::forgetChoiceResults()
{
    // With m_students emptied, currentStudent returns -1, so the closing ShowStudentEvaluation
    // clears both boxes and m_shownText.
    evaluationCombo->clear();
    m_columns.clear();
    m_column = -1;
    m_students.clear();
    studentData->Close();
    gridHeading->setText(kHeading);
    setStudentHeader();
    ShowStudentEvaluation();
}

void ConductWindow::classChosen()
{
    // ShowStudentEvaluation runs after the reload so the boxes reflect the new navigator position.
    reloadClass();
    ShowStudentEvaluation();
}

void ConductWindow::reloadClass()
{
    // loadStudents must run first, because the grid and the evaluation list are built from the
    // m_students and m_columns it fills.
    loadStudents();
    setStudentHeader();
    LoadClassGrid();
    ListEvaluationColumns();
}

// The class's students go into the navigator studentData, which the user moves through.
QVector<QVector<QVariant>> ConductWindow::openClassMembers()
{
    const school::ClassIdentity &identity = m_context->identity();
    const school::Statement members = school::classMembersQuery(identity.sectionTable, identity.classCode, {});
    studentData->setDatabaseName(databasePath());
    // When no valid query is built, the navigator is closed and no rows come back, so the class is
    // shown with no students.
    if (!members.isValid()) {
        studentData->Close();
        return {};
    }
    studentData->setRecordSource(members.sql, members.params);
    // A failed Refresh also returns no rows.
    return studentData->Refresh() ? studentData->rows() : QVector<QVector<QVariant>>{};
}

void ConductWindow::loadStudents()
{
    m_students.clear();
    evaluationCombo->clear();
    m_columns.clear();
    const QVector<QVector<QVariant>> rows = openClassMembers();
    // Missing fields give an index of -1; QVector::value(-1) then returns an empty QVariant, so
    // such a field reads as 0 or an empty string.
    const QStringList fields = studentData->hasRecordset() ? studentData->FieldNames() : QStringList();
    const int id = fields.indexOf(QStringLiteral("ID"));
    const int number = fields.indexOf(QStringLiteral("学籍号"));
    const int name = fields.indexOf(QStringLiteral("姓名"));
    const int sex = fields.indexOf(QStringLiteral("性别"));
    const int nation = fields.indexOf(QStringLiteral("民族"));
    // Only the field names that classEvaluationColumns accepts for this class code become
    // evaluations.
    const QStringList evaluations = classEvaluationColumns(fields, m_context->identity().classCode);
    for (const QVector<QVariant> &r : rows) {
        Student s;
        s.id = r.value(id).toLongLong();
        s.number = r.value(number).toString();
        s.name = r.value(name).toString();
        s.sex = r.value(sex).toString();
        s.nation = r.value(nation).toString();
        for (const QString &column : evaluations)
            s.texts.insert(column, r.value(fields.indexOf(column)).toString());
        m_students << s;
    }
    // m_columns keeps this order, which is also the order of evaluationCombo's items and of
    // m_column's positions.
    m_columns = evaluations;
}

void ConductWindow::fillStudentRows()
{
    // One header row plus one row per student: 30 students give 31 rows.
    studentGrid->setRows(1 + int(m_students.size()));
    const QString code = m_context->identity().classCode;
    for (int i = 0; i < m_students.size(); ++i) {
        studentGrid->setTextMatrix(i + 1, 0, QString::number(i + 1));
        // The student number is shown in the form school::shownId builds from it and the class
        // code.
        studentGrid->setTextMatrix(i + 1, 1, school::shownId(code, m_students[i].number));
        studentGrid->setTextMatrix(i + 1, 2, m_students[i].name);
    }
}

void ConductWindow::LoadClassGrid()
{
    fillStudentRows();
    for (int i = 0; i < m_students.size(); ++i) {
        // Sex and nation go under the fourth and fifth columns of the student header.
        studentGrid->setTextMatrix(i + 1, 3, m_students[i].sex);
        studentGrid->setTextMatrix(i + 1, 4, m_students[i].nation);
    }
}

void ConductWindow::ListEvaluationColumns()
{
    // With no current item, nothing is chosen, and chosenColumn returns empty until the user picks
    // an entry.
    m_column = -1;
    evaluationCombo->clear();
    for (const QString &column : m_columns)
        evaluationCombo->addItem(evaluationDisplayName(column, m_context->gradeGroup(), m_context->className()));
    evaluationCombo->setCurrentIndex(-1);
}

QString ConductWindow::chosenColumn() const
{
    // An empty result means no evaluation is chosen; save, print and grid loading all stop on it.
    return m_column >= 0 && m_column < m_columns.size() ? m_columns[m_column] : QString();
}

int ConductWindow::currentStudent() const
{
    // The navigator position is used as an index into m_students, because both come from the same
    // rows in the same order; a position outside that range gives -1.
    const int k = studentData->AbsolutePosition();
    return k >= 0 && k < m_students.size() ? k : -1;
}

void ConductWindow::evaluationChosen()
{
    const int index = evaluationCombo->currentIndex();
    // Without this, an empty combo (current index -1) would go on to settle and reset m_column.
    if (index < 0)
        return;
    if (!settleEvaluation()) {
        // Cancelling restores the previous choice, which is -1 when there was none.
        evaluationCombo->setCurrentIndex(m_column);
        return;
    }
    // m_column changes only after the old text has been settled.
    m_column = index;
    gridHeading->setText(evaluationCombo->currentText());
    LoadEvaluationGrid();
    studentData->MoveFirst();
    ShowStudentEvaluation();
}

void ConductWindow::LoadEvaluationGrid()
{
    const QString column = chosenColumn();
    // With no evaluation or no students, the grid keeps its current header and rows.
    if (column.isEmpty() || m_students.isEmpty())
        return;
    studentGrid->setFormatString(kEvaluationHeader);
    fillStudentRows();
    for (int i = 0; i < m_students.size(); ++i)
        studentGrid->setTextMatrix(i + 1, 3, m_students[i].texts.value(column));
}

void ConductWindow::ShowStudentEvaluation()
{
    ShowRecordPosition(*studentData, PositionText::Students);
    const int k = currentStudent();
    studentNumberBox->setText(k >= 0 ? m_students[k].number : QString());
    m_shownName = k >= 0 ? m_students[k].name : QString();
    studentNameBox->setText(m_shownName);
    const QString column = chosenColumn();
    // The text is set before m_shownText is read back from the box, so the comparison in
    // hasUnsavedEvaluation uses whatever the box actually holds.
    setBoxText(evaluationBox, k >= 0 && !column.isEmpty() ? m_students[k].texts.value(column) : QString());
    m_shownText = boxText(evaluationBox);
}

void ConductWindow::ProposeEvaluationColumn()
{
    // The draft is built from today's date, the grade group and the class name; nothing is written
    // until the creation is confirmed.
    m_draft = proposeEvaluation(session().today(), m_context->gradeGroup(), m_context->className());
    newColumnBox->setText(m_draft.column);
    newEvaluationBox->setText(m_draft.displayName);
    m_creationShown = true;
    showPanels();
}

void ConductWindow::CreateEvaluationColumn()
{
    if (!m_context->hasClass()) {
        showNotice(this, QStringLiteral("请至少选择一个班级。"), kTitleHint);
        return;
    }
    // The shown text is settled first, because the reload at the end replaces it.
    if (!settleEvaluation())
        return;
    const QString table = m_context->identity().sectionTable;
    const QString column = m_draft.column;
    const QString teacher = m_context->headTeacher();
    const QString duplicate = QStringLiteral("尊敬的") + school::withTeacherTitle(teacher) + QStringLiteral(",您要添加的评定（") + m_draft.displayName
                              + QStringLiteral("）\r已经存在了,直接进行评定即可。");
    // The window's own record set lets go of the table while its columns change.
    studentData->Close();
    // The duplicate check and the yes/no question both run inside the saveWith callback; declining
    // sets ok with no error, so nothing is reported.
    const CreateEvaluationOutcome r = db::saveWith<CreateEvaluationOutcome>(connection(), [&](db::Connection &c) {
        CreateEvaluationOutcome asked;
        // sameHalfYear compares the table's current columns with the draft column to decide
        // whether the evaluation already exists.
        asked.existing = sameHalfYear(db::tableColumns(c, table), column);
        if (asked.existing)
            return asked;
        if (!askYesNo(this,
                      QStringLiteral("尊敬的") + school::withTeacherTitle(teacher) + QStringLiteral(",您要添加\r（") + m_draft.displayName
                          + QStringLiteral("）吗?"),
                      kTitleHintDots)) {
            asked.ok = true;   // declined: nothing created, nothing to report
            return asked;
        }
        return createEvaluationColumn(c, table, column);
    });
    if (r.existing)
        showNotice(this, duplicate);
    else if (!r.ok)
        reportSaveFailure(this, QStringLiteral("评定没有创建："), r.error, kTitleHint);
    // The class is reloaded in every outcome, because studentData was closed above.
    reloadClass();
    if (!m_students.isEmpty() && evaluationCombo->count() > 0) {
        // The last listed evaluation is chosen. The text was settled earlier, so evaluationChosen
        // asks nothing here.
        evaluationCombo->setCurrentIndex(evaluationCombo->count() - 1);
        evaluationChosen();
    } else {
        ShowStudentEvaluation();
    }
    m_creationShown = false;
    showPanels();
}

bool ConductWindow::SaveEvaluation()
{
    // Saving requires sign-in; a refusal returns false, so settleEvaluation's Yes keeps the text.
    if (!m_context->isSignedIn()) {
        showNotice(this, QStringLiteral("如果您是班主任，请先登陆，然后再做相应的工作。"), kTitleHint);
        return false;
    }
    const int k = currentStudent();
    // Both a shown name and a valid navigator position are needed to know which student receives
    // the text.
    if (m_shownName.isEmpty() || k < 0) {
        showNotice(this, QStringLiteral("请移动学生名单，否则不知把您的评定内容记录给哪个学生。"), kTitleHint);
        return false;
    }
    const QString column = chosenColumn();
    if (column.isEmpty()) {
        showNotice(this, QStringLiteral("请选择原有评定或创建新评定，否则不知记录在那次评定上。"), kTitleHint);
        return false;
    }
    const QString text = boxText(evaluationBox);
    // Text longer than kEvaluationLength is refused, and the message gives its length.
    if (text.size() > kEvaluationLength) {
        showNotice(this, evaluationTooLongMessage(int(text.size())), kTitleHint);
        return false;
    }
    const school::ClassIdentity &identity = m_context->identity();
    const db::SaveOutcome r = db::saveWith<db::SaveOutcome>(connection(), [&](db::Connection &c) {
        // The student's id, name and previously stored text go along with the new text.
        return saveEvaluation(c, identity.sectionTable, identity.classCode, column, {m_students[k].id, m_students[k].name, m_students[k].texts.value(column)},
                              text);
    });
    if (!r.ok) {
        reportSaveFailure(this, QStringLiteral("评定没有保存："), r.error, kTitleHint);
        return false;
    }
    // The cache, m_shownText and the grid are updated only after a successful write, so
    // hasUnsavedEvaluation and printing match what was stored.
    m_students[k].texts.insert(column, text);
    m_shownText = text;
    studentGrid->setTextMatrix(k + 1, 3, text);   // the grid lists m_students in order
    return true;
}

void ConductWindow::AppendPhrase(const QString &phrase)
{
    // Phrases are always appended at the end, whatever the cursor position, and the box then
    // differs from m_shownText.
    evaluationBox->moveCursor(QTextCursor::End);
    evaluationBox->insertPlainText(phrase);
}

void ConductWindow::PrintEvaluations()
{
    const QString column = chosenColumn();
    if (column.isEmpty() || m_students.isEmpty())
        return;
    // Every printed entry starts with the grade prefix and class name.
    const QString heading = gradePrefix(m_context->gradeGroup()) + m_context->className();
    QString wenben;
    for (const Student &s : m_students) {
        const QString text = s.texts.value(column);
        // Students with no text for this evaluation are left out; each kept entry is a heading
        // line ending in the name and 操行评定, then the text.
        if (!text.isEmpty())
            wenben += heading + s.name + QStringLiteral("操行评定") + kLineEnd + text + kLineEnd;
    }
    host().handToPrintPage(wenben);
}

void ConductWindow::OpenPhrasePanel()
{
    m_phraseShown = true;
    showPanels();
    // Opening from the button shows category 0; Form_Load had left category 1 selected.
    phrasesFrame->selectCategory(0);
}

void ConductWindow::ClosePhrasePanel()
{
    // Hiding the panel ends an add or edit, so the rest of the window is usable again.
    if (!phrasesFrame->editor()->settle())
        return;
    // The flag is cleared only after the editor settles, so a cancelled question keeps the page
    // open.
    m_phraseShown = false;
    showPanels();
}

} // namespace tessaly
