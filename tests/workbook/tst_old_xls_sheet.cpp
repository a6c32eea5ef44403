// Worksheet files of Excel 2.x, 3.0 and 4.0 (BIFF2, BIFF3, BIFF4), written record by
// record: their cells read through the import workbook, and the old files that hold no
// worksheet refused with what they are.
#include "fixtures/files.h"
#include "fixtures/workbook_bytes.h"
#include "kit/column_mapping.h"
#include "base/gbk.h"
#include "workbook/import_workbook.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test::biff;
using namespace Qt::StringLiterals;

namespace {

QByteArray byte(int v)
{
    return QByteArray(1, char(v));
}

// The records of an old worksheet file of one version (2, 3 or 4).
struct OldSheet {
    int version = 2;
    QByteArray records;

    // A cell record's position and attributes: BIFF2 keeps three attribute bytes, the
    // second holding the number format; later versions an XF index.
    QByteArray at(int row, int col, int format = 0) const
    {
        return le16(row) + le16(col) + (version == 2 ? byte(0) + byte(format) + byte(0) : le16(format));
    }
    void bof(int type = 0x0010) { records += record(version == 2 ? 0x0009 : version == 3 ? 0x0209 : 0x0409, le16(version == 2 ? 2 : version == 3 ? 0x0300 : 0x0400) + le16(type)); }
    void codePage(int page) { records += record(0x0042, le16(page)); }
    void format(const QByteArray &code, int number)
    {
        records += version == 4 ? record(0x041E, le16(number) + byte(int(code.size())) + code)
                                : record(0x001E, byte(int(code.size())) + code);
    }
    // An XF whose number format is `format`.
    void xf(int format)
    {
        records += version == 2 ? record(0x0043, byte(0) + byte(0) + byte(format) + byte(0))
                                : record(version == 3 ? 0x0243 : 0x0443, byte(0) + byte(format) + QByteArray(10, '\0'));
    }
    // BIFF2: the cell names its XF, not its format, in its attributes (as some programs write).
    void numberByXf(int row, int col, double v, int xf)
    {
        records += record(0x0003, le16(row) + le16(col) + byte(xf) + byte(0) + byte(0) + le64(v));
    }
    void dimensions(int rows, int cols)
    {
        records += record(version == 2 ? 0x0000 : 0x0200, le16(0) + le16(rows) + le16(0) + le16(cols));
    }
    void label(int row, int col, const QByteArray &text)
    {
        records += version == 2 ? record(0x0004, at(row, col) + byte(int(text.size())) + text)
                                : record(0x0204, at(row, col) + le16(int(text.size())) + text);
    }
    void number(int row, int col, double v, int format = 0)
    {
        records += record(version == 2 ? 0x0003 : 0x0203, at(row, col, format) + le64(v));
    }
    void integer(int row, int col, int v) { records += record(0x0002, at(row, col) + le16(v)); }
    // A formula with its stored result: a number, or a text in a STRING record after it.
    void formula(int row, int col, double v, int format = 0)
    {
        records += record(version == 2 ? 0x0006 : version == 3 ? 0x0206 : 0x0406,
                          at(row, col, format) + le64(v) + (version == 2 ? byte(0) + byte(0) : le16(0) + le16(0)));
    }
    void textFormula(int row, int col, const QByteArray &text)
    {
        const QByteArray result = byte(0) + QByteArray(5, '\0') + byte(0xFF) + byte(0xFF);
        records += record(version == 2 ? 0x0006 : version == 3 ? 0x0206 : 0x0406,
                          at(row, col) + result + (version == 2 ? byte(0) + byte(0) : le16(0) + le16(0)));
        records += version == 2 ? record(0x0007, byte(int(text.size())) + text)
                                : record(0x0207, le16(int(text.size())) + text);
    }
    void boolean(int row, int col, bool v)
    {
        records += record(version == 2 ? 0x0005 : 0x0205, at(row, col) + byte(v) + byte(0));
    }
    QByteArray file() const { return records + kEof; }
};

// A small roster in an old format: GBK captions and names, a date, a formula's number and
// text; a CODEPAGE record of `codePage` (none for 0).
QByteArray roster(int version, int codePage)
{
    OldSheet s{version};
    s.bof();
    if (codePage)
        s.codePage(codePage);
    s.format("General", 0);
    s.format("yyyy-mm-dd", 1);
    s.xf(0);
    s.xf(1);
    s.dimensions(3, 5);
    for (int c = 0; c < 5; ++c)
        s.label(0, c, toGbk(QStringList{u"姓名"_s, u"性别"_s, u"出生日期"_s, u"总分"_s, u"及格"_s}[c]));
    s.label(1, 0, toGbk(u"张三"_s));
    s.label(1, 1, toGbk(u"男"_s));
    s.number(1, 2, 40179, 1);   // 2010-01-01
    s.formula(1, 3, 250.5);
    s.textFormula(1, 4, toGbk(u"及格"_s));
    s.label(2, 0, toGbk(u"李四"_s));
    if (version == 2)
        s.numberByXf(2, 2, 40210, 1);   // 2010-02-01
    else
        s.number(2, 2, 40210, 1);
    if (version == 2)
        s.integer(2, 3, 180);
    else
        s.number(2, 3, 180);
    s.boolean(2, 4, true);
    return s.file();
}

} // namespace

class TestOldXlsSheet : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void readsTheSheet_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("codePage");
        QTest::newRow("BIFF2") << 2 << 936;
        QTest::newRow("BIFF2 without a code page") << 2 << 0;
        QTest::newRow("BIFF3") << 3 << 936;
        QTest::newRow("BIFF4") << 4 << 936;
        // A code page no converter knows reads as GBK, not as Latin-1.
        QTest::newRow("BIFF3, code page unknown") << 3 << 4242;
        QTest::newRow("BIFF2, code page unknown") << 2 << 65535;
    }
    void readsTheSheet()
    {
        QFETCH(int, version);
        QFETCH(int, codePage);
        QString error;
        const auto book = ImportWorkbook::open(put(u"初一名单.xls"_s, roster(version, codePage)), &error);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->format(), ImportWorkbook::Format::Xls);
        QCOMPARE(book->sheetNames(), QStringList{u"初一名单"_s});
        QVERIFY(book->selectSheet(0));
        QCOMPARE(book->usedRows(), 3);
        QCOMPARE(book->usedCols(), 5);
        QStringList cells;
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 5; ++c)
                cells << book->cell(r, c);
        QCOMPARE(cells, (QStringList{u"姓名"_s, u"性别"_s, u"出生日期"_s, u"总分"_s, u"及格"_s,
                                     u"张三"_s, u"男"_s, u"2010-01-01"_s, u"250.5"_s, u"及格"_s,
                                     u"李四"_s, QString(), u"2010-02-01"_s, u"180"_s, u"TRUE"_s}));
        // Its captions are found as any sheet's.
        QCOMPARE(findSheetHeader(*book, {{}, studentNameCaptions()}).keyColumn, 1);
        QVERIFY(!book->save(&error));
    }

    // A formula's text result stays within the sheet's columns, as every other cell: one
    // written past the last column is not read.
    void formulaTextPastTheLastColumn_data()
    {
        QTest::addColumn<int>("version");
        for (int version : {2, 3, 4})
            QTest::addRow("BIFF%d", version) << version;
    }
    void formulaTextPastTheLastColumn()
    {
        QFETCH(int, version);
        OldSheet s{version};
        s.bof();
        s.label(0, 0, toGbk(u"姓名"_s));
        s.label(1, 0, toGbk(u"张三"_s));
        s.textFormula(1, 16383, "XFD");   // the last column
        s.textFormula(1, 16384, "beyond");
        s.textFormula(1, 65535, "far beyond");
        QString error;
        const auto book = ImportWorkbook::open(put(u"wide.xls"_s, s.file()), &error);
        QVERIFY2(book, qPrintable(error));
        QVERIFY(book->selectSheet(0));
        QCOMPARE(book->usedCols(), 16384);
        QCOMPARE(book->cell(2, 16384), u"XFD"_s);
        QCOMPARE(book->rowColumns(2), (QList<int>{1, 16384}));
    }

    // Old files that hold no worksheet say what they are and how to save them anew; a
    // cut file is damaged. None is called "not an Excel file".
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        OldSheet workbook4{4};
        workbook4.bof(0x0100);
        QTest::newRow("Excel 4.0 workbook") << workbook4.file() << u"这是Excel 4.0格式的工作簿"_s;
        OldSheet chart{2};
        chart.bof(0x0020);
        QTest::newRow("Excel 2.x chart") << chart.file() << u"这是Excel 2.x格式的图表或宏表"_s;
        const QByteArray whole = roster(2, 936);
        QTest::newRow("cut") << whole.left(whole.size() - 9) << u"文件已损坏"_s;
    }
    void refusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QString error;
        QVERIFY(!ImportWorkbook::open(put(u"old.xls"_s, bytes), &error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY2(!error.contains(u"不是Excel文件"_s), qPrintable(error));
    }

    // Bytes changed at random or cut anywhere are read or refused, never beyond the file.
    void damagedBytes()
    {
        QRandomGenerator random(57);
        for (int version : {2, 3, 4}) {
            const QByteArray whole = roster(version, 936);
            for (int i = 0; i < 400; ++i) {
                QByteArray bytes = whole.left(8 + random.bounded(whole.size() - 7));
                for (int k = random.bounded(4); k > 0; --k)
                    bytes[random.bounded(4, int(bytes.size()))] = char(random.bounded(256));
                QString error;
                const auto book = ImportWorkbook::open(put(u"damaged.xls"_s, bytes), &error);
                QVERIFY(book || !error.isEmpty());
                if (book && book->selectSheet(0))
                    QVERIFY(book->usedRows() <= 65536);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestOldXlsSheet)
#include "tst_old_xls_sheet.moc"
