/*
 * Builds the framed panels of the class-placement window: the step column with its import-mapping
 * and priority lists, the manual set-up, the progress and report panel, the class-count line and
 * the output choice. The panels that take input hold a reference to the shared PlacementSheet,
 * where priorities, the typed list and the class-count text live. User intent leaves a panel only
 * as signals, and the owning window decides what follows. Every panel but the step column starts
 * hidden, and none of them hides itself on 确定.
 */
#include "organisation/placement_panels.h"

#include "kit/window_base.h"
#include "organisation/placement_sheet.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tessaly {

using namespace organisation;

namespace {

// Green marks the step in progress. Grey marks the import button before any list exists.
const QColor kActiveStep(0, 255, 0);
const QColor kFirstStep(192, 192, 192);

// The button face in `color`; a highlighted step keeps black text, also while the step
// panel is disabled (the disabled grey does not read on green).
void paintButton(QPushButton *button, const QColor &color, bool highlighted = false)
{
    // Starting from the parent's palette, not the button's own, drops the black text that an
    // earlier highlight set.
    QPalette p = button->parentWidget()->palette();
    p.setColor(QPalette::Button, color);
    if (highlighted)
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setColor(group, QPalette::ButtonText, Qt::black);
    button->setPalette(p);
}

// A panel of one line: its heading, the fields, and 确定 and 取消 at the right end;
// hidden until it is asked for.
void lineUp(QFrame *panel, QLabel *heading, const QList<QWidget *> &fields, QPushButton *confirm, QPushButton *cancel)
{
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 6, 8, 6);
    row->addWidget(heading);
    row->addSpacing(12);
    for (QWidget *field : fields)
        row->addWidget(field);
    row->addStretch();
    row->addWidget(confirm);
    row->addWidget(cancel);
    panel->hide();
}

} // namespace

void setUpPanel(QFrame *panel, const char *name)
{
    named(panel, name);
    panel->setFrameShape(QFrame::StyledPanel);
}

QLabel *panelHeading(const QString &text, QWidget *panel, const char *name)
{
    auto *label = named(new QLabel(text, panel), name);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

PlacementSteps::PlacementSteps(PlacementSheet &sheet, QWidget *parent)
    : QFrame(parent), m_sheet(sheet)
{
    setUpPanel(this, "Frame2");
    auto *heading = panelHeading(QStringLiteral("进行分班操作"), this, "Label2");
    // Buttons are stored by their Step value, so the index sent by stepAsked converts straight
    // back to Step.
    auto step = [this](Step s, const QString &text, const char *name) {
        m_steps[std::size_t(s)] = named(new QPushButton(text, this), name);
    };
    step(Step::Import, QStringLiteral("导入Excel文件        "), "Command3");
    step(Step::Manual, QStringLiteral("人工录入新生数据     "), "Command4");
    m_importResultList = named(new QListWidget(this), "List1");
    step(Step::Check, QStringLiteral("检查数据错误         "), "Command5");
    m_priorityList = named(new QListWidget(this), "List4");
    // Filled once from the sheet; movePriority later rewrites the item texts from it.
    m_priorityList->addItems(m_sheet.priorities());
    m_priorityUpButton = named(new QPushButton(QStringLiteral("↑"), this), "Command11");
    m_priorityDownButton = named(new QPushButton(QStringLiteral("↓"), this), "Command13");
    auto *numbers = named(new QLabel(QStringLiteral("１\n２\n３\n４"), this), "Label11");
    step(Step::Place, QStringLiteral("进行分班            "), "Command6");
    step(Step::Output, QStringLiteral("保存或打印结果(&P)     "), "Command1");
    auto *close = named(new QPushButton(QStringLiteral("关闭(&C)"), this), "Command7");
    // Tall enough for four text rows plus the frame.
    m_importResultList->setFixedHeight(m_importResultList->fontMetrics().height() * 4 + 8);
    QGridLayout *priorityRows = priorities(numbers);

    auto *chosenNote = named(new QLabel(QStringLiteral("④输入择班生的班级"), this), "lblLabels");
    auto *chosenHint = named(new QLabel(QStringLiteral("请在左表中择班内填写"), this), "lblLabels");
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(8, 6, 8, 8);
    v->addWidget(heading);
    v->addWidget(m_steps[std::size_t(Step::Import)]);
    v->addWidget(m_steps[std::size_t(Step::Manual)]);
    v->addWidget(new QLabel(QStringLiteral("导入的对应结果"), this));
    v->addWidget(m_importResultList);
    v->addWidget(m_steps[std::size_t(Step::Check)]);
    v->addWidget(new QLabel(QStringLiteral("③分班条件优先权设置"), this));
    v->addLayout(priorityRows);
    v->addWidget(chosenNote);
    v->addWidget(chosenHint);
    v->addWidget(m_steps[std::size_t(Step::Place)]);
    v->addWidget(m_steps[std::size_t(Step::Output)]);
    v->addStretch();
    v->addWidget(close);

    // Read before any paintButton call, so it holds the style's own face colour, which activate
    // restores on the other steps.
    m_face = m_steps[0]->palette().color(QPalette::Button);
    for (std::size_t s = 0; s < m_steps.size(); ++s)
        connect(m_steps[s], &QPushButton::clicked, this, [this, s] { emit stepAsked(Step(s)); });
    connect(close, &QPushButton::clicked, this, &PlacementSteps::closeAsked);
    connect(m_priorityUpButton, &QPushButton::clicked, this, [this] { movePriority(-1); });
    connect(m_priorityDownButton, &QPushButton::clicked, this, [this] { movePriority(1); });
}

QGridLayout *PlacementSteps::priorities(QLabel *numbers)
{
    numbers->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The numbers stand beside the list's rows: one line of numbers per row, measured as
    // drawn (the full-width digits may come from a taller fallback font).
    const int frame = m_priorityList->frameWidth();
    // A top margin equal to the list's frame width puts the first number level with the first row
    // inside the frame.
    numbers->setContentsMargins(0, frame, 0, 0);
    // Adding 3 rounds up the division by four. A label 86 high with a frame of 1 gives rows of 22
    // and a list 90 high.
    const int line = (numbers->sizeHint().height() - frame + 3) / 4;
    for (int i = 0; i < m_priorityList->count(); ++i)
        m_priorityList->item(i)->setSizeHint(QSize(0, line));
    m_priorityList->setFixedHeight(line * 4 + 2 * frame);
    // height() already returns the fixed height just set, so the numbers column matches the list
    // exactly.
    numbers->setFixedHeight(m_priorityList->height());
    m_priorityList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_priorityList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A current row from the start gives the arrow buttons something to move.
    m_priorityList->setCurrentRow(0);

    auto *grid = new QGridLayout;
    grid->addWidget(numbers, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(m_priorityList, 0, 1, 2, 1);
    grid->addWidget(m_priorityUpButton, 0, 2);
    grid->addWidget(m_priorityDownButton, 1, 2);
    m_priorityUpButton->setFixedWidth(m_priorityUpButton->fontMetrics().horizontalAdvance(QStringLiteral("↑↑")) + 12);
    // Both arrow buttons share the width measured for two arrows.
    m_priorityDownButton->setFixedWidth(m_priorityUpButton->width());
    return grid;
}

void PlacementSteps::markFirstStep()
{
    // Painted without a highlight, so the text keeps the parent palette's colour.
    paintButton(m_steps[std::size_t(Step::Import)], kFirstStep);
}

void PlacementSteps::activate(Step step)
{
    // Every step but `step` goes back to the saved face colour, so only one button is ever green.
    for (std::size_t s = 0; s < m_steps.size(); ++s)
        paintButton(m_steps[s], Step(s) == step ? kActiveStep : m_face, Step(s) == step);
}

void PlacementSteps::showMapping(const QStringList &summary)
{
    m_importResultList->clear();
    m_importResultList->addItems(summary);
}

void PlacementSteps::movePriority(int step)
{
    // The sheet moves the priority and returns the row it moved to. A negative result leaves the
    // list untouched.
    const int other = m_sheet.movePriority(m_priorityList->currentRow(), step);
    if (other < 0)
        return;
    const QStringList &priorities = m_sheet.priorities();
    for (int i = 0; i < priorities.size(); ++i)
        m_priorityList->item(i)->setText(priorities[i]);
    // Selecting the moved row lets repeated clicks keep moving the same priority.
    m_priorityList->setCurrentRow(other);
}

ManualEntryPanel::ManualEntryPanel(PlacementSheet &sheet, QWidget *parent)
    : QFrame(parent), m_sheet(sheet)
{
    setUpPanel(this, "Frame6");
    auto *heading = panelHeading(QStringLiteral("进行人工输入设置"), this, "Label13");
    m_studentCountBox = named(new QLineEdit(this), "Text4");
    // Digits only from the keyboard; a pasted text is checked when the list is set up.
    m_studentCountBox->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_studentCountBox));
    // Seven digits wide, enough for kMaxTypedCount.
    m_studentCountBox->setFixedWidth(m_studentCountBox->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    m_subjectsBox = named(new QLineEdit(QStringLiteral("语文*数学*英语*物理*化学*生物*政治*历史*地理"), this), "Text6");
    auto *confirm = named(new QPushButton(QStringLiteral("确定"), this), "Command21");
    auto *cancel = named(new QPushButton(QStringLiteral("取消"), this), "Command19");
    auto *note = new QLabel(QStringLiteral("    说明：每个科目名称请用“*”号隔开。       如“语文*数学*物理*化学”。"), this);
    note->setWordWrap(true);

    auto *count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("新生数目"), this));
    count->addWidget(m_studentCountBox);
    count->addWidget(new QLabel(QStringLiteral("人"), this));
    count->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(8, 6, 8, 8);
    v->addWidget(heading);
    v->addLayout(count);
    v->addWidget(new QLabel(QStringLiteral("新生入学考试科目名称"), this));
    v->addWidget(m_subjectsBox);
    v->addWidget(note);
    v->addLayout(buttons);
    hide();
    connect(confirm, &QPushButton::clicked, this, &ManualEntryPanel::confirmClicked);
    connect(cancel, &QPushButton::clicked, this, &ManualEntryPanel::cancelAsked);
}

void ManualEntryPanel::focusCount()
{
    m_studentCountBox->setFocus();
}

void ManualEntryPanel::confirmClicked()
{
    // Count and subjects are checked by the sheet. Ready emits listSetUp, and the panel is left
    // for the window to hide.
    switch (m_sheet.setUpTyped(m_studentCountBox->text(), m_subjectsBox->text())) {
    case PlacementSheet::TypedList::Missing:
        showNotice(this, QStringLiteral("请输入所需要内容"), kTitleHintDots);
        return;
    case PlacementSheet::TypedList::BadCount:
        showNotice(this, QStringLiteral("新生数目请输入1至%1之间的整数。").arg(kMaxTypedCount), kTitleHintDots);
        m_studentCountBox->setFocus();
        return;
    case PlacementSheet::TypedList::Ready:
        emit listSetUp();
        return;
    }
}

PlacementReportPanel::PlacementReportPanel(QWidget *parent)
    : QFrame(parent)
{
    setUpPanel(this, "Frame3");
    auto *heading = panelHeading(QStringLiteral("工作指示"), this, "Label15");
    m_progress = named(new QProgressBar(this), "Bar1");
    // A 0..1 range shows an empty bar; a 0..0 range would show Qt's busy indicator.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progressLabel = named(new QLabel(this), "lb1");
    m_reportBox = named(new QPlainTextEdit(this), "Text5");
    m_reportBox->setReadOnly(true);
    m_reportBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Six text lines high.
    m_reportBox->setFixedHeight(m_reportBox->fontMetrics().lineSpacing() * 6 + 12);
    auto *close = named(new QPushButton(QStringLiteral("取消"), this), "Command12");
    auto *report = new QGridLayout(this);
    report->setContentsMargins(8, 6, 8, 8);
    report->addWidget(heading, 0, 0, 1, 3);
    report->addWidget(new QLabel(QStringLiteral("进度指示……"), this), 1, 0);
    report->addWidget(m_progress, 1, 1);
    report->addWidget(m_progressLabel, 1, 2);
    report->addWidget(new QLabel(QStringLiteral("新生情况报告单"), this), 2, 0, 1, 3);
    report->addWidget(m_reportBox, 3, 0, 1, 3);
    report->addWidget(close, 4, 2, Qt::AlignRight);
    report->setColumnStretch(1, 1);
    hide();
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
}

void PlacementReportPanel::start()
{
    m_progress->setValue(0);
    m_reportBox->clear();
    m_progressLabel->clear();
    show();
    // Paints at once instead of on a later event-loop pass, so the cleared panel appears before
    // the work the caller starts next.
    repaint();
}

void PlacementReportPanel::showRowProgress(int row, int rows)
{
    // The maximum is one above the row count, so the bar stays short of full on the last row until
    // finish fills it. Row 50 of 50 shows 50/51 and the label 总计50人现50人.
    m_progress->setRange(0, rows + 1);
    m_progress->setValue(row);
    m_progressLabel->setText(QStringLiteral("总计%1人现%2人").arg(rows).arg(row));
    m_progressLabel->repaint();
}

void PlacementReportPanel::showProgress(int value, int maximum)
{
    // A maximum of 0 is raised to 1, which avoids the busy indicator.
    m_progress->setRange(0, std::max(1, maximum));
    m_progress->setValue(value);
}

void PlacementReportPanel::finish(const QString &report)
{
    m_progress->setValue(m_progress->maximum());
    showReport(report);
}

void PlacementReportPanel::showReport(const QString &report)
{
    m_reportBox->setPlainText(report);
}

ClassCountPanel::ClassCountPanel(PlacementSheet &sheet, QWidget *parent)
    : QFrame(parent), m_sheet(sheet)
{
    setUpPanel(this, "Frame5");
    auto *heading = panelHeading(QStringLiteral("输入分班数目"), this, "Label12");
    m_classCountBox = named(new QLineEdit(this), "Text3");
    m_classCountBox->setFixedWidth(m_classCountBox->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    auto *confirm = named(new QPushButton(QStringLiteral("确定"), this), "Command18");
    auto *cancel = named(new QPushButton(QStringLiteral("取消"), this), "Command17");
    lineUp(this, heading, {new QLabel(QStringLiteral("分班数目是:"), this), m_classCountBox}, confirm, cancel);
    // Each edit goes to the sheet at once, so the sheet's class count and its class checks follow
    // the box as it is typed in.
    connect(m_classCountBox, &QLineEdit::textChanged, this, [this](const QString &text) { m_sheet.setClassCountText(text); });
    connect(confirm, &QPushButton::clicked, this, &ClassCountPanel::confirmClicked);
    connect(cancel, &QPushButton::clicked, this, &QWidget::hide);
}

void ClassCountPanel::ask()
{
    show();
    m_classCountBox->setFocus();
}

void ClassCountPanel::confirmClicked()
{
    // The sheet reads the text, so a rounded number from 1 to kMaxTypedCount is accepted.
    const std::optional<int> classes = m_sheet.classCount();
    if (!classes) {
        showNotice(this, QStringLiteral("请输入数字"));
        // Clearing the box also fires textChanged, which empties the sheet's class-count text as
        // well.
        m_classCountBox->clear();
        m_classCountBox->setFocus();
        return;
    }
    emit countConfirmed(*classes);
}

PlacementOutputPanel::PlacementOutputPanel(QWidget *parent)
    : QFrame(parent)
{
    setUpPanel(this, "Frame7");
    auto *heading = panelHeading(QStringLiteral("打印方式设置"), this, "Label14");
    auto *writeBack = named(new QRadioButton(QStringLiteral("分班结果存回原表中"), this), "Option7");
    auto *byClass = named(new QRadioButton(QStringLiteral("按班级输出名单"), this), "Option5");
    auto *originalOrder = named(new QRadioButton(QStringLiteral("按原顺序输出名单"), this), "Option6");
    // This runs before the toggled connections below, so it does not set m_output itself.
    byClass->setChecked(true);
    auto *confirm = named(new QPushButton(QStringLiteral("确定"), this), "Command14");
    auto *cancel = named(new QPushButton(QStringLiteral("取消"), this), "Command20");
    lineUp(this, heading, {writeBack, byClass, originalOrder}, confirm, cancel);
    const std::array<std::pair<QRadioButton *, Output>, 3> options{
        {{writeBack, Output::WriteBack}, {byClass, Output::ByClass}, {originalOrder, Output::OriginalOrder}}};
    for (const auto &[option, output] : options)
        connect(option, &QRadioButton::toggled, this, [this, output](bool on) {
            if (on)
                m_output = output;
        });
    // Sends the current choice; the panel stays shown until the window hides it.
    connect(confirm, &QPushButton::clicked, this, [this] { emit outputAsked(m_output); });
    connect(cancel, &QPushButton::clicked, this, &PlacementOutputPanel::cancelAsked);
}

} // namespace tessaly
