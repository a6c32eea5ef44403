#pragma once
// The workbook stream of an .xls compound file, read by the compound-file
// module (libtessaly_ole_stream.so, ole_stream_module.cpp): libgsf and the GLib
// libraries under it load only when the first .xls file is opened.
#include "workbook/workbook_cells.h"

#include <QByteArray>

namespace tessaly::workbook {

// The module's entry point, "tessalyReadWorkbookStream": the stream "Workbook"
// (BIFF8) or "Book" (BIFF5) of the compound file, at most maxBytes long, into
// *out. Returns a Failure as int.
using ReadWorkbookStream = int (*)(const QByteArray &file, qint64 maxBytes, QByteArray *out);

// The same through the module, loaded at the first call; MissingModule when the
// module cannot be loaded (a warning names it).
Failure readWorkbookStream(const QByteArray &file, qint64 maxBytes, QByteArray *out);

} // namespace tessaly::workbook
