// Values of rows the upload reads, compared as stored values and handed on as
// the query gives them.
#include "transfer/stored_row.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::transfer;

class TestStoredRow : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void valuesCompareAsStored_data();
    void valuesCompareAsStored();
};

void TestStoredRow::valuesCompareAsStored_data()
{
    QTest::addColumn<QString>("first");    // SQL literals, stored as they are
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");
    QTest::newRow("both null") << "NULL" << "NULL" << true;
    QTest::newRow("null and empty text") << "NULL" << "''" << false;
    QTest::newRow("integer and real") << "85" << "85.0" << true;
    QTest::newRow("integer and its text") << "85" << "'85'" << true;
    QTest::newRow("real and its text") << "85.5" << "'85.5'" << true;
    QTest::newRow("real and another text of it") << "85.5" << "'85.50'" << false;
    QTest::newRow("different numbers") << "85" << "85.25" << false;
    QTest::newRow("texts") << "'缺考'" << "'缺考'" << true;
    QTest::newRow("texts differ in case") << "'abc'" << "'ABC'" << false;
    QTest::newRow("text and trailing blank") << "'李明'" << "'李明 '" << false;
    QTest::newRow("blob and its text") << "X'3835'" << "'85'" << true;
}

void TestStoredRow::valuesCompareAsStored()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);
    static int n = 0;
    const QString path = m_dir.filePath(QStringLiteral("values%1.mdb").arg(++n));
    QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    db::Connection c(path);
    QVERIFY(c.exec(QStringLiteral(R"(CREATE TABLE "对" ("ID" INTEGER PRIMARY KEY, "甲", "乙"))")));
    QVERIFY(c.exec(QStringLiteral(R"(INSERT INTO "对" VALUES (7, %1, %2))").arg(first, second)));

    const TableColumns columns(db::tableColumns(c, QStringLiteral("对")));
    QCOMPARE(columns.indexOf(QStringLiteral("id")), 0);
    bool ok = false;
    const QString sql = rowSelect(QStringLiteral(R"("对")"), QStringLiteral(R"("ID")"));
    const std::optional<StoredRow> row = readRow(c, sql, columns, 7, &ok);
    QVERIFY2(ok, qPrintable(c.error().text));
    QVERIFY(row);
    QCOMPARE(sameValue(row->value(QStringLiteral("甲")), row->value(QStringLiteral("乙"))), same);
    QCOMPARE(sameValue(row->value(QStringLiteral("乙")), row->value(QStringLiteral("甲"))), same);

    // Handed on as the query gives them (a null as QVariant()).
    QSqlQuery q = c.query(QStringLiteral(R"(SELECT "甲", "乙" FROM "对")"));
    QVERIFY(q.next());
    for (int i = 0; i < 2; ++i) {
        const StoredValue &v = row->at(i + 1);
        const QVariant expected = q.isNull(i) ? QVariant() : q.value(i);
        QCOMPARE(v.toVariant(), expected);
        QCOMPARE(v.toVariant().typeId(), expected.typeId());
        QCOMPARE(v.toString(), expected.toString());
    }
    q.finish();
    const std::optional<StoredRow> none = readRow(c, sql, columns, 8, &ok);
    QVERIFY(ok);
    QVERIFY(!none);
}

QTEST_GUILESS_MAIN(TestStoredRow)
#include "tst_stored_row.moc"
