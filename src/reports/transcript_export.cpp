#include "reports/transcript_export.h"

#include "reports/transcript_options.h"
#include "workbook/export_workbook.h"

#include <algorithm>
#include <utility>

namespace tessaly::reports {

using namespace Qt::StringLiterals;

namespace {

double widthOfHeading(const QString &heading, double otherwise)
{
    if (heading == u"原分"_s || heading == u"班名"_s || heading == u"组名"_s)
        return 3;
    if (heading == u"标分"_s)
        return 4;
    return otherwise;
}

// A text with two decimals keeps them in the sheet. A number shrinks to its narrow
// column (an average such as 90.00 is wider than a 原分 column) rather than print as ###.
CellStyle cellStyle(const QString &text)
{
    CellStyle style;
    style.fontSize = 9;
    const qsizetype dot = text.indexOf(u'.');
    if (isPlainNumber(text) && dot >= 0 && text.size() - dot - 1 == 2)
        style.numberFormat = QStringLiteral("0.00");
    if (isPlainNumber(text))
        style.shrink = true;
    return style;
}

// The heading of the student-number column (" 学  号" in the grid).
bool isStudentNumberHeading(QString heading)
{
    heading.remove(u' ');
    return heading == u"学号"_s;
}

// The summary rows as the grid shows them: their label once over all of them,
// wrapped, and in each row a figure once over the columns of its heading (a
// subject's), centred.
void mergeSummaryRows(ExportSheet &sheet, const ShownTable &table, const QList<std::pair<int, int>> &headingRuns)
{
    CellStyle labelStyle;
    labelStyle.hAlign = HAlign::Center;
    labelStyle.vAlign = VAlign::Center;
    labelStyle.wrap = true;
    labelStyle.fontSize = 9;
    CellStyle figureStyle;
    figureStyle.hAlign = HAlign::Center;
    const QString label = QString(kSummaryRowLabel).remove(u' ');
    for (int r = 2; r < table.rows.size(); ++r) {
        if (table.rows.at(r).value(0) != kSummaryRowLabel)
            continue;
        int last = r;
        while (last + 1 < table.rows.size() && table.rows.at(last + 1).value(0) == kSummaryRowLabel)
            ++last;
        sheet.merge(r + 2, 1, last + 2, 1, label, labelStyle);
        for (; r <= last; ++r) {
            const QStringList &texts = table.rows.at(r);
            for (const auto &[first, end] : headingRuns) {
                const QString figure = texts.value(first - 1);
                bool same = !figure.isEmpty();
                for (int c = first + 1; same && c <= end; ++c)
                    same = texts.value(c - 1) == figure;
                if (!same)
                    continue;
                sheet.merge(r + 2, first, r + 2, end);
                sheet.setRangeStyle(r + 2, first, r + 2, end, figureStyle);
            }
        }
    }
}

} // namespace

void addTranscriptSheet(ExportWorkbook &book, const ShownTable &table)
{
    ExportSheet &sheet = book.insertSheet(0, kTranscriptSheet);
    const int n = table.rows.isEmpty() ? 0 : int(table.rows.first().size());
    CellStyle centred;
    centred.hAlign = HAlign::Center;
    sheet.setRowHeight(1, 18);
    for (int row = 1; row <= 3; ++row)
        sheet.setRowStyle(row, centred);
    for (int col = 4; col <= 6; ++col)
        sheet.setColumnStyle(col, centred);
    const double presets[] = {6, 6, 4, 3, 3};
    for (int col = 1; col <= 5; ++col)
        sheet.setColumnWidth(col, presets[col - 1]);
    CellStyle titleStyle;
    titleStyle.fontSize = 14;
    titleStyle.bold = true;
    if (n > 0)
        sheet.merge(1, 1, 1, n, table.title, titleStyle);

    // Rows: the two header rows, then the data rows, 10 points high. A student
    // number is a code, not a quantity: it stays a text.
    const QStringList noHeadings;
    const QStringList &headings = table.rows.isEmpty() ? noHeadings : table.rows.first();
    for (int r = 0; r < table.rows.size(); ++r) {
        const QStringList &texts = table.rows.at(r);
        sheet.setRowHeight(r + 2, 10);
        for (int c = 0; c < texts.size(); ++c) {
            if (isStudentNumberHeading(headings.value(c)))
                sheet.setText(r + 2, c + 1, texts.at(c), cellStyle(QString()));
            else
                sheet.setValue(r + 2, c + 1, texts.at(c), cellStyle(texts.at(c)));
        }
    }
    if (n > 0)
        sheet.setTable(2, 1, int(table.rows.size()) + 1, n, std::min(int(table.rows.size()), 2));
    if (table.rows.size() < 2)
        return;
    const QStringList &top = table.rows.at(0);
    const QStringList &second = table.rows.at(1);
    for (int c = 0; c < n; ++c) {
        const auto preset = sheet.columnWidth(c + 1);
        const double width = widthOfHeading(second.value(c), preset.value_or(-1));
        if (width >= 0)
            sheet.setColumnWidth(c + 1, width);
    }

    // Columns whose two header cells agree span both rows.
    int lastVertical = 0;
    for (int c = 0; c < n; ++c) {
        if (top.value(c) == second.value(c)) {
            sheet.merge(2, c + 1, 3, c + 1);
            lastVertical = c + 1;
        }
    }
    // To their right, equal neighbouring headings of the first header row share a cell.
    QList<std::pair<int, int>> headingRuns;   // sheet columns, first and last
    int start = lastVertical + 1;
    for (int c = lastVertical + 2; c <= n + 1; ++c) {
        if (c <= n && top.value(c - 1) == top.value(start - 1))
            continue;
        if (c - start >= 2 && !top.value(start - 1).isEmpty()) {
            sheet.merge(2, start, 2, c - 1);
            headingRuns.append({start, c - 1});
        }
        start = c;
    }
    mergeSummaryRows(sheet, table, headingRuns);
}

} // namespace tessaly::reports
