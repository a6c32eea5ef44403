// Rosters as schools keep them, through the header search and the register's import
// rules: captions as they are written, headers of two rows, lists right of column A,
// rows that are no students, sheets that are no lists, and what is refused.
#include "fixtures/xlsx_file.h"
#include "kit/column_mapping.h"
#include "organisation/new_students.h"
#include "workbook/export_workbook.h"
#include "workbook/import_workbook.h"
#include "register/register_grid.h"
#include "register/register_import.h"
#include "register/register_rows.h"

#include <QHash>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::reg;

namespace {

using Rows = QList<QStringList>;

// Used as a one-cell title row above the captions, so the header search must look past row 1.
const QString kTitle = QStringLiteral("初一(1)班学生花名册");

// Turns a UTF-8 literal into a QString; the tests' Chinese texts are all written this way.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Builds one sheet row from UTF-8 literals. An empty literal becomes an empty cell.
QStringList row(std::initializer_list<const char *> cells)
{
    QStringList out;
    for (const char *c : cells)
        out << u(c);
    return out;
}

} // namespace

// Each test writes its rows to a fresh xlsx in m_dir and reads it back through ImportWorkbook.
// This way the header search and both imports, 学籍管理's register import and 新生分班's student list, see
// a real workbook with real merges.
class TestRosterPatterns : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts the files written, so each openRows call gets a path of its own.
    int m_files = 0;

    // The rows as a sheet; a cell "<" is merged with the cell on its left, "^" with the
    // cell above (the merged range then shows the text of its top-left cell).
    std::unique_ptr<ImportWorkbook> openRows(const Rows &rows)
    {
        // ++m_files names the first workbook roster1.xlsx, the second roster2.xlsx, and so on.
        const QString path = m_dir.filePath(QStringLiteral("roster%1.xlsx").arg(++m_files));
        ExportWorkbook out;
        ExportSheet &sheet = out.addSheet(QStringLiteral("Sheet1"));
        // Maps each marker cell to the top-left cell of its merge. A chain of markers then shares
        // one anchor.
        QHash<QPair<int, int>, QPair<int, int>> anchorOf;   // a merged cell's top-left cell
        QMap<QPair<int, int>, CellRange> ranges;
        for (int r = 1; r <= rows.size(); ++r)
            for (int c = 1; c <= rows[r - 1].size(); ++c) {
                const QString &text = rows[r - 1][c - 1];
                // Ordinary text, the empty string included, is written as the cell's value; marker
                // cells get no value.
                if (text != u"<" && text != u"^") {
                    sheet.setValue(r, c, text);
                    continue;
                }
                // The neighbour's anchor is looked up with the neighbour itself as the default, so
                // a neighbour holding text is its own anchor. For a row {"A", "<", "<"} at row 1,
                // (1,2) gets (1,1), and (1,3) looks up (1,2) and gets (1,1) too.
                const auto anchor = anchorOf.value(text == u"<" ? qMakePair(r, c - 1) : qMakePair(r - 1, c),
                                                   text == u"<" ? qMakePair(r, c - 1) : qMakePair(r - 1, c));
                anchorOf.insert({r, c}, anchor);
                // A range starts at its anchor the first time a marker points to it. Later markers
                // only widen it. For {"A", "<", "<"} this ends as rows 1 to 1, columns 1 to 3.
                if (!ranges.contains(anchor))
                    ranges.insert(anchor, CellRange{anchor.first, anchor.second, r, c});
                CellRange &range = ranges[anchor];
                range.lastRow = std::max(range.lastRow, r);
                range.lastCol = std::max(range.lastCol, c);
            }
        for (const CellRange &range : std::as_const(ranges))
            sheet.merge(range.firstRow, range.firstCol, range.lastRow, range.lastCol);
        QString error;
        // qFatal ends the whole test run, since nothing after a failed save or open could be
        // checked.
        if (!out.saveAs(path, &error))
            qFatal("%s", qPrintable(error));
        auto book = ImportWorkbook::open(path, &error);
        if (!book || !book->selectSheet(0))
            qFatal("%s", qPrintable(error));
        return book;
    }

    // The register's caption search: its own captions together with the name captions, as 学籍管理
    // uses them.
    static SheetHeader headerOf(const ImportWorkbook &book)
    {
        return findSheetHeader(book, {registerCaptions(), nameCaptions()});
    }

    // 学籍管理's mapping with 姓名 bound to the header `nameHeader` of its caption search.
    static ImportMapping registerMapping(const ImportWorkbook &book, const QString &nameHeader)
    {
        // The index is taken within header.headers, which begins at header.firstColumn, not at
        // column A. The result of bindColumn is not checked here; patterns checks it.
        const SheetHeader header = headerOf(book);
        ImportMapping mapping;
        mapping.captionRow = header.row;
        mapping.firstColumn = header.firstColumn;
        bindColumn(mapping[kFieldName], header.headers, int(header.headers.indexOf(nameHeader)));
        return mapping;
    }

    // 新生分班's mapping with 姓名 bound the same way, from its own caption search.
    static organisation::StudentMapping newStudentMapping(const ImportWorkbook &book, const QString &nameHeader)
    {
        // 新生分班 searches with its own caption lists and with HeaderText::AsStored, so its header
        // may differ from headerOf's on the same sheet.
        const SheetHeader header = findSheetHeader(
            book, {organisation::studentListCaptions(), studentNameCaptions()}, HeaderText::AsStored);
        organisation::StudentMapping mapping;
        mapping.captionRow = header.row;
        mapping.firstColumn = header.firstColumn;
        bindColumn(mapping.name, header.headers, int(header.headers.indexOf(nameHeader)));
        return mapping;
    }

    // The names each import takes from the book, with the students below an empty 姓名
    // when `takeBelowGap` (是 to the question); empty with the refusal in *refused.
    static QStringList registerNames(const ImportWorkbook &book, const QString &nameHeader, QString *refused,
                                     bool takeBelowGap = false)
    {
        ImportMapping mapping = registerMapping(book, nameHeader);
        mapping.takeBelowGap = takeBelowGap;
        *refused = importRefusal(ImportMode::Fresh, book, mapping);
        QList<RegisterRow> grid;
        if (refused->isEmpty())
            freshImport(grid, book, mapping, QStringLiteral("200501"));
        QStringList names;
        for (const RegisterRow &r : grid)
            names << r.name();
        return names;
    }
    static QStringList newStudentNames(const ImportWorkbook &book, const QString &nameHeader, QString *refused,
                                       bool takeBelowGap = false)
    {
        organisation::StudentMapping mapping = newStudentMapping(book, nameHeader);
        mapping.takeBelowGap = takeBelowGap;
        *refused = organisation::listRefusal(book, mapping);
        QStringList names;
        if (refused->isEmpty())
            for (const organisation::NewStudent &row : organisation::importStudents(book, mapping, nullptr).rows)
                names << row.name.trimmed();
        return names;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Each sheet: where its captions are found, the headers listed, the header a teacher
    // binds to 姓名 (none where no column holds the student's name), and what a fresh
    // import then takes (the students' names) or the refusal it meets.
    void patterns_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<int>("captionRow");
        QTest::addColumn<int>("firstColumn");
        QTest::addColumn<QStringList>("headers");   // empty: not compared
        QTest::addColumn<QString>("nameHeader");    // empty: no column is the student's name
        QTest::addColumn<QStringList>("students");
        QTest::addColumn<QString>("refusal");       // a part of the refusal; empty: none
        QTest::addColumn<QString>("report");        // a part of the report; empty: not looked at

        const QStringList students{u("张三"), u("李四")};
        // 1. Name captions as they are written, under a title.
        for (const char *caption : {"姓名*", "＊姓名", "姓名(必填)", "姓名（必填）", "成员姓名", "学员姓名", "考生姓名",
                                    "姓名_real_name", "姓　名", "【必填】姓名"})
            QTest::newRow(caption) << Rows{{kTitle},
                                           {u("序号"), u(caption), u("性别*"), u("出生日期(必填)")},
                                           row({"1", "张三", "男", "2010-01-02"}),
                                           row({"2", "李四", "女", "2010-03-04"})}
                                   << 2 << 1 << QStringList{u("序号"), u(caption), u("性别*"), u("出生日期(必填)")}
                                   << u(caption) << students << QString() << u("学生人数共：2人,全部导入");
        // The parent's name column comes first, but the key is the student's.
        QTest::newRow("家长姓名 beside 学生姓名")
            << Rows{{kTitle}, row({"家长姓名", "学生姓名", "性别"}), row({"张父", "张三", "男"}), row({"李母", "李四", "女"})}
            << 2 << 1 << QStringList{} << u("学生姓名") << students << QString() << QString();
        // Negatives: a parent's or a teacher's name is no student's name.
        QTest::newRow("家长姓名 only") << Rows{{kTitle}, row({"序号", "家长姓名", "联系电话"}), row({"1", "张父", "139"})}
                                       << 1 << 1 << QStringList{kTitle} << QString() << QStringList{}
                                       << u("至少要求把Excel文件中含有本班学生姓名的列对应起来") << QString();
        QTest::newRow("姓名（家长） only") << Rows{{kTitle}, row({"序号", "姓名（家长）", "电话"}), row({"1", "张父", "139"})}
                                           << 1 << 1 << QStringList{kTitle} << QString() << QStringList{}
                                           << u("至少要求把Excel文件中含有本班学生姓名的列对应起来") << QString();
        QTest::newRow("teachers") << Rows{{u("教师名单")}, row({"班主任姓名", "任教学科"}), row({"王老师", "语文"})}
                                  << 1 << 1 << QStringList{u("教师名单")} << QString() << QStringList{}
                                  << u("至少要求把Excel文件中含有本班学生姓名的列对应起来") << QString();

        // 2. Headers of two rows.
        QTest::newRow("sub-captions below")
            << Rows{row({"学号", "姓名", "性别", "语文", "", "数学", ""}), row({"", "", "", "分数", "名次", "分数", "名次"}),
                    row({"1", "张三", "男", "90", "1", "80", "2"}), row({"2", "李四", "女", "85", "2", "88", "1"})}
            << 1 << 1
            << QStringList{u("学号"), u("姓名"), u("性别"), u("语文分数"), u("语文名次"), u("数学分数"), u("数学名次")}
            << u("姓名") << students << QString() << u("学生从第3行读起");
        // The caption row is 3, where 姓名 stands under the group caption. 学号, whose cell below is
        // empty, is kept from row 2, and the groups 基本信息 and 成绩 add nothing to their columns'
        // headers.
        QTest::newRow("group captions above")
            << Rows{{kTitle}, row({"学号", "基本信息", "", "成绩", ""}), row({"", "姓名", "性别", "语文", "数学"}),
                    row({"1", "张三", "男", "90", "80"}), row({"2", "李四", "女", "85", "88"})}
            << 3 << 1 << QStringList{u("学号"), u("姓名"), u("性别"), u("语文"), u("数学")} << u("姓名") << students
            << QString() << u("全部导入");

        // A row of notes above a two-row header holds no captions: a column inside a
        // merged group caption takes the group's.
        QTest::newRow("notes above a two-row header")
            << Rows{row({"班级：初一(1)班", "", "", "", "制表日期：2026年9月1日"}), row({"序号", "姓名", "性别", "家庭情况", ""}),
                    row({"", "", "", "家庭住址", "联系电话"}), row({"1", "张三", "男", "城关镇", "139"}),
                    row({"2", "李四", "女", "北关村", "138"})}
            << 2 << 1 << QStringList{u("序号"), u("姓名"), u("性别"), u("家庭情况家庭住址"), u("家庭情况联系电话")}
            << u("姓名") << students << QString() << u("全部导入");

        // Merged captions: a cell inside a merged range reads as the range, a group caption
        // merged above applies to each column under it, one merged below as far as it reaches.
        QTest::newRow("notes above a merged two-row header")
            << Rows{row({"班级：初一(1)班", "<", "<", "制表日期：2026年9月1日", "<"}), row({"序号", "姓名", "性别", "家庭情况", "<"}),
                    row({"^", "^", "^", "家庭住址", "联系电话"}), row({"1", "张三", "男", "城关镇", "139"}),
                    row({"2", "李四", "女", "北关村", "138"})}
            << 2 << 1 << QStringList{u("序号"), u("姓名"), u("性别"), u("家庭情况家庭住址"), u("家庭情况联系电话")}
            << u("姓名") << students << QString() << u("全部导入");
        // 特长 stands outside the merged 家庭情况 group, so it keeps its own text alone. Its empty cell
        // in row 1 gives it no prefix.
        QTest::newRow("sub-caption past a merged group")
            << Rows{row({"序号", "姓名", "家庭情况", "<", ""}), row({"^", "^", "家庭住址", "联系电话", "特长"}),
                    row({"1", "张三", "城关镇", "139", "篮球"}), row({"2", "李四", "北关村", "138", ""})}
            << 1 << 1 << QStringList{u("序号"), u("姓名"), u("家庭情况家庭住址"), u("家庭情况联系电话"), u("特长")}
            << u("姓名") << students << QString() << u("全部导入");
        // The title merged over the whole first row is no caption row. 中考成绩 joins its two columns
        // and 基本信息 joins neither, as in the unmerged case.
        QTest::newRow("merged group captions above")
            << Rows{row({"初一(1)班学生花名册", "<", "<", "<", "<"}), row({"学号", "基本信息", "<", "中考成绩", "<"}),
                    row({"^", "姓名", "性别", "语文", "数学"}), row({"1", "张三", "男", "90", "80"}),
                    row({"2", "李四", "女", "85", "88"})}
            << 3 << 1 << QStringList{u("学号"), u("姓名"), u("性别"), u("中考成绩语文"), u("中考成绩数学")} << u("姓名")
            << students << QString() << u("全部导入");
        // A caption merged across two columns gives the same header at both positions.
        QTest::newRow("caption merged over two columns")
            << Rows{row({"姓名", "性别", "联系电话", "<"}), row({"张三", "男", "139", "0571-1"}),
                    row({"李四", "女", "138", "0571-2"})}
            << 1 << 1 << QStringList{u("姓名"), u("性别"), u("联系电话"), u("联系电话")} << u("姓名") << students
            << QString() << u("全部导入");

        // 联系电话 in row 1 with an empty cell under it stays a caption of the header found in row 2,
        // beside 序号, which stands the same way.
        QTest::newRow("group captions above a known caption")
            << Rows{row({"序号", "基本信息", "", "联系电话"}), row({"", "姓名", "性别", ""}), row({"1", "张三", "男", "139"}),
                    row({"2", "李四", "女", "138"})}
            << 2 << 1 << QStringList{u("序号"), u("姓名"), u("性别"), u("联系电话")} << u("姓名") << students
            << QString() << u("全部导入");

        // 3. Lists right of column A.
        QTest::newRow("from column C") << Rows{row({"", "", "姓名", "性别"}), row({"", "", "张三", "男"}),
                                               row({"", "", "李四", "女"})}
                                       << 1 << 3 << QStringList{u("姓名"), u("性别")} << u("姓名") << students
                                       << QString() << QString();
        QTest::newRow("title, blank column A")
            << Rows{{QString(), kTitle}, row({"", "序号", "姓名"}), row({"", "1", "张三"}), row({"", "2", "李四"})}
            << 2 << 2 << QStringList{u("序号"), u("姓名")} << u("姓名") << students << QString() << QString();

        // 4. Rows that are no students.
        QTest::newRow("empty rows before the first")
            << Rows{row({"姓名", "性别"}), {}, {}, row({"张三", "男"}), row({"李四", "女"})} << 1 << 1 << QStringList{}
            << u("姓名") << students << QString() << u("第2至3行没有学生，学生从第4行读起");
        // A second caption row is skipped, not taken as a student, and the report names it.
        QTest::newRow("captions repeated")
            << Rows{row({"学生姓名", "性别"}), row({"张三", "男"}), row({"学生姓名", "性别"}), row({"李四", "女"})} << 1 << 1
            << QStringList{} << u("学生姓名") << students << QString() << u("表中第3行是列名或字段名");
        // A row of English field keys under the captions is skipped and named in the same way.
        QTest::newRow("field keys")
            << Rows{row({"姓名", "性别", "出生日期"}), row({"name", "sex", "birthday"}), row({"张三", "男", "2010-01-02"}),
                    row({"李四", "女", "2010-03-04"})}
            << 1 << 1 << QStringList{} << u("姓名") << students << QString() << u("表中第2行是列名或字段名");
        // The empty row 4 ends the import even with a student below it. With takeBelowGap left
        // false, the report names 王五 as not taken.
        QTest::newRow("an empty 姓名 still ends the list")
            << Rows{row({"姓名"}), row({"张三"}), row({"李四"}), {}, row({"王五"})} << 1 << 1 << QStringList{} << u("姓名")
            << students << QString() << u("表中第4行的姓名是空的，导入到此为止，下面1行没有导入：第5行王五");
        // Headings inside a list whose students have other fields: named, not imported.
        QTest::newRow("sectioned list")
            << Rows{row({"序号", "姓名", "性别"}), row({"", "男生", ""}), row({"1", "张三", "男"}), row({"2", "王五", "男"}),
                    row({"", "女生", ""}), row({"3", "李四", "女"}), row({"4", "赵六", "女"})}
            << 1 << 1 << QStringList{} << u("姓名") << QStringList{u("张三"), u("王五"), u("李四"), u("赵六")} << QString()
            << u("表中第2行“男生”、第5行“女生”只有姓名一格有内容，当作分段标题，不是学生，没有导入。");
        // A heading is a text that is no name; the report counts it as read, not taken.
        QTest::newRow("headings that are no names")
            << Rows{row({"序号", "姓名", "性别"}), row({"", "高一(1)班", ""}), row({"1", "张三", "男"}), row({"", "李四", ""}),
                    row({"2", "王五", "女"}), row({"", "第二组", ""}), row({"3", "赵六", "男"}), row({"", "2019级", ""}),
                    row({"", "12", ""}), row({"4", "钱七", "女"})}
            << 1 << 1 << QStringList{} << u("姓名")
            << QStringList{u("张三"), u("李四"), u("王五"), u("赵六"), u("钱七")} << QString()
            << u("导入成功……\r\n\r\n　　表中读到9行，导入了学生5人，");
        // When every row fills only 姓名, no row can be taken as a heading.
        QTest::newRow("names only: no headings")
            << Rows{row({"姓名"}), row({"张三"}), row({"李四"})} << 1 << 1 << QStringList{} << u("姓名") << students
            << QString() << u("学生人数共：2人,全部导入");
        // Under the captions there is only a row of field keys, so a fresh import is refused for
        // want of students.
        QTest::newRow("template") << Rows{{kTitle}, row({"姓名*", "性别*", "出生日期"}), row({"name", "sex", "birthday"})}
                                  << 2 << 1 << QStringList{} << u("姓名*") << QStringList{}
                                  << u("列下面没有学生姓名，全新导入没有进行") << QString();

        // 5. Sheets that are no lists of students.
        QTest::newRow("transposed")
            << Rows{row({"姓名", "张三", "李四"}), row({"性别", "男", "女"}), row({"出生日期", "2010-01-02", "2010-03-04"})}
            << 1 << 1 << QStringList{} << u("姓名") << QStringList{} << u("横排的表") << QString();
        // Blocks of caption row, student row and empty row repeated are refused as score slips,
        // not taken as a list.
        QTest::newRow("成绩条")
            << Rows{row({"姓名", "语文"}), row({"张三", "90"}), {}, row({"姓名", "语文"}), row({"李四", "80"}), {},
                    row({"姓名", "语文"}), row({"王五", "70"})}
            << 1 << 1 << QStringList{} << u("姓名") << QStringList{} << u("成绩条") << QString();

        // Kept: a list printed in parts is a list, captions in row 1 read as ever.
        Rows parts{row({"姓名", "性别"})};
        for (int part = 0; part < 3; ++part) {
            for (int i = 1; i <= 10; ++i)
                parts << QStringList{QStringLiteral("学生%1").arg(part * 10 + i), u("男")};
            if (part < 2)
                parts << row({"姓名", "性别"});
        }
        QStringList thirty;
        for (int i = 1; i <= 30; ++i)
            thirty << QStringLiteral("学生%1").arg(i);
        QTest::newRow("printed in parts") << parts << 1 << 1 << QStringList{} << u("姓名") << thirty << QString()
                                          << u("表中第12、23行是列名或字段名");
    }
    void patterns()
    {
        QFETCH(Rows, rows);
        QFETCH(int, captionRow);
        QFETCH(int, firstColumn);
        QFETCH(QStringList, headers);
        QFETCH(QString, nameHeader);
        QFETCH(QStringList, students);
        QFETCH(QString, refusal);
        QFETCH(QString, report);

        const auto book = openRows(rows);
        // The plain caption-row search must agree with the full header search on the same
        // captions.
        QCOMPARE(tessaly::captionRow(*book, registerCaptions(), nameCaptions()), captionRow);
        const SheetHeader header = headerOf(*book);
        QCOMPARE(header.row, captionRow);
        QCOMPARE(header.firstColumn, firstColumn);
        if (!headers.isEmpty())
            QCOMPARE(header.headers, headers);

        ImportMapping mapping;
        mapping.captionRow = header.row;
        mapping.firstColumn = header.firstColumn;
        if (nameHeader.isEmpty()) {
            // A keyColumn of 0 means no column was taken for the student's name.
            QCOMPARE(header.keyColumn, 0);
        } else {
            QVERIFY(bindColumn(mapping[kFieldName], header.headers, int(header.headers.indexOf(nameHeader))));
            // The column bound from the teacher's choice is the same sheet column the search
            // picked as key.
            QCOMPARE(mapping.column(kFieldName), header.keyColumn);
        }

        const QString refused = importRefusal(ImportMode::Fresh, *book, mapping);
        // A refusal ends the row: nothing is imported, and only a part of the text is compared.
        if (!refusal.isEmpty()) {
            QVERIFY2(refused.contains(refusal), qPrintable(refused));
            return;
        }
        QCOMPARE(refused, QString());
        QList<RegisterRow> grid;
        // freshImport returns how many students it took, and this must match the names stored.
        QCOMPARE(freshImport(grid, *book, mapping, QStringLiteral("200501")), int(students.size()));
        QStringList names;
        for (const RegisterRow &r : grid)
            names << r.name();
        QCOMPARE(names, students);
        if (!report.isEmpty()) {
            // The report is built from the imported grid. With a match count of 0, it reads as a
            // fresh import.
            const QString text = importReport(summarizeImport(ImportMode::Fresh, int(grid.size()), 0, *book, mapping, grid));
            QVERIFY2(text.contains(report), qPrintable(text));
        }
    }

    // Sheets whose rows under the captions are no students: templates, forms and
    // transposed tables. Both imports refuse them as a sheet without students (or as a
    // transposed table) and store nothing.
    void noStudents_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("nameHeader");
        QTest::addColumn<QString>("refusal");      // a part of 学籍管理's refusal
        QTest::addColumn<QString>("newRefusal");   // a part of 新生分班's

        const QString none = u("列下面没有学生姓名，全新导入没有进行");
        const QString newNone = u("对应为姓名的“姓名”列下面没有学生姓名");
        const QString transposed = u("横排的表");
        QTest::newRow("instructions, heading with a colon")
            << Rows{row({"姓名", "性别", "出生日期"}), row({"填表要求：", "", ""}),
                    row({"1、汉字间不能有空格", "", ""})}
            << u("姓名") << none << newNone;
        QTest::newRow("instructions, heading")
            << Rows{row({"姓名", "性别"}), {}, row({"填表要求"}), row({"备注：汉字间不能有空格，所有表格用文本格式"})}
            << u("姓名") << none << newNone;
        QTest::newRow("instructions, a sentence")
            << Rows{row({"姓名", "性别"}), row({"备注：汉字间不能有空格，所有表格用文本格式"})} << u("姓名") << none
            << newNone;
        QTest::newRow("report template")
            << Rows{row({"序号", "姓名", "性别"}), row({"<jx:forEach items=\"${subClass.stds}\" var=\"std\">"}),
                    row({"${index}", "${subClass.stds[index].name}", "${subClass.stds[index].sex}"}), row({"</jx:forEach>"})}
            << u("姓名") << none << newNone;
        QTest::newRow("template tag in the name column")
            << Rows{row({"姓名", "性别"}), row({"<jx:forEach items=\"${stds}\" var=\"s\">"}), row({"${s.name}", "${s.sex}"})}
            << u("姓名") << none << newNone;
        QTest::newRow("template braces") << Rows{row({"姓名", "性别"}), row({"{{name}}", "{{sex}}"})} << u("姓名") << none
                                         << newNone;
        QTest::newRow("admission ticket, second caption row")
            << Rows{row({"姓名", "性别", "学校", "班级", "照片"}), row({"准考证号", "科目", "考场", "考场座位号", "考试地点"}),
                    row({"", "语文", "1", "1", "一号楼"})}
            << u("姓名") << none << newNone;
        QTest::newRow("caption row under the captions")
            << Rows{row({"姓名", "性别", "学校"}), row({"考生", "科目", "考场", "考试地点"}), row({"", "语文", "1", "一号楼"})}
            << u("姓名") << none << newNone;
        // One person's form. The caption row holds 姓名* and 性别* with empty cells to their right,
        // and labels run down column A, so no row below holds a student.
        Rows form{row({"姓名*", "", "性别*", ""})};
        for (const char *label : {"国家或地区*", "身份证件号码*", "导师姓名*", "出生日期*"})
            form << row({label, "", "联系电话*", ""});
        // 新生分班's refusal quotes the bound caption, here "姓名*".
        QTest::newRow("one person's form") << form << u("姓名*") << none << u("对应为姓名的“姓名*”列下面没有学生姓名");
        QTest::newRow("form labels with colons")
            << Rows{row({"姓名", "性别"}), row({"籍贯：", "民族："}), row({"住址：", ""})} << u("姓名") << none << newNone;
        QTest::newRow("form labels in brackets")
            << Rows{row({"姓名", "性别"}), row({"（必填）", "（选填）"})} << u("姓名") << none << newNone;
        // Field keys with dots and brackets are keys, not names.
        QTest::newRow("dotted field keys")
            << Rows{row({"姓名", "院系", "生日"}), row({"name", "department.code", "basicInfo.birthday"})} << u("姓名")
            << none << newNone;
        QTest::newRow("indexed field keys")
            << Rows{row({"姓名", "性别"}), row({"stds[0].name", "stds[0].sex"})} << u("姓名") << none << newNone;
        // Transposed tables whose row labels are captions of other kinds.
        QTest::newRow("scores transposed")
            << Rows{row({"成绩\\姓名", "张三", "李四", "王五"}), row({"语文", "90", "80", "70"}), row({"数学", "91", "81", "71"}),
                    row({"英语", "92", "82", "72"})}
            << u("成绩\\姓名") << transposed << transposed;
        QTest::newRow("particulars transposed")
            << Rows{row({"姓名", "张三", "李四"}), row({"年龄", "12", "13"}), row({"描述", "班长", "学习委员"})} << u("姓名")
            << transposed << transposed;
    }
    // Both answers to the gap question must still refuse and take nobody. refused is reused, since
    // each helper overwrites it.
    void noStudents()
    {
        QFETCH(Rows, rows);
        QFETCH(QString, nameHeader);
        QFETCH(QString, refusal);
        QFETCH(QString, newRefusal);
        const auto book = openRows(rows);
        QString refused;
        for (const bool take : {false, true}) {
            QCOMPARE(registerNames(*book, nameHeader, &refused, take), QStringList{});
            QVERIFY2(refused.contains(refusal), qPrintable(refused));
            QCOMPARE(newStudentNames(*book, nameHeader, &refused, take), QStringList{});
            QVERIFY2(refused.contains(newRefusal), qPrintable(refused));
        }
    }

    // Lists that look odd but are lists: both imports take every student, as before.
    void stillStudents_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("nameHeader");
        QTest::addColumn<QStringList>("students");

        // Names that are numbers, 11 to 66, each beside a sex. A sheet of such names is still
        // taken as a list.
        Rows numbers{row({"姓名", "性别"})};
        QStringList numberNames;
        for (int i = 1; i <= 6; ++i) {
            numberNames << QString::number(i * 11);
            numbers << QStringList{numberNames.last(), i % 2 ? u("男") : u("女")};
        }
        QTest::newRow("numbers as names") << numbers << u("姓名") << numberNames;
        // The example row is taken as a student, its 例： prefix and all.
        QTest::newRow("example row")
            << Rows{row({"姓名", "性别"}), row({"例：张三", "男"}), row({"李四", "女"})} << u("姓名")
            << QStringList{u("例：张三"), u("李四")};
        QTest::newRow("subjects chosen")
            << Rows{row({"姓名", "选科1", "选科2", "选科3"}), row({"张三", "物理", "化学", "生物"}),
                    row({"李四", "历史", "政治", "地理"})}
            << u("姓名") << QStringList{u("张三"), u("李四")};
        QTest::newRow("names of several parts")
            << Rows{row({"姓名", "性别"}), row({"买买提·艾力", "男"}), row({"Li Lei", "男"}), row({"欧阳娜娜", "女"})}
            << u("姓名") << QStringList{u("买买提·艾力"), u("Li Lei"), u("欧阳娜娜")};
        QTest::newRow("a student beside captions of data")
            << Rows{row({"姓名", "班级", "学校"}), row({"张三", "初一(1)班", "城关中学"}), row({"李四", "初一(1)班", "城关中学"})}
            << u("姓名") << QStringList{u("张三"), u("李四")};
        // A first student written with a mark: the list below is of names.
        for (const char *first : {"王芳*", "李?", "Smith, John"})
            QTest::newRow(first) << Rows{row({"姓名", "性别"}), row({first, "女"}), row({"张三", "男"}), row({"李四", "女"})}
                                 << u("姓名") << QStringList{u(first), u("张三"), u("李四")};
        // A name alone is a student whose other fields are empty, however many there are.
        QTest::newRow("names alone among students")
            << Rows{row({"姓名", "性别"}), row({"张三", "男"}), row({"李四", "女"}), row({"王五"}), row({"赵六", "男"}),
                    row({"钱七", "女"}), row({"孙八"})}
            << u("姓名") << QStringList{u("张三"), u("李四"), u("王五"), u("赵六"), u("钱七"), u("孙八")};
        // A row of dotted keys above real students is skipped, and the students are taken.
        QTest::newRow("dotted field keys above the students")
            << Rows{row({"姓名", "院系"}), row({"name", "department.code"}), row({"张三", "01"}), row({"李四", "02"})}
            << u("姓名") << QStringList{u("张三"), u("李四")};
    }
    void stillStudents()
    {
        QFETCH(Rows, rows);
        QFETCH(QString, nameHeader);
        QFETCH(QStringList, students);
        const auto book = openRows(rows);
        QString refused;
        QCOMPARE(registerNames(*book, nameHeader, &refused), students);
        QCOMPARE(refused, QString());
        QCOMPARE(newStudentNames(*book, nameHeader, &refused), students);
        QCOMPARE(refused, QString());
    }

    // The real workbooks import whole through both windows, whichever the answer to a
    // question about rows below an empty 姓名.
    void realWorkbooks_data()
    {
        // The rosters are read from TESSALY_WORKBOOKS/rosters. For the score workbooks, first and
        // last are empty, so only the count is checked.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("students");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        for (const char *file : {"roster-45.xlsx", "roster-45.xls", "roster-45-messy.xlsx"})
            QTest::newRow(file) << u(file) << 45 << u("杜英") << u("邹建明");
        for (const char *file : {"scores-40.xlsx", "scores-40.xls"})
            QTest::newRow(file) << u(file) << 40 << QString() << QString();
    }
    void realWorkbooks()
    {
        QFETCH(QString, file);
        QFETCH(int, students);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QString error;
        const auto book = ImportWorkbook::open(QStringLiteral(TESSALY_WORKBOOKS "/rosters/") + file, &error);
        QVERIFY2(book, qPrintable(error));
        QVERIFY(book->selectSheet(0));
        // Each file is read twice, with takeBelowGap false and true. Both readings must give the
        // full count.
        for (const bool take : {false, true}) {
            QString refused;
            const QStringList names = registerNames(*book, u("姓名"), &refused, take);
            QCOMPARE(refused, QString());
            QCOMPARE(names.size(), students);
            if (!first.isEmpty()) {
                QCOMPARE(names.first(), first);
                QCOMPARE(names.last(), last);
            }
            // 新生分班 must take exactly the register's names, in the same order.
            QCOMPARE(newStudentNames(*book, u("姓名"), &refused, take), names);
            QCOMPARE(refused, QString());
        }
    }

    // Of two columns captioned 姓名, the one holding names is the key; of two holding
    // names, the first.
    void twoNameColumns_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<int>("keyColumn");
        // The first 姓名 column has 序号 under it and holds numbers. The second holds names and must
        // be the key, column 2.
        Rows numbered{row({"姓名", "姓名", "性别"}), row({"序号", "", ""})};
        for (int i = 1; i <= 40; ++i)
            numbered << QStringList{QString::number(i), QStringLiteral("学生%1").arg(i), u("男")};
        QTest::newRow("numbers, then names") << numbered << 2;
        // The first 姓名 column holds names, so it stays the key even though the later one holds
        // numbers.
        QTest::newRow("names, then numbers")
            << Rows{row({"姓名", "性别", "姓名"}), row({"张三", "男", "1"}), row({"李四", "女", "2"})} << 1;
        QTest::newRow("names twice")
            << Rows{row({"姓名", "性别", "姓名"}), row({"张三", "男", "张三"}), row({"李四", "女", "李四"})} << 1;
    }
    void twoNameColumns()
    {
        QFETCH(Rows, rows);
        QFETCH(int, keyColumn);
        const auto book = openRows(rows);
        const SheetHeader header = headerOf(*book);
        QCOMPARE(header.keyColumn, keyColumn);
        ImportMapping mapping;
        mapping.captionRow = header.row;
        mapping.firstColumn = header.firstColumn;
        // keyColumn is a sheet column. Subtracting firstColumn gives the index within headers that
        // bindColumn takes.
        QVERIFY(bindColumn(mapping[kFieldName], header.headers, header.keyColumn - header.firstColumn));
        QList<RegisterRow> grid;
        // Whatever the key, the names taken must not be numbers, so the numbered column was not
        // used.
        QVERIFY(freshImport(grid, *book, mapping, QStringLiteral("200501")) >= 2);
        for (const RegisterRow &r : grid) {
            bool number = false;
            r.name().toInt(&number);
            QVERIFY2(!number, qPrintable(r.name()));
        }
    }

    // The list follows the sheet: a cell set, or another sheet chosen, gives the list anew.
    void listFollowsTheSheet()
    {
        // Two sheets, 一班 and 二班. listRows is asked again after each edit and sheet change, so a
        // list kept from before would show up as wrong rows.
        const QString path = m_dir.filePath(QStringLiteral("two-sheets.xlsx"));
        tessaly::test::writeWorkbook(path, {{QStringLiteral("一班"), {row({"姓名"}), row({"张三"}), row({"李四"})}},
                                            {QStringLiteral("二班"), {row({"姓名"}), row({"王五"})}}});
        QString error;
        const auto book = ImportWorkbook::open(path, &error);
        QVERIFY2(book, qPrintable(error));
        QVERIFY(book->selectSheet(0));
        const QStringList captions = registerCaptions() + nameCaptions();
        QCOMPARE(listRows(*book, 1, 1, captions).rows, (QList<int>{2, 3}));
        // Writing a name under the list makes it a student of the list.
        QVERIFY(book->setCell(4, 1, u("赵六")));
        QCOMPARE(listRows(*book, 1, 1, captions).rows, (QList<int>{2, 3, 4}));
        // Emptying row 3 ends the list at row 2. 赵六 in row 4 then stands below the gap.
        QVERIFY(book->setCell(3, 1, QString()));
        QCOMPARE(listRows(*book, 1, 1, captions).rows, (QList<int>{2}));
        QCOMPARE(book->rowColumns(4), QList<int>{1});
        // The other sheet gives its own list.
        QVERIFY(book->selectSheet(1));
        QCOMPARE(listRows(*book, 1, 1, captions).rows, (QList<int>{2}));
        QCOMPARE(book->cell(2, 1), u("王五"));
        // Back on the first sheet, the edits are still there: row 2 is the list and row 4 lies
        // below the gap.
        QVERIFY(book->selectSheet(0));
        QCOMPARE(listRows(*book, 1, 1, captions).rows, (QList<int>{2}));
        QCOMPARE(listRows(*book, 1, 1, captions).belowGap, (QList<int>{4}));
    }

    // Students below an empty 姓名: both imports stop there and name at most ten of them
    // (a count for the rest), or take them when asked to; a note below the list is no student.
    void studentsBelowAGap()
    {
        // Row 1 has captions, rows 2 and 3 students, row 4 is empty, rows 5 to 16 hold twelve
        // students, row 17 is empty and row 18 a note.
        Rows rows{row({"姓名", "性别"}), row({"张三", "男"}), row({"李四", "女"}), {}};
        QStringList below;
        for (int i = 1; i <= 12; ++i) {
            below << QStringLiteral("学生%1").arg(i);
            rows << QStringList{below.last(), u("男")};
        }
        rows << QStringList{} << row({"制表人：王老师"});
        const auto book = openRows(rows);
        const ListRows list = listRows(*book, 1, 1, registerCaptions() + nameCaptions());
        QCOMPARE(list.rows, (QList<int>{2, 3}));
        QCOMPARE(list.endRow, 4);
        // belowGap counts 13 rows, the twelve students and the note. afterGap counts only the
        // twelve who look like students.
        QCOMPARE(list.belowGap.size(), 13);
        QCOMPARE(list.afterGap.size(), 12);
        // The question names the first ten students and gives the total of 12.
        QCOMPARE(belowGapQuestion(list), u("表中第4行的姓名是空的，下面还有12名学生（第5行“学生1”、第6行“学生2”、第7行“学生3”、"
                                           "第8行“学生4”、第9行“学生5”、第10行“学生6”、第11行“学生7”、第12行“学生8”、"
                                           "第13行“学生9”、第14行“学生10”等12行），要一起导入吗?"));

        // Not taken: the report names ten and counts the rest, in both windows.
        const QString named = u("下面13行没有导入：第5行学生1、第6行学生2、第7行学生3、第8行学生4、第9行学生5、"
                                "第10行学生6、第11行学生7、第12行学生8、第13行学生9、第14行学生10等。");
        ImportMapping mapping = registerMapping(*book, u("姓名"));
        QList<RegisterRow> grid;
        QCOMPARE(freshImport(grid, *book, mapping, QStringLiteral("200501")), 2);
        QString report = importReport(summarizeImport(ImportMode::Fresh, 2, 0, *book, mapping, grid));
        QVERIFY2(report.contains(named), qPrintable(report));
        organisation::StudentMapping newMapping = newStudentMapping(*book, u("姓名"));
        organisation::CheckCounts counts;
        organisation::NewStudentTable table = organisation::importStudents(*book, newMapping, &counts);
        QCOMPARE(table.rows.size(), 2);
        report = organisation::importSummary(counts, table);
        QVERIFY2(report.contains(named), qPrintable(report));
        QVERIFY2(!report.contains(u("学生11")), qPrintable(report));

        // Taken: every student, the gap named, the note left out.
        mapping.takeBelowGap = true;
        grid.clear();
        // Taking the rows below the gap gives 2 + 12 = 14 students, ending with 学生12. The note in
        // row 18 is not taken.
        QCOMPARE(freshImport(grid, *book, mapping, QStringLiteral("200501")), 14);
        QCOMPARE(grid.last().name(), u("学生12"));
        report = importReport(summarizeImport(ImportMode::Fresh, 14, 0, *book, mapping, grid));
        QVERIFY2(report.contains(u("学生人数共：14人,全部导入")), qPrintable(report));
        QVERIFY2(report.contains(u("表中第4行的姓名是空的，下面的12名学生也一起导入了。")), qPrintable(report));
        newMapping.takeBelowGap = true;
        table = organisation::importStudents(*book, newMapping, &counts);
        QCOMPARE(table.rows.size(), 14);
        report = organisation::importSummary(counts, table);
        // With the gap taken, 新生分班's summary must not report the import as unfinished.
        QVERIFY2(!report.contains(u("导入没有完成")), qPrintable(report));
        QVERIFY2(report.contains(u("下面的12名学生也一起导入了。")), qPrintable(report));
    }

    // Below an empty 姓名 only rows shaped like the list's students are offered, each named
    // in the question both imports ask; notes, totals and forms' lines are not.
    void rowsBelowAGapOffered_data()
    {
        // Rows added under a list of three students and an empty row 5, so the first added row is
        // row 6. Only rows shaped like the students' should be named in the question.
        QTest::addColumn<Rows>("below");
        QTest::addColumn<QString>("offered");   // the rows named in the question; empty: none asked
        // Each of these rows fills cells the students leave empty, or fills too little, so no
        // question is asked.
        QTest::newRow("a sign-in form's line") << Rows{row({"上午", "下午"})} << QString();
        QTest::newRow("who made it, and when") << Rows{row({"制表人：王老师", "", "2019年9月1日"})} << QString();
        QTest::newRow("head teacher and counts") << Rows{row({"班主任：李明", "男20人", "女20人"})} << QString();
        QTest::newRow("a total") << Rows{row({"合计", "40人"})} << QString();
        QTest::newRow("a column the students leave empty") << Rows{row({"周一", "", "", "到校"})} << QString();
        // 赵六 fills the name and other cells like a student. 钱七, only a name, is offered too. The
        // note after the next empty row is not.
        QTest::newRow("students, then a note")
            << Rows{row({"赵六", "男", "13800000000"}), row({"钱七"}), {}, row({"制表人：王老师"})}
            << u("第6行“赵六”、第7行“钱七”");
    }
    void rowsBelowAGapOffered()
    {
        QFETCH(Rows, below);
        QFETCH(QString, offered);
        Rows rows{row({"姓名", "性别", "联系电话"}), row({"张三", "男", "13900000000"}), row({"李四", "女", "13700000000"}),
                  row({"王五", "男", ""}), {}};
        const auto book = openRows(rows + below);
        // The count in the expected question is the number of 第 in offered. For the last row,
        // "第6行“赵六”、第7行“钱七”" gives 2.
        const QString question = offered.isEmpty()
                                     ? QString()
                                     : u("表中第5行的姓名是空的，下面还有%1名学生（%2），要一起导入吗?")
                                           .arg(offered.count(u("第")))
                                           .arg(offered);
        // Both imports' readings of the rows must produce the same question.
        QCOMPARE(belowGapQuestion(studentRows(*book, registerMapping(*book, u("姓名")))), question);
        QCOMPARE(belowGapQuestion(organisation::newStudentRows(*book, newStudentMapping(*book, u("姓名")))), question);
    }

    // A binding kept on another reading of the sheet stays on the same occurrence of its
    // caption wherever it now stands, and goes when the sheet holds fewer of them.
    void bindingsKeepTheirOccurrence_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("kept");   // the position afterwards; -1: unbound
        // Positions are indexes into the header list. In two, index 1 is the first 电话 and index 3
        // the second.
        const QStringList two{u("姓名"), u("电话"), u("性别"), u("电话")};
        QTest::newRow("unchanged") << two << 3 << two << 3;
        // With 序号 put in front, the second 电话 moves from index 3 to 4 and stays the second.
        QTest::newRow("a column put in front") << two << 3 << (QStringList{u("序号")} + two) << 4;
        QTest::newRow("the first stays first") << two << 1 << (QStringList{u("序号")} + two) << 2;
        // Both 电话 now stand first. The binding follows the second occurrence to index 1, not the
        // old index.
        QTest::newRow("columns moved") << two << 3 << QStringList{u("电话"), u("电话"), u("姓名")} << 1;
        // Only one 电话 is left, so a binding to the second occurrence is dropped, not moved to the
        // first.
        QTest::newRow("one of two gone") << two << 3 << QStringList{u("姓名"), u("电话"), u("性别")} << -1;
        QTest::newRow("gone") << two << 1 << QStringList{u("姓名"), u("性别")} << -1;
    }
    void bindingsKeepTheirOccurrence()
    {
        QFETCH(QStringList, before);
        QFETCH(int, position);
        QFETCH(QStringList, after);
        QFETCH(int, kept);
        ColumnBinding binding;
        QVERIFY(bindColumn(binding, before, position));
        // rebindColumn returns whether the binding holds. The label stays the caption text it was
        // bound with.
        QCOMPARE(rebindColumn(binding, after), kept >= 0);
        QCOMPARE(binding.isBound(), kept >= 0);
        if (kept >= 0) {
            QCOMPARE(binding.position, kept);
            QCOMPARE(binding.label, before[position]);
        }
    }

    // The fields of a two-row header come from the students' rows, not the sub-captions.
    void twoRowHeaderFieldsComeFromTheStudents()
    {
        // Column A is empty. 出生日期 has 年 and 月 under it, the second in an uncaptioned column, so
        // the header starts at column 2 and students start at row 3.
        const auto book = openRows({row({"", "姓名", "性别", "出生日期", ""}), row({"", "", "", "年", "月"}),
                                    row({"", "张三", "男", "2010", "1"})});
        const SheetHeader header = headerOf(*book);
        QCOMPARE(header.firstColumn, 2);
        QCOMPARE(header.firstDataRow, 3);
        QCOMPARE(captionRowNote(header), u("列名在第1行（从第2列起），学生资料从第3行读起。"));
        ImportMapping mapping;
        mapping.captionRow = header.row;
        mapping.firstColumn = header.firstColumn;
        // Positions count from firstColumn, so 0, 1 and 2 are sheet columns B, C and D.
        bindColumn(mapping[kFieldName], header.headers, 0);
        bindColumn(mapping[kFieldSex], header.headers, 1);
        bindColumn(mapping[3], header.headers, 2);   // 出生日期
        QList<RegisterRow> grid;
        QCOMPARE(freshImport(grid, *book, mapping, QStringLiteral("200501")), 1);
        QCOMPARE(grid[0].field(kColSex), u("男"));
        // The birth date is taken from column D alone, 2010, even though the sub-captions split it
        // across 年 and 月.
        QCOMPARE(grid[0].field(kColBirthDate), u("2010"));
    }

    // captionKey: what a caption reads as.
    void captionKey_data()
    {
        // Rows show what captionKey keeps and drops: blanks (full-width too), marks, a bracketed
        // 必填 note, a key after an underscore and a trailing colon go. A caption made only of
        // brackets keeps them. 家长 in brackets stays as part of the key, so a parent's caption
        // never reads as 姓名.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("blanks") << u(" 姓　名 ") << u("姓名");
        QTest::newRow("marks") << u("*姓名＊") << u("姓名");
        QTest::newRow("note") << u("出生日期（必填）") << u("出生日期");
        QTest::newRow("key after") << u("姓名_real_name") << u("姓名");
        QTest::newRow("colon") << u("姓名：") << u("姓名");
        QTest::newRow("key only") << u("name") << u("name");
        QTest::newRow("brackets only") << u("(姓名)") << u("(姓名)");
        QTest::newRow("parent") << u("家长姓名*") << u("家长姓名");
        QTest::newRow("parent in brackets") << u("姓名（家长）") << u("姓名家长");
        QTest::newRow("two notes") << u("姓名(必填)(学生本人)") << u("姓名");
    }
    void captionKey()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(tessaly::captionKey(text), key);
    }

    // An import by name leaves students alone whose name two students share, in the
    // class or in the sheet, and names them; the others come in.
    void byNameLeavesSameNamesAlone()
    {
        // In the sheet, 王伟 appears twice. In the class (the grid), 李娜 appears twice. 张三 alone is
        // unique on both sides, and 赵六 is not in the class.
        const auto book = openRows({row({"姓名", "联系电话"}), row({"王伟", "111"}), row({"王伟", "222"}),
                                    row({"李娜", "333"}), row({"张三", "444"}), row({"赵六", "555"})});
        ImportMapping mapping;
        const QStringList headers{u("姓名"), u("联系电话")};
        bindColumn(mapping[kFieldName], headers, 0);
        // Field 5 is bound to the sheet's second column, the phone numbers.
        bindColumn(mapping[5], headers, 1);   // 联系电话
        QList<RegisterRow> grid;
        for (const char *name : {"王伟", "李娜", "李娜", "张三"}) {
            RegisterRow r;
            r.id = grid.size() + 1;
            r.field(kColName) = u(name);
            grid << r;
        }
        int matched = 0;
        // The return is the count of class students, 4. matched counts the one student filled from
        // the sheet.
        QCOMPARE(importByName(grid, *book, mapping, {}, &matched), 4);
        QCOMPARE(matched, 1);
        // 王伟 and both 李娜 keep their empty phones and stay Unchanged. Only 张三 gets 444 and turns
        // Changed.
        QCOMPARE(grid[0].field(kColPhone), QString());
        QCOMPARE(grid[1].field(kColPhone), QString());
        QCOMPARE(grid[2].field(kColPhone), QString());
        QCOMPARE(grid[3].field(kColPhone), u("444"));
        QCOMPARE(grid[0].state, RowState::Unchanged);
        QCOMPARE(grid[3].state, RowState::Changed);
        const ImportSummary summary = summarizeImport(ImportMode::ByName, 4, matched, *book, mapping, grid);
        // Same names are listed once each, whether the sheet or the class holds the pair.
        QCOMPARE(summary.sameNames, (QStringList{u("王伟"), u("李娜")}));
        const QString text = importReport(summary);
        // The report does not call this a success. It gives the 1 of 4 found and asks for the same
        // names to be checked by hand.
        QVERIFY2(!text.contains(u("导入成功")), qPrintable(text));
        QVERIFY2(text.contains(u("本班学生4人，在表中找到1人并导入了他们的学籍内容。")), qPrintable(text));
        QVERIFY2(text.contains(u("以下学生重名，没有按姓名导入，请手工核对：王伟、李娜。")), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestRosterPatterns)
#include "tst_roster_patterns.moc"
