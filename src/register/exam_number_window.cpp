/*
 * A modal dialog that prints the exam numbers of a class. ClassChoice drives the two drop-downs
 * from grade group to class. classChosen reads the class's members once and keeps them in
 * m_students with m_chosen set, and forgetChoiceResults clears both. Form_Load centres the dialog
 * and loads the grade groups, so it must run before any choice. 确定 builds the page from the kept
 * students and the two ticks, closes the dialog and hands the page on.
 */
#include "register/exam_number_window.h"

#include "kit/form_layout.h"
#include "kit/selection.h"
#include "kit/window_steps.h"
#include "school/class_code.h"
#include "school/class_members.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly {

ExamNumberWindow::ExamNumberWindow(WindowHost &host, QWidget *parent) : QDialog(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("打印考号"));
    setWindowTitle(QStringLiteral("打印考号"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_gradeGroupCombo = named(new QComboBox(this), "Combo1");
    m_classCombo = named(new QComboBox(this), "Combo2");
    fitDropDown(m_gradeGroupCombo);
    fitDropDown(m_classCombo);
    m_printNameCheck = named(new QCheckBox(QStringLiteral("打印姓名"), this), "Check1");
    m_lastFourCheck = named(new QCheckBox(QStringLiteral("打印学籍后四位"), this), "Check2");
    // Both options start ticked: names before the numbers, and only the last four characters
    // printed.
    m_printNameCheck->setChecked(true);
    m_lastFourCheck->setChecked(true);

    QGridLayout *form = captionedGrid(
        this, {{QStringLiteral("选年级组:"), m_gradeGroupCombo}, {QStringLiteral("选 班 级:"), m_classCombo}}, nullptr,
        QStringLiteral("lblLabels"));
    form->setHorizontalSpacing(10);
    // Room for a grade-group name beside the drop-down arrow.
    for (QComboBox *box : {m_gradeGroupCombo, m_classCombo}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("初一年级组初一")));
    }
    form->addWidget(m_printNameCheck, 2, 1);
    form->addWidget(m_lastFourCheck, 3, 1);

    const QString buttonTexts[] = {QStringLiteral("确定"), QStringLiteral("取消")};
    QList<QPushButton *> buttons;   // 0 确定, 1 取消
    // Both buttons share one object name, so the index captured by each lambda is what tells
    // buttonClicked which one was pressed. With auto-default off, Enter presses neither.
    for (int i = 0; i < 2; ++i) {
        auto *b = named(new QPushButton(buttonTexts[i], this), "Command1");
        b->setAutoDefault(false);
        buttons.append(b);
        connect(b, &QPushButton::clicked, this, [this, i] { buttonClicked(i); });
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(14);
    layout->addLayout(form);
    layout->addLayout(buttonRow(buttons));
    // The dialog takes the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_gradeGroupCombo, &QComboBox::activated, this, &ExamNumberWindow::gradeGroupChosen);
    connect(m_classCombo, &QComboBox::activated, this, &ExamNumberWindow::classChosen);
    // The class choice is built last, once both drop-downs exist and their activated signals are
    // connected.
    m_choice = std::make_unique<ClassChoice>(
        ClassChoice::Steps{.gradeGroup = m_gradeGroupCombo, .klass = m_classCombo, .classes = ClassVariant::NamesOnly}, *this, this);
}

void ExamNumberWindow::Form_Load()
{
    // A dialog of its own: it opens over the main window, not at the screen's corner.
    adjustSize();
    CentreOnMainWindow(this, host().hostWidget(), 0);
    m_choice->loadGradeGroups();
}

void ExamNumberWindow::gradeGroupChosen(int index)
{
    m_choice->chooseGradeGroup(index);
}

void ExamNumberWindow::forgetChoiceResults()
{
    m_chosen = false;
    m_students.clear();
}

void ExamNumberWindow::classChosen(int index)
{
    // When the class choice does not go through, the students and the flag of the previous choice
    // stay as they were.
    if (!m_choice->chooseClass(index))
        return;
    // Only the columns in kExamNumberColumns are read, and the first two columns of each row
    // become one student.
    m_students = reg::examNumberStudents(
        loadClassMembers(connection(), m_choice->identity(), reg::kExamNumberColumns, this).rows);
    m_chosen = true;
}

void ExamNumberWindow::buttonClicked(int index)
{
    if (index == 0)
        PrintExamNumbers();
    else
        reject();
}

void ExamNumberWindow::PrintExamNumbers()
{
    // Nothing to print without a class or for an empty class: the window stays.
    if (!m_chosen || m_students.isEmpty())
        return;
    const QString page = reg::examNumberPage(m_choice->gradeGroup(), m_choice->className(), m_choice->identity().classCode, m_students,
                                             {m_printNameCheck->isChecked(), m_lastFourCheck->isChecked()});
    // The page is built while the ticks can still be read. The host is taken before accept(), and
    // the page reaches the print page only after the dialog has closed.
    WindowHost &h = host();
    accept();
    h.handToPrintPage(page);
}

} // namespace tessaly
