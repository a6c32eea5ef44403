#pragma once
// One queued row merged into the server field by field against the base: what
// changed here since the base is written where the server still holds the base
// value, and is a conflict where the server changed it too.
#include "transfer/queue_marks.h"
#include "transfer/stored_row.h"
#include "transfer/upload.h"
#include "school/exam_locks.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tessaly::transfer {

// Where each column of a table is on the other sides, and the reads of its rows.
struct TableLayout {
    std::vector<int> serverOfLocal;   // by local place: the server's place, -1 when it lacks the column
    std::vector<int> baseOfLocal;
    std::vector<bool> lockedLocal;    // the local column is of an exam locked on the server
    std::vector<int> serverOfBase;    // by base place
    std::vector<int> localOfBase;
    QString localRead;
    QString serverRead;
    QString baseRead;
    // Names quoted for statements: the table, the base's table, the keys, each side's columns.
    QString table;
    QString baseTable;
    QString localKey;
    QString serverKey;
    QString baseKey;
    QStringList serverColumns;
    QStringList baseColumns;
};

// What one upload knows of a table on each side.
struct TableInfo {
    QString name;
    TableColumns local;
    TableColumns server;
    TableColumns base;
    QString localKey;
    QString serverKey;
    QString baseKey;
    QSet<QString> locked;   // server columns of locked exams
    QSet<QString> added;    // server columns this upload added (they held nothing before)
    qint64 nextId = 0;      // the next ID for a locally inserted row; 0 until asked
    std::optional<TableLayout> layout;   // made when first needed, again after a column is added
};

// What became of one queue row.
enum class Result { Added, Changed, AlreadyThere, Conflict, Failed };

// What send() tells of one queue row.
struct Sent {
    Result result = Result::Failed;
    QString why;                       // why it failed
    QList<UploadConflict> conflicts;
    bool keepQueued = false;           // conflicts listed: the row stays queued
    qint64 renumbered = 0;             // the ID a row kept queued now has (matched to a server row); 0 when unchanged
    bool wrote = false;                // a row with conflicts had other fields written
};

class RowMerge {
public:
    RowMerge(db::Connection &local, db::Connection &server, bool haveBase, bool overwrite)
        : m_local(local), m_server(server), m_haveBase(haveBase), m_overwrite(overwrite)
    {
    }

    // Adds the columns the server (and the base) lack for the queued tables,
    // every exam column of the section tables the server lacks, and the
    // server's table of marks; false on failure (see the connections' errors).
    bool prepareTables(const QList<QueuedRow> &rows);

    // Lists the places of the queued rows whose values the server holds
    // otherwise, writing nothing: each differing field of a row both sides
    // hold (not of a column the server lacks or of a locked exam), a row gone
    // here that the server holds, a row here that the server lacks although it
    // was there before (a new row overwrites nothing). Their ids are the
    // server's, as send() merges them.
    bool listDifferences(const QList<QueuedRow> &rows, QList<UploadConflict> *differences);

    // Without a base: the user's decisions on the places listed (see
    // UploadOptions::decided) rule what send() writes.
    void decideWithoutBase(const QList<ConflictDecision> &decisions);

    // Writes one queue row into the server (inside the callers' transactions).
    Sent send(const QueuedRow &queued);
    // The row the last send() read, as a user knows it; empty when it read none.
    QString lastRowLabel(const QString &table) const;

    // The next batch may see other computers' rows: new IDs are asked for again.
    void newBatch();

    int lockedKept() const { return m_lockedKept; }
    // The local connection has the base attached: each send writes it too.
    bool hasBase() const { return m_haveBase; }

    TableInfo &info(const QString &table);
    const TableLayout &layout(TableInfo &t);
    // The local row numbered id becomes the server's row (every column both
    // have); false with the local connection's error.
    bool takeServerRow(TableInfo &t, qint64 id, const StoredRow &theirs);

private:
    // Why the row cannot be sent at all; empty when it can.
    QString unsendable(const QueuedRow &row);
    std::optional<StoredRow> readLocal(TableInfo &t, const QVariant &id, bool *ok);
    std::optional<StoredRow> readServer(TableInfo &t, const QVariant &id, bool *ok);
    std::optional<StoredRow> readBase(TableInfo &t, const QVariant &id, bool *ok);

    // A row first inserted here: added under a new ID (its result), or matched
    // to the server's row it already is (nullopt; *serverId that row's ID).
    std::optional<Result> matchOrAdd(const QueuedRow &row, TableInfo &t, qint64 *serverId, Sent &sent);
    Result addNewRow(const QueuedRow &row, TableInfo &t, Sent &sent);
    // The local row numbered id, when it was added here and is still queued as
    // new, moves to a number neither side uses, its queue row with it, so that
    // a row the server numbered so can take it; *moved false when it is no
    // such row. False on failure (see the connections' errors).
    bool moveAddedRowAside(TableInfo &t, qint64 id, bool *moved);
    // Deleted here: deleted on the server where its row still holds the base values.
    Result sendDeletion(const QueuedRow &row, TableInfo &t, qint64 serverId, Sent &sent);
    // Changed here, gone on the server.
    Result sendLostRow(const QueuedRow &row, TableInfo &t, qint64 serverId, Sent &sent);
    // Changed on both: field by field.
    Result mergeFields(const QueuedRow &row, TableInfo &t, qint64 serverId, Sent &sent);

    // The server's row a row first inserted here already is: the row its mark
    // names (sent by an interrupted upload), else sameRowOnServer.
    std::optional<qint64> serverRowOf(const QueuedRow &row, TableInfo &t, const StoredRow &mine, bool *ok);
    // The server's row that a new local row already is: the same ID with the
    // same values, or the same identifying columns.
    std::optional<qint64> sameRowOnServer(const QString &tableName, TableInfo &t, const StoredRow &mine, qint64 localId,
                                          bool *ok);
    // The refusal when the server holds the row's 学籍号 for another student
    // (another ID than except); empty when it does not.
    QString numberTakenOnServer(const QString &tableName, const StoredRow &mine, std::optional<qint64> except, bool *ok);
    // Above every ID either side has or had (the server's sequence included):
    // no row another computer added, and no local row, can hold it.
    QVariant nextId(const QString &tableName, TableInfo &t);
    bool insert(TableInfo &t, const QVariant &id, const StoredRow &mine);
    // The local row (and its base row) take the server's ID.
    bool renumber(TableInfo &t, qint64 from, qint64 to);
    // The base row becomes `values` (by local place; null pointers left out, as
    // are the columns the base lacks); where it was `old`, only the fields that
    // differ are written.
    bool writeBase(TableInfo &t, qint64 id, const std::vector<const StoredValue *> &values, const StoredRow *old = nullptr);
    bool clearBase(TableInfo &t, qint64 id);

    // Without a base and with decisions: the decision on a place of the row
    // (field empty for the whole row), while the values listed with it are
    // still the row's (mine, theirs: null for a row one side lacks); nullptr
    // when there is none, or they changed since.
    const ConflictDecision *decisionFor(const QString &table, qint64 id, UploadConflict::Kind kind, const QString &field,
                                        const StoredValue &mine, const StoredValue &theirs) const;

    db::Connection &m_local;
    db::Connection &m_server;
    bool m_haveBase = false;
    bool m_overwrite = false;
    // The user's decisions without a base, by place (decisionKey); set while decided.
    std::optional<QHash<QString, ConflictDecision>> m_decided;
    std::unordered_map<QString, TableInfo> m_tables;
    QList<school::ExamLock> m_locks;
    bool m_locksRead = false;
    bool m_marksExist = true;
    bool m_queueMoved = false;   // a queue row's ID changed since the queue was read   // the server has 上传记录 (prepareTables makes it; a count runs without)
    int m_lockedKept = 0;
    // The rows the last send() read: the local one, the server's and the base's.
    std::optional<StoredRow> m_mine;
    std::optional<StoredRow> m_theirs;
    std::optional<StoredRow> m_base;
};

} // namespace tessaly::transfer
