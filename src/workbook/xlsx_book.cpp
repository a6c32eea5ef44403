/*
 * Opens a workbook through the .xlsx module's entry point, looked up by name once and kept in a
 * function-local static, and turns the int failure code back into a Failure.
 */
#include "workbook/xlsx_book.h"

#include "base/module_loading.h"

namespace tessaly::workbook {

std::unique_ptr<XlsxBook> XlsxBook::open(const QByteArray &bytes, Failure *failure)
{
    static const auto openBook = reinterpret_cast<OpenXlsxBook>(
        programModuleFunction("xlsx_book", "tessalyOpenXlsxBook"));
    if (!openBook) {
        *failure = Failure::MissingModule;
        return nullptr;
    }
    int result = int(Failure::None);
    std::unique_ptr<XlsxBook> book(openBook(bytes, &result));
    *failure = Failure(result);
    return book;
}

} // namespace tessaly::workbook
