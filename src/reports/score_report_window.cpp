/*
 * The 打印成绩报表 window. The user picks a group or class in the tree, ticks comparable classes, picks
 * an exam and ticks subjects. 显示报表 then reads per-class statistics rows with a progress panel, and
 * 打印预览 hands the grid to the PaperPreview, whose toolbar asks this window for options, export and
 * close. m_rows holds the report's texts, with row 0 as the header; the grid is rebuilt from it
 * and it is what gets exported. m_widths holds each column's asked width in twips, where 0 means
 * hidden. Calls go in order: Form_Load sets up the tree and grid, a node click lists classes and
 * exams, an exam choice lists subjects, and only then can showClicked build a report.
 */
#include "reports/score_report_window.h"

#include "grade_analysis/comparison_export.h"
#include "school/exam_subject_list.h"
#include "grade_analysis/subject_statistics.h"
#include "kit/frame_pacer.h"
#include "kit/save_report.h"
#include "kit/session.h"
#include "kit/window_steps.h"
#include "kit/workbook_export.h"
#include "db/database.h"
#include "workbook/export_workbook.h"
#include "widgets/palette.h"
#include "widgets/flex_grid.h"
#include "widgets/fonts.h"
#include "widgets/messages.h"
#include "widgets/units.h"
#include "school/class_code.h"
#include "reports/paper_preview.h"
#include "reports/report_steps.h"
#include "reports/score_report.h"
#include "reports/transcript_options.h"
#include "school/exam_columns.h"

#include <QCheckBox>
#include <QFrame>
#include <QComboBox>
#include <QGridLayout>
#include <QHash>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaly {

using namespace reports;

namespace {

const QString kNoReportClass = QStringLiteral("请选择报表班级后,才能显示。");
const QString kAllSubjects = QStringLiteral("(打印全部科目)");

// One empty text per statistics column, for a fill row that has no statistics.
QStringList blankRow()
{
    QStringList row;
    for (int c = 0; c < grades::kStatisticsCols; ++c)
        row << QString();
    return row;
}

} // namespace

ScoreReportWindow::ScoreReportWindow(WindowHost &host, QWidget *parent) : QWidget(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("打印成绩报表"));
    setWindowTitle(QStringLiteral("打印成绩报表"));

    auto *choiceFrame = named(new QGroupBox(this), "Frame1");
    auto *stepsHeading = named(new QLabel(QStringLiteral("打印成绩报表操作"), choiceFrame), "Label1");
    QFont bold = stepsHeading->font();
    bold.setBold(true);
    stepsHeading->setFont(bold);
    stepsHeading->setAlignment(Qt::AlignCenter);
    m_previewButton = named(new QPushButton(QStringLiteral("打印预览"), choiceFrame), "Command1");
    // Stays disabled until showClicked has filled a report.
    m_previewButton->setEnabled(false);
    auto *showButton = named(new QPushButton(QStringLiteral("显示报表"), choiceFrame), "Command11");
    auto *closeButton = named(new QPushButton(QStringLiteral("关闭(&C)"), choiceFrame), "Command7");
    m_steps = buildReportSteps(
        choiceFrame,
        {QStringLiteral("②选择需要报表的班级:"),
         QStringLiteral("　　在同一年级组中，考试科目与试题可能不同( 如高中有文科与理班),"
                        "所以需要选出可比较班级，才能得出正确结果。"),
         QStringLiteral("③选择报表的考试名称:"), QStringLiteral("(打印0个考试科目)")},
        stepsHeading, {m_previewButton, showButton, closeButton});
    setTextColour(m_steps.captionLabels[1], cautionNoteColour());

    m_titleLabel = named(new QLabel(QStringLiteral("打印成绩报表"), this), "Label4");
    m_titleLabel->setFont(reportTitleFont());
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_view = buildReportGrid(this, QStringLiteral("显示各科成绩报表内容"));
    m_view.caption->setFont(bold);
    m_view.grid->setFont(cjkFont(kReportGridFace, kReportGridPoints));
    // The normal size, kept as the base every zoom option scales from, so zooming never compounds
    // on the font.
    m_fontSize = m_view.grid->font().pointSizeF();
    // Index 0 puts the Label2 heading above the progress label and bar.
    m_view.progressLayout->insertWidget(0, named(new QLabel(QStringLiteral("制表进程指示"), m_view.progressPanel), "Label2"));
    m_view.progressLabel->setText(QStringLiteral("正在读入各科成绩……"));

    m_preview = named(new PaperPreview(kScoreReportPage, QStringLiteral("成绩报表单预览图"), this), "Preview");

    // The banner under the steps and the grid.
    assembleReportView(this, choiceFrame, m_view.frame, m_titleLabel, false, m_preview);

    // The options panel floats over the preview: the frame of the settings, and
    // the note and the two buttons under it.
    m_optionsPanel = named(new QFrame(this), "Picture4");
    m_optionsPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_optionsPanel->setAutoFillBackground(true);
    auto *panel = new QGridLayout(m_optionsPanel);
    auto *itemSettingsFrame = named(new QGroupBox(QStringLiteral("打印的项目设置"), m_optionsPanel), "Frame3");
    auto *settings = new QGridLayout(itemSettingsFrame);
    m_bySubjectOption = named(new QRadioButton(QStringLiteral("按科目顺序打印"), itemSettingsFrame), "Option2");
    m_byClassOption = named(new QRadioButton(QStringLiteral("按班级顺序打印"), itemSettingsFrame), "Option1");
    m_bySubjectOption->setChecked(true);
    settings->addWidget(m_bySubjectOption, 0, 0);
    settings->addWidget(m_byClassOption, 0, 1);
    // The boxes fill columns of five rows starting at row 1, below the two order options. Example:
    // box 7 goes to row 3, column 1. Each click shows or hides its columns through fieldChecked.
    for (int i = 0; i < kReportBoxes; ++i) {
        auto *box = new QCheckBox(reportBox(i).caption, itemSettingsFrame);
        box->setObjectName(QStringLiteral("Check1_%1").arg(i));
        box->setChecked(true);
        m_fieldChecks << box;
        settings->addWidget(box, 1 + i % 5, i / 5);
        connect(box, &QCheckBox::clicked, this, [this, i] { fieldChecked(i); });
    }
    QGroupBox *zoom = addZoomOptions(itemSettingsFrame, m_zoomOptions, "Label27");
    settings->addWidget(zoom, 6, 0, 1, 2);
    panel->addWidget(itemSettingsFrame, 0, 0, 1, 2);
    auto *note = named(new QLabel(QStringLiteral("说明：你可以拖动表格边框，来改变       表格在纸上的打印位置位。"),
                                  m_optionsPanel),
                       "Label12");
    note->setWordWrap(true);
    auto *applyOptionsButton = named(new QPushButton(QStringLiteral("确定"), m_optionsPanel), "Command8");
    auto *cancelOptionsButton = named(new QPushButton(QStringLiteral("取消"), m_optionsPanel), "Command9");
    auto *panelButtons = new QHBoxLayout;
    panelButtons->addWidget(note, 1);
    panelButtons->addWidget(applyOptionsButton);
    panelButtons->addWidget(cancelOptionsButton);
    panel->addLayout(panelButtons, 1, 0, 1, 2);
    m_optionsPanel->hide();

    connect(m_steps.groupTree, &ClassTree::NodeClick, this, &ScoreReportWindow::groupNodeClicked);
    connect(m_steps.examCombo, &QComboBox::activated, this, &ScoreReportWindow::examChosen);
    connect(m_steps.subjectList, &QListWidget::itemChanged, this, &ScoreReportWindow::subjectClicked);
    connect(showButton, &QPushButton::clicked, this, &ScoreReportWindow::showClicked);
    connect(m_previewButton, &QPushButton::clicked, this, &ScoreReportWindow::previewClicked);
    connect(closeButton, &QPushButton::clicked, this, &ScoreReportWindow::closeClicked);
    connect(m_preview, &PaperPreview::closeRequested, this, &ScoreReportWindow::closeClicked);
    connect(m_preview, &PaperPreview::optionsRequested, this, &ScoreReportWindow::optionsClicked);
    connect(m_preview, &PaperPreview::exportRequested, this, &ScoreReportWindow::exportClicked);
    connect(m_preview, &PaperPreview::closed, this, &ScoreReportWindow::closePreview);
    connect(applyOptionsButton, &QPushButton::clicked, this, &ScoreReportWindow::applyOptionsClicked);
    connect(cancelOptionsButton, &QPushButton::clicked, this, &ScoreReportWindow::cancelOptionsClicked);
}

QSize ScoreReportWindow::sizeHint() const
{
    return {1000, 700};
}

void ScoreReportWindow::Form_Load()
{
    MoveToTopLeft(this);
    // The zoom starts at the normal scale; each later zoomStep works from the scale stored here.
    m_zoomFactor = QStringLiteral("1");
    m_steps.groupTree->BuildClassTree(connection());
    setUpGrid();
}

void ScoreReportWindow::setUpGrid()
{
    m_view.grid->clearMerges();
    // A header row and one empty row, with row 0 and column 0 fixed.
    m_view.grid->setRows(2);
    m_view.grid->setFixedRows(1);
    m_view.grid->setFixedCols(1);
    m_view.grid->clearTexts();
    m_view.grid->setFormatString(scoreReportHeader());
    m_view.grid->setRowHeight(0, grades::kStatisticsHeaderHeight);
    for (int c : {grades::kStatSubject, grades::kStatClass, grades::kStatTeacher})
        m_view.grid->mergeCol(c);
    // The header texts are read back from the grid after the format string set them.
    m_rows = {gridRowTexts(0)};
    for (int c = 0; c < grades::kStatisticsCols; ++c)
        m_view.grid->setTextMatrix(0, c, wrappableHeader(m_rows[0].value(c)));
    // All columns are filled with zeros first, because setColumnWidth ignores a column beyond
    // m_widths.
    m_widths.fill(0, grades::kStatisticsCols);
    for (int c = 0; c < grades::kStatisticsCols; ++c)
        setColumnWidth(c, grades::kStatisticsColWidths[size_t(c)]);
}

QStringList ScoreReportWindow::gridRowTexts(int row) const
{
    QStringList texts;
    for (int c = 0; c < m_view.grid->Cols(); ++c)
        texts << m_view.grid->TextMatrix(row, c);
    return texts;
}

void ScoreReportWindow::setColumnWidth(int col, int twips)
{
    // An out-of-range column is ignored.
    if (col < 0 || col >= m_widths.size())
        return;
    m_widths[col] = twips;
    // The designed widths are for a narrower font: a shown column is at least as wide
    // as its header needs within the header row.
    const QString header = wrappableHeader(m_rows.value(0).value(col));
    // m_widths keeps the asked width, not the fitted one, so later zoom scaling starts from it. A
    // width of 0 stays 0, which hides the column.
    m_view.grid->setColWidth(col, twips > 0 ? grades::fittedHeaderWidth(m_view.grid->font(), header, twips) : 0);
}

void ScoreReportWindow::fitTexts()
{
    // The figures show whole. The names too: their columns are widened as far as
    // the table still fits on the page, and a name still wider than its cell is
    // set in a narrower font of its own (fittedFont).
    const int last = m_view.grid->Rows() - 1;
    // Widens the figure columns to their texts over the data rows 1 to last.
    m_view.grid->widenColumnsToText(grades::kStatStudents, grades::kStatisticsCols - 1, 1, last);
    // In pixels, as the page draws the table inside its frame.
    const int table = twipsToPixels(kScoreReportPage.width) - 2 * m_view.grid->frameWidth();
    // The sum of the shown widths in pixels, the same unit as the page's table width.
    int shown = 0;
    for (int c = 0; c < grades::kStatisticsCols; ++c)
        shown += m_view.grid->columnWidth(c);
    for (int c : {grades::kStatSubject, grades::kStatClass, grades::kStatTeacher}) {
        const int before = m_view.grid->columnWidth(c);
        if (before == 0)
            continue;
        m_view.grid->widenColumnsToText(c, c, 1, last);
        // Growth is capped at the room left on the page. Example: table 700, shown 650, a name
        // column wants 80 more: it gets 50, and the next name column gets none.
        const int wider = std::min(m_view.grid->columnWidth(c) - before, std::max(0, table - shown));
        // Sets the column back to its old width plus the allowed growth, undoing any widening
        // beyond the cap.
        m_view.grid->setColWidth(c, pixelsToTwips(before + wider));
        shown += wider;
    }
    QAbstractItemModel *cells = m_view.grid->model();
    const QFont gridFont = m_view.grid->font();
    for (int c : {grades::kStatSubject, grades::kStatClass, grades::kStatTeacher}) {
        // Each column's room is measured after its widening.
        const int room = m_view.grid->textRoom(c);
        // A column's texts repeat (a subject's, a class's, a teacher's rows): each
        // is measured once.
        QHash<QString, QVariant> fonts;
        for (int r = 1; r <= last; ++r) {
            const QString text = m_rows.value(r).value(c);
            auto own = fonts.constFind(text);
            if (own == fonts.cend()) {
                const QFont font = fittedFont(gridFont, text, room);
                // A text that fits in the grid's font stores an empty QVariant. Its cells then
                // carry no font of their own, and one set by an earlier fit is cleared.
                own = fonts.insert(text, font == gridFont ? QVariant() : QVariant(font));
            }
            // A cell is written only when its font role changes.
            if (cells->index(r, c).data(Qt::FontRole) != *own)
                cells->setData(cells->index(r, c), *own, Qt::FontRole);
        }
    }
}

void ScoreReportWindow::forgetChoiceResults()
{
    m_shownTitle.clear();
    // An empty grid is left as it is.
    if (m_rows.size() > 1 || m_view.grid->Rows() != 2) {
        m_view.grid->setRows(1);
        m_view.grid->setRows(2);
        m_rows = {m_rows.value(0)};
    }
    m_previewButton->setEnabled(false);
}

void ScoreReportWindow::groupNodeClicked(QTreeWidgetItem *node)
{
    if (!node)
        return;
    forgetChoiceResults();
    // A class node stands for its grade group: the report covers the group's classes.
    QTreeWidgetItem *root = node->parent() ? node->parent() : node;
    m_nodeKey = ClassTree::keyOf(node);
    // Compared before m_gradeGroup is overwritten. A click in the same group can then keep the
    // class ticks.
    const bool sameGroup = m_gradeGroup == root->text(0);
    m_gradeGroup = root->text(0);

    m_titleLabel->setText(QStringLiteral("打印") + m_nodeKey + QStringLiteral("成绩报表"));
    // The caption shows the first four characters of the node's key.
    m_steps.captionLabels[0]->setText(QStringLiteral("②选择(") + m_nodeKey.left(4) + QStringLiteral(")可比较的班级"));
    m_view.caption->setText(m_nodeKey + QStringLiteral("各科成绩报表"));
    // m_listing makes subjectClicked ignore item changes while the lists are cleared.
    m_listing = true;
    m_steps.subjectList->clear();
    m_steps.examCombo->clear();
    m_exam.clear();
    m_subjectColumns.clear();
    m_listing = false;

    // The classes of this very grade group, in 教导处 order. Listed already, they
    // stay as they are, ticked as the user left them.
    QStringList classes;
    for (int i = 0; i < root->childCount(); ++i) {
        // Children that are not class nodes are skipped. Each item reads "className actualName",
        // the text showClicked passes to classNameOfItem.
        const std::optional<ClassNode> c = m_steps.groupTree->SelectClassNode(root->child(i));
        if (c)
            classes << c->className + QLatin1Char(' ') + c->actualName;
    }
    // The class list is rebuilt only for a new group or a changed class list. Otherwise the user's
    // ticks stay.
    if (!sameGroup || listedTexts(m_steps.classList) != classes) {
        m_steps.classList->clear();
        for (const QString &text : std::as_const(classes))
            addTicked(m_steps.classList, text);
    }

    m_sectionTable = school::sectionTableOf(m_gradeGroup);
    const int grade = school::gradeOf(m_gradeGroup);
    // The cohort year is 0 when the group gives no positive grade.
    m_cohortYear = grade > 0 ? school::cohortYear(grade, session().today()) : 0;

    // The section table's exams, also for a cohort without students.
    m_columns.clear();
    // When the connection fails, the error is reported and m_columns stays empty, so the exam
    // combo lists nothing.
    if (!m_sectionTable.isEmpty()) {
        db::Connection &c = connection();
        if (c.ok())
            m_columns = db::tableColumns(c, m_sectionTable);
        else
            reportReadFailure(this, c.error());
    }
    m_steps.examCombo->addItems(m_examNames.of(m_columns));
    // No exam is chosen until the user picks one; examChosen ignores index −1.
    m_steps.examCombo->setCurrentIndex(-1);

    // Boxes 0 to 5 are ticked again, and each one that was unticked has its columns shown again.
    // Boxes from 6 on keep their state.
    for (int i = 0; i <= 5; ++i) {
        if (!m_fieldChecks[i]->isChecked()) {
            m_fieldChecks[i]->setChecked(true);
            fieldChecked(i);
        }
    }
}

void ScoreReportWindow::examChosen()
{
    if (m_steps.examCombo->currentIndex() < 0)
        return;
    m_exam = m_steps.examCombo->currentText();
    // Read again: a subject added since the class was chosen is listed too.
    if (!m_sectionTable.isEmpty())
        m_columns = db::tableColumns(connection(), m_sectionTable);
    m_listing = true;
    m_steps.subjectList->clear();
    m_subjectColumns.clear();
    // m_subjectColumns runs parallel to the subject list's items by index, and showClicked relies
    // on that.
    for (const school::ExamSubject &s : school::examSubjects(m_columns, m_exam)) {
        m_subjectColumns << s.column;
        addTicked(m_steps.subjectList, s.subject);
    }
    m_listing = false;
    // A report shown keeps the heading of its exam until 显示报表 shows another.
    if (m_shownTitle.isEmpty())
        m_view.caption->setText(m_nodeKey + m_exam + QStringLiteral("报表"));
    // Every subject was just added ticked, so the count caption shows all of them.
    m_steps.captionLabels[5]->setText(kAllSubjects);
}

void ScoreReportWindow::subjectClicked()
{
    if (m_listing)
        return;
    // Example: three ticked subjects give "(打印3科)".
    m_steps.captionLabels[5]->setText(QStringLiteral("(打印%1科)").arg(tickedTexts(m_steps.subjectList).size()));
}

void ScoreReportWindow::showClicked()
{
    const QStringList classItems = tickedTexts(m_steps.classList);
    grades::StatisticsRequest request;
    // Pairs each ticked item with the column at the same index. The loop stops at the shorter of
    // the two lists.
    for (int i = 0; i < m_steps.subjectList->count() && i < m_subjectColumns.size(); ++i)
        if (isTicked(m_steps.subjectList->item(i)))
            request.subjects.append({m_steps.subjectList->item(i)->text(), m_subjectColumns[i]});
    const QString missing = grades::missingChoice(!m_exam.isEmpty(),
                                                  int(request.subjects.size()), int(classItems.size()),
                                                  kNoReportClass);
    // A missing exam, subject or class gives a notice, and the shown report and grid stay as they
    // were.
    if (!missing.isEmpty()) {
        showNotice(this, missing, kTitleHintDots);
        return;
    }
    // Teachers are matched on the grade group, also when a class node is chosen.
    request.gradeGroup = m_gradeGroup;
    request.sectionTable = m_sectionTable;
    request.cohortYear = m_cohortYear;
    for (const QString &item : classItems)
        request.classes.append(grades::classNameOfItem(item));

    // The panel is placed and reset with updates off, so it is drawn once, when updates come back
    // on.
    m_view.progressPanel->setUpdatesEnabled(false);   // a bar's value alone would repaint it at once
    showProgressOverFoot(m_view.progressPanel, m_view.grid);
    m_view.progressBar->setMaximum(int(request.subjects.size()));
    m_view.progressBar->setValue(0);
    m_view.progressPanel->setUpdatesEnabled(true);
    // During the fill, the grid shows only its header.
    m_view.grid->setRows(1);

    // The panel follows the subjects, drawn at most once a frame: not at all for a
    // report shorter than one.
    FramePacer pacer;
    const grades::StatisticsFill fill =
        grades::fillStatistics(connection(), request, [&](int s, const QString &subject) {
            if (!pacer.due())
                return;
            m_view.progressPanel->setUpdatesEnabled(false);
            m_view.progressLabel->setText(grades::statisticsProgressText(subject));
            m_view.progressBar->setValue(s + 1);
            m_view.progressPanel->setUpdatesEnabled(true);
            // repaint draws the panel at once, while the fill still holds control.
            m_view.progressPanel->repaint();
        });
    m_view.progressPanel->hide();
    if (fill.error.isSet()) {
        // On a read error, the grid goes back to the header plus one empty row, the results are
        // forgotten and the preview stays disabled.
        m_view.grid->setRows(2);
        m_rows = {m_rows.value(0)};
        m_shownTitle.clear();
        m_previewButton->setEnabled(false);
        reportReadFailure(this, fill.error);
        return;
    }

    // The header row, then one row per fill row, with a blank row where the fill gave none.
    QList<QStringList> rows{m_rows.value(0)};
    for (const std::optional<grades::ClassStatisticsRow> &row : fill.rows)
        rows << (row ? grades::statisticsRowTexts(*row) : blankRow());
    m_rows = rows;
    showRows();
    // Set only after a successful fill; until the next 显示报表, examChosen leaves this heading alone.
    m_shownTitle = m_nodeKey + m_exam + QStringLiteral("报表");
    m_view.caption->setText(m_shownTitle);
    m_previewButton->setEnabled(true);
    if (fill.anyEmptyRow)
        showNotice(this, grades::kEmptyRowsNote, grades::kEmptyRowsTitle);
}

void ScoreReportWindow::showRows()
{
    m_view.grid->setUpdatesEnabled(false);
    // The grid takes as many rows as m_rows holds. The header gets wrappable texts, and the other
    // rows are set as they are.
    m_view.grid->setRows(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r)
        for (int c = 0; c < grades::kStatisticsCols; ++c)
            m_view.grid->setTextMatrix(r, c, r == 0 ? wrappableHeader(m_rows[r].value(c)) : m_rows[r].value(c));
    // Re-applying the widths fits each header again in the current font before the texts are
    // fitted.
    for (int c = 0; c < grades::kStatisticsCols; ++c)
        setColumnWidth(c, m_widths[c]);
    fitTexts();
    m_view.grid->setUpdatesEnabled(true);
}

void ScoreReportWindow::fieldChecked(int index)
{
    if (index < 0 || index >= m_fieldChecks.size())
        return;
    const ReportBox box = reportBox(index);
    const bool ticked = m_fieldChecks[index]->isChecked();
    // box.columns and box.widths run parallel. Unticking hides a column (width 0); ticking gives
    // back the box's listed width.
    for (int i = 0; i < box.columns.size(); ++i)
        setColumnWidth(box.columns[i], ticked ? box.widths[i] : 0);
}

void ScoreReportWindow::previewClicked()
{
    // The title is padded with four spaces on each side. With no report shown, it stays empty and
    // the preview keeps its title box's text.
    const QString title = m_shownTitle.isEmpty()
        ? QString()
        : QStringLiteral("    ") + m_shownTitle + QStringLiteral("    ");
    m_preview->OpenPaperPreview(m_view.grid, title, session().today());
}

void ScoreReportWindow::optionsClicked()
{
    showOptionsPanel(m_optionsPanel);
    // The toolbar takes no clicks while the panel is open.
    m_preview->setToolbarEnabled(false);
}

void ScoreReportWindow::applyOptionsClicked()
{
    m_optionsPanel->hide();
    m_preview->setToolbarEnabled(true);
    m_preview->showFirstPageLabel();

    // The zoom: the font width, and every width times the step (hidden columns stay hidden).
    const int chosen = chosenZoom(m_zoomOptions);
    applyZoomFont(m_view.grid, m_fontSize, chosen);
    // The step goes from the stored scale to the chosen zoom. setColumnWidth stores each scaled
    // width, so the next step starts from it.
    const ZoomStep step = zoomStep(m_zoomFactor, Zoom(chosen));
    m_zoomFactor = step.scale;
    m_view.grid->setUpdatesEnabled(false);
    for (int c = 0; c < m_widths.size(); ++c)
        setColumnWidth(c, scaledWidth(m_widths[c], step.factor));
    fitTexts();
    m_view.grid->setUpdatesEnabled(true);

    // The order, counted from the report itself.
    const ReportOrder order = m_byClassOption->isChecked() ? ReportOrder::ByClass : ReportOrder::BySubject;
    // Rows are rearranged and the grid rebuilt only when the report's current order differs from
    // the chosen one.
    if (reportOrderOf(m_rows) != order) {
        m_rows = arrangeReport(m_rows, order);
        showRows();
    }
}

void ScoreReportWindow::cancelOptionsClicked()
{
    m_optionsPanel->hide();
    m_preview->setToolbarEnabled(true);
}

void ScoreReportWindow::closePreview()
{
    // The grid goes back under its caption. The order is reset to by subject, and applying the
    // options rearranges the rows back and applies the zoom again.
    restoreReportGrid(m_view);
    m_bySubjectOption->setChecked(true);
    applyOptionsClicked();
}

void ScoreReportWindow::exportClicked()
{
    // Every row of the report: the preview's page turns hide rows from the screen only.
    grades::GridView view;
    // Rows go no further than the grid holds. Every one counts as shown, and a column counts as
    // shown when its asked width is above 0.
    for (int r = 0; r < m_rows.size() && r < m_view.grid->Rows(); ++r) {
        view.cells.append(m_rows[r]);
        view.rowShown.append(true);
    }
    for (int c = 0; c < m_widths.size(); ++c)
        view.columnShown.append(m_widths[c] > 0);
    ExportWorkbook book(ExportWorkbook::kNewWorkbookSheets);
    // The title comes from the preview's title box, so text edited on the paper goes into the
    // sheet.
    grades::writeStatisticsSheet(book, m_preview->title(), view,
                                 {QStringLiteral("成绩报表")});
    // The file is named after the grade group, followed by 成绩报表.
    book.setFileBaseName(m_gradeGroup + QStringLiteral("成绩报表"));
    handOverWorkbook(book, this);
}

void ScoreReportWindow::closeClicked()
{
    CloseWindow(this);
}

} // namespace tessaly
