/*
 * Finds the compound-file module's entry point once, at the first call, and passes each request
 * on, returning its int result as a Failure.
 */
#include "workbook/ole_stream.h"

#include "base/module_loading.h"

namespace tessaly::workbook {

Failure readWorkbookStream(const QByteArray &file, qint64 maxBytes, QByteArray *out)
{
    static const auto read = reinterpret_cast<ReadWorkbookStream>(
        programModuleFunction("ole_stream", "tessalyReadWorkbookStream"));
    if (!read)
        return Failure::MissingModule;
    return Failure(read(file, maxBytes, out));
}

} // namespace tessaly::workbook
