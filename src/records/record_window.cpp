/*
 * One class serves both record windows, told apart by the Texts it is given: kind, captions, sizes
 * and messages. A ClassContext drives the grade group, class, head-teacher and sign-in choices. A
 * TwoModeEditor owns add, edit, update, refresh and delete on the record box, and calls back
 * through the steps set here: chosenRow gives the current record, prepareRecord runs before an
 * add, editorLeft reloads afterwards. m_listed mirrors recordList row for row, so a list index is
 * also an index into m_listed.
 */
#include "records/record_window.h"
#include "school/office_reads.h"

#include "kit/save_report.h"
#include "kit/text_box.h"
#include "kit/window_names.h"
#include "kit/window_steps.h"
#include "db/database.h"
#include "widgets/fonts.h"
#include "widgets/messages.h"
#include "records/record_lists.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly {

using namespace records;

namespace {

// Record box texts here join their lines with CR LF.
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

RecordWindow::RecordWindow(WindowHost &host, QWidget *parent, const Texts &texts)
    : QWidget(parent), FormWindow(host), m_texts(texts)
{
    setObjectName(QString::fromUtf16(texts.name));
    setWindowTitle(texts.caption);

    choiceFrame = named(new QGroupBox(this), "Frame1");
    gradeGroupCombo = named(new QComboBox(choiceFrame), "Combo1");
    classCombo = named(new QComboBox(choiceFrame), "Combo2");
    personCombo = named(new QComboBox(choiceFrame), "Combo3");
    for (QComboBox *box : {gradeGroupCombo, classCombo, personCombo}) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);   // a typed text makes no choice
        fitDropDown(box);
    }
    // What each combo shows, chosen or typed, as its editor reports it: the print
    // and the daily window's messages say that text.
    connect(gradeGroupCombo->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &t) { m_shownGradeGroup = t; });
    connect(classCombo->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &t) { m_shownClass = t; });
    connect(personCombo->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &t) { m_shownPerson = t; });
    listCaption = named(new QLabel(texts.listHeading, choiceFrame), "lblLabels1");
    recordList = named(new QListWidget(choiceFrame), "List1");
    recordList->setSelectionMode(QAbstractItemView::SingleSelection);
    signInButton = named(new QPushButton(choiceFrame), "Command10");
    printButton = named(new QPushButton(QStringLiteral("打印(&P)"), choiceFrame), "Command2");
    closeButton = named(new QPushButton(QStringLiteral("关闭(&C)"), choiceFrame), "cmdClose");

    editorFrame = named(new QGroupBox(this), "Frame2");
    recordTitle = named(new QLabel(texts.recordLabel, editorFrame), "Label1");
    recordTitle->setWordWrap(true);
    recordBox = named(new QPlainTextEdit(editorFrame), "Text1");
    recordBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    addButton = named(new QPushButton(QStringLiteral("添加记录(&A)"), editorFrame), "CmdAdd");
    editButton = named(new QPushButton(QStringLiteral("修改记录(&E)"), editorFrame), "Cmdedit");
    deleteButton = named(new QPushButton(QStringLiteral("删除记录(&D)"), editorFrame), "cmdDelete");
    updateButton = named(new QPushButton(editorFrame), "cmdUpdate");
    refreshButton = named(new QPushButton(editorFrame), "cmdRefresh");
    // The editor frame starts disabled; it is also handed to ClassContext as one of its editors.
    editorFrame->setEnabled(false);

    headingLabel = named(new QLabel(texts.heading, this), "Label2");
    headingLabel->setAlignment(Qt::AlignCenter);
    headingLabel->setFont(cjkFont(QStringLiteral("黑体"), 12, true));
    usageNote = named(new QLabel(QStringLiteral("记录使用说明:") + texts.note, this), "Label4");
    usageNote->setWordWrap(true);

    auto *editorButtons = new QGridLayout;
    editorButtons->addWidget(addButton, 0, 0);
    editorButtons->addWidget(editButton, 0, 1);
    editorButtons->addWidget(deleteButton, 0, 2);
    editorButtons->addWidget(updateButton, 1, 0);
    editorButtons->addWidget(refreshButton, 1, 1);
    auto *left = new QVBoxLayout(editorFrame);
    left->addWidget(recordTitle);
    left->addWidget(recordBox, 1);
    left->addLayout(editorButtons);

    auto *choices = new QGridLayout;
    choices->addWidget(new QLabel(texts.gradeLabel, choiceFrame), 0, 0);
    choices->addWidget(gradeGroupCombo, 0, 1);
    choices->addWidget(new QLabel(texts.classLabel, choiceFrame), 1, 0);
    choices->addWidget(classCombo, 1, 1);
    choices->addWidget(new QLabel(texts.thirdLabel, choiceFrame), 2, 0);
    choices->addWidget(personCombo, 2, 1);
    choices->setColumnStretch(1, 1);
    auto *selectionButtons = new QHBoxLayout;
    selectionButtons->addWidget(printButton);
    selectionButtons->addWidget(closeButton);
    auto *right = new QVBoxLayout(choiceFrame);
    right->addLayout(choices);
    right->addWidget(listCaption);
    right->addWidget(recordList, 1);
    right->addWidget(signInButton);
    right->addLayout(selectionButtons);

    auto *body = new QHBoxLayout;
    body->addWidget(editorFrame, 3);
    body->addWidget(choiceFrame, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(headingLabel);
    layout->addLayout(body, 1);
    layout->addWidget(usageNote);

    // Only the daily window hands its third combo to the context as the head-teacher list; the
    // development window passes nullptr.
    m_context = new ClassContext({.gradeGroup = gradeGroupCombo,
                                  .klass = classCombo,
                                  .headTeachers = texts.kind == DocumentKind::DailyRecord ? personCombo : nullptr,
                                  .toggle = signInButton,
                                  .editors = {editorFrame},
                                  .checks = ClassContext::Checks::EitherClassOrTeacher},
                                 *this, this);

    // The connection is passed as a callable returning a reference, so each use reaches the
    // window's current connection. While adding or editing, the choice frame is locked.
    m_editor = new TwoModeEditor(
        [this]() -> db::Connection & { return connection(); },
        {.buttons = {addButton, editButton, updateButton, refreshButton, deleteButton},
         .editor = recordBox,
         .quoteLength = 20,
         .messages = {.editWithoutRow = QStringLiteral("请选择要修改的记录内容"),
                      .deleteWithoutRow = QStringLiteral("请选择要删除的记录"),
                      .emptyText = texts.emptyText,
                      .editWithoutChoice = QStringLiteral("没有选择要修改的记录，请从右侧选择记录内容。"),
                      .deleteWithoutChoice = QStringLiteral("没有选择要删除的记录，请从右侧选择记录内容。"),
                      .unsaved = QStringLiteral("记录内容还没有保存，要先保存吗?")},
         .locked = {choiceFrame}},
        this);
    m_editor->setSteps({
        .current = [this] { return chosenRow(); },
        .hasChoice = [this] { return !recordList->selectedItems().isEmpty(); },
        .mayAdd = [this] { return prepareRecord(); },
        // The one-record rule is checked again inside the insert's transaction.
        .newRow = [this](const QString &) -> std::optional<NewDocument> {
            // The test captures copies of the kind and name prepareRecord just set, so later
            // changes to the members do not alter it.
            return NewDocument{m_newKind, m_newName, [kind = m_newKind, name = m_newName](const QVector<Document> &rows) {
                                   return sameRecord(rows, kind, name);
                               }};
        },
        .reload = [this](const TwoModeEditor::Leave &how) { editorLeft(how); },
    });
    // The editor is given the context's sign-in toggle.
    m_editor->setSignIn(m_context->toggle());

    connect(m_context, &ClassContext::gradeGroupChosen, this, [this] {
        // The record title shows the chosen grade group before the window's own handling of the
        // choice runs.
        recordTitle->setText(m_context->gradeGroup());
        gradeGroupChosen();
    });
    connect(m_context, &ClassContext::classChosen, this, [this] { classChosen(); });
    // The status goes into the record box: never over a record being typed.
    connect(m_context, &ClassContext::signInShown, this, [this](bool signedIn, ClassContext::Shown when) {
        if (!m_editor->inMode())
            signInShown(signedIn, when);
    });
    connect(recordList, &QListWidget::itemSelectionChanged, this, &RecordWindow::recordChosen);
    // itemClicked is also connected because clicking a row that is already selected changes no
    // selection. The click then shows that record again, for example after a status text replaced
    // it.
    connect(recordList, &QListWidget::itemClicked, this, &RecordWindow::recordChosen);
    connect(printButton, &QPushButton::clicked, this, &RecordWindow::printClicked);
    connect(closeButton, &QPushButton::clicked, this, [this] { CloseWindow(this); });
}

void RecordWindow::Form_Load()
{
    // The window is sized from the Texts, then centred on the main window.
    SetWindowSize(this, m_texts.widthTwips, m_texts.heightTwips);
    CentreOnMainWindow(this, host().hostWidget(), 400);
    // A database that cannot be opened ends the opening; an unreachable
    // folder (a server that is off) offers the server connection first.
    {
        db::Connection &c = connection();
        if (!c.ok()) {
            // The error number is read before close(). Only a path-not-found failure offers the
            // connection dialog; any other failure simply ends the load.
            const bool unreachable = c.error().number == db::kErrPathNotFound;
            c.close();
            if (unreachable)
                host().showModal(kConnectionFailureDialog);
            // Returning here skips m_context->load(), so no choices or records are filled.
            return;
        }
    }
    m_context->load();
    // Until a record is chosen, the box shows the window's hint after a 提示： line.
    setBoxText(recordBox, QStringLiteral("提示：") + kCrLf + m_texts.hint);
}

bool RecordWindow::mayClose()
{
    return m_editor->settle();
}

void RecordWindow::forgetChoiceResults()
{
    // The list and m_listed are cleared together so they keep mirroring each other.
    m_listed.clear();
    recordList->clear();
    recordBox->clear();
    recordTitle->setText(m_texts.recordLabel);
}

std::optional<Document> RecordWindow::chosenRow() const
{
    const QList<QListWidgetItem *> chosen = recordList->selectedItems();
    // No selection, or more than one selected item, gives no row.
    if (chosen.size() != 1)
        return std::nullopt;
    const int k = recordList->row(chosen.first());
    // A list row with no matching m_listed entry also gives no row.
    return k >= 0 && k < m_listed.size() ? std::optional(m_listed[k]) : std::nullopt;
}

bool RecordWindow::classShown() const
{
    return m_context->classShown();
}

QString RecordWindow::classHeading() const
{
    // The heading is grade group + class name + bracketed actual name + the window's heading word
    // + "  班主任:" + head teacher.
    return m_context->gradeGroup() + m_context->className() + school::bracketedActualName(m_context->entry().actualName)
           + m_texts.classHeadingWord + QStringLiteral("  班主任:") + m_context->headTeacher();
}

void RecordWindow::loadRecords()
{
    m_listed.clear();
    recordList->clear();
    // Without a class the list stays empty, but listFilled still runs.
    if (m_context->hasClass()) {
        recordTitle->setText(classHeading());
        if (const auto rows = readDocuments(connection(), m_texts.kind, m_context->identity().classCode))
            m_listed = listedRecords(*rows, m_context->gradeGroup(), listedSubject());
        else
            reportReadFailure(this, connection().error());
        for (const Document &d : m_listed)
            recordList->addItem(d.displayName);
        // After filling, no row is current, so the box changes only when the user chooses a
        // record.
        recordList->setCurrentRow(-1);
    }
    listFilled();
}

void RecordWindow::recordChosen()
{
    const std::optional<Document> row = chosenRow();
    // Without exactly one valid chosen row, the box and title are left as they are.
    if (!row)
        return;
    setBoxText(recordBox, row->text);
    recordTitle->setText(row->displayName + m_texts.shownWord + m_context->headTeacher());
}

void RecordWindow::chooseRow(std::optional<qint64> id)
{
    // An empty id skips the loop. An id not found among the listed rows falls through and clears
    // the selection.
    for (int k = 0; id && k < m_listed.size(); ++k) {
        if (m_listed[k].id == *id) {
            recordList->setCurrentRow(k);
            // recordChosen is called directly because setCurrentRow on a row that is already
            // selected emits no selection change.
            recordChosen();
            return;
        }
    }
    recordList->clearSelection();
}

void RecordWindow::showStatus(const QString &state, const QString &line)
{
    // The status reads as 班主任(head teacher) followed by the state, then CR LF, then the given
    // line.
    setBoxText(recordBox, QStringLiteral("班主任(") + m_context->headTeacher() + QLatin1Char(')') + state + kCrLf + line);
}

bool RecordWindow::prepareRecord()
{
    if (addRefused())
        return false;
    const QString code = m_context->identity().classCode;
    // The kind code is derived from the class code: a development code for development records, a
    // daily code otherwise.
    m_newKind = m_texts.kind == DocumentKind::DevelopmentRecord ? developmentRecordKind(code) : dailyRecordKind(code);
    // The name combines today's date parts, the grade group and the subject, which makes one
    // record per subject per day.
    m_newName = recordName(dateParts(session().today()), m_context->gradeGroup(), newRecordSubject());
    // The duplicate test reads the class's rows as they are stored now.
    const auto rows = readDocuments(connection(), m_texts.kind, code);
    if (!rows) {
        reportReadFailure(this, connection().error());
        return false;
    }
    // A duplicate refuses the add and selects the stored row, so the user sees the record that
    // already exists.
    if (const std::optional<Document> same = sameRecord(*rows, m_newKind, m_newName)) {
        showDuplicate(m_newName);
        chooseRow(same->id);
        return false;
    }
    // If the user declines the confirmation, the add is dropped and the editor is not entered.
    if (!confirmAdd(m_newName))
        return false;
    recordTitle->setText(m_newName + m_texts.addingWord + m_context->headTeacher());
    return true;
}

void RecordWindow::editorLeft(const TwoModeEditor::Leave &how)
{
    // The list is always reloaded first, so any row selected afterwards comes from the current
    // table.
    loadRecords();
    // After a delete, or an add that was not saved, there is no row to show, so the box is
    // emptied.
    if (how.removed || (how.mode == TwoModeEditor::Mode::Adding && !how.saved)) {
        recordBox->clear();
        return;
    }
    // An absent or unlisted row id clears the selection.
    chooseRow(how.row);
    // The row being edited is gone (deleted elsewhere): nothing of it stays shown.
    if (how.mode == TwoModeEditor::Mode::Editing && !chosenRow())
        recordBox->clear();
}

void RecordWindow::printClicked()
{
    // Prints the combo texts as shown, which may be typed rather than chosen, together with the
    // box text as it stands.
    host().handToPrintPage(classPrintText(m_shownGradeGroup, m_shownClass, m_texts.printTitle,
                                          printedHeadTeacher(), boxText(recordBox)));
}

} // namespace tessaly
