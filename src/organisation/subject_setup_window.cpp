/*
 * Sets up the subjects and teachers of the classes of a grade group. Choosing a grade group fills
 * the class combo and loads every stored assignment of that group; choosing a class loads just
 * that class's assignments. FillTeacherGrid puts the stored rows into m_rows and m_saved and ticks
 * their subjects. After that, a user's tick rebuilds m_rows through RebuildTeacherGrid, and the
 * cell editor writes each teacher back through cellWritten. Saving passes m_saved, as the rows
 * were loaded, and m_rows to organisation::SaveTeachingAssignments; unsavedWork compares the same
 * two lists. m_programTick is shared by every method that ticks or adds items, so subjectClicked
 * ignores those changes.
 */
#include "organisation/subject_setup_window.h"

#include "school/fixed_lists.h"
#include "kit/database_unavailable.h"
#include "school/school_tables.h"
#include "kit/window_steps.h"
#include "kit/save_report.h"
#include "school/office_reads.h"
#include "widgets/flex_grid.h"
#include "widgets/messages.h"
#include "widgets/units.h"
#include "kit/cell_editor.h"
#include "kit/sign_in_toggle.h"
#include "organisation/organisation_save.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDataStream>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace tessaly {

using namespace organisation;

namespace {

// Six headers, one for each kCol column in enum order; the last one is the password column, which
// setGridFormat hides at width 0.
const QString kGridFormat = QStringLiteral("^序号|^年级组名称|^班级名称|^科目名称|^任课教师名|MM");
// Put before each teacher by copiedText. The text of n rows therefore holds n separators, even
// when some teachers are empty.
const QString kSeparator = QStringLiteral("#*#");

// The teacher cell editor: column 4 only, Up and Down move it, every loss of
// focus writes the text back.
CellEditorConfig teacherEditorConfig()
{
    CellEditorConfig c;
    c.firstColumn = SubjectSetupWindow::kColTeacher;
    c.lastColumn = SubjectSetupWindow::kColTeacher;
    c.moveKeys = CellEditorConfig::MoveUp | CellEditorConfig::MoveDown;
    c.writeUnchanged = true;
    c.commitOnScroll = true;
    return c;
}

// The clipboard's text of a copy: each teacher after the separator.
QString copiedText(const QVector<TeachingAssignment> &rows)
{
    // For example, rows with teachers "A" and "" give "#*#A#*#". PasteTeacherNames rebuilds this
    // text from the copied rows and compares it with the clipboard text.
    QString text;
    for (const TeachingAssignment &row : rows)
        text += kSeparator + row.teacher;
    return text;
}

// The copy in the window's own clipboard format: class, subject and teacher of each row.
QByteArray copiedData(const QVector<TeachingAssignment> &rows)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // The count goes first and at a fixed width, so copiedRows knows how many rows to size and
    // read.
    out << qint32(rows.size());
    for (const TeachingAssignment &row : rows)
        out << row.className << row.subject << row.teacher;
    return data;
}

// The rows copiedData wrote; nothing when the data is not such a copy.
std::optional<QVector<TeachingAssignment>> copiedRows(const QByteArray &data)
{
    QDataStream in(data);
    qint32 n = 0;
    in >> n;
    // Every row is three length-prefixed strings, so a real copy has more bytes than rows. A
    // larger count cannot be a copy, and this test keeps a corrupt count from sizing the vector.
    if (in.status() != QDataStream::Ok || n < 0 || n > data.size())
        return std::nullopt;
    QVector<TeachingAssignment> rows(n);
    for (TeachingAssignment &row : rows)
        in >> row.className >> row.subject >> row.teacher;
    // A bad status means the data was cut short; data left after the last row means it was not
    // written by copiedData.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return rows;
}

} // namespace

// A MIME type of this window's own. PasteTeacherNames accepts a paste only when the clipboard
// holds this format and its text still matches it.
const QString SubjectSetupWindow::kClipboardFormat = QStringLiteral("application/x-tessaly-teacher-names");

SubjectSetupWindow::SubjectSetupWindow(WindowHost &host, QWidget *parent)
    : QWidget(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("学科设置"));
    setWindowTitle(QStringLiteral("学科及任课教师设置"));

    // These six captions become m_captionLabels 0 to 5. Index 0 is the note under the grid, 1 and
    // 2 caption the combos, 3 the subject list, and 4 and 5 make up the subject count, with 5
    // starting empty.
    const QStringList labelTexts = {
        QStringLiteral("　　通过右面的学科选择，来设定学科，没有的学科可以加入。班级设定完成后，请点击上面相应表格填写任课教师姓名等，最后保存。"),
        QStringLiteral("选择班级"), QStringLiteral("选年级组"), QStringLiteral("选择学科"),
        QStringLiteral("(共有　　　学科)"), QString()};
    for (const QString &t : labelTexts) {
        // Label1 of the design, a control array: each named with its index.
        auto *label = new QLabel(t, this);
        // The size is taken before the append, so the names run from Label1_0 to Label1_5 in the
        // same order as the indexes.
        label->setObjectName(QStringLiteral("Label1_%1").arg(m_captionLabels.size()));
        m_captionLabels.append(label);
    }

    m_titleLabel = named(new QLabel(QStringLiteral("学科与任课教师设置"), this), "Label3");
    QFont titleFont = m_titleLabel->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    m_titleLabel->setFont(titleFont);
    m_gradeGroupCombo = named(new QComboBox(this), "Combo1");
    m_gradeGroupCombo->setPlaceholderText(QStringLiteral("选年级组"));
    m_gradeGroupCombo->setMinimumContentsLength(6);
    m_classCombo = named(new QComboBox(this), "Combo2");
    m_classCombo->setPlaceholderText(QStringLiteral("选年年级"));
    m_classCombo->setMinimumContentsLength(5);
    fitDropDown(m_classCombo);   // filled here, not by FillClassCombo
    m_signInButton = named(new QPushButton(this), "Command9");

    // The grid with its heading, note, copy and paste.
    m_teacherFrame = named(new QGroupBox(this), "Frame1");
    m_gridHeading = named(new QLabel(QStringLiteral("已存在的任课教师"), m_teacherFrame), "Label2");
    m_gridHeading->setAlignment(Qt::AlignCenter);
    m_teacherGrid = named(new FlexGrid(m_teacherFrame), "Grid1");
    m_cellEditorBox = named(new QLineEdit(m_teacherFrame), "Text1");
    // Moved into the frame so the note sits under the grid, with the copy and paste buttons.
    m_captionLabels[0]->setParent(m_teacherFrame);
    m_captionLabels[0]->setWordWrap(true);
    m_copyTeacherButton = named(new QPushButton(QStringLiteral("复制教师名"), m_teacherFrame), "Command1");
    m_pasteTeacherButton = named(new QPushButton(QStringLiteral("粘贴教师名"), m_teacherFrame), "Command5");
    // Stays off until CopyTeacherNames has put a copy on the clipboard.
    m_pasteTeacherButton->setEnabled(false);
    auto *copyPaste = new QHBoxLayout;
    copyPaste->addWidget(m_copyTeacherButton);
    copyPaste->addWidget(m_pasteTeacherButton);
    copyPaste->addStretch();
    auto *frameLayout = new QVBoxLayout(m_teacherFrame);
    frameLayout->setContentsMargins(6, 4, 6, 6);
    frameLayout->setSpacing(4);
    frameLayout->addWidget(m_gridHeading);
    frameLayout->addWidget(m_teacherGrid, 1);
    frameLayout->addWidget(m_captionLabels[0]);
    frameLayout->addLayout(copyPaste);

    // The subjects.
    m_subjectList = named(new QListWidget(this), "List1");
    // The list starts with the fixed subject names, all unticked. FillTeacherGrid and AddSubject
    // append any other subject when they meet it.
    for (const QString &subject : school::subjectNames()) {
        auto *item = new QListWidgetItem(subject, m_subjectList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Enabled by classChosen, and only while the administrator is signed in.
    m_subjectList->setEnabled(false);
    m_newSubjectBox = named(new QLineEdit(this), "Text3");
    m_addSubjectButton = named(new QPushButton(QStringLiteral("加入学科"), this), "Command3");
    m_addSubjectButton->setEnabled(false);
    m_saveButton = named(new QPushButton(QStringLiteral("保 存(&S)"), this), "Command4");
    m_saveButton->setEnabled(false);
    m_closeButton = named(new QPushButton(QStringLiteral("关 闭(&C)"), this), "Command2");
    m_captionLabels[5]->setAlignment(Qt::AlignCenter);

    auto *choices = new QHBoxLayout;
    choices->addWidget(m_captionLabels[2]);
    choices->addWidget(m_gradeGroupCombo);
    choices->addSpacing(8);
    choices->addWidget(m_captionLabels[1]);
    choices->addWidget(m_classCombo);
    choices->addStretch();
    choices->addWidget(m_signInButton);

    auto *addRow = new QHBoxLayout;
    addRow->addWidget(m_newSubjectBox, 1);
    addRow->addWidget(m_addSubjectButton);
    auto *count = new QGridLayout;   // the count sits in the blanks of "(共有　　　学科)"
    count->addWidget(m_captionLabels[4], 0, 0, Qt::AlignCenter);
    count->addWidget(m_captionLabels[5], 0, 0, Qt::AlignCenter);
    auto *subjects = new QVBoxLayout;
    subjects->addWidget(m_captionLabels[3]);
    subjects->addWidget(m_subjectList, 1);
    subjects->addLayout(addRow);
    subjects->addLayout(count);
    subjects->addWidget(m_saveButton);
    subjects->addWidget(m_closeButton);

    auto *body = new QHBoxLayout;
    body->addWidget(m_teacherFrame, 1);
    body->addLayout(subjects);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(m_titleLabel, 0, Qt::AlignHCenter);
    layout->addLayout(choices);
    layout->addLayout(body, 1);
    // The list is sized from the add button, at twice its width.
    m_subjectList->setFixedWidth(m_addSubjectButton->sizeHint().width() * 2);

    // The grid gets its header row and columns before the cell editor attaches to it.
    setGridFormat();
    m_editor = new CellEditor(m_teacherGrid, teacherEditorConfig(), m_cellEditorBox);
    // Keeps m_rows in step with each edited teacher cell.
    connect(m_editor, &CellEditor::cellWritten, this, &SubjectSetupWindow::cellWritten);

    m_toggle = new SignInToggle(SignInToggle::Kind::Admin, m_signInButton, host, databasePath(), this);
    // classChosen also enables the list and the add and save buttons by itself, once a class is
    // chosen while signed in.
    m_toggle->setEditors({m_teacherFrame, m_subjectList, m_addSubjectButton, m_saveButton});
    m_toggle->setCaption(QStringLiteral("管理员登陆(&K)"));   // until the state is next shown

    // activated fires only on a user's choice, so setting an index in code never runs these
    // handlers.
    connect(m_gradeGroupCombo, &QComboBox::activated, this, &SubjectSetupWindow::gradeGroupChosen);
    connect(m_classCombo, &QComboBox::activated, this, &SubjectSetupWindow::classChosen);
    connect(m_subjectList, &QListWidget::itemChanged, this, &SubjectSetupWindow::subjectClicked);
    connect(m_addSubjectButton, &QPushButton::clicked, this, &SubjectSetupWindow::addSubjectClicked);
    connect(m_copyTeacherButton, &QPushButton::clicked, this, &SubjectSetupWindow::copyTeacherClicked);
    connect(m_pasteTeacherButton, &QPushButton::clicked, this, &SubjectSetupWindow::pasteTeacherClicked);
    connect(m_saveButton, &QPushButton::clicked, this, &SubjectSetupWindow::saveClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &SubjectSetupWindow::closeClicked);
}

void SubjectSetupWindow::Form_Load()
{
    SetWindowSize(this, 8385, 5775);
    CentreOnMainWindow(this, m_host.hostWidget(), 400);
    // When the database cannot be opened, the combos stay empty and nothing is read.
    if (!databaseAvailable(*this, this))
        return;

    LoadAdminAccount(connection(), this);
    FillGradeGroupCombo(connection(), m_gradeGroupCombo, GradeGroupVariant::ClassSetup, m_gradeGroups, this);
    // No grade group is chosen: QStringList::value(-1) returns an empty string, so
    // chosenGradeGroup() is empty.
    m_gradeGroupIndex = -1;

    setGridFormat();
    m_captionLabels[5]->setText(QStringLiteral("0"));

    if (m_toggle->ownAccountSignedIn()) {
        m_toggle->showState();
        m_addSubjectButton->setEnabled(false);   // until a class is chosen or the toggle is used
    }
}

// Leaves only the header row and empties m_rows. m_saved is left as it is; callers such as
// FillTeacherGrid reset it themselves.
void SubjectSetupWindow::setGridFormat()
{
    m_rows.clear();
    m_teacherGrid->setRows(1);
    m_teacherGrid->setFormatString(kGridFormat);   // the columns at their header widths again
    m_teacherGrid->setColWidth(kColPassword, 0);
}

void SubjectSetupWindow::showRows(const QVector<TeachingAssignment> &rows)
{
    // The open edit is cancelled before the rows are replaced, because cellWritten addresses
    // m_rows by grid row.
    m_editor->cancel();
    m_rows = rows;
    m_teacherGrid->setUpdatesEnabled(false);
    // Row 0 is the header, so grid row r shows rows[r - 1]. For example, 3 rows make 4 grid rows
    // numbered 1 to 3.
    m_teacherGrid->setRows(1 + int(rows.size()));
    for (int k = 0; k < rows.size(); ++k) {
        const int r = k + 1;
        m_teacherGrid->setTextMatrix(r, kColNumber, QString::number(r));
        // The grade-group column shows the combo's name, not the row's own gradeGroup.
        m_teacherGrid->setTextMatrix(r, kColGradeGroup, chosenGradeGroup());
        m_teacherGrid->setTextMatrix(r, kColClass, rows[k].className);
        m_teacherGrid->setTextMatrix(r, kColSubject, rows[k].subject);
        m_teacherGrid->setTextMatrix(r, kColTeacher, rows[k].teacher);
        m_teacherGrid->setTextMatrix(r, kColPassword, rows[k].password);
    }
    widenColumns();
    m_teacherGrid->setUpdatesEnabled(true);
}

void SubjectSetupWindow::cellWritten(int row, int col)
{
    // Only the teacher column is editable, so the text always lands in the teacher field of the
    // row shown at that grid row.
    m_rows[row - 1].teacher = m_teacherGrid->TextMatrix(row, col);
    m_teacherGrid->widenColumnsToText(col, col, row, row);
}

QListWidgetItem *SubjectSetupWindow::subjectItem(const QString &subject) const
{
    // An exact, case-sensitive text match; it returns the first item that matches, or nullptr.
    for (int i = 0; i < m_subjectList->count(); ++i) {
        if (m_subjectList->item(i)->text() == subject)
            return m_subjectList->item(i);
    }
    return nullptr;
}

void SubjectSetupWindow::tickByProgram(QListWidgetItem *item, bool ticked)
{
    // The flag is raised around the change, so the itemChanged this emits reaches subjectClicked
    // and returns there without rebuilding the grid.
    m_programTick = true;
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    m_programTick = false;
}

void SubjectSetupWindow::gradeGroupChosen()
{
    // The index is stored before the unsaved work is settled. If the user backs out,
    // restoreShownChoice puts back the index that loaded the grid. A save made while settling uses
    // m_shown, so it writes to the scope shown and not to the new choice.
    m_gradeGroupIndex = m_gradeGroupCombo->currentIndex();
    if (!settleUnsavedWork()) {
        restoreShownChoice();
        return;
    }
    const QString gradeGroup = m_gradeGroupCombo->currentText().trimmed();
    const auto classes = school::classesOfGradeGroup(connection(), gradeGroup);
    // After a failed read the class combo is still emptied: value_or below yields no classes.
    if (!classes)
        reportReadFailure(this, connection().error());
    else if (classes->isEmpty())
        showNotice(this, QStringLiteral("目前还没有班级，不能添加任课教师，请先进行班级设置。"));

    // The combo is cleared only after the settle succeeded, so m_shownClass still points into the
    // old list if the user backs out.
    m_classCombo->clear();
    m_classCombo->setPlaceholderText(QString());
    m_classes.entries.clear();
    // With -1, chosenClass() is empty until a class is picked.
    m_classIndex = -1;
    QStringList names;
    for (const tessaly::school::ClassRow &row : classes.value_or(QVector<tessaly::school::ClassRow>())) {
        names << row.name;
        m_classes.entries.append(ClassEntry{row.actualName, row.headTeacher, {}, {}, row.name});
    }
    m_classCombo->addItems(names);
    m_classCombo->setCurrentIndex(-1);

    // An empty class name reads the whole grade group. Saving in this scope never deletes rows.
    FillTeacherGrid({gradeGroup, QString()});
    m_gridHeading->setText(m_gradeGroupCombo->currentText() + QStringLiteral("全部任课教师"));
}

void SubjectSetupWindow::classChosen()
{
    m_classIndex = m_classCombo->currentIndex();
    if (!settleUnsavedWork()) {
        restoreShownChoice();
        return;
    }
    // Editing is enabled only here and only while signed in, because a class must be chosen before
    // subjects can be ticked.
    if (m_toggle->isSignedIn()) {
        m_subjectList->setEnabled(true);
        m_addSubjectButton->setEnabled(true);
        m_saveButton->setEnabled(true);
    }
    FillTeacherGrid({chosenGradeGroup().trimmed(), chosenClass().trimmed()});

    const ClassEntry entry = m_classes.at(m_classIndex);
    // The heading joins the first two characters of the grade-group name, the class, its bracketed
    // actual name and its head teacher.
    m_gridHeading->setText(chosenGradeGroup().left(2) + chosenClass() + school::bracketedActualName(entry.actualName)
                    + QStringLiteral("任课教师 班主任") + entry.headTeacher);
}

void SubjectSetupWindow::FillTeacherGrid(const TeachingScope &scope)
{
    // If the read fails, the failure is reported and the grid is loaded with whatever rows came
    // back, possibly none.
    bool read = false;
    const QVector<StoredTeaching> records = readTeachingAssignments(connection(), scope, &read);
    if (!read)
        reportReadFailure(this, connection().error());
    // showRows({}) cancels the editor and empties the grid; setGridFormat then resets the columns.
    showRows({});
    setGridFormat();
    for (int i = 0; i < m_subjectList->count(); ++i)
        tickByProgram(m_subjectList->item(i), false);
    m_captionLabels[5]->setText(QStringLiteral("0"));
    // m_saved is cleared together with m_rows, so a failed or empty load still counts as having no
    // unsaved work.
    m_saved.clear();
    // The scope and choices are recorded before the early return, so an empty class is still the
    // scope that a save writes to.
    m_shown = {chosenGradeGroup().trimmed(), chosenClass().trimmed()};
    m_shownGradeGroup = m_gradeGroupIndex;
    m_shownClass = m_classIndex;

    if (records.isEmpty())
        return;
    QVector<TeachingAssignment> rows;
    int n = 0;
    for (const StoredTeaching &record : records) {
        TeachingAssignment row = record.assignment;
        // The trimmed combo name replaces the stored grade group, so m_rows and m_saved compare
        // alike.
        row.gradeGroup = chosenGradeGroup().trimmed();   // as the grid shows it
        rows.append(row);
        const QString name = row.subject;
        if (!name.isEmpty()) {
            QListWidgetItem *item = subjectItem(name);
            if (!item) {
                // Adding the item and setting its flags can emit itemChanged; the flag keeps that
                // away from RebuildTeacherGrid.
                m_programTick = true;
                item = new QListWidgetItem(name, m_subjectList);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                m_programTick = false;
            }
            tickByProgram(item, true);
            // This counts rows, not distinct subjects. A grade group of three classes that each
            // have 语文 shows 3, with one item ticked.
            ++n;
        }
    }
    showRows(rows);
    m_captionLabels[5]->setText(QString::number(n));
    // Taken after showRows, so the grid starts with no unsaved changes.
    m_saved = m_rows;
}

void SubjectSetupWindow::subjectClicked(QListWidgetItem *item)
{
    // Only a user's change goes on to rebuild the grid.
    if (m_programTick || !item)
        return;
    m_subjectList->setCurrentItem(item);
    RebuildTeacherGrid();
}

void SubjectSetupWindow::RebuildTeacherGrid()
{
    // A whole-grade-group view is not rebuilt from the ticks.
    if (chosenClass().isEmpty())
        return;   // no class chosen
    // Closes the editor first, so an open edit reaches m_rows and survives the rebuild.
    m_editor->CloseCellEditor();
    // The ticked subjects in list order, each with the teacher and password of its row.
    QVector<TeachingAssignment> kept;
    for (int i = 0; i < m_subjectList->count(); ++i) {
        const QListWidgetItem *item = m_subjectList->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        TeachingAssignment k{chosenGradeGroup().trimmed(), chosenClass(), item->text(), QString(), QString()};
        // The first row of the same subject gives the teacher and password. For example, rows 语文
        // (A) and 数学 (B), with 数学 unticked and 英语 ticked, become 语文 (A) and 英语 (empty).
        const auto row = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                      [&](const TeachingAssignment &a) { return a.subject == k.subject; });
        if (row != m_rows.cend()) {
            k.teacher = row->teacher;
            k.password = row->password;
        }
        kept.append(k);
    }
    showRows(kept);
    // Unticking every subject leaves an empty grid, which SaveTeachingAssignments refuses to save.
    m_captionLabels[5]->setText(QString::number(kept.size()));
}

void SubjectSetupWindow::addSubjectClicked()
{
    AddSubject();
}

void SubjectSetupWindow::AddSubject()
{
    const QString subject = m_newSubjectBox->text().trimmed();
    // Blank text adds nothing. The box is not cleared after an add.
    if (subject.isEmpty())
        return;
    QListWidgetItem *item = subjectItem(subject);
    if (!item) {
        // A new item is added unticked under the flag, so the tick below is the only change that
        // rebuilds the grid.
        m_programTick = true;
        item = new QListWidgetItem(subject, m_subjectList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_programTick = false;
    }
    m_subjectList->scrollToItem(item);
    if (item->checkState() != Qt::Checked)
        item->setCheckState(Qt::Checked);   // the user's tick: the grid gets the subject's row
    else
        m_subjectList->setCurrentItem(item);
}

void SubjectSetupWindow::copyTeacherClicked()
{
    CopyTeacherNames();
}

void SubjectSetupWindow::CopyTeacherNames()
{
    // Closes the editor first, so the copy includes a teacher still being typed.
    m_editor->CloseCellEditor();
    auto *mime = new QMimeData;
    mime->setText(copiedText(m_rows));
    mime->setData(kClipboardFormat, copiedData(m_rows));
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    // QClipboard takes ownership of the QMimeData.
    clipboard->setMimeData(mime);
    m_pasteTeacherButton->setEnabled(true);
}

void SubjectSetupWindow::pasteTeacherClicked()
{
    PasteTeacherNames();
}

void SubjectSetupWindow::PasteTeacherNames()
{
    if (m_rows.isEmpty()) {   // no row to take a name
        showNotice(this, chosenClass().isEmpty()
                             ? QStringLiteral("请先选择班级，在右面的学科列表中勾选本班的学科，再粘贴教师名。")
                             : QStringLiteral("本班还没有学科：请先在右面的学科列表中勾选本班的学科，再粘贴教师名。"));
        return;
    }
    // Only a text the copy button made (marked, and unchanged since) is pasted.
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    // Text from another program lacks this format and is ignored without any message.
    if (!mime || !mime->hasFormat(kClipboardFormat))
        return;
    const std::optional<QVector<TeachingAssignment>> copied = copiedRows(mime->data(kClipboardFormat));
    // A copy with no rows, or whose text was changed after the copy, is ignored.
    if (!copied || copied->isEmpty() || copiedText(*copied) != mime->text())
        return;
    m_editor->CloseCellEditor();
    // The paste is worked out on a copy of the rows, so a refusal below leaves m_rows and the grid
    // unchanged.
    QVector<TeachingAssignment> pasted = m_rows;
    if (pasteTeachersBySubject(pasted, *copied) == 0) {
        showNotice(this, QStringLiteral("复制的教师名中没有本班的学科，没有粘贴。"));
        return;
    }
    const bool anyTeacher = std::any_of(m_rows.cbegin(), m_rows.cend(),
                                        [](const TeachingAssignment &row) { return !row.teacher.isEmpty(); });
    // The user is asked only when some teacher would be overwritten. An all-empty grid takes the
    // paste without a question.
    if (anyTeacher && !askYesNo(this, QStringLiteral("你真的要把所有任课教师姓名都更换为复制内容吗？")))
        return;
    m_rows = pasted;
    // Only the teacher column changes; the rows keep their subjects and order.
    for (int j = 0; j < m_rows.size(); ++j)
        m_teacherGrid->setTextMatrix(j + 1, kColTeacher, m_rows[j].teacher);
    widenColumns();
}

void SubjectSetupWindow::widenColumns()
{
    // With only the header row, the row range is 1 to 0.
    m_teacherGrid->widenColumnsToText(kColGradeGroup, kColTeacher, 1, m_teacherGrid->Rows() - 1);
}

void SubjectSetupWindow::saveClicked()
{
    SaveTeachingAssignments();
}

bool SubjectSetupWindow::hasUnsavedChanges() const
{
    // The two lists are compared element by element and in order, so reordered rows also count as
    // a change.
    return m_rows != m_saved;
}

bool SubjectSetupWindow::SaveTeachingAssignments()
{
    m_editor->CloseCellEditor();
    // The check reads the session's sign-in, not the state of the toggle's button.
    if (!adminSignedIn(session())) {
        showNotice(this, QStringLiteral("请管理员先登陆,才能查看和修改。"));
        m_toggle->showState();
        return false;
    }
    if (m_rows.isEmpty()) {
        showNotice(this, QStringLiteral("没有任何学科,无法保存。"));
        return false;
    }
    // The scope saved is the one the grid was loaded for, which may differ from the combos while a
    // new choice is being settled.
    const TeachingScope scope = shownScope();
    const QVector<TeachingAssignment> rows = m_rows;
    const TeachingSaveResult result = db::saveWith<TeachingSaveResult>(connection(), [&](db::Connection &c) {
        // m_saved tells the save which rows were read, so it can find rows that were changed,
        // deleted or added since.
        return organisation::SaveTeachingAssignments(c, scope, m_saved, rows);
    });
    if (!result.ok) {
        reportSaveFailure(this, QStringLiteral("任课教师没有保存,数据没有改变："), result.error);
        return false;
    }
    // After a failure m_saved is kept, so hasUnsavedChanges stays true and closing the window asks
    // again.
    m_saved = rows;
    showNotice(this, QStringLiteral("您设置的") + scope.gradeGroup + scope.className
                         + QStringLiteral("的所有任课教师,已经保存完毕。"));
    return true;
}

FormWindow::UnsavedWork SubjectSetupWindow::unsavedWork()
{
    // Closes the editor so a teacher still being typed counts as a change.
    m_editor->CloseCellEditor();
    if (!hasUnsavedChanges())
        return {};
    return {.question = QStringLiteral("请问?是否将%1%2的任课教师保存为现在的设置？").arg(m_shown.gradeGroup, m_shown.className),
            .save = [this] { return SaveTeachingAssignments(); }};
}

void SubjectSetupWindow::restoreShownChoice()
{
    // Signals are blocked so that setting the indexes back triggers no handler.
    const QSignalBlocker blockGradeGroup(m_gradeGroupCombo);
    const QSignalBlocker blockClass(m_classCombo);
    m_gradeGroupIndex = m_shownGradeGroup;
    m_classIndex = m_shownClass;
    m_gradeGroupCombo->setCurrentIndex(m_gradeGroupIndex);
    m_classCombo->setCurrentIndex(m_classIndex);
}

void SubjectSetupWindow::closeClicked()
{
    // Any unsaved rows are handled through unsavedWork before the window closes.
    CloseWindow(this);   // the close asks about unsaved changes
}

} // namespace tessaly
