#include "transfer/queue_marks.h"

#include "transfer/upload.h"
#include "db/typed_read.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>

namespace tessaly {

namespace transfer {

std::optional<QList<QueuedRow>> markAndReadQueue(db::Connection &local)
{
    const QStringList queueColumns = db::tableColumns(local, QStringLiteral("上传表"));
    const bool flagged = queueColumns.contains(QStringLiteral("新增"), Qt::CaseInsensitive);
    if (!local.transaction([&] {
            if (!queueColumns.contains(QStringLiteral("标记"), Qt::CaseInsensitive)
                && !local.exec(QStringLiteral(R"(ALTER TABLE "上传表" ADD COLUMN "标记" TEXT)")))
                return false;
            return !flagged
                   || local.exec(QStringLiteral(R"(UPDATE "上传表" SET "标记" = lower(hex(randomblob(16))) WHERE "新增" = 1 AND "标记" IS NULL)"));
        }))
        return std::nullopt;
    QList<QueuedRow> rows;
    QSqlQuery q = local.query(flagged ? QStringLiteral(R"(SELECT rowid, "表名", "ID", "新增", "标记" FROM "上传表" ORDER BY rowid)")
                                      : QStringLiteral(R"(SELECT rowid, "表名", "ID", 0, "标记" FROM "上传表" ORDER BY rowid)"));
    if (local.error().isSet())
        return std::nullopt;
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString(), q.isNull(2) ? QVariant() : q.value(2),
                     q.value(3).toInt() == 1, q.value(4).toString()});
    if (!db::finishRead(local, q))
        return std::nullopt;
    return rows;
}

bool makeMarksTable(db::Connection &server)
{
    return server.exec(QStringLiteral(R"(CREATE TABLE IF NOT EXISTS "上传记录" ("标记" TEXT PRIMARY KEY, "表名" TEXT, "ID" INTEGER))"));
}

std::optional<qint64> markedRow(db::Connection &server, const QString &mark, bool *ok)
{
    const QVariant marked = server.scalar(QStringLiteral(R"(SELECT "ID" FROM "上传记录" WHERE "标记" = ?)"), {mark});
    *ok = !server.error().isSet();
    if (!*ok || !marked.isValid())
        return std::nullopt;
    return marked.toLongLong();
}

bool noteMark(db::Connection &server, const QString &mark, const QString &table, const QVariant &id)
{
    return server.exec(QStringLiteral(R"(INSERT INTO "上传记录" ("标记", "表名", "ID") VALUES (?, ?, ?))"), {mark, table, id});
}

bool emptyUploadQueue(const QString &path, db::Error &error)
{
    db::Connection c(path);
    // A file with nothing to empty is left as the server's, byte for byte.
    const auto holdsRows = [&c](const QString &table) {
        return db::tableExists(c, table) && c.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(db::quoteIdentifier(table))).toBool();
    };
    const bool emptied = c.ok() && c.transaction([&] {
        for (const QString &table : {QStringLiteral("上传表"), kMarks}) {
            if (holdsRows(table) && !c.exec(QStringLiteral("DELETE FROM %1").arg(db::quoteIdentifier(table))))
                return false;
            if (c.error().isSet())
                return false;
        }
        return true;
    });
    if (!emptied)
        error = c.error();
    return emptied;
}

namespace {
// What the file looks like from outside: which file it is, its size and last
// write, whether a journal lies beside it (a write under way or unfinished), and
// the change counter of its header, which every committed write raises, also
// one within the resolution of the file's time.
QString fileState(const QString &path)
{
    const QString file = db::resolvePath(path);
    const QFileInfo info(file);
    const QString identity = db::fileIdentityKey(path);
    if (identity.isEmpty())
        return QString();
    QFile header(file);
    if (!header.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray changeCounter = header.read(28).mid(24);
    if (changeCounter.size() != 4)
        return QString();
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(identity)
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(QFileInfo::exists(file + QStringLiteral("-journal")) || QFileInfo::exists(file + QStringLiteral("-wal")))
        .arg(QString::fromLatin1(changeCounter.toHex()));
}
} // namespace

} // namespace transfer

int queuedRowCount(db::Connection &local)
{
    const QVariant n = local.scalar(QStringLiteral(R"(SELECT count(*) FROM "上传表")"));
    return local.error().isSet() ? -1 : n.toInt();
}

int pendingUploadCount(const QString &localPath, db::IdleConnections *idle)
{
    // Opening a connection reads the whole schema, so the count of a file unchanged
    // since it was last counted is kept.
    struct Counted {
        QString state;
        int count = -1;
    };
    static QHash<QString, Counted> counted;
    const QString state = transfer::fileState(localPath);
    if (!state.isEmpty()) {
        const auto it = counted.constFind(localPath);
        if (it != counted.cend() && it->state == state)
            return it->count;
    }
    int count = -1;
    db::Connection kept = idle ? idle->take(localPath) : db::Connection();
    if (kept.ok()) {
        count = queuedRowCount(kept);
        idle->keep(std::move(kept));
    } else {
        // Read only: a count needs no queue triggers of its own.
        db::Connection local(localPath, db::Connection::Access::ReadOnly);
        count = local.ok() ? queuedRowCount(local) : -1;
    }
    if (count >= 0 && !state.isEmpty() && state == transfer::fileState(localPath))
        counted.insert(localPath, {state, count});
    else
        counted.remove(localPath);
    return count;
}

} // namespace tessaly
