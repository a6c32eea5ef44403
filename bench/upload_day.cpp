/*
 * Sets up, runs and checks a benchmark of one day's upload from a local copy of a database to a
 * server copy. prepareUploadDay builds a pristine file once, and startUploadDay copies it onto
 * both paths, so it needs prepareUploadDay to have run first; it then saves the upload base and
 * makes local edits and different server edits. bareUpload opens both files with plain sqlite3,
 * reads the local "上传表" queue and sends each queued row, either merging changed columns three ways
 * against the attached base or inserting a new row under a fresh ID, in batched transactions.
 * checkUploadDay then counts on the server what was undone, duplicated or missing.
 */
#include "upload_day.h"

#include "db/database.h"
#include "db/schema.h"
#include "transfer/download.h"
#include "transfer/row_labels.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <map>
#include <sqlite3.h>
#include <vector>

namespace tessaly::bench {

namespace {
// The two exam columns added to "初中": the server side edits kMaths, while the local side edits
// kEnglish and names it in its exam-result row.
const QString kMaths = QStringLiteral("Z25S数学250915");
const QString kEnglish = QStringLiteral("Z25S英语250915");

// Written as application_id into the pristine file, so both copies made from it carry the same
// value.
constexpr qint32 kDaySchoolIdentity = 20250901;

// The file that startUploadDay copies onto both the local and the server path.
QString pristine(const UploadDay &day)
{
    return QDir(day.folder).filePath(QStringLiteral("day-server-pristine.mdb"));
}

// Widths are padded to two digits, so i = 0 gives 20250101 and i = 61 gives 20250202.
QString number(int i)
{
    // Ten classes of 60 (and the added students in class 11).
    return QStringLiteral("2025%1%2").arg(i / 60 + 1, 2, 10, QLatin1Char('0')).arg(i % 60 + 1, 2, 10, QLatin1Char('0'));
}

// Copies the connection's error text and returns false, so callers can end with `ok || fail(c,
// error)`.
bool fail(db::Connection &c, QString *error)
{
    *error = c.error().text;
    return false;
}
} // namespace

// Both paths end in data.mdb; the server one sits in a share folder below the local one's folder,
// which startUploadDay creates.
QString UploadDay::localPath() const
{
    return QDir(folder).filePath(QStringLiteral("day/data.mdb"));
}

QString UploadDay::serverPath() const
{
    return QDir(folder).filePath(QStringLiteral("day/share/data.mdb"));
}

// The students get only 学籍号 and 姓名. Later steps address student i as ID i + 1, which relies on
// these inserts taking IDs from 1 in this order.
bool prepareUploadDay(const UploadDay &day, QString *error)
{
    if (!db::createDeliveredDatabase(pristine(day), error))
        return false;
    db::Connection c(pristine(day));
    const bool ok = c.transaction([&] {
        if (!db::addColumn(c, QStringLiteral("初中"), kMaths, db::ColumnType::Real)
            || !db::addColumn(c, QStringLiteral("初中"), kEnglish, db::ColumnType::Real))
            return false;
        for (int i = 0; i < kDayStudents; ++i) {
            if (!c.exec(QStringLiteral(R"(INSERT INTO "初中" ("学籍号", "姓名") VALUES (?, ?))"),
                        {number(i), QStringLiteral("学生%1").arg(i)}))
                return false;
        }
        // The school's identity, as a download leaves it on both computers: the
        // day's upload has none to give.
        return c.exec(QStringLiteral("PRAGMA main.application_id = %1").arg(kDaySchoolIdentity));
    });
    // True, or false with the connection's error text in *error.
    return ok || fail(c, error);
}

bool startUploadDay(const UploadDay &day, QString *error)
{
    QDir().mkpath(QFileInfo(day.serverPath()).absolutePath());
    // QFile::copy does not overwrite an existing file, so every earlier copy and the old base are
    // removed first.
    QFile::remove(day.localPath());
    QFile::remove(day.serverPath());
    QFile::remove(uploadBasePath(day.localPath()));
    if (!QFile::copy(pristine(day), day.serverPath()) || !QFile::copy(pristine(day), day.localPath())) {
        *error = QStringLiteral("copy");
        return false;
    }
    db::Error baseError;
    // The base is saved before either side is edited, so it holds the state both copies share; the
    // three-way merge compares each side against it.
    if (!saveUploadBase(day.localPath(), baseError)) {
        *error = baseError.text;
        return false;
    }
    {
        // The change queue file points at the local copy only while `a` is constructed, and is
        // then set back to its earlier value.
        const QString before = db::changeQueueFile();
        db::setChangeQueueFile(day.localPath());
        db::Connection a(day.localPath());
        db::setChangeQueueFile(before);
        const bool ok = a.transaction([&] {
            for (int i = 0; i < kDayStudents; ++i) {
                // Student i gets the English score 60 + i % 40, so ID 46 gets 65; checkUploadDay
                // expects the same formula.
                if (!a.exec(QStringLiteral(R"(UPDATE "初中" SET "%1" = ? WHERE "ID" = ?)").arg(kEnglish), {60 + i % 40, i + 1}))
                    return false;
            }
            // Added students are numbered after the existing ones and all get English 70, which
            // checkUploadDay looks for under names starting with 新生.
            for (int i = 0; i < kDayAdded; ++i) {
                if (!a.exec(QStringLiteral(R"(INSERT INTO "初中" ("学籍号", "姓名", "%1") VALUES (?, ?, ?))").arg(kEnglish),
                            {number(kDayStudents + i), QStringLiteral("新生%1").arg(i), 70}))
                    return false;
            }
            // One exam-result row naming kEnglish; checkUploadDay reports it as missing when that
            // table is empty.
            return a.exec(QStringLiteral(R"(INSERT INTO "初中考试结果" ("年级组", "班级名", "考试名", "满分") VALUES ('初一年级组', '一班', ?, '100'))"),
                          {kEnglish});
        });
        if (!ok)
            return fail(a, error);
    }
    // The server edits columns the local side leaves alone: Maths 50 + i % 50 and a 备注 of 乙
    // followed by i. The merge has to keep both.
    db::Connection b(day.serverPath());
    const bool ok = b.transaction([&] {
        for (int i = 0; i < kDayStudents; ++i) {
            if (!b.exec(QStringLiteral(R"(UPDATE "初中" SET "%1" = ?, "备注" = ? WHERE "ID" = ?)").arg(kMaths),
                        {50 + i % 50, QStringLiteral("乙%1").arg(i), i + 1}))
                return false;
        }
        return true;
    });
    return ok || fail(b, error);
}

// Each failed count writes its error text and counts as 0, but the remaining counts still run. The
// result is whether *error is still empty, so *error must be empty on entry.
bool checkUploadDay(const UploadDay &day, UploadDayCheck *check, QString *error)
{
    db::Connection s(day.serverPath());
    const auto count = [&](const QString &sql) {
        const QVariant n = s.scalar(sql);
        if (s.error().isSet())
            *error = s.error().text;
        return n.toInt();
    };
    // Original students whose server edit is gone. For example, ID 51 must still hold Maths 50 +
    // 50 % 50 = 50 and 备注 乙50. The doubled % signs become single ones once the arg calls have
    // filled %1 and %2.
    check->undone = count(QStringLiteral(R"(SELECT count(*) FROM "初中" WHERE "ID" <= %1 AND ("%2" IS NOT 50 + ("ID" - 1) %% 50 OR "备注" IS NOT '乙' || ("ID" - 1)))")
                              .arg(kDayStudents)
                              .arg(kMaths)
                              .replace(QStringLiteral("%%"), QStringLiteral("%")));
    // Rows beyond the distinct 学籍号 in "初中", plus repeated 考试名 in the exam-result table.
    check->duplicated = count(QStringLiteral(R"(SELECT (SELECT count(*) FROM "初中") - (SELECT count(DISTINCT "学籍号") FROM "初中"))"))
                        + count(QStringLiteral(R"(SELECT count(*) - count(DISTINCT "考试名") FROM "初中考试结果")"));
    // Original students without their local English score, plus added students not found with
    // English 70 (kDayAdded minus those found), plus 1 when the exam-result table is empty.
    check->missing = count(QStringLiteral(R"(SELECT count(*) FROM "初中" WHERE "ID" <= %1 AND "%2" IS NOT 60 + ("ID" - 1) %% 40)")
                               .arg(kDayStudents)
                               .arg(kEnglish)
                               .replace(QStringLiteral("%%"), QStringLiteral("%")))
                     + (kDayAdded - count(QStringLiteral(R"(SELECT count(DISTINCT "学籍号") FROM "初中" WHERE "姓名" LIKE '新生%%' AND "%1" = 70)")
                                               .arg(kEnglish)
                                               .replace(QStringLiteral("%%"), QStringLiteral("%"))))
                     + (count(QStringLiteral(R"(SELECT count(*) FROM "初中考试结果")")) > 0 ? 0 : 1);
    return error->isEmpty();
}

namespace {
// Both files opened bare, the base attached to the local one, their statements
// prepared once by their text.
class BareUpload {
public:
    // Both files are opened without the create flag, so a missing file fails with "open". m_open
    // becomes true only once the base at uploadBasePath(localPath) is attached to the local file
    // as schema "基准".
    BareUpload(const QString &localPath, const QString &serverPath, QString *error) : m_error(error)
    {
        if (sqlite3_open_v2(QFile::encodeName(localPath).constData(), &m_local, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || sqlite3_open_v2(QFile::encodeName(serverPath).constData(), &m_server, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            *error = QStringLiteral("open");
            return;
        }
        sqlite3_stmt *attach = statement(m_local, "ATTACH DATABASE ? AS \"基准\"");
        const QByteArray base = QFile::encodeName(uploadBasePath(localPath));
        // SQLITE_TRANSIENT makes SQLite copy the path, because `base` goes out of scope when the
        // constructor ends.
        m_open = attach && sqlite3_bind_text(attach, 1, base.constData(), int(base.size()), SQLITE_TRANSIENT) == SQLITE_OK
                 && step(attach);
    }
    // Every cached statement is finalized before the handles close, because sqlite3_close refuses
    // to close a handle that still has unfinalized statements.
    ~BareUpload()
    {
        for (auto &[key, st] : m_statements)
            sqlite3_finalize(st);
        sqlite3_close(m_local);
        sqlite3_close(m_server);
    }
    bool ok() const { return m_open; }

    // Returns the number of queued rows sent, or -1. With 250 queued rows and a batchSize of 100,
    // the rows go in three transactions of 100, 100 and 50. Each row gets a savepoint on both
    // files. The server commits before the local file.
    int run(int batchSize)
    {
        if (!prepare())
            return -1;
        int done = 0;
        for (size_t first = 0; first < m_queue.size(); first += size_t(batchSize)) {
            if (!exec(m_local, "BEGIN EXCLUSIVE") || !exec(m_server, "BEGIN IMMEDIATE"))
                return -1;
            // Each batch reads the next free IDs again, because an earlier batch's commit has
            // moved them.
            for (Table &t : m_tables)
                t.nextId = 0;
            for (size_t i = first; i < std::min(m_queue.size(), first + size_t(batchSize)); ++i) {
                if (!exec(m_server, "SAVEPOINT queued_row") || !exec(m_local, "SAVEPOINT queued_row") || !send(m_queue[i])
                    || !exec(m_server, "RELEASE queued_row") || !exec(m_local, "RELEASE queued_row"))
                    return -1;
                ++done;
            }
            if (!exec(m_server, "COMMIT") || !exec(m_local, "COMMIT"))
                return -1;
        }
        return done;
    }

private:
    // The column mapping for one table, built once by tableOf and shared by every queued row of
    // that table.
    struct Table {
        QString name;
        QByteArray quoted;
        std::vector<QByteArray> local;   // quoted columns, stored order
        std::vector<int> serverOf;       // by local place; -1 when the server lacks it
        // The same as serverOf, for the table in the attached base.
        std::vector<int> baseOf;
        int key = -1;                    // the local ID's place
        std::vector<int> identifying;    // local places of the identifying columns
        // The ID the next new row gets; 0 means it has not yet been read in this batch.
        sqlite3_int64 nextId = 0;
    };
    // One row of "上传表". rowid is deleted once the row is sent, table indexes m_tables, inserted
    // comes from "新增" = 1, and mark is its "标记".
    struct Queued {
        sqlite3_int64 rowid = 0;
        size_t table = 0;
        sqlite3_int64 id = 0;
        bool inserted = false;
        QByteArray mark;
    };

    // Keeps only the first error, so the original cause is not overwritten by later failures.
    bool fail(sqlite3 *db)
    {
        if (m_error->isEmpty())
            *m_error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    sqlite3_stmt *statement(sqlite3 *db, const QByteArray &sql)
    {
        // The map entry is created null on the first lookup. After a failed prepare it is set back
        // to null, so the next call tries to prepare again.
        sqlite3_stmt *&st = m_statements[{db, sql}];
        if (!st && sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
            fail(db);
            sqlite3_finalize(st);
            st = nullptr;
        }
        return st;
    }
    // Steps a statement that returns no row, and resets it.
    bool step(sqlite3_stmt *st)
    {
        const int rc = sqlite3_step(st);
        // The statement is reset at once, so the cached statement can run again. SQLITE_ROW also
        // counts as success.
        sqlite3_reset(st);
        return rc == SQLITE_DONE || rc == SQLITE_ROW || fail(sqlite3_db_handle(st));
    }
    bool exec(sqlite3 *db, const QByteArray &sql)
    {
        sqlite3_stmt *st = statement(db, sql);
        return st && step(st);
    }
    // The first column of the first row of sql with id bound, as an integer; 0 when there is none.
    sqlite3_int64 integer(sqlite3 *db, const QByteArray &sql)
    {
        sqlite3_stmt *st = statement(db, sql);
        if (!st)
            return 0;
        // An empty result, a NULL (for example max("ID") of an empty table) and a failed step all
        // give 0.
        const sqlite3_int64 n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_reset(st);
        return n;
    }
    std::vector<QByteArray> columns(sqlite3 *db, const QByteArray &pragma)
    {
        std::vector<QByteArray> names;
        sqlite3_stmt *st = statement(db, pragma);
        // Column 1 of table_info is the column name. A table that does not exist gives no names.
        while (st && sqlite3_step(st) == SQLITE_ROW)
            names.push_back(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))));
        if (st)
            sqlite3_reset(st);
        return names;
    }
    // Names are compared ignoring case; -1 when the name is not there.
    static int placeOf(const std::vector<QByteArray> &names, const QByteArray &name)
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (qstricmp(names[i].constData(), name.constData()) == 0)
                return int(i);
        return -1;
    }
    static QByteArray quoted(const QByteArray &name) { return '"' + name + '"'; }

    // Looks up the table by name first, otherwise appends a new mapping. For local columns ID,
    // 学籍号, X and a server table without X, serverOf is [0, 1, -1]. Callers keep the returned
    // index, not a reference, because push_back may move m_tables.
    size_t tableOf(const QString &name)
    {
        for (size_t i = 0; i < m_tables.size(); ++i)
            if (m_tables[i].name == name)
                return i;
        Table t;
        t.name = name;
        t.quoted = quoted(name.toUtf8());
        const std::vector<QByteArray> local = columns(m_local, "PRAGMA table_info(" + t.quoted + ")");
        const std::vector<QByteArray> server = columns(m_server, "PRAGMA table_info(" + t.quoted + ")");
        const std::vector<QByteArray> base = columns(m_local, "PRAGMA \"基准\".table_info(" + t.quoted + ")");
        for (const QByteArray &c : local) {
            t.local.push_back(quoted(c));
            t.serverOf.push_back(placeOf(server, c));
            t.baseOf.push_back(placeOf(base, c));
        }
        t.key = placeOf(local, "ID");
        for (const QString &c : transfer::identifyingColumns(name))
            t.identifying.push_back(placeOf(local, c.toUtf8()));
        m_tables.push_back(t);
        return m_tables.size() - 1;
    }

    // The queue's new rows marked, the server's table of marks made, the queue read.
    bool prepare()
    {
        if (!m_open || !exec(m_local, "PRAGMA temp_store = MEMORY") || !exec(m_server, "PRAGMA temp_store = MEMORY"))
            return false;
        sqlite3_stmt *check = statement(m_server, "PRAGMA quick_check");
        if (!check || sqlite3_step(check) != SQLITE_ROW || std::strcmp(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)), "ok") != 0)
            return fail(m_server);
        sqlite3_reset(check);
        // New rows get a random 32-hex-digit mark in autocommit, before any batch begins, so the
        // mark outlasts a failed batch and the server's "上传记录" can tell a row that was already
        // sent.
        if (!exec(m_local, R"(UPDATE "上传表" SET "标记" = lower(hex(randomblob(16))) WHERE "新增" = 1 AND "标记" IS NULL)")
            || !exec(m_server, R"(CREATE TABLE IF NOT EXISTS "上传记录" ("标记" TEXT PRIMARY KEY, "表名" TEXT, "ID" INTEGER))"))
            return false;
        // Read in rowid order, so rows go in the order they were queued.
        sqlite3_stmt *q = statement(m_local, R"(SELECT rowid, "表名", "ID", "新增", "标记" FROM "上传表" ORDER BY rowid)");
        while (q && sqlite3_step(q) == SQLITE_ROW) {
            Queued row{sqlite3_column_int64(q, 0), 0, sqlite3_column_int64(q, 2), sqlite3_column_int(q, 3) == 1,
                       QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(q, 4)))};
            row.table = tableOf(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 1))));
            m_queue.push_back(row);
        }
        // sqlite3_reset returns the error of a failed last step, so a read that ended in failure
        // shows up here.
        return q && sqlite3_reset(q) == SQLITE_OK;
    }

    // NULL, or a missing column, equals only NULL. Two numbers are compared as doubles, so 70
    // equals 70.0. Anything else is compared by its text bytes, so an integer 70 equals the text
    // "70".
    static bool same(sqlite3_value *a, sqlite3_value *b)
    {
        const int ta = a ? sqlite3_value_type(a) : SQLITE_NULL;
        const int tb = b ? sqlite3_value_type(b) : SQLITE_NULL;
        if (ta == SQLITE_NULL || tb == SQLITE_NULL)
            return ta == tb;
        const bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT;
        const bool nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
        if (na && nb)
            return sqlite3_value_double(a) == sqlite3_value_double(b);
        const unsigned char *x = sqlite3_value_text(a);
        const unsigned char *y = sqlite3_value_text(b);
        const int n = sqlite3_value_bytes(a);
        return n == sqlite3_value_bytes(b) && std::memcmp(x, y, size_t(n)) == 0;
    }
    static sqlite3_value *column(sqlite3_stmt *row, int place) { return place < 0 ? nullptr : sqlite3_column_value(row, place); }

    // The row of `from` whose ID is id, stepped onto it; null when there is none.
    sqlite3_stmt *readRow(sqlite3 *db, const QByteArray &from, sqlite3_int64 id)
    {
        sqlite3_stmt *st = statement(db, "SELECT * FROM " + from + " WHERE \"ID\" = ?");
        if (!st)
            return nullptr;
        sqlite3_bind_int64(st, 1, id);
        if (sqlite3_step(st) == SQLITE_ROW)
            return st;
        sqlite3_reset(st);
        return nullptr;
    }

    // The queue row is deleted inside the savepoints that run opened for it.
    bool send(const Queued &row)
    {
        Table &t = m_tables[row.table];
        bool sent = row.inserted ? sendNew(row, t) : sendChange(row, t);
        if (!sent)
            return false;
        sqlite3_stmt *done = statement(m_local, R"(DELETE FROM "上传表" WHERE rowid = ?)");
        return done && sqlite3_bind_int64(done, 1, row.rowid) == SQLITE_OK && step(done);
    }

    // A column is sent only when the local value differs from both the base and the server and the
    // server still holds the base value. The server's own Maths edit therefore stays, and a column
    // both sides changed keeps the server's value. Without a base row, a column is sent only when
    // the server holds NULL there and the local value is not NULL.
    bool sendChange(const Queued &row, Table &t)
    {
        sqlite3_stmt *mine = readRow(m_local, t.quoted, row.id);
        sqlite3_stmt *base = readRow(m_local, "\"基准\"." + t.quoted, row.id);
        sqlite3_stmt *theirs = readRow(m_server, t.quoted, row.id);
        if (!mine || !theirs)
            return fail(m_local);
        std::vector<int> changed;
        for (int i = 0; i < int(t.local.size()); ++i) {
            if (i == t.key || t.serverOf[size_t(i)] < 0)
                continue;
            sqlite3_value *a = column(mine, i);
            sqlite3_value *s = column(theirs, t.serverOf[size_t(i)]);
            sqlite3_value *b = base ? column(base, t.baseOf[size_t(i)]) : nullptr;
            if (!same(a, b) && !same(a, s) && same(s, b))
                changed.push_back(i);
        }
        bool ok = true;
        if (!changed.empty()) {
            QByteArray sets;
            for (int i : changed)
                sets += (sets.isEmpty() ? "" : ", ") + t.local[size_t(i)] + " = ?";
            sqlite3_stmt *server = statement(m_server, "UPDATE " + t.quoted + " SET " + sets + " WHERE \"ID\" = ?");
            sqlite3_stmt *baseWrite = statement(m_local, "UPDATE \"基准\"." + t.quoted + " SET " + sets + " WHERE \"ID\" = ?");
            ok = server && baseWrite;
            for (int k = 0; ok && k < int(changed.size()); ++k) {
                // sqlite3_bind_value binds a copy, so `mine` can be reset after binding and before
                // stepping.
                sqlite3_bind_value(server, k + 1, column(mine, changed[size_t(k)]));
                sqlite3_bind_value(baseWrite, k + 1, column(mine, changed[size_t(k)]));
            }
            if (ok) {
                sqlite3_bind_int64(server, int(changed.size()) + 1, row.id);
                sqlite3_bind_int64(baseWrite, int(changed.size()) + 1, row.id);
            }
            sqlite3_reset(mine);
            if (base)
                sqlite3_reset(base);
            sqlite3_reset(theirs);
            // The base gets the same values as the server, so the next upload compares against
            // what was sent.
            return ok && step(server) && step(baseWrite);
        }
        sqlite3_reset(mine);
        if (base)
            sqlite3_reset(base);
        sqlite3_reset(theirs);
        return ok;
    }

    bool sendNew(const Queued &row, Table &t)
    {
        sqlite3_stmt *mine = readRow(m_local, t.quoted, row.id);
        if (!mine)
            return fail(m_local);
        // Not sent before (its mark), not on the server under its ID or its identifying columns.
        sqlite3_stmt *marked = statement(m_server, R"(SELECT "ID" FROM "上传记录" WHERE "标记" = ?)");
        sqlite3_bind_text(marked, 1, row.mark.constData(), int(row.mark.size()), SQLITE_STATIC);
        const bool wasSent = sqlite3_step(marked) == SQLITE_ROW;
        sqlite3_reset(marked);
        if (sqlite3_stmt *sameId = readRow(m_server, t.quoted, row.id))
            sqlite3_reset(sameId);
        // A server row that matches every identifying column is found with IS, so NULLs match too.
        // Either such a row or a mark already recorded rejects the row.
        if (!t.identifying.empty()) {
            QByteArray where;
            for (int place : t.identifying)
                where += (where.isEmpty() ? "" : " AND ") + t.local[size_t(place)] + " IS ?";
            sqlite3_stmt *same = statement(m_server, "SELECT \"ID\" FROM " + t.quoted + " WHERE " + where + " ORDER BY \"ID\" LIMIT 1");
            for (int k = 0; same && k < int(t.identifying.size()); ++k)
                sqlite3_bind_value(same, k + 1, column(mine, t.identifying[size_t(k)]));
            if (!same)
                return false;
            const bool found = sqlite3_step(same) == SQLITE_ROW;
            sqlite3_reset(same);
            if (found || wasSent) {
                *m_error = QStringLiteral("a new row is on the server already");
                return false;
            }
        }
        if (transfer::isSectionTable(t.name)) {
            sqlite3_stmt *taken = statement(m_server, "SELECT \"姓名\" FROM " + t.quoted + R"( WHERE "学籍号" = ? AND "ID" IS NOT NULL)");
            // Binds the first identifying column as the 学籍号 value.
            sqlite3_bind_value(taken, 1, column(mine, t.identifying[0]));
            const bool isTaken = sqlite3_step(taken) == SQLITE_ROW;
            sqlite3_reset(taken);
            if (isTaken) {
                *m_error = QStringLiteral("a new row's 学籍号 is taken on the server");
                return false;
            }
        }
        // One past the largest of the server's ID, its sqlite_sequence entry and the local ID. For
        // 600, 605 and 612 that gives 613, so the new row reuses no server ID and the local
        // renumbering meets no existing row.
        if (t.nextId == 0)
            t.nextId = std::max({integer(m_server, "SELECT max(\"ID\") FROM " + t.quoted),
                                 integer(m_server, "SELECT seq FROM sqlite_sequence WHERE name = '" + t.name.toUtf8() + "'"),
                                 integer(m_local, "SELECT max(\"ID\") FROM " + t.quoted)}) + 1;
        const sqlite3_int64 newId = t.nextId++;
        return insertNew(row, t, mine, newId);
    }

    // The new row on the server with its mark, in the base, and renumbered here.
    bool insertNew(const Queued &row, const Table &t, sqlite3_stmt *mine, sqlite3_int64 newId)
    {
        QByteArray names = "\"ID\"";
        QByteArray marks = "?";
        QByteArray baseNames = "\"ID\"";
        QByteArray baseMarks = "?";
        // Only columns that the server (or the base) has are listed. The counters s and b below
        // bind them in this same local order, after the ID at place 1.
        for (int i = 0; i < int(t.local.size()); ++i) {
            if (i == t.key)
                continue;
            if (t.serverOf[size_t(i)] >= 0) {
                names += ", " + t.local[size_t(i)];
                marks += ", ?";
            }
            if (t.baseOf[size_t(i)] >= 0) {
                baseNames += ", " + t.local[size_t(i)];
                baseMarks += ", ?";
            }
        }
        sqlite3_stmt *server = statement(m_server, "INSERT INTO " + t.quoted + " (" + names + ") VALUES (" + marks + ")");
        sqlite3_stmt *base = statement(m_local, "INSERT OR REPLACE INTO \"基准\"." + t.quoted + " (" + baseNames + ") VALUES (" + baseMarks + ")");
        if (!server || !base)
            return false;
        sqlite3_bind_int64(server, 1, newId);
        sqlite3_bind_int64(base, 1, newId);
        int s = 1;
        int b = 1;
        for (int i = 0; i < int(t.local.size()); ++i) {
            if (i == t.key)
                continue;
            if (t.serverOf[size_t(i)] >= 0)
                sqlite3_bind_value(server, ++s, column(mine, i));
            if (t.baseOf[size_t(i)] >= 0)
                sqlite3_bind_value(base, ++b, column(mine, i));
        }
        sqlite3_reset(mine);
        sqlite3_stmt *mark = statement(m_server, R"(INSERT INTO "上传记录" ("标记", "表名", "ID") VALUES (?, ?, ?))");
        sqlite3_stmt *renumber = statement(m_local, "UPDATE " + t.quoted + R"( SET "ID" = ? WHERE "ID" = ?)");
        // The local row takes newId, so it matches the server row by ID in later changes, and its
        // base row moves to the same ID.
        sqlite3_stmt *oldBase = statement(m_local, "DELETE FROM \"基准\"." + t.quoted + R"( WHERE "ID" = ?)");
        if (!mark || !renumber || !oldBase)
            return false;
        // Bound with SQLITE_STATIC, so `table` and row.mark must outlive the steps below, which
        // run before this function returns.
        const QByteArray table = t.name.toUtf8();
        sqlite3_bind_text(mark, 1, row.mark.constData(), int(row.mark.size()), SQLITE_STATIC);
        sqlite3_bind_text(mark, 2, table.constData(), int(table.size()), SQLITE_STATIC);
        sqlite3_bind_int64(mark, 3, newId);
        sqlite3_bind_int64(renumber, 1, newId);
        sqlite3_bind_int64(renumber, 2, row.id);
        sqlite3_bind_int64(oldBase, 1, row.id);
        return step(server) && step(mark) && step(renumber) && step(oldBase) && step(base);
    }

    QString *m_error;
    sqlite3 *m_local = nullptr;
    sqlite3 *m_server = nullptr;
    bool m_open = false;
    // Owns every prepared statement, keyed by handle and SQL text, until the destructor.
    std::map<std::pair<sqlite3 *, QByteArray>, sqlite3_stmt *> m_statements;
    std::vector<Table> m_tables;
    std::vector<Queued> m_queue;
};
} // namespace

// Returns -1 whenever an error was recorded, even when some rows were counted as sent. *error must
// be empty on entry.
int bareUpload(const QString &localPath, const QString &serverPath, int batchSize, QString *error)
{
    BareUpload upload(localPath, serverPath, error);
    const int done = upload.run(batchSize);
    return error->isEmpty() ? done : -1;
}

} // namespace tessaly::bench
