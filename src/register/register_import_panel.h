#pragma once
// The import panel of 学籍管理 (Frame5): the workbook (浏览, its path and
// worksheets), the import mode (fresh, or by name into the students shown),
// and the bindings of the register's fields to the worksheet's columns (each
// field option beside its binding label; a click on a header binds the field
// chosen). The bindings and the field chosen live in the register sheet; the
// panel keeps the workbook for the next opening. 导入开始 and 取消导入 are the
// window's to carry out.
#include "register/register_import.h"

#include <QGroupBox>
#include <QList>
#include <array>
#include <functional>

class QLabel;
class QRadioButton;

namespace tessaly {

class ImportWorkbook;
class WorkbookPicker;
struct SheetHeader;

namespace reg {
class RegisterSheet;
}

class RegisterImportPanel : public QGroupBox {
    Q_OBJECT
public:
    // What the mode rules weigh: how many students the window shows, and the class.
    struct Context {
        int shownCount = 0;
        QString gradeGroup;
        QString className;
    };
    RegisterImportPanel(reg::RegisterSheet &sheet, std::function<Context()> context, QWidget *parent);
    ~RegisterImportPanel() override;

    // The next mode click (the panel opening) shows no message.
    void skipNextModeNotice() { m_skipModeNotice = true; }
    // The mode chosen: fresh unless by name is; whether either is.
    reg::ImportMode mode() const;
    bool hasMode() const;
    // The open workbook once a worksheet of it is chosen; nullptr before.
    ImportWorkbook *workbook() const;

signals:
    void startAsked();
    void cancelAsked();

private:
    void build();
    void sheetChosen(const SheetHeader &header);   // ListSheetColumns
    void sheetHeaderChosen(int position);          // MapSheetColumn
    void modeChosen();
    void presetMode(reg::ImportMode mode);

    reg::RegisterSheet &m_sheet;
    std::function<Context()> m_context;
    WorkbookPicker *m_picker = nullptr;   // 浏览, the path, the worksheets and their headers
    std::array<QRadioButton *, 2> m_modeOptions{};   // fresh, by name
    QList<QRadioButton *> m_fieldOptions;   // one per reg::importFields()
    std::array<QLabel *, reg::kImportFieldCount> m_bindingLabels{};
    bool m_skipModeNotice = false;   // the next mode click shows no message
};

} // namespace tessaly
