/*
 * Two helpers for export windows: one saves and opens the workbook and shows the error text it
 * reports on failure; the other stops an export when no class is chosen.
 */
#include "kit/workbook_export.h"

#include "workbook/export_workbook.h"
#include "widgets/messages.h"

namespace tessaly {

bool handOverWorkbook(ExportWorkbook &book, QWidget *parent)
{
    QString error;
    if (book.saveAndOpen(nullptr, &error))
        return true;
    showNotice(parent, error);
    return false;
}

bool refuseExportWithoutClass(bool classChosen, const QString &sheet, QWidget *parent)
{
    if (classChosen)
        return false;
    showNotice(parent, QStringLiteral("请选择年级组和班级后,才能导出%1。").arg(sheet), kTitleHintDots);
    return true;
}

} // namespace tessaly
