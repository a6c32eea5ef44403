/*
 * Merges the local upload queue into the server one row at a time, judging each column three ways
 * against the base, the state at the last download. prepareTables first widens the server and the
 * base with the queued tables' new columns. listDifferences lists differences for the user, and
 * decideWithoutBase takes the user's choices, which count only where a row has no base. send reads
 * a row's local, base and server versions and takes one path: matchOrAdd/addNewRow, sendDeletion,
 * sendLostRow or mergeFields. Per-table column lists and index maps are cached in m_tables, and
 * the last row sent stays in m_mine, m_theirs and m_base for lastRowLabel.
 */
#include "transfer/row_merge.h"

#include "transfer/row_labels.h"
#include "transfer/upload_base.h"
#include "school/class_code.h"
#include "school/exam_columns.h"
#include "db/typed_read.h"

#include <QSqlQuery>
#include <algorithm>

namespace tessaly::transfer {

namespace {
// Every value of a row, by its place.
std::vector<const StoredValue *> allOf(const StoredRow &row)
{
    // The pointers point into row, so they live only as long as row does; writeBase reads them in
    // local column order.
    std::vector<const StoredValue *> values;
    values.reserve(row.values.size());
    for (const StoredValue &v : row.values)
        values.push_back(&v);
    return values;
}

Result failWith(Sent &sent, const QString &text)
{
    // The reason goes to sent.why, and callers return the Failed result straight on.
    sent.why = text;
    return Result::Failed;
}
} // namespace

// Before any row is sent, adds to the server each local column of a queued table that it lacks, in
// one server transaction that also makes the marks table. With a base, it then adds the same
// columns to the base in a local transaction. Each added column is appended to the cached column
// lists and the table's layout is dropped, so later index maps include it. Returns false at the
// first failing statement.
bool RowMerge::prepareTables(const QList<QueuedRow> &rows)
{
    QSet<QString> tables;
    for (const QueuedRow &row : rows) {
        // Unknown table names are left out here; send refuses them later with their own message.
        if (db::queuedTables().contains(row.table))
            tables.insert(row.table);
    }
    // Every exam of the section tables travels, also one without a queued
    // score (created here, its registry row queued): a server without the
    // column would list no such exam.
    QSet<QString> withExams = tables;
    for (const QString &section : {school::kTablePrimary, school::kTableJunior, school::kTableSenior})
        withExams.insert(section);
    const bool serverDone = m_server.transaction([&] {
        if (!makeMarksTable(m_server))
            return false;
        for (const QString &table : std::as_const(withExams)) {
            TableInfo &t = info(table);
            for (const QString &column : t.local.names()) {
                // For a section table with nothing queued, only exam columns are added.
                if (t.server.indexOf(column) >= 0 || (!tables.contains(table) && !school::isExamColumnName(column)))
                    continue;
                if (!db::addColumn(m_server, table, column, db::columnType(m_local, table, column)))
                    return false;
                t.server.append(column);
                t.added.insert(column);
                // The layout indexes the column lists, so it is rebuilt on its next use.
                t.layout.reset();
            }
        }
        return true;
    });
    // Without a base there is nothing on the local side to widen.
    if (!serverDone || !m_haveBase)
        return serverDone;
    return m_local.transaction([&] {
        for (const QString &table : tables) {
            TableInfo &t = info(table);
            for (const QString &column : t.local.names()) {
                if (t.base.indexOf(column) >= 0)
                    continue;
                // The base column is REAL for a REAL local column and TEXT for every other type.
                const QString type = db::columnType(m_local, table, column) == db::ColumnType::Real ? QStringLiteral("REAL")
                                                                                                      : QStringLiteral("TEXT");
                if (!m_local.exec(QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN %3 %4")
                                      .arg(db::quoteIdentifier(kBase), db::quoteIdentifier(table), db::quoteIdentifier(column), type)))
                    return false;
                t.base.append(column);
                t.layout.reset();
            }
        }
        return true;
    });
}

// Lists every place where a queued row and its server row differ, for the user to decide before
// sending; nothing is written. Returns false only on a read error, with that connection's error
// set.
bool RowMerge::listDifferences(const QList<QueuedRow> &rows, QList<UploadConflict> *differences)
{
    // Cached for serverRowOf, which looks up marks only when the server has their table.
    m_marksExist = db::tableExists(m_server, kMarks);
    for (const QueuedRow &row : rows) {
        if (!db::queuedTables().contains(row.table) || row.id.isNull())
            continue;
        TableInfo &t = info(row.table);
        if (t.localKey.isEmpty() || t.serverKey.isEmpty())
            continue;
        bool ok = false;
        const std::optional<StoredRow> mine = readLocal(t, row.id, &ok);
        if (!ok)
            return false;
        // A row not first inserted here already carries the server's number.
        std::optional<qint64> serverId = row.id.toLongLong();
        if (row.inserted && mine) {
            // A row added here is compared with the server row it matches by mark or by content,
            // if there is one.
            serverId = serverRowOf(row, t, *mine, &ok);
            if (!ok)
                return false;
        } else if (row.inserted) {
            serverId = std::nullopt;   // added and deleted again here
        }
        if (!serverId)
            continue;   // new here: it overwrites nothing
        const std::optional<StoredRow> theirs = readServer(t, *serverId, &ok);
        if (!ok)
            return false;
        if (mine && theirs) {
            const TableLayout &l = layout(t);
            for (int i = 0; i < int(t.local.size()); ++i) {
                const int server = l.serverOfLocal[size_t(i)];
                const QString &column = t.local.names()[i];
                // Key columns, columns the server lacks and exam-locked columns never reach the
                // server, so they are not listed.
                if (column == t.localKey || server < 0 || l.lockedLocal[size_t(i)])
                    continue;
                const StoredValue &a = mine->at(i);
                const StoredValue &s = theirs->at(server);
                if (sameValue(a, s))
                    continue;
                // A password difference is listed with both values null; decisionFor therefore
                // does not compare its values.
                const bool secret = isPasswordColumn(row.table, column);
                differences->append({UploadConflict::Kind::Field, row.table, *serverId, rowLabel(row.table, *mine), column,
                                     secret ? QVariant() : s.toVariant(), secret ? QVariant() : a.toVariant()});
            }
        } else if (mine || theirs) {
            // When only one side has the row: DeletedOnServer if this copy still has it,
            // DeletedHere if only the server does. The label comes from whichever row exists.
            differences->append({mine ? UploadConflict::Kind::DeletedOnServer : UploadConflict::Kind::DeletedHere, row.table, *serverId,
                                 rowLabel(row.table, mine ? *mine : *theirs), QString(), QVariant(), QVariant()});
        }
    }
    return true;
}

namespace {
// Example: table T, id 42 and field "Name" give T|42|<kind as int>|name, so the field's case does
// not matter.
QString decisionKey(const QString &table, qint64 id, UploadConflict::Kind kind, const QString &field)
{
    return QStringLiteral("%1|%2|%3|%4").arg(table).arg(id).arg(int(kind)).arg(field.toLower());
}

const QString kChangedSinceListed =
    QStringLiteral("列出与服务器上不同的数据以后，这条记录又改过了，没有上传：再上传一次时重新选择。");
} // namespace

void RowMerge::decideWithoutBase(const QList<ConflictDecision> &decisions)
{
    // Replaces any earlier set of decisions; of two decisions with the same key, the later one
    // wins.
    QHash<QString, ConflictDecision> &decided = m_decided.emplace();
    for (const ConflictDecision &d : decisions)
        decided.insert(decisionKey(d.conflict.table, d.conflict.id, d.conflict.kind, d.conflict.field), d);
}

// A decision stands only for the values it was made on. A field whose server or local value has
// changed since it was listed gives nullptr, and the callers then fail the row with
// kChangedSinceListed. Deletion conflicts are matched by key alone.
const ConflictDecision *RowMerge::decisionFor(const QString &table, qint64 id, UploadConflict::Kind kind, const QString &field,
                                              const StoredValue &mine, const StoredValue &theirs) const
{
    const auto it = m_decided->constFind(decisionKey(table, id, kind, field));
    if (it == m_decided->constEnd())
        return nullptr;
    const UploadConflict &c = it->conflict;
    // A password was listed without its values: it is decided as listed.
    if (kind == UploadConflict::Kind::Field && !isPasswordColumn(table, field)
        && (c.serverValue != theirs.toVariant() || c.localValue != mine.toVariant()))
        return nullptr;
    return &*it;
}

bool RowMerge::takeServerRow(TableInfo &t, qint64 id, const StoredRow &theirs)
{
    const TableLayout &l = layout(t);
    // Overwrites the local row with the server's values for every column both sides have. INSERT
    // OR REPLACE removes the old row first, so a column only this copy has falls back to its
    // default.
    QStringList names{l.localKey};
    QVariantList values{id};
    for (int i = 0; i < int(t.local.size()); ++i) {
        const int server = l.serverOfLocal[size_t(i)];
        if (t.local.names()[i] == t.localKey || server < 0)
            continue;
        names << db::quoteIdentifier(t.local.names()[i]);
        values << theirs.at(server).toVariant();
    }
    const QStringList marks(names.size(), QStringLiteral("?"));
    return m_local.exec(
        QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)").arg(l.table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        values);
}

// Sends one queued row and reports what happened. The row's versions are read in turn: the local
// one, then the base one where a base exists and the row came from the server, then the server's.
// Then a path is chosen: an added row is matched or added, a row gone here becomes a deletion, a
// row gone on the server becomes a lost row, and otherwise the fields are merged.
Sent RowMerge::send(const QueuedRow &queued)
{
    Sent sent;
    // A row added here may have been moved aside since the queue was read:
    // its queue row holds its number now.
    std::optional<QueuedRow> moved;
    if (m_queueMoved && queued.inserted) {
        // A queue row's ID can differ from the one read earlier only after moveAddedRowAside has
        // run.
        const QVariant id = m_local.scalar(QStringLiteral(R"(SELECT "ID" FROM "上传表" WHERE rowid = ?)"), {queued.rowid});
        if (m_local.error().isSet()) {
            sent.result = failWith(sent, m_local.error().text);
            return sent;
        }
        if (id.isValid() && !id.isNull() && id != queued.id) {
            moved = queued;
            moved->id = id;
        }
    }
    const QueuedRow &row = moved ? *moved : queued;
    // Cleared first so that lastRowLabel never names the previous row after an early failure.
    m_mine.reset();
    m_theirs.reset();
    m_base.reset();
    const QString refused = unsendable(row);
    if (!refused.isEmpty()) {
        sent.result = failWith(sent, refused);
        return sent;
    }
    TableInfo &t = info(row.table);
    const auto result = [&]() -> Result {
        bool ok = false;
        m_mine = readLocal(t, row.id, &ok);
        if (!ok)
            return failWith(sent, m_local.error().text);
        qint64 serverId = row.id.toLongLong();
        // For a row added here, the base row is read in matchOrAdd under the number found on the
        // server.
        if (m_haveBase && !row.inserted) {
            m_base = readBase(t, row.id, &ok);
            if (!ok)
                return failWith(sent, m_local.error().text);
        }
        if (row.inserted) {
            if (!m_mine)
                return Result::AlreadyThere;   // added and deleted again here: the server never had it
            // matchOrAdd returns a result when it added the row. Otherwise serverId now names the
            // matching server row and the merge goes on.
            if (const std::optional<Result> done = matchOrAdd(row, t, &serverId, sent))
                return *done;
        }
        m_theirs = readServer(t, serverId, &ok);
        if (!ok)
            return failWith(sent, m_server.error().text);
        if (!m_mine)
            return sendDeletion(row, t, serverId, sent);
        if (!m_theirs)
            return sendLostRow(row, t, serverId, sent);
        return mergeFields(row, t, serverId, sent);
    };
    sent.result = result();
    return sent;
}

// Names the row of the last send: its local version, else the server's, else an empty string.
QString RowMerge::lastRowLabel(const QString &table) const
{
    if (m_mine)
        return rowLabel(table, *m_mine);
    return m_theirs ? rowLabel(table, *m_theirs) : QString();
}

// Checks, in order: a table the upload handles, a key value, the table on the server, and an ID
// column on both sides. The first check that fails gives the message; if all pass, the result is
// empty.
QString RowMerge::unsendable(const QueuedRow &row)
{
    if (!db::queuedTables().contains(row.table))
        return QStringLiteral("上传表中的表名“%1”不能上传。").arg(row.table);
    if (row.id.isNull())
        return QStringLiteral("上传表中表“%1”的记录没有ID。").arg(row.table);
    TableInfo &t = info(row.table);
    if (t.server.isEmpty())
        return QStringLiteral("服务器数据库中找不到表“%1”。").arg(row.table);
    if (t.localKey.isEmpty() || t.serverKey.isEmpty())
        return QStringLiteral("表“%1”没有ID字段。").arg(row.table);
    return QString();
}

// The three readers differ only in connection, prepared select and column list. *ok false means a
// read error, and nullopt means the row is missing.
std::optional<StoredRow> RowMerge::readLocal(TableInfo &t, const QVariant &id, bool *ok)
{
    return readRow(m_local, layout(t).localRead, t.local, id, ok);
}

std::optional<StoredRow> RowMerge::readServer(TableInfo &t, const QVariant &id, bool *ok)
{
    return readRow(m_server, layout(t).serverRead, t.server, id, ok);
}

std::optional<StoredRow> RowMerge::readBase(TableInfo &t, const QVariant &id, bool *ok)
{
    return readRow(m_local, layout(t).baseRead, t.base, id, ok);
}

// For a row added here: finds the server row it matches, by mark and then by content, or adds it.
// When that server row has another number, the local row is renumbered to it. A local row already
// holding that number is first moved aside if it is also a queued addition; otherwise this row
// fails. Returns nullopt when the row goes on to be merged with that server row.
std::optional<Result> RowMerge::matchOrAdd(const QueuedRow &row, TableInfo &t, qint64 *serverId, Sent &sent)
{
    bool ok = false;
    const std::optional<qint64> same = serverRowOf(row, t, *m_mine, &ok);
    if (!ok)
        return failWith(sent, m_server.error().text);
    if (!same)
        return addNewRow(row, t, sent);
    const qint64 localId = row.id.toLongLong();
    *serverId = *same;
    if (*serverId != localId) {
        const QString table = db::quoteIdentifier(row.table);
        const QString localKey = db::quoteIdentifier(t.localKey);
        // Whether this copy already uses the server's number for another row.
        const QVariant taken = m_local.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(table, localKey), {*serverId});
        if (m_local.error().isSet())
            return failWith(sent, m_local.error().text);
        bool movedAside = false;
        if (taken.toInt() > 0 && !moveAddedRowAside(t, *serverId, &movedAside))
            return failWith(sent, m_local.error().isSet() ? m_local.error().text : m_server.error().text);
        // The number is held by a row that is not a queued addition, so renumbering would collide;
        // this row fails and names that other row.
        if (taken.toInt() > 0 && !movedAside) {
            const std::optional<StoredRow> other = readLocal(t, *serverId, &ok);
            return failWith(sent, QStringLiteral("服务器上已经有这条记录，但它在服务器上的编号被本机的另一条记录（%1）占用，没有上传。")
                                      .arg(other ? rowLabel(row.table, *other) : unreadRowLabel(row.table)));
        }
        if (!renumber(t, localId, *serverId))
            return failWith(sent, m_local.error().text);
    }
    // Set also when the number stays the same.
    sent.renumbered = *serverId;
    // The server's row as it was at the download, where the base has it
    // (a row queued before the download took the queue away).
    if (m_haveBase) {
        m_base = readBase(t, *serverId, &ok);
        if (!ok)
            return failWith(sent, m_local.error().text);
    }
    return std::nullopt;
}

// Gives the local row numbered id a fresh number from nextId, and its queue row too, but only when
// the queue lists it as added here. *moved stays false when it is not, and that is no error. From
// then on, send re-reads each added row's number from the queue (m_queueMoved).
bool RowMerge::moveAddedRowAside(TableInfo &t, qint64 id, bool *moved)
{
    *moved = false;
    const QVariant queued = m_local.scalar(QStringLiteral(R"(SELECT rowid FROM "上传表" WHERE "表名" = ? AND "ID" = ? AND "新增" = 1)"),
                                           {t.name, id});
    if (m_local.error().isSet())
        return false;
    if (!queued.isValid() || queued.isNull())
        return true;
    // nextId starts above every ID on both sides, so the fresh number is free in this copy.
    const QVariant to = nextId(t.name, t);
    if (!to.isValid())
        return false;
    const TableLayout &l = layout(t);
    if (!m_local.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(l.table, l.localKey), {to, id})
        || !m_local.exec(QStringLiteral(R"(UPDATE "上传表" SET "ID" = ? WHERE rowid = ?)"), {to, queued}))
        return false;
    m_queueMoved = true;
    *moved = true;
    return true;
}

// Adds the row to the server under the next free number and notes its mark beside it. Then it
// renumbers the local row to match and records the sent values as the row's base, so a later
// upload sees the row as unchanged. A section-table row whose 学籍号 is already held by another
// server student is refused before anything is written.
Result RowMerge::addNewRow(const QueuedRow &row, TableInfo &t, Sent &sent)
{
    bool ok = false;
    if (isSectionTable(row.table)) {
        const QString refused = numberTakenOnServer(row.table, *m_mine, std::nullopt, &ok);
        if (!ok)
            return failWith(sent, m_server.error().text);
        if (!refused.isEmpty())
            return failWith(sent, refused);
    }
    const QVariant newId = nextId(row.table, t);
    if (!newId.isValid())
        return failWith(sent, m_server.error().isSet() ? m_server.error().text : m_local.error().text);
    if (!insert(t, newId, *m_mine))
        return failWith(sent, m_server.error().text);
    // Without a mark, only content matching can find this row again after an interrupted run.
    if (!row.mark.isEmpty() && !noteMark(m_server, row.mark, row.table, newId))
        return failWith(sent, m_server.error().text);
    if (!renumber(t, row.id.toLongLong(), newId.toLongLong()))
        return failWith(sent, m_local.error().text);
    if (!writeBase(t, newId.toLongLong(), allOf(*m_mine)))
        return failWith(sent, m_local.error().text);
    return Result::Added;
}

// The row is gone here. If it is gone on the server too, only the base row is dropped. Otherwise
// the server row is deleted only when untouched: with a base row, every shared column must still
// equal the base; without one, untouched starts as m_overwrite. A decision to keep the server's
// row restores it here instead. A touched row becomes a DeletedHere conflict and stays queued.
Result RowMerge::sendDeletion(const QueuedRow &row, TableInfo &t, qint64 serverId, Sent &sent)
{
    if (!m_theirs)
        return clearBase(t, serverId) ? Result::AlreadyThere : failWith(sent, m_local.error().text);
    bool untouched = m_overwrite;
    if (m_decided && !m_base) {
        const ConflictDecision *d = decisionFor(row.table, serverId, UploadConflict::Kind::DeletedHere, QString(), nullValue(), nullValue());
        if (!d)
            return failWith(sent, kChangedSinceListed);
        if (d->keepServer)
            return takeServerRow(t, serverId, *m_theirs) ? Result::AlreadyThere : failWith(sent, m_local.error().text);
    }
    if (m_base) {
        untouched = true;
        const TableLayout &l = layout(t);
        for (int j = 0; j < int(t.base.size()); ++j) {
            const int server = l.serverOfBase[size_t(j)];
            // The key is skipped and so are columns the server lacks; any other difference means
            // the server changed the row since the base was taken.
            if (t.base.names()[j].compare(t.baseKey, Qt::CaseInsensitive) != 0 && server >= 0
                && !sameValue(m_theirs->at(server), m_base->at(j)))
                untouched = false;
        }
    }
    if (!untouched) {
        sent.conflicts.append({UploadConflict::Kind::DeletedHere, row.table, serverId, rowLabel(row.table, *m_theirs), QString(),
                               QVariant(), QVariant()});
        sent.keepQueued = true;
        return Result::Conflict;
    }
    const TableLayout &l = layout(t);
    if (!m_server.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(l.table, l.serverKey), {serverId}))
        return failWith(sent, m_server.error().text);
    return clearBase(t, serverId) ? Result::Changed : failWith(sent, m_local.error().text);
}

// The row is here but not on the server. With a base row and no overwrite, it becomes a
// DeletedOnServer conflict. With decisions and no base row, a choice of the server's side deletes
// the row here. Otherwise it is inserted under serverId after the 学籍号 check, and its values become
// its base.
Result RowMerge::sendLostRow(const QueuedRow &row, TableInfo &t, qint64 serverId, Sent &sent)
{
    if (m_base && !m_overwrite) {
        // Deleted on the server meanwhile: not brought back without asking.
        sent.conflicts.append({UploadConflict::Kind::DeletedOnServer, row.table, serverId, rowLabel(row.table, *m_mine), QString(),
                               QVariant(), QVariant()});
        sent.keepQueued = true;
        return Result::Conflict;
    }
    if (m_decided && !m_base) {
        const ConflictDecision *d = decisionFor(row.table, serverId, UploadConflict::Kind::DeletedOnServer, QString(), nullValue(), nullValue());
        if (!d)
            return failWith(sent, kChangedSinceListed);
        if (d->keepServer) {
            const TableLayout &l = layout(t);
            return m_local.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(l.table, l.localKey), {serverId})
                       ? Result::AlreadyThere
                       : failWith(sent, m_local.error().text);
        }
    }
    bool ok = false;
    if (isSectionTable(row.table)) {
        const QString refused = numberTakenOnServer(row.table, *m_mine, serverId, &ok);
        if (!ok)
            return failWith(sent, m_server.error().text);
        if (!refused.isEmpty())
            return failWith(sent, refused);
    }
    if (!insert(t, serverId, *m_mine))
        return failWith(sent, m_server.error().text);
    return writeBase(t, serverId, allOf(*m_mine)) ? Result::Added : failWith(sent, m_local.error().text);
}

// A three-way merge per column: a is this copy's value, s the server's and b the base's. b is the
// server's value when overwriting without a base row, and null when there is neither. For example,
// b 80, a 85, s 80 sends 85; b 80, a 80, s 90 sends nothing and keeps 90 on the server; b 80, a
// 85, s 90 is a conflict. Writes happen only after every column is decided, so a refused 学籍号
// leaves both sides as they were.
Result RowMerge::mergeFields(const QueuedRow &row, TableInfo &t, qint64 serverId, Sent &sent)
{
    const TableLayout &l = layout(t);
    const StoredRow &mine = *m_mine;
    const StoredRow &theirs = *m_theirs;
    const StoredRow *base = m_base ? &*m_base : nullptr;
    QStringList sets;
    QVariantList values;
    QStringList localSets;     // without a base: the server's values kept by the user's decision
    QVariantList localValues;
    // For each local column, the value the base should hold afterwards; null leaves that base
    // column as it is.
    std::vector<const StoredValue *> newBase(mine.values.size(), nullptr);
    bool lockedKept = false;
    bool numberWritten = false;
    for (int i = 0; i < int(t.local.size()); ++i) {
        const int server = l.serverOfLocal[size_t(i)];
        const QString &column = t.local.names()[i];
        if (column == t.localKey || server < 0)
            continue;
        const StoredValue &a = mine.at(i);
        const StoredValue &s = theirs.at(server);
        const StoredValue &b = m_overwrite && !base ? s : (base ? base->at(l.baseOfLocal[size_t(i)]) : nullValue());
        // The value is unchanged here or already equal, so nothing is sent and the base takes this
        // copy's value.
        if (sameValue(a, b) || sameValue(a, s)) {
            newBase[size_t(i)] = &a;
            continue;
        }
        // An exam column locked on the server keeps the server's value; m_lockedKept counts the
        // rows where this held back a change.
        if (l.lockedLocal[size_t(i)]) {
            lockedKept = true;
            newBase[size_t(i)] = &a;
            continue;
        }
        // Without a base the user decided each place (a column added by this
        // upload held nothing to keep).
        if (m_decided && !base && !t.added.contains(t.server.names()[server])) {
            const ConflictDecision *d = decisionFor(row.table, serverId, UploadConflict::Kind::Field, column, a, s);
            if (!d)
                return failWith(sent, kChangedSinceListed);
            // Keeping the server's value writes it into this copy instead; the base entry stays
            // null, as there is no base row.
            if (d->keepServer) {
                localSets << db::quoteIdentifier(column) + QStringLiteral(" = ?");
                localValues << s.toVariant();
                continue;
            }
        }
        // Changed only here, so the local value goes to the server.
        if (sameValue(s, b)) {
            sets << l.serverColumns[server] + QStringLiteral(" = ?");
            values << a.toVariant();
            newBase[size_t(i)] = &a;
            if (column.compare(QStringLiteral("学籍号"), Qt::CaseInsensitive) == 0)
                numberWritten = true;
            continue;
        }
        // A password is never shown: the conflict names the account only.
        const bool secret = isPasswordColumn(row.table, column);
        sent.conflicts.append({UploadConflict::Kind::Field, row.table, serverId, rowLabel(row.table, mine), column,
                               secret ? QVariant() : s.toVariant(), secret ? QVariant() : a.toVariant()});
        // Both sides changed, so the base keeps its old value and the conflict shows again on the
        // next upload.
        newBase[size_t(i)] = &b;
    }
    if (lockedKept)
        ++m_lockedKept;
    // A changed 学籍号 is checked against the server's other rows before anything is written. On a
    // clash the row fails outright, and its conflicts are dropped with it.
    if (numberWritten && isSectionTable(row.table)) {
        bool ok = false;
        const QString refused = numberTakenOnServer(row.table, mine, serverId, &ok);
        if (!ok)
            return failWith(sent, m_server.error().text);
        if (!refused.isEmpty()) {
            sent.conflicts.clear();
            return failWith(sent, refused);
        }
    }
    if (!sets.isEmpty()
        && !m_server.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                              .arg(l.table, sets.join(QStringLiteral(", ")), l.serverKey),
                          values << QVariant(serverId)))
        return failWith(sent, m_server.error().text);
    if (!localSets.isEmpty()
        && !m_local.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(l.table, localSets.join(QStringLiteral(", ")), l.localKey),
                         localValues << QVariant(serverId)))
        return failWith(sent, m_local.error().text);
    // Only base columns whose value changed are written; without a base row, a new one is
    // inserted.
    if (!writeBase(t, serverId, newBase, base))
        return failWith(sent, QStringLiteral("本机数据库：") + m_local.error().text);
    // wrote tells the caller that the server changed, even when the row ends as a conflict.
    sent.wrote = !sets.isEmpty();
    if (!sent.conflicts.isEmpty()) {
        sent.keepQueued = true;
        return Result::Conflict;
    }
    return sets.isEmpty() ? Result::AlreadyThere : Result::Changed;
}

// Makes nextId re-read the maxima for every table on its next call.
void RowMerge::newBatch()
{
    for (auto &[name, t] : m_tables)
        t.nextId = 0;
}

// Builds and caches a table's column lists for all three sides, their ID columns (empty where a
// side has none) and the table's exam-locked server columns. The server's exam locks are read
// once, on the first table asked for, and serve every later table.
TableInfo &RowMerge::info(const QString &table)
{
    const auto it = m_tables.find(table);
    if (it != m_tables.end())
        return it->second;
    TableInfo t;
    t.name = table;
    t.local = TableColumns(db::tableColumns(m_local, table));
    t.server = TableColumns(db::tableColumns(m_server, table));
    if (m_haveBase)
        t.base = TableColumns(db::tableColumns(m_local, kBase, table));
    t.localKey = t.local.named(QStringLiteral("ID"));
    t.serverKey = t.server.named(QStringLiteral("ID"));
    t.baseKey = t.base.named(QStringLiteral("ID"));
    if (!m_locksRead) {
        m_locks = school::lockedExams(m_server);
        m_locksRead = true;
    }
    for (const school::ExamLock &lock : m_locks) {
        const QString column = t.server.named(lock.column);
        if (lock.table == table && !column.isEmpty())
            t.locked.insert(column);
    }
    return m_tables.emplace(table, std::move(t)).first->second;
}

// Index maps between the three column lists, negative where a side lacks the column, plus quoted
// names and each side's row select. Built once per TableInfo and dropped whenever a column list
// grows.
const TableLayout &RowMerge::layout(TableInfo &t)
{
    if (t.layout)
        return *t.layout;
    TableLayout &l = t.layout.emplace();
    for (const QString &column : t.local.names()) {
        const int server = t.server.indexOf(column);
        l.serverOfLocal.push_back(server);
        l.baseOfLocal.push_back(t.base.indexOf(column));
        l.lockedLocal.push_back(server >= 0 && t.locked.contains(t.server.names()[server]));
    }
    for (const QString &column : t.base.names()) {
        l.serverOfBase.push_back(t.server.indexOf(column));
        l.localOfBase.push_back(t.local.indexOf(column));
    }
    l.table = db::quoteIdentifier(t.name);
    l.baseTable = baseTable(t.name);
    l.localKey = db::quoteIdentifier(t.localKey);
    l.serverKey = db::quoteIdentifier(t.serverKey);
    l.baseKey = db::quoteIdentifier(t.baseKey);
    for (const QString &column : t.server.names())
        l.serverColumns << db::quoteIdentifier(column);
    for (const QString &column : t.base.names())
        l.baseColumns << db::quoteIdentifier(column);
    l.localRead = rowSelect(l.table, l.localKey);
    l.serverRead = rowSelect(l.table, l.serverKey);
    l.baseRead = rowSelect(l.baseTable, l.baseKey);
    return l;
}

// A mark noted on the server settles the match even when the row's content has since changed; only
// without one is the row matched by content. *ok is false on a read error.
std::optional<qint64> RowMerge::serverRowOf(const QueuedRow &row, TableInfo &t, const StoredRow &mine, bool *ok)
{
    *ok = true;
    if (!row.mark.isEmpty() && m_marksExist) {
        const std::optional<qint64> marked = markedRow(m_server, row.mark, ok);
        if (!*ok || marked)
            return marked;
    }
    return sameRowOnServer(row.table, t, mine, row.id.toLongLong(), ok);
}

// First, the server row under the local number counts only when every column equals. Then comes
// the lowest-ID server row whose identifying columns all equal this row's, where IS makes a null
// match a null. A student without a 学籍号 is never matched by name alone.
std::optional<qint64> RowMerge::sameRowOnServer(const QString &tableName, TableInfo &t, const StoredRow &mine, qint64 localId,
                                                bool *ok)
{
    const std::optional<StoredRow> sameId = readServer(t, localId, ok);
    if (!*ok)
        return std::nullopt;
    if (sameId) {
        const TableLayout &l = layout(t);
        bool equal = true;
        for (int i = 0; i < int(t.local.size()); ++i) {
            if (t.local.names()[i] != t.localKey && !sameValue(mine.at(i), sameId->at(l.serverOfLocal[size_t(i)])))
                equal = false;
        }
        if (equal)
            return localId;
    }
    const QStringList columns = identifyingColumns(tableName);
    if (columns.isEmpty())
        return std::nullopt;
    if (isSectionTable(tableName) && mine.text(QStringLiteral("学籍号")).trimmed().isEmpty())
        return std::nullopt;
    QStringList where;
    QVariantList values;
    for (const QString &c : columns) {
        where << db::quoteIdentifier(c) + QStringLiteral(" IS ?");
        values << mine.value(c).toVariant();
    }
    const QVariant id = m_server.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1 LIMIT 1")
                                            .arg(db::quoteIdentifier(t.serverKey), db::quoteIdentifier(tableName),
                                                 where.join(QStringLiteral(" AND "))),
                                        values);
    *ok = !m_server.error().isSet();
    if (!*ok || !id.isValid() || id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

// Returns empty when the 学籍号 is blank or no other server row has it; otherwise, a message naming
// both students. except is the row's own server number. Without it the comparison is with null, so
// every row with an ID counts.
QString RowMerge::numberTakenOnServer(const QString &tableName, const StoredRow &mine, std::optional<qint64> except, bool *ok)
{
    const QString number = mine.text(QStringLiteral("学籍号"));
    *ok = true;
    if (number.trimmed().isEmpty())
        return QString();
    QSqlQuery q = m_server.query(QStringLiteral(R"(SELECT "姓名" FROM %1 WHERE "学籍号" = ? AND "ID" IS NOT ?)").arg(db::quoteIdentifier(tableName)),
                                 {number, except ? QVariant(*except) : QVariant()});
    if (m_server.error().isSet()) {
        *ok = false;
        return QString();
    }
    if (!q.next()) {
        *ok = db::finishRead(m_server, q);
        return QString();
    }
    return QStringLiteral("学籍号%1在服务器上已经是学生“%2”的学籍号，本机学生“%3”没有上传，请班主任改正学籍号后再上传。")
        .arg(number, q.value(0).toString(), mine.text(QStringLiteral("姓名")));
}

// The first call per table and batch takes the highest of three values, plus one: the server's
// maximum ID, its AUTOINCREMENT counter in sqlite_sequence, and this copy's maximum ID. Later
// calls count on from there. Example: server maximum 120, sequence 125 and local maximum 118 give
// 126, then 127. A missing sequence entry reads as 0.
QVariant RowMerge::nextId(const QString &tableName, TableInfo &t)
{
    if (t.nextId == 0) {
        const QString table = db::quoteIdentifier(tableName);
        const QVariant serverMax = m_server.scalar(QStringLiteral("SELECT max(%1) FROM %2").arg(db::quoteIdentifier(t.serverKey), table));
        if (m_server.error().isSet())
            return QVariant();
        const QVariant used = m_server.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {tableName});
        const QVariant localMax = m_local.scalar(QStringLiteral("SELECT max(%1) FROM %2").arg(db::quoteIdentifier(t.localKey), table));
        if (m_local.error().isSet())
            return QVariant();
        t.nextId = std::max({serverMax.toLongLong(), used.toLongLong(), localMax.toLongLong()}) + 1;
    }
    return t.nextId++;
}

// Inserts under id every mapped column except the key and the exam-locked ones, so locked columns
// take the server's defaults.
bool RowMerge::insert(TableInfo &t, const QVariant &id, const StoredRow &mine)
{
    const TableLayout &l = layout(t);
    QStringList names{l.serverKey};
    QVariantList values{id};
    for (int i = 0; i < int(t.local.size()); ++i) {
        const int server = l.serverOfLocal[size_t(i)];
        if (t.local.names()[i] == t.localKey || server < 0 || l.lockedLocal[size_t(i)])
            continue;
        names << l.serverColumns[server];
        values << mine.at(i).toVariant();
    }
    const QStringList marks(names.size(), QStringLiteral("?"));
    return m_server.exec(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(l.table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        values);
}

// Moves the local row to the new number and drops any base row left under the old number; equal
// numbers change nothing.
bool RowMerge::renumber(TableInfo &t, qint64 from, qint64 to)
{
    if (from == to)
        return true;
    const TableLayout &l = layout(t);
    if (!m_local.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(l.table, l.localKey), {to, from}))
        return false;
    return clearBase(t, from);
}

// Writes the base row for id from values, which are indexed by local column. With old, only
// columns whose value differs from old are updated; without it, the row is inserted or replaced
// whole. Base columns with no local column or a null pointer are left out. With no base, or a base
// table without an ID, nothing is written.
bool RowMerge::writeBase(TableInfo &t, qint64 id, const std::vector<const StoredValue *> &values, const StoredRow *old)
{
    if (!m_haveBase || t.baseKey.isEmpty())
        return true;
    const TableLayout &l = layout(t);
    const auto valueOf = [&](int j) -> const StoredValue * {
        const int local = l.localOfBase[size_t(j)];
        return local < 0 ? nullptr : values[size_t(local)];
    };
    QStringList names;
    QVariantList params;
    for (int j = 0; j < int(t.base.size()); ++j) {
        const StoredValue *value = valueOf(j);
        if (t.base.names()[j] == t.baseKey || !value || (old && sameValue(*value, old->at(j))))
            continue;
        names << l.baseColumns[j];
        params << value->toVariant();
    }
    if (old) {
        if (names.isEmpty())
            return true;
        QStringList sets;
        for (const QString &name : std::as_const(names))
            sets << name + QStringLiteral(" = ?");
        return m_local.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(l.baseTable, sets.join(QStringLiteral(", ")), l.baseKey),
                            params << id);
    }
    names.prepend(l.baseKey);
    params.prepend(id);
    const QStringList marks(names.size(), QStringLiteral("?"));
    return m_local.exec(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                            .arg(l.baseTable, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                        params);
}

// Removes the base row of id; there is nothing to do without a base.
bool RowMerge::clearBase(TableInfo &t, qint64 id)
{
    if (!m_haveBase || t.baseKey.isEmpty())
        return true;
    const TableLayout &l = layout(t);
    return m_local.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(l.baseTable, l.baseKey), {id});
}

} // namespace tessaly::transfer
