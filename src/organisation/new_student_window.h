#pragma once
// 新生分班 (NewStudentWindow): the dean's office places new students into balanced
// classes. The list comes from a workbook (the import panel) or is typed (the manual
// panel); step ② checks it, step ⑤ asks for the class count (the class-count panel) and
// runs PlaceStudents, step ⑥ writes class lists, the plain list, or the classes back into
// the source workbook (the output panel). No database and no sign-in. What the window
// works on lives in a PlacementSheet; the panels (placement_panels.h,
// student_list_import_panel.h) work on it, studentGrid shows its rows and the cell editor
// hands each edit to it. The window wires the panels to the steps.
#include "kit/window_base.h"
#include "organisation/placement_panels.h"
#include "organisation/placement_sheet.h"

#include <QWidget>

class QCloseEvent;
class QPushButton;

namespace tessaly {

class CellEditor;
class FlexGrid;
class StudentListImportPanel;

class NewStudentWindow : public QWidget, public FormWindow {
    Q_OBJECT
public:
    explicit NewStudentWindow(WindowHost &host, QWidget *parent = nullptr);
    ~NewStudentWindow() override;

    const organisation::PlacementSheet &sheet() const { return m_sheet; }

    void Form_Load() override;
    // A typed list or a placement not written back yet, asked about before the
    // window closes and before another list is imported or set up.
    UnsavedWork unsavedWork() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    using Step = PlacementSteps::Step;
    using Output = PlacementOutputPanel::Output;

    void stepAsked(Step step);
    void openPanel(QFrame *panel, Step step);
    void closePanel(QFrame *panel);
    void importList(bool takeBelowGap);
    void typedListSetUp();
    // Lays the grid out for the table (format string, rows) and shows every row.
    void layOutGrid();
    // Writes the rows' texts into the grid; row heights stay.
    void showRows();
    // Every row shown, or only those with errors.
    void showRowsWithErrors(bool onlyErrors);
    // CheckStudentData on the rows with the report panel; false when there are no students.
    bool checkData();
    void askToPlace();
    void place(int classes);
    void output(Output output);
    // The list as one workbook (the placement's class lists, or the plain list); true
    // when the user has it open.
    bool writeList(bool byClass);
    // The save the unsaved-list question offers: the classes back into the list's
    // workbook, or, where that cannot take them (.xls) and for a typed list, the
    // plain list.
    bool saveHeldList();

    organisation::PlacementSheet m_sheet;
    PlacementSteps *m_steps = nullptr;
    QFrame *m_gridFrame = nullptr;
    FlexGrid *m_studentGrid = nullptr;
    QPushButton *m_showErrorsButton = nullptr;
    QPushButton *m_showAllButton = nullptr;
    StudentListImportPanel *m_importPanel = nullptr;
    ManualEntryPanel *m_manualPanel = nullptr;
    PlacementReportPanel *m_reportPanel = nullptr;
    ClassCountPanel *m_classCountPanel = nullptr;
    PlacementOutputPanel *m_outputPanel = nullptr;
    CellEditor *m_editor = nullptr;
};

} // namespace tessaly
