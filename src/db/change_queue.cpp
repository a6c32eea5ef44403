// The upload queue: the triggers that record each row change in 上传表.
#include "db/database.h"

#include "db/database_internal.h"

#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>
#include <utility>

namespace tessaly::db {

namespace {
QString &queueFile()
{
    static QString path;
    return path;
}
} // namespace

void setChangeQueueFile(const QString &path)
{
    queueFile() = path;
}

bool queuesChangesOf(const QString &path)
{
    return !queueFile().isEmpty() && isSameFile(path, queueFile());
}

QString changeQueueFile()
{
    return queueFile();
}

namespace {
// The queue's trigger statements of one database file at one schema version:
// every connection on the file after the first takes them from here.
struct QueueTriggers {
    qint64 schemaVersion = -1;
    QString sql;   // empty: nothing to queue (no school database)
};
QMutex g_queueTriggersLock;
QHash<QString, QueueTriggers> &queueTriggersByFile()
{
    static QHash<QString, QueueTriggers> cache;
    return cache;
}
} // namespace

QString Connection::fileKey() const
{
    return QStringLiteral("%1:%2").arg(m_device).arg(m_inode);
}

qint64 Connection::schemaVersion()
{
    const QVariant v = scalar(QStringLiteral("PRAGMA schema_version"));
    return m_error.isSet() ? qint64(-1) : v.toLongLong();
}

bool Connection::readyChangeQueue()
{
    const QStringList columns = tableColumns(*this, QStringLiteral("上传表"));
    if (columns.isEmpty())
        return !m_error.isSet();   // no school database: nothing to queue (unless unreadable)
    // 新增: the row was first inserted here; 标记: that row's mark, which an
    // upload leaves on the server with it.
    // A file made before these columns gets them, and the index the schema
    // gives a new file (each trigger looks its queue row up by table and key),
    // all or nothing. A file that has them is not written to by being opened.
    QStringList upgrade;
    const QStringList added{QStringLiteral(R"("新增" INTEGER NOT NULL DEFAULT 0)"), QStringLiteral(R"("标记" TEXT)")};
    for (const QString &column : added) {
        if (!columns.contains(column.section(QLatin1Char('"'), 1, 1), Qt::CaseInsensitive))
            upgrade << QStringLiteral(R"(ALTER TABLE "上传表" ADD COLUMN %1)").arg(column);
    }
    if (!upgrade.isEmpty())
        upgrade << QStringLiteral(R"(CREATE INDEX IF NOT EXISTS "上传表 表名 ID" ON "上传表" ("表名", "ID"))");
    const bool upgraded = upgrade.isEmpty() || transaction([&] {
        for (const QString &statement : std::as_const(upgrade)) {
            if (!exec(statement))
                return false;
        }
        return true;
    });
    if (!upgraded) {
        // A read-only file takes no change, so none needs a queue row.
        sqlite3 *raw = rawHandle(m_db);
        return raw && sqlite3_db_readonly(raw, "main") == 1;
    }
    // The triggers wait for the first write; until then the guard refuses one.
    m_queuePending = true;
    guardUnqueuedWrites(true);
    return true;
}

namespace {
// The engine's authorizer while a connection's queue waits: a change to a
// queued table of the file is refused when its statement is prepared, so none
// is ever written unqueued.
int refuseUnqueuedChange(void *refused, int action, const char *table, const char *, const char *database, const char *)
{
    if ((action != SQLITE_INSERT && action != SQLITE_UPDATE && action != SQLITE_DELETE) || !table || !database
        || qstrcmp(database, "main") != 0)
        return SQLITE_OK;
    if (!queuedTables().contains(QString::fromUtf8(table), Qt::CaseInsensitive))
        return SQLITE_OK;
    *static_cast<bool *>(refused) = true;
    return SQLITE_DENY;
}
} // namespace

void Connection::guardUnqueuedWrites(bool on)
{
    sqlite3 *raw = rawHandle(m_db);
    if (!raw)
        return;
    if (on && !m_writeRefused)
        m_writeRefused = std::make_unique<bool>(false);
    if (m_writeRefused)
        *m_writeRefused = false;
    sqlite3_set_authorizer(raw, on ? &refuseUnqueuedChange : nullptr, on ? m_writeRefused.get() : nullptr);
}

bool Connection::queueBeforeWriting()
{
    if (!m_queuePending)
        return true;
    // Set up inside a transaction begun otherwise, its rollback would take the
    // triggers away again while the connection takes them to be there.
    sqlite3 *raw = rawHandle(m_db);
    if (raw && sqlite3_get_autocommit(raw) == 0)
        return fail(kErrSql, QStringLiteral("这项修改不能记入上传队列，没有保存。"));
    m_queuePending = false;
    guardUnqueuedWrites(false);
    if (startRecordingChanges())
        return true;
    m_queuePending = true;
    guardUnqueuedWrites(true);
    return false;
}

bool Connection::refusedUnqueuedWrite()
{
    return m_queuePending && m_writeRefused && std::exchange(*m_writeRefused, false);
}

bool Connection::startRecordingChanges()
{
    const QString file = fileKey();
    const qint64 version = schemaVersion();
    if (version < 0)
        return false;
    QString sql;
    bool cached = false;
    {
        const QMutexLocker lock(&g_queueTriggersLock);
        const auto it = queueTriggersByFile().constFind(file);
        if (it != queueTriggersByFile().cend() && it->schemaVersion == version) {
            sql = it->sql;
            cached = true;
        }
    }
    if (!cached) {
        sql = queueTriggerSql();
        if (m_error.isSet())
            return false;
        const QMutexLocker lock(&g_queueTriggersLock);
        queueTriggersByFile().insert(file, {version, sql});
    }
    if (sql.isEmpty())
        return true;   // no school database: nothing to queue
    // All triggers in one call.
    sqlite3 *raw = rawHandle(m_db);
    char *message = nullptr;
    if (!raw || sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : QStringLiteral("数据库没有打开。");
        sqlite3_free(message);
        setError(QSqlError(QStringLiteral("Unable to queue changes"), text, QSqlError::StatementError,
                           QString::number(raw ? sqlite3_extended_errcode(raw) : 0)));
        return false;
    }
    m_recording = true;
    return true;
}

QString Connection::queueTriggerSql()
{
    // A row already queued is not queued again; a row inserted here and deleted
    // again never reached the server, so its queue row goes with it. A trigger's
    // body takes no bound values: the names written in come only from
    // queuedTables() and the table's own key column, each checked and quoted
    // (%1 as a string literal, %2 and %3 as identifiers).
    const QString sql = QStringLiteral(
        R"(CREATE TEMP TRIGGER %4 AFTER INSERT ON %2 BEGIN
             INSERT INTO "上传表" ("表名", "ID", "新增", "标记") SELECT '%1', NEW.%3, 1, lower(hex(randomblob(16)))
               WHERE NOT EXISTS (SELECT 1 FROM "上传表" WHERE "表名" = '%1' AND "ID" = NEW.%3);
           END;
           CREATE TEMP TRIGGER %5 AFTER UPDATE ON %2 BEGIN
             INSERT INTO "上传表" ("表名", "ID", "新增") SELECT '%1', NEW.%3, 0
               WHERE NOT EXISTS (SELECT 1 FROM "上传表" WHERE "表名" = '%1' AND "ID" = NEW.%3);
           END;
           CREATE TEMP TRIGGER %6 AFTER DELETE ON %2 BEGIN
             INSERT INTO "上传表" ("表名", "ID", "新增") SELECT '%1', OLD.%3, 0
               WHERE NOT EXISTS (SELECT 1 FROM "上传表" WHERE "表名" = '%1' AND "ID" = OLD.%3);
             DELETE FROM "上传表" WHERE "表名" = '%1' AND "ID" = OLD.%3 AND "新增" = 1;
           END;
)");
    sqlite3 *raw = rawHandle(m_db);
    if (!raw) {
        setError(QSqlError(QStringLiteral("Unable to read the schema"), QStringLiteral("数据库没有打开。"),
                           QSqlError::ConnectionError));
        return QString();
    }
    // The engine answers from the schema it has read whether a table has the
    // key column (names match in any case): no table's columns are listed,
    // and a score table holds one per exam.
    const QString key = QStringLiteral("ID");
    QString all;
    for (const QString &table : queuedTables()) {
        const int found = sqlite3_table_column_metadata(raw, "main", table.toUtf8().constData(), "ID", nullptr, nullptr,
                                                        nullptr, nullptr, nullptr);
        if (found == SQLITE_ERROR && QByteArray(sqlite3_errmsg(raw)).startsWith("no such table column"))
            continue;   // no such table, or one without the key
        if (found != SQLITE_OK) {
            setError(QSqlError(QStringLiteral("Unable to read the schema"), QString::fromUtf8(sqlite3_errmsg(raw)),
                               QSqlError::StatementError, QString::number(sqlite3_extended_errcode(raw))));
            return QString();
        }
        const QString quotedTable = quoteIdentifier(table);
        const QString quotedKey = quoteIdentifier(key);
        if (quotedTable.isEmpty() || quotedKey.isEmpty())
            continue;
        const auto trigger = [&](const char *event) {
            return quoteIdentifier(QStringLiteral("queue %1 %2").arg(table, QLatin1String(event)));
        };
        QString literal = table;
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        all += sql.arg(literal, quotedTable, quotedKey, trigger("insert"), trigger("update"), trigger("delete"));
    }
    return all;
}

void Connection::stopRecordingChanges()
{
    if (m_queuePending) {
        m_queuePending = false;
        guardUnqueuedWrites(false);
    }
    if (!m_recording)
        return;
    m_prepared.clear();
    for (const QString &table : queuedTables()) {
        for (const char *what : {"insert", "update", "delete"})
            QSqlQuery(m_db).exec(QStringLiteral(R"(DROP TRIGGER IF EXISTS temp."queue %1 %2")").arg(table, QLatin1String(what)));
    }
    m_recording = false;
}

} // namespace tessaly::db
