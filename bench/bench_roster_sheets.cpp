// The rules both import windows run on a chosen sheet, from the caption search to the
// imported rows, on two kinds of sheet:
// - a template of 10,000 or 30,000 rows of field keys under a 姓名 caption with one
//   cell in column XFD, as an .xlsx and as an Excel 3.0 worksheet: the caption search
//   (the register's captions), 学籍管理's fresh import and 新生分班's import, each
//   refused as a sheet without students;
// - a whole grade's list of 3,000 new students (代码 姓名 性别 and 9 scores) read by
//   新生分班's import.
// Each iteration chooses the sheet again, as the windows do, so nothing found on the
// sheet before is reused.
//   build/bench/bench_roster_sheets [--benchmark_filter=…]
#include "run_benchmarks.h"

#include "fixtures/workbook_bytes.h"
#include "base/gbk.h"
#include "kit/column_mapping.h"
#include "organisation/new_students.h"
#include "organisation/placement_sheet.h"
#include "register/register_import.h"
#include "workbook/export_workbook.h"
#include "workbook/import_workbook.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace tessaly;

namespace {

constexpr int kLastColumn = 16384;   // XFD
constexpr int kIntake = 3000;
const QStringList kSubjects{QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语"),
                            QStringLiteral("物理"), QStringLiteral("化学"), QStringLiteral("生物"),
                            QStringLiteral("政治"), QStringLiteral("历史"), QStringLiteral("地理")};

QString g_tempFolder;
std::map<std::pair<int, bool>, QString> g_templates;   // (rows, Excel 3.0) → file
QString g_intake;

// The template as an .xlsx: 姓名 | 性别, then rows of name | sex, "x" in XFD of the last.
QString writeTemplateXlsx(int rows)
{
    ExportWorkbook book;
    ExportSheet &s = book.addSheet(QStringLiteral("Sheet1"));
    s.setText(1, 1, QStringLiteral("姓名"));
    s.setText(1, 2, QStringLiteral("性别"));
    for (int r = 2; r <= rows + 1; ++r) {
        s.setText(r, 1, QStringLiteral("name"));
        s.setText(r, 2, QStringLiteral("sex"));
    }
    s.setText(rows + 1, kLastColumn, QStringLiteral("x"));
    const QString path = QDir(g_tempFolder).filePath(QStringLiteral("keys-%1.xlsx").arg(rows));
    return book.saveAs(path) ? path : QString();
}

// The same as an Excel 3.0 worksheet file, record by record.
QString writeTemplateBiff3(int rows)
{
    using namespace tessaly::test::biff;
    const auto label = [](int row, int col, const QByteArray &text) {
        return record(0x0204, le16(row) + le16(col) + le16(0) + le16(int(text.size())) + text);
    };
    QByteArray bytes = record(0x0209, le16(0x0300) + le16(0x0010)) + record(0x0042, le16(936));
    bytes += label(0, 0, toGbk(QStringLiteral("姓名"))) + label(0, 1, toGbk(QStringLiteral("性别")));
    for (int r = 1; r <= rows; ++r)
        bytes += label(r, 0, "name") + label(r, 1, "sex");
    bytes += label(rows, kLastColumn - 1, "x") + kEof;
    const QString path = QDir(g_tempFolder).filePath(QStringLiteral("keys-%1.xls").arg(rows));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
}

QString writeIntake()
{
    ExportWorkbook book;
    ExportSheet &s = book.addSheet(QStringLiteral("新生"));
    const QStringList headers = QStringList{QStringLiteral("代码"), QStringLiteral("姓名"), QStringLiteral("性别")} + kSubjects;
    for (int c = 0; c < headers.size(); ++c)
        s.setText(1, c + 1, headers[c]);
    for (int i = 0; i < kIntake; ++i) {
        s.setValue(i + 2, 1, QString::number(20250001 + i));
        s.setText(i + 2, 2, QStringLiteral("新生%1").arg(i + 1));
        s.setText(i + 2, 3, i % 2 ? QStringLiteral("男") : QStringLiteral("女"));
        for (int k = 0; k < kSubjects.size(); ++k)
            s.setValue(i + 2, 4 + k, QString::number(40 + (i * 7 + k * 13) % 600 / 10.0));
    }
    const QString path = QDir(g_tempFolder).filePath(QStringLiteral("intake-%1.xlsx").arg(kIntake));
    return book.saveAs(path) ? path : QString();
}

// Runs `step` on the template of the benchmark's arguments (rows, Excel 3.0) once an
// iteration; a step returns what went wrong, empty when nothing did.
template <typename Step>
void onTemplate(benchmark::State &state, Step step)
{
    QString error;
    const auto book = ImportWorkbook::open(g_templates[{int(state.range(0)), state.range(1) != 0}], &error);
    if (!book) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    for (auto _ : state)
        if (error = step(*book); !error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    state.counters["rows"] = book->usedRows();
    state.counters["cols"] = book->usedCols();
}

// 新生分班's steps after a sheet is chosen: its captions, 代码 姓名 性别 and the scores
// bound as found, the refusal asked, the list read.
QString newStudentImport(ImportWorkbook &book, int *students)
{
    book.selectSheet(0);
    const SheetHeader header = findSheetHeader(book, {organisation::studentListCaptions(), studentNameCaptions()},
                                               HeaderText::AsStored);
    organisation::PlacementSheet sheet;
    sheet.chooseSheet(header.headers, header.row, header.firstColumn);
    using Field = organisation::PlacementSheet::Field;
    for (int k = 0; k < header.headers.size(); ++k) {
        const QString caption = header.headers[k];
        sheet.bind(caption == QStringLiteral("代码")   ? Field::Code
                   : caption == QStringLiteral("性别") ? Field::Sex
                   : header.firstColumn + k == header.keyColumn ? Field::Name
                                                                : Field::Score,
                   k);
    }
    *students = 0;
    if (QString refusal = sheet.importRefusal(book); !refusal.isEmpty())
        return refusal;
    // The sheet shares the book it reads; here the caller keeps it.
    *students = sheet.importFrom(std::shared_ptr<ImportWorkbook>(&book, [](ImportWorkbook *) {})).students;
    return QString();
}

// The caption search of both panels: the sheet chosen and its captions found.
void BM_CaptionSearch(benchmark::State &state)
{
    onTemplate(state, [](ImportWorkbook &book) {
        book.selectSheet(0);
        const SheetHeader header = findSheetHeader(book, {reg::registerCaptions(), reg::nameCaptions()});
        return header.keyColumn == 1 ? QString() : QStringLiteral("the 姓名 caption was not found");
    });
}

// 学籍管理's 导入开始 on the template: the sheet chosen, 姓名 and 性别 bound, the count and
// the refusal asked, then what a fresh import of it would take and report.
void BM_RegisterImport(benchmark::State &state)
{
    onTemplate(state, [](ImportWorkbook &book) {
        book.selectSheet(0);
        const SheetHeader header = findSheetHeader(book, {reg::registerCaptions(), reg::nameCaptions()});
        reg::ImportMapping mapping;
        mapping.captionRow = header.row;
        mapping.firstColumn = header.firstColumn;
        bindColumn(mapping[reg::kFieldName], header.headers, header.keyColumn - header.firstColumn);
        bindColumn(mapping[reg::kFieldSex], header.headers, header.keyColumn - header.firstColumn + 1);
        benchmark::DoNotOptimize(reg::importRowCount(book, mapping));
        const QString refusal = reg::importRefusal(reg::ImportMode::Fresh, book, mapping);
        QList<reg::RegisterRow> rows;
        const int count = reg::freshImport(rows, book, mapping, QStringLiteral("202501"));
        benchmark::DoNotOptimize(
            reg::importReport(reg::summarizeImport(reg::ImportMode::Fresh, count, 0, book, mapping, rows)));
        return refusal.isEmpty() ? QStringLiteral("the template was not refused") : QString();
    });
}

void BM_NewStudentImport(benchmark::State &state)
{
    onTemplate(state, [](ImportWorkbook &book) {
        int students = 0;
        return newStudentImport(book, &students).isEmpty() ? QStringLiteral("the template was not refused") : QString();
    });
}

void templateSizes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"rows", "excel3"});
    for (int rows : {10000, 30000})
        for (int old : {0, 1})
            b->Args({rows, old});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_CaptionSearch)->Apply(templateSizes);
BENCHMARK(BM_RegisterImport)->Apply(templateSizes);
BENCHMARK(BM_NewStudentImport)->Apply(templateSizes);

// A whole grade's intake read by 新生分班's import.
void BM_NewStudentImport_Intake(benchmark::State &state)
{
    QString error;
    const auto book = ImportWorkbook::open(g_intake, &error);
    if (!book) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    int students = 0;
    for (auto _ : state) {
        if (const QString refusal = newStudentImport(*book, &students); !refusal.isEmpty())
            state.SkipWithError(qPrintable(refusal));
    }
    if (students != kIntake)
        state.SkipWithError("the intake was not read whole");
    state.counters["students"] = students;
}
BENCHMARK(BM_NewStudentImport_Intake)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return tessaly::bench::runBenchmarks(argc, argv, [](const QString &temp) {
        g_tempFolder = temp;
        for (int rows : {10000, 30000}) {
            g_templates[{rows, false}] = writeTemplateXlsx(rows);
            g_templates[{rows, true}] = writeTemplateBiff3(rows);
        }
        g_intake = writeIntake();
        for (const auto &[size, path] : g_templates)
            if (path.isEmpty()) {
                std::fprintf(stderr, "a template could not be written\n");
                return false;
            }
        if (g_intake.isEmpty()) {
            std::fprintf(stderr, "the intake could not be written\n");
            return false;
        }
        return true;
    });
}
