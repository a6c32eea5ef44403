/*
 * Builds the import panel (Frame1) of 新生分班 and turns its clicks into calls on the shared
 * PlacementSheet, which holds the mapping while the widgets only show it. A WorkbookPicker reads
 * the file and its sheets. When it reads a sheet's headers, the mapping is rebuilt from them, and
 * a click on a header binds that header to the field chosen by the four radio options. The binding
 * labels and the score list are redrawn from the sheet after each change. 导入 checks the mapping
 * and the book, may ask about rows below an empty 姓名, and emits startAsked for the window to do
 * the reading.
 */
#include "organisation/student_list_import_panel.h"

#include "kit/import_panel.h"
#include "kit/window_base.h"
#include "organisation/placement_panels.h"
#include "organisation/placement_sheet.h"
#include "widgets/messages.h"
#include "workbook/import_workbook.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace tessaly {

using namespace organisation;
using Field = PlacementSheet::Field;

StudentListImportPanel::StudentListImportPanel(PlacementSheet &sheet, QWidget *parent)
    : QFrame(parent), m_sheet(sheet)
{
    setUpPanel(this, "Frame1");
    build();
    connect(m_picker, &WorkbookPicker::sheetRead, this, [this](const SheetHeader &header) {
        // chooseSheet runs first, so showMapping then displays only the bindings that survived the
        // new headers.
        m_sheet.chooseSheet(header.headers, header.row, header.firstColumn);
        showMapping();
    });
    connect(m_picker, &WorkbookPicker::headerClicked, this, &StudentListImportPanel::sheetHeaderChosen);
    // The panel starts hidden; it appears only when shown from outside.
    hide();
}

StudentListImportPanel::~StudentListImportPanel() = default;

void StudentListImportPanel::build()
{
    auto *heading = panelHeading(QStringLiteral("导入电子表格Excel文件"), this, "Label1");
    m_picker = new WorkbookPicker(this, {"Command2", "Text2", "Combo1", "List3"}, HeaderText::AsStored,
                                  {studentListCaptions(), studentNameCaptions()});
    // The option's index is cast straight to Field, so the order 代码, 姓名, 性别, 成绩 must match Code,
    // Name, Sex, Score. The same index is used for m_fieldOptions wherever the chosen field is
    // looked up.
    m_fieldOptions = makeFieldOptions(this,
                                      {{QStringLiteral("代码"), "Option1"},
                                       {QStringLiteral("姓名"), "Option2"},
                                       {QStringLiteral("性别"), "Option3"},
                                       {QStringLiteral("成绩"), "Option4"}},
                                      [this](int f) { m_sheet.chooseField(Field(f)); });
    // Checking the option of the sheet's current field keeps the radio buttons in step with what
    // bindChosen will bind.
    m_fieldOptions[int(m_sheet.chosenField())]->setChecked(true);
    m_bindingLabels = {named(new QLabel(this), "Label6"), named(new QLabel(this), "Label7"),
                       named(new QLabel(this), "Label8")};
    for (QLabel *l : m_bindingLabels) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        // The width fits the caption 新生姓名列 plus 8 px of margin.
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("新生姓名列")) + 8);
    }
    m_scoreList = named(new QListWidget(this), "List2");
    auto *notes = named(new QLabel(QStringLiteral("操作说明：Excel表中必须有以下内容：\n"
                                                  "1、新生代码（用来保证新生的唯一性）　2、新生姓名\n"
                                                  "3、新生性别（保证新分出的班男女生均衡）\n"
                                                  "4、入学成绩（保证新分出的班成绩均衡）。"),
                                   this),
                        "Label9");
    auto *start = named(new QPushButton(QStringLiteral("导入"), this), "Command8");
    auto *cancel = named(new QPushButton(QStringLiteral("取消"), this), "Command9");
    auto *reset = named(new QPushButton(QStringLiteral("重填"), this), "Command10");

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_picker->pathBox(), 1);
    fileRow->addWidget(m_picker->browseButton());
    auto *fields = new QGridLayout;
    // Grid rows 1 to 3 pair the Code, Name and Sex options with their labels. Score takes row 4,
    // aligned to the top beside its taller list.
    for (int f = 0; f < 3; ++f) {
        fields->addWidget(m_fieldOptions[f], f + 1, 0);
        fields->addWidget(m_bindingLabels[std::size_t(f)], f + 1, 1);
    }
    fields->addWidget(m_fieldOptions[int(Field::Score)], 4, 0, Qt::AlignTop);
    fields->addWidget(m_scoreList, 4, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(reset);
    buttons->addWidget(cancel);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 6, 8, 8);
    grid->setVerticalSpacing(4);
    auto *sheetRow = new QHBoxLayout;
    sheetRow->addWidget(new QLabel(QStringLiteral("②选择新生资料所在的表"), this));
    sheetRow->addWidget(m_picker->sheetCombo(), 1);
    QListWidget *headerList = m_picker->headerList();
    // For example, with a font height of 14, listRow is 16. The score list then gets at least 48
    // px for three entries and the header list 80 px for five, each plus both frame borders.
    const int listRow = m_scoreList->fontMetrics().height() + 2;
    m_scoreList->setMinimumHeight(listRow * 3 + 2 * m_scoreList->frameWidth());
    headerList->setMinimumHeight(listRow * 5 + 2 * headerList->frameWidth());

    grid->addWidget(heading, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("①选择新生资料(Excel)文件"), this), 1, 0, 1, 2);
    grid->addLayout(fileRow, 2, 0, 1, 2);
    grid->addLayout(sheetRow, 4, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("表中提供资料"), this), 5, 0);
    grid->addWidget(new QLabel(QStringLiteral("所需新生资料"), this), 5, 1);
    grid->addWidget(headerList, 6, 0);
    grid->addLayout(fields, 6, 1);
    grid->addWidget(m_picker->captionRowLabel(), 7, 0, 1, 2);
    grid->addWidget(notes, 8, 0, 1, 2);
    grid->addLayout(buttons, 9, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(6, 1);

    connect(start, &QPushButton::clicked, this, &StudentListImportPanel::startClicked);
    connect(cancel, &QPushButton::clicked, this, &StudentListImportPanel::cancelAsked);
    // 重填 clears the bindings and resets the field to 代码 in the sheet; showMapping then empties the
    // labels and the list and re-checks 代码.
    connect(reset, &QPushButton::clicked, this, [this] {
        m_sheet.clearMapping();
        showMapping();
    });
}

std::shared_ptr<ImportWorkbook> StudentListImportPanel::workbook() const
{
    // The workbook comes out shared, so it can outlive the picker's hold on it once handed on.
    return m_picker->sharedWorkbook();
}

void StudentListImportPanel::releaseWorkbook()
{
    m_picker->releaseWorkbook();
}

void StudentListImportPanel::showBindings()
{
    // Only the three single fields are shown here; the score list is kept up by showMapping and
    // sheetHeaderChosen.
    const StudentMapping &mapping = m_sheet.mapping();
    m_bindingLabels[0]->setText(mapping.code.label);
    m_bindingLabels[1]->setText(mapping.name.label);
    m_bindingLabels[2]->setText(mapping.sex.label);
}

void StudentListImportPanel::showMapping()
{
    showBindings();
    // The score list is rebuilt whole from the mapping rather than patched.
    m_scoreList->clear();
    for (const ColumnBinding &score : m_sheet.mapping().scores)
        m_scoreList->addItem(score.label);
    m_fieldOptions[int(m_sheet.chosenField())]->setChecked(true);
}

void StudentListImportPanel::sheetHeaderChosen(int position)
{
    // TooManyScores shows a notice naming the limit; NotBound changes nothing that can be seen.
    switch (m_sheet.bindChosen(position)) {
    case PlacementSheet::Binding::TooManyScores:
        showNotice(this, QStringLiteral("成绩最多只能对应%1列，这一列没有加入。").arg(kMaxScoreColumns), kTitleHintDots);
        return;
    case PlacementSheet::Binding::NotBound:
        return;
    case PlacementSheet::Binding::Bound:
        break;
    }
    if (m_sheet.chosenField() == Field::Score)
        m_scoreList->addItem(m_sheet.mapping().scores.last().label);
    else
        showBindings();
}

void StudentListImportPanel::startClicked()
{
    // book is dereferenced only after both checks below pass.
    ImportWorkbook *book = m_picker->workbook();
    if (!m_sheet.canImport() || !m_picker->sheetChosen()) {
        showNotice(this, QStringLiteral("没有新生分班所需要的全部信息，请按要求设置好全部内容。"), kTitleHintDots);
        return;
    }
    if (const QString refusal = m_sheet.importRefusal(*book); !refusal.isEmpty()) {
        showNotice(this, refusal, kTitleHintDots);
        return;
    }
    const QString question = m_sheet.belowGapQuestion(*book);
    // The flag emitted is true only when there is a question and the answer is yes; an empty
    // question gives false without asking.
    emit startAsked(!question.isEmpty() && askYesNoDefaultNo(this, question, kTitleHintDots));
}

} // namespace tessaly
