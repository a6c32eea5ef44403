/*
 * Lets the signed-in administrator view and change the stored passwords of administrators, head
 * teachers or teachers, one category and grade group at a time. The passwords are edited in the
 * grid's last column through a CellEditor. m_listed holds the rows as read, with the stored
 * password as each row's last cell. m_typed holds the password now shown for each row, and a row
 * is unsaved exactly when the two differ. Choosing another list and closing first call
 * settleUnsaved, which may save through savePasswordsShown. A SignInToggle drives the editors and
 * whether real passwords or "(不显示)" are shown.
 */
#include "shell/password_admin_window.h"

#include "kit/selection.h"
#include "kit/database_unavailable.h"
#include "kit/save_report.h"
#include "kit/window_steps.h"
#include "widgets/flex_grid.h"
#include "widgets/messages.h"
#include "widgets/units.h"
#include "kit/cell_editor.h"
#include "kit/sign_in_toggle.h"
#include "kit/unsaved_changes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

namespace tessaly {

namespace {

const QString kNotSignedIn = QStringLiteral("请管理员先登陆,才能查看和修改。");
const QString kListHeadingAtLoad = QStringLiteral("相关操作人员密码列表");
// Put in each password cell while the administrator is not signed in here.
const QString kPasswordHidden = QStringLiteral("(不显示)");


// The password cell editor: the last column only, no movement keys, the
// password rule checked at every change the administrator makes. Opening a cell
// checks nothing: a stored password of up to 8 characters from the sign-in
// dialog's change is shown as it is, not cut short by merely looking at it.
CellEditorConfig passwordEditorConfig(QWidget *window)
{
    CellEditorConfig c;
    c.firstColumn = -1;
    c.lastColumn = -1;
    c.moveKeys = CellEditorConfig::MoveNone;
    c.writeUnchanged = true;
    c.commitOnScroll = false;
    // cutToPasswordRule gets the text by reference, so it may change what the administrator typed
    // before it is written.
    c.textCheck = [window](int, QString &text) { cutToPasswordRule(window, text); };
    return c;
}

} // namespace

PasswordAdminWindow::PasswordAdminWindow(WindowHost &host, QWidget *parent)
    : QWidget(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("系统安全密码设置"));
    setWindowTitle(QStringLiteral("系统安全密码设置"));

    // The list: title, grid, note.
    m_listFrame = named(new QGroupBox(this), "Frame2");
    m_listHeading = named(new QLabel(kListHeadingAtLoad, m_listFrame), "Label2");
    m_listHeading->setAlignment(Qt::AlignCenter);
    m_passwordGrid = named(new FlexGrid(m_listFrame), "Grid1");
    auto *passwordNote = named(new QLabel(QStringLiteral("注意:密码是小于6位半角(或3位全角)字符"), m_listFrame), "Label1");
    m_cellEditorBox = named(new QLineEdit(m_listFrame), "Text1");
    auto *listLayout = new QVBoxLayout(m_listFrame);
    listLayout->setContentsMargins(6, 4, 6, 4);
    listLayout->setSpacing(3);
    listLayout->addWidget(m_listHeading);
    listLayout->addWidget(m_passwordGrid, 1);
    listLayout->addWidget(passwordNote);

    // The choices and the save button.
    m_choiceFrame = named(new QGroupBox(this), "Frame1");
    auto *choiceHeading = named(new QLabel(QStringLiteral("查看与修改密码"), m_choiceFrame), "Label3");
    choiceHeading->setAlignment(Qt::AlignCenter);
    auto *categoryCaption = named(new QLabel(QStringLiteral("选择类别"), m_choiceFrame), "Label1");
    m_categoryCombo = named(new QComboBox(m_choiceFrame), "Combo2");
    m_categoryCombo->addItems({QStringLiteral("管理员"), QStringLiteral("班主任"), QStringLiteral("任课教师")});
    // No category is chosen at first, so m_categoryIndex stays -1 until the administrator picks
    // one.
    m_categoryCombo->setCurrentIndex(-1);
    fitDropDown(m_categoryCombo);
    auto *rangeCaption = named(new QLabel(QStringLiteral("选择范围"), m_choiceFrame), "Label1");
    m_gradeGroupCombo = named(new QComboBox(m_choiceFrame), "Combo1");
    m_saveButton = named(new QPushButton(QStringLiteral("保存设定密码(&K)"), m_choiceFrame), "Command5");
    auto *choiceLayout = new QGridLayout(m_choiceFrame);
    choiceLayout->setContentsMargins(6, 4, 6, 6);
    choiceLayout->setVerticalSpacing(6);
    choiceLayout->addWidget(choiceHeading, 0, 0, 1, 2);
    choiceLayout->addWidget(categoryCaption, 1, 0);
    choiceLayout->addWidget(m_categoryCombo, 1, 1);
    choiceLayout->addWidget(rangeCaption, 2, 0);
    choiceLayout->addWidget(m_gradeGroupCombo, 2, 1);
    choiceLayout->setRowStretch(3, 1);
    choiceLayout->addWidget(m_saveButton, 4, 0, 1, 2);
    choiceLayout->setColumnStretch(1, 1);

    m_signInButton = named(new QPushButton(this), "Command1");
    m_closeButton = named(new QPushButton(QStringLiteral("退出密码设置(&E)"), this), "Command8");

    auto *right = new QVBoxLayout;
    right->addWidget(m_choiceFrame, 1);
    right->addWidget(m_signInButton);
    right->addWidget(m_closeButton);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(m_listFrame, 1);
    layout->addLayout(right);

    // Only the heading row exists, so no account appears before a choice is made.
    m_passwordGrid->setFormatString(kPasswordGridFormatAtLoad);
    m_passwordGrid->setRows(1);
    m_editor = new CellEditor(m_passwordGrid, passwordEditorConfig(this), m_cellEditorBox);
    // Grid rows start at 1 below the heading, so grid row r maps to m_typed[r - 1]. Rows outside
    // the list are not recorded, and the edited column is widened to fit the new text.
    connect(m_editor, &CellEditor::cellWritten, this, [this](int row, int col) {
        if (row >= 1 && row <= m_typed.size())
            m_typed[row - 1] = m_passwordGrid->TextMatrix(row, col);
        m_passwordGrid->widenColumnsToText(col, col, row, row);
    });

    m_toggle = new SignInToggle(SignInToggle::Kind::Admin, m_signInButton, host, this);
    // The list frame is enabled again right after it is handed to the toggle.
    m_toggle->setEditors({m_choiceFrame, m_listFrame, m_saveButton});
    m_listFrame->setEnabled(true);   // open, with nothing to edit until a sign-in
    // The window's own sign-out cuts the list once its passwords are settled.
    // Another account's sign-in elsewhere keeps passwords typed and not saved,
    // disabled, for the administrator's next sign-in here (closing asks).
    // Kept, the passwords stay off the screen until the administrator signs in here again.
    connect(m_toggle, &SignInToggle::stateShown, this, [this](bool signedIn) {
        if (!signedIn) {
            m_editor->CloseCellEditor();
            // std::exchange reads the own-sign-out flag and clears it in one step, so it counts
            // for this sign-out only. A sign-out from this window cuts the list after settling. A
            // sign-out caused elsewhere cuts it only if nothing typed is unsaved.
            if (std::exchange(m_ownSignOut, false) || !hasUnsavedChanges())
                cutGrid();
        }
        showPasswords(signedIn);
    });
    // The result of settling is both returned to the toggle and stored as m_ownSignOut for the
    // stateShown handler.
    m_toggle->setBeforeSignOut([this] { return m_ownSignOut = settleUnsaved(); });

    connect(m_categoryCombo, &QComboBox::activated, this, &PasswordAdminWindow::categoryChosen);
    connect(m_gradeGroupCombo, &QComboBox::activated, this, &PasswordAdminWindow::gradeGroupChosen);
    connect(m_saveButton, &QPushButton::clicked, this, &PasswordAdminWindow::saveClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &PasswordAdminWindow::closeClicked);
}

QVector<qint64> PasswordAdminWindow::listedIds() const
{
    QVector<qint64> ids;
    for (const PasswordRow &row : m_listed)
        ids << row.id;
    return ids;
}

void PasswordAdminWindow::Form_Load()
{
    SetWindowSize(this, 6750, 4260);
    CentreOnMainWindow(this, m_host.hostWidget(), 400);
    // Without a database the window stays open with an empty grid and nothing loaded.
    if (!databaseAvailable(*this, this))
        return;

    LoadAdminAccount(connection(), this);
    // Fills both the combo and m_gradeGroups, the list that restoreShownChoice and showList index
    // into.
    FillGradeGroupCombo(connection(), m_gradeGroupCombo, GradeGroupVariant::PasswordSetup, m_gradeGroups, this);
    m_gradeGroupIndex = -1;

    m_passwordGrid->setFormatString(kPasswordGridFormatAtLoad);
    m_passwordGrid->setRows(1);
    m_listed.clear();

    // A window opened while the administrator is already signed in applies that state at once.
    if (m_toggle->ownAccountSignedIn())
        m_toggle->showState();
}

void PasswordAdminWindow::signInClicked()
{
    m_toggle->click();
}

bool PasswordAdminWindow::refusedWhileSignedOut()
{
    if (m_toggle->isSignedIn())
        return false;
    showNotice(this, kNotSignedIn);
    return true;
}

void PasswordAdminWindow::categoryChosen()
{
    m_categoryIndex = m_categoryCombo->currentIndex();
    if (refusedWhileSignedOut())
        return;
    // The list shown goes with every category chosen, so nothing typed in it is
    // saved on another category's accounts.
    if (!settleUnsaved()) {
        // If settling was refused or the save failed, both combos go back to the choice whose list
        // is still shown.
        restoreShownChoice();
        return;
    }
    m_gradeGroupCombo->setEnabled(true);
    // Index 0 is 管理员: it is listed without a grade group, and the grade group combo is then
    // disabled. Index 1 is head teachers and index 2 is teachers.
    if (m_categoryIndex != 0) {
        // Head teachers and teachers: the grade group chosen, or none until one is.
        if (m_gradeGroupIndex >= 0 && !m_gradeGroupCombo->currentText().trimmed().isEmpty()) {
            showGradeGroupList();
            return;
        }
        clearList();
        // The notice appears only when there are no grade groups at all. Otherwise the list is
        // simply left empty until one is chosen.
        if (m_gradeGroups.isEmpty())
            showNotice(this, noGradeGroupMessage(GradeGroupVariant::PasswordSetup));
        return;
    }
    showList(PasswordCategory::Admin, QString());
    m_listHeading->setText(QStringLiteral("管理员密码列表"));
    m_gradeGroupCombo->setEnabled(false);
}

void PasswordAdminWindow::gradeGroupChosen()
{
    m_gradeGroupIndex = m_gradeGroupCombo->currentIndex();
    if (refusedWhileSignedOut())
        return;
    const QString gradeGroup = m_gradeGroupCombo->currentText().trimmed();
    if (gradeGroup.isEmpty()) {
        showNotice(this, QStringLiteral("请先选择年级组,才能查看和修改。"));
        return;
    }
    // For example, with 管理员 chosen (0) or nothing chosen (-1), picking a grade group changes
    // nothing.
    if (m_categoryIndex != 1 && m_categoryIndex != 2)
        return;   // no category chosen: nothing to list
    if (!settleUnsaved()) {
        restoreShownChoice();
        return;
    }
    showGradeGroupList();
}

void PasswordAdminWindow::showGradeGroupList()
{
    const bool headTeachers = m_categoryIndex == 1;
    showList(headTeachers ? PasswordCategory::HeadTeachers : PasswordCategory::Teachers,
             m_gradeGroupCombo->currentText().trimmed());
    // The heading uses the untrimmed combo text followed by the category's suffix.
    m_listHeading->setText(m_gradeGroupCombo->currentText()
                           + (headTeachers ? QStringLiteral("班主任密码列表") : QStringLiteral("任课教师密码列表")));
}

void PasswordAdminWindow::clearList()
{
    cutGrid();
    m_passwordGrid->setFormatString(kPasswordGridFormatAtLoad);
    m_listHeading->setText(kListHeadingAtLoad);
    // Records an empty choice as the one shown, so a later restoreShownChoice returns to this
    // cleared state.
    m_shownCategory = m_categoryIndex;
    m_shownGradeGroup.clear();
}

void PasswordAdminWindow::restoreShownChoice()
{
    // Signals from both combos are blocked while their indexes are set back.
    const QSignalBlocker blockCategory(m_categoryCombo);
    const QSignalBlocker blockGradeGroup(m_gradeGroupCombo);
    m_categoryIndex = m_shownCategory;
    // An empty or vanished grade group gives -1, which leaves the combo with no selection.
    m_gradeGroupIndex = int(m_gradeGroups.indexOf(m_shownGradeGroup));
    m_categoryCombo->setCurrentIndex(m_categoryIndex);
    m_gradeGroupCombo->setCurrentIndex(m_gradeGroupIndex);
}

void PasswordAdminWindow::showList(PasswordCategory category, const QString &gradeGroup)
{
    m_editor->cancel();
    m_category = category;
    m_shownCategory = m_categoryIndex;
    // With no grade group chosen, index -1 gives an empty name.
    m_shownGradeGroup = m_gradeGroups.value(m_gradeGroupIndex);
    m_passwordGrid->setFormatString(passwordGridFormat(category));
    const std::optional<QVector<PasswordRow>> rows = readPasswordRows(connection(), category, gradeGroup);
    // After a failed read the grid is still refilled, with no rows, so the previous category's
    // list does not stay on screen.
    if (!rows)
        reportReadFailure(this, connection().error());
    FillPasswordGrid(rows.value_or(QVector<PasswordRow>()));
}

void PasswordAdminWindow::FillPasswordGrid(const QVector<PasswordRow> &rows)
{
    m_editor->cancel();
    m_listed = rows;
    m_typed.clear();
    // m_typed starts as the stored passwords, so nothing counts as changed until the administrator
    // edits a row. A row without cells gets an empty entry.
    for (const PasswordRow &row : m_listed)
        m_typed << row.cells.value(row.cells.size() - 1);
    m_passwordGrid->setUpdatesEnabled(false);
    m_passwordGrid->setRows(1 + int(m_listed.size()));
    for (int k = 0; k < m_listed.size(); ++k) {
        const int r = k + 1;
        m_passwordGrid->setTextMatrix(r, 0, QString::number(r));
        const QStringList &cells = m_listed[k].cells;
        // Cell c goes to column c + 1 beside the row number in column 0. Cells beyond the grid's
        // columns are dropped, which puts the password (last cell) in column cells.size().
        for (int c = 0; c < cells.size() && c + 1 < m_passwordGrid->Cols(); ++c)
            m_passwordGrid->setTextMatrix(r, c + 1, cells[c]);
    }
    m_passwordGrid->widenColumnsToText(1, m_passwordGrid->Cols() - 1, 1, m_passwordGrid->Rows() - 1);
    m_passwordGrid->setUpdatesEnabled(true);
}

void PasswordAdminWindow::showPasswords(bool shown)
{
    for (int k = 0; k < m_listed.size(); ++k) {
        // For cells {class, name, password} the size is 3, so the password sits in column 3.
        const int passwordColumn = int(m_listed[k].cells.size());
        if (passwordColumn > 0 && passwordColumn < m_passwordGrid->Cols())
            m_passwordGrid->setTextMatrix(k + 1, passwordColumn, shown ? m_typed[k] : kPasswordHidden);
    }
}

void PasswordAdminWindow::cutGrid()
{
    m_editor->cancel();
    m_passwordGrid->setRows(1);
    m_listed.clear();
    m_typed.clear();
}

bool PasswordAdminWindow::hasUnsavedChanges() const
{
    for (int k = 0; k < m_listed.size(); ++k) {
        // A row without cells never counts as changed.
        if (!m_listed[k].cells.isEmpty() && m_typed[k] != m_listed[k].cells.last())
            return true;
    }
    return false;
}

bool PasswordAdminWindow::settleUnsaved()
{
    // The edit in progress is ended before the comparison, so a cell still open is taken into
    // account.
    m_editor->CloseCellEditor();
    if (!hasUnsavedChanges())
        return true;
    // The question names the list by its heading. Answering to save runs savePasswordsShown.
    return settleUnsavedChanges(this, QStringLiteral("%1中修改的密码还没有保存，要先保存吗?").arg(m_listHeading->text()),
                                [this] { return savePasswordsShown(); });
}

void PasswordAdminWindow::saveClicked()
{
    savePasswordsShown();
}

bool PasswordAdminWindow::savePasswordsShown()
{
    m_editor->CloseCellEditor();
    // Every account's password: only while the administrator is the account signed in.
    if (!m_toggle->confirmSignedIn())
        return false;
    QVector<PasswordEdit> edits;
    QMap<qint64, QString> names;
    for (int k = 0; k < m_listed.size(); ++k) {
        const PasswordRow &row = m_listed[k];
        if (row.cells.isEmpty() || m_typed[k] == row.cells.last())
            continue;   // unchanged: the stored password stays as it is now
        // The name stands before the password; a class without a head teacher is named by the class.
        QString who = row.cells.value(row.cells.size() - 2);
        if (who.isEmpty())
            who = row.cells.first();
        // Each edit carries the row's id, the typed password, the stored password and the person's
        // name.
        edits.append({row.id, m_typed[k], row.cells.last(), who});
        names.insert(row.id, who);
    }
    const PasswordSaveResult result = db::saveWith<PasswordSaveResult>(connection(), [&](db::Connection &c) {
        return savePasswords(c, edits);
    });
    // On failure m_listed is left untouched, so the changes remain unsaved and are asked about
    // again.
    if (!result.ok) {
        reportSaveFailure(this, QStringLiteral("密码没有保存："), result.error, kTitleHintDots);
        return false;
    }
    // Settled: written, or reported below as gone (so not asked about again).
    for (int k = 0; k < m_listed.size(); ++k) {
        if (!m_listed[k].cells.isEmpty())
            m_listed[k].cells.last() = m_typed[k];
    }
    if (!result.missing.isEmpty()) {
        QStringList gone;
        // The names gathered above turn the ids the save could not find into readable names for
        // the notice.
        for (qint64 id : result.missing)
            gone << names.value(id);
        showNotice(this,
                   QStringLiteral("以下人员已不在教导处中,其密码没有保存:\r") + gone.join(QStringLiteral("、")),
                   kTitleHintDots);
        return true;   // nothing of the grid is left to write
    }
    showNotice(this, QStringLiteral("设定的密码,已经保存。"), kTitleHintDots);
    return true;
}

void PasswordAdminWindow::closeClicked()
{
    CloseWindow(this);   // the close asks about unsaved passwords
}

bool PasswordAdminWindow::mayClose()
{
    // Returns whether any unsaved passwords were settled, either saved or left as the
    // administrator chose.
    return settleUnsaved();
}

} // namespace tessaly
