// The upload in batches: options.batchSize queue rows per server transaction,
// each row on its own savepoints, progress told after each batch.
#include "transfer/upload.h"

#include "transfer/download.h"
#include "transfer/queue_marks.h"
#include "transfer/row_labels.h"
#include "transfer/row_merge.h"
#include "transfer/school_identity.h"
#include "transfer/server_location.h"
#include "transfer/upload_base.h"

#include <QFileInfo>
#include <QSet>
#include <QScopeGuard>

namespace tessaly {

namespace {
using namespace transfer;

// The server is a sound school database and the local file one too; false with out.error set.
bool checkDatabases(db::Connection &local, db::Connection &server, UploadOutcome &out)
{
    db::Error check;
    if (!db::checkSchoolDatabase(server, check)) {
        out.error = check.number == db::kErrNotSchoolDatabase || check.number == db::kErrNotADatabase
                        ? db::Error{db::kErrNotADatabase, kServerBroken}
                        : check;
        return false;
    }
    if (!db::isSchoolDatabase(local, check)) {
        out.error = check;
        return false;
    }
    return true;
}

// Each row's savepoints journal into memory in small pieces: with the
// engine's default (64 KiB pieces until it spills to a file) every release
// freed a large block, and the allocator handed it back to the system row
// by row. The setting drops a connection's temporary objects; neither holds
// any (the local one stopped recording, the server never records).
bool journalInMemory(db::Connection &local, db::Connection &server, UploadOutcome &out)
{
    for (db::Connection *c : {&local, &server}) {
        if (!c->exec(QStringLiteral("PRAGMA temp_store = MEMORY"))) {
            out.error = c->error();
            return false;
        }
    }
    return true;
}

// Without a base nothing tells what changed here: the upload lists the places
// that differ from the server and asks first (out.needsBase), unless there are
// none. True when it may go on, overwriting.
bool nothingToAsk(db::Connection &local, db::Connection &server, const QList<QueuedRow> &rows, BaseState baseState,
                  UploadOutcome &out)
{
    RowMerge list(local, server, false, false);
    if (!list.listDifferences(rows, &out.conflicts)) {
        out.error = server.error().isSet() ? server.error() : local.error();
        out.conflicts.clear();
        return false;
    }
    if (out.conflicts.isEmpty())
        return true;
    QSet<std::pair<QString, qint64>> differing;
    for (const UploadConflict &c : std::as_const(out.conflicts))
        differing.insert({c.table, c.id});
    out.differingRows = int(differing.size());
    out.differingFields = int(out.conflicts.size());
    out.needsBase = true;
    out.foreignBase = baseState == BaseState::Foreign;
    return false;
}

// With nothing queued there is nothing to ask: a database without its own base
// takes one as it now is, as an upload that wrote all it had leaves it. An
// upload cut off after its rows and before its base is so finished.
void leaveBaseWithNothingQueued(db::Connection &local)
{
    if (attachBase(local) == BaseState::Attached) {
        detachBase(local);
        return;
    }
    db::Error baseError;
    saveUploadBase(local.path(), baseError);
}

// One queue row sent on its own savepoints: a failed row leaves no trace on
// either side. Counted into counts; false when the savepoints broke (the batch
// is given up), with the error that broke them in *cause: the row's own when
// the engine had rolled the transaction back itself (a full disk).
bool sendQueuedRow(db::Connection &local, db::Connection &server, RowMerge &merge, const QueuedRow &row, UploadOutcome &counts,
                   db::Error *cause)
{
    if (!server.exec(QStringLiteral("SAVEPOINT queued_row")) || !local.exec(QStringLiteral("SAVEPOINT queued_row"))) {
        *cause = server.error().isSet() ? server.error() : local.error();
        return false;
    }
    Sent sent = merge.send(row);
    bool noted = sent.result != Result::Failed;
    if (noted && sent.keepQueued && sent.renumbered != 0)
        noted = local.exec(QStringLiteral(R"(UPDATE "上传表" SET "ID" = ?, "新增" = 0 WHERE rowid = ?)"), {sent.renumbered, row.rowid});
    else if (noted && !sent.keepQueued)
        noted = local.exec(QStringLiteral(R"(DELETE FROM "上传表" WHERE rowid = ?)"), {row.rowid});
    if (noted) {
        server.exec(QStringLiteral("RELEASE queued_row"));
        local.exec(QStringLiteral("RELEASE queued_row"));
        switch (sent.result) {
        case Result::Added: ++counts.added; break;
        case Result::Changed: ++counts.changed; break;
        case Result::AlreadyThere: ++counts.alreadyThere; break;
        case Result::Conflict: counts.changed += sent.wrote ? 1 : 0; break;
        default: break;
        }
        counts.conflicts += sent.conflicts;
        if (!sent.keepQueued)
            ++counts.uploaded;
        return true;
    }
    if (sent.why.isEmpty())
        sent.why = local.error().text;
    const db::Error first = server.error().isSet() ? server.error()
                            : local.error().isSet() ? local.error()
                                                    : db::Error{db::kErrSql, sent.why};
    const bool rolledBack = server.exec(QStringLiteral("ROLLBACK TO queued_row")) && server.exec(QStringLiteral("RELEASE queued_row"))
                            && local.exec(QStringLiteral("ROLLBACK TO queued_row")) && local.exec(QStringLiteral("RELEASE queued_row"));
    const QString label = merge.lastRowLabel(row.table);
    counts.failed.append({row.table, row.id, sent.why, label.isEmpty() ? unreadRowLabel(row.table) : label});
    if (!rolledBack)
        *cause = first;
    return rolledBack;
}

// One batch in one transaction on each side, the local write lock taken first
// and exclusive: once the server has committed the local commit waits on no
// reader. Its counts go into out; false (out.error set) when it stopped the upload.
bool sendBatch(db::Connection &local, db::Connection &server, RowMerge &merge, const QList<QueuedRow> &batch, UploadOutcome &out)
{
    if (!local.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
        out.error = local.error();
        return false;
    }
    if (!local.isCurrentFile()) {   // replaced by another program's download meanwhile
        out.error = {db::kErrPathNotFound, db::replacedFileSentence(local.path())};
        local.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    if (!server.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        out.error = server.error();
        local.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    merge.newBatch();
    UploadOutcome counts;
    db::Error cause;
    bool broken = false;
    for (const QueuedRow &row : batch) {
        if (!sendQueuedRow(local, server, merge, row, counts, &cause)) {
            broken = true;
            break;
        }
    }
    // The base's rows change with the batch: the local database and its base
    // take a new token in the same commit.
    if (!broken && merge.hasBase() && !renewBaseToken(local))
        broken = true;
    if (broken || !server.exec(QStringLiteral("COMMIT"))) {
        out.error = cause.isSet() ? cause : server.error().isSet() ? server.error() : local.error();
        server.exec(QStringLiteral("ROLLBACK"));
        local.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    if (!local.exec(QStringLiteral("COMMIT"))) {
        out.error = local.error();
        out.serverUpdated = true;
        local.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    out.uploaded += counts.uploaded;
    out.added += counts.added;
    out.changed += counts.changed;
    out.alreadyThere += counts.alreadyThere;
    out.conflicts += counts.conflicts;
    out.failed += counts.failed;
    return true;
}

// The queue rows sent batch by batch, progress told after each.
void sendBatches(db::Connection &local, db::Connection &server, RowMerge &merge, const QList<QueuedRow> &rows,
                 const UploadProgress &progress, int batchSize, UploadOutcome &out)
{
    const int total = int(rows.size());
    int done = 0;
    for (qsizetype first = 0; first < rows.size(); first += batchSize) {
        const QList<QueuedRow> batch = rows.mid(first, batchSize);
        if (!sendBatch(local, server, merge, batch, out))
            break;
        done += int(batch.size());
        if (progress)
            progress(done, total);
    }
}
} // namespace

UploadOutcome uploadQueue(db::Connection &local, db::Connection &server, const UploadProgress &progress,
                          const UploadOptions &options)
{
    UploadOutcome out;
    local.stopRecordingChanges();   // renumbered rows are no new changes
    if (!checkDatabases(local, server, out))
        return out;
    if (!checkSameSchool(local, server, QStringLiteral("上传"), out.error))
        return out;
    const std::optional<QList<QueuedRow>> rows = markAndReadQueue(local);
    if (!rows) {
        out.error = local.error();
        return out;
    }
    if (rows->isEmpty()) {
        out.ok = true;
        leaveBaseWithNothingQueued(local);
        return out;
    }
    if (!journalInMemory(local, server, out))
        return out;
    const BaseState baseState = attachBase(local);
    const bool haveBase = baseState == BaseState::Attached;
    const auto detach = qScopeGuard([&] {
        if (haveBase)
            detachBase(local);
    });
    const bool overwrite = !haveBase && (options.decided || nothingToAsk(local, server, *rows, baseState, out));
    if (!haveBase && !overwrite)
        return out;
    if (!shareSchoolIdentity(local, server, true, out.error))
        return out;
    RowMerge merge(local, server, haveBase, overwrite);
    if (!haveBase && options.decided)
        merge.decideWithoutBase(*options.decided);
    if (!merge.prepareTables(*rows)) {
        out.error = server.error().isSet() ? server.error() : local.error();
        return out;
    }
    sendBatches(local, server, merge, *rows, progress, options.batchSize, out);
    // The commits of the database with its base are settled: a super-journal
    // a killed upload left goes now, not at a later read.
    if (haveBase)
        db::removeStaleSuperJournals(local);
    out.lockedKept = merge.lockedKept();
    out.ok = !out.error.isSet() && out.failed.isEmpty();
    if (!out.ok && !out.error.isSet())
        out.error = {db::kErrSql, QStringLiteral("有%1条记录没有上传。").arg(out.failed.size())};
    // The first upload without a base leaves one: the local database as it now is.
    if (!haveBase && out.ok) {
        db::Error baseError;
        saveUploadBase(local.path(), baseError);
    }
    return out;
}

void adoptOwnBase(const QString &localPath)
{
    if (!QFileInfo::exists(localPath) || !QFileInfo::exists(uploadBasePath(localPath)))
        return;
    {
        db::Connection local(localPath);
        if (!local.ok() || queuedRowCount(local) != 0 || attachBase(local) != BaseState::Foreign)
            return;
    }
    db::Error error;
    saveUploadBase(localPath, error);
}

UploadOutcome UploadLocalChanges(const QString &localPath, const QString &serverPath, const UploadProgress &progress,
                                 const UploadOptions &options)
{
    UploadOutcome out;
    if (db::isSameFile(localPath, serverPath)) {
        out.error = {db::kErrSql, QStringLiteral("现在使用的就是本机数据库，没有可以上传到的服务器数据库。")};
        return out;
    }
    removeTransferLeftovers(QFileInfo(db::resolvePath(localPath)).absolutePath());
    db::Connection local(localPath);
    if (!local.ok()) {
        out.error = local.error();
        return out;
    }
    db::Connection server(serverPath);
    if (!server.ok()) {
        out.error = server.error().number == db::kErrNotADatabase ? db::Error{db::kErrNotADatabase, kServerBroken}
                                                                  : server.error();
        return out;
    }
    return uploadQueue(local, server, progress, options);
}

} // namespace tessaly
