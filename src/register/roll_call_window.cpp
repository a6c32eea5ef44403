/*
 * Shows the roll-call sheet of a class picked in a class tree and exports it. Form_Load fills the
 * tree from the database and lays out the grid's header row once: seat, name and the days 1 … 31.
 * A click on a class node resolves the class for the session's date, loads each member's 学籍号 and
 * 姓名 through reg::rollCallStudents into m_students, and writes them below the header. printClicked
 * writes m_chosen and m_students into a new workbook. forgetChoiceResults runs first on every
 * click, so a grade-group node or a new class never keeps the previous students.
 */
#include "register/roll_call_window.h"

#include "kit/form_layout.h"
#include "kit/selection.h"
#include "kit/window_steps.h"
#include "kit/workbook_export.h"
#include "workbook/export_workbook.h"
#include "widgets/flex_grid.h"
#include "widgets/fonts.h"
#include "widgets/messages.h"
#include "school/class_members.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaly {

namespace {

const QString kRollCallTitle = QStringLiteral("打印点名册");

// Grid widths in twips: 学号, 姓名, days 1 … 9, days 10 … 31.
constexpr int kSeatWidth = 445;
constexpr int kNameWidth = 750;
constexpr int kShortDayWidth = 240;
constexpr int kLongDayWidth = 260;

} // namespace

// Only builds and wires the widgets; the grid gets its columns and headers in Form_Load.
RollCallWindow::RollCallWindow(WindowHost &host, QWidget *parent) : QWidget(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("打印点名册"));
    setWindowTitle(kRollCallTitle);

    m_titleLabel = named(new QLabel(kRollCallTitle, this), "Label4");
    m_titleLabel->setFont(cjkFont(QStringLiteral("黑体"), 16, true));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    auto *bannerLabel = named(new QLabel(QStringLiteral("=========打 印 点 名 册========="), this), "Label3");
    bannerLabel->setAlignment(Qt::AlignCenter);
    auto *treeHeading = named(new QLabel(QStringLiteral(" 请选择班级"), this), "Label1");
    m_classTree = named(new ClassTree(this), "TreeView1");
    m_rollCallGrid = named(new FlexGrid(this), "Grid1");
    auto *printButton = named(new QPushButton(QStringLiteral("打印(&P)"), this), "Command1");
    auto *closeButton = named(new QPushButton(QStringLiteral("关闭(&C)"), this), "Command7");

    // Room for the longest class name with its picture.
    m_classTree->setFixedWidth(m_classTree->fontMetrics().horizontalAdvance(QStringLiteral("初一年级组初一年级组")));

    auto *left = new QVBoxLayout;
    left->addWidget(treeHeading);
    left->addWidget(m_classTree, 1);
    QHBoxLayout *buttons = buttonRow({printButton, closeButton});
    auto *right = new QVBoxLayout;
    right->addWidget(bannerLabel);
    right->addWidget(m_rollCallGrid, 1);
    right->addLayout(buttons);
    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titleLabel);
    layout->addLayout(body, 1);
    connect(m_classTree, &ClassTree::NodeClick, this, &RollCallWindow::classNodeClicked);
    connect(printButton, &QPushButton::clicked, this, &RollCallWindow::printClicked);
    connect(closeButton, &QPushButton::clicked, this, &RollCallWindow::closeClicked);
}

QSize RollCallWindow::sizeHint() const
{
    return {960, 600};
}

void RollCallWindow::Form_Load()
{
    MoveToTopLeft(this);
    m_classTree->BuildClassTree(connection());

    m_rollCallGrid->setRows(1);
    m_rollCallGrid->setCols(reg::kRollCallCols);
    // Row 0 holds the headers, and columns 0 and 1 the seat and name, as the grid's fixed parts.
    m_rollCallGrid->setFixedRows(1);
    m_rollCallGrid->setFixedCols(2);
    m_rollCallGrid->setTextMatrix(0, 0, reg::kRollCallSeatHeader);
    m_rollCallGrid->setTextMatrix(0, 1, reg::kRollCallNameHeader);
    m_rollCallGrid->setColWidth(0, kSeatWidth);
    m_rollCallGrid->setColWidth(1, kNameWidth);
    for (int day = 1; day <= reg::kRollCallDays; ++day) {
        // Day d goes to column d + 1: day 1 lands in column 2 and day 31 in column 32, the last of
        // the 33.
        m_rollCallGrid->setTextMatrix(0, day + 1, QString::number(day));
        m_rollCallGrid->setColWidth(day + 1, day < 10 ? kShortDayWidth : kLongDayWidth);
    }
    // The designed widths are for the original font: a header it cuts off widens.
    m_rollCallGrid->widenColumnsToText(0, reg::kRollCallCols - 1, 0, 0);
    // The day columns stand evenly, each as wide as the widest.
    int dayWidth = 0;
    // Starting from 0, this finds the largest width among columns 2 … 32, which the next loop
    // gives to all 31.
    for (int c = 2; c < reg::kRollCallCols; ++c)
        dayWidth = std::max(dayWidth, m_rollCallGrid->ColWidth(c));
    for (int c = 2; c < reg::kRollCallCols; ++c)
        m_rollCallGrid->setColWidth(c, dayWidth);
    // Equal neighbours merge in the header row and in columns 0 to 4.
    m_rollCallGrid->mergeRow(0);
    for (int c = 0; c <= 4; ++c)
        m_rollCallGrid->mergeCol(c);
}

void RollCallWindow::classNodeClicked(QTreeWidgetItem *node)
{
    m_chosen = m_classTree->SelectClassNode(node);
    // Cleared before the choice is checked, so a grade-group node leaves only the header row.
    forgetChoiceResults();
    if (!m_chosen) {
        // A grade group chooses no class.
        m_titleLabel->setText(kRollCallTitle);
        return;
    }
    m_titleLabel->setText(m_chosen->key);
    // The class is resolved with the session's date as well as the grade group and class name.
    const school::ClassIdentity identity =
        school::ResolveClassCode(m_chosen->gradeGroup, m_chosen->className, session().today());
    m_students = reg::rollCallStudents(loadClassMembers(connection(), identity, reg::kRollCallColumns, this).rows);

    m_rollCallGrid->setUpdatesEnabled(false);
    // One row per student under the header: 40 students give 41 rows, with the students in rows 1
    // … 40.
    m_rollCallGrid->setRows(1 + int(m_students.size()));
    for (int i = 0; i < m_students.size(); ++i) {
        m_rollCallGrid->setTextMatrix(i + 1, 0, m_students[i].seat);
        m_rollCallGrid->setTextMatrix(i + 1, 1, m_students[i].name);
    }
    // Only the seat and name columns are widened, over the student rows; the day columns keep the
    // even width from Form_Load.
    m_rollCallGrid->widenColumnsToText(0, 1, 1, m_rollCallGrid->Rows() - 1);
    m_rollCallGrid->setUpdatesEnabled(true);
}

void RollCallWindow::forgetChoiceResults()
{
    m_students.clear();
    // Keeps row 0, the headers; the day columns stay as Form_Load set them.
    m_rollCallGrid->setRows(1);
}

void RollCallWindow::printClicked()
{
    // Before a class is chosen: the blank form.
    ExportWorkbook book(ExportWorkbook::kNewWorkbookSheets);
    // Before any class node is clicked, m_chosen is empty and m_students is empty too, so the
    // default ClassNode gives the blank form.
    reg::addRollCallSheet(book, m_chosen.value_or(ClassNode{}), m_students);
    handOverWorkbook(book, this);
}

void RollCallWindow::closeClicked()
{
    CloseWindow(this);
}

} // namespace tessaly
