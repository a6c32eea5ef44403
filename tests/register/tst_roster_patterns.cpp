// Rosters as schools keep them, through the header search and the register's import
// rules: captions as they are written, headers of two rows, lists right of column A,
// rows that are no students, sheets that are no lists, and what is refused.
#include "fixtures/xlsx_file.h"
#include "kit/column_mapping.h"
#include "workbook/import_workbook.h"
#include "register/register_grid.h"
#include "register/register_import.h"
#include "register/register_rows.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::reg;

namespace {

using Rows = QList<QStringList>;

const QString kTitle = QStringLiteral("初一(1)班学生花名册");

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

QStringList row(std::initializer_list<const char *> cells)
{
    QStringList out;
    for (const char *c : cells)
        out << u(c);
    return out;
}

} // namespace

class TestRosterPatterns : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    std::unique_ptr<ImportWorkbook> openRows(const Rows &rows)
    {
        const QString path = m_dir.filePath(QStringLiteral("roster%1.xlsx").arg(++m_files));
        tessaly::test::writeWorkbook(path, {{QStringLiteral("Sheet1"), rows}});
        QString error;
        auto book = ImportWorkbook::open(path, &error);
        if (!book || !book->selectSheet(0))
            qFatal("%s", qPrintable(error));
        return book;
    }

    static SheetHeader headerOf(const ImportWorkbook &book)
    {
        return findSheetHeader(book, {registerCaptions(), nameCaptions()});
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
        QTest::newRow("group captions above")
            << Rows{{kTitle}, row({"学号", "基本信息", "", "成绩", ""}), row({"", "姓名", "性别", "语文", "数学"}),
                    row({"1", "张三", "男", "90", "80"}), row({"2", "李四", "女", "85", "88"})}
            << 3 << 1 << QStringList{u("学号"), u("姓名"), u("性别"), u("语文"), u("数学")} << u("姓名") << students
            << QString() << u("全部导入");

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
        QTest::newRow("captions repeated")
            << Rows{row({"学生姓名", "性别"}), row({"张三", "男"}), row({"学生姓名", "性别"}), row({"李四", "女"})} << 1 << 1
            << QStringList{} << u("学生姓名") << students << QString() << u("表中第3行是列名或字段名");
        QTest::newRow("field keys")
            << Rows{row({"姓名", "性别", "出生日期"}), row({"name", "sex", "birthday"}), row({"张三", "男", "2010-01-02"}),
                    row({"李四", "女", "2010-03-04"})}
            << 1 << 1 << QStringList{} << u("姓名") << students << QString() << u("表中第2行是列名或字段名");
        QTest::newRow("an empty 姓名 still ends the list")
            << Rows{row({"姓名"}), row({"张三"}), row({"李四"}), {}, row({"王五"})} << 1 << 1 << QStringList{} << u("姓名")
            << students << QString() << u("表中第4行的姓名是空的，导入到此为止，下面1行没有导入：第5行王五");
        QTest::newRow("template") << Rows{{kTitle}, row({"姓名*", "性别*", "出生日期"}), row({"name", "sex", "birthday"})}
                                  << 2 << 1 << QStringList{} << u("姓名*") << QStringList{}
                                  << u("列下面没有学生姓名，全新导入没有进行") << QString();

        // 5. Sheets that are no lists of students.
        QTest::newRow("transposed")
            << Rows{row({"姓名", "张三", "李四"}), row({"性别", "男", "女"}), row({"出生日期", "2010-01-02", "2010-03-04"})}
            << 1 << 1 << QStringList{} << u("姓名") << QStringList{} << u("横排的表") << QString();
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
            QCOMPARE(header.keyColumn, 0);
        } else {
            QVERIFY(bindColumn(mapping[kFieldName], header.headers, int(header.headers.indexOf(nameHeader))));
            QCOMPARE(mapping.column(kFieldName), header.keyColumn);
        }

        const QString refused = importRefusal(ImportMode::Fresh, *book, mapping);
        if (!refusal.isEmpty()) {
            QVERIFY2(refused.contains(refusal), qPrintable(refused));
            return;
        }
        QCOMPARE(refused, QString());
        QList<RegisterRow> grid;
        QCOMPARE(freshImport(grid, *book, mapping, QStringLiteral("200501")), int(students.size()));
        QStringList names;
        for (const RegisterRow &r : grid)
            names << r.name();
        QCOMPARE(names, students);
        if (!report.isEmpty()) {
            const QString text = importReport(summarizeImport(ImportMode::Fresh, int(grid.size()), 0, *book, mapping, grid));
            QVERIFY2(text.contains(report), qPrintable(text));
        }
    }

    // The fields of a two-row header come from the students' rows, not the sub-captions.
    void twoRowHeaderFieldsComeFromTheStudents()
    {
        const auto book = openRows({row({"", "姓名", "性别", "出生日期", ""}), row({"", "", "", "年", "月"}),
                                    row({"", "张三", "男", "2010", "1"})});
        const SheetHeader header = headerOf(*book);
        QCOMPARE(header.firstColumn, 2);
        QCOMPARE(header.firstDataRow, 3);
        QCOMPARE(captionRowNote(header), u("列名在第1行（从第2列起），学生资料从第3行读起。"));
        ImportMapping mapping;
        mapping.captionRow = header.row;
        mapping.firstColumn = header.firstColumn;
        bindColumn(mapping[kFieldName], header.headers, 0);
        bindColumn(mapping[kFieldSex], header.headers, 1);
        bindColumn(mapping[3], header.headers, 2);   // 出生日期
        QList<RegisterRow> grid;
        QCOMPARE(freshImport(grid, *book, mapping, QStringLiteral("200501")), 1);
        QCOMPARE(grid[0].field(kColSex), u("男"));
        QCOMPARE(grid[0].field(kColBirthDate), u("2010"));
    }

    // captionKey: what a caption reads as.
    void captionKey_data()
    {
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
        const auto book = openRows({row({"姓名", "联系电话"}), row({"王伟", "111"}), row({"王伟", "222"}),
                                    row({"李娜", "333"}), row({"张三", "444"}), row({"赵六", "555"})});
        ImportMapping mapping;
        const QStringList headers{u("姓名"), u("联系电话")};
        bindColumn(mapping[kFieldName], headers, 0);
        bindColumn(mapping[5], headers, 1);   // 联系电话
        QList<RegisterRow> grid;
        for (const char *name : {"王伟", "李娜", "李娜", "张三"}) {
            RegisterRow r;
            r.id = grid.size() + 1;
            r.field(kColName) = u(name);
            grid << r;
        }
        int matched = 0;
        QCOMPARE(importByName(grid, *book, mapping, {}, &matched), 4);
        QCOMPARE(matched, 1);
        QCOMPARE(grid[0].field(kColPhone), QString());
        QCOMPARE(grid[1].field(kColPhone), QString());
        QCOMPARE(grid[2].field(kColPhone), QString());
        QCOMPARE(grid[3].field(kColPhone), u("444"));
        QCOMPARE(grid[0].state, RowState::Unchanged);
        QCOMPARE(grid[3].state, RowState::Changed);
        const ImportSummary summary = summarizeImport(ImportMode::ByName, 4, matched, *book, mapping, grid);
        QCOMPARE(summary.sameNames, (QStringList{u("王伟"), u("李娜")}));
        const QString text = importReport(summary);
        QVERIFY2(!text.contains(u("导入成功")), qPrintable(text));
        QVERIFY2(text.contains(u("本班学生4人，在表中找到1人并导入了他们的学籍内容。")), qPrintable(text));
        QVERIFY2(text.contains(u("以下学生重名，没有按姓名导入，请手工核对：王伟、李娜。")), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestRosterPatterns)
#include "tst_roster_patterns.moc"
