/*
 * Builds the import panel's widgets and connects them to the register sheet, which holds the
 * bindings and the field chosen. The workbook picker reports a chosen worksheet and clicked
 * headers; each is passed on to the sheet, and the binding labels are redrawn from the sheet's
 * mapping. A worksheet choice also checks the 姓名 option and presets the mode from the shown count
 * without a message. A mode click goes through modeChosen, which may show a notice or switch to
 * fresh. Start and cancel only re-emit signals for the window.
 */
#include "register/register_import_panel.h"
#include "register/register_sheet.h"

#include "kit/form_layout.h"
#include "kit/import_panel.h"
#include "kit/selection.h"
#include "kit/window_base.h"
#include "widgets/fonts.h"
#include "widgets/messages.h"
#include "workbook/import_workbook.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tessaly {

namespace {

// A binding label keeps its width: a long caption is elided, and shown whole
// as the tooltip, so that the header list beside never moves under the mouse.
// The middle goes: the captions of a two-row header share their first part
// (家庭情况联系电话, 家庭情况家庭住址), their ends tell them apart.
void showBinding(QLabel *label, const QString &caption)
{
    // The tooltip keeps the whole caption. The elision fits the label's contents rect, whose width
    // build() fixes, so the label never grows.
    label->setToolTip(caption);
    label->setText(label->fontMetrics().elidedText(caption, Qt::ElideMiddle, label->contentsRect().width()));
}

} // namespace

// build() must run before the connects below, since it creates m_picker and the mode options they
// use.
RegisterImportPanel::RegisterImportPanel(reg::RegisterSheet &sheet, std::function<Context()> context, QWidget *parent)
    : QGroupBox(parent), m_sheet(sheet), m_context(std::move(context))
{
    setObjectName(QStringLiteral("Frame5"));
    build();
    connect(m_picker, &WorkbookPicker::sheetRead, this, &RegisterImportPanel::sheetChosen);
    connect(m_picker, &WorkbookPicker::headerClicked, this, &RegisterImportPanel::sheetHeaderChosen);
    // Enter on a header binds it as a click does.
    connect(m_picker->headerList(), &QListWidget::itemActivated, this, [this] {
        // currentRow() is -1 when no item is current; the check keeps a -1 position from reaching
        // the binding.
        if (const int position = m_picker->headerList()->currentRow(); position >= 0)
            sheetHeaderChosen(position);
    });
    // clicked rather than toggled: setChecked emits no clicked, so presetMode and the switch to
    // fresh call modeChosen themselves.
    for (QRadioButton *option : m_modeOptions)
        connect(option, &QRadioButton::clicked, this, &RegisterImportPanel::modeChosen);
    // The panel starts hidden.
    hide();
}

RegisterImportPanel::~RegisterImportPanel() = default;

void RegisterImportPanel::build()
{
    auto *title = new QLabel(QStringLiteral("导入电子表格Excel文件中学籍内容"), this);
    // The title is 1.3 times the label's default point size.
    title->setFont(cjkFont(QStringLiteral("黑体"), title->font().pointSizeF() * 1.3));
    title->setAlignment(Qt::AlignCenter);

    // The caption lists are the ones the picker weighs to find the caption row below a title;
    // header texts are trimmed.
    m_picker = new WorkbookPicker(this, {"Command5", "Text4", "Combo4", "List3"}, HeaderText::Trimmed,
                                  {reg::registerCaptions(), reg::nameCaptions()});
    fitDropDown(m_picker->sheetCombo());
    QListWidget *headerList = m_picker->headerList();
    // A fixed width: the advance of 原毕业学校名称 plus 24 pixels.
    headerList->setFixedWidth(headerList->fontMetrics().horizontalAdvance(QStringLiteral("原毕业学校名称")) + 24);

    // Index 0 is fresh and 1 is by name; mode(), hasMode() and presetMode() rely on this order.
    m_modeOptions[0] = named(new QRadioButton(reg::kFreshImportCaption, this), "Option1_0");
    m_modeOptions[1] = named(new QRadioButton(reg::kByNameImportCaption, this), "Option1_1");
    // A group of their own: the field options below are no partners of the modes,
    // and a click on the chosen mode leaves it chosen.
    auto *modeGroup = new QButtonGroup(this);
    modeGroup->addButton(m_modeOptions[0]);
    modeGroup->addButton(m_modeOptions[1]);
    auto *fieldHint = named(new QLabel(QStringLiteral("请先选中所需新生资料单选框内容，再点击列提供资料的相应内容。"), this),
                    "Label20");
    fieldHint->setWordWrap(true);
    auto *notesLabel = named(new QLabel(QStringList{QStringLiteral("操作说明："),
                                          QStringLiteral("导入的电子表格 （Excel） 文件必须含有学生的以下情况，才能导入。"),
                                          QStringLiteral("1、学生姓名(Excel文件中必需含有)"),
                                          QStringLiteral("2、其它选项可有可无，没有的项需要手工录入。"),
                                          QStringLiteral("3、（Excel）文件中只包括本班的学生，不能包含其它班的学生，否则会一起导入。")}
                               .join(QLatin1Char('\n')),
                           this),
                   "Label9");
    notesLabel->setWordWrap(true);
    auto *start = named(new QPushButton(QStringLiteral("导入开始"), this), "Command8");
    auto *cancel = named(new QPushButton(QStringLiteral("取消导入"), this), "Command9");

    // The field options, one group, each beside its bordered binding label.
    auto *fieldPanel = named(new QWidget(this), "Picture1");
    auto *fields = new QGridLayout(fieldPanel);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(new QLabel(QStringLiteral("所需新生资料"), fieldPanel), 0, 0, 1, 4);
    QList<FieldOptionName> names;
    for (const reg::ImportField &field : reg::importFields())
        names.append({field.caption, field.option});
    // The callback tells the sheet which field is chosen; sheetHeaderChosen then binds a header to
    // it.
    m_fieldOptions = makeFieldOptions(fieldPanel, names, [this](int f) { m_sheet.chooseField(f); });
    // 16 fields give 8 rows per column pair.
    const int rowsPerColumn = reg::kImportFieldCount / 2;
    for (int f = 0; f < reg::kImportFieldCount; ++f) {
        // The label carries the object name importFields() gives it.
        auto *label = named(new QLabel(fieldPanel), reg::importFields()[std::size_t(f)].label);
        label->setFrameShape(QFrame::Box);
        // The width fits 原毕业学校 plus the frame on both sides and 4 pixels; longer captions are
        // elided by showBinding.
        label->setFixedWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("原毕业学校")) + 2 * label->frameWidth()
                             + 4);
        m_bindingLabels[std::size_t(f)] = label;
        // Row 0 holds the heading across four columns. Fields 0–7 take rows 1–8 in columns 0
        // (option) and 1 (label); fields 8–15 take rows 1–8 in columns 2 and 3.
        const int row = 1 + f % rowsPerColumn;
        const int col = 2 * (f / rowsPerColumn);
        fields->addWidget(m_fieldOptions[f], row, col);
        fields->addWidget(label, row, col + 1);
    }

    // Laid out to take the grid's place while it is open.
    auto *panel = new QGridLayout(this);
    panel->addWidget(title, 0, 0, 1, 3);
    auto *file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("①选择(Excel)文件"), this));
    file->addWidget(m_picker->pathBox(), 1);
    file->addWidget(m_picker->browseButton());
    file->addSpacing(12);
    file->addWidget(new QLabel(QStringLiteral("②选择学生资料所在的表"), this));
    file->addWidget(m_picker->sheetCombo(), 1);
    panel->addLayout(file, 1, 0, 1, 3);
    auto *modes = new QGridLayout;
    modes->addWidget(new QLabel(QStringLiteral("③导入要求"), this), 0, 0);
    modes->addWidget(m_modeOptions[0], 0, 1, 1, 2);
    // The option's own caption says how it imports: no note repeats it beside it.
    modes->addWidget(m_modeOptions[1], 1, 1, 1, 2);
    modes->setColumnStretch(2, 1);
    panel->addLayout(modes, 2, 0, 1, 3);
    panel->addWidget(new QLabel(QStringLiteral("④所需资料与(Excel)文件中的列内容对应起来"), this), 3, 0, 1, 3);
    // The field panel spans rows 4 and 5, so the header list in row 5 sits beside it; row 5 takes
    // the extra height.
    panel->addWidget(fieldPanel, 4, 0, 2, 1, Qt::AlignTop);
    panel->addWidget(new QLabel(QStringLiteral("表中列提供资料"), this), 4, 1);
    panel->addWidget(headerList, 5, 1);
    auto *notes = new QVBoxLayout;
    notes->addWidget(m_picker->captionRowLabel());
    notes->addWidget(fieldHint);
    notes->addWidget(notesLabel);
    notes->addStretch();
    panel->addLayout(notes, 4, 2, 2, 1);
    panel->addLayout(buttonRow({start, cancel}), 6, 0, 1, 3);
    panel->setColumnStretch(2, 1);
    panel->setRowStretch(5, 1);
    connect(start, &QPushButton::clicked, this, &RegisterImportPanel::startAsked);
    connect(cancel, &QPushButton::clicked, this, &RegisterImportPanel::cancelAsked);
}

reg::ImportMode RegisterImportPanel::mode() const
{
    // Fresh also when neither option is checked; hasMode() tells that case apart.
    return m_modeOptions[1]->isChecked() ? reg::ImportMode::ByName : reg::ImportMode::Fresh;
}

bool RegisterImportPanel::hasMode() const
{
    return m_modeOptions[0]->isChecked() || m_modeOptions[1]->isChecked();
}

ImportWorkbook *RegisterImportPanel::workbook() const
{
    // nullptr until the picker has a worksheet chosen, even when a workbook is open.
    return m_picker->sheetChosen() ? m_picker->workbook() : nullptr;
}

void RegisterImportPanel::sheetChosen(const SheetHeader &header)
{
    // Each label is redrawn from the mapping as chooseSheet leaves it.
    m_sheet.chooseSheet(header.headers, header.row, header.firstColumn);
    for (int f = 0; f < reg::kImportFieldCount; ++f)
        showBinding(m_bindingLabels[std::size_t(f)], m_sheet.importMapping()[std::size_t(f)].label);
    // Checks the 姓名 option, the key both modes need.
    m_fieldOptions[reg::kFieldName]->setChecked(true);
    // A class showing more than 0 students presets by name; an empty one presets fresh.
    presetMode(reg::presetMode(m_context().shownCount));
}

void RegisterImportPanel::presetMode(reg::ImportMode mode)
{
    // The flag is set first so that modeChosen, called below, consumes it and shows no notice.
    m_skipModeNotice = true;
    // setChecked emits no clicked, so modeChosen is called directly.
    m_modeOptions[mode == reg::ImportMode::Fresh ? 0 : 1]->setChecked(true);
    modeChosen();
}

void RegisterImportPanel::sheetHeaderChosen(int position)
{
    // When the sheet binds nothing, the label stays as it is.
    if (!m_sheet.bindChosen(m_picker->sheetHeader().headers, position))
        return;
    const std::size_t f = std::size_t(m_sheet.chosenField());
    showBinding(m_bindingLabels[f], m_sheet.importMapping()[f].label);
}

void RegisterImportPanel::modeChosen()
{
    // The flag is consumed by exactly one call: it is cleared and that call shows nothing.
    if (m_skipModeNotice) {
        m_skipModeNotice = false;
        return;
    }
    const Context context = m_context();
    const reg::ModeChoiceNotice notice =
        reg::modeChoiceNotice(mode(), context.shownCount, context.gradeGroup, context.className);
    if (!notice.text.isEmpty())
        showNotice(this, notice.text);
    // The recursive call weighs the fresh mode in the same way, so any notice for it is shown as
    // well.
    if (notice.switchToFresh) {
        m_modeOptions[0]->setChecked(true);
        modeChosen();
    }
}

} // namespace tessaly
