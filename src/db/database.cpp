// The connection: opening, statements, reads straight from the engine, transactions.
#include "db/database.h"

#include "db/database_internal.h"
#include "db/kept_read.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <utility>

namespace tessaly::db {

namespace {
QString newConnectionName()
{
    static QAtomicInt counter;
    // Each call yields a new name, since QSqlDatabase registers connections by name. Only
    // uniqueness matters, so a relaxed increment is enough.
    return QStringLiteral("tessaly-%1").arg(counter.fetchAndAddRelaxed(1));
}

// A file URI that opens an existing file read-write (or read-only) and never creates
// one. '%', '?' and '#' are escaped so they stay part of the file name.
QString openExistingUri(const QString &localPath, bool readOnly = false)
{
    QString p = QDir::cleanPath(QFileInfo(localPath).absoluteFilePath());
    // '%' is escaped before '?' and '#', so that the %3f and %23 added next are not escaped a
    // second time.
    p.replace(QLatin1Char('%'), QLatin1String("%25"));
    p.replace(QLatin1Char('?'), QLatin1String("%3f"));
    p.replace(QLatin1Char('#'), QLatin1String("%23"));
    return QStringLiteral("file:") + p + (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw"));
}

constexpr int kPreparedKept = 64;   // statements a connection keeps prepared

// A double-quoted name that matches no column must be an error: by default SQLite
// reads it as a text literal, so a missing column would yield its own name as value.
void refuseQuotedLiterals(QSqlDatabase &db)
{
    if (sqlite3 *raw = rawHandle(db)) {
        sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    }
}
} // namespace

// Every engine call in this code gets its handle here. The result is null when the connection is
// closed or when the driver's handle is not a sqlite3 pointer.
sqlite3 *rawHandle(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

Connection::Connection(const QString &path, Access access)
{
    open(path, access);
}

Connection::~Connection()
{
    close();
}

// Delegates to move assignment. Its close() returns at once, because a new object's name is empty.
Connection::Connection(Connection &&other) noexcept
{
    *this = std::move(other);
}

// This first closes this connection, releasing its registered name, then takes every field from
// other. Other is left with an empty name, so its own close() and destructor do nothing. Its
// recording and queue flags are cleared so they cannot claim triggers it no longer has.
Connection &Connection::operator=(Connection &&other) noexcept
{
    if (this != &other) {
        close();
        m_db = other.m_db;
        m_name = other.m_name;
        m_path = other.m_path;
        m_error = other.m_error;
        m_lastInsertId = other.m_lastInsertId;
        m_rowsAffected = other.m_rowsAffected;
        m_device = other.m_device;
        m_inode = other.m_inode;
        m_recording = other.m_recording;
        other.m_recording = false;
        m_queuePending = std::exchange(other.m_queuePending, false);
        m_writeRefused = std::move(other.m_writeRefused);
        m_readOnly = other.m_readOnly;
        m_queueAsked = other.m_queueAsked;
        m_busyTimeout = other.m_busyTimeout;
        m_prepared = std::move(other.m_prepared);
        other.m_prepared.clear();
        m_runs = other.m_runs;
        m_keptReads = std::move(other.m_keptReads);
        other.m_keptReads.clear();
        m_keptResults = std::move(other.m_keptResults);
        other.m_keptResults.clear();
        other.m_db = QSqlDatabase();
        other.m_name.clear();
        other.m_path.clear();
    }
    return *this;
}

void Connection::setError(int number, const QString &text)
{
    m_error = {number, text};
}

bool Connection::fail(int number, const QString &text)
{
    setError(number, text);
    return false;
}

void Connection::setError(const QSqlError &e)
{
    m_error = translate(e);
}

namespace {
std::atomic<int> g_defaultBusyTimeout{5000};
} // namespace

int setDefaultBusyTimeout(int ms)
{
    // Negative values are clamped to 0, and the previous default is returned. Only connections
    // opened afterwards, or reused through startAgainOn, pick up the new value.
    return g_defaultBusyTimeout.exchange(qMax(0, ms));
}

int defaultBusyTimeout()
{
    return g_defaultBusyTimeout.load();
}

bool Connection::open(const QString &path, Access access)
{
    // While this is set, reopenIfWritableNow does nothing. That stops the transaction run by
    // readyChangeQueue during opening from reopening the connection in the middle of open.
    const QScopedValueRollback opening(m_opening, true);
    const bool readOnly = access == Access::ReadOnly;
    close();
    m_error = {};
    m_path = path;
    m_readOnly = readOnly;
    // A read-only connection is never asked to queue changes, even on the queue file.
    m_queueAsked = !readOnly && queuesChangesOf(path);
    m_busyTimeout = defaultBusyTimeout();
    const QString local = resolvePath(path);
    // The device and inode recorded here let isCurrentFile later notice a file that was deleted or
    // replaced under the same name.
    if (path.trimmed().isEmpty() || !fileIdentity(local, &m_device, &m_inode)) {
        setError(kErrPathNotFound, QStringLiteral("“%1”不是一个有效的路径。").arg(path));
        return false;
    }
    m_name = newConnectionName();
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    // mode=rw (ro): a file that went away since the check above is an error, never a
    // new empty database. Wait for a busy writer on a share.
    m_db.setDatabaseName(openExistingUri(local, readOnly));
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(defaultBusyTimeout()));
    if (!m_db.open()) {
        setError(m_db.lastError());
        close();
        return false;
    }
    refuseQuotedLiterals(m_db);
    QSqlQuery q(m_db);
    // The rollback journal works over a network share; WAL does not. Reading the
    // schema also tells a non-database file at once.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) ||
        !q.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kPageCacheKiB)) ||
        !q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        setError(q.lastError());
        // A generic SQL error from these first statements is reported as "not a database".
        if (m_error.number == kErrSql)
            m_error.number = kErrNotADatabase;
        // The query is released before close(), so no statement of this connection is still open
        // when its name is removed.
        q = QSqlQuery();
        close();
        return false;
    }
    q = QSqlQuery();
    // If the queue cannot be made ready, the connection is closed. So a connection that should
    // queue is never left open without its queue.
    if (m_queueAsked && !readyChangeQueue()) {
        close();
        return false;
    }
    return true;
}

bool Connection::isCurrentFile() const
{
    quint64 device = 0, inode = 0;
    // This is false once the connection is closed, or once the path is missing or names a
    // different file.
    return ok() && fileIdentity(resolvePath(m_path), &device, &inode) && device == m_device && inode == m_inode;
}

void Connection::close()
{
    // The empty name makes close() safe to call again.
    if (m_name.isEmpty())
        return;
    const QString name = m_name;
    // Cached and kept statements are finalized before the handle closes. The local copy of the
    // name is needed because removeDatabase runs after m_db has been reset.
    m_prepared.clear();
    finalizeKeptReads();
    m_keptResults.clear();
    m_recording = false;
    m_queuePending = false;
    m_db.close();
    m_db = QSqlDatabase();
    m_name.clear();
    QSqlDatabase::removeDatabase(name);
}

bool Connection::setBusyTimeout(int ms)
{
    if (!exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(qMax(0, ms))))
        return false;
    m_busyTimeout = qMax(0, ms);
    return true;
}

// Returns true only outside a transaction with no statement still stepping, which is when
// reopening loses nothing.
bool Connection::holdsNothing() const
{
    sqlite3 *raw = rawHandle(m_db);
    if (!raw || sqlite3_get_autocommit(raw) == 0)
        return false;
    for (sqlite3_stmt *s = sqlite3_next_stmt(raw, nullptr); s; s = sqlite3_next_stmt(raw, s))
        if (sqlite3_stmt_busy(s))
            return false;
    return true;
}

bool Connection::startAgainOn(const QString &path)
{
    // The connection is reused only if it is writable, still on the same file as path, and expects
    // the same queue setting as a fresh open would. It is also refused if its actual recording
    // state differs from that.
    if (m_readOnly || !isCurrentFile() || !isSameFile(m_path, path) || m_queueAsked != queuesChangesOf(path))
        return false;
    if (recordsChanges() != m_queueAsked)
        return false;
    m_path = path;
    m_error = {};
    // Clears the last error and brings the busy timeout back to the current default.
    return m_busyTimeout == defaultBusyTimeout() || setBusyTimeout(defaultBusyTimeout());
}

// Each call prepares a new one-off query, unlike run, which caches. On failure it returns an
// invalid query and records the error.
QSqlQuery Connection::query(const QString &sql, const QVariantList &params)
{
    m_error = {};
    if (!ok()) {
        setError(kErrPathNotFound, QStringLiteral("数据库没有打开。"));
        return QSqlQuery();
    }
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!prepareQueued(q, sql))
        return QSqlQuery();
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        setError(q.lastError());
        return QSqlQuery();
    }
    m_lastInsertId = q.lastInsertId();
    m_rowsAffected = q.numRowsAffected();
    return q;
}

namespace {

sqlite3_stmt *statementOf(void *statement)
{
    return static_cast<sqlite3_stmt *>(statement);
}

QString text16(sqlite3_stmt *st, int column)
{
    const void *text = sqlite3_column_text16(st, column);
    // The text pointer is fetched before its size. Dividing the byte count by 2 gives the number
    // of UTF-16 units.
    return text ? QString(static_cast<const QChar *>(text), sqlite3_column_bytes16(st, column) / 2) : QString();
}

// A value bound as the Qt driver binds it.
int bindValue(sqlite3_stmt *st, int index, const QVariant &value)
{
    // Integer-like types are bound as 64-bit integers, and Double and Float as reals. Anything
    // else is bound as its toString() text. SQLITE_TRANSIENT makes the engine copy the data, so
    // the local byte array or string may go away afterwards.
    if (value.isNull())
        return sqlite3_bind_null(st, index);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(st, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
        return sqlite3_bind_int64(st, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(st, index, value.toDouble());
    default: {
        const QString text = value.toString();
        return sqlite3_bind_text16(st, index, text.utf16(), int(text.size()) * int(sizeof(QChar)), SQLITE_TRANSIENT);
    }
    }
}

} // namespace

bool EngineRow::isNull(int column) const
{
    return sqlite3_column_type(statementOf(m_statement), column) == SQLITE_NULL;
}

bool EngineRow::isNumber(int column) const
{
    const int type = sqlite3_column_type(statementOf(m_statement), column);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

double EngineRow::number(int column) const
{
    // Null, text and blob values read as 0; storedNumber returns nullopt for them instead.
    return isNumber(column) ? sqlite3_column_double(statementOf(m_statement), column) : 0;
}

std::optional<double> EngineRow::storedNumber(int column) const
{
    sqlite3_stmt *st = statementOf(m_statement);
    const int type = sqlite3_column_type(st, column);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
        return std::nullopt;
    return sqlite3_column_double(st, column);
}

namespace {
// The column as QSqlQuery::value gives it.
QVariant columnValue(sqlite3_stmt *st, int column)
{
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(st, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, column));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, column)),
                                   sqlite3_column_bytes(st, column)));
    default:
        return QVariant(text16(st, column));
    }
}

// The engine's last error on db, as the Qt driver reports a failed fetch.
QSqlError engineError(sqlite3 *db)
{
    return QSqlError(QStringLiteral("Unable to fetch row"), QString::fromUtf8(sqlite3_errmsg(db)),
                     QSqlError::StatementError, QString::number(sqlite3_extended_errcode(db)));
}
} // namespace

QVariant EngineRow::value(int column) const
{
    return columnValue(statementOf(m_statement), column);
}

// Numbers and blobs go through value().toString(), so a stored integer 42 reads as "42".
QString EngineRow::text(int column) const
{
    sqlite3_stmt *st = statementOf(m_statement);
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_TEXT:
        return text16(st, column);
    default:
        return value(column).toString();
    }
}

// The number of values must equal the number of placeholders exactly, and they are bound from
// index 1. The same EngineRow is passed to each call, so its columns are valid only inside that
// call. Resetting or finalizing the statement is left to the caller.
bool Connection::readRows(void *statement, const QVariantList &params,
                          const std::function<void(const EngineRow &)> &each)
{
    sqlite3_stmt *st = statementOf(statement);
    if (params.size() != sqlite3_bind_parameter_count(st)) {
        setError(kErrSql, QStringLiteral("参数个数不符。"));
        return false;
    }
    sqlite3 *db = sqlite3_db_handle(st);
    for (int i = 0; i < params.size(); ++i) {
        if (bindValue(st, i + 1, params[i]) != SQLITE_OK) {
            setError(engineError(db));
            return false;
        }
    }
    const EngineRow row(st);
    int rc = SQLITE_ROW;
    // Stepping ends at DONE, or at any error code, which is then recorded.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        each(row);
    if (rc != SQLITE_DONE) {
        setError(engineError(db));
        return false;
    }
    return true;
}

namespace {
// sql prepared on db; null (the engine's error left on db) when it cannot be.
sqlite3_stmt *prepareStatement(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size()) * int(sizeof(QChar)), &st, nullptr) == SQLITE_OK)
        return st;
    sqlite3_finalize(st);
    return nullptr;
}
} // namespace

// The raw statement is owned by the caller. It bypasses prepareQueued, so a write refused by the
// queue guard is simply an error here.
void *Connection::prepareRead(const QString &sql)
{
    m_error = {};
    sqlite3 *db = rawHandle(m_db);
    if (!db) {
        setError(kErrPathNotFound, QStringLiteral("数据库没有打开。"));
        return nullptr;
    }
    sqlite3_stmt *st = prepareStatement(db, sql);
    if (!st)
        setError(engineError(db));
    return st;
}

bool Connection::readEach(const QString &sql, const QVariantList &params,
                          const std::function<void(const EngineRow &)> &each)
{
    auto *st = static_cast<sqlite3_stmt *>(prepareRead(sql));
    if (!st)
        return false;
    const bool read = readRows(st, params, each);
    sqlite3_finalize(st);
    return read;
}

// Statements are kept by their SQL text until close.
bool Connection::readEachKept(const QString &sql, const QVariantList &params,
                              const std::function<void(const EngineRow &)> &each)
{
    m_error = {};
    sqlite3_stmt *st = statementOf(m_keptReads.value(sql));
    if (!st) {
        st = static_cast<sqlite3_stmt *>(prepareRead(sql));
        if (!st)
            return false;
        m_keptReads.insert(sql, st);
    }
    const bool read = readRows(st, params, each);
    // Reset and clear after every use, including failures, so the next call starts at the first
    // row with no leftover values. This also ensures the kept statement does not count as still
    // stepping in holdsNothing.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return read;
}

// data_version changes when another connection commits to the file, and total_changes64 counts
// this connection's own changes. Together they differ after any write visible from here.
std::optional<Connection::ChangeMark> Connection::changeMark()
{
    std::optional<qint64> version;
    if (!readEachKept(QStringLiteral("PRAGMA data_version"), {},
                      [&](const EngineRow &row) { version = row.value(0).toLongLong(); })
        || !version)
        return std::nullopt;
    return ChangeMark{*version, sqlite3_total_changes64(rawHandle(m_db))};
}

bool Connection::inTransaction() const
{
    sqlite3 *raw = rawHandle(m_db);
    return raw && sqlite3_get_autocommit(raw) == 0;
}

const std::any *Connection::unchangedResult(const QString &key)
{
    const auto kept = m_keptResults.constFind(key);
    if (kept == m_keptResults.cend())
        return nullptr;
    // A failed change mark (nullopt) never equals the kept one, so the entry is dropped then too.
    if (changeMark() == kept->mark)
        return &kept->value;
    m_keptResults.remove(key);
    return nullptr;
}

void Connection::keepResult(const QString &key, const ChangeMark &mark, std::any value)
{
    m_keptResults.insert(key, {mark, std::move(value)});
}

void Connection::finalizeKeptReads()
{
    for (void *st : std::as_const(m_keptReads))
        sqlite3_finalize(statementOf(st));
    m_keptReads.clear();
}

KeptReads::~KeptReads()
{
    for (void *st : std::as_const(m_statements))
        sqlite3_finalize(statementOf(st));
}

// Reads only the first row. When there is no row it sets *found to false and still returns true. A
// null column is passed as an invalid QVariant, and errors are recorded on the connection.
bool KeptReads::first(const QString &sql, const QVariantList &params, bool *found,
                      const std::function<void(int index, QStringView name, const QVariant &value)> &column)
{
    *found = false;
    sqlite3 *db = rawHandle(m_c.handle());
    if (!db)
        return m_c.fail(kErrPathNotFound, QStringLiteral("数据库没有打开。"));
    const auto failed = [&] {
        const Error error = translate(engineError(db));
        return m_c.fail(error.number, error.text);
    };
    sqlite3_stmt *st = statementOf(m_statements.value(sql));
    if (!st) {
        st = prepareStatement(db, sql);
        if (!st)
            return failed();
        m_statements.insert(sql, st);
    }
    // Runs on every return path, so the statement never stays mid-read or keeps its bound values.
    const auto reset = qScopeGuard([st] {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    });
    if (params.size() != sqlite3_bind_parameter_count(st))
        return m_c.fail(kErrSql, QStringLiteral("参数个数不符。"));
    for (int i = 0; i < params.size(); ++i)
        if (bindValue(st, i + 1, params[i]) != SQLITE_OK)
            return failed();
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE)
        return true;
    if (rc != SQLITE_ROW)
        return failed();
    *found = true;
    const int count = sqlite3_column_count(st);
    for (int i = 0; i < count; ++i) {
        const auto *name = static_cast<const char16_t *>(sqlite3_column_name16(st, i));
        column(i, name ? QStringView(name) : QStringView(),
               sqlite3_column_type(st, i) == SQLITE_NULL ? QVariant() : columnValue(st, i));
    }
    return true;
}

// Keeps up to 64 prepared queries per connection, keyed by SQL text. The returned pointer belongs
// to that cache and stays valid until the entry is evicted or replaced, or the connection closes.
QSqlQuery *Connection::run(const QString &sql, const QVariantList &params)
{
    m_error = {};
    if (!ok()) {
        setError(kErrPathNotFound, QStringLiteral("数据库没有打开。"));
        return nullptr;
    }
    auto it = m_prepared.find(sql);
    if (it != m_prepared.end() && (*it)->params != params.size()) {
        // Other values than before: prepared afresh, so none of the last run's stay bound.
        m_prepared.erase(it);
        it = m_prepared.end();
    }
    if (it == m_prepared.end()) {
        auto prepared = std::make_shared<Prepared>(Prepared{QSqlQuery(m_db), params.size()});
        prepared->query.setForwardOnly(true);
        if (!prepareQueued(prepared->query, sql))
            return nullptr;
        // The least recently run entry is evicted. This happens before the new query is inserted,
        // so the new one can never be the entry evicted.
        if (m_prepared.size() >= kPreparedKept)
            m_prepared.erase(std::min_element(m_prepared.begin(), m_prepared.end(), [](const auto &a, const auto &b) {
                return a->lastRun < b->lastRun;
            }));
        it = m_prepared.insert(sql, prepared);
    }
    (*it)->lastRun = ++m_runs;
    QSqlQuery &q = (*it)->query;
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
    if (!q.exec()) {
        setError(q.lastError());
        // finish() ends the failed statement so it does not stay active.
        q.finish();
        return nullptr;
    }
    m_lastInsertId = q.lastInsertId();
    m_rowsAffected = q.numRowsAffected();
    return &q;
}

bool Connection::prepareQueued(QSqlQuery &q, const QString &sql)
{
    if (q.prepare(sql))
        return true;
    const QSqlError refusal = q.lastError();
    // Only a refusal by the queue guard leads to setting up the queue triggers and retrying once.
    // Any other failure reports the first error, which was saved before anything else ran.
    if (refusedUnqueuedWrite()) {
        if (!queueBeforeWriting())
            return false;
        if (q.prepare(sql))
            return true;
        setError(q.lastError());
        return false;
    }
    setError(refusal);
    return false;
}

bool Connection::exec(const QString &sql, const QVariantList &params)
{
    QSqlQuery *q = run(sql, params);
    if (!q)
        return false;
    q->finish();
    return true;
}

QVariant Connection::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery *q = run(sql, params);
    if (!q)
        return QVariant();
    // Both "no row" and an error return a null value.
    if (!q->next()) {
        // No row, or a read the engine stopped with an error (error() says which).
        const QSqlError e = q->lastError();
        q->finish();
        if (e.isValid())
            setError(e);
        return QVariant();
    }
    const QVariant value = q->value(0);
    q->finish();
    return value;
}

// A connection meant to be writable, whose file the engine opened read-only, is reopened once the
// file becomes writable. This happens only when nothing is held, no database is attached (index 2
// is the first attached one) and the file is unchanged. Otherwise it returns true and does
// nothing.
bool Connection::reopenIfWritableNow()
{
    sqlite3 *raw = rawHandle(m_db);
    if (m_readOnly || m_opening || !raw || sqlite3_db_readonly(raw, "main") != 1 || !holdsNothing()
        || sqlite3_db_name(raw, 2) != nullptr || !isCurrentFile()
        || ::access(QFile::encodeName(resolvePath(m_path)).constData(), W_OK) != 0)
        return true;
    const QString path = m_path;
    const int busyTimeout = m_busyTimeout;
    // Read before open(), which resets recording.
    const bool recording = recordsChanges();
    if (!open(path))
        return false;
    if (!recording)
        stopRecordingChanges();
    // Restores the busy timeout the connection had before reopening.
    return m_busyTimeout == busyTimeout || setBusyTimeout(busyTimeout);
}

bool Connection::transaction(const std::function<bool()> &body)
{
    m_error = {};
    if (!ok()) {
        setError(kErrPathNotFound, QStringLiteral("数据库没有打开。"));
        return false;
    }
    // Steps run in a fixed order: reopen if needed, install the queue triggers outside any
    // transaction, take the write lock, check the file's identity, then run the body and commit.
    if (!reopenIfWritableNow() || !queueBeforeWriting())
        return false;
    // Take the write lock first (waiting up to the busy timeout): a deferred
    // transaction that reads and then writes can fail half-way without waiting.
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    // The lock is the opened file's: once its name went to another file (a
    // download in another program replaced it) nothing may be written there.
    if (!isCurrentFile()) {
        // ROLLBACK runs on a separate query, so the cached statements and the recorded error are
        // left alone.
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
        setError(kErrPathNotFound, replacedFileSentence(m_path));
        return false;
    }
    bool good = body();
    if (good && !exec(QStringLiteral("COMMIT")))
        good = false;
    if (!good) {
        const Error keep = m_error;
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
        // The first error is kept. If the body returned false without recording one, a general
        // "not saved" error is set.
        m_error = keep.isSet() ? keep : Error{kErrSql, QStringLiteral("保存没有完成。")};
    }
    return good;
}

bool Connection::readTogether(const std::function<bool()> &body)
{
    m_error = {};
    sqlite3 *raw = rawHandle(m_db);
    if (!raw) {
        setError(kErrPathNotFound, QStringLiteral("数据库没有打开。"));
        return false;
    }
    // Inside a transaction that is already open, the body simply joins it.
    if (sqlite3_get_autocommit(raw) == 0)
        return body();
    if (!exec(QStringLiteral("BEGIN")))
        return false;
    // The deferred BEGIN makes every read in the body see the same snapshot of the file.
    const bool good = body();
    // Nothing was written: ending the transaction only releases the lock.
    const Error keep = m_error;
    if (!exec(QStringLiteral("COMMIT")))
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
    // The body's error, or the lack of one, wins over any error from ending the transaction.
    m_error = keep;
    return good;
}

} // namespace tessaly::db
