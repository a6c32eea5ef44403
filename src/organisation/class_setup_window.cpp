/*
 * Lets a signed-in administrator choose a grade group, tick which classes it has, fill in each
 * class's actual name and head teacher in a grid, and save the result. Two copies of the rows
 * drive it: m_rows is what the grid shows and edits write into, m_saved is what was last read or
 * saved, and any difference between them counts as unsaved work. Choosing a grade group first
 * settles unsaved work, then reads that group's classes into both copies. Ticking rebuilds m_rows
 * from the ticks, cell edits return through cellWritten, and saving hands both copies to
 * SaveClasses.
 */
#include "organisation/class_setup_window.h"

#include "school/fixed_lists.h"
#include "kit/database_unavailable.h"
#include "kit/save_report.h"
#include "school/school_tables.h"
#include "kit/selection.h"
#include "kit/window_steps.h"
#include "db/database.h"
#include "widgets/flex_grid.h"
#include "widgets/messages.h"
#include "widgets/units.h"
#include "kit/cell_editor.h"
#include "kit/sign_in_toggle.h"
#include "kit/unsaved_changes.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaly {

using namespace organisation;

namespace {

const QString kClassGridFormat = QStringLiteral("^序号|^班名称|^班 实 际 名|^班 主 任|MM");
constexpr int kColNumber = 0;
constexpr int kColName = 1;
constexpr int kColActualName = 2;
constexpr int kColHeadTeacher = 3;
// The password column stays in the grid and in m_rows, but setGridFormat gives it zero width.
constexpr int kColPassword = 4;


// An element of a control array, named as the design names it with its index.
QLabel *indexed(QLabel *label, const char *name, int index)
{
    // For example, "Label1" with index 2 becomes "Label1_2".
    label->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index));
    return label;
}


// The question on leaving unsaved changes: about the grade group's classes when
// they were added or removed, else about the classes whose entries changed.
QString unsavedChangesQuestion(const QString &gradeGroup, const QVector<ClassRow> &saved, const QVector<ClassRow> &rows)
{
    QStringList changed;
    // Classes count as the same only when the counts match and the names match at each position,
    // so the same set in another order gets the count question.
    bool sameClasses = saved.size() == rows.size();
    for (qsizetype i = 0; sameClasses && i < rows.size(); ++i) {
        sameClasses = rows[i].name == saved[i].name;
        // Rows with the same name that still compare unequal are listed by name.
        if (sameClasses && rows[i] != saved[i])
            changed << rows[i].name;
    }
    if (!sameClasses || changed.isEmpty())
        return QStringLiteral("请问?是否将%1的班级保存为现在设置的%2个班？").arg(gradeGroup).arg(rows.size());
    // For example, changing one of three classes' head teacher names that class in brackets, while
    // ticking a fourth class gives the count question with 4.
    return QStringLiteral("请问?是否保存对%1的班级(%2)所做的修改？").arg(gradeGroup, changed.join(QStringLiteral("、")));
}

} // namespace

CellEditorConfig classCellEditorConfig()
{
    CellEditorConfig c;
    // Only the actual-name and head-teacher columns are editable, and cellWritten relies on this
    // when it picks the field to write.
    c.firstColumn = kColActualName;
    c.lastColumn = kColHeadTeacher;
    c.moveKeys = CellEditorConfig::MoveUp | CellEditorConfig::MoveDown;
    c.commitOnScroll = true;
    c.writeUnchanged = true;
    c.rowStateColumn = CellEditorConfig::kNoRowState;
    return c;
}

ClassSetupWindow::ClassSetupWindow(WindowHost &host, QWidget *parent)
    : QWidget(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("班级设置"));
    setWindowTitle(QStringLiteral("班级设置"));

    m_signInButton = named(new QPushButton(this), "Command9");

    m_setupFrame = named(new QGroupBox(QStringLiteral("进行班级设置"), this), "Frame1");
    m_headingLabels[4] = indexed(new QLabel(QStringLiteral("进行班级设置"), m_setupFrame), "Label3", 4);
    QFont heading = m_headingLabels[4]->font();
    heading.setBold(true);
    m_headingLabels[4]->setFont(heading);
    m_countLabels[2] = indexed(new QLabel(QStringLiteral("选年级组"), m_setupFrame), "Label1", 2);
    m_gradeGroupCombo = named(new QComboBox(m_setupFrame), "Combo1");
    m_gradeGroupCombo->setPlaceholderText(QStringLiteral("选年级组"));
    m_gradeGroupCombo->setMinimumContentsLength(6);
    m_countLabels[1] = indexed(new QLabel(QStringLiteral("已有班级"), m_setupFrame), "Label1", 1);
    m_classList = named(new QListWidget(m_setupFrame), "List1");
    // Every class name of the school is listed once, checkable and unchecked. Ticks are set later
    // from stored rows.
    for (const QString &name : school::classNames()) {
        auto *item = new QListWidgetItem(name, m_classList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // "已有班级　　个" with the number laid into its gap.
    m_countLabels[0] = indexed(new QLabel(QStringLiteral("已有班级　　个"), m_setupFrame), "Label1", 0);
    // The number is a child of the long label, placed by a layout on that label. The left margin
    // is the width of 已有班级 and the fixed width is that of the two full-width blanks, so the number
    // covers the blanks.
    m_countLabels[3] = indexed(new QLabel(QStringLiteral("0"), m_countLabels[0]), "Label1", 3);
    m_countLabels[3]->setAlignment(Qt::AlignCenter);
    {
        const QFontMetrics fm(m_countLabels[0]->font());
        auto *gap = new QHBoxLayout(m_countLabels[0]);
        gap->setContentsMargins(fm.horizontalAdvance(QStringLiteral("已有班级")), 0, 0, 0);
        gap->setSpacing(0);
        m_countLabels[3]->setFixedWidth(fm.horizontalAdvance(QStringLiteral("　　")));
        gap->addWidget(m_countLabels[3]);
        gap->addStretch(1);
    }
    m_saveButton = named(new QPushButton(QStringLiteral("保存(&S)"), m_setupFrame), "Command1");

    auto *left = new QGridLayout(m_setupFrame);
    left->setContentsMargins(8, 4, 8, 8);
    left->addWidget(m_headingLabels[4], 0, 0, 1, 2);
    left->addWidget(m_countLabels[2], 1, 0);
    left->addWidget(m_gradeGroupCombo, 1, 1);
    left->addWidget(m_countLabels[1], 2, 0, Qt::AlignTop);
    left->addWidget(m_classList, 2, 1);
    left->addWidget(m_countLabels[0], 3, 0, 1, 2);
    left->addWidget(m_saveButton, 4, 0, 1, 2);
    left->setRowStretch(2, 1);

    m_gridFrame = named(new QFrame(this), "Frame2");
    m_gridFrame->setFrameShape(QFrame::StyledPanel);
    m_headingLabels[0] = indexed(new QLabel(QStringLiteral("现有班级列表"), m_gridFrame), "Label3", 0);
    m_classGrid = named(new FlexGrid(m_gridFrame), "Grid1");
    m_countLabels[4] = indexed(new QLabel(QStringLiteral("　　班级设定完成后,请点击上面的相应表格填写班主任名等。"), m_gridFrame),
                        "Label1", 4);
    m_countLabels[4]->setWordWrap(true);
    auto *right = new QVBoxLayout(m_gridFrame);
    right->setContentsMargins(8, 6, 8, 6);
    right->addWidget(m_headingLabels[0]);
    right->addWidget(m_classGrid, 1);
    right->addWidget(m_countLabels[4]);
    m_cellEditorBox = named(new QLineEdit(m_gridFrame), "Text1");
    m_editor = new CellEditor(m_classGrid, classCellEditorConfig(), m_cellEditorBox);
    // Edits reach m_rows only through cellWritten.
    connect(m_editor, &CellEditor::cellWritten, this, &ClassSetupWindow::cellWritten);

    m_closeButton = named(new QPushButton(QStringLiteral("退出(&E)"), this), "Command8");

    auto *top = new QHBoxLayout;
    top->addWidget(m_signInButton);
    top->addStretch(1);
    top->addWidget(m_closeButton);
    auto *body = new QHBoxLayout;
    body->addWidget(m_setupFrame, 2);
    body->addWidget(m_gridFrame, 3);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addLayout(body, 1);

    setGridFormat();

    m_toggle = new SignInToggle(SignInToggle::Kind::Admin, m_signInButton, host, databasePath(), this);
    m_toggle->setEditors({m_setupFrame});
    m_toggle->setCaption(QStringLiteral("教导处管理员 登陆(&K)"));   // until the state is next shown

    connect(m_gradeGroupCombo, &QComboBox::activated, this, &ClassSetupWindow::gradeGroupChosen);
    connect(m_classList, &QListWidget::itemChanged, this, &ClassSetupWindow::classClicked);
    connect(m_saveButton, &QPushButton::clicked, this, &ClassSetupWindow::saveClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &ClassSetupWindow::closeClicked);
}

void ClassSetupWindow::setGridFormat()
{
    // Clears m_rows but leaves m_saved as it was.
    m_rows.clear();
    m_classGrid->setRows(1);   // the header row alone
    m_classGrid->setFormatString(kClassGridFormat);
    m_classGrid->setColWidth(kColPassword, 0);
}

void ClassSetupWindow::Form_Load()
{
    SetWindowSize(this, 6780, 4605);
    CentreOnMainWindow(this, m_host.hostWidget(), 400);
    if (!databaseAvailable(*this, this))
        return;

    LoadAdminAccount(connection(), this);
    FillGradeGroupCombo(connection(), m_gradeGroupCombo, GradeGroupVariant::ClassSetup, this);
    m_gradeGroupCombo->setCurrentIndex(-1);   // shows "选年级组"

    setGridFormat();
    // The grid is empty and the count is 0 until a grade group is chosen.
    m_countLabels[3]->setText(QStringLiteral("0"));
    if (m_toggle->ownAccountSignedIn())
        m_toggle->showState();
}

void ClassSetupWindow::gradeGroupChosen()
{
    // The choice is read first. m_gradeGroup keeps the group being left until the end, so a save
    // offered by settleUnsavedWork writes the old group's classes.
    const QString chosen = m_gradeGroupCombo->currentText().trimmed();
    if (!settleUnsavedWork()) {
        // The changes stay: so does the grade group they belong to.
        const QSignalBlocker block(m_gradeGroupCombo);
        // findText gives −1 when no group was chosen before, which shows the placeholder again.
        // The blocker keeps this reset from emitting signals.
        m_gradeGroupCombo->setCurrentIndex(m_gradeGroupCombo->findText(m_gradeGroup));
        return;
    }
    // cancel drops any edit still open, so it is not written into the new group's rows.
    m_editor->cancel();

    const std::optional<QVector<ClassRow>> stored = readClasses(connection(), chosen);
    // A failed read is reported, and the grid is then shown empty for the chosen group.
    if (!stored)
        reportReadFailure(this, connection().error());
    setGridFormat();
    FillClassGrid(stored.value_or(QVector<ClassRow>()));
    m_headingLabels[0]->setText(m_gradeGroupCombo->currentText() + QStringLiteral("全部班级列表"));
    // Set last, after FillClassGrid has made m_saved equal to m_rows, so the new group starts with
    // nothing unsaved.
    m_gradeGroup = chosen;
}

void ClassSetupWindow::setTicks(const QStringList &names, int *counted)
{
    // Blocking itemChanged keeps these tick changes from calling classClicked and rebuilding the
    // grid once per item.
    const QSignalBlocker block(m_classList);
    int n = 0;
    for (int i = 0; i < m_classList->count(); ++i)
        m_classList->item(i)->setCheckState(Qt::Unchecked);
    for (const QString &name : names) {
        if (name.isEmpty())
            continue;
        for (int i = 0; i < m_classList->count(); ++i) {
            if (m_classList->item(i)->text() == name) {
                m_classList->item(i)->setCheckState(Qt::Checked);
                // Each match is counted. A stored name missing from the list is neither ticked nor
                // counted, though showRows still puts it in the grid.
                ++n;
            }
        }
    }
    if (counted)
        *counted = n;
}

void ClassSetupWindow::FillClassGrid(const QVector<ClassRow> &rows)
{
    QStringList names;
    for (const ClassRow &row : rows)
        names << row.name;
    int n = 0;
    setTicks(names, &n);
    showRows(rows);
    m_saved = rows;
    m_countLabels[3]->setText(QString::number(n));
}

void ClassSetupWindow::showRows(const QVector<ClassRow> &rows)
{
    m_rows = rows;
    m_classGrid->setUpdatesEnabled(false);
    m_classGrid->setRows(1);
    // Updates stay off while rows are filled and widened, so the grid repaints once.
    m_classGrid->setRows(1 + int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        // Grid row r shows m_rows[r − 1] with the number r, so three classes fill rows 1 to 3.
        const int r = i + 1;
        m_classGrid->setTextMatrix(r, kColNumber, QString::number(r));
        m_classGrid->setTextMatrix(r, kColName, rows[i].name);
        m_classGrid->setTextMatrix(r, kColActualName, rows[i].actualName);
        m_classGrid->setTextMatrix(r, kColHeadTeacher, rows[i].headTeacher);
        m_classGrid->setTextMatrix(r, kColPassword, rows[i].password);
    }
    // Widens the name, actual-name and head-teacher columns to their text, over data rows only.
    m_classGrid->widenColumnsToText(kColName, kColHeadTeacher, 1, m_classGrid->Rows() - 1);
    m_classGrid->setUpdatesEnabled(true);
}

void ClassSetupWindow::cellWritten(int row, int col)
{
    // Subtracting the fixed rows maps the grid row back to m_rows, so the edit lands in the row
    // that hasUnsavedChanges compares.
    ClassRow &edited = m_rows[row - m_classGrid->FixedRows()];
    (col == kColActualName ? edited.actualName : edited.headTeacher) = m_classGrid->TextMatrix(row, col);
    // Only the edited cell's column is widened, and only from that row's text.
    m_classGrid->widenColumnsToText(col, col, row, row);
}

void ClassSetupWindow::classClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    RebuildClassGrid();
}

void ClassSetupWindow::RebuildClassGrid()
{
    if (m_gradeGroup.isEmpty())
        return;   // no grade group chosen yet
    // Any open cell editor is closed before m_rows is read.
    m_editor->CloseCellEditor();
    QVector<ClassRow> rows;
    for (int i = 0; i < m_classList->count(); ++i) {
        if (m_classList->item(i)->checkState() != Qt::Checked)
            continue;
        const QString name = m_classList->item(i)->text();
        const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const ClassRow &r) { return r.name == name; });
        // Rows follow the list's order. A class already in m_rows keeps its names and password,
        // while a newly ticked one starts empty, so unticking a class and ticking it again clears
        // what was typed for it.
        rows.append(found != m_rows.cend() ? *found : ClassRow{name, {}, {}, {}});
    }
    showRows(rows);
    m_countLabels[3]->setText(QString::number(rows.size()));
}

bool ClassSetupWindow::hasUnsavedChanges() const
{
    // The comparison also reports changes after a reorder.
    return m_rows != m_saved;
}

bool ClassSetupWindow::saveClasses(const QString &gradeGroup)
{
    m_editor->CloseCellEditor();
    Session &s = session();
    // Without an administrator signed in, nothing is saved and the toggle shows the sign-in state.
    if (!adminSignedIn(s)) {
        showNotice(this, QStringLiteral("请管理员先登陆,才能查看和修改。"));
        m_toggle->showState();
        return false;
    }
    const QVector<ClassRow> rows = m_rows;
    // A grade group with no ticked classes cannot be saved here.
    if (rows.isEmpty()) {
        showNotice(this, QStringLiteral("没有任何班级,无法保存。"));
        return false;
    }
    // SaveClasses gets the saved and current rows and can ask yes/no questions. A cancelled result
    // ends quietly, with no failure report.
    const SaveResult result = db::saveWith<SaveResult>(connection(), [&](db::Connection &c) {
        return SaveClasses(c, gradeGroup, m_saved, rows, [this](const QString &q) { return askYesNo(this, q); });
    });
    if (!result.ok) {
        if (!result.cancelled)
            reportSaveFailure(this, QStringLiteral("%1的班级没有保存:").arg(gradeGroup), result.error);
        return false;
    }
    // Only on success does m_saved take the rows, which clears hasUnsavedChanges.
    m_saved = rows;
    showNotice(this, QStringLiteral("您设置的%1所有班级,已经保存。").arg(gradeGroup));
    return true;
}

void ClassSetupWindow::saveClicked()
{
    saveClasses(m_gradeGroup);   // before a grade group is chosen the grid has no class to save
}

FormWindow::UnsavedWork ClassSetupWindow::unsavedWork()
{
    // Closing the editor first lets an edit still being typed count as a change.
    m_editor->CloseCellEditor();
    if (!hasUnsavedChanges())
        return {};
    // The save callback reads m_gradeGroup when it runs, which is the group whose rows are shown.
    return {.question = unsavedChangesQuestion(m_gradeGroup, m_saved, m_rows),
            .save = [this] { return saveClasses(m_gradeGroup); },
            .buttons = UnsavedButtons::YesNo};
}

void ClassSetupWindow::closeClicked()
{
    CloseWindow(this);   // the close asks about unsaved changes
}

} // namespace tessaly
