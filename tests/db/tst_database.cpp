// Connection, transactions, identifiers and schema questions on real SQLite files.
#include "db/database.h"
#include "db/idle_connections.h"
#include "fixtures/busy_timeout_scope.h"
#include "fixtures/files.h"
#include "fixtures/test_school.h"
#include "db/share_paths.h"
#include "db/kept_read.h"
#include "db/typed_read.h"

#include <sqlite3.h>

#include <QDir>
#include <QSqlDriver>
#include <QFile>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSqlError>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tessaly::db;
using tessaly::test::fileBytes;

namespace {

// A new database at path with one table "名单" (名称 TEXT NOT NULL, 分数 REAL).
bool makeDatabase(const QString &path)
{
    {
        // Runs Connection and its helpers against real SQLite files in a temporary folder.
        // initTestCase points share paths at a "shares" folder through TESSALY_SHARES. init gives
        // each test function a new file holding one table, so no database is shared between
        // functions. Several Connections opened on one file act as several users, and a lowered
        // busy timeout makes a lock show at once as kErrLocked. Some checks reach the sqlite3
        // handle under the Qt driver to count cache misses and statement runs. Change-queue checks
        // point setChangeQueueFile at a TestSchool file and reset it through a scope guard.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
    }
    // Connection refuses a path that does not exist (see openMissingPath), so the empty file must
    // be made first; SQLite opens an empty file as an empty database.
    Connection c(path);
    return c.ok() && c.exec(QStringLiteral(R"(CREATE TABLE "名单" ("名称" TEXT NOT NULL, "分数" REAL))"));
}

// While it lives the test acts as an ordinary user (nobody) when it runs as
// root, who writes every file whatever its mode: the given files become that
// user's first.
class OrdinaryUser {
public:
    // Acts only when running as root and a "nobody" account exists. Otherwise nothing changes and
    // ok() stays true.
    explicit OrdinaryUser(const QStringList &paths)
    {
        const passwd *nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
        if (!nobody)
            return;
        // chown runs for every path even after one fails, because it is evaluated before m_ok. One
        // failure turns m_ok false for good.
        for (const QString &path : paths)
            m_ok = ::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0 && m_ok;
        // seteuid changes only the effective id, so the destructor can return to root. While
        // switched, file modes bind the test, which fileMadeWritableTakesTheNextSave needs.
        m_switched = m_ok && ::seteuid(nobody->pw_uid) == 0;
        m_ok = m_switched;
    }
    ~OrdinaryUser()
    {
        // qFatal ends the run rather than letting every later test go on under the wrong user.
        if (m_switched && ::seteuid(0) != 0)
            qFatal("cannot act as root again");
    }
    bool ok() const { return m_ok; }

private:
    bool m_ok = true;
    bool m_switched = false;
};

QStringList folderEntries(const QString &folder)
{
    // Hidden entries are listed and names sorted, so two listings compare equal only if no file or
    // folder appeared in between.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// The upload queue's triggers on c's connection.
int queueTriggers(Connection &c)
{
    // The triggers are counted in the temp schema, which belongs to c's connection alone. The
    // count is 0 until c's first change sets them up, as firstChangeSetsUpTheQueue shows.
    return c.scalar(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE type = 'trigger'")).toInt();
}

} // namespace

// m_dir holds every file of the run. m_dbPath names the file init() makes for the current test
// function.
class TestDatabase : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Root of the tree that share paths map to. Only server1/共享 exists under it, so other servers
    // are missing.
    QString m_shares;
    QString m_dbPath;

private slots:
    void initTestCase();
    void init();

    void readRowsDecodesOnceAndHoldsNoLock();
    void engineRowsReadAsTheQueryDoes();
    void statementRunEachRowStaysPrepared();
    void keptReadsFollowTheTableAndHoldNoLock();
    void keptStatementsFollowTheTableAndGoWithTheConnection();
    void unchangedPagesAreReadOnce();
    void resultsReadOnceWhileTheFileIsUnchanged();
    void aReadStoppedPartWayFails();

    void openMissingPath_data();
    void openMissingPath();
    void openSharePath();
    void openPathWithUnusualCharacters();
    void openRefusesNonDatabase();
    void openSwitchesFromWal();

    void execBindsValues();
    void statementsRunAgainWithNewValues();
    void transactionCommitsAll();
    void transactionIsAllOrNothing_data();
    void transactionIsAllOrNothing();
    void transactionBodyRefusal();
    void lockedDatabaseIsAnError();
    void readsTogetherSeeOneState();
    void busyTimeoutDefault();
    void busyTimeoutScopeRestores();

    void translateByEngineCode_data();
    void translateByEngineCode();
    void engineFailuresInChinese_data();
    void engineFailuresInChinese();
    void missingNamesAreErrors();

    void identifiers_data();
    void identifiers();

    void tableColumnsInStoredOrder();
    void addColumnAppends();
    void addColumnRefuses_data();
    void addColumnRefuses();
    void addColumnStopsAtTheColumnLimit();

    void moveKeepsTheConnection();
    void knowsWhenTheFileIsReplaced();
    void idleConnectionsServeTheSameFileOnly();
    void idleConnectionsHoldNoLock();
    void idleConnectionsStartAsNew();

    void changeQueueRecordsEachRowOnce_data();
    void changeQueueRecordsEachRowOnce();
    void readOnlyConnectionRecordsNothing();
    void firstChangeSetsUpTheQueue();
    void fileMadeWritableTakesTheNextSave();
    void queueUpgradeIsAllOrNothing();
};

void TestDatabase::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_shares = m_dir.filePath(QStringLiteral("shares"));
    QVERIFY(QDir().mkpath(m_shares + QStringLiteral("/server1/共享")));
    // Set before any Connection opens a share path; openMissingPath and openSharePath depend on
    // it.
    qputenv("TESSALY_SHARES", m_shares.toUtf8());
}

void TestDatabase::init()
{
    // A static counter gives each test function its own file, so connections, locks or replaced
    // files left by one function never reach the next.
    static int n = 0;
    m_dbPath = m_dir.filePath(QStringLiteral("db%1.mdb").arg(++n));
    QVERIFY(makeDatabase(m_dbPath));
}

// Each row is a path that must fail with kErrPathNotFound and create nothing: a missing file or
// folder, a share with no such server or file, an empty or blank path, or a folder. folder names
// the place whose listing must stay the same.
void TestDatabase::openMissingPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");   // folder that must stay as it was
    QTest::newRow("missing file") << QStringLiteral("none.mdb") << QString();
    QTest::newRow("missing file in missing folder") << QStringLiteral("没有/data.mdb") << QString();
    QTest::newRow("share without server") << QStringLiteral("\\\\server9\\共享\\data.mdb") << QStringLiteral("shares");
    QTest::newRow("share with folder but no file") << QStringLiteral("\\\\server1\\共享\\data.mdb")
                                                    << QStringLiteral("shares/server1/共享");
    QTest::newRow("share, slash form") << QStringLiteral("//server1/共享/data.mdb") << QStringLiteral("shares/server1/共享");
    QTest::newRow("empty path") << QString() << QString();
    QTest::newRow("blank path") << QStringLiteral("  ") << QString();
    QTest::newRow("a folder") << QStringLiteral("shares") << QString();
}

void TestDatabase::openMissingPath()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    // Relative test paths live in the temporary folder; share paths are mapped.
    const QString full = path.startsWith(QLatin1Char('\\')) || path.startsWith(QLatin1Char('/')) || path.trimmed().isEmpty()
                             ? path
                             : m_dir.filePath(path);
    // An empty folder value watches m_dir itself.
    const QString watched = m_dir.filePath(folder);
    const QStringList before = folderEntries(watched);

    Connection c(full);
    QVERIFY(!c.ok());
    QCOMPARE(c.error().number, kErrPathNotFound);
    QVERIFY(!c.error().text.isEmpty());
    QCOMPARE(folderEntries(watched), before);
    // For paths that name a file, neither the path nor its local form may exist afterwards. Empty,
    // blank and folder paths name no file to look for.
    if (!path.trimmed().isEmpty() && path != QLatin1String("shares"))
        QVERIFY(!QFileInfo::exists(resolvePath(full)));

    // The same for a second attempt on an existing Connection object.
    Connection again(m_dbPath);
    QVERIFY(again.ok());
    // A failed open on a working connection leaves it not ok, rather than still on its old file.
    QVERIFY(!again.open(full));
    QCOMPARE(again.error().number, kErrPathNotFound);
    QVERIFY(!again.ok());
}

void TestDatabase::openSharePath()
{
    const QString local = m_shares + QStringLiteral("/server1/共享/data.mdb");
    QVERIFY(makeDatabase(local));
    // The backslash share path reaches the file made under shares/server1/共享, and the row written
    // through it is read back through the local path.
    Connection c(QStringLiteral("\\\\server1\\共享\\data.mdb"));
    QVERIFY2(c.ok(), qPrintable(c.error().text));
    QVERIFY(c.exec(QStringLiteral(R"(INSERT INTO "名单" ("名称") VALUES (?))"), {QStringLiteral("张三")}));
    Connection direct(local);
    QCOMPARE(direct.scalar(QStringLiteral(R"(SELECT "名称" FROM "名单")")).toString(), QStringLiteral("张三"));
}

void TestDatabase::openPathWithUnusualCharacters()
{
    // Characters that mean something in a file URI must stay part of the name.
    const QString folder = m_dir.filePath(QStringLiteral("学校 #1 %20 ?a=b"));
    QVERIFY(QDir().mkpath(folder));
    // In a file URI, %41 could be taken for an escaped letter and # for the start of a fragment.
    // The listing must show the name exactly as given, with no second file beside it.
    const QString path = folder + QStringLiteral("/数据 %41#.mdb");
    QVERIFY(makeDatabase(path));
    Connection c(path);
    QVERIFY2(c.ok(), qPrintable(c.error().text));
    QVERIFY(c.exec(QStringLiteral(R"(INSERT INTO "名单" ("名称") VALUES ('甲'))")));
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT count(*) FROM "名单")")).toInt(), 1);
    QCOMPARE(folderEntries(folder), QStringList{QStringLiteral("数据 %41#.mdb")});
}

void TestDatabase::openRefusesNonDatabase()
{
    const QString path = m_dir.filePath(QStringLiteral("notes.mdb"));
    const QByteArray content = QStringLiteral("这不是数据库，只是一段文字。\r\n").repeated(40).toUtf8();
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    Connection c(path);
    QVERIFY(!c.ok());
    // The opening fails as not a database, and the whole file is compared below to show nothing
    // was written.
    QCOMPARE(c.error().number, kErrNotADatabase);
    QVERIFY(!c.error().text.isEmpty());
    QCOMPARE(fileBytes(path), content);   // left untouched
}

void TestDatabase::openSwitchesFromWal()
{
    {
        Connection c(m_dbPath);
        QVERIFY(c.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
    }
    // Bytes 18 and 19 of the SQLite header are the write and read format versions: 2 for WAL, 1
    // for the rollback journal.
    QCOMPARE(fileBytes(m_dbPath).mid(18, 2), QByteArray("\x02\x02"));   // WAL file format
    {
        // Opening and writing a WAL file must leave it in rollback-journal form, with no -wal file
        // beside it.
        Connection c(m_dbPath);
        QVERIFY(c.ok());
        QVERIFY(c.exec(QStringLiteral(R"(INSERT INTO "名单" ("名称") VALUES ('乙'))")));
    }
    QCOMPARE(fileBytes(m_dbPath).mid(18, 2), QByteArray("\x01\x01"));   // rollback journal
    QVERIFY(!QFileInfo::exists(m_dbPath + QStringLiteral("-wal")));
}

void TestDatabase::execBindsValues()
{
    Connection c(m_dbPath);
    // The name is bound, never spliced into the SQL: it is stored and read back unchanged, and the
    // table still exists afterwards.
    const QString name = QStringLiteral("O'Brien'); DROP TABLE \"名单\"; --");
    QVERIFY(c.exec(QStringLiteral(R"(INSERT INTO "名单" ("名称", "分数") VALUES (?, ?))"), {name, 85.5}));
    QCOMPARE(c.rowsAffected(), 1);
    // The first row of a new table gets rowid 1.
    QCOMPARE(c.lastInsertId().toInt(), 1);
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "名称" FROM "名单" WHERE "分数" = ?)"), {85.5}).toString(), name);
    QVERIFY(tableExists(c, QStringLiteral("名单")));

    // A wrong number of values is an error, not a row with nulls.
    QVERIFY(!c.exec(QStringLiteral(R"(INSERT INTO "名单" ("名称", "分数") VALUES (?, ?))"), {QStringLiteral("x")}));
    QVERIFY(c.error().isSet());
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT count(*) FROM "名单")")).toInt(), 1);
}

// exec and scalar keep their statements prepared: a statement run again takes the
// new values, a kept statement holds no lock another user waits for, and the table
// can still be altered under it.
void TestDatabase::statementsRunAgainWithNewValues()
{
    Connection c(m_dbPath);
    const QString insert = QStringLiteral(R"(INSERT INTO "名单" ("名称", "分数") VALUES (?, ?))");
    const QString scoreOf = QStringLiteral(R"(SELECT "分数" FROM "名单" WHERE "名称" = ?)");
    for (int i = 1; i <= 3; ++i)
        QVERIFY(c.exec(insert, {QStringLiteral("学生%1").arg(i), 60 + i}));
    // The same SELECT text run with other bound values gives each row's own score.
    QCOMPARE(c.scalar(scoreOf, {QStringLiteral("学生2")}).toInt(), 62);
    QCOMPARE(c.scalar(scoreOf, {QStringLiteral("学生3")}).toInt(), 63);
    // No matching row gives a null QVariant, not an error.
    QVERIFY(c.scalar(scoreOf, {QStringLiteral("无此人")}).isNull());
    // Only the first of three rows was read: the statement must not keep reading.
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "名称" FROM "名单" ORDER BY "名称")")).toString(),
             QStringLiteral("学生1"));

    Connection other(m_dbPath);
    // With no busy wait, any lock left by c's kept SELECTs would make this DELETE fail at once.
    QVERIFY(other.setBusyTimeout(0));
    QVERIFY2(other.exec(QStringLiteral(R"(DELETE FROM "名单" WHERE "名称" = ?)"), {QStringLiteral("学生1")}),
             qPrintable(other.error().text));
    // The table is altered while c still holds prepared statements on it, and the kept insert then
    // runs against the new table.
    QVERIFY2(addColumn(c, QStringLiteral("名单"), QStringLiteral("C一单元语文251001"), ColumnType::Real),
             qPrintable(c.error().text));
    QVERIFY(c.exec(insert, {QStringLiteral("学生4"), 64}));
    // Three inserted, one deleted by the other connection, one more inserted: 3.
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT count(*) FROM "名单")")).toInt(), 3);
    QCOMPARE(c.scalar(scoreOf, {QStringLiteral("学生4")}).toInt(), 64);
}

void TestDatabase::transactionCommitsAll()
{
    Connection c(m_dbPath);
    // transaction commits only when the body returns true, and the body stops at the first failed
    // insert.
    const bool done = c.transaction([&] {
        for (const QString &n : {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")})
            if (!c.exec(QStringLiteral(R"(INSERT INTO "名单" ("名称") VALUES (?))"), {n}))
                return false;
        return true;
    });
    QVERIFY(done);
    QVERIFY(!c.error().isSet());
    // A second connection sees only committed rows.
    Connection other(m_dbPath);
    QCOMPARE(other.scalar(QStringLiteral(R"(SELECT group_concat("名称", ',') FROM "名单")")).toString(),
             QStringLiteral("甲,乙,丙"));
}

// In each row the first insert succeeds and the second statement fails: NOT NULL, a missing table,
// a missing column or bad syntax. errorPart is text the error must contain.
void TestDatabase::transactionIsAllOrNothing_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("null into NOT NULL") << QStringLiteral(R"(INSERT INTO "名单" ("名称") VALUES (?))")
                                        << QVariantList{QVariant()} << QStringLiteral("NOT NULL");
    QTest::newRow("missing table") << QStringLiteral(R"(INSERT INTO "没有的表" ("名称") VALUES (?))")
                                   << QVariantList{QStringLiteral("乙")} << QStringLiteral("没有的表");
    QTest::newRow("missing column") << QStringLiteral(R"(UPDATE "名单" SET "语文" = ?)")
                                    << QVariantList{1} << QStringLiteral("语文");
    QTest::newRow("syntax") << QStringLiteral("INSRT INTO \"名单\" VALUES (1)") << QVariantList{} << QStringLiteral("syntax");
}

void TestDatabase::transactionIsAllOrNothing()
{
    QFETCH(QString, second);
    QFETCH(QVariantList, params);
    QFETCH(QString, errorPart);
    Connection c(m_dbPath);
    const bool done = c.transaction([&] {
        return c.exec(QStringLiteral(R"(INSERT INTO "名单" ("名称") VALUES (?))"), {QStringLiteral("甲")}) &&
               c.exec(second, params);
    });
    QVERIFY(!done);
    // Every such failure is reported as kErrSql, with the engine's detail kept in the text.
    QCOMPARE(c.error().number, kErrSql);
    QVERIFY2(c.error().text.contains(errorPart), qPrintable(c.error().text));
    // The successful first insert was rolled back as well, seen both on c and on a second
    // connection.
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT count(*) FROM "名单")")).toInt(), 0);
    Connection other(m_dbPath);
    QCOMPARE(other.scalar(QStringLiteral(R"(SELECT count(*) FROM "名单")")).toInt(), 0);

    // The connection is usable afterwards (no transaction left open).
    QVERIFY(c.transaction([&] {
        return c.exec(QStringLiteral(R"(INSERT INTO "名单" ("名称") VALUES ('丁'))"));
    }));
    QCOMPARE(other.scalar(QStringLiteral(R"(SELECT count(*) FROM "名单")")).toInt(), 1);
}

void TestDatabase::transactionBodyRefusal()
{
    // The body refuses on a rule of its own: nothing is written and the failure is reported.
    Connection c(m_dbPath);
    QVERIFY(!c.transaction([&] {
        // The insert succeeds, but the body returns false, so it is rolled back and an error is
        // still set.
        c.exec(QStringLiteral(R"(INSERT INTO "名单" ("名称") VALUES ('甲'))"));
        return false;
    }));
    QVERIFY(c.error().isSet());
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT count(*) FROM "名单")")).toInt(), 0);

    // fail sets the error and returns false, so the body can return it directly.
    QVERIFY(!c.transaction([&] { return c.fail(kErrSql, QStringLiteral("分数超过满分")); }));
    QCOMPARE(c.error().text, QStringLiteral("分数超过满分"));
}

void TestDatabase::readsTogetherSeeOneState()
{
    // Another user's save waits until the reads are over: they all see one state.
    using tessaly::test::BusyTimeoutScope;
    // Zero default wait for every connection opened in this scope, so the writer is refused at
    // once instead of waiting 5 s.
    BusyTimeoutScope noWait(0);
    Connection reader(m_dbPath);
    Connection writer(m_dbPath);
    const QString count = QStringLiteral(R"(SELECT count(*) FROM "名单")");
    const QString insert = QStringLiteral(R"(INSERT INTO "名单" ("名称") VALUES ('乙'))");
    QVariantList seen;
    bool written = true;
    QVERIFY(reader.readTogether([&] {
        seen << reader.scalar(count);
        // The writer's insert comes between the two reads. It must be refused, so both reads see
        // the same count.
        written = writer.exec(insert);
        seen << reader.scalar(count);
        return true;
    }));
    QVERIFY(!written);
    QCOMPARE(writer.error().number, kErrLocked);
    QCOMPARE(seen, (QVariantList{0, 0}));
    // Over, the lock is gone; inside a transaction the reads are the transaction's.
    QVERIFY(writer.exec(insert));
    QVERIFY(writer.transaction([&] {
        // Inside writer's own transaction, readTogether reads within it and sees the row committed
        // just before.
        return writer.readTogether([&] { return writer.scalar(count).toInt() == 1; }) && writer.exec(insert);
    }));
    // A body that returns false makes readTogether return false.
    QVERIFY(!reader.readTogether([] { return false; }));
    // 2 rows: the insert after the first readTogether and the one in the transaction.
    QCOMPARE(reader.scalar(count).toInt(), 2);
}

// Connections wait 5 s for another user's lock unless the default was changed;
// a connection opened before the change keeps its own.
void TestDatabase::busyTimeoutDefault()
{
    Connection before(m_dbPath);
    QCOMPARE(before.scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);
    // setDefaultBusyTimeout returns the previous default and affects only connections opened after
    // it.
    const int old = setDefaultBusyTimeout(40);
    QCOMPARE(old, 5000);
    Connection after(m_dbPath);
    // Restored before any comparison that could fail, since a failed QCOMPARE returns early and
    // would leave 40 ms for later tests.
    setDefaultBusyTimeout(old);
    QCOMPARE(after.scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 40);
    QCOMPARE(before.scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);
    QCOMPARE(Connection(m_dbPath).scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);
}

// A test that lowers the default for itself hands the next one the usual wait,
// through nested scopes too.
void TestDatabase::busyTimeoutScopeRestores()
{
    {
        const tessaly::test::BusyTimeoutScope outer(50);
        QCOMPARE(Connection(m_dbPath).scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 50);
        {
            // Nested scopes restore in reverse order: 0 inside, 50 once the inner scope ends, 5000
            // after the outer one.
            const tessaly::test::BusyTimeoutScope inner(0);
            QCOMPARE(defaultBusyTimeout(), 0);
        }
        QCOMPARE(defaultBusyTimeout(), 50);
    }
    QCOMPARE(defaultBusyTimeout(), 5000);
    QCOMPARE(Connection(m_dbPath).scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);
}

void TestDatabase::lockedDatabaseIsAnError()
{
    Connection writer(m_dbPath);
    Connection other(m_dbPath);
    QVERIFY(writer.ok() && other.ok());
    // The refused writes below fail after 50 ms instead of the 5 s default.
    other.setBusyTimeout(50);

    bool plainWrite = true;
    bool txWrite = true;
    bool bodyRan = false;
    Error plainError, txError;
    // All of other's writes run inside writer's open transaction, while writer's uncommitted
    // insert holds the write lock.
    QVERIFY(writer.transaction([&] {
        if (!writer.exec(QStringLiteral(R"(INSERT INTO "名单" ("名称") VALUES ('写入者'))")))
            return false;
        plainWrite = other.exec(QStringLiteral(R"(INSERT INTO "名单" ("名称") VALUES ('他人'))"));
        plainError = other.error();
        // other's transaction must fail on the lock before its body runs, which bodyRan records.
        txWrite = other.transaction([&] {
            bodyRan = true;
            return other.exec(QStringLiteral(R"(INSERT INTO "名单" ("名称") VALUES ('他人2'))"));
        });
        txError = other.error();
        return true;
    }));
    QVERIFY(!plainWrite);
    QCOMPARE(plainError.number, kErrLocked);
    QVERIFY(!txWrite);
    QCOMPARE(txError.number, kErrLocked);
    QVERIFY(!bodyRan);   // the write lock is taken before any work is done
    // Read after writer committed: only writer's row exists.
    QCOMPARE(other.scalar(QStringLiteral(R"(SELECT group_concat("名称", ',') FROM "名单")")).toString(),
             QStringLiteral("写入者"));
    // Once the writer is done the other connection writes normally.
    QVERIFY(other.exec(QStringLiteral(R"(INSERT INTO "名单" ("名称") VALUES ('他人'))")));
}

// The code column is the engine's code as the Qt driver gives it, and only its low byte decides:
// 261 & 0xff = 5 (busy) and 266 & 0xff = 10 (I/O). A missing table counts as not a school database
// only for the school's own tables, with or without 'main.'. Words such as locked or busy inside a
// name never make a lock. With no code, the locked message alone gives kErrLocked.
void TestDatabase::translateByEngineCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("shown");   // a part of the text the user reads
    const QString busy = QStringLiteral("其他用户使用");
    QTest::newRow("busy") << QStringLiteral("5") << QStringLiteral("database is locked") << kErrLocked << busy;
    QTest::newRow("busy, extended code") << QStringLiteral("261") << QStringLiteral("database is locked") << kErrLocked << busy;
    QTest::newRow("locked table") << QStringLiteral("6") << QStringLiteral("database table is locked") << kErrLocked << busy;
    QTest::newRow("read-only") << QStringLiteral("8") << QStringLiteral("attempt to write a readonly database") << kErrSql
                               << QStringLiteral("只读");
    QTest::newRow("I/O error, extended code") << QStringLiteral("266") << QStringLiteral("disk I/O error") << kErrSql
                                              << QStringLiteral("网络连接中断");
    QTest::newRow("full") << QStringLiteral("13") << QStringLiteral("database or disk is full") << kErrSql
                          << QStringLiteral("磁盘已满");
    QTest::newRow("not a database") << QStringLiteral("26") << QStringLiteral("file is not a database") << kErrNotADatabase
                                    << QStringLiteral("不是数据库文件");
    QTest::newRow("corrupt") << QStringLiteral("11") << QStringLiteral("database disk image is malformed") << kErrNotADatabase
                             << QStringLiteral("已经损坏");
    QTest::newRow("cannot open") << QStringLiteral("14") << QStringLiteral("unable to open database file") << kErrPathNotFound
                                 << QStringLiteral("无法打开");
    QTest::newRow("school table missing") << QStringLiteral("1") << QStringLiteral("no such table: 教导处 Unable to execute statement")
                                          << kErrNotSchoolDatabase << QStringLiteral("不是本程序的数据库");
    QTest::newRow("school table missing, schema name") << QStringLiteral("1") << QStringLiteral("no such table: main.高中")
                                                       << kErrNotSchoolDatabase << QStringLiteral("不是本程序的数据库");
    QTest::newRow("other table missing") << QStringLiteral("1") << QStringLiteral("no such table: 教导处备份")
                                         << kErrSql << QStringLiteral("教导处备份");
    QTest::newRow("error naming a lock") << QStringLiteral("1") << QStringLiteral("no such table: locked") << kErrSql
                                         << QStringLiteral("locked");
    QTest::newRow("error naming busy") << QStringLiteral("1") << QStringLiteral("no such column: busy") << kErrSql
                                       << QStringLiteral("busy");
    QTest::newRow("constraint") << QStringLiteral("19") << QStringLiteral("NOT NULL constraint failed") << kErrSql
                                << QStringLiteral("NOT NULL");
    QTest::newRow("no code, locked text") << QString() << QStringLiteral("database is locked") << kErrLocked << busy;
}

void TestDatabase::translateByEngineCode()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(int, number);
    QFETCH(QString, shown);
    // A StatementError carrying the text and the native code, as a failed statement would report
    // them.
    const Error e = translate(QSqlError(QString(), text, QSqlError::StatementError, code));
    QCOMPARE(e.number, number);
    QVERIFY2(e.text.contains(shown), qPrintable(e.text));
}

// Each row provokes a real failure in the engine; number and shown are what the user must get for
// it.
void TestDatabase::engineFailuresInChinese_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("shown");
    QTest::newRow("read while another holds the write lock") << QStringLiteral("locked") << kErrLocked
                                                             << QStringLiteral("其他用户使用");
    QTest::newRow("write to a read-only database") << QStringLiteral("read-only") << kErrSql << QStringLiteral("只读");
    QTest::newRow("database full") << QStringLiteral("full") << kErrSql << QStringLiteral("磁盘已满");
    QTest::newRow("file of garbage") << QStringLiteral("garbage") << kErrNotADatabase << QStringLiteral("不是数据库文件");
    QTest::newRow("truncated file") << QStringLiteral("truncated") << kErrNotADatabase << QStringLiteral("已经损坏");
    QTest::newRow("school table missing") << QStringLiteral("no school table") << kErrNotSchoolDatabase
                                          << QStringLiteral("不是本程序的数据库");
}

void TestDatabase::engineFailuresInChinese()
{
    QFETCH(QString, failure);
    QFETCH(int, number);
    QFETCH(QString, shown);
    const QString insert = QStringLiteral(R"(INSERT INTO "名单" ("名称") VALUES (?))");
    const QString read = QStringLiteral(R"(SELECT count(*), max(length("名称")) FROM "名单")");
    Error error;
    if (failure == QLatin1String("locked")) {
        Connection writer(m_dbPath);
        Connection reader(m_dbPath);
        QVERIFY(reader.setBusyTimeout(50));
        // In rollback-journal mode BEGIN EXCLUSIVE shuts out readers too, so the reader's SELECT
        // fails after its 50 ms wait.
        QVERIFY(writer.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(!reader.scalar(read).isValid());
        error = reader.error();
        writer.exec(QStringLiteral("ROLLBACK"));
    } else if (failure == QLatin1String("read-only")) {
        Connection c(m_dbPath);
        // query_only makes the engine refuse every write on this connection.
        QVERIFY(c.exec(QStringLiteral("PRAGMA query_only = 1")));
        QVERIFY(!c.exec(insert, {QStringLiteral("甲")}));
        error = c.error();
    } else if (failure == QLatin1String("full")) {
        Connection c(m_dbPath);
        const int pages = c.scalar(QStringLiteral("PRAGMA page_count")).toInt();
        // max_page_count is set to the current size, so the first insert that needs a new page
        // fails with 'full'.
        QVERIFY(c.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
        const bool written = c.transaction([&] {
            for (int i = 0; i < 200; ++i)
                if (!c.exec(insert, {QString(400, QChar(u'字'))}))
                    return false;
            return true;
        });
        QVERIFY(!written);
        error = c.error();
    } else if (failure == QLatin1String("garbage")) {
        QFile f(m_dbPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 64; ++i)
            f.write(QByteArray(1024, char(0x5a + i)));
        f.close();
        Connection c(m_dbPath);
        QVERIFY(!c.ok());
        error = c.error();
    } else if (failure == QLatin1String("truncated")) {
        {
            Connection c(m_dbPath);
            QVERIFY(c.transaction([&] {
                for (int i = 0; i < 400; ++i)
                    if (!c.exec(insert, {QString(300, QChar(u'字'))}))
                        return false;
                return true;
            }));
        }
        QFile f(m_dbPath);
        // Cutting the file in half removes pages the table still points to.
        QVERIFY(f.resize(f.size() / 2));
        // Found when the file is opened, or at the latest when its rows are read.
        Connection c(m_dbPath);
        QVERIFY(!c.ok() || !c.scalar(read).isValid());
        error = c.error();
    } else {
        Connection c(m_dbPath);
        // The file holds only 名单, so 教导处, one of the school's tables, is missing:
        // kErrNotSchoolDatabase.
        QVERIFY(!c.scalar(QStringLiteral(R"(SELECT count(*) FROM "教导处")")).isValid());
        error = c.error();
    }
    QCOMPARE(error.number, number);
    QVERIFY2(error.text.contains(shown), qPrintable(error.text));
    // For these failures the text has no Latin letter, so none of the engine's English message
    // reaches the user.
    QVERIFY2(!error.text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(error.text));
}

void TestDatabase::missingNamesAreErrors()
{
    Connection c(m_dbPath);
    QVERIFY(c.exec(QStringLiteral(R"(INSERT INTO "名单" ("名称") VALUES ('甲'))")));
    // A missing table whose name speaks of a lock is a statement error, not a lock.
    QVERIFY(!c.exec(QStringLiteral(R"(SELECT * FROM "locked")")));
    QCOMPARE(c.error().number, kErrSql);
    // A quoted column that does not exist is an error, not its own name as a value.
    QSqlQuery q = c.query(QStringLiteral(R"(SELECT "Z25S语文250915" FROM "名单")"));
    // SQLite can take a double-quoted name that matches no column as a string literal. Here the
    // query must fail instead, with the missing column named in the error.
    QVERIFY(!q.isActive());
    QCOMPARE(c.error().number, kErrSql);
    QVERIFY2(c.error().text.contains(QStringLiteral("Z25S语文250915")), qPrintable(c.error().text));
    // A column named "busy" is still a statement error, not a lock.
    QVERIFY(!c.scalar(QStringLiteral(R"(SELECT count(*) FROM "名单" WHERE "busy" = 'busy')")).isValid());
    QCOMPARE(c.error().number, kErrSql);
}

// Valid: any non-empty name of up to 64 characters, inner blanks allowed. Invalid: a leading blank
// of any kind, any quote or bracket (Chinese quotes too), a dot, '!', control characters including
// NUL, DEL and C1, or 65 characters.
void TestDatabase::identifiers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("chinese") << QStringLiteral("语文") << true;
    QTest::newRow("exam column") << QStringLiteral("Z25S语文250915") << true;
    QTest::newRow("quiz column") << QStringLiteral("单元语文241203") << true;
    QTest::newRow("register column") << QStringLiteral("学籍号") << true;
    QTest::newRow("ascii") << QStringLiteral("ID") << true;
    QTest::newRow("inner blank") << QStringLiteral("期中 语文") << true;
    QTest::newRow("digits and parentheses") << QStringLiteral("成绩(1)") << true;
    QTest::newRow("64 characters") << QString(64, QChar(u'分')) << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("leading blank") << QStringLiteral(" 语文") << false;
    QTest::newRow("leading ideographic blank") << QStringLiteral("\u3000语文") << false;
    QTest::newRow("leading tab") << QStringLiteral("\t语文") << false;
    QTest::newRow("double quote") << QStringLiteral("语\"文") << false;
    QTest::newRow("single quote") << QStringLiteral("语'文") << false;
    QTest::newRow("backtick") << QStringLiteral("语`文") << false;
    QTest::newRow("chinese quotes") << QStringLiteral("“语文”") << false;
    QTest::newRow("chinese single quotes") << QStringLiteral("‘语文’") << false;
    QTest::newRow("open bracket") << QStringLiteral("语[文") << false;
    QTest::newRow("close bracket") << QStringLiteral("语]文") << false;
    QTest::newRow("dot") << QStringLiteral("语.文") << false;
    QTest::newRow("exclamation mark") << QStringLiteral("语!文") << false;
    QTest::newRow("newline") << QStringLiteral("语\n文") << false;
    QTest::newRow("carriage return") << QStringLiteral("语文\r") << false;
    QTest::newRow("nul") << QString::fromUtf16(u"语\u0000文", 3) << false;
    QTest::newRow("delete") << QStringLiteral("语\x7f文") << false;
    QTest::newRow("C1 control") << QStringLiteral("语\u0085文") << false;
    QTest::newRow("65 characters") << QString(65, QChar(u'分')) << false;
}

void TestDatabase::identifiers()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(isValidIdentifier(name), valid);
    // A valid name is wrapped in double quotes as it stands. An invalid one gives an empty string,
    // so a refused name never reaches SQL.
    QCOMPARE(quoteIdentifier(name), valid ? QLatin1Char('"') + name + QLatin1Char('"') : QString());
    if (!valid)
        return;
    // A valid name works as a column once quoted.
    Connection c(m_dbPath);
    QVERIFY2(addColumn(c, QStringLiteral("名单"), name, ColumnType::Text), qPrintable(c.error().text));
    QVERIFY(c.exec(QStringLiteral(R"(INSERT INTO "名单" ("名称", %1) VALUES ('甲', ?))").arg(quoteIdentifier(name)),
                   {QStringLiteral("值")}));
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT %1 FROM "名单")").arg(quoteIdentifier(name))).toString(),
             QStringLiteral("值"));
}

void TestDatabase::tableColumnsInStoredOrder()
{
    Connection c(m_dbPath);
    QVERIFY(c.exec(QStringLiteral(R"(CREATE TABLE "小学" ("ID" INTEGER PRIMARY KEY, "学籍号" TEXT, "姓名" TEXT, "性别" TEXT, "备注" TEXT, "住宿" INTEGER))")));
    const QStringList expected{QStringLiteral("ID"), QStringLiteral("学籍号"), QStringLiteral("姓名"),
                               QStringLiteral("性别"), QStringLiteral("备注"), QStringLiteral("住宿")};
    QCOMPARE(tableColumns(c, QStringLiteral("小学")), expected);
    QCOMPARE(tableColumns(c, QStringLiteral("名单")), (QStringList{QStringLiteral("名称"), QStringLiteral("分数")}));
    QVERIFY(tableColumns(c, QStringLiteral("没有的表")).isEmpty());
    // A name that would break out of the quoting gives no columns, rather than those of 小学.
    QVERIFY(tableColumns(c, QStringLiteral("小学\"; DROP TABLE \"名单")).isEmpty());
    QVERIFY(tableExists(c, QStringLiteral("名单")));

    // The columns are those of the table as it is now: in this file, changed on
    // another connection, dropped and made again.
    QTemporaryDir dir;
    const QString otherPath = dir.filePath(QStringLiteral("other.mdb"));
    QVERIFY(QFile::copy(m_dbPath, otherPath));
    Connection other(otherPath);
    // The copy is another file, so this change must not reach c's listing.
    QVERIFY(other.exec(QStringLiteral(R"(ALTER TABLE "小学" ADD COLUMN "C一单元语文251001" REAL)")));
    QCOMPARE(tableColumns(other, QStringLiteral("小学")), QStringList(expected) << QStringLiteral("C一单元语文251001"));
    QCOMPARE(tableColumns(c, QStringLiteral("小学")), expected);
    Connection second(m_dbPath);
    QVERIFY(second.exec(QStringLiteral(R"(ALTER TABLE "小学" RENAME COLUMN "备注" TO "说明")")));
    QVERIFY(second.exec(QStringLiteral(R"(ALTER TABLE "小学" DROP COLUMN "住宿")")));
    // Changed on a second connection to c's file: c lists the renamed column at once and no longer
    // lists the dropped one.
    QCOMPARE(tableColumns(c, QStringLiteral("小学")), expected.mid(0, 4) << QStringLiteral("说明"));
    QVERIFY(second.exec(QStringLiteral(R"(DROP TABLE "小学")")));
    QVERIFY(tableColumns(c, QStringLiteral("小学")).isEmpty());
    QVERIFY(second.exec(QStringLiteral(R"(CREATE TABLE "小学" ("ID" INTEGER PRIMARY KEY, "学籍号" TEXT))")));
    QCOMPARE(tableColumns(c, QStringLiteral("小学")), expected.mid(0, 2));
    // The copy keeps its own added column through all of this.
    QCOMPARE(tableColumns(other, QStringLiteral("小学")), QStringList(expected) << QStringLiteral("C一单元语文251001"));
}

void TestDatabase::addColumnAppends()
{
    Connection c(m_dbPath);
    QVERIFY(c.exec(QStringLiteral(R"(INSERT INTO "名单" ("名称") VALUES ('甲'))")));
    QVERIFY2(addColumn(c, QStringLiteral("名单"), QStringLiteral("Z25S语文250915"), ColumnType::Real),
             qPrintable(c.error().text));
    QVERIFY2(addColumn(c, QStringLiteral("名单"), QStringLiteral("操行评定"), ColumnType::Text),
             qPrintable(c.error().text));
    const QStringList added{QStringLiteral("名称"), QStringLiteral("分数"), QStringLiteral("Z25S语文250915"),
                            QStringLiteral("操行评定")};
    QCOMPARE(tableColumns(c, QStringLiteral("名单")), added);
    // The three-argument form names the schema, main, first.
    QCOMPARE(tableColumns(c, QStringLiteral("main"), QStringLiteral("名单")), added);   // as the engine lists them
    // A column added in a transaction that rolls back is not listed afterwards,
    // on this connection or another.
    QVERIFY(!c.transaction([&] {
        // && false forces a rollback after the column was added.
        return addColumn(c, QStringLiteral("名单"), QStringLiteral("C测验语文251010"), ColumnType::Real) && false;
    }));
    QCOMPARE(tableColumns(c, QStringLiteral("名单")), added);
    Connection other(m_dbPath);
    QCOMPARE(tableColumns(other, QStringLiteral("名单")), added);
    // Existing rows have no value in the new columns.
    QVERIFY(c.scalar(QStringLiteral(R"(SELECT "Z25S语文250915" FROM "名单")")).isNull());
    // A REAL column stores numbers as numbers, a TEXT column keeps the text as typed.
    QVERIFY(c.exec(QStringLiteral(R"(UPDATE "名单" SET "Z25S语文250915" = ?, "操行评定" = ?)"),
                   {QStringLiteral("85.5"), 90}));
    // By type affinity the REAL column stored the numeric text '85.5' as a number, so the > 85
    // comparison below is numeric. The TEXT column turned 90 into text.
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT typeof("Z25S语文250915") FROM "名单")")).toString(), QStringLiteral("real"));
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT typeof("操行评定") FROM "名单")")).toString(), QStringLiteral("text"));
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "Z25S语文250915" FROM "名单" WHERE "Z25S语文250915" > 85)")).toDouble(), 85.5);
}

// named is the name the error must mention: the column for a clash or a bad name, the table for an
// unknown or invalid table. 'id' clashes with the 'ID' added first, because SQLite compares column
// names without regard to ASCII case.
void TestDatabase::addColumnRefuses_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("named");   // the name the error text mentions
    QTest::newRow("existing column") << QStringLiteral("名单") << QStringLiteral("分数") << QStringLiteral("分数");
    QTest::newRow("existing column, other case") << QStringLiteral("名单") << QStringLiteral("id") << QStringLiteral("id");
    QTest::newRow("dot in name") << QStringLiteral("名单") << QStringLiteral("语.文") << QStringLiteral("语.文");
    QTest::newRow("quote in name") << QStringLiteral("名单") << QStringLiteral("语\"文") << QStringLiteral("语\"文");
    QTest::newRow("empty name") << QStringLiteral("名单") << QString() << QString();
    QTest::newRow("unknown table") << QStringLiteral("没有的表") << QStringLiteral("语文") << QStringLiteral("没有的表");
    QTest::newRow("invalid table") << QStringLiteral("名[单") << QStringLiteral("语文") << QStringLiteral("名[单");
}

void TestDatabase::addColumnRefuses()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, named);
    Connection c(m_dbPath);
    // The column the 'other case' row clashes with.
    QVERIFY(c.exec(QStringLiteral(R"(ALTER TABLE "名单" ADD COLUMN "ID" INTEGER)")));
    const QStringList before = tableColumns(c, QStringLiteral("名单"));
    QVERIFY(!addColumn(c, table, column, ColumnType::Real));
    QCOMPARE(c.error().number, kErrSql);
    QVERIFY2(c.error().text.contains(named), qPrintable(c.error().text));
    // A refusal leaves the columns exactly as they were.
    QCOMPARE(tableColumns(c, QStringLiteral("名单")), before);
}

void TestDatabase::addColumnStopsAtTheColumnLimit()
{
    Connection c(m_dbPath);
    const int limit = columnLimit(c);
    // 2000 is SQLite's default column limit.
    QCOMPARE(limit, 2000);
    QStringList columns;
    // limit − 1 columns, so exactly one more fits.
    for (int i = 0; i < limit - 1; ++i)
        columns << QStringLiteral("\"c%1\" REAL").arg(i);
    QVERIFY(c.exec(QStringLiteral(R"(CREATE TABLE "满表" (%1))").arg(columns.join(QLatin1Char(',')))));
    // The last column the table can hold is added; the one past it is refused
    // before anything is written, in our own words.
    QVERIFY2(addColumn(c, QStringLiteral("满表"), QStringLiteral("最后"), ColumnType::Real), qPrintable(c.error().text));
    QCOMPARE(tableColumns(c, QStringLiteral("满表")).size(), limit);
    QVERIFY(!addColumn(c, QStringLiteral("满表"), QStringLiteral("多余"), ColumnType::Real));
    QCOMPARE(c.error().number, kErrSql);
    QVERIFY2(c.error().text.contains(QStringLiteral("上限")), qPrintable(c.error().text));
    QCOMPARE(tableColumns(c, QStringLiteral("满表")).size(), limit);
    // The table is still usable after the refusal, and its last column can be written.
    QVERIFY(c.exec(QStringLiteral(R"(INSERT INTO "满表" ("最后") VALUES (1))")));
}

void TestDatabase::moveKeepsTheConnection()
{
    Connection a(m_dbPath);
    QVERIFY(a.exec(QStringLiteral(R"(INSERT INTO "名单" ("名称") VALUES ('甲'))")));
    Connection b(std::move(a));
    // A moved-from Connection is not ok. The target keeps the path, the last insert id and the
    // open file.
    QVERIFY(!a.ok());
    QVERIFY(b.ok());
    QCOMPARE(b.path(), m_dbPath);
    QCOMPARE(b.lastInsertId().toInt(), 1);
    QCOMPARE(b.scalar(QStringLiteral(R"(SELECT count(*) FROM "名单")")).toInt(), 1);
    Connection d;
    // Move assignment into a default-constructed Connection works the same way.
    d = std::move(b);
    QVERIFY(!b.ok());
    QCOMPARE(d.scalar(QStringLiteral(R"(SELECT "名称" FROM "名单")")).toString(), QStringLiteral("甲"));
}

void TestDatabase::knowsWhenTheFileIsReplaced()
{
    Connection c(m_dbPath);
    QVERIFY(c.isCurrentFile());
    const QString copy = m_dir.filePath(QStringLiteral("copy.mdb"));
    QFile::remove(copy);
    QVERIFY(QFile::copy(m_dbPath, copy));
    QVERIFY(c.isCurrentFile());   // a copy elsewhere changes nothing
    QVERIFY(QFile::remove(m_dbPath));
    // Once the file is removed, the name no longer leads to the file the connection has open.
    QVERIFY(!c.isCurrentFile());
    QVERIFY(QFile::copy(copy, m_dbPath));
    QVERIFY(!c.isCurrentFile());   // same name, another file
    // Reopening by name binds to the new file; a closed connection has no current file at all.
    QVERIFY(c.open(m_dbPath));
    QVERIFY(c.isCurrentFile());
    c.close();
    QVERIFY(!c.isCurrentFile());
}

void TestDatabase::idleConnectionsServeTheSameFileOnly()
{
    const QString other = m_dir.filePath(QStringLiteral("other.mdb"));
    QFile::remove(other);
    QVERIFY(makeDatabase(other));
    IdleConnections idle;
    Connection c(m_dbPath);
    // The Qt connection name shows which Connection is handed back.
    const QString name = c.handle().connectionName();
    idle.keep(std::move(c));
    QVERIFY(!c.ok());
    QCOMPARE(idle.size(), 1);
    // take for a file with no kept connection returns one that is not ok and leaves the pool
    // unchanged.
    QVERIFY(!idle.take(other).ok());   // another file: the kept one stays
    QCOMPARE(idle.size(), 1);
    Connection again = idle.take(m_dbPath);
    QVERIFY(again.ok());
    QCOMPARE(again.handle().connectionName(), name);
    QCOMPARE(again.path(), m_dbPath);
    QCOMPARE(idle.size(), 0);

    // Beyond the limit the one kept longest is closed.
    std::vector<QString> names;
    // One more than the pool holds. The first one kept is closed and its Qt connection removed,
    // and take then hands back the longest-kept of those left, the second.
    for (int i = 0; i < kIdleConnectionsKept + 1; ++i) {
        Connection k(m_dbPath);
        names.push_back(k.handle().connectionName());
        idle.keep(std::move(k));
    }
    QCOMPARE(idle.size(), kIdleConnectionsKept);
    QVERIFY(!QSqlDatabase::contains(names.front()));
    QCOMPARE(idle.take(m_dbPath).handle().connectionName(), names[1]);

    // A file replaced under its name is opened anew, never read through the old one.
    const QString copy = m_dir.filePath(QStringLiteral("copy.mdb"));
    QFile::remove(copy);
    QVERIFY(QFile::copy(m_dbPath, copy));
    QVERIFY(QFile::remove(m_dbPath));
    QVERIFY(QFile::rename(copy, m_dbPath));
    // After the rename the kept connection still points at the old file, so take drops it and
    // returns one that is not ok.
    QVERIFY(!idle.take(m_dbPath).ok());
    QCOMPARE(idle.size(), 0);

    // Read-only connections, and any after stopKeeping(), are closed.
    idle.keep(Connection(m_dbPath, Connection::Access::ReadOnly));
    QCOMPARE(idle.size(), 0);
    idle.stopKeeping();
    idle.keep(Connection(m_dbPath));
    QCOMPARE(idle.size(), 0);
}

void TestDatabase::idleConnectionsHoldNoLock()
{
    // A connection in a transaction or part-way through a read would lock other
    // users out while kept: it is closed instead.
    IdleConnections idle;
    QVERIFY(Connection(m_dbPath).exec(QStringLiteral(R"(INSERT INTO "名单" VALUES ('甲', 1), ('乙', 2))")));
    {
        Connection reading(m_dbPath);
        // A query stepped once and not finished still holds a read lock.
        QSqlQuery q = reading.query(QStringLiteral(R"(SELECT "名称" FROM "名单")"));
        QVERIFY(q.next());
        idle.keep(std::move(reading));
        QCOMPARE(idle.size(), 0);
    }
    Connection writing(m_dbPath);
    // BEGIN IMMEDIATE takes the write lock at once.
    QVERIFY(writing.exec(QStringLiteral("BEGIN IMMEDIATE")));
    idle.keep(std::move(writing));
    QCOMPARE(idle.size(), 0);
    Connection other(m_dbPath);
    QVERIFY(other.exec(QStringLiteral(R"(DELETE FROM "名单")")));   // no lock left behind

    Connection done(m_dbPath);
    QCOMPARE(done.scalar(QStringLiteral(R"(SELECT count(*) FROM "名单")")).toInt(), 0);
    idle.keep(std::move(done));
    QCOMPARE(idle.size(), 1);
    // The connection kept after a finished read leaves other free to write.
    QVERIFY(other.exec(QStringLiteral(R"(INSERT INTO "名单" VALUES ('丙', 3))")));
}

void TestDatabase::idleConnectionsStartAsNew()
{
    IdleConnections idle;
    // The busy timeout of the moment, and no error of the last window.
    Connection c(m_dbPath);
    // Leaves an error set on c before it is kept.
    QVERIFY(!c.exec(QStringLiteral(R"(SELECT "没有" FROM "名单")")));
    QVERIFY(c.error().isSet());
    idle.keep(std::move(c));
    {
        const tessaly::test::BusyTimeoutScope shorter(40);
        // Taken under a 40 ms default: take applies the current default and clears the old error.
        // The 5000 after the scope shows it does so on every take.
        Connection taken = idle.take(m_dbPath);
        QVERIFY(taken.ok());
        QVERIFY(!taken.error().isSet());
        QCOMPARE(taken.scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 40);
        idle.keep(std::move(taken));
    }
    QCOMPARE(idle.take(m_dbPath).scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);

    // Changes are queued exactly as a new connection would queue them.
    using tessaly::test::TestSchool;
    TestSchool school;
    school.closeDb();
    // Kept before setChangeQueueFile named this file, so it was not opened as a recording
    // connection and take refuses it.
    idle.keep(Connection(school.dbPath()));
    QCOMPARE(idle.size(), 1);
    setChangeQueueFile(school.dbPath());
    const auto stop = qScopeGuard([] { setChangeQueueFile(QString()); });
    QVERIFY(!idle.take(school.dbPath()).ok());   // kept before the file was the queue's
    Connection recording(school.dbPath());
    QVERIFY(recording.recordsChanges());
    idle.keep(std::move(recording));
    Connection taken = idle.take(school.dbPath());
    QVERIFY(taken.ok());
    QVERIFY(taken.recordsChanges());
    taken.stopRecordingChanges();
    idle.keep(std::move(taken));
    QVERIFY(!idle.take(school.dbPath()).ok());   // it no longer queues as a new one would

    // One that only read, kept and taken, has no trigger yet; its first change
    // is queued as a new one's would be.
    Connection reader(school.dbPath());
    QVERIFY(reader.recordsChanges());
    QCOMPARE(queueTriggers(reader), 0);
    idle.keep(std::move(reader));
    Connection first = idle.take(school.dbPath());
    QVERIFY(first.ok());
    QVERIFY(first.recordsChanges());
    QCOMPARE(queueTriggers(first), 0);
    // Counted before the first change, so the queue's growth can be seen.
    const QVariant queuedBefore = first.scalar(QStringLiteral(R"(SELECT count(*) FROM "上传表")"));
    QVERIFY(first.exec(QStringLiteral(R"(INSERT INTO "教导处" ("类别", "名称") VALUES ('年级组名', '初一年级组'))")));
    QVERIFY(first.scalar(QStringLiteral(R"(SELECT count(*) FROM "上传表")")).toInt() > queuedBefore.toInt());
    QVERIFY(queueTriggers(first) > 0);
}

void TestDatabase::firstChangeSetsUpTheQueue()
{
    // The queue's triggers wait for a connection's first change, and no change
    // gets past them unqueued: a transaction sets them up before it begins; in
    // one begun otherwise the change is refused and nothing is written.
    using tessaly::test::TestSchool;
    TestSchool school;
    school.closeDb();
    setChangeQueueFile(school.dbPath());
    const auto stop = qScopeGuard([] { setChangeQueueFile(QString()); });
    const QString insert = QStringLiteral(R"(INSERT INTO "教导处" ("类别", "名称") VALUES ('年级组名', ?))");
    const QString queued = QStringLiteral(R"(SELECT count(*) FROM "上传表" WHERE "表名" = '教导处')");
    const QString named = QStringLiteral(R"(SELECT count(*) FROM "教导处" WHERE "名称" = ?)");

    // The first change comes through transaction(), which sets the triggers up before it begins,
    // so one row is queued.
    Connection saving(school.dbPath());
    QCOMPARE(queueTriggers(saving), 0);
    QVERIFY2(saving.transaction([&] { return saving.exec(insert, {QStringLiteral("初一年级组")}); }),
             qPrintable(saving.error().text));
    QCOMPARE(saving.scalar(queued).toInt(), 1);

    Connection raw(school.dbPath());
    // The transaction was begun with a plain BEGIN. The insert is refused, with a message naming
    // the upload queue.
    QVERIFY(raw.exec(QStringLiteral("BEGIN")));
    QVERIFY(!raw.exec(insert, {QStringLiteral("初二年级组")}));
    QVERIFY2(raw.error().text.contains(QStringLiteral("上传队列")), qPrintable(raw.error().text));
    // A save begun inside it sets up no trigger its rollback would take away.
    QVERIFY(!raw.transaction([&] { return raw.exec(insert, {QStringLiteral("初二年级组")}); }));
    QVERIFY(raw.exec(QStringLiteral("ROLLBACK")));
    QCOMPARE(raw.scalar(named, {QStringLiteral("初二年级组")}).toInt(), 0);
    QCOMPARE(raw.scalar(queued).toInt(), 1);
    QCOMPARE(queueTriggers(raw), 0);
    // Outside a transaction the same change is queued and written.
    QSqlQuery inserted = raw.query(insert + QStringLiteral(R"( RETURNING "ID")"), {QStringLiteral("初二年级组")});
    QVERIFY2(inserted.next(), qPrintable(raw.error().text));
    // The RETURNING insert is a query whose row must be stepped. finish releases it before the
    // counts are read.
    inserted.finish();
    QCOMPARE(raw.scalar(named, {QStringLiteral("初二年级组")}).toInt(), 1);
    QCOMPARE(raw.scalar(queued).toInt(), 2);

    // One that stops recording before its first change writes without queueing.
    Connection unqueued(school.dbPath());
    // Stopped before any change, so no trigger is made and the queue stays at 2.
    unqueued.stopRecordingChanges();
    QVERIFY(!unqueued.recordsChanges());
    QVERIFY(unqueued.exec(insert, {QStringLiteral("初三年级组")}));
    QCOMPARE(unqueued.scalar(queued).toInt(), 2);
    QCOMPARE(queueTriggers(unqueued), 0);
}

void TestDatabase::readOnlyConnectionRecordsNothing()
{
    // A read-only connection on the queue's file reads it, takes no change and so
    // sets up no recording; a read-write one on the same file records.
    using tessaly::test::TestSchool;
    TestSchool school;
    school.addStudent(QStringLiteral("初中"), QStringLiteral("20250101"), QStringLiteral("甲"));
    school.closeDb();
    setChangeQueueFile(school.dbPath());
    const auto stop = qScopeGuard([] { setChangeQueueFile(QString()); });
    Connection reader(school.dbPath(), Connection::Access::ReadOnly);
    QVERIFY(reader.ok());
    QVERIFY(!reader.recordsChanges());
    QCOMPARE(reader.scalar(QStringLiteral(R"(SELECT count(*) FROM "初中")")).toInt(), 1);
    // The read-only connection refuses writes.
    QVERIFY(!reader.exec(QStringLiteral(R"(DELETE FROM "初中")")));
    Error error;
    // The school check needs only reads, so it passes on the read-only connection.
    QVERIFY(isSchoolDatabase(reader, error));
    Connection writer(school.dbPath());
    QVERIFY(writer.recordsChanges());
    QCOMPARE(writer.scalar(QStringLiteral(R"(SELECT count(*) FROM "初中")")).toInt(), 1);
    // A missing file is no more created read-only than read-write.
    const QString missing = QFileInfo(school.dbPath()).dir().filePath(QStringLiteral("none.mdb"));
    Connection none(missing, Connection::Access::ReadOnly);
    QVERIFY(!none.ok());
    QCOMPARE(none.error().number, kErrPathNotFound);
    QVERIFY(!QFile::exists(missing));
}

void TestDatabase::fileMadeWritableTakesTheNextSave()
{
    // The engine opens a write-protected file read-only even for a read-write
    // connection. Once the file may be written again, the next save on that
    // connection writes it, with its change queued and the busy timeout kept.
    using tessaly::test::TestSchool;
    TestSchool school;
    school.closeDb();
    setChangeQueueFile(school.dbPath());
    const auto stop = qScopeGuard([] { setChangeQueueFile(QString()); });
    const QByteArray file = QFile::encodeName(school.dbPath());
    // The folder belongs to nobody as well, so the engine can make its journal there once the file
    // may be written.
    OrdinaryUser user({school.folder(), school.dbPath()});
    QVERIFY(user.ok());
    // 0444: read-only for everyone, the test's own user included.
    QVERIFY(::chmod(file.constData(), 0444) == 0);
    const QString insert = QStringLiteral(R"(INSERT INTO "教导处" ("类别","名称") VALUES ('年级组名', ?))");

    Connection c(school.dbPath());
    QVERIFY(c.ok());
    QVERIFY(c.recordsChanges());
    QVERIFY(c.setBusyTimeout(1234));
    // The save fails with a read-only message.
    QVERIFY(!c.transaction([&] { return c.exec(insert, {QStringLiteral("初一年级组")}); }));
    QVERIFY2(c.error().text.contains(QStringLiteral("只读")), qPrintable(c.error().text));

    QVERIFY(::chmod(file.constData(), 0644) == 0);
    // The same Connection after chmod 0644: the save succeeds, keeps the busy timeout set before
    // and still records.
    QVERIFY2(c.transaction([&] { return c.exec(insert, {QStringLiteral("初二年级组")}); }),
             qPrintable(c.error().text));
    QCOMPARE(c.scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 1234);
    QVERIFY(c.recordsChanges());
    Connection reader(school.dbPath(), Connection::Access::ReadOnly);
    QCOMPARE(reader.scalar(QStringLiteral(R"(SELECT group_concat("名称") FROM "教导处" WHERE "类别"='年级组名')"))
                 .toString(),
             QStringLiteral("初二年级组"));
    // Only the second save reached the file and the queue, which holds one 教导处 row.
    QCOMPARE(reader.scalar(QStringLiteral(R"(SELECT count(*) FROM "上传表" WHERE "表名"='教导处')")).toInt(), 1);
}

void TestDatabase::queueUpgradeIsAllOrNothing()
{
    // A queue of an older file whose index cannot be made (its name taken): the
    // opening fails and the queue keeps its columns as they were, for a later try.
    using tessaly::test::TestSchool;
    TestSchool school;
    QVERIFY(school.db().exec(QStringLiteral(R"(DROP TABLE "上传表")")));
    // The queue table in its old form, with only its first two columns.
    QVERIFY(school.db().exec(QStringLiteral(R"(CREATE TABLE "上传表" ("表名" TEXT, "ID" INTEGER))")));
    // A table already holds the name the upgrade's index would take, so making the index fails.
    QVERIFY(school.db().exec(QStringLiteral(R"(CREATE TABLE "上传表 表名 ID" ("x" TEXT))")));
    school.closeDb();
    setChangeQueueFile(school.dbPath());
    const auto stop = qScopeGuard([] { setChangeQueueFile(QString()); });
    Connection c(school.dbPath());
    // The read-write open fails. The read-only one below records nothing, so it opens and shows
    // the queue's columns unchanged.
    QVERIFY(!c.ok());
    Connection reader(school.dbPath(), Connection::Access::ReadOnly);
    QCOMPARE(tableColumns(reader, QStringLiteral("上传表")), (QStringList{QStringLiteral("表名"), QStringLiteral("ID")}));
}

// Rows cover a file with the current queue, one whose queue lacks its later columns, and one
// missing a table the queue watches; each must queue the same rows.
void TestDatabase::changeQueueRecordsEachRowOnce_data()
{
    QTest::addColumn<bool>("queueOfOldFile");   // 上传表 as made before its 新增 and 标记 columns
    QTest::addColumn<QString>("dropped");       // a queued table the file lacks
    QTest::newRow("new file") << false << QString();
    QTest::newRow("file made before the queue's columns") << true << QString();
    QTest::newRow("file without a queued table") << false << QStringLiteral("高中考试结果");
}

void TestDatabase::changeQueueRecordsEachRowOnce()
{
    QFETCH(bool, queueOfOldFile);
    QFETCH(QString, dropped);
    using tessaly::test::TestSchool;
    const QString table = QStringLiteral("初中");
    TestSchool school;
    TestSchool other;
    const int kept = school.addStudent(table, QStringLiteral("20250101"), QStringLiteral("甲"));
    const int gone = school.addStudent(table, QStringLiteral("20250102"), QStringLiteral("乙"));
    if (queueOfOldFile) {
        QVERIFY(school.db().exec(QStringLiteral(R"(DROP TABLE "上传表")")));
        QVERIFY(school.db().exec(QStringLiteral(R"(CREATE TABLE "上传表" ("表名" TEXT, "ID" INTEGER))")));
    }
    if (!dropped.isEmpty())
        QVERIFY(school.db().exec(QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(dropped))));
    school.closeDb();
    // Reads the queue on a new connection each time, so only committed rows are counted.
    const auto queue = [&school] {
        Connection c(school.dbPath());
        QStringList rows;
        QSqlQuery q = c.query(QStringLiteral(R"(SELECT "表名", "ID", "新增" FROM "上传表" ORDER BY rowid)"));
        while (q.next())
            rows << QStringLiteral("%1|%2|%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return rows;
    };
    setChangeQueueFile(school.dbPath());
    const auto stop = qScopeGuard([] { setChangeQueueFile(QString()); });
    QVERIFY(queue().isEmpty());   // rows written before: nothing queued

    Connection c(school.dbPath());
    QVERIFY(c.recordsChanges());
    const QString rename = QStringLiteral(R"(UPDATE "初中" SET "姓名" = ? WHERE "ID" = ?)");
    const QString insert = QStringLiteral(R"(INSERT INTO "初中" ("学籍号", "姓名") VALUES (?, ?))");
    // Two updates of the same row give one queue row, with 新增 0.
    QVERIFY(c.exec(rename, {QStringLiteral("甲一"), kept}));
    QVERIFY(c.exec(rename, {QStringLiteral("甲二"), kept}));
    QVERIFY(c.exec(insert, {QStringLiteral("20250103"), QStringLiteral("丙")}));
    const qint64 added = c.lastInsertId().toLongLong();
    // A row inserted and then updated keeps one entry, with 新增 1.
    QVERIFY(c.exec(rename, {QStringLiteral("丙一"), added}));
    // A row inserted and then deleted on this connection leaves no entry at all.
    QVERIFY(c.exec(insert, {QStringLiteral("20250104"), QStringLiteral("丁")}));
    QVERIFY(c.exec(QStringLiteral(R"(DELETE FROM "初中" WHERE "ID" = ?)"), {c.lastInsertId()}));
    // Deleting a row that existed before gives an entry, with 新增 0.
    QVERIFY(c.exec(QStringLiteral(R"(DELETE FROM "初中" WHERE "ID" = ?)"), {gone}));
    // A rolled-back insert leaves no entry.
    QVERIFY(!c.transaction([&] { return c.exec(insert, {QStringLiteral("20250105"), QStringLiteral("戊")}) && false; }));
    // Changes to 教导处 are queued too, keyed by its id.
    QVERIFY(c.exec(QStringLiteral(R"(UPDATE "教导处" SET "密码" = '1' WHERE "名称" = '管理员')")));
    const QString admin = c.scalar(QStringLiteral(R"(SELECT "id" FROM "教导处" WHERE "名称" = '管理员')")).toString();
    // Four rows, in the order each row was first changed.
    QCOMPARE(queue(), (QStringList{QStringLiteral("初中|%1|0").arg(kept), QStringLiteral("初中|%1|1").arg(added),
                                   QStringLiteral("初中|%1|0").arg(gone), QStringLiteral("教导处|%1|0").arg(admin)}));
    // Each change looks its queue row up through an index, not by reading the queue.
    QSqlQuery plan = c.query(QStringLiteral(R"(EXPLAIN QUERY PLAN SELECT 1 FROM "上传表" WHERE "表名" = ? AND "ID" = ?)"),
                             {table, kept});
    QVERIFY(plan.next());
    // Column 3 of EXPLAIN QUERY PLAN is the detail text, which names an INDEX when the lookup uses
    // one.
    QVERIFY2(plan.value(3).toString().contains(QStringLiteral("INDEX")), qPrintable(plan.value(3).toString()));

    // Another database file, and a connection that stopped recording, queue nothing.
    Connection elsewhere(other.dbPath());
    // A file other than the queue's does not record.
    QVERIFY(!elsewhere.recordsChanges());
    c.stopRecordingChanges();
    QVERIFY(c.exec(insert, {QStringLiteral("20250106"), QStringLiteral("己")}));
    // Still four rows after the insert made once recording stopped.
    QCOMPARE(queue().size(), 4);
}

// A typed read gives every row, or nothing and the error; afterwards the
// connection stays open without holding the read lock another computer's save needs.
void TestDatabase::readRowsDecodesOnceAndHoldsNoLock()
{
    using tessaly::test::TestSchool;
    TestSchool school;
    school.addStudent(QStringLiteral("初中"), QStringLiteral("20250101"), QStringLiteral("甲"));
    school.addStudent(QStringLiteral("初中"), QStringLiteral("20250102"), QStringLiteral("乙"));
    school.closeDb();
    struct Student {
        QString number, name;
    };
    Connection reader(school.dbPath());
    const auto decode = [](const QSqlQuery &q) { return Student{textOf(q, 0), textOf(q, 1)}; };
    const auto rows = readRows<Student>(reader, QStringLiteral(R"(SELECT "学籍号", "姓名" FROM "初中" ORDER BY "学籍号")"),
                                        {}, decode);
    QVERIFY(rows);
    QCOMPARE(rows->size(), 2);
    QCOMPARE(rows->at(1).name, QStringLiteral("乙"));

    Connection writer(school.dbPath());
    // Zero wait: had readRows left its statement open, the read lock would fail this write at
    // once.
    QVERIFY(writer.setBusyTimeout(0));
    QVERIFY2(writer.transaction([&] { return writer.exec(QStringLiteral(R"(UPDATE "初中" SET "姓名" = '丙')")); }),
             qPrintable(writer.error().text));

    // A bad column gives no rows at all and leaves an error on the reader.
    QVERIFY(!readRows<Student>(reader, QStringLiteral(R"(SELECT "无此列" FROM "初中")"), {}, decode));
    QVERIFY(!reader.error().text.isEmpty());
}

// A read that a damaged page stops after some rows is a failure, never the rows
// before the page taken for the whole: in the typed reads, straight from the engine,
// in a hand-written loop ended by finishRead, and in scalar().
void TestDatabase::aReadStoppedPartWayFails()
{
    using tessaly::test::TestSchool;
    TestSchool school;
    // 60 rows with a 200-character address each, so the table spans many pages and the one in the
    // middle can be damaged.
    for (int i = 1; i <= 60; ++i)
        school.addStudent(QStringLiteral("初中"), QStringLiteral("202501%1").arg(i, 2, 10, QLatin1Char('0')),
                          QStringLiteral("学生%1").arg(i), {{QStringLiteral("家庭住址"), QString(200, QChar(u'路'))}});
    school.closeDb();
    tessaly::test::damageMiddleTablePage(school.dbPath(), QStringLiteral("初中"));
    // The text expected for a damaged file, whichever read runs into it.
    const QString damaged = QStringLiteral("数据库文件已经损坏。请用“数据安全维护”恢复备份，或与管理员联系。");
    const QString sql = QStringLiteral(R"(SELECT "姓名" FROM "初中" ORDER BY "ID")");

    Connection c(school.dbPath());
    QVERIFY(c.ok());
    int decoded = 0;
    QVERIFY(!readRows<QString>(c, sql, {}, [&](const QSqlQuery &q) { ++decoded; return textOf(q, 0); }));
    QVERIFY2(decoded > 0 && decoded < 60, qPrintable(QString::number(decoded)));   // stopped part way
    QCOMPARE(c.error().text, damaged);

    int handed = 0;
    // readEach hands over exactly as many rows as readRows decoded before the damage, then fails.
    QVERIFY(!c.readEach(sql, {}, [&](const EngineRow &) { ++handed; }));
    QCOMPARE(handed, decoded);

    QSqlQuery q = c.query(sql);
    QVERIFY(q.isActive());
    int looped = 0;
    while (q.next())
        ++looped;
    QCOMPARE(looped, decoded);
    // A QSqlQuery loop cannot tell the end of the rows from a failure; finishRead reports the
    // failure.
    QVERIFY(!finishRead(c, q));
    QCOMPARE(c.error().text, damaged);

    // The WHERE on the address has to scan past the damaged page as well.
    QVERIFY(!c.scalar(QStringLiteral(R"(SELECT "姓名" FROM "初中" WHERE "家庭住址" = '无')")).isValid());
    QCOMPARE(c.error().text, damaged);
    QCOMPARE(tableColumns(c, QStringLiteral("初中")).first(), QStringLiteral("ID"));   // the schema is whole
}

// A kept read, run again with other values: each row as it is now (a column
// another connection added included), no row, a bad statement; no lock kept
// between reads.
void TestDatabase::keptReadsFollowTheTableAndHoldNoLock()
{
    Connection c(m_dbPath);
    QVERIFY(c.exec(QStringLiteral(R"(CREATE TABLE "行" ("ID" INTEGER PRIMARY KEY, "名" TEXT, "分" REAL))")));
    QVERIFY(c.exec(QStringLiteral(R"(INSERT INTO "行" VALUES (1, '甲', 90.5), (2, NULL, NULL))")));
    Connection writer(m_dbPath);
    QVERIFY(writer.setBusyTimeout(0));
    // KeptReads runs its statements on c.
    KeptReads reads(c);
    const QString sql = QStringLiteral(R"(SELECT * FROM "行" WHERE "ID" = ?)");
    const auto read = [&](const QVariant &id, bool *found) {
        QVariantMap row;
        // Called once per column of the first row, with index, name and value. Checking that the
        // index equals the map's size shows the columns arrive in order, once each.
        const bool ok = reads.first(sql, {id}, found, [&](int i, QStringView name, const QVariant &value) {
            QCOMPARE(row.size(), i);
            row.insert(name.toString(), value);
        });
        return ok ? std::optional<QVariantMap>(row) : std::nullopt;
    };
    bool found = false;
    const auto first = read(1, &found);
    QVERIFY(first && found);
    QCOMPARE(*first, (QVariantMap{{QStringLiteral("ID"), qlonglong(1)}, {QStringLiteral("名"), QStringLiteral("甲")},
                                  {QStringLiteral("分"), 90.5}}));
    const auto nulls = read(qlonglong(2), &found);
    QVERIFY(nulls && found);
    // NULL columns come as invalid QVariants.
    QVERIFY(!nulls->value(QStringLiteral("名")).isValid() && !nulls->value(QStringLiteral("分")).isValid());
    const auto none = read(3, &found);
    // No row: the call succeeds, found is false and the callback never runs.
    QVERIFY(none && !found && none->isEmpty());

    // writer has no busy wait, so these succeed only if the kept read holds no lock. The ALTER
    // also changes the columns the kept statement returns.
    QVERIFY2(writer.exec(QStringLiteral(R"(ALTER TABLE "行" ADD COLUMN "备注" TEXT)")), qPrintable(writer.error().text));
    QVERIFY2(writer.exec(QStringLiteral(R"(UPDATE "行" SET "备注" = '新', "名" = '乙' WHERE "ID" = 1)")), qPrintable(writer.error().text));
    const auto again = read(1, &found);
    QVERIFY(again && found);
    QCOMPARE(again->value(QStringLiteral("名")), QVariant(QStringLiteral("乙")));
    QCOMPARE(again->value(QStringLiteral("备注")), QVariant(QStringLiteral("新")));

    bool unused = false;
    QVERIFY(!reads.first(QStringLiteral(R"(SELECT "无此列" FROM "行" WHERE "ID" = ?)"), {1}, &unused, [](int, QStringView, const QVariant &) {}));
    QVERIFY(!c.error().text.isEmpty());
    QVERIFY(!reads.first(sql, {}, &unused, [](int, QStringView, const QVariant &) {}));   // too few values
}

// A statement kept on the connection reads the rows as they are now, another
// user's change and new column included; it holds no lock between reads and
// goes with the connection.
void TestDatabase::keptStatementsFollowTheTableAndGoWithTheConnection()
{
    Connection c(m_dbPath);
    QVERIFY(c.exec(QStringLiteral(R"(CREATE TABLE "行" ("ID" INTEGER, "分" REAL))")));
    QVERIFY(c.exec(QStringLiteral(R"(INSERT INTO "行" VALUES (1, 90.5), (2, NULL), (3, 70))")));
    Connection writer(m_dbPath);
    QVERIFY(writer.setBusyTimeout(0));
    const QString sql = QStringLiteral(R"(SELECT * FROM "行" WHERE "ID" >= ? ORDER BY "ID")");
    // columns says how many cells to print per row. A failed read gives the error text as its only
    // line.
    const auto read = [&](int from, int columns) {
        QStringList rows;
        const bool ok = c.readEachKept(sql, {from}, [&](const EngineRow &r) {
            QStringList cells;
            for (int i = 0; i < columns; ++i)
                cells << r.text(i);
            rows << cells.join(QLatin1Char('|'));
        });
        return ok ? rows : QStringList{c.error().text};
    };
    QCOMPARE(read(1, 2), (QStringList{QStringLiteral("1|90.5"), QStringLiteral("2|"), QStringLiteral("3|70")}));
    QCOMPARE(read(3, 2), QStringList{QStringLiteral("3|70")});

    QVERIFY2(writer.exec(QStringLiteral(R"(UPDATE "行" SET "分" = 60 WHERE "ID" = 2)")), qPrintable(writer.error().text));
    // ADD COLUMN with DEFAULT 5 gives the existing rows 5, so a third cell shows.
    QVERIFY2(writer.exec(QStringLiteral(R"(ALTER TABLE "行" ADD COLUMN "加" REAL DEFAULT 5)")), qPrintable(writer.error().text));
    QCOMPARE(read(2, 3), (QStringList{QStringLiteral("2|60|5"), QStringLiteral("3|70|5")}));

    QVERIFY(!c.readEachKept(sql, {}, [](const EngineRow &) {}));   // too few values
    QVERIFY(!c.error().text.isEmpty());
    QVERIFY(!c.readEachKept(QStringLiteral(R"(SELECT "无此列" FROM "行")"), {}, [](const EngineRow &) {}));
    QCOMPARE(c.error().number, kErrSql);
    // A failed run leaves the kept statement usable.
    QCOMPARE(read(3, 3), QStringList{QStringLiteral("3|70|5")});

    // Closed with its statements, opened again: prepared afresh.
    c.close();
    // A closed connection has no kept statement to run.
    QVERIFY(!c.readEachKept(sql, {1}, [](const EngineRow &) {}));
    QVERIFY(c.open(m_dbPath));
    QCOMPARE(read(3, 3), QStringList{QStringLiteral("3|70|5")});
    Connection moved = std::move(c);
    // A moved connection takes its kept statements along.
    QVERIFY(moved.readEachKept(sql, {3}, [](const EngineRow &) {}));
}

// The key changes with any change of the schema, by any user, and differs by file.
void TestDatabase::unchangedPagesAreReadOnce()
{
    // A grade group of a wide section table is megabytes of pages: read again while
    // the file is unchanged, they come from the connection's cache, not the file.
    using tessaly::test::TestSchool;
    TestSchool school;
    Connection &c = school.db();
    QVERIFY(c.exec(QStringLiteral("CREATE TABLE wide (b BLOB)")));
    // 2000 random blobs of 3000 bytes, about 6 MB of pages.
    QVERIFY(c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                  "INSERT INTO wide SELECT randomblob(3000) FROM n")));
    // substr(b, −1) touches each blob's last byte, so every page is read.
    const auto readAll = [&c] { return c.scalar(QStringLiteral("SELECT count(substr(b, -1)) FROM wide")).toInt(); };
    QCOMPARE(readAll(), 2000);
    const QVariant handle = c.handle().driver()->handle();
    QCOMPARE(handle.typeName(), "sqlite3*");
    // The QVariant holds the driver's sqlite3 pointer, whose type name was checked above.
    sqlite3 *engine = *static_cast<sqlite3 *const *>(handle.constData());
    int misses = 0, highest = 0;
    // The last argument, 1, resets the miss counter after reading it, so the next call counts only
    // the second pass.
    QCOMPARE(sqlite3_db_status(engine, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 1), SQLITE_OK);
    QCOMPARE(readAll(), 2000);
    QCOMPARE(sqlite3_db_status(engine, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 0), SQLITE_OK);
    QCOMPARE(misses, 0);
}

// A result kept by readOnce comes back unread while the file is unchanged, also
// after the connection was kept idle and taken again; a commit of another
// connection or of its own, or its closing, makes the next call read again. A
// failed read is not kept, nor one inside a transaction.
void TestDatabase::resultsReadOnceWhileTheFileIsUnchanged()
{
    const QString insert = QStringLiteral(R"(INSERT INTO "名单" VALUES ('甲', 1))");
    Connection c(m_dbPath), other(m_dbPath);
    int reads = 0;
    bool failing = false;
    // The rows, -1 for a failed read.
    const auto count = [&] {
        // The result is kept under the key "count". The lambda runs only when nothing is kept for
        // the file's current state.
        return c.readOnce<int>(QStringLiteral("count"), [&]() -> std::optional<int> {
            ++reads;
            const QVariant n = c.scalar(QStringLiteral(R"(SELECT count(*) FROM "名单")"));
            return n.isValid() && !failing ? std::optional<int>(n.toInt()) : std::nullopt;
        }).value_or(-1);
    };
    QCOMPARE(count(), 0);
    QCOMPARE(count(), 0);
    // The second call is served from what was kept.
    QCOMPARE(reads, 1);
    QVERIFY(other.exec(insert));
    QCOMPARE(count(), 1);
    QCOMPARE(count(), 1);
    QCOMPARE(reads, 2);
    QVERIFY(c.exec(insert));
    QCOMPARE(count(), 2);
    QCOMPARE(reads, 3);

    // Read inside a transaction that is rolled back: the count read after it is the file's.
    QVERIFY(!c.transaction([&] { return c.exec(insert) && count() == 3 && false; }));
    // Inside the transaction the count of 3 is read anew (read 4) but not kept, so after the
    // rollback the file's 2 is read again.
    QCOMPARE(reads, 4);
    QCOMPARE(count(), 2);
    QCOMPARE(count(), 2);
    QCOMPARE(reads, 5);

    IdleConnections idle;
    idle.keep(std::move(c));
    c = idle.take(m_dbPath);
    QVERIFY(c.ok());
    QCOMPARE(count(), 2);
    // Kept and taken through the idle pool, the result is still served without a read.
    QCOMPARE(reads, 5);
    c.close();
    QVERIFY(c.open(m_dbPath));
    QCOMPARE(count(), 2);
    // Closing drops what was kept, so the next call reads again.
    QCOMPARE(reads, 6);

    QVERIFY(other.exec(insert));
    failing = true;
    // A failed read is not kept: two calls make two reads, 6 to 8.
    QCOMPARE(count(), -1);
    QCOMPARE(count(), -1);
    QCOMPARE(reads, 8);
    failing = false;
    QCOMPARE(count(), 3);
    QCOMPARE(count(), 3);
    QCOMPARE(reads, 9);
}

// Every kind of stored value, read straight from the engine: as QSqlQuery::value gives it.
void TestDatabase::engineRowsReadAsTheQueryDoes()
{
    Connection c(m_dbPath);
    QVERIFY(c.exec(QStringLiteral(R"(CREATE TABLE "值" ("序" INTEGER, "值" BLOB))")));
    // Null, integer, real, text with blanks, non-numeric text, a blob and a large real.
    const QVariantList values{QVariant(), QVariant(qlonglong(-42)), QVariant(85.3), QVariant(QStringLiteral(" 90.5 ")),
                              QVariant(QStringLiteral("缺考")), QVariant(QByteArray("77")), QVariant(1e300)};
    for (int i = 0; i < values.size(); ++i)
        QVERIFY(c.exec(QStringLiteral(R"(INSERT INTO "值" VALUES (?, ?))"), {i, values[i]}));
    const QString sql = QStringLiteral(R"(SELECT "值", "序" FROM "值" WHERE "序" >= ? ORDER BY "序")");
    QList<QVariant> expected;
    QStringList expectedTexts;
    // QSqlQuery's values and textOf are the reference each engine-row accessor is compared with.
    QSqlQuery q = c.query(sql, {0});
    while (q.next()) {
        expected << q.value(0);
        expectedTexts << textOf(q, 0);
    }
    q.finish();
    struct Read {
        QVariant value;
        QString text;
        bool null, number;
        double n;
        std::optional<double> stored;
    };
    const auto rows = readEngineRows<Read>(c, sql, {0}, [](const EngineRow &r) {
        return Read{r.value(0), r.text(0), r.isNull(0), r.isNumber(0), r.number(0), r.storedNumber(0)};
    });
    QVERIFY2(rows, qPrintable(c.error().text));
    QCOMPARE(rows->size(), values.size());
    for (int i = 0; i < rows->size(); ++i) {
        const Read &r = rows->at(i);
        QCOMPARE(r.value, expected[i]);
        QCOMPARE(r.value.typeId(), expected[i].typeId());
        QCOMPARE(r.value.isNull(), expected[i].isNull());
        QCOMPARE(r.text, expectedTexts[i]);
        QCOMPARE(r.null, expected[i].isNull());
        // Only integer or real storage counts as a number. Text such as ' 90.5 ' does not, so
        // number gives 0 and storedNumber gives no value for it.
        const bool number = expected[i].typeId() == QMetaType::LongLong || expected[i].typeId() == QMetaType::Double;
        QCOMPARE(r.number, number);
        QCOMPARE(r.n, number ? expected[i].toDouble() : 0.0);
        QCOMPARE(r.stored, number ? std::optional<double>(expected[i].toDouble()) : std::nullopt);
    }

    // A bound value narrows the rows; a bad query is an error, as with query().
    const auto later = readEngineRows<qlonglong>(c, sql, {5}, [](const EngineRow &r) { return r.value(1).toLongLong(); });
    QVERIFY(later);
    // Rows from 序 5 on are the blob and the large real, so 5 and 6.
    QCOMPARE(*later, (QVector<qlonglong>{5, 6}));
    QVERIFY(!readEngineRows<int>(c, QStringLiteral(R"(SELECT "无此列" FROM "值")"), {}, [](const EngineRow &) { return 0; }));
    QCOMPARE(c.error().number, kErrSql);
    QVERIFY(c.error().text.contains(QStringLiteral("无此列")));
}

// A statement run at every row (a savepoint) keeps its one prepared statement
// among many more others than the connection keeps, each run once.
void TestDatabase::statementRunEachRowStaysPrepared()
{
    Connection c(m_dbPath);
    QVERIFY(c.exec(QStringLiteral("CREATE TABLE kept (n INTEGER)")));
    const QString savepoint = QStringLiteral("SAVEPOINT each_row");
    constexpr int kRows = 300;
    for (int i = 0; i < kRows; ++i) {
        QVERIFY(c.exec(savepoint));
        // The comment suffix makes each insert's SQL different, so 300 distinct statements pass
        // through the connection's prepared statements.
        QVERIFY(c.exec(QStringLiteral("INSERT INTO kept (n) VALUES (?) -- row %1").arg(i), {i}));
        QVERIFY(c.exec(QStringLiteral("RELEASE each_row")));
    }
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM kept")).toInt(), kRows);
    const QVariant handle = c.handle().driver()->handle();
    sqlite3 *engine = *static_cast<sqlite3 *const *>(handle.constData());
    QList<int> runs;
    // sqlite3_next_stmt walks every statement prepared on the handle. The savepoint's SQL must
    // appear once, with a run count of 300: one statement reused, not prepared anew.
    for (sqlite3_stmt *s = sqlite3_next_stmt(engine, nullptr); s; s = sqlite3_next_stmt(engine, s))
        if (QString::fromUtf8(sqlite3_sql(s)) == savepoint)
            runs << sqlite3_stmt_status(s, SQLITE_STMTSTATUS_RUN, 0);
    QCOMPARE(runs, QList<int>{kRows});
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
