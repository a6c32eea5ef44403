/*
 * Shows the register columns of a class's students in a read-only grid and exports them as the
 * register sheet. Two combo boxes, grade group then class, are driven by a ClassChoice built in
 * the constructor; Form_Load loads the grade groups and empties the grid. Choosing a class loads
 * its members' register columns. FillSurveyGrid then turns them into SurveyRow texts, keeps them
 * in m_rows and shows them under the header row. printClicked writes the same m_rows with the
 * ClassChoice's grade group and class name.
 */
#include "register/survey_sheet_window.h"

#include "kit/selection.h"
#include "kit/window_steps.h"
#include "kit/workbook_export.h"
#include "workbook/export_workbook.h"
#include "widgets/flex_grid.h"
#include "widgets/fonts.h"
#include "school/class_code.h"
#include "school/class_members.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly {

SurveySheetWindow::SurveySheetWindow(WindowHost &host, QWidget *parent) : QWidget(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("打印学籍调查表"));
    setWindowTitle(QStringLiteral("学籍调查表"));

    auto *titleLabel = named(new QLabel(QStringLiteral("打印学籍调查表"), this), "Label4");
    titleLabel->setFont(cjkFont(QStringLiteral("黑体"), 16, true));
    titleLabel->setAlignment(Qt::AlignCenter);
    auto *purposeLabel = named(new QLabel(QStringLiteral("    设置本功能意图：使用本页，班主任可以打印出来，让学生修改或添写各个项目。"), this),
                   "Label1");
    purposeLabel->setWordWrap(true);

    auto *choice = new QGroupBox(this);
    auto *choosePrompt = named(new QLabel(QStringLiteral("请选择年级组及班级"), choice), "Text1");
    choosePrompt->setAlignment(Qt::AlignCenter);
    auto *gradeGroupCombo = named(new QComboBox(choice), "Combo1");
    auto *classCombo = named(new QComboBox(choice), "Combo2");
    // Room for a grade-group name beside the drop-down arrow.
    for (QComboBox *box : {gradeGroupCombo, classCombo}) {
        fitDropDown(box);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("初一年级组初一年级")));
    }
    auto *boxes = new QFormLayout;
    boxes->addRow(named(new QLabel(QStringLiteral("选择年级组："), choice), "lblLabels"), gradeGroupCombo);
    boxes->addRow(named(new QLabel(QStringLiteral("选择班级："), choice), "lblLabels"), classCombo);
    auto *choiceLayout = new QVBoxLayout(choice);
    choiceLayout->addWidget(choosePrompt);
    choiceLayout->addLayout(boxes);

    auto *printButton = named(new QPushButton(QStringLiteral("打印"), this), "Command1");
    auto *closeButton = named(new QPushButton(QStringLiteral("关闭"), this), "Command2");

    auto *sheetHeading = named(new QLabel(QStringLiteral("学生学籍调查表"), this), "Text3");
    sheetHeading->setAlignment(Qt::AlignCenter);
    m_surveyGrid = named(new FlexGrid(this), "Grid1");
    m_surveyGrid->setRows(1);
    m_surveyGrid->setFixedRows(1);
    m_surveyGrid->setFixedCols(0);
    // The format string gives the header row; with no fixed column, every column scrolls.
    m_surveyGrid->setFormatString(reg::surveyGridFormat());

    auto *left = new QVBoxLayout;
    left->addWidget(choice);
    left->addWidget(printButton);
    left->addWidget(closeButton);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(sheetHeading);
    right->addWidget(m_surveyGrid, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel);
    layout->addWidget(purposeLabel);
    layout->addLayout(body, 1);
    connect(gradeGroupCombo, &QComboBox::activated, this, &SurveySheetWindow::gradeGroupChosen);
    connect(classCombo, &QComboBox::activated, this, &SurveySheetWindow::classChosen);
    // Built after the combos' activated signals are connected and before Form_Load uses it;
    // gradeGroupChosen and classChosen only pass the index on to it.
    m_choice = std::make_unique<ClassChoice>(
        ClassChoice::Steps{.gradeGroup = gradeGroupCombo, .klass = classCombo, .classes = ClassVariant::WithPassword}, *this, this);
    connect(printButton, &QPushButton::clicked, this, &SurveySheetWindow::printClicked);
    connect(closeButton, &QPushButton::clicked, this, &SurveySheetWindow::closeClicked);
}

QSize SurveySheetWindow::sizeHint() const
{
    return {1000, 600};
}

void SurveySheetWindow::Form_Load()
{
    MoveToTopLeft(this);
    // The grade groups come first; the grid is then cut back to its header row.
    m_choice->loadGradeGroups();
    forgetChoiceResults();
}

void SurveySheetWindow::gradeGroupChosen(int index)
{
    m_choice->chooseGradeGroup(index);
}

void SurveySheetWindow::classChosen(int index)
{
    // When chooseClass reports no class, the grid is not refilled.
    if (!m_choice->chooseClass(index))
        return;
    FillSurveyGrid(loadClassMembers(connection(), m_choice->identity(), school::registerColumns(), this).rows);
}

void SurveySheetWindow::FillSurveyGrid(const QVector<QVector<QVariant>> &members)
{
    // m_rows is replaced, not appended to, so it always matches the grid rows written below.
    m_rows = reg::surveyRows(members, m_choice->identity().classCode);
    m_surveyGrid->setUpdatesEnabled(false);
    m_surveyGrid->setRows(1 + int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r)
        for (int c = 0; c < reg::kSurveyCols; ++c)
            m_surveyGrid->setTextMatrix(r + 1, c, m_rows[r].value(c));
    // All columns are widened to fit the student rows' texts, from row 1 to the last.
    m_surveyGrid->widenColumnsToText(0, reg::kSurveyCols - 1, 1, m_surveyGrid->Rows() - 1);
    m_surveyGrid->setUpdatesEnabled(true);
}

void SurveySheetWindow::forgetChoiceResults()
{
    m_rows.clear();
    m_surveyGrid->setRows(1);
}

void SurveySheetWindow::printClicked()
{
    ExportWorkbook book(ExportWorkbook::kNewWorkbookSheets);
    // With no class chosen, m_rows is empty and the sheet has only its title and header row.
    reg::addSurveySheet(book, m_choice->gradeGroup(), m_choice->className(), m_rows);
    handOverWorkbook(book, this);
}

void SurveySheetWindow::closeClicked()
{
    CloseWindow(this);
}

} // namespace tessaly
