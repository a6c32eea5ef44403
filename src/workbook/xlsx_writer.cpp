/*
 * Saves export workbooks through the writer module, or reports why the book wasn't saved.
 */
#include "workbook/xlsx_writer.h"

#include "base/module_loading.h"

#include <QDir>

namespace tessaly::workbook {

bool writeXlsx(const WrittenBook &book, const QString &path, QString *error)
{
    // Looked up once; a failed lookup is never retried, so later saves fail the same way.
    static const auto write = reinterpret_cast<WriteXlsx>(programModuleFunction("xlsx_writer", "tessalyWriteXlsx"));
    if (!write) {
        *error = QStringLiteral("工作簿“%1”没有保存：%2")
                     .arg(QDir::toNativeSeparators(path), programModuleRefusal("xlsx_writer"));
        return false;
    }
    return write(book, path, error);
}

} // namespace tessaly::workbook
