// The user's decisions on conflicts, recorded in the local database and its
// base before the queue is uploaded again.
#include "transfer/upload.h"

#include "transfer/row_merge.h"
#include "transfer/upload_base.h"

namespace tessaly {

namespace {
using namespace transfer;

// Applies decisions to the local database and its base (attached), reading the
// server's rows as they are now.
class DecisionWriter {
public:
    DecisionWriter(db::Connection &local, db::Connection &server) : m_local(local), m_server(server), m_merge(local, server, true, false) {}

    // False (and the local connection's error) on failure.
    bool apply(const ConflictDecision &d)
    {
        const UploadConflict &c = d.conflict;
        if (!db::queuedTables().contains(c.table))
            return true;
        TableInfo &t = m_merge.info(c.table);
        bool read = false;
        const std::optional<StoredRow> theirs = readRow(m_server, m_merge.layout(t).serverRead, t.server, c.id, &read);
        if (!read)
            return m_local.fail(m_server.error().number, m_server.error().text);
        switch (c.kind) {
        case UploadConflict::Kind::Field: return decideField(d, t, theirs);
        case UploadConflict::Kind::DeletedHere: return decideDeletedHere(d, t, theirs);
        case UploadConflict::Kind::DeletedOnServer: return decideDeletedOnServer(d, t);
        }
        return true;
    }

private:
    bool decideField(const ConflictDecision &d, const TableInfo &t, const std::optional<StoredRow> &theirs)
    {
        const UploadConflict &c = d.conflict;
        if (!baseFromServer(c, t, theirs, {c.field}))
            return false;
        return !d.keepServer || !theirs
               || m_local.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                   .arg(db::quoteIdentifier(c.table), db::quoteIdentifier(c.field), db::quoteIdentifier(t.localKey)),
                               {theirs->value(c.field).toVariant(), c.id});
    }

    bool decideDeletedHere(const ConflictDecision &d, TableInfo &t, const std::optional<StoredRow> &theirs)
    {
        const UploadConflict &c = d.conflict;
        if (!baseFromServer(c, t, theirs, t.server.names()))
            return false;
        return !d.keepServer || !theirs || m_merge.takeServerRow(t, c.id, *theirs);
    }

    bool decideDeletedOnServer(const ConflictDecision &d, const TableInfo &t)
    {
        const UploadConflict &c = d.conflict;
        if (!m_local.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(baseTable(c.table), db::quoteIdentifier(t.baseKey)), {c.id}))
            return false;
        return !d.keepServer
               || m_local.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(db::quoteIdentifier(c.table), db::quoteIdentifier(t.localKey)),
                               {c.id});
    }

    // The base takes the server's row as it is now (the columns given): a change
    // kept here is then written by the next upload, one given up is taken over.
    bool baseFromServer(const UploadConflict &c, const TableInfo &t, const std::optional<StoredRow> &theirs, const QStringList &columns)
    {
        const QString base = baseTable(c.table);
        if (!theirs)
            return m_local.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(base, db::quoteIdentifier(t.baseKey)), {c.id});
        QStringList names{db::quoteIdentifier(t.baseKey)};
        QVariantList values{c.id};
        QStringList sets;
        for (const QString &column : columns) {
            const QString baseName = t.base.named(column);
            if (baseName.isEmpty() || baseName == t.baseKey)
                continue;
            names << db::quoteIdentifier(baseName);
            values << theirs->value(column).toVariant();
            sets << db::quoteIdentifier(baseName) + QStringLiteral(" = excluded.") + db::quoteIdentifier(baseName);
        }
        const QStringList marks(names.size(), QStringLiteral("?"));
        return m_local.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT(%4) DO UPDATE SET %5")
                                .arg(base, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                                     db::quoteIdentifier(t.baseKey), sets.join(QStringLiteral(", "))),
                            values);
    }

    db::Connection &m_local;
    db::Connection &m_server;
    RowMerge m_merge;   // for the tables' columns on each side
};

enum class Recorded { Done, WithoutBase, Failed };

// Records the decisions in the local database at localPath and its base;
// Failed with error set. WithoutBase, recording nothing, when the local
// database has no base of its own.
Recorded recordDecisions(const QString &localPath, const QString &serverPath, const QList<ConflictDecision> &decisions, db::Error &error)
{
    db::Connection local(localPath);
    db::Connection server(serverPath);
    if (!local.ok() || !server.ok()) {
        error = local.ok() ? server.error() : local.error();
        return Recorded::Failed;
    }
    local.stopRecordingChanges();   // taking the server's values is no change to upload
    if (attachBase(local) != BaseState::Attached)
        return Recorded::WithoutBase;
    DecisionWriter writer(local, server);
    const bool ok = local.transaction([&] {
        for (const ConflictDecision &d : decisions) {
            if (!writer.apply(d))
                return false;
        }
        return renewBaseToken(local);
    });
    detachBase(local);
    if (!ok)
        error = local.error();
    return ok ? Recorded::Done : Recorded::Failed;
}
} // namespace

UploadOutcome decideConflicts(const QString &localPath, const QString &serverPath, const QList<ConflictDecision> &decisions,
                              const UploadProgress &progress)
{
    UploadOutcome out;
    switch (recordDecisions(localPath, serverPath, decisions, out.error)) {
    case Recorded::Failed:
        return out;
    case Recorded::WithoutBase:
        // Listed without a base (needsBase): the decisions rule the upload itself.
        return UploadLocalChanges(localPath, serverPath, progress, {.decided = decisions});
    case Recorded::Done:
        break;
    }
    return UploadLocalChanges(localPath, serverPath, progress);
}

} // namespace tessaly
