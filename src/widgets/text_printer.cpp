#include "widgets/text_printer.h"

#include "base/module_loading.h"

namespace tessaly {

PrintOutcome printTextPages(const QList<QStringList> &pages, const TextPageFormat &format, QWidget *parent)
{
    if (pages.isEmpty())
        return {};
    // Qt PrintSupport is loaded with the printer module at the first print run.
    using Print = PrintOutcome (*)(const QList<QStringList> &, const TextPageFormat &, QWidget *);
    static const auto print =
        reinterpret_cast<Print>(programModuleFunction("text_printer", "tessalyPrintTextPages"));
    if (!print) {
        return {PrintStatus::Failed,
                QStringLiteral("无法开始打印作业：%1").arg(programModuleRefusal("text_printer"))};
    }
    return print(pages, format, parent);
}

} // namespace tessaly
