/*
 * Builds and runs the register window: class choice, head-teacher sign-in, the register grid with
 * its cell editor, the edit buttons, and three panels under the grid for class transfer, import
 * settings and the import report. The window keeps no register data of its own. m_sheet owns the
 * rows; each change is made on the sheet first and then copied to the grid, where grid row i + 1
 * shows sheet row i below the single header row. Saves go through writeRegister, which lets the
 * sheet apply the outcome before the grid is patched or refilled. m_openPanel records the open
 * panel, and while one is set, class choice, the edit buttons and cell editing are off.
 */
#include "register/register_window.h"
#include "school/office_reads.h"
#include "school/vanished_students.h"

#include "kit/form_layout.h"
#include "kit/save_report.h"
#include "kit/window_steps.h"
#include "kit/database_unavailable.h"
#include "widgets/flex_grid.h"
#include "widgets/messages.h"
#include "widgets/units.h"
#include "kit/cell_editor.h"
#include "kit/frame_pacer.h"
#include "kit/workbook_export.h"
#include "workbook/export_workbook.h"
#include "workbook/import_workbook.h"
#include "register/register_export.h"
#include "register/register_grid.h"
#include "register/register_save.h"
#include "kit/sign_in_toggle.h"
#include "kit/unsaved_changes.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaly {

namespace {

const QString kWindowCaption = QStringLiteral("学生学籍管理");
const QString kTitle = QStringLiteral("学  籍  管  理");
const QString kStartStatus = QStringLiteral("提示：请班主任选择年级组、班级，并且登陆后，才有权管理本班学籍。");
const QString kChosenSignedOutCaption = QStringLiteral("请班主任 登陆(&K)");
const QString kDeleteHint =
    QStringLiteral("如果你真的要删除学生学籍，请先点击表格内的学生姓名，然后再点击<删除学生>按钮。");
const QString kTransferNote = QStringLiteral(
    "说明: 学籍管理可通过删除与添加的方式改变，但这样学生以前的数据(学籍与成绩)就会丢失，通过这种方式管理学籍，"
    "班主任就可获得转班学生的以前情况。这种功能在分班时很有用。    （注：为保数据安全，本程序只设计导入，无导出功能）");

const QString kNoWorkbook = QStringLiteral("请先点击<浏览>打开含有本班学生资料的Excel文件，再选择学生资料所在的表。");

// Item data of the transfer lists.
constexpr int kRoleId = Qt::UserRole;
constexpr int kRoleSourceCode = Qt::UserRole + 1;
constexpr int kRoleText = Qt::UserRole + 2;

} // namespace

RegisterWindow::RegisterWindow(WindowHost &host, QWidget *parent) : QWidget(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("学籍管理"));
    setWindowTitle(kWindowCaption);
    buildControls();

    // The account is read through a lambda, so it reflects whichever class is chosen when the
    // toggle asks for it.
    m_toggle = new SignInToggle(SignInToggle::Kind::HeadTeacher, m_signInButton, m_host, databasePath(), this);
    m_toggle->setAccount([this] {
        const ClassEntry e = chosenClass();
        return Account{e.headTeacher, e.password, e.id};
    });
    connect(m_toggle, &SignInToggle::stateShown, this, &RegisterWindow::showSignInState);

    // The editor checks headTeacherSignedIn, so cells are editable only for the chosen class's own
    // head teacher and only while no panel is open.
    m_editor = new CellEditor(m_registerGrid, reg::registerCellEditorConfig([this] { return headTeacherSignedIn(); }));
    // After the editor's own handler: a click that opened the editor makes its
    // row the one a deletion acts on.
    connect(m_registerGrid, &FlexGrid::Click, this, [this] {
        if (m_editor->isOpen())
            m_editRowValid = true;
    });
    connect(m_editor, &CellEditor::cellWritten, this, &RegisterWindow::rowEdited);


    connect(m_gradeGroupCombo, &QComboBox::activated, this, &RegisterWindow::gradeGroupChosen);
    connect(m_classCombo, &QComboBox::activated, this, &RegisterWindow::classChosen);
    // ClassChoice fills and tracks both combos; the activated handlers above pass the user's picks
    // to it.
    m_choice = std::make_unique<ClassChoice>(
        ClassChoice::Steps{.gradeGroup = m_gradeGroupCombo, .klass = m_classCombo, .classes = ClassVariant::Full}, *this, this);
    m_toggle->setChoices(m_choice->toggleChoices());
    connect(m_sourceClassCombo, &QComboBox::activated, this, &RegisterWindow::sourceClassChosen);
    connect(m_addStudentButton, &QPushButton::clicked, this, &RegisterWindow::addStudentClicked);
    connect(m_deleteStudentButton, &QPushButton::clicked, this, &RegisterWindow::deleteStudentClicked);
    connect(m_saveButton, &QPushButton::clicked, this, &RegisterWindow::saveClicked);
    connect(m_transferButton, &QPushButton::clicked, this, &RegisterWindow::transferClicked);
    connect(m_queueStudentButton, &QPushButton::clicked, this, &RegisterWindow::queueStudentClicked);
    connect(m_saveTransferButton, &QPushButton::clicked, this, &RegisterWindow::saveTransferClicked);
    connect(m_closeTransferButton, &QPushButton::clicked, this, &RegisterWindow::closeTransferClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &RegisterWindow::closeClicked);
    connect(m_importButton, &QPushButton::clicked, this, &RegisterWindow::importClicked);
    connect(m_importFrame, &RegisterImportPanel::cancelAsked, this, &RegisterWindow::cancelImportClicked);
    connect(m_importFrame, &RegisterImportPanel::startAsked, this, &RegisterWindow::startImportClicked);
    connect(m_closeReportButton, &QPushButton::clicked, this, &RegisterWindow::closeReportClicked);
    connect(m_exportButton, &QPushButton::clicked, this, &RegisterWindow::exportClicked);

    // No class is chosen yet, so the edit frame starts disabled.
    updateEditButtons();
}

RegisterWindow::~RegisterWindow() = default;

QSize RegisterWindow::sizeHint() const
{
    return {1000, 620};
}

void RegisterWindow::buildControls()
{
    m_titleLabel = named(new QLabel(kTitle, this), "Label4");
    m_titleLabel->setFont(windowTitleFont(m_titleLabel->font()));
    m_titleLabel->setAlignment(Qt::AlignCenter);

    // Class choice.
    m_choiceFrame = named(new QGroupBox(QStringLiteral("选择班级"), this), "Frame2");
    m_gradeGroupCombo = named(new QComboBox(m_choiceFrame), "Combo1");
    m_classCombo = named(new QComboBox(m_choiceFrame), "Combo2");
    auto *operationsLabel = named(new QLabel(QStringLiteral("操作选择"), m_choiceFrame), "Label6");
    operationsLabel->setAlignment(Qt::AlignCenter);
    auto *choice = new QVBoxLayout(m_choiceFrame);
    choice->addWidget(new QLabel(QStringLiteral("选择年级组:"), m_choiceFrame));
    choice->addWidget(m_gradeGroupCombo);
    choice->addWidget(new QLabel(QStringLiteral("选择班级:"), m_choiceFrame));
    choice->addWidget(m_classCombo);
    choice->addSpacing(6);
    choice->addWidget(operationsLabel);

    m_signInButton = named(new QPushButton(QString(), this), "Command10");

    // Edit buttons.
    m_editFrame = named(new QGroupBox(this), "Frame1");
    m_transferButton = named(new QPushButton(QStringLiteral("学生转班(&I)"), m_editFrame), "Command1");
    m_importButton = named(new QPushButton(QStringLiteral("导入数据(&I)"), m_editFrame), "Command11");
    m_addStudentButton = named(new QPushButton(QStringLiteral("添加学生(&A)"), m_editFrame), "Command7");
    m_deleteStudentButton = named(new QPushButton(QStringLiteral("删除学生(&D)"), m_editFrame), "Command6");
    m_saveButton = named(new QPushButton(QStringLiteral("保存修改(&S)"), m_editFrame), "Command4");
    auto *edit = new QVBoxLayout(m_editFrame);
    for (QPushButton *b : {m_transferButton, m_importButton, m_addStudentButton, m_deleteStudentButton, m_saveButton})
        edit->addWidget(b);

    m_exportButton = named(new QPushButton(QStringLiteral("导出数据或打印(&P)"), this), "Command12");
    m_closeButton = named(new QPushButton(QStringLiteral("关闭窗体(&C)"), this), "cmdClose");

    // The register grid.
    m_registerGrid = named(new FlexGrid(this), "Grid1");
    m_registerGrid->setRows(1);
    m_registerGrid->setFixedRows(1);
    m_registerGrid->setFixedCols(2);
    m_registerGrid->setFormatString(reg::kRegisterGridFormat);
    // The widths from the format string are kept so that clearGrid and showSavedRows can restore
    // them before widening to fit new text.
    for (int c = 0; c < reg::kRegisterGridCols; ++c)
        m_formatWidths << m_registerGrid->ColWidth(c);

    // Class-transfer panel.
    m_transferFrame = named(new QGroupBox(QStringLiteral("=====学生转班操作====="), this), "Frame3");
    m_transferFrame->setAlignment(Qt::AlignHCenter);
    m_sourceClassCombo = named(new QComboBox(m_transferFrame), "Combo3");
    fitDropDown(m_sourceClassCombo);
    m_sourceStudentList = named(new QListWidget(m_transferFrame), "List1");
    m_transferQueueList = named(new QListWidget(m_transferFrame), "List2");
    // Room for a handful of names; the grid above keeps the rest of the height.
    for (QListWidget *list : {m_sourceStudentList, m_transferQueueList})
        list->setFixedHeight(list->fontMetrics().height() * 6);
    m_queueStudentButton = named(new QPushButton(QStringLiteral("导入>"), m_transferFrame), "Command16");
    m_saveTransferButton = named(new QPushButton(QStringLiteral("保存转入"), m_transferFrame), "Command13");
    m_closeTransferButton = named(new QPushButton(QStringLiteral("退出转班"), m_transferFrame), "Command3");
    auto *note = new QLabel(kTransferNote, m_transferFrame);
    note->setWordWrap(true);
    // Each box under its label: the queue on the left, the source class and its
    // students on the right.
    auto *transfer = new QGridLayout(m_transferFrame);
    transfer->addWidget(new QLabel(QStringLiteral("选择转入班级"), m_transferFrame), 0, 1);
    transfer->addWidget(m_sourceClassCombo, 1, 1);
    transfer->addWidget(new QLabel(QStringLiteral("本班学生列表"), m_transferFrame), 2, 0);
    transfer->addWidget(m_transferQueueList, 3, 0);
    transfer->addWidget(new QLabel(QStringLiteral("转入班级学生名单"), m_transferFrame), 2, 1);
    transfer->addWidget(m_sourceStudentList, 3, 1);
    auto *queueButtons = new QHBoxLayout;
    queueButtons->addWidget(m_queueStudentButton);
    queueButtons->addStretch();
    queueButtons->addWidget(m_saveTransferButton);
    queueButtons->addWidget(m_closeTransferButton);
    transfer->addLayout(queueButtons, 4, 1);
    transfer->addWidget(note, 5, 0, 1, 2);
    transfer->setColumnStretch(0, 1);
    transfer->setColumnStretch(1, 1);
    // Hidden until openPanel shows it.
    m_transferFrame->hide();

    m_statusLabel = named(new QLabel(QString(), this), "Label5");


    auto *left = new QVBoxLayout;
    left->addWidget(m_choiceFrame);
    left->addWidget(m_signInButton);
    left->addWidget(m_editFrame);
    left->addWidget(m_exportButton);
    left->addStretch();
    left->addWidget(m_closeButton);

    // The panel reads the shown count and the chosen names through a callback, so it sees the
    // current values each time it asks.
    m_importFrame = new RegisterImportPanel(
        m_sheet,
        [this] {
            return RegisterImportPanel::Context{m_sheet.shownCount(), m_choice->gradeGroup(),
                                                m_choice->className()};
        },
        this);
    buildImportReport(this);

    // The grid, with the panels below it: the transfer panel and the import
    // panels. A panel shows only while it is open (openPanel).
    auto *right = new QVBoxLayout;
    right->addWidget(m_registerGrid, 1);
    right->addWidget(m_transferFrame);
    right->addWidget(m_importFrame);
    right->addWidget(m_importReportFrame);

    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titleLabel);
    layout->addLayout(body, 1);
    layout->addWidget(m_statusLabel);
}

void RegisterWindow::Form_Load()
{
    MoveToTopLeft(this);

    // Grade groups are loaded only when the database is reachable; the rest of the reset runs
    // either way.
    if (databaseAvailable(*this, this))
        m_choice->loadGradeGroups();
    m_classCombo->clear();
    m_sourceClassCombo->clear();
    m_sourceClass.clear();
    m_sheet.clear();
    clearGrid();
    m_statusLabel->setText(kStartStatus);
    updateEditButtons();
}

void RegisterWindow::gradeGroupChosen(int index)
{
    // Refused while the changes stay: so does the grade group they belong to.
    if (!m_choice->chooseGradeGroup(index))
        return;
    // The source combo gets the same grade group's classes with nothing selected, so no source
    // class is read until the user picks one.
    m_sourceClassCombo->clear();
    m_sourceClass.clear();
    for (const ClassEntry &e : m_choice->classes().entries)
        m_sourceClassCombo->addItem(e.name);
    m_sourceClassCombo->setCurrentIndex(-1);
    m_sheet.clear();
    clearGrid();
    m_titleLabel->setText(m_choice->gradeGroup() + m_choice->className());
    // No class is chosen now: the window shows nobody signed in, as at the start,
    // and nothing may be edited until a class is chosen. The session keeps its
    // sign-in for that choice.
    m_toggle->showSignedOut();
    m_statusLabel->setText(kStartStatus);
    updateEditButtons();
}

void RegisterWindow::classChosen(int index)
{
    if (m_choice->chooseClass(index))
        ChooseClass();
}

void RegisterWindow::ChooseClass()
{
    // With no class chosen, nothing is read and the sheet keeps its rows.
    if (m_choice->classIndex() < 0)
        return;
    const school::ClassIdentity &identity = m_choice->identity();
    // A name outside the fixed lists has no class code: the class lists nobody.
    const std::optional<QList<reg::RegisterRow>> stored = reg::readRegisterRows(connection(), identity);
    // A failed read is reported, and the sheet is still loaded with no rows, so the grid never
    // keeps showing the previous class.
    if (!stored)
        reportReadFailure(this, connection().error());
    m_sheet.load(identity, stored.value_or(QList<reg::RegisterRow>()));
    FillRegisterGrid();
    showClassHeading();
}

void RegisterWindow::showClassHeading()
{
    const ClassEntry entry = m_choice->classEntry();
    m_titleLabel->setText(m_choice->gradeGroup() + m_choice->className() + school::bracketedActualName(entry.actualName)
                    + QStringLiteral("学籍表       班主任:") + entry.headTeacher);

    // m_choosing is set only while showState runs, so that showSignInState uses the wording for a
    // newly chosen class rather than the wording for signing in or out.
    m_choosing = true;
    m_toggle->showState();
    m_choosing = false;
    // Signed out, the button text becomes the prompt asking the head teacher to sign in.
    if (!m_toggle->isSignedIn())
        m_toggle->setCaption(kChosenSignedOutCaption);
}

void RegisterWindow::FillRegisterGrid()
{
    // The editor is cancelled and the transfer queue emptied before the rows are replaced.
    // markQueued then removes the queued mark from every source entry.
    m_editor->cancel();
    m_transferQueueList->clear();
    markQueued();
    clearGrid();
    if (m_sheet.size() == 0)
        return;

    m_registerGrid->setUpdatesEnabled(false);
    // One header row plus one grid row per sheet row, deleted rows included, so grid and sheet
    // indices stay one apart.
    m_registerGrid->setRows(1 + m_sheet.size());
    for (int i = 0; i < m_sheet.size(); ++i) {
        showRow(i);
        m_registerGrid->setRowHeight(i + 1, reg::kLoadedRowHeight);
    }
    fitColumns(1, m_registerGrid->Rows() - 1);
    m_registerGrid->setUpdatesEnabled(true);
    m_editor->clearPendingEdit();
}

void RegisterWindow::fitColumns(int fromRow, int toRow)
{
    // The format string sizes the columns to their headers; a longer text (an
    // 8-digit number, a phone number, an address) widens its column.
    m_registerGrid->widenColumnsToText(0, reg::kColRemarks, fromRow, toRow);
}

void RegisterWindow::clearGrid()
{
    m_editor->cancel();
    // Only the header row is left, so any row the editor remembered is gone; m_editRowValid is
    // reset for that reason.
    m_registerGrid->setRows(1);
    for (int c = 0; c < m_formatWidths.size(); ++c)
        m_registerGrid->setColWidth(c, m_formatWidths[c]);
    m_editRowValid = false;
}

void RegisterWindow::showRow(int i)
{
    const QStringList cells = m_sheet.row(i).cells();
    for (int c = 0; c < reg::kRegisterGridCols; ++c)
        m_registerGrid->setTextMatrix(i + 1, c, cells[c]);
}

void RegisterWindow::appendGridRow(int heightTwips)
{
    // With r rows (header plus r - 1 students), the new grid row r shows sheet row r - 1, the row
    // just appended. A negative height keeps the grid's default.
    const int r = m_registerGrid->Rows();
    m_registerGrid->setRows(r + 1);
    showRow(r - 1);
    if (heightTwips >= 0)
        m_registerGrid->setRowHeight(r, heightTwips);
    fitColumns(r, r);
}

void RegisterWindow::rowEdited(int gridRow, int col)
{
    // Grid row 0 is the header, so grid row 1 is sheet row 0. Anything outside the sheet is
    // ignored.
    const int i = gridRow - 1;
    if (i < 0 || i >= m_sheet.size())
        return;
    // The text the editor has just written is the edit: the sheet takes it, and
    // the row is shown again as the sheet has it.
    m_sheet.edit(i, col, m_registerGrid->TextMatrix(gridRow, col));
    showRow(i);
    // Only this row's cells are measured, so a long text can widen its column but never narrow it.
    fitColumns(gridRow, gridRow);
}

void RegisterWindow::closeClicked()
{
    // Inside the main window the frame goes too; closing asks about unsaved changes.
    CloseWindow(this);
}

const ImportWorkbook *RegisterWindow::importWorkbook() const
{
    return m_importFrame->workbook();
}

ClassEntry RegisterWindow::chosenClass() const
{
    return m_choice->classEntry();
}

bool RegisterWindow::hasUnsavedChanges() const
{
    return m_sheet.hasUnsaved();
}

bool RegisterWindow::headTeacherSignedIn() const
{
    const Session &s = session();
    const QString head = chosenClass().headTeacher;
    // The chosen class's own head teacher: a teacher signed in elsewhere never
    // edits this register.
    // While a panel is open the grid is only a view: the panel's work reloads it.
    return m_choice->classIndex() >= 0 && m_sheet.identity().isValid() && !head.isEmpty() && s.denglu == head && !m_openPanel;
}

void RegisterWindow::updateEditButtons()
{
    // Edits need a sign-in, a chosen class with a valid identity, and no open panel; export is
    // blocked only by an open panel.
    m_editFrame->setEnabled(m_toggle && m_toggle->isSignedIn() && m_choice->classIndex() >= 0
                       && m_sheet.identity().isValid() && !m_openPanel);
    m_exportButton->setEnabled(!m_openPanel);
}

void RegisterWindow::showSignInState(bool signedIn)
{
    const QString head = chosenClass().headTeacher;
    // Wording "已经/没有登陆" for a class just chosen, "登陆成功/退出了登陆" for a sign-in or sign-out.
    if (m_choosing)
        m_statusLabel->setText(signedIn ? QStringLiteral("班主任(%1)已经登陆，可以修改学籍内容。").arg(head)
                                 : QStringLiteral("班主任(%1)没有登陆，还不可以修改学籍内容。").arg(head));
    else
        m_statusLabel->setText(signedIn ? QStringLiteral("班主任(%1)登陆成功，可以修改学籍内容。").arg(head)
                                 : QStringLiteral("班主任(%1)退出了登陆，不可以修改学籍内容了。").arg(head));
    updateEditButtons();
}

// ---- Editing and save ------------------------------------------------------

void RegisterWindow::addStudentClicked()
{
    m_editor->CloseCellEditor();
    if (!m_sheet.identity().isValid())
        return;
    // The identity is checked above, so a false result here means every seat is taken.
    if (!m_sheet.addStudent()) {
        showNotice(this, school::kSeatsFullMessage, kTitleHintDots);
        return;
    }
    appendGridRow(-1);   // a new row keeps the grid's default height
    m_registerGrid->scrollToBottom();
}

void RegisterWindow::deleteStudentClicked()
{
    m_editor->CloseCellEditor();
    // The editor's last row, as a sheet index; it counts only if a click opened the editor on this
    // fill.
    const int i = m_editor->editRow() - 1;
    // Only a student row of this fill that is not deleted yet: a second deletion
    // must not free its number again.
    if (!m_editRowValid || !m_sheet.isShown(i)) {
        showNotice(this, kDeleteHint, kTitleHintDots);
        return;
    }
    const QString question =
        QStringLiteral("你真的要删除(%1号 %2)同学的学籍吗?").arg(m_sheet.row(i).number).arg(m_sheet.row(i).name());
    // Answering No shows the hint again rather than closing without a word.
    if (!askYesNo(this, question, kTitleHintDots)) {
        showNotice(this, kDeleteHint, kTitleHintDots);
        return;
    }
    m_sheet.deleteStudent(i);
    showRow(i);
    m_registerGrid->setRowHeight(i + 1, 0);   // hidden, but kept until the grid is filled again
}

void RegisterWindow::saveClicked()
{
    SaveRegister();
}

bool RegisterWindow::SaveRegister()
{
    // Read before the save, because a successful save leaves the sheet with nothing unsaved.
    const bool writes = m_sheet.hasUnsaved();
    QList<reg::RegisterRow> vanished;
    QList<int> keptFrom;
    if (!writeRegister(vanished, &keptFrom))
        return false;
    if (writes)
        showSavedRows(keptFrom);   // the sheet holds the class as stored now
    else
        ChooseClass();   // nothing written: the class as stored now, whoever changed it
    // Vanished rows are reported after the grid shows the stored class.
    reportVanished(vanished);
    return true;
}

// The grid after a save: the rows that went are taken out and the kept rows'
// changed cells written, so the grid shows what a fill from the stored class
// shows. Rows the save put in a new order are filled again.
void RegisterWindow::showSavedRows(const QList<int> &keptFrom)
{
    // When the save reordered the rows, or an index points past the grid, patching in place is not
    // possible and the grid is filled again.
    if (!std::is_sorted(keptFrom.begin(), keptFrom.end())
        || (!keptFrom.isEmpty() && keptFrom.last() + 1 >= m_registerGrid->Rows())) {
        FillRegisterGrid();
        showClassHeading();
        return;
    }
    m_editor->cancel();
    m_transferQueueList->clear();
    markQueued();
    m_registerGrid->setUpdatesEnabled(false);
    // From the bottom up: the rows between one kept row and the next go.
    int next = m_registerGrid->Rows();
    for (qsizetype k = keptFrom.size() - 1; k >= -1; --k) {
        const int kept = k >= 0 ? keptFrom[k] + 1 : 0;
        if (next - kept > 1)
            m_registerGrid->removeRows(kept + 1, next - kept - 1);
        next = kept;
    }
    // Grid row i + 1 now holds old row keptFrom[i], which is sheet row i. Only the cells that
    // differ are rewritten.
    for (int i = 0; i < m_sheet.size(); ++i) {
        const QStringList cells = m_sheet.row(i).cells();
        for (int c = 0; c < reg::kRegisterGridCols; ++c) {
            if (m_registerGrid->TextMatrix(i + 1, c) != cells[c])
                m_registerGrid->setTextMatrix(i + 1, c, cells[c]);
        }
        // Every remaining row is shown, so each gets the loaded height, including new rows that
        // had the default height.
        m_registerGrid->setRowHeight(i + 1, reg::kLoadedRowHeight);
    }
    // Widths are reset before refitting, so columns narrow again once a long text is gone.
    for (int c = 0; c < m_formatWidths.size(); ++c)
        m_registerGrid->setColWidth(c, m_formatWidths[c]);
    if (m_sheet.size() > 0)
        fitColumns(1, m_registerGrid->Rows() - 1);
    m_registerGrid->setUpdatesEnabled(true);
    m_editRowValid = false;
    m_editor->clearPendingEdit();
    showClassHeading();
}

bool RegisterWindow::writeRegister(QList<reg::RegisterRow> &vanished, QList<int> *keptFrom)
{
    m_editor->CloseCellEditor();
    const school::ClassIdentity &identity = m_sheet.identity();
    // Without a chosen class and valid identity there is nothing to save, and the caller treats it
    // as a refusal.
    if (m_choice->classIndex() < 0 || !identity.isValid())
        return false;
    if (!m_toggle->confirmSignedIn())
        return false;
    if (const QString unnamed = m_sheet.missingName(); !unnamed.isEmpty()) {
        showNotice(this, unnamed, kTitleHintDots);
        return false;
    }
    const reg::RegisterSaveOutcome outcome =
        db::saveWith<reg::RegisterSaveOutcome>(connection(), [&](db::Connection &c) {
            return reg::SaveRegister(c, identity.sectionTable, identity.classCode, m_sheet.rowsToSave());
        });
    // Applied even when the save failed: a refused outcome leaves the sheet unchanged and gives an
    // empty list.
    const QList<int> from = m_sheet.applySaveOutcome(outcome);
    // keptFrom is optional; the unsaved-work prompt passes none because it does not patch the
    // grid.
    if (keptFrom)
        *keptFrom = from;
    if (!outcome.ok) {
        reportSaveFailure(this, QStringLiteral("学籍没有保存："), outcome.error, kTitleHintDots,
                          QStringLiteral("\r表格中的修改都还保留着，请稍后再点击<保存修改>。"));
        return false;
    }
    // vanished is filled only on success; on failure it is left as it was.
    vanished = outcome.vanished;
    return true;
}

void RegisterWindow::reportVanished(const QList<reg::RegisterRow> &vanished)
{
    if (vanished.isEmpty())
        return;
    QStringList names;
    for (const reg::RegisterRow &row : vanished)
        names << row.studentNumber() + QLatin1Char(' ') + row.name();
    showNotice(this,
               QStringLiteral("下列学生") + school::kNoLongerInClass + QStringLiteral("，对他们的修改没有保存：\r")
                   + names.join(QLatin1Char('\r')),
               kTitleHintDots);
}

FormWindow::UnsavedWork RegisterWindow::unsavedWork()
{
    m_editor->CloseCellEditor();
    // The register is saved before the transfer panel opens: the queue is the work held.
    if (const qsizetype queued = m_transferQueueList->count()) {
        return {.question = QStringLiteral("转入%1%2的%3名学生还没有保存，要先保存转入吗?")
                                .arg(m_choice->gradeGroup(), m_choice->className())
                                .arg(queued),
                .save = [this] { return saveTransfer(); }};
    }
    if (!hasUnsavedChanges())
        return {};
    // Saving here does not touch the grid; only the rows and the vanished report change.
    return {.question = QStringLiteral("%1%2学籍表的修改还没有保存，要先保存吗?")
                            .arg(m_choice->gradeGroup(), m_choice->className()),
            .save = [this] {
                QList<reg::RegisterRow> vanished;
                if (!writeRegister(vanished))
                    return false;   // refused and reported: the changes stay, and so does the class
                reportVanished(vanished);
                return true;
            }};
}

// ---- Class transfer ----------------------------------------------------------

void RegisterWindow::openPanel(QWidget *panel)
{
    m_editor->CloseCellEditor();
    m_openPanel = panel;
    panel->show();
    m_registerGrid->setVisible(panel != m_importFrame);   // the import panel takes the grid's place
    // The class choice is locked so the class cannot change under an open panel.
    m_choiceFrame->setEnabled(false);
    // 保存转入 asks for the sign-in: the toggle stays at hand under the transfer panel.
    m_signInButton->setEnabled(panel == m_transferFrame);
    updateEditButtons();
}

void RegisterWindow::closePanel(QWidget *panel)
{
    panel->hide();
    m_registerGrid->show();
    // Closing a panel that is not the recorded one leaves m_openPanel as it is.
    if (m_openPanel == panel)
        m_openPanel = nullptr;
    m_choiceFrame->setEnabled(true);
    m_signInButton->setEnabled(true);
    updateEditButtons();
}

void RegisterWindow::transferClicked()
{
    // The register's changes go to the table first; a failed save keeps the panel shut.
    if (!SaveRegister())
        return;
    openPanel(m_transferFrame);
}

void RegisterWindow::sourceClassChosen(int index)
{
    // The source combo lists the grade group's classes.
    m_sourceClass = m_choice->classes().at(index).name;
    if (index < 0)
        return;
    // Names are compared first; the resolved codes are compared too, in case two names resolve to
    // the same class.
    if (m_sourceClass == m_choice->className()) {
        showNotice(this, QStringLiteral("同一个班级不能导入学生。"), kTitleHintDots);
        return;
    }
    // The code is resolved using today's date from the session.
    const school::ClassIdentity source =
        school::ResolveClassCode(m_choice->gradeGroup(), m_sourceClass, session().today());
    if (source.isValid() && source.classCode == m_sheet.identity().classCode) {
        showNotice(this, QStringLiteral("同一个班级不能导入学生。"), kTitleHintDots);
        return;
    }
    m_sourceStudentList->clear();
    const std::optional<QList<reg::TransferEntry>> students =
        reg::readTransferSources(connection(), source.sectionTable, source.classCode);
    if (!students) {
        reportReadFailure(this, connection().error());
        return;
    }
    // Each item keeps its ID, source code and plain text as item data. The shown text may gain
    // kQueuedMark, so kRoleText keeps the original.
    for (const reg::TransferEntry &student : *students) {
        auto *item = new QListWidgetItem(student.text, m_sourceStudentList);
        item->setData(kRoleId, student.id);
        item->setData(kRoleSourceCode, student.sourceCode);
        item->setData(kRoleText, student.text);
    }
    // Entries already in the queue are marked again in the new list.
    markQueued();
}

QList<reg::TransferEntry> RegisterWindow::transferQueue() const
{
    QList<reg::TransferEntry> queue;
    for (int i = 0; i < m_transferQueueList->count(); ++i) {
        const QListWidgetItem *item = m_transferQueueList->item(i);
        // Rebuilt from the item data each time; the list widget is the only store of the queue.
        queue << reg::TransferEntry{item->data(kRoleId).toLongLong(), item->data(kRoleSourceCode).toString(),
                                    item->data(kRoleText).toString()};
    }
    return queue;
}

void RegisterWindow::markQueued()
{
    const QList<reg::TransferEntry> queue = transferQueue();
    for (int i = 0; i < m_sourceStudentList->count(); ++i) {
        QListWidgetItem *item = m_sourceStudentList->item(i);
        const QString text = item->data(kRoleText).toString();
        // The mark is added to or removed from the stored plain text, so it never appears twice.
        item->setText(reg::isQueued(queue, item->data(kRoleId).toLongLong()) ? text + reg::kQueuedMark : text);
    }
}

void RegisterWindow::queueStudentClicked()
{
    QListWidgetItem *item = m_sourceStudentList->currentItem();
    // A current item that is not selected counts as no choice.
    if (!item || !item->isSelected()) {
        showNotice(this, QStringLiteral("请在右面选择一名要导入的学生。"), kTitleHintDots);
        return;
    }
    const qint64 id = item->data(kRoleId).toLongLong();
    const QString text = item->data(kRoleText).toString();
    // Duplicates are checked by ID, so two students with the same text are still told apart.
    if (reg::isQueued(transferQueue(), id)) {
        showNotice(this, QStringLiteral("(") + text + QStringLiteral(")已经在本班学生列表中，不能重复导入。"),
                   kTitleHintDots);
        return;
    }
    if (!askYesNo(this,
                  QStringLiteral("确实要把") + m_sourceClass + QStringLiteral("的") + text
                      + QStringLiteral("导入本班吗?"),
                  kTitleHintDots))
        return;
    auto *queued = new QListWidgetItem(text, m_transferQueueList);
    queued->setData(kRoleId, id);
    queued->setData(kRoleSourceCode, item->data(kRoleSourceCode));
    queued->setData(kRoleText, text);
    markQueued();
}

void RegisterWindow::saveTransferClicked()
{
    saveTransfer();
}

bool RegisterWindow::saveTransfer()
{
    const QList<reg::TransferEntry> queue = transferQueue();
    // An empty queue returns false without a message; the sign-in check shows its own message when
    // it refuses.
    if (queue.isEmpty()
        || !m_toggle->confirmSignedIn(QStringLiteral("班主任(%1)没有登陆，没有学生转入本班。请登陆后再保存转入。")))
        return false;
    const reg::TransferOutcome outcome = db::saveWith<reg::TransferOutcome>(connection(), [&](db::Connection &c) {
        // The sheet's numbers in use are passed so the transferred students get numbers that are
        // still free.
        return reg::SaveClassTransfer(c, m_sheet.identity().sectionTable, m_sheet.identity().classCode, queue,
                                      m_sheet.takenNumbers());
    });
    // On failure the queue and panel stay as they are, so the user can try again.
    if (!outcome.ok) {
        reportSaveFailure(this, QStringLiteral("转班没有完成，没有学生转入本班："), outcome.error, kTitleHintDots);
        return false;
    }
    m_sourceStudentList->clear();
    m_transferQueueList->clear();
    closePanel(m_transferFrame);
    // The class is read again, so the grid shows the transferred students as stored.
    ChooseClass();   // the class as stored, the transferred students under their new numbers
    if (!outcome.vanished.isEmpty()) {
        QStringList names;
        for (const reg::TransferEntry &e : outcome.vanished)
            names << e.text;
        showNotice(this,
                   QStringLiteral("下列学生已不在原来的班级(可能已被别的电脑删除或转走)，没有转入本班：\r")
                       + names.join(QLatin1Char('\r')),
                   kTitleHintDots);
    }
    return true;
}

void RegisterWindow::closeTransferClicked()
{
    // When settleUnsavedWork returns false, the panel stays open and keeps its queue.
    if (!settleUnsavedWork())
        return;
    m_transferQueueList->clear();   // answered No: the queue goes with the panel
    markQueued();
    closePanel(m_transferFrame);
}

// ---- Import and export ---------------------------------------------------------

void RegisterWindow::buildImportReport(QWidget *parent)
{
    m_importReportFrame = named(new QGroupBox(QStringLiteral("导入情况报告单"), parent), "Frame6");
    m_importReportFrame->setAlignment(Qt::AlignHCenter);
    m_importProgress = named(new QProgressBar(m_importReportFrame), "Bar1");
    // A placeholder range until an import sets the real one.
    m_importProgress->setRange(0, 1);
    m_importProgress->setValue(0);
    m_progressLabel = named(new QLabel(m_importReportFrame), "lb_1");
    m_importReportBox = named(new QPlainTextEdit(m_importReportFrame), "Text5");
    m_importReportBox->setReadOnly(true);
    m_importReportBox->setFixedHeight(m_importReportBox->fontMetrics().height() * 6);
    m_closeReportButton = named(new QPushButton(QStringLiteral("确定"), m_importReportFrame), "Command2");
    auto *report = new QGridLayout(m_importReportFrame);
    report->addWidget(new QLabel(QStringLiteral("进度指示……"), m_importReportFrame), 0, 0);
    report->addWidget(m_importProgress, 0, 1);
    report->addWidget(m_progressLabel, 1, 1);
    report->addWidget(new QLabel(QStringLiteral("工作指示"), m_importReportFrame), 2, 0, Qt::AlignTop);
    report->addWidget(m_importReportBox, 2, 1);
    report->addWidget(m_closeReportButton, 3, 1, Qt::AlignRight);
    report->setColumnStretch(1, 1);
    m_importReportFrame->hide();
}

void RegisterWindow::importClicked()
{
    openPanel(m_importFrame);
    m_importFrame->skipNextModeNotice();
}

void RegisterWindow::cancelImportClicked()
{
    // The workbook and the bindings stay for the next opening.
    closePanel(m_importFrame);
}

void RegisterWindow::startImportClicked()
{
    const reg::ImportMode mode = m_importFrame->mode();
    ImportWorkbook *book = m_importFrame->workbook();
    reg::ImportMapping mapping = m_sheet.importMapping();
    // A workbook with no sheet chosen yet has no bindings of its own: nothing to weigh.
    QString refusal = !book || book->currentSheet() < 0 ? kNoWorkbook : reg::importRefusal(mode, *book, mapping);
    // No refusal but no mode chosen: return without a notice.
    if (refusal.isEmpty() && !m_importFrame->hasMode())
        return;
    // Students below an empty 姓名: offered, and then the list as a whole must do.
    if (refusal.isEmpty())
        if (const QString question = belowGapQuestion(reg::studentRows(*book, mapping));
            !question.isEmpty() && askYesNoDefaultNo(this, question, kTitleHintDots)) {
            // With students below the gap taken in, the refusal is worked out again for the wider
            // list.
            mapping.takeBelowGap = true;
            refusal = reg::importRefusal(mode, *book, mapping);
        }
    if (!refusal.isEmpty()) {
        showNotice(this, refusal, kTitleHintDots);
        return;
    }
    // Counted with the final mapping, so the bar's range includes any students taken from below a
    // gap.
    const int dataRows = reg::importRowCount(*book, mapping);
    m_editor->CloseCellEditor();
    m_importProgress->setValue(0);
    // The settings panel closes before the report opens, so m_openPanel moves to the report.
    closePanel(m_importFrame);
    openPanel(m_importReportFrame);
    m_importReportBox->clear();

    FramePacer pacer;
    reg::ImportProgress progress;
    if (mode == reg::ImportMode::Fresh) {
        // The maximum is one more than the row count; the last step sets the bar to the maximum
        // once the import ends.
        m_importProgress->setRange(0, dataRows + 1);
        // The count and bar are drawn during a long import, once a frame.
        progress = [&](int k, int n) {
            // The label changes on every call; the bar and repaint happen only when the pacer says
            // a frame is due.
            m_progressLabel->setText(QStringLiteral("总计%1人 现%2人").arg(n).arg(k));
            if (!pacer.due())
                return;
            m_importProgress->setValue(k);
            m_progressLabel->repaint();
        };
    } else {
        // A by-name import is tracked against the rows shown, not the workbook's rows.
        m_importProgress->setRange(0, m_sheet.shownCount() + 1);
        progress = [&](int j, int) {
            if (pacer.due())
                m_importProgress->setValue(j);
        };
    }
    // The progress callbacks hold pacer by reference, so they are used only during this call.
    const reg::ImportSummary &summary = m_sheet.applyImport(mode, *book, mapping, progress);
    showAllRows();
    m_importReportBox->setPlainText(reg::importReport(summary));
    setProgressForNextFrame(m_importProgress, m_importProgress->maximum());
}

void RegisterWindow::showAllRows()
{
    m_registerGrid->setUpdatesEnabled(false);
    // Rows that existed before keep their height. New rows get the loaded height and hidden rows a
    // height of 0. With 4 rows before and 5 sheet rows, grid rows 4 and 5 are the new ones.
    const int before = m_registerGrid->Rows();
    m_registerGrid->setRows(1 + m_sheet.size());
    for (int i = 0; i < m_sheet.size(); ++i) {
        showRow(i);
        if (!m_sheet.isShown(i))
            m_registerGrid->setRowHeight(i + 1, 0);
        else if (i + 1 >= before)
            m_registerGrid->setRowHeight(i + 1, reg::kLoadedRowHeight);
    }
    fitColumns(1, m_registerGrid->Rows() - 1);
    m_registerGrid->setUpdatesEnabled(true);
}

void RegisterWindow::closeReportClicked()
{
    closePanel(m_importReportFrame);
    m_importReportBox->clear();
}

void RegisterWindow::exportClicked()
{
    m_editor->CloseCellEditor();
    if (refuseExportWithoutClass(m_choice->classIndex() >= 0, QStringLiteral("学籍表"), this))
        return;
    // The choice frame's state is restored afterwards rather than forced on.
    const bool choiceEnabled = m_choiceFrame->isEnabled();
    m_editFrame->setEnabled(false);
    m_choiceFrame->setEnabled(false);
    ExportWorkbook book(ExportWorkbook::kNewWorkbookSheets);
    reg::fillRegisterSheet(book, m_choice->gradeGroup(), m_choice->className(), reg::registerHeaders(),
                           m_sheet.rows());
    QString error;
    const bool handed = book.saveAndOpen(nullptr, &error);
    m_choiceFrame->setEnabled(choiceEnabled);
    // The edit frame is recomputed instead of restored, since its state depends on the sign-in.
    updateEditButtons();
    if (!handed)
        showNotice(this, error, kTitleHintDots);
}

} // namespace tessaly
