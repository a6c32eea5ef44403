// Printing on Qt PrintSupport, a module loaded at the first print run
// (base/module_loading.h); its tests link it.
#include "widgets/text_printer.h"

#include "widgets/fonts.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace tessaly {

namespace {

// A function-local static, so it is constructed on first use; an empty chooser means the system
// dialog.
PrinterChooser &installedChooser()
{
    static PrinterChooser chooser;
    return chooser;
}

QString printerLabel(const QPrinter &printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return printer.outputFileName();
    return printer.printerName();
}

PrintOutcome failed(const QString &error)
{
    return {PrintStatus::Failed, error};
}

} // namespace

bool choosePrinterWithDialog(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    // Lets the dialog offer printing to a file.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}

PrinterChooser installPrinterChooser(PrinterChooser chooser)
{
    // Moves the current chooser out before storing the new one, so the caller gets it back to
    // reinstall later.
    PrinterChooser previous = std::move(installedChooser());
    installedChooser() = std::move(chooser);
    return previous;
}

PrintOutcome printTextPages(QPrinter &printer, const QList<QStringList> &pages,
                            const TextPageFormat &format)
{
    if (pages.isEmpty())
        return {};
    // Coordinates then start at the paper's edge rather than the printable area, so the twip
    // margins hold on every printer.
    printer.setFullPage(true);
    QPainter painter;
    // begin() can succeed while the printer is already in its error state, so both are checked.
    if (!painter.begin(&printer) || printer.printerState() == QPrinter::Error) {
        return failed(QStringLiteral("无法开始打印作业（%1），请检查打印机或文件位置。")
                          .arg(printerLabel(printer)));
    }
    painter.setFont(cjkFont(format.fontFace, format.pointSize));
    // A twip is 1/1440 inch: at 1200 dpi toX is 1200/1440 ≈ 0.833, so leftTwips 1100 lands about
    // 917 device pixels in.
    const qreal toX = printer.resolution() / 1440.0;
    const qreal toY = printer.resolution() / 1440.0;
    const qreal left = format.leftTwips * toX;
    const qreal top = format.topTwips * toY;
    // Points times 20 give twips: 10 pt is 200 twips, about 167 pixels at 1200 dpi.
    const qreal pitch = format.pointSize * 20 * toY;   // one line: the font's size
    // drawText places the baseline, so adding the ascent puts each line's top at top + j × pitch.
    const qreal ascent = painter.fontMetrics().ascent();

    // Aborting drops the queued job; removing the PDF leaves no half-written file behind.
    const auto abortRun = [&](const QString &error) {
        printer.abort();
        if (painter.isActive())
            painter.end();
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            QFile::remove(printer.outputFileName());
        return failed(error);
    };

    for (qsizetype i = 0; i < pages.size(); ++i) {
        // A new page before every page but the first; a failure at index 1 reports page 2.
        if (i > 0 && !printer.newPage())
            return abortRun(QStringLiteral("打印到第%1页时打印机出错，打印作业已取消。").arg(i + 1));
        const QStringList &lines = pages[i];
        for (qsizetype j = 0; j < lines.size(); ++j)
            painter.drawText(QPointF(left, top + j * pitch + ascent), lines[j]);
        if (printer.printerState() == QPrinter::Error)
            return abortRun(QStringLiteral("打印第%1页时打印机出错，打印作业已取消。").arg(i + 1));
    }
    // end() hands the job over; a failure there still goes through abortRun.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return abortRun(QStringLiteral("打印作业没能交给打印机（%1），已取消。").arg(printerLabel(printer)));
    return {};
}

// printTextPages(pages, format, parent) of text_printer.cpp, for pages that are not empty.
extern "C" PrintOutcome tessalyPrintTextPages(const QList<QStringList> &pages, const TextPageFormat &format,
                                              QWidget *parent)
{
    // High resolution gives the twip conversion the printer's own resolution.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(format.paper));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    const PrinterChooser &chooser = installedChooser();
    // An installed chooser replaces the dialog for every run.
    const bool chosen = chooser ? chooser(printer, parent) : choosePrinterWithDialog(printer, parent);
    if (!chosen)
        return {PrintStatus::Cancelled, {}};

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // One event turn so the wait cursor shows before the painting starts.
    QCoreApplication::processEvents();
    const PrintOutcome outcome = printTextPages(printer, pages, format);
    QApplication::restoreOverrideCursor();
    return outcome;
}

PdfPrinterChooser::PdfPrinterChooser(const QString &path) : m_path(path)
{
    // The lambda captures this, so the destructor must reinstall the previous chooser before the
    // object is gone.
    m_previous = installPrinterChooser([this](QPrinter &printer, QWidget *) {
        ++m_runs;
        // Recorded before the cancel check, so cancelled runs are counted and report their paper
        // too.
        m_lastPaper = printer.pageLayout().pageSize().id();
        if (m_cancel)
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_path);
        return true;
    });
}

PdfPrinterChooser::~PdfPrinterChooser()
{
    installPrinterChooser(std::move(m_previous));
}

} // namespace tessaly

