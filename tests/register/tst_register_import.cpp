// The register import and export rules on data: header lists, bindings, the two
// import modes and their row states, the refusals, the mode messages and the
// register sheet read back from its file.
#include "fixtures/xlsx_file.h"
#include "kit/column_mapping.h"
#include "workbook/export_workbook.h"
#include "workbook/import_workbook.h"
#include "register/register_export.h"
#include "register/register_grid.h"
#include "register/register_import.h"
#include "register/register_rows.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::reg;
using tessaly::test::XlsxFile;

namespace {

// Class code that every student number in this file starts with; storedRow and the imported rows
// all derive their 学籍号 from it, so the expected numbers below read as this prefix plus a two-digit
// seat.
const QString kCode = QStringLiteral("200403");

// A stored student of the class on that seat.
RegisterRow storedRow(qint64 id, int number, const QString &name, const QString &sex = QStringLiteral("男"))
{
    // Builds a row the way a stored student looks: an id is set, so the row counts as saved, and
    // the state is whatever RegisterRow starts with. Callers that need another state, such as
    // importByNameFillsShownRows, set it afterwards.
    RegisterRow row;
    row.id = id;
    row.number = number;
    // The seat is padded to at least two digits, so seat 1 gives kCode + "01" = "20040301" and
    // seat 45 gives "20040345". A seat of 100 would give three digits, which is why a fresh import
    // refuses 100 students.
    row.field(kColStudentNumber) = kCode + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
    row.field(kColName) = name;
    row.field(kColSex) = sex;
    return row;
}

// Joins the listed columns of a row with '|' in the order given. An empty field leaves an empty
// segment, so a row holding only a name and a sex prints as "王五|女||" for four columns.
QString fieldsOf(const RegisterRow &row, std::initializer_list<int> cols)
{
    QStringList out;
    for (int c : cols)
        out << row.field(c);
    return out.join(QLatin1Char('|'));
}

} // namespace

// Each slot builds small workbooks in a temporary folder and drives the register import functions
// directly on a QList<RegisterRow>, with no window.
class TestRegisterImport : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counter that gives each workbook its own file name inside m_dir, so workbooks written by
    // different slots never overwrite one another during one run.
    int m_files = 0;

    // A one-sheet .xlsx of the rows (row 1 first); empty texts leave cells empty.
    QString workbook(const QList<QStringList> &rows, const QString &sheet = QStringLiteral("Sheet1"))
    {
        // Pre-increment, so the first workbook is book1.xlsx, the next book2.xlsx, and so on.
        const QString path = m_dir.filePath(QStringLiteral("book%1.xlsx").arg(++m_files));
        tessaly::test::writeWorkbook(path, {{sheet, rows}});
        return path;
    }

    // Opens a workbook and selects its first sheet, the state every import function here expects
    // to read from.
    std::unique_ptr<ImportWorkbook> openBook(const QString &path)
    {
        QString error;
        auto book = ImportWorkbook::open(path, &error);
        // qFatal ends the whole run rather than just the slot, since every later check would read
        // from a null book. When only selectSheet fails, the error text may carry nothing.
        if (!book || !book->selectSheet(0))
            qFatal("%s", qPrintable(error));
        return book;
    }

    // A mapping binding each field (by binding number) to a header of the list.
    static ImportMapping bind(const QStringList &headers, const QList<QPair<int, QString>> &fields)
    {
        // Starts from an empty mapping, so any field left out of the list stays unbound.
        ImportMapping m;
        for (const auto &[f, header] : fields)
            bindColumn(m[std::size_t(f)], headers, int(headers.indexOf(header)));
        return m;
    }

    // Header row of the import sheets used below.
    const QStringList kHeaders{QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("民族"),
                               QStringLiteral("电话")};
    // Binding numbers used with bind() alongside kFieldName and kFieldSex; they index the
    // ImportMapping the same way.
    static constexpr int kFieldNation = 2;
    static constexpr int kFieldPhone = 5;

private slots:
    // Every workbook path is built inside m_dir, so a failed temporary folder would make every
    // later slot fail on file writes.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Each case writes row1 as the sheet's first row above one student row and states the header
    // list sheetHeaders must return.
    void headerList_data()
    {
        QTest::addColumn<QStringList>("row1");
        QTest::addColumn<QStringList>("headers");
        // The second caption ends in an ideographic space (U+3000); trimming removes it as well as
        // the ASCII blanks around the first.
        QTest::newRow("trimmed") << QStringList{QStringLiteral(" 姓名 "), QStringLiteral("性别　")}
                                 << QStringList{QStringLiteral("姓名"), QStringLiteral("性别")};
        // A truly empty cell ends the list, so 民族 after the gap is never offered.
        QTest::newRow("stops at a gap") << QStringList{QStringLiteral("姓名"), QString(), QStringLiteral("民族")}
                                        << QStringList{QStringLiteral("姓名")};
        // An empty A1 does not end the list; the headers are read from column B onwards.
        QTest::newRow("A1 empty: from B") << QStringList{QString(), QStringLiteral("姓名")} << QStringList{QStringLiteral("姓名")};
        // A cell holding only blanks differs from an empty one: it yields an empty item and the
        // list goes on to 民族.
        QTest::newRow("blanks give an empty item")
            << QStringList{QStringLiteral("姓名"), QStringLiteral("  "), QStringLiteral("民族")}
            << QStringList{QStringLiteral("姓名"), QString(), QStringLiteral("民族")};
    }
    // A student row under the captions gives the sheet a data row as well, as a real roster has.
    void headerList()
    {
        QFETCH(QStringList, row1);
        QFETCH(QStringList, headers);
        const auto book = openBook(workbook({row1, {QStringLiteral("张三")}}));
        QCOMPARE(sheetHeaders(*book), headers);
    }

    // Binding indexes are 0-based into the header list, while sheetColumn() is the 1-based column
    // on the sheet.
    void bindingABlankHeaderLeavesTheFieldUnbound()
    {
        const QStringList headers{QStringLiteral("姓名"), QString()};
        ColumnBinding b;
        // Index 0 points at 姓名, a non-empty caption, so the binding counts as bound.
        QVERIFY(bindColumn(b, headers, 0));
        QVERIFY(b.isBound());
        // Index 1 is the blank header: bindColumn still accepts it and records the column, yet the
        // binding is no longer bound.
        QVERIFY(bindColumn(b, headers, 1));
        // Index 1 in the header list is sheet column 2.
        QCOMPARE(b.sheetColumn(), 2);
        QVERIFY(!b.isBound());
        // Index 2 lies past the two-item list: the call returns false and keeps the column
        // recorded before.
        QVERIFY(!bindColumn(b, headers, 2));
        QCOMPARE(b.sheetColumn(), 2);
    }

    // Stored rows are marked deleted, unsaved new rows dropped; the sheet's rows come
    // in on seats 1 … N, 性别 only as 男 or 女, unbound fields empty, cells trimmed.
    void freshImportReplacesTheClass()
    {
        // Sheet rows: 1 captions, 2 a name wrapped in an ideographic space and an ASCII space, 3 a
        // 性别 of 未知, 4 a row with only name and sex, 5 no name, 6 a name below that gap.
        const auto book = openBook(workbook({kHeaders,
                                             {QStringLiteral("\u3000王小明 "), QStringLiteral(" 男 "),
                                              QStringLiteral("汉"), QStringLiteral("13868106871")},
                                             {QStringLiteral("李红"), QStringLiteral("未知"), QStringLiteral("回"),
                                              QString()},
                                             {QStringLiteral("赵六"), QStringLiteral("女")},
                                             {QString(), QStringLiteral("男")},
                                             {QStringLiteral("不导入"), QStringLiteral("男")}}));
        // Two saved students on seats 1 and 2 with ids 7 and 8, both shown before the import.
        QList<RegisterRow> rows{storedRow(7, 1, QStringLiteral("张三")), storedRow(8, 2, QStringLiteral("李四"))};
        // Index 1 marks the second stored student deleted before the import, so the check below
        // shows that an already deleted row stays Deleted.
        deleteStudent(rows, 1);
        QVERIFY(addStudent(rows, kCode));   // seat 03, never saved

        // 民族 is left unbound on purpose: the expected rows show its column, 4, empty even though
        // the sheet has a 民族 column.
        const ImportMapping m = bind(kHeaders, {{kFieldName, QStringLiteral("姓名")}, {kFieldSex, QStringLiteral("性别")},
                                                {kFieldPhone, QStringLiteral("电话")}});
        // Rows 2, 3 and 4 precede the empty name in row 5, so only three rows count.
        QCOMPARE(importRowCount(*book, m), 3);
        QList<int> progress;
        // The callback packs (k, n) as k*10+n, so 13, 23, 33 means one call per imported row, k
        // running 1..3 of n = 3.
        QCOMPARE(freshImport(rows, *book, m, kCode, [&](int k, int n) { progress << k * 10 + n; }), 3);
        QCOMPARE(progress, (QList<int>{13, 23, 33}));

        // The three rows already in the list stay in place (two stored, one new) and the three
        // imported rows are appended after them: 3 + 3 = 6.
        QCOMPARE(rows.size(), 6);
        // The first stored row, shown until now, is marked Deleted by the import rather than
        // removed, so a save can delete it from the database.
        QCOMPARE(rows[0].state, RowState::Deleted);
        QCOMPARE(rows[1].state, RowState::Deleted);
        QCOMPARE(rows[2].state, RowState::Unchanged);
        // The unsaved new row has nothing to delete in the database: it is only flagged dropped
        // and left Unchanged, so a save writes nothing for it.
        QVERIFY(rows[2].dropped && !needsWrite(rows[2]));
        // Each line reads seat|学籍号|姓名|性别|民族|电话|住宿|state. 李红's 未知 leaves 性别 empty, and the unbound
        // 民族 and 住宿 stay empty in every row.
        const QStringList expected{
            QStringLiteral("1|20040301|王小明|男||13868106871||1"),
            QStringLiteral("2|20040302|李红|||||1"),
            QStringLiteral("3|20040303|赵六|女||||1"),
        };
        QStringList got;
        // Indices 3..5 are the appended imported rows, seats 1, 2 and 3.
        for (int i = 3; i < 6; ++i)
            got << QString::number(rows[i].number) + QLatin1Char('|')
                       + fieldsOf(rows[i], {kColStudentNumber, kColName, kColSex, 4, kColPhone, kColBoarding})
                       + QLatin1Char('|') + QString::number(int(rows[i].state));
        QCOMPARE(got, expected);
        // Exactly three numbers, although the deleted stored rows also hold 20040301 and 20040302;
        // the imported seats 1..3 each appear once.
        QCOMPARE(takenNumbers(rows), (QStringList{QStringLiteral("20040301"), QStringLiteral("20040302"),
                                                  QStringLiteral("20040303")}));
        // Deleted and dropped rows are not counted; only the three imported rows are shown.
        QCOMPARE(shownCount(rows), 3);
        // The report names the 性别 left out.
        QCOMPARE(droppedSexes(*book, m), QStringList{QStringLiteral("李红（未知）")});
        // The two counts are the imported students (3) and the matched students (0, unused by a
        // fresh import).
        const ImportSummary summary = summarizeImport(ImportMode::Fresh, 3, 0, *book, m, rows);
        QCOMPARE(summary.droppedSex, QStringList{QStringLiteral("李红（未知）")});
        QVERIFY(importReport(summary).contains(QStringLiteral("以下1人的性别不是“男”或“女”，没有导入")));
        // A summary built with no dropped texts gives a report that never mentions 性别.
        QVERIFY(!importReport(ImportSummary{ImportMode::Fresh, 3}).contains(QStringLiteral("性别")));
        // The list ends at the empty row 5; row 6 (不导入) is left out, and the report says so.
        QCOMPARE(rowsLeftOut(*book, m), QList<int>{6});
        QCOMPARE(summary.gapRow, 5);
        const QString report = importReport(summary);
        // Neither success phrase may appear when rows were left out, even though all three listed
        // rows came in.
        QVERIFY2(!report.contains(QStringLiteral("全部导入")) && !report.contains(QStringLiteral("导入成功")),
                 qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("导入了学生3人。表中第5行的姓名是空的，导入到此为止，下面1行没有导入：第6行不导入。")),
                 qPrintable(report));
    }

    // 性别 is read as the grid cell takes it, in both modes: 男, 女, or the letter M or F
    // in either case, which the report counts; any other text is left empty and named.
    void sexTexts_data()
    {
        // Each case gives the cell text, the 性别 expected in the grid and how many letter spellings
        // the summary counts for it.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<int>("letters");
        QTest::newRow("男") << QStringLiteral("男") << QStringLiteral("男") << 0;
        QTest::newRow("女, blanks around") << QStringLiteral(" 女 ") << QStringLiteral("女") << 0;
        // Upper, lower and blank-padded M all give 男 and each count as one letter spelling.
        for (const char *male : {"M", "m", " M "})
            QTest::newRow(male) << QString::fromLatin1(male) << QStringLiteral("男") << 1;
        for (const char *female : {"F", "f"})
            QTest::newRow(female) << QString::fromLatin1(female) << QStringLiteral("女") << 1;
        // Only a single letter counts: "MF" and "Male" are rejected like any other text, leaving
        // 性别 empty.
        for (const char *other : {"未知", "MF", "Male", "X"})
            QTest::newRow(other) << QString::fromUtf8(other) << QString() << 0;
    }
    // Runs the same cell through a fresh import and an import by name, then checks the summary of
    // each mode against it.
    void sexTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, sex);
        QFETCH(int, letters);
        const auto book = openBook(workbook({kHeaders, {QStringLiteral("张三"), text}}));
        const ImportMapping m = bind(kHeaders, {{kFieldName, QStringLiteral("姓名")}, {kFieldSex, QStringLiteral("性别")}});
        QList<RegisterRow> fresh;
        QCOMPARE(freshImport(fresh, *book, m, kCode), 1);
        QCOMPARE(fresh.last().field(kColSex), sex);
        // The stored 张三 starts with an empty 性别, so whatever the by-name import writes shows
        // directly.
        QList<RegisterRow> byName{storedRow(7, 1, QStringLiteral("张三"), QString())};
        importByName(byName, *book, m);
        QCOMPARE(byName[0].field(kColSex), sex);
        // Both rows lists are built above; the summary of each mode must count the letter
        // spellings and the rejected texts the same way.
        for (const auto &[mode, rows] : {std::pair{ImportMode::Fresh, fresh}, std::pair{ImportMode::ByName, byName}}) {
            const ImportSummary summary = summarizeImport(mode, 1, 1, *book, m, rows);
            QCOMPARE(summary.sexLetters, letters);
            // A rejected text leaves the expected 性别 empty, and exactly then droppedSex lists
            // something.
            QCOMPARE(summary.droppedSex.isEmpty(), !sex.isEmpty());
            QCOMPARE(importReport(summary).contains(QStringLiteral("表中1人的性别写作字母M或F，已按“男”“女”导入。")),
                     letters == 1);
        }
    }

    // The report: success only when every student of the list came in; by name, when
    // some student was found.
    void reports_data()
    {
        // Each case gives the mode, the student count, the matched count, the rows left out below
        // a gap, the text the report must begin with and a text it must contain.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("matched");
        QTest::addColumn<QList<int>>("left");
        QTest::addColumn<QString>("starts");
        QTest::addColumn<QString>("holds");
        // The opening of a successful report, with Windows line breaks and a full-width space
        // indent; the student count follows it.
        const QString success = QStringLiteral("\r\n恭喜您！导入成功……\r\n\r\n　　学生人数共：");
        // A fresh import of the whole list: the success opening, then the count.
        QTest::newRow("fresh, whole list") << int(ImportMode::Fresh) << 40 << 0 << QList<int>{}
                                           << success + QStringLiteral("40人,全部导入，") << QString();
        // By name, success needs only some student found: 2 of 3 still reads as a whole import.
        QTest::newRow("by name, some found") << int(ImportMode::ByName) << 3 << 2 << QList<int>{}
                                             << success + QStringLiteral("3人,全部导入，") << QString();
        // By name with no match at all, the report opens differently and says the register is
        // unchanged.
        QTest::newRow("by name, nobody found")
            << int(ImportMode::ByName) << 3 << 0 << QList<int>{}
            << QStringLiteral("\r\n没有导入任何内容……\r\n\r\n　　本班3名学生的姓名在所选表的“姓名”列中一个也没有找到，学籍表没有改动。")
            << QString();
        // Rows left below a gap replace the success opening for either mode and list each left row
        // with its name.
        QTest::newRow("fresh, rows below a gap")
            << int(ImportMode::Fresh) << 40 << 0 << QList<int>{43, 44}
            << QStringLiteral("\r\n导入没有完成……\r\n\r\n　　导入了学生40人。表中第42行的姓名是空的")
            << QStringLiteral("下面2行没有导入：第43行甲、第44行乙。如需导入，请删去表中的空行，再重新导入；");
        QTest::newRow("by name, rows below a gap")
            << int(ImportMode::ByName) << 3 << 2 << QList<int>{43, 44}
            << QStringLiteral("\r\n导入没有完成……\r\n\r\n　　本班学生3人，在表中找到2人并导入了他们的学籍内容。表中第42行")
            << QStringLiteral("第43行甲、第44行乙");
    }
    // Builds the summary directly from the counts, with no workbook behind it, so only
    // importReport's wording is under test.
    void reports()
    {
        QFETCH(int, mode);
        QFETCH(int, count);
        QFETCH(int, matched);
        QFETCH(QList<int>, left);
        QFETCH(QString, starts);
        QFETCH(QString, holds);
        ImportSummary summary{ImportMode(mode), count, matched};
        if (!left.isEmpty()) {
            // Row 42 is the empty name in these cases, and rows 43 and 44 below it carry the names
            // 甲 and 乙.
            summary.gapRow = 42;
            summary.leftRows = left;
            summary.leftNames = QStringList{QStringLiteral("甲"), QStringLiteral("乙")};
        }
        const QString report = importReport(summary);
        QVERIFY2(report.startsWith(starts), qPrintable(report));
        QVERIFY2(report.contains(holds), qPrintable(report));
        // 全部导入 appears exactly when no row was left out and either the mode is fresh or at least
        // one student matched.
        QCOMPARE(report.contains(QStringLiteral("全部导入")), left.isEmpty() && (mode == int(ImportMode::Fresh) || matched > 0));
    }

    // By name, the 性别 not taken is reported only for students of the class.
    void droppedSexByNameNamesTheClassOnly()
    {
        // Sheet: 外人 with 未知, 张三 with 不详, 王五 (no student of the class) with ?, and 李四 with a valid
        // 女.
        const auto book = openBook(workbook({kHeaders,
                                             {QStringLiteral("外人"), QStringLiteral("未知")},
                                             {QStringLiteral("张三"), QStringLiteral("不详")},
                                             {QStringLiteral("王五"), QStringLiteral("?")},
                                             {QStringLiteral("李四"), QStringLiteral("女")}}));
        // The class: 张三, 李四 and 外人 on seats 1..3, each stored.
        QList<RegisterRow> rows{storedRow(7, 1, QStringLiteral("张三")), storedRow(8, 2, QStringLiteral("李四")),
                                storedRow(9, 3, QStringLiteral("外人"))};
        // Index 2 is 外人, who is therefore in the class list but no longer shown.
        deleteStudent(rows, 2);   // 外人 is no longer shown
        const ImportMapping m = bind(kHeaders, {{kFieldName, QStringLiteral("姓名")}, {kFieldSex, QStringLiteral("性别")}});
        // Starting at -1 proves that importByName writes the matched count.
        int matched = -1;
        // The return is the number of shown rows, 张三 and 李四; the deleted 外人 is not counted, and 王五
        // is not in the class.
        QCOMPARE(importByName(rows, *book, m, {}, &matched), 2);
        QCOMPARE(matched, 2);
        // Given the class rows, only shown students of the class are reported: 外人 is deleted and
        // 王五 is not in the class, so only 张三's 不详 remains.
        QCOMPARE(droppedSexes(*book, m, &rows), QStringList{QStringLiteral("张三（不详）")});
        // Without rows every rejected text of the list is reported: 外人, 张三 and 王五.
        QCOMPARE(droppedSexes(*book, m).size(), 3);   // the whole list, as a fresh import takes it
    }

    // The caption row: row 1 when it holds a caption of the register; else the first
    // of rows 2 … 10 holding 姓名 (a title above the captions); else row 1.
    void captionRow_data()
    {
        // Each case gives the sheet's rows and the caption row captionRow must pick.
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<int>("row");
        // The name caption carries blanks inside and around it, yet row 1 still counts as a
        // caption row.
        const QStringList captions{QStringLiteral("序号"), QStringLiteral(" 姓  名"), QStringLiteral("性别")};
        const QStringList student{QStringLiteral("1"), QStringLiteral("张三"), QStringLiteral("男")};
        const QStringList title{QStringLiteral("初一(1)班学生花名册")};
        QTest::newRow("captions in row 1") << QList<QStringList>{captions, student} << 1;
        // Row 1 holding 性别 alone is enough: any register caption keeps row 1, even when a fuller
        // caption row follows.
        QTest::newRow("row 1 with 性别 only") << QList<QStringList>{{QStringLiteral("x"), QStringLiteral("性别")}, captions} << 1;
        // The title in row 1 holds no register caption, so the search moves on and finds 姓名 in row
        // 2.
        QTest::newRow("title, captions in row 2") << QList<QStringList>{title, captions, student} << 2;
        // An empty row 2 is passed over; the captions are found in row 3.
        QTest::newRow("title, blank row, captions in row 3")
            << QList<QStringList>{title, {}, captions, student} << 3;
        // 学生姓名 counts as a name caption on a row of its own.
        QTest::newRow("学生姓名 as caption") << QList<QStringList>{title, {QStringLiteral("学生姓名")}, student} << 2;
        // Title in row 1, then rows 2..10 of a note that holds no caption: ten rows in all.
        QList<QStringList> deep{title};
        for (int r = 2; r <= 10; ++r)
            deep << QStringList{QStringLiteral("说明")};
        // The captions in row 11 lie past the search, so the answer falls back to row 1.
        QTest::newRow("captions in row 11: row 1") << (deep + QList<QStringList>{captions}) << 1;
        // The first nine rows followed by captions put them in row 10, the last row searched.
        QTest::newRow("captions in row 10") << (deep.mid(0, 9) + QList<QStringList>{captions}) << 10;
        // Row 2 holds register captions but no name caption, and below row 1 only a name caption
        // counts, so the answer is row 1.
        QTest::newRow("no 姓名 anywhere") << QList<QStringList>{title, {QStringLiteral("序号"), QStringLiteral("性别")}} << 1;
    }
    void captionRow()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(int, row);
        const auto book = openBook(workbook(rows));
        // The namespace is spelled out because inside this class an unqualified captionRow names
        // the test slot of the same name.
        QCOMPARE(tessaly::captionRow(*book, registerCaptions(), nameCaptions()), row);
    }

    // Below a title: headers from the caption row, students from the row under it.
    void freshImportBelowATitle()
    {
        // Sheet rows: 1 a title, 2 empty, 3 captions, 4 and 5 students.
        const auto book = openBook(workbook({{QStringLiteral("初一(1)班学生花名册")},
                                             {},
                                             {QStringLiteral("序号"), QStringLiteral("姓名"), QStringLiteral("性别")},
                                             {QStringLiteral("1"), QStringLiteral("王小明"), QStringLiteral("男")},
                                             {QStringLiteral("2"), QStringLiteral("李红"), QStringLiteral("女")}}));
        // Headers are read from row 3, the caption row, rather than row 1.
        const QStringList headers = sheetHeaders(*book, HeaderText::Trimmed, 3);
        QCOMPARE(headers, (QStringList{QStringLiteral("序号"), QStringLiteral("姓名"), QStringLiteral("性别")}));
        ImportMapping m = bind(headers, {{kFieldName, QStringLiteral("姓名")}, {kFieldSex, QStringLiteral("性别")}});
        // With the caption row set to 3, the students are read from row 4 onwards.
        m.captionRow = 3;
        // Rows 4 and 5 hold the two students.
        QCOMPARE(importRowCount(*book, m), 2);
        QList<RegisterRow> rows;
        QCOMPARE(freshImport(rows, *book, m, kCode), 2);
        // Seats start again at 1 for the imported rows: 王小明 is 20040301, 李红 20040302.
        QCOMPARE(fieldsOf(rows[0], {kColStudentNumber, kColName, kColSex}), QStringLiteral("20040301|王小明|男"));
        QCOMPARE(fieldsOf(rows[1], {kColStudentNumber, kColName, kColSex}), QStringLiteral("20040302|李红|女"));
        QVERIFY(rowsLeftOut(*book, m).isEmpty());
    }

    // 性别 comes in only when its column is bound.
    void freshImportLeavesSexEmptyWhenUnbound()
    {
        // The sheet does hold a valid 女 for the student, so an empty result can only come from the
        // unbound field.
        const auto book = openBook(workbook({kHeaders, {QStringLiteral("王小明"), QStringLiteral("女")}}));
        QList<RegisterRow> rows;
        ImportMapping m = bind(kHeaders, {{kFieldName, QStringLiteral("姓名")}});
        // A position without a label leaves the binding unbound; the import must go by that, not
        // by the position.
        m[kFieldSex].position = 1;   // a position left from an earlier binding, without a label
        freshImport(rows, *book, m, kCode);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].field(kColSex), QString());
    }

    void importByNameFillsShownRows_data()
    {
        // Each case sets up one class row: whether it is stored, its state before, whether it is
        // dropped, its grid name and its 民族; then the fields and state expected after.
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("before");      // RowState
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nation");  // 民族 before
        QTest::addColumn<QString>("fields");  // 性别|民族|电话 after
        QTest::addColumn<int>("after");
        // RowState values as ints, since the data columns hold ints.
        const int unchanged = int(RowState::Unchanged), added = int(RowState::New),
                  changed = int(RowState::Changed), deleted = int(RowState::Deleted);
        // A saved, unchanged row found by name takes every bound field from the sheet and turns
        // Changed.
        QTest::newRow("saved, matched: changed") << true << unchanged << false << QStringLiteral("王小明") << QString()
                                                 << QStringLiteral("女|汉|13868106871") << changed;
        // 赵六 already holds 回 and 男, the sheet's very values, yet the row is still marked Changed.
        QTest::newRow("saved, equal values: changed all the same")
            << true << unchanged << false << QStringLiteral("赵六") << QStringLiteral("回")
            << QStringLiteral("男|回|") << changed;
        QTest::newRow("changed stays changed") << true << changed << false << QStringLiteral("王小明") << QString()
                                               << QStringLiteral("女|汉|13868106871") << changed;
        // A row never saved stays New after taking the sheet's values.
        QTest::newRow("new stays new") << false << added << false << QStringLiteral("王小明") << QString()
                                       << QStringLiteral("女|汉|13868106871") << added;
        // A deleted row keeps its own values (storedRow's 男 and nothing else) and stays Deleted.
        QTest::newRow("deleted is never revived") << true << deleted << false << QStringLiteral("王小明") << QString()
                                                  << QStringLiteral("男||") << deleted;
        // A dropped row with no id is left as it was.
        QTest::newRow("dropped is never revived") << false << unchanged << true << QStringLiteral("王小明") << QString()
                                                  << QStringLiteral("男||") << unchanged;
        // A name absent from the sheet is left untouched and Unchanged.
        QTest::newRow("not in the sheet") << true << unchanged << false << QStringLiteral("钱七") << QString()
                                          << QStringLiteral("男||") << unchanged;
        // 孙八's only value is the rejected 未知, so nothing is written and the row stays Unchanged.
        QTest::newRow("nothing to take: unchanged") << true << unchanged << false << QStringLiteral("孙八") << QString()
                                                    << QStringLiteral("男||") << unchanged;
        // Blanks around the grid name still match the sheet's blank-padded name.
        QTest::newRow("blanks around the grid name") << true << unchanged << false << QStringLiteral(" 王小明\u3000") << QString()
                                                     << QStringLiteral("女|汉|13868106871") << changed;
        // 吴二 appears on two sheet rows, so neither row is used and the grid row keeps its own
        // values.
        QTest::newRow("a name twice in the sheet: left alone") << true << unchanged << false << QStringLiteral("吴二")
                                                              << QString() << QStringLiteral("男||") << unchanged;
        // 周九's 民族 cell holds only blanks: trimmed, it writes an empty text, and that write alone
        // makes the row Changed.
        QTest::newRow("blanks only write an empty text") << true << unchanged << false << QStringLiteral("周九") << QString()
                                                         << QStringLiteral("男||") << changed;
    }
    // Sheet rows 2..7 are 王小明, 赵六, 孙八, 周九 and 吴二 twice; each data case picks one by its grid name.
    void importByNameFillsShownRows()
    {
        QFETCH(bool, stored);
        QFETCH(int, before);
        QFETCH(bool, dropped);
        QFETCH(QString, name);
        QFETCH(QString, nation);
        QFETCH(QString, fields);
        QFETCH(int, after);
        // 赵六 with the values the row has, 孙八 with nothing usable, 周九 with a 民族 of
        // blanks, 吴二 twice (which is whose cannot be told).
        const auto book = openBook(workbook({kHeaders,
                                             {QStringLiteral("\u3000王小明 "), QStringLiteral("女"),
                                              QStringLiteral("汉"), QStringLiteral("13868106871")},
                                             {QStringLiteral("赵六"), QStringLiteral("男"), QStringLiteral("回")},
                                             {QStringLiteral("孙八"), QStringLiteral("未知")},
                                             {QStringLiteral("周九"), QString(), QStringLiteral("  ")},
                                             {QStringLiteral("吴二"), QStringLiteral("女"), QStringLiteral("满")},
                                             {QStringLiteral("吴二"), QStringLiteral("女"), QStringLiteral("汉")}}));
        // Seat 1 with id 5; the name varies per case.
        RegisterRow row = storedRow(5, 1, name);
        // Clearing the id makes the row one that was never saved.
        if (!stored)
            row.id.reset();
        row.state = RowState(before);
        row.dropped = dropped;
        // Column 4 is the grid's 民族 column, bound to the sheet's 民族 through kFieldNation.
        row.field(4) = nation;
        QList<RegisterRow> rows{row};
        const ImportMapping m = bind(kHeaders, {{kFieldName, QStringLiteral("姓名")}, {kFieldSex, QStringLiteral("性别")},
                                                {kFieldNation, QStringLiteral("民族")}, {kFieldPhone, QStringLiteral("电话")}});
        // The return counts the shown rows whether or not their name is found: 1 for a shown row,
        // 0 for a deleted or dropped one.
        QCOMPARE(importByName(rows, *book, m), row.isShown() ? 1 : 0);
        QCOMPARE(fieldsOf(rows[0], {kColSex, 4, kColPhone}), fields);
        QCOMPARE(int(rows[0].state), after);
        // Only the bound fields may change: the grid's 姓名, blanks included, and its 学籍号 stay as
        // stored.
        QCOMPARE(rows[0].name(), name);   // 姓名 and 学籍号 never change
        QCOMPARE(rows[0].studentNumber(), row.studentNumber());
    }

    void refusals_data()
    {
        // Each case gives the mode, whether 姓名 is bound, the number of data rows and the refusal
        // text, empty when the import may go on.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("nameBound");
        QTest::addColumn<int>("dataRows");
        QTest::addColumn<QString>("message");
        // Either mode needs 姓名 bound; without it this message is the refusal.
        const QString unbound = QStringLiteral("需要导入学生学籍内容，至少要求把Excel文件中含有本班学生姓名的列对应起来。");
        QTest::newRow("name unbound") << int(ImportMode::ByName) << false << 3 << unbound;
        // 99 rows pass: seats 01..99 fit two digits.
        QTest::newRow("99 rows") << int(ImportMode::Fresh) << true << 99 << QString();
        // 100 rows would need a three-digit seat, so a fresh import refuses them.
        QTest::newRow("100 rows") << int(ImportMode::Fresh) << true << 100
                                  << QStringLiteral("所选的表中有100名学生，一个班最多只能有99名学生(学籍号中的座号只有两位)，"
                                                    "无法全新导入。\r请检查所选的表是否只含有本班的学生。");
        // By name places no limit on the sheet's size, since no seats are given out.
        QTest::newRow("100 rows by name") << int(ImportMode::ByName) << true << 100 << QString();
        // A fresh import of no rows would empty the class, so it is refused.
        QTest::newRow("no row") << int(ImportMode::Fresh) << true << 0
                                << QStringLiteral("所选的表中，对应为学生姓名的“姓名”列下面没有学生姓名，全新导入没有进行，"
                                                  "本班学生没有改动。\r请检查是否选对了学生资料所在的表，并把含有学生姓名的列"
                                                  "（列名下面紧接着是学生名单）对应为学生姓名，再导入。");
        // By name, an empty list is allowed.
        QTest::newRow("no row by name") << int(ImportMode::ByName) << true << 0 << QString();
    }
    // importRefusal only looks at the mode, the mapping and the count, so no workbook is needed
    // here.
    void refusals()
    {
        QFETCH(int, mode);
        QFETCH(bool, nameBound);
        QFETCH(int, dataRows);
        QFETCH(QString, message);
        ImportMapping m;
        if (nameBound)
            bindColumn(m[kFieldName], {QStringLiteral("姓名")}, 0);
        QCOMPARE(importRefusal(ImportMode(mode), m, dataRows), message);
    }

    void modeNotices_data()
    {
        // Each case gives the mode, the class's student count, the notice text expected and
        // whether the notice switches the choice to fresh.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("students");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("switchToFresh");
        // The fresh warning names grade and class in parentheses, gives the student count and
        // warns that current data will be replaced.
        QTest::newRow("fresh over 45")
            << int(ImportMode::Fresh) << 45
            << QStringLiteral("发现(初一年级组一班)学籍表中已有(45)名学生,\r\r"
                              "    1、选用这种操作很危险,这会删除现在所有学生情况(学籍与以前录入的各\r"
                              "       次考试成绩),本班学生与学籍内容将被Excel中的内容替换。\r"
                              "    2、如果是学生刚分班,请用<学生转班>操作,这样不会丢失学生的所有情况\r"
                              "       (学籍内容及以前每次考试的成绩)。\r\r"
                              "当然你使用导入后,不进行保存也不会改用现在学生的学籍情况。")
            << false;
        // By name on a class that has students gives a plain note without switching.
        QTest::newRow("by name over 45")
            << int(ImportMode::ByName) << 45
            << QStringLiteral("您好,您使用这种操作,会从你打开的Excel文件中找到你班每个学生的相应学籍内容导入进来。") << false;
        // By name on a class with no students explains why it cannot run and switches the choice
        // to fresh.
        QTest::newRow("by name on nobody")
            << int(ImportMode::ByName) << 0
            << QStringLiteral("您好,您的班级中还没有学生名单,无法从你打开的Excel文件中导入他们的学籍信息,你可以:\r"
                              "    1、使用全新导入；\r"
                              "    2、首先用一个含有你本班现在全部学生的Excel文件,使用全新导入学生名单。然后再导入学籍内容。")
            << true;
        // Fresh on an empty class needs no notice: empty text and no switch.
        QTest::newRow("fresh on nobody") << int(ImportMode::Fresh) << 0 << QString() << false;
    }
    // The grade and class names passed in feed the fresh warning's opening.
    void modeNotices()
    {
        QFETCH(int, mode);
        QFETCH(int, students);
        QFETCH(QString, text);
        QFETCH(bool, switchToFresh);
        const ModeChoiceNotice n =
            modeChoiceNotice(ImportMode(mode), students, QStringLiteral("初一年级组"), QStringLiteral("一班"));
        QCOMPARE(n.text, text);
        QCOMPARE(n.switchToFresh, switchToFresh);
    }

    // The register sheet read back: first tab and active, landscape, heights, the
    // merged title, header row, widths and alignments, shown rows only, 18 columns.
    void registerSheetReadBack()
    {
        // Three stored students, the third marked 女.
        QList<RegisterRow> rows{storedRow(1, 1, QStringLiteral("张三")), storedRow(2, 2, QStringLiteral("李四")),
                                storedRow(3, 3, QStringLiteral("王五"), QStringLiteral("女"))};
        rows[0].field(kColPhone) = QStringLiteral("13868106871");
        // The second student is deleted, so its row must not reach the sheet.
        deleteStudent(rows, 1);
        // This new row is flagged dropped below, so it must not reach the sheet either.
        QVERIFY(addStudent(rows, kCode));
        rows.last().dropped = true;
        // The second new row is shown and unsaved; it comes out on the sheet with seat 2 and an
        // empty name.
        QVERIFY(addStudent(rows, kCode));
        QStringList headers;
        // Captions named after their column index, so the header row read back shows which grid
        // column landed where.
        for (int c = 0; c <= kColRemarks; ++c)
            headers << QStringLiteral("列%1").arg(c);

        // A workbook created with the default number of extra sheets; the register sheet becomes
        // the first tab.
        ExportWorkbook book(ExportWorkbook::kNewWorkbookSheets);
        fillRegisterSheet(book, QStringLiteral("初一年级组"), QStringLiteral("一班"), headers, rows);
        const QString path = m_dir.filePath(QStringLiteral("学籍表.xlsx"));
        QString error;
        // The file must reach disk before XlsxFile and ImportWorkbook can read it back.
        QVERIFY2(book.saveAs(path, &error), qPrintable(error));

        // XlsxFile reads the raw sheet settings: tabs, page setup, heights, merges, widths and
        // styles.
        XlsxFile x(path);
        QVERIFY(x.isOpen());
        QCOMPARE(x.sheetNames().first(), QStringLiteral("一班学籍表"));
        QCOMPARE(x.activeTab(), 0);
        QCOMPARE(x.orientation(0), QStringLiteral("landscape"));
        QCOMPARE(x.defaultRowHeight(0), 11.0);
        // Row 1's height is the one needed for the 14-point title font.
        QCOMPARE(x.row(0, 1).attribute("ht").as_double(), neededRowHeight(14));
        // Printed on A4 (not the printer's Letter), bordered, its header on every page.
        test::verifyPrintedTable(x, 0, 2, 3, 18, 1);
        // A QVERIFY inside the helper returns from the helper only, so this stops the slot when
        // the helper failed.
        QVERIFY(!QTest::currentTestFailed());
        // A1:R1 spans 18 columns, one per written grid column.
        QCOMPARE(x.mergeRefs(0), QStringList{QStringLiteral("A1:R1")});
        QCOMPARE(x.value(0, "A1"), QStringLiteral("初一年级组一班学生学籍表"));
        QCOMPARE(x.style(0, "A1").fontSize, 14.0);
        QVERIFY(x.style(0, "A1").bold);
        QCOMPARE(x.style(0, "A1").horizontal, QStringLiteral("center"));
        // Column widths in grid order; each stored width may exceed its figure by less than one.
        const double widths[18] = {3, 7, 6, 3, 3, 6, 9, 6, 10, 3, 10, 13, 13, 6, 6, 6, 13, 10};
        for (int c = 1; c <= 18; ++c) {
            const double w = x.column(0, c).attribute("width").as_double();
            QVERIFY2(w >= widths[c - 1] && w < widths[c - 1] + 1, qPrintable(QString::number(c)));
        }
        // Column D (性别) is centred, column K (电话) right-aligned, and column C (姓名) has no
        // alignment in the body although its caption in row 2 is centred.
        QCOMPARE(x.style(0, "D3").horizontal, QStringLiteral("center"));
        QCOMPARE(x.style(0, "K3").horizontal, QStringLiteral("right"));
        QCOMPARE(x.style(0, "C3").horizontal, QString());
        QCOMPARE(x.style(0, "C2").horizontal, QStringLiteral("center"));
        // Body rows use a 10-point font, smaller than the title's 14.
        QCOMPARE(x.style(0, "C3").fontSize, 10.0);

        // Read back as the import reader sees it.
        const auto back = openBook(path);
        QStringList got;
        // Row 1 is the title, so reading starts at the header row 2 and runs to the last used row.
        for (int r = 2; r <= back->usedRows(); ++r) {
            QStringList cells;
            for (int c = 1; c <= 4; ++c)
                cells << back->cell(r, c);
            got << cells.join(QLatin1Char('|'));
        }
        // The header row, then the shown rows in list order: 张三, 王五 and the shown new row on seat
        // 2 with no name, which still carries a 性别.
        QCOMPARE(got, (QStringList{QStringLiteral("列0|列1|列2|列3"), QStringLiteral("1|20040301|张三|男"),
                                   QStringLiteral("3|20040303|王五|女"), QStringLiteral("2|20040302||男")}));
        // Column 11 is 电话: the phone set on the first row lands in sheet row 3.
        QCOMPARE(back->cell(3, 11), QStringLiteral("13868106871"));
        QCOMPARE(back->usedCols(), 18);   // no ID, no row state
    }
};

// No window is created here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestRegisterImport)
#include "tst_register_import.moc"
