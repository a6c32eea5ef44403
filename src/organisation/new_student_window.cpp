/*
 * Builds the 新生分班 window and routes each step from the step column to m_sheet. Import, manual
 * entry and output open a panel in the grid frame; while it is open the steps and filter buttons
 * are off, until the panel's own signal closes it. Check and place run directly, with the report
 * panel showing progress. After the sheet changes, layOutGrid rebuilds the grid from the sheet's
 * table, or showRows rewrites its texts. Grid row r always stands for table row r-1, because row 0
 * is the fixed header.
 */
#include "organisation/new_student_window.h"

#include "kit/cell_editor.h"
#include "kit/window_steps.h"
#include "kit/workbook_export.h"
#include "organisation/student_list_import_panel.h"
#include "workbook/export_workbook.h"
#include "workbook/import_workbook.h"
#include "widgets/flex_grid.h"
#include "widgets/messages.h"
#include "widgets/units.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly {

using namespace organisation;

namespace {

// Height of a shown row; showRowsWithErrors hides a row by giving it height 0.
constexpr int kShownRowTwips = 225;
// Score column width set for a typed list, in place of the width fitted to the text.
constexpr int kManualScoreTwips = 445;

// The cell editor's rules: 代码 and the error column take no typing; 分班 and 择班 take
// digits, the scores a number ("。" typed as "."), and a class above the count typed is
// refused; the sheet keeps what it accepts.
CellEditorConfig editorConfig(const PlacementSheet &sheet)
{
    CellEditorConfig editor;
    editor.firstColumn = kColName;
    editor.lastColumn = -2;
    editor.moveKeys = CellEditorConfig::MoveNone;
    editor.commitOnScroll = false;
    editor.writeUnchanged = true;
    editor.keyRule = [](int col, QChar key, QString &) -> QChar {
        // Backspace (code 8) passes in every column, so text can always be deleted.
        if (key == QChar(8))
            return key;
        // Only ASCII digits pass here. isDigit alone would also accept full-width and other
        // Unicode digits, which the < 128 test shuts out. A null QChar refuses the key.
        if (col == kColPlaced || col == kColChosen)
            return key.isDigit() && key.unicode() < 128 ? key : QChar();
        if (col >= kColTotal) {
            // A full-width 。 from a Chinese input method becomes '.', so 85。5 is typed as 85.5.
            // Any other character than ASCII digits and '.' is refused.
            if (key == u'。')
                return u'.';
            return (key >= u'0' && key <= u'9') || key == u'.' ? key : QChar();
        }
        return key;
    };
    // sheet is captured by reference, so it must outlive the editor; the window passes its own
    // m_sheet. A class number above the count is cleared before it is committed.
    editor.textCheck = [&sheet](int col, QString &text) {
        if (sheet.exceedsClassCount(col, text))
            text.clear();
    };
    editor.commitText = &PlacementSheet::committedText;
    return editor;
}

} // namespace

NewStudentWindow::NewStudentWindow(WindowHost &host, QWidget *parent)
    : QWidget(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("新生分班"));
    setWindowTitle(QStringLiteral("新生分班"));

    auto *title = named(new QLabel(QStringLiteral("入 学 新 生 分 班"), this), "Label4");
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    m_steps = new PlacementSteps(m_sheet, this);
    m_gridFrame = new QFrame(this);
    setUpPanel(m_gridFrame, "Frame4");
    auto *gridHeading = named(new QLabel(QStringLiteral("==============入学新生情况显示=============="), m_gridFrame), "Label3");
    gridHeading->setAlignment(Qt::AlignCenter);
    m_studentGrid = named(new FlexGrid(m_gridFrame), "Grid1");
    m_showErrorsButton = named(new QPushButton(QStringLiteral("显示错误情况"), m_gridFrame), "Command15");
    m_showAllButton = named(new QPushButton(QStringLiteral("显示全部情况"), m_gridFrame), "Command16");
    m_importPanel = new StudentListImportPanel(m_sheet, m_gridFrame);
    m_manualPanel = new ManualEntryPanel(m_sheet, m_gridFrame);
    m_reportPanel = new PlacementReportPanel(m_gridFrame);
    m_classCountPanel = new ClassCountPanel(m_sheet, m_gridFrame);
    m_outputPanel = new PlacementOutputPanel(m_gridFrame);

    auto *filters = new QHBoxLayout;
    filters->addStretch();
    filters->addWidget(m_showErrorsButton);
    filters->addWidget(m_showAllButton);
    auto *main = new QVBoxLayout(m_gridFrame);
    main->setContentsMargins(6, 6, 6, 6);
    main->addWidget(gridHeading);
    main->addWidget(m_studentGrid, 1);
    // The import panel gets the same stretch as the grid; openPanel hides the grid while this
    // panel is shown, so the panel fills that space.
    main->addWidget(m_importPanel, 1);
    for (QFrame *panel : std::initializer_list<QFrame *>{m_manualPanel, m_reportPanel, m_classCountPanel, m_outputPanel})
        main->addWidget(panel);
    main->addLayout(filters);

    auto *body = new QHBoxLayout;
    body->addWidget(m_steps);
    body->addWidget(m_gridFrame, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(title);
    layout->addLayout(body, 1);

    m_editor = new CellEditor(m_studentGrid, editorConfig(m_sheet));
    // The typed text goes to the sheet; the cell shows what the sheet kept.
    connect(m_editor, &CellEditor::cellWritten, this, [this](int row, int col) {
        // Grid row r is table row r-1. Writes to the header or to blank rows are dropped, for
        // example the three empty rows Form_Load lays out before any list is read.
        if (row < 1 || row > m_sheet.table().rows.size())
            return;
        // The sheet may change what was typed. Writing the cell back from the table shows the kept
        // value, not the typed one.
        m_sheet.edit(row - 1, col, m_editor->lineEdit()->text());
        m_studentGrid->setTextMatrix(row, col, m_sheet.table().rows[row - 1].cell(col));
    });

    connect(m_steps, &PlacementSteps::stepAsked, this, &NewStudentWindow::stepAsked);
    connect(m_steps, &PlacementSteps::closeAsked, this, [this] { CloseWindow(this); });
    connect(m_showErrorsButton, &QPushButton::clicked, this, [this] { showRowsWithErrors(true); });
    connect(m_showAllButton, &QPushButton::clicked, this, [this] { showRowsWithErrors(false); });
    connect(m_importPanel, &StudentListImportPanel::startAsked, this, &NewStudentWindow::importList);
    connect(m_importPanel, &StudentListImportPanel::cancelAsked, this, [this] { closePanel(m_importPanel); });
    connect(m_manualPanel, &ManualEntryPanel::listSetUp, this, &NewStudentWindow::typedListSetUp);
    connect(m_manualPanel, &ManualEntryPanel::cancelAsked, this, [this] { closePanel(m_manualPanel); });
    connect(m_classCountPanel, &ClassCountPanel::countConfirmed, this, &NewStudentWindow::place);
    connect(m_outputPanel, &PlacementOutputPanel::outputAsked, this, &NewStudentWindow::output);
    connect(m_outputPanel, &PlacementOutputPanel::cancelAsked, this, [this] { closePanel(m_outputPanel); });
}

NewStudentWindow::~NewStudentWindow() = default;

void NewStudentWindow::Form_Load()
{
    SetWindowSize(this, 13500, 8400);
    MoveToTopLeft(this);
    // Until a list is laid out, the grid holds the header plus three empty rows under the initial
    // format string.
    m_studentGrid->setFixedRows(1);
    m_studentGrid->setFixedCols(1);
    m_studentGrid->setFormatString(initialFormatString());
    m_studentGrid->setRows(4);
    m_steps->markFirstStep();
}

void NewStudentWindow::stepAsked(Step step)
{
    switch (step) {
    case Step::Import:
        if (settleUnsavedWork())   // the list read replaces the one held
            openPanel(m_importPanel, step);
        return;
    case Step::Manual:
        if (!settleUnsavedWork())   // the list set up replaces the one held
            return;
        openPanel(m_manualPanel, step);
        m_manualPanel->focusCount();
        return;
    case Step::Check:
        checkData();
        return;
    case Step::Place:
        askToPlace();
        return;
    case Step::Output:
        m_editor->CloseCellEditor();
        if (!m_sheet.hasStudents()) {
            showNotice(this, kNoStudents, kTitleHintDots);
            return;
        }
        openPanel(m_outputPanel, step);
        return;
    }
}

void NewStudentWindow::openPanel(QFrame *panel, Step step)
{
    m_editor->CloseCellEditor();
    panel->show();
    m_studentGrid->setVisible(panel != m_importPanel);   // the import panel takes the grid's place
    // Only the open panel can now close it, through its start, list-set-up, output or cancel
    // signal; each of these calls closePanel, which turns the controls back on.
    m_steps->setEnabled(false);
    m_showErrorsButton->setEnabled(false);
    m_showAllButton->setEnabled(false);
    m_steps->activate(step);
}

void NewStudentWindow::closePanel(QFrame *panel)
{
    panel->hide();
    m_studentGrid->show();
    m_steps->setEnabled(true);
    m_showErrorsButton->setEnabled(true);
    m_showAllButton->setEnabled(true);
}

void NewStudentWindow::importList(bool takeBelowGap)
{
    // The edit is cancelled here rather than closed, because the table read below replaces the one
    // being edited; typedListSetUp does the same.
    m_editor->cancel();
    closePanel(m_importPanel);
    m_reportPanel->start();
    m_steps->showMapping(mappingSummary(m_sheet.mapping()));
    const CheckCounts counts = m_sheet.importFrom(m_importPanel->workbook(), takeBelowGap, [this](int i, int n) {
        m_reportPanel->showRowProgress(i, n);
    });
    layOutGrid();
    m_reportPanel->finish(importSummary(counts, m_sheet.table()));
}

void NewStudentWindow::typedListSetUp()
{
    m_editor->cancel();
    layOutGrid();
    // The widths run from the first score column up to, but not including, the error column. They
    // are set after layOutGrid, so they override the widths it fitted to the text.
    for (int c = kColFirstScore; c < m_sheet.table().errorColumn(); ++c)
        m_studentGrid->setColWidth(c, kManualScoreTwips);
    closePanel(m_manualPanel);
}

void NewStudentWindow::layOutGrid()
{
    m_studentGrid->setUpdatesEnabled(false);
    // The grid is cut to the header row before the format string changes, then grows to one row
    // per student after the header. A table of 40 students gives 41 grid rows.
    m_studentGrid->setRows(1);
    const NewStudentTable &table = m_sheet.table();
    m_studentGrid->setFormatString(table.formatString());
    m_studentGrid->setRows(int(table.rows.size()) + 1);
    // Every row gets the shown height again, so an errors-only filter from before is cleared.
    for (int r = 1; r < m_studentGrid->Rows(); ++r)
        m_studentGrid->setRowHeight(r, kShownRowTwips);
    showRows();
    // The widths are fitted to the data rows only, over the columns before the error column; the
    // error column keeps the width the format string gives it.
    m_studentGrid->widenColumnsToText(0, table.errorColumn() - 1, 1, m_studentGrid->Rows() - 1);
    m_studentGrid->setUpdatesEnabled(true);
}

void NewStudentWindow::showRows()
{
    m_studentGrid->setUpdatesEnabled(false);
    const NewStudentTable &table = m_sheet.table();
    const int cols = table.columnCount();
    for (int r = 0; r < table.rows.size(); ++r)
        for (int c = 0; c < cols; ++c)
            m_studentGrid->setTextMatrix(r + 1, c, table.rows[r].cell(c));
    m_studentGrid->setUpdatesEnabled(true);
}

void NewStudentWindow::showRowsWithErrors(bool onlyErrors)
{
    m_editor->CloseCellEditor();
    // Hidden rows stay in the grid, so the row mapping between grid and table still holds. Passing
    // false restores the shown height on every row.
    for (int r = 1; r < m_studentGrid->Rows(); ++r)
        m_studentGrid->setRowHeight(r, !onlyErrors || m_sheet.rowHasErrors(r - 1) ? kShownRowTwips : 0);
}

bool NewStudentWindow::checkData()
{
    m_editor->CloseCellEditor();
    if (!m_sheet.hasStudents()) {
        showNotice(this, kNoStudents, kTitleHintDots);
        return false;
    }
    // Check is the only step made active here without a panel. Its report stays in the report
    // panel until the next start.
    m_steps->activate(Step::Check);
    m_reportPanel->start();
    const CheckCounts counts = m_sheet.check([this](int p, int n) { m_reportPanel->showRowProgress(p, n); });
    showRows();
    m_reportPanel->finish(checkReport(counts));
    return true;
}

void NewStudentWindow::askToPlace()
{
    if (!checkData())
        return;
    const bool go = askYesNo(this, QStringLiteral("是否继续分班？"), kTitleHintDots);
    // The report panel is hidden whatever the answer. Only Yes opens the class-count panel, whose
    // countConfirmed signal calls place.
    m_reportPanel->hide();
    if (!go)
        return;
    m_classCountPanel->ask();
    m_steps->activate(Step::Place);
}

void NewStudentWindow::place(int classes)
{
    m_editor->CloseCellEditor();
    m_classCountPanel->hide();
    m_reportPanel->start();
    // The bar starts at 1 of twice the row count, until place reports its own values. With 40 rows
    // it shows 1 of 80.
    m_reportPanel->showProgress(1, 2 * int(m_sheet.table().rows.size()));
    const QString report = m_sheet.place(classes, [this](int value, int maximum) {
        m_reportPanel->showProgress(value, maximum);
    });
    m_reportPanel->showReport(report);
    // The rows are in a new order: every row is shown again.
    showRows();
    showRowsWithErrors(false);
}

void NewStudentWindow::output(Output output)
{
    closePanel(m_outputPanel);
    // Only WriteBack writes into the source workbook. The other outputs build a new workbook,
    // ByClass choosing the class lists.
    if (output != Output::WriteBack) {
        writeList(output == Output::ByClass);
        return;
    }
    QString message;
    // The result of writeBack is not checked here; its message is shown whether or not it wrote.
    m_sheet.writeBack(&message);
    showNotice(this, message, kTitleHintDots);
}

bool NewStudentWindow::writeList(bool byClass)
{
    ExportWorkbook book(ExportWorkbook::kNewWorkbookSheets);
    if (byClass) {
        // The classes of the placement made, whatever the class-count box holds since.
        const int classes = m_sheet.classLists();
        // Zero classes means no placement has been made, so there are no class lists to write.
        if (!classes) {
            showNotice(this, QStringLiteral("新生还没有分班，请先进行分班。"), kTitleHintDots);
            return false;
        }
        fillClassLists(book, m_sheet.table(), classes);
    } else {
        fillPlainList(book, m_sheet.table());
    }
    if (!handOverWorkbook(book, this))
        return false;
    // Once the plain list has been handed over, a list not read from a workbook is marked as
    // written. An imported list is left as it was.
    if (!byClass && !m_sheet.listFromBook())
        m_sheet.typedListWritten();
    return true;
}

FormWindow::UnsavedWork NewStudentWindow::unsavedWork()
{
    m_editor->CloseCellEditor();
    // A question is asked only when the placement or the typing is unsaved; before that, closing
    // the editor commits any open edit.
    if (!m_sheet.hasUnsaved() && !m_sheet.hasUnsavedTyping())
        return {};
    return {.question = QStringLiteral("新生名单/分班结果还没有保存，要先保存吗?"), .save = [this] { return saveHeldList(); }};
}

bool NewStudentWindow::saveHeldList()
{
    // The plain list is written when only typing is unsaved, or when the sheet cannot write back.
    // For example, a typed list that has not been placed goes to writeList(false).
    if (!m_sheet.hasUnsaved() || !m_sheet.canWriteBack())
        return writeList(false);
    QString message;
    const bool written = m_sheet.writeBack(&message);
    showNotice(this, message, kTitleHintDots);
    return written;
}

void NewStudentWindow::closeEvent(QCloseEvent *event)
{
    // Only read, or saved by the write-back: nothing is written on closing.
    m_importPanel->releaseWorkbook();
    event->accept();
}

} // namespace tessaly
