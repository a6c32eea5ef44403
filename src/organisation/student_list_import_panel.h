#pragma once
// The import panel of 新生分班 (Frame1): the workbook (浏览, its path and worksheets), the
// sheet's headers, and the bindings of 代码, 姓名, 性别 and the scores to them (each field
// option beside its binding; a click on a header binds the field chosen). The bindings
// and the field chosen live in the PlacementSheet; the panel keeps the workbook open last,
// which a list read from it shares for the write-back. 导入 asks the window to import once
// the sheet can be read; 取消 asks it to close the panel.
#include <QFrame>
#include <QList>

#include <array>
#include <memory>

class QLabel;
class QListWidget;
class QRadioButton;

namespace tessaly {

class ImportWorkbook;
class WorkbookPicker;

namespace organisation {
class PlacementSheet;
}

class StudentListImportPanel : public QFrame {
    Q_OBJECT
public:
    StudentListImportPanel(organisation::PlacementSheet &sheet, QWidget *parent);
    ~StudentListImportPanel() override;

    // The open workbook; nullptr when none is open.
    std::shared_ptr<ImportWorkbook> workbook() const;
    // Lets the workbook go (it was only read or written back: nothing is written).
    void releaseWorkbook();

signals:
    // The list can be read; `takeBelowGap`: with the students below an empty 姓名 (asked
    // when there are any).
    void startAsked(bool takeBelowGap);
    void cancelAsked();

private:
    void build();
    void sheetHeaderChosen(int position);
    void startClicked();
    // The labels of 代码, 姓名 and 性别 as the sheet binds them.
    void showBindings();
    // Every binding shown as the sheet holds it, the field chosen checked.
    void showMapping();

    organisation::PlacementSheet &m_sheet;
    WorkbookPicker *m_picker = nullptr;   // 浏览, the path, the worksheets and their headers
    QList<QRadioButton *> m_fieldOptions;   // 代码, 姓名, 性别, 成绩 (PlacementSheet::Field)
    std::array<QLabel *, 3> m_bindingLabels{};        // 代码, 姓名, 性别
    QListWidget *m_scoreList = nullptr;               // the scores bound
};

} // namespace tessaly
