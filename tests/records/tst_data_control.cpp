// Data-source control: reading, moves with EOF/BOF, events, errors, the bar, and
// the behaviour windows give it (data errors, the caption at each reposition).
#include "records/data_control.h"
#include "db/database.h"
#include "fixtures/test_school.h"
#include "widgets/messages.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using tessaly::DataControl;
using tessaly::PositionText;
using tessaly::ScriptedResponder;
using tessaly::test::TestSchool;
namespace db = tessaly::db;

namespace {

// The name has an apostrophe in both halves, so pasting it into SQL text would break the quoting.
// As the second of threeNames() it becomes the student with ID 2, and boundParameterWithApostrophe
// relies on that.
const QString kApostropheName = QStringLiteral("O'Neil 欧'阳");

// A database with table "学生": three students, some values null.
bool makeSchool(const QString &path, const QStringList &names)
{
    {
        // An empty file is created first so the path exists before db::Connection opens it. The
        // inner scope closes the QFile before the connection uses the path.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
    }
    db::Connection c(path);
    if (!c.exec(QStringLiteral(R"(CREATE TABLE "学生" ("ID" INTEGER PRIMARY KEY, "学籍号" TEXT, "姓名" TEXT, "成绩" REAL, "备注" TEXT))")))
        return false;
    // Score and remark repeat every three rows through i % 3. Row 1 gets 85.5 and a null remark,
    // row 2 a null score and 转入, and row 3 a score of 0.0 and an empty remark.
    // fieldsByNameAndIndex checks exactly these three cases, and the 学籍号 values start with 250101,
    // e.g. 250101001 for the first row.
    const QVariantList scores{85.5, QVariant(), 0.0};
    const QVariantList notes{QVariant(), QStringLiteral("转入"), QString("")};
    // Any failed insert returns false from the lambda, and the transaction's result is what
    // makeSchool reports to its callers.
    return c.transaction([&] {
        for (int i = 0; i < names.size(); ++i) {
            if (!c.exec(QStringLiteral(R"(INSERT INTO "学生" ("学籍号", "姓名", "成绩", "备注") VALUES (?, ?, ?, ?))"),
                        {QStringLiteral("25010100%1").arg(i + 1), names.at(i), scores.value(i % 3), notes.value(i % 3)}))
                return false;
        }
        return true;
    });
}

// The order fixes the IDs: 张三 is ID 1, the apostrophe name ID 2 and 王五 ID 3. movesAndEnds uses
// "ID" <= n to take the first n of these names in order.
QStringList threeNames()
{
    return {QStringLiteral("张三"), kApostropheName, QStringLiteral("王五")};
}

} // namespace

// All files live in m_dir, which is removed with the test object. The school database is built
// once in initTestCase and shared by every test that reads m_school.
class TestDataControl : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The path of the three-student database. readingHoldsNoLock changes one remark and sets it
    // back to NULL, so later tests still see the data as built.
    QString m_school;

    QString pathIn(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase();

    void movesAndEnds_data();
    void movesAndEnds();
    void repositionAndValidate();
    void errors_data();
    void errors();
    void failedRefreshDropsTheOldSet();
    void boundParameterWithApostrophe();
    void tableNameMeansAllRows();
    void fieldsByNameAndIndex();
    void fieldNamesInSelectOrder();
    void reopensWhenThePathChanges();
    void rereadsAReplacedFile();
    void readingHoldsNoLock();
    void closeKeepsTheCaption();
    void barButtonsStayOnRecords();

    void positionTexts_data();
    void positionTexts();
    void repositionCaption();
    void dataErrorReported();
};

void TestDataControl::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Share paths are looked up under a "shares" folder inside the temporary directory. The
    // "missing share" row checks that no file appears at shares/server9/共享/data.mdb below it.
    qputenv("TESSALY_SHARES", pathIn(QStringLiteral("shares")).toUtf8());
    m_school = pathIn(QStringLiteral("school.mdb"));
    QVERIFY(makeSchool(m_school, threeNames()));
}

void TestDataControl::movesAndEnds_data()
{
    QTest::addColumn<int>("n");
    QTest::newRow("empty") << 0;
    QTest::newRow("one row") << 1;
    QTest::newRow("three rows") << 3;
}

// The WHERE "ID" <= ? bound to n selects the first n students, so one body covers an empty set, a
// single row and three rows. With n = 0 many expectations collapse to -1 or false:
// AbsolutePosition() must equal n - 1 = -1 and every move returns false.
void TestDataControl::movesAndEnds()
{
    QFETCH(int, n);
    const QStringList expected = threeNames().mid(0, n);
    DataControl d;
    d.setDatabaseName(m_school);
    d.setRecordSource(QStringLiteral(R"(SELECT "姓名" FROM "学生" WHERE "ID" <= ? ORDER BY "ID")"), {n});
    QVERIFY(d.Refresh());
    QVERIFY(d.hasRecordset());
    QCOMPARE(d.RecordCount(), n);
    // A filled set starts on record 0 with neither end flag set. An empty set starts with both EOF
    // and BOF true and position -1.
    QCOMPARE(d.AbsolutePosition(), n ? 0 : -1);
    QCOMPARE(d.Eof(), n == 0);
    QCOMPARE(d.Bof(), n == 0);

    // Walk forward to EOF.
    QStringList seen;
    while (!d.Eof()) {
        seen << d.text(QStringLiteral("姓名"));
        QVERIFY(d.MoveNext());
    }
    QCOMPARE(seen, expected);
    QVERIFY(d.Eof());
    QCOMPARE(d.Bof(), n == 0);
    // On EOF there is no current record, so the position is -1 and field(0) gives an invalid
    // QVariant.
    QCOMPARE(d.AbsolutePosition(), -1);
    QVERIFY(!d.field(0).isValid());
    QVERIFY(!d.MoveNext());
    QVERIFY(d.Eof());

    // Back from EOF to the last record.
    QCOMPARE(d.MovePrevious(), n > 0);
    // MovePrevious from EOF lands on the last record, position n - 1. For n = 0 it fails and the
    // position stays -1, which also equals n - 1. expected.value(-1) is then an empty string,
    // matching text(0) with no record.
    QCOMPARE(d.AbsolutePosition(), n - 1);
    QCOMPARE(d.text(0), expected.value(n - 1));

    // Before the first record.
    QCOMPARE(d.MoveFirst(), n > 0);
    QCOMPARE(d.MoveLast(), n > 0);
    QCOMPARE(d.AbsolutePosition(), n - 1);
    QCOMPARE(d.MoveFirst(), n > 0);
    if (n > 0) {
        QCOMPARE(d.text(0), expected.first());
        // Moving before the first record still succeeds and sets BOF. The position is -1 and
        // text() is empty; a second MovePrevious fails, and MoveNext returns to record 0.
        QVERIFY(d.MovePrevious());
        QVERIFY(d.Bof());
        QVERIFY(!d.Eof());
        QCOMPARE(d.AbsolutePosition(), -1);
        QVERIFY(d.text(0).isEmpty());
        QVERIFY(!d.MovePrevious());
        QVERIFY(d.MoveNext());
        QCOMPARE(d.text(0), expected.first());
    }
    QVERIFY(d.Eof() == (n == 0) && d.Bof() == (n == 0));

    // Absolute positions: only existing records.
    QCOMPARE(d.setAbsolutePosition(n - 1), n > 0);
    QCOMPARE(d.AbsolutePosition(), n - 1);
    QVERIFY(!d.setAbsolutePosition(n));
    QVERIFY(!d.setAbsolutePosition(-1));
    QCOMPARE(d.AbsolutePosition(), n - 1);
}

// Validate is raised just before a record is left, with the action and a pointer to a save flag.
// Reposition follows once the new position is set. The counts below trace which moves raise which
// signal.
void TestDataControl::repositionAndValidate()
{
    DataControl d;
    d.setDatabaseName(m_school);
    d.setRecordSource(QStringLiteral(R"(SELECT "姓名" FROM "学生" ORDER BY "ID")"));
    QSignalSpy repositions(&d, &DataControl::Reposition);
    struct Seen { int action; int positionLeft; int save; };
    QList<Seen> validates;
    // The position is read inside the handler, so it records where the control stood when Validate
    // fired, not where it ends up.
    connect(&d, &DataControl::Validate, this, [&](int action, int *save) {
        validates.append({action, d.AbsolutePosition(), *save});
    });
    // The windows' caption handler: count and position, shown on the bar.
    connect(&d, &DataControl::Reposition, this, [&] {
        // The caption shows AbsolutePosition() + 1, so an empty set (position -1) reads 第0人 rather
        // than 第-1人.
        d.setCaption(QStringLiteral("共%1人 第%2人").arg(d.RecordCount()).arg(d.AbsolutePosition() + 1));
    });

    // Refresh raises Reposition once but no Validate, since no record was current before it.
    QVERIFY(d.Refresh());
    QCOMPARE(repositions.count(), 1);
    QVERIFY(validates.isEmpty());
    QCOMPARE(d.Caption(), QStringLiteral("共3人 第1人"));

    QVERIFY(d.MoveNext());
    QCOMPARE(repositions.count(), 2);
    QCOMPARE(validates.size(), 1);
    QCOMPARE(validates.last().action, int(DataControl::Action::MoveNext));
    QCOMPARE(validates.last().positionLeft, 0);   // raised while the old record is current
    QCOMPARE(validates.last().save, 0);
    QCOMPARE(d.Caption(), QStringLiteral("共3人 第2人"));

    QVERIFY(d.MoveLast());
    QCOMPARE(validates.last().action, int(DataControl::Action::MoveLast));
    QCOMPARE(validates.last().positionLeft, 1);
    // Leaving record 2 for EOF is still a move away from a record. This makes the third Validate,
    // and Reposition reaches 4: Refresh, MoveNext, MoveLast and this move.
    QVERIFY(d.MoveNext());   // onto EOF: the last record is left
    QCOMPARE(validates.size(), 3);
    QCOMPARE(validates.last().positionLeft, 2);
    QCOMPARE(repositions.count(), 4);

    QVERIFY(!d.MoveNext());   // nothing happens at EOF
    QCOMPARE(repositions.count(), 4);
    QCOMPARE(validates.size(), 3);

    QVERIFY(d.MovePrevious());   // from EOF there is no record to leave
    QCOMPARE(validates.size(), 3);
    QCOMPARE(repositions.count(), 5);

    // Jumping from record 2 to 0 by position is reported with Action::Bookmark.
    QVERIFY(d.setAbsolutePosition(0));
    QCOMPARE(validates.last().action, int(DataControl::Action::Bookmark));
    QCOMPARE(d.Caption(), QStringLiteral("共3人 第1人"));

    // A handler that keeps the record: the move does not happen, the next one does.
    bool keep = true;
    // This handler is connected after the first one, so both run for each Validate. Calling
    // cancelMove() inside Validate makes the move return false, leaves the position unchanged and
    // suppresses Reposition.
    connect(&d, &DataControl::Validate, this, [&](int, int *) {
        if (keep)
            d.cancelMove();
    });
    const int kept = repositions.count();
    QVERIFY(!d.MoveNext());
    QCOMPARE(d.AbsolutePosition(), 0);
    QCOMPARE(repositions.count(), kept);
    keep = false;
    QVERIFY(d.MoveNext());
    QCOMPARE(d.AbsolutePosition(), 1);
    QCOMPARE(repositions.count(), kept + 1);

    // An empty set: Refresh still repositions; moves do nothing.
    d.setRecordSource(QStringLiteral(R"(SELECT "姓名" FROM "学生" WHERE "ID" < 0)"));
    const int before = repositions.count();
    // Even with zero rows Refresh raises Reposition once, so the caption shows 共0人 第0人. MoveFirst
    // and MoveLast then fail without raising it again.
    QVERIFY(d.Refresh());
    QCOMPARE(repositions.count(), before + 1);
    QCOMPARE(d.Caption(), QStringLiteral("共0人 第0人"));
    QVERIFY(!d.MoveFirst());
    QVERIFY(!d.MoveLast());
    QCOMPARE(repositions.count(), before + 1);
}

// Each row gives a database path, a record source, the error number expected in the Error signal,
// and optionally a path that must still not exist after the failed Refresh.
void TestDataControl::errors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("mustNotExist");   // a file the refresh must not create

    const QString select = QStringLiteral(R"(SELECT * FROM "学生")");
    QTest::newRow("missing file") << pathIn(QStringLiteral("none.mdb")) << select << db::kErrPathNotFound
                                  << pathIn(QStringLiteral("none.mdb"));
    // A UNC path whose server does not exist. With TESSALY_SHARES set, the row checks that nothing
    // is created under the temporary shares folder for it.
    QTest::newRow("missing share") << QStringLiteral("\\\\server9\\共享\\data.mdb") << select << db::kErrPathNotFound
                                   << pathIn(QStringLiteral("shares/server9/共享/data.mdb"));
    QTest::newRow("no database name") << QString() << select << db::kErrPathNotFound << QString();
    QTest::newRow("missing table") << m_school << QStringLiteral("没有的表") << db::kErrSql << QString();
    QTest::newRow("missing table in SQL") << m_school << QStringLiteral("SELECT * FROM 没有的表") << db::kErrSql
                                          << QString();
    QTest::newRow("bad statement") << m_school << QStringLiteral("SELEC 姓名 FROM 学生") << db::kErrSql << QString();
    QTest::newRow("missing quoted column") << m_school << QStringLiteral(R"(SELECT "语文" FROM "学生")") << db::kErrSql
                                           << QString();

    // 50 repeats of a text line give a file that exists and is not empty, yet is not a database.
    // The refresh must report kErrNotADatabase for it rather than kErrPathNotFound.
    const QString text = pathIn(QStringLiteral("notes.mdb"));
    QFile f(text);
    if (f.open(QIODevice::WriteOnly))
        f.write(QStringLiteral("这不是数据库文件。\n").repeated(50).toUtf8());
    QTest::newRow("not a database") << text << select << db::kErrNotADatabase << QString();
}

// Each failure is run twice. First a connected Error handler sets *response to 0 and nothing is
// shown. Then, with no handler, the control shows one message itself with the same text. responder
// records every message the control shows.
void TestDataControl::errors()
{
    QFETCH(QString, path);
    QFETCH(QString, source);
    QFETCH(int, number);
    QFETCH(QString, mustNotExist);

    ScriptedResponder responder;
    DataControl d;
    d.setDatabaseName(path);
    d.setRecordSource(source);
    QSignalSpy repositions(&d, &DataControl::Reposition);

    // A window's handler takes over: the control shows nothing of its own.
    QList<int> numbers;
    QString errorText;
    auto handler = connect(&d, &DataControl::Error, this, [&](int no, const QString &text, int *response) {
        numbers << no;
        errorText = text;
        *response = 0;
    });
    // A failed Refresh leaves no record set and raises no Reposition, and exactly one Error
    // carries the expected number.
    QVERIFY(!d.Refresh());
    QCOMPARE(numbers, QList<int>{number});
    QVERIFY(!errorText.isEmpty());
    QVERIFY(responder.shown().isEmpty());
    QVERIFY(!d.hasRecordset());
    QCOMPARE(repositions.count(), 0);
    if (!mustNotExist.isEmpty())
        QVERIFY(!QFileInfo::exists(mustNotExist));

    // Nobody takes over: the control shows the error's text itself.
    disconnect(handler);
    QSignalSpy errors(&d, &DataControl::Error);
    QVERIFY(!d.Refresh());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(0).toInt(), number);
    QCOMPARE(responder.shown().size(), 1);
    // The message the control shows unaided carries the same text the handler received, with the
    // program title, as an information message rather than a question.
    QCOMPARE(responder.last().text, errorText);
    QCOMPARE(responder.last().title, tessaly::kProgramTitle);
    QVERIFY(!responder.last().isQuestion);
    if (!mustNotExist.isEmpty())
        QVERIFY(!QFileInfo::exists(mustNotExist));
}

// A successful set is loaded and moved off record 0, then replaced by a source naming a missing
// column. After the failed Refresh nothing of the old set may remain: counts are 0, both end flags
// are set, the position is -1, and field lookups and moves fail.
void TestDataControl::failedRefreshDropsTheOldSet()
{
    ScriptedResponder responder;
    DataControl d;
    d.setDatabaseName(m_school);
    d.setRecordSource(QStringLiteral("学生"));
    QVERIFY(d.Refresh());
    QVERIFY(d.MoveNext());
    d.setRecordSource(QStringLiteral(R"(SELECT "没有" FROM "学生")"));
    QVERIFY(!d.Refresh());
    QCOMPARE(responder.shown().size(), 1);
    QVERIFY(!d.hasRecordset());
    QCOMPARE(d.RecordCount(), 0);
    QCOMPARE(d.FieldCount(), 0);
    QVERIFY(d.rows().isEmpty());
    QVERIFY(d.Eof() && d.Bof());
    QCOMPARE(d.AbsolutePosition(), -1);
    QVERIFY(!d.field(QStringLiteral("姓名")).isValid());
    QVERIFY(!d.MoveFirst());
}

// Both values are bound as parameters. The name matches only ID 2, and 250101 || '%' matches every
// 学籍号, so the name alone selects the single row.
void TestDataControl::boundParameterWithApostrophe()
{
    DataControl d;
    d.setDatabaseName(m_school);
    d.setRecordSource(QStringLiteral(R"(SELECT "ID", "姓名" FROM "学生" WHERE "姓名" = ? AND "学籍号" LIKE ? || '%')"),
                      {kApostropheName, QStringLiteral("250101")});
    QVERIFY(d.Refresh());
    QCOMPARE(d.RecordCount(), 1);
    QCOMPARE(d.field(QStringLiteral("ID")).toInt(), 2);
    QCOMPARE(d.text(QStringLiteral("姓名")), kApostropheName);
    QCOMPARE(d.parameters().size(), 2);

    // The same text pasted into SQL would not even be a valid statement.
    d.setRecordSource(QStringLiteral(R"(SELECT "ID" FROM "学生" WHERE "姓名" = ?)"), {QStringLiteral("' OR '1'='1")});
    QVERIFY(d.Refresh());
    QCOMPARE(d.RecordCount(), 0);
}

void TestDataControl::tableNameMeansAllRows()
{
    DataControl d;
    d.setDatabaseName(m_school);
    // A source made of just a table name, even with surrounding spaces, reads every row and every
    // column of that table in table order.
    d.setRecordSource(QStringLiteral(" 学生 "));
    QVERIFY(d.Refresh());
    QCOMPARE(d.RecordCount(), 3);
    QCOMPARE(d.FieldNames(), (QStringList{QStringLiteral("ID"), QStringLiteral("学籍号"), QStringLiteral("姓名"),
                                          QStringLiteral("成绩"), QStringLiteral("备注")}));
    QCOMPARE(d.rows().size(), 3);
    // rows() holds the values as a list per record in column order, so at(2).at(2) is the third
    // student's 姓名.
    QCOMPARE(d.rows().at(2).at(2).toString(), QStringLiteral("王五"));
}

// Fields can be read by name or by index. The three rows built by makeSchool cover a real score, a
// null, a zero and an empty string, so each check tells a null apart from an empty value.
void TestDataControl::fieldsByNameAndIndex()
{
    DataControl d;
    d.setDatabaseName(m_school);
    d.setRecordSource(QStringLiteral(R"(SELECT * FROM "学生" ORDER BY "ID")"));
    QVERIFY(d.Refresh());
    QCOMPARE(d.FieldCount(), 5);
    QCOMPARE(d.fieldIndex(QStringLiteral("姓名")), 2);
    // Field names are matched without regard to case, and an unknown name gives -1.
    QCOMPARE(d.fieldIndex(QStringLiteral("id")), 0);   // names ignore case
    QCOMPARE(d.fieldIndex(QStringLiteral("语文")), -1);

    // Row 1: a score, a null remark.
    QCOMPARE(d.field(QStringLiteral("成绩")).toDouble(), 85.5);
    QCOMPARE(d.field(3), d.field(QStringLiteral("成绩")));
    QCOMPARE(d.text(QStringLiteral("成绩")), QStringLiteral("85.5"));
    QVERIFY(!d.field(QStringLiteral("备注")).isValid());
    // For a null, text() gives an empty but non-null QString, while field() gives an invalid
    // QVariant.
    QCOMPARE(d.text(QStringLiteral("备注")), QString(""));
    QVERIFY(!d.text(4).isNull());   // bound back into SQL it is '', not NULL
    QCOMPARE(d.text(2), QStringLiteral("张三"));
    // Only a lookup by unknown name is expected to print this warning; out-of-range indexes just
    // return an invalid value.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no field named 语文")));
    QVERIFY(!d.field(QStringLiteral("语文")).isValid());
    QVERIFY(!d.field(5).isValid());
    QVERIFY(!d.field(-1).isValid());

    // Row 2: no score.
    QVERIFY(d.MoveNext());
    QVERIFY(!d.field(QStringLiteral("成绩")).isValid());
    QCOMPARE(d.text(QStringLiteral("成绩")), QString(""));
    QCOMPARE(d.text(QStringLiteral("备注")), QStringLiteral("转入"));

    // Row 3: a score of 0 and an empty remark are values, not nulls.
    QVERIFY(d.MoveNext());
    QVERIFY(d.field(QStringLiteral("成绩")).isValid());
    QCOMPARE(d.field(QStringLiteral("成绩")).toDouble(), 0.0);
    // A zero score is a valid value whose text is "0", not an empty string.
    QCOMPARE(d.text(QStringLiteral("成绩")), QStringLiteral("0"));
    QVERIFY(d.field(QStringLiteral("备注")).isValid());
    QCOMPARE(d.text(QStringLiteral("备注")), QString(""));

    // The held rows keep nulls as invalid values too.
    QVERIFY(!d.rows().at(0).at(4).isValid());
    QVERIFY(!d.rows().at(1).at(3).isValid());
}

// Even with no rows the field names come from the statement's column list, in select order, with
// the alias 编号 in place of ID.
void TestDataControl::fieldNamesInSelectOrder()
{
    DataControl d;
    d.setDatabaseName(m_school);
    d.setRecordSource(QStringLiteral(R"(SELECT "备注", "姓名", "ID" AS "编号" FROM "学生" WHERE "ID" < 0)"));
    QVERIFY(d.Refresh());
    QCOMPARE(d.RecordCount(), 0);
    QCOMPARE(d.FieldNames(), (QStringList{QStringLiteral("备注"), QStringLiteral("姓名"), QStringLiteral("编号")}));
}

// Changing the database name makes the next Refresh open the new file, so connection().path()
// follows the setting.
void TestDataControl::reopensWhenThePathChanges()
{
    const QString other = pathIn(QStringLiteral("other.mdb"));
    QVERIFY(makeSchool(other, {QStringLiteral("李四")}));
    DataControl d;
    d.setDatabaseName(m_school);
    d.setRecordSource(QStringLiteral("学生"));
    QVERIFY(d.Refresh());
    QCOMPARE(d.RecordCount(), 3);
    QCOMPARE(d.connection().path(), m_school);

    d.setDatabaseName(other);
    QVERIFY(d.Refresh());
    QCOMPARE(d.RecordCount(), 1);
    QCOMPARE(d.text(QStringLiteral("姓名")), QStringLiteral("李四"));
    QCOMPARE(d.connection().path(), other);
    QCOMPARE(db::tableColumns(d.connection(), QStringLiteral("学生")).size(), 5);

    // The file goes away while the connection is open (a server switched off).
    QVERIFY(QFile::remove(other));
    ScriptedResponder responder;
    QSignalSpy errors(&d, &DataControl::Error);
    QVERIFY(!d.Refresh());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(0).toInt(), db::kErrPathNotFound);
    QVERIFY(!QFileInfo::exists(other));
    QVERIFY(!d.connection().ok());
}

// The same path is refreshed after its file was replaced, and the second Refresh must show the
// replacement's single student rather than the three read before.
void TestDataControl::rereadsAReplacedFile()
{
    // A backup copied over the database while a window has it open.
    const QString live = pathIn(QStringLiteral("live.mdb"));
    const QString backup = pathIn(QStringLiteral("backup.mdb"));
    QVERIFY(makeSchool(live, threeNames()));
    QVERIFY(makeSchool(backup, {QStringLiteral("赵六")}));
    DataControl d;
    d.setDatabaseName(live);
    d.setRecordSource(QStringLiteral("学生"));
    QVERIFY(d.Refresh());
    QCOMPARE(d.RecordCount(), 3);
    QVERIFY(QFile::remove(live));
    QVERIFY(QFile::copy(backup, live));
    QVERIFY(d.Refresh());
    QCOMPARE(d.RecordCount(), 1);
    QCOMPARE(d.text(QStringLiteral("姓名")), QStringLiteral("赵六"));
}

// A second connection with a 50 ms busy timeout must be able to commit an update right after
// Refresh. This shows the control keeps no read open between refreshes.
void TestDataControl::readingHoldsNoLock()
{
    DataControl d;
    d.setDatabaseName(m_school);
    d.setRecordSource(QStringLiteral("学生"));
    QVERIFY(d.Refresh());
    db::Connection writer(m_school);
    writer.setBusyTimeout(50);
    QVERIFY2(writer.transaction([&] {
                 return writer.exec(QStringLiteral(R"(UPDATE "学生" SET "备注" = ? WHERE "ID" = 1)"),
                                    {QStringLiteral("已改")});
             }),
             qPrintable(writer.error().text));
    // The loaded set is a copy in memory: it keeps the null remark until the next Refresh reads
    // the committed change.
    QVERIFY(!d.field(QStringLiteral("备注")).isValid());   // the set in memory is as read
    QVERIFY(d.Refresh());
    QCOMPARE(d.text(QStringLiteral("备注")), QStringLiteral("已改"));
    // The remark is set back to NULL so the shared school file stays as makeSchool built it.
    QVERIFY(writer.exec(QStringLiteral(R"(UPDATE "学生" SET "备注" = NULL WHERE "ID" = 1)")));
}

// Close drops the record set and the connection but leaves the caption, both as Caption() and in
// the bar's label named "caption". A later Refresh opens the file again.
void TestDataControl::closeKeepsTheCaption()
{
    DataControl d;
    d.setCaption(QStringLiteral("记录导航(共3人 当前第1人)"));
    d.setDatabaseName(m_school);
    d.setRecordSource(QStringLiteral("学生"));
    QVERIFY(d.Refresh());
    d.Close();
    QVERIFY(!d.hasRecordset());
    QVERIFY(d.Eof() && d.Bof());
    QCOMPARE(d.RecordCount(), 0);
    QVERIFY(!d.connection().ok());
    QCOMPARE(d.Caption(), QStringLiteral("记录导航(共3人 当前第1人)"));
    QCOMPARE(d.findChild<QLabel *>(QStringLiteral("caption"))->text(), d.Caption());
    QVERIFY(d.Refresh());   // opens again
    QCOMPARE(d.RecordCount(), 3);
}

// The bar's buttons never move onto EOF or BOF. next stops on the last record and previous on the
// first, unlike MoveNext and MovePrevious in code.
void TestDataControl::barButtonsStayOnRecords()
{
    DataControl d;
    d.setDatabaseName(m_school);
    d.setRecordSource(QStringLiteral(R"(SELECT "姓名" FROM "学生" ORDER BY "ID")"));
    auto *first = d.findChild<QToolButton *>(QStringLiteral("first"));
    auto *previous = d.findChild<QToolButton *>(QStringLiteral("previous"));
    auto *next = d.findChild<QToolButton *>(QStringLiteral("next"));
    auto *last = d.findChild<QToolButton *>(QStringLiteral("last"));
    QVERIFY(first && previous && next && last);
    // Before the first Refresh there is no set, so navigation is disabled.
    QVERIFY(!next->isEnabled());   // no record set yet

    QVERIFY(d.Refresh());
    QVERIFY(next->isEnabled());
    next->click();
    next->click();
    QCOMPARE(d.AbsolutePosition(), 2);
    next->click();   // stays on the last record
    QCOMPARE(d.AbsolutePosition(), 2);
    QVERIFY(!d.Eof());
    previous->click();
    previous->click();
    previous->click();   // stays on the first record
    QCOMPARE(d.AbsolutePosition(), 0);
    QVERIFY(!d.Bof());
    last->click();
    QCOMPARE(d.AbsolutePosition(), 2);
    first->click();
    QCOMPARE(d.AbsolutePosition(), 0);

    // From EOF (reached in code) the next button returns to the last record.
    QVERIFY(d.MoveLast() && d.MoveNext() && d.Eof());
    next->click();
    QCOMPARE(d.AbsolutePosition(), 2);

    // With an empty set all four buttons are disabled.
    d.setRecordSource(QStringLiteral(R"(SELECT "姓名" FROM "学生" WHERE "ID" < 0)"));
    QVERIFY(d.Refresh());
    QVERIFY(!first->isEnabled() && !previous->isEnabled() && !next->isEnabled() && !last->isEnabled());
}

// Each row gives a text kind, a record count, a position and the expected text. The position is
// put into the text as given; the None kind gives a null QString.
void TestDataControl::positionTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::newRow("register") << int(PositionText::Register) << 35 << 2
                              << QStringLiteral("记录导航(共35人 当前第2人)");
    QTest::newRow("register empty") << int(PositionText::Register) << 0 << 0
                                    << QStringLiteral("记录导航(共0人 当前第0人)");
    QTest::newRow("students") << int(PositionText::Students) << 40 << 40
                              << QStringLiteral("共40人 第40人");
    QTest::newRow("students empty") << int(PositionText::Students) << 0 << 0
                                    << QStringLiteral("共0人 第0人");
    QTest::newRow("entries") << int(PositionText::Entries) << 7 << 1 << QStringLiteral("共7条 第1条");
    QTest::newRow("none") << int(PositionText::None) << 7 << 1 << QString();
}

void TestDataControl::positionTexts()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(int, position);
    QFETCH(QString, text);
    QCOMPARE(tessaly::recordPositionText(PositionText(kind), count, position), text);
}

// ShowRecordPosition connects the control so each reposition rewrites the caption in the chosen
// kind. The query on 教导处 with 类别 年级组名 returns the three groups added, so the caption runs from 第1人
// to 第3人.
void TestDataControl::repositionCaption()
{
    TestSchool school;
    school.addGradeGroup(QStringLiteral("一年级组"));
    school.addGradeGroup(QStringLiteral("二年级组"));
    school.addGradeGroup(QStringLiteral("三年级组"));
    DataControl data;
    tessaly::ShowRecordPosition(data, PositionText::Students);
    data.setDatabaseName(school.dbPath());
    data.setRecordSource(QStringLiteral(R"(select "名称" from "教导处" where "类别"=?)"),
                         {QStringLiteral("年级组名")});
    QVERIFY(data.Refresh());
    data.MoveFirst();
    QCOMPARE(data.Caption(), QStringLiteral("共3人 第1人"));
    data.MoveNext();
    QCOMPARE(data.Caption(), QStringLiteral("共3人 第2人"));
    data.MoveLast();
    QCOMPARE(data.Caption(), QStringLiteral("共3人 第3人"));

    // An empty set shows 0 and 0.
    data.setRecordSource(QStringLiteral(R"(select "名称" from "教导处" where "类别"=?)"),
                         {QStringLiteral("没有")});
    QVERIFY(data.Refresh());
    // On an empty set MoveFirst fails, so the caption checked is the one written by Refresh's
    // reposition: 共0人 第0人.
    data.MoveFirst();
    QCOMPARE(data.Caption(), QStringLiteral("共0人 第0人"));

    // No position text: the caption keeps its text.
    DataControl other;
    // With PositionText::None a reposition leaves the caption as it was set.
    tessaly::ShowRecordPosition(other, PositionText::None);
    other.setCaption(QStringLiteral("计划"));
    other.setDatabaseName(school.dbPath());
    other.setRecordSource(QStringLiteral(R"(select "名称" from "教导处")"));
    QVERIFY(other.Refresh());
    other.MoveLast();
    QCOMPARE(other.Caption(), QStringLiteral("计划"));
}

// ReportDataError takes over the control's Error signal. For a failed Refresh exactly one message
// appears, made of the prefix followed by the error text, and the control shows none of its own.
void TestDataControl::dataErrorReported()
{
    TestSchool school;
    ScriptedResponder responder;
    DataControl data;
    tessaly::ReportDataError(data, nullptr);
    data.setDatabaseName(school.file(QStringLiteral("没有这个.mdb")));
    data.setRecordSource(QStringLiteral(R"(select * from "教导处")"));
    QVERIFY(!data.Refresh());
    // One message, ours: the control shows nothing of its own.
    QCOMPARE(responder.shown().size(), 1);
    QVERIFY(responder.last().text.startsWith(QStringLiteral("数据错误事件命中错误：")));
    // The text must be longer than the prefix, so the error's own text follows it.
    QVERIFY(responder.last().text.size() > QStringLiteral("数据错误事件命中错误：").size());
    QCOMPARE(responder.last().title, tessaly::kProgramTitle);

    // The plan window's control uses its own prefix.
    responder.clear();
    DataControl plan;
    // A third argument replaces the default prefix; the missing table gives a SQL error on an
    // existing file.
    tessaly::ReportDataError(plan, nullptr, QStringLiteral("数据错误提示："));
    plan.setDatabaseName(school.dbPath());
    plan.setRecordSource(QStringLiteral(R"(select * from "没有的表")"));
    QVERIFY(!plan.Refresh());
    QCOMPARE(responder.shown().size(), 1);
    QVERIFY(responder.last().text.startsWith(QStringLiteral("数据错误提示：")));
}

QTEST_MAIN(TestDataControl)
#include "tst_data_control.moc"
