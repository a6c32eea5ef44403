#pragma once
// Handing an export workbook to the user, as every window that writes one does.
class QString;
class QWidget;

namespace tessaly {

class ExportWorkbook;

// Writes the workbook into the export folder under a new name and opens it in
// the spreadsheet program. A workbook that cannot be written, or written but not
// opened, is reported (OK, the program's title) with where it stands. True when
// the user has it open.
bool handOverWorkbook(ExportWorkbook &book, QWidget *parent);

// An export of a class's sheet ("学籍表", "点名册") without a chosen class is
// refused: "请选择年级组和班级后,才能导出学籍表。" (title "提示……"). True when refused.
bool refuseExportWithoutClass(bool classChosen, const QString &sheet, QWidget *parent);

} // namespace tessaly
