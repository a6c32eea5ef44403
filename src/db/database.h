#pragma once
// Database access over SQLite (Qt SQL). The one place that knows the engine:
// connections, parameterized statements, transactions and schema questions.
//
// Rules kept here:
// - A path that does not exist or cannot be reached is error 3044; no empty
//   database is ever created by opening.
// - Rollback journal (never WAL: the file may sit on a share), busy timeout.
// - Every value goes in as a bound parameter ('?'); identifiers made at run time
//   go through quoteIdentifier(), which refuses unsafe names.
// - A double-quoted name that matches no table or column is an error, never a
//   text literal.
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <any>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::db {

// Error numbers the windows rely on (the engine's own numbering).
constexpr int kErrPathNotFound = 3044;   // path does not exist or cannot be reached
constexpr int kErrNotADatabase = 3343;   // file is not a database
constexpr int kErrLocked = 3260;         // table or database locked by another user
constexpr int kErrSql = 3075;            // statement failed (syntax, missing table or column)
constexpr int kErrNotSchoolDatabase = 3078;   // a database without the school's tables

// The engine's primary result code for a busy database (failureSentence).
constexpr int kResultBusy = 5;

struct Error {
    int number = 0;
    QString text;
    bool isSet() const { return number != 0; }
};

// The busy timeout (ms) each connection opens with; 5000 unless changed. Tests
// that provoke a locked database shorten it; returns the previous value.
int setDefaultBusyTimeout(int ms);
int defaultBusyTimeout();

// Each connection's page cache, in KiB: a grade group's rows of a wide section
// table (1,680 students × 1,000 exam columns: about 6 MiB) are read again from
// it rather than the file while the file is unchanged.
inline constexpr int kPageCacheKiB = 16 * 1024;

// One row of a query read straight from the engine (Connection::readEach): its
// columns as QSqlQuery::value gives them, without a QVariant for every value.
// Valid only while the row is handed over.
class EngineRow {
public:
    bool isNull(int column) const;
    // A stored number (an integer or a real).
    bool isNumber(int column) const;
    double number(int column) const;   // for a number; 0 otherwise
    // The stored number, asking the engine for the column's type once; none for
    // null, a text or a blob.
    std::optional<double> storedNumber(int column) const;
    // The column as QSqlQuery::value(column) gives it.
    QVariant value(int column) const;
    // Its text: "" for null, value(column).toString() otherwise.
    QString text(int column) const;

private:
    friend class Connection;
    explicit EngineRow(void *statement) : m_statement(statement) {}
    void *m_statement;
};

// One connection to one database file, closed and removed when destroyed.
class Connection {
public:
    // Read-only: the file is only read, so the connection records no change for upload.
    enum class Access { ReadWrite, ReadOnly };
    Connection() = default;
    explicit Connection(const QString &path, Access access = Access::ReadWrite);   // opens at once; see ok()/error()
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    Connection(Connection &&other) noexcept;
    Connection &operator=(Connection &&other) noexcept;

    bool open(const QString &path, Access access = Access::ReadWrite);
    void close();
    bool ok() const { return m_db.isOpen(); }
    const Error &error() const { return m_error; }
    QSqlDatabase &handle() { return m_db; }
    QString path() const { return m_path; }
    // True while the path still names the file that was opened: false once it was
    // removed, became unreachable, or was replaced by another file (a restored copy).
    bool isCurrentFile() const;
    // How long a statement waits for another user's lock before failing (ms).
    bool setBusyTimeout(int ms);

    // Runs a statement with bound values; false (and error()) on failure.
    bool exec(const QString &sql, const QVariantList &params = {});
    // Runs a query; rows are read forward only. isActive() false on failure (see error()).
    QSqlQuery query(const QString &sql, const QVariantList &params = {});
    // Runs a query and hands each row to `each` straight from the engine, for reads
    // of many values; the statement is finished after the last row. False (and
    // error()) on failure.
    bool readEach(const QString &sql, const QVariantList &params, const std::function<void(const EngineRow &)> &each);
    // The same for a read made again and again: the statement stays prepared on the
    // connection for the next read of the same sql until the connection closes (the
    // engine prepares it again itself after a change of the schema). It is reset after
    // the last row: no read lock is held between reads.
    bool readEachKept(const QString &sql, const QVariantList &params,
                      const std::function<void(const EngineRow &)> &each);
    // The result of `read`, a read of the file, kept on the connection under key:
    // a later call with that key hands it back unread while no connection (this
    // one or another, in any program) committed a change to the file since it
    // was read. A failed read (none) is not kept, nor one inside a transaction
    // (it may see changes rolled back later). Dropped when the connection closes.
    template <class T>
    std::optional<T> readOnce(const QString &key, const std::function<std::optional<T>()> &read)
    {
        if (const std::any *kept = unchangedResult(key)) {
            if (const T *value = std::any_cast<T>(kept))
                return *value;
        }
        if (inTransaction())
            return read();
        std::optional<T> value;
        std::optional<ChangeMark> mark;
        readTogether([&] {
            mark = changeMark();
            value = read();
            return value.has_value();
        });
        if (value && mark)
            keepResult(key, *mark, *value);
        return value;
    }
    // First column of the first row, or an invalid QVariant.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    QVariant lastInsertId() const { return m_lastInsertId; }
    int rowsAffected() const { return m_rowsAffected; }

    // Runs body inside one transaction: commit when it returns true, roll back
    // otherwise or when the commit fails. False when anything failed (see error()).
    // The write lock is taken before body runs; while another user holds it the
    // call waits up to the busy timeout and then fails with kErrLocked. With the
    // lock taken, a connection whose path names another file than the one it
    // opened writes nothing (kErrPathNotFound, replacedFileSentence).
    // A read-write connection on a file that was write-protected when it opened
    // (the engine then opens it read-only) first opens the file again when it
    // may be written now: a file made writable meanwhile takes the save.
    bool transaction(const std::function<bool()> &body);
    // Runs body's reads as one read transaction: they see one state of the file,
    // take its lock once, and hold off other users' commits until body returns.
    // Inside a transaction already, body runs in it. Body's result; false with
    // error() when the read transaction could not begin.
    bool readTogether(const std::function<bool()> &body);

    // Records an error of the caller's own (a refused name, say); returns false.
    bool fail(int number, const QString &text);

    // True while this connection writes each row change of a school table into
    // the upload queue 上传表 (see setChangeQueueFile). The queue's triggers are
    // set up before the connection's first change: a transaction() sets them up
    // before it begins, a statement run alone when the engine refuses it
    // unqueued (and then it runs). Until then no change to a queued table can
    // be written unqueued: in a transaction begun otherwise it is refused.
    bool recordsChanges() const { return m_recording || m_queuePending; }
    // Stops that recording for this connection (the upload itself writes the
    // local database without queueing its own changes).
    void stopRecordingChanges();

private:
    QSqlDatabase m_db;
    QString m_name;
    QString m_path;
    Error m_error;
    QVariant m_lastInsertId;
    int m_rowsAffected = 0;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    bool m_recording = false;
    bool m_queuePending = false;   // the queue's triggers wait for the first change
    // Set by the engine's guard when it refused a change for want of the queue;
    // on the heap, where the guard finds it while the connection is moved.
    std::unique_ptr<bool> m_writeRefused;
    // Statements exec() and scalar() ran, kept prepared with the number of values
    // they were run with: a save runs the same one per row. When the kept ones are
    // many, the one run longest ago makes room, so that those run at every row (an
    // upload's savepoints) stay among many others run once.
    struct Prepared {
        QSqlQuery query;
        qsizetype params = 0;
        quint64 lastRun = 0;   // m_runs at its last run
    };
    QHash<QString, std::shared_ptr<Prepared>> m_prepared;
    quint64 m_runs = 0;
    // The file's state as this connection sees it: the engine's data version
    // (moved by other connections' commits) and this connection's own changes.
    struct ChangeMark {
        qint64 dataVersion = 0;
        qint64 ownChanges = 0;
        bool operator==(const ChangeMark &) const = default;
    };
    std::optional<ChangeMark> changeMark();   // none (and error()) when it cannot be read
    bool inTransaction() const;
    struct KeptResult {
        ChangeMark mark;
        std::any value;
    };
    QHash<QString, KeptResult> m_keptResults;   // readOnce()'s
    // The result kept under key while the file is unchanged since; null otherwise.
    const std::any *unchangedResult(const QString &key);
    void keepResult(const QString &key, const ChangeMark &mark, std::any value);
    // Statements readEachKept() ran, by their SQL; finalized before the connection closes.
    QHash<QString, void *> m_keptReads;
    void finalizeKeptReads();
    // sql prepared on the engine for a read; null (and error()) when the connection
    // is closed or the engine refuses it.
    void *prepareRead(const QString &sql);
    // Binds params to the prepared statement and hands each row to `each`.
    bool readRows(void *statement, const QVariantList &params, const std::function<void(const EngineRow &)> &each);
    // The prepared statement for sql, bound to params and run; null (and error()) on failure.
    QSqlQuery *run(const QString &sql, const QVariantList &params);
    // At opening on the queue's file: 上传表 brought up to date, the triggers
    // left for the first change (see recordsChanges()). False (and error()) on failure.
    bool readyChangeQueue();
    // The engine's guard against a change to a queued table, on or off.
    void guardUnqueuedWrites(bool on);
    // Sets up the waiting queue's triggers, never inside a transaction (refused
    // there, as its rollback would drop them); true when none waits (any more).
    bool queueBeforeWriting();
    // True once after the guard refused a statement of a connection whose queue waits.
    bool refusedUnqueuedWrite();
    // Prepares sql on q, the waiting queue set up first when the guard refused it
    // outside a transaction; false (and error()) on failure.
    bool prepareQueued(QSqlQuery &q, const QString &sql);
    bool startRecordingChanges();
    QString fileKey() const;   // "device:inode" of the file opened
    qint64 schemaVersion();    // PRAGMA schema_version; -1 (and error()) on failure
    // The statements that create the queue's triggers on this connection's database.
    QString queueTriggerSql();
    void setError(int number, const QString &text);
    void setError(const QSqlError &e);

    // Opens the file again read-write when the engine opened it read-only and it
    // may be written now; the connection keeps its busy timeout and recording.
    // Not while open() runs, a transaction or read is under way, or other
    // databases are attached. False (and error()) when the new opening failed.
    bool reopenIfWritableNow();
    bool m_opening = false;

    // What open() was asked and set up, for IdleConnections.
    friend class IdleConnections;
    bool m_readOnly = false;
    bool m_queueAsked = false;   // the file was the upload queue's when opened
    int m_busyTimeout = 0;
    // True when no transaction is open and no statement is part-way through a
    // read: kept open, the connection holds no lock of the file.
    bool holdsNothing() const;
    // True when the connection serves as well as a new read-write one opened on
    // path now: the same file, not replaced since, changes queued exactly when
    // open() would queue them. Then it
    // starts again as a new one: no error, the default busy timeout.
    bool startAgainOn(const QString &path);
};

// Maps a stored or typed path to a local file path (share paths included).
QString resolvePath(const QString &path);

// True when both paths name one existing file (share paths resolved, links followed).
bool isSameFile(const QString &a, const QString &b);
// "device:inode" of the file at path (share paths resolved); empty when it cannot be
// reached. A file replaced by another under the same name gets another identity.
QString fileIdentityKey(const QString &path);

// fileIdentityKey with the file's size and last write: changes with every
// write as well as with another file under the name; empty when it cannot be reached.
QString fileStateKey(const QString &path);

// The tables every school database holds (the delivered schema's), the
// upload queue 上传表 among them.
const QStringList &schoolTables();
// The school tables whose rows are queued for upload: all but 上传表.
const QStringList &queuedTables();

// Checks that c is a school database and passes the engine's quick integrity
// check; false with error set ("不是本程序的数据库", "数据库文件已损坏…") otherwise.
bool checkSchoolDatabase(Connection &c, Error &error);

// Replaces the file at targetPath with a byte-for-byte copy of the database
// that source has open. The source must pass checkSchoolDatabase. The bytes
// are read while source holds a read transaction, so no other user can commit a
// change half-way through the copy; they are written to a new file beside the
// target, which is checked again and then takes the target's name in one
// rename, so the target is either the old file or the whole copy; the copy
// is flushed to disk before the rename and keeps the old file's mode. When
// backupPath is not empty the replaced file is first copied there (while no
// writer holds it). While a writer holds the target database the replacement
// waits up to the busy timeout and then fails with kErrLocked. On failure (see
// error) the target is unchanged and no backup is left.
bool copyDatabaseOver(Connection &source, const QString &targetPath, Error &error,
                      const QString &backupPath = QString());

// The two halves of copyDatabaseOver, for a caller that works on the copy
// before it takes the target's name. copyDatabaseBeside writes the checked copy
// to copyInProgressPath(targetPath); false with error set (and no copy) on failure.
bool copyDatabaseBeside(Connection &source, const QString &targetPath, Error &error);
// Moves that copy over the target while no writer holds the target, first
// copying the target to backupPath (when not empty; written under
// newFilePath(backupPath), flushed, then renamed, so that name only ever holds
// a whole copy). commit, when given, runs
// just before the rename, with the target locked: false (error set) stops it
// and nothing moves. The copy stays where it is when the move fails.
bool moveCopyOver(const QString &targetPath, Error &error, const QString &backupPath = QString(),
                  const std::function<bool(Error &)> &commit = {});

// The name under which this process writes its copy beside targetPath
// (targetPath + ".copy." + the process id); removed before each copy. Another
// program's copy on the same target has its own name.
QString copyInProgressPath(const QString &targetPath);

// A name beside path for a file this process writes and then renames over
// path: path + ".new." + the process id.
QString newFilePath(const QString &path);
// Removes what killed runs left beside path: files named path + ".new" and
// path + ".new.…" (with their journals), except those of another process still
// running.
void removeNewFileLeftovers(const QString &path);

// Removes the super-journals (name + "-mj…") that killed multi-database commits
// of the database at path left beside it, once no journal they list is hot
// and names it, whatever became of the journal (gone, never flushed, or a
// later commit's): only such a journal still waits to be rolled back. c must be open read-write on
// that database (its other databases attached): each is read first, so any hot
// journal of theirs is rolled back; nothing is removed while another writer
// holds one of them.
void removeStaleSuperJournals(Connection &c);

// Gives the file at path the permission bits of the file at like.
bool copyFileMode(const QString &like, const QString &path);

// Moves the file at from over the file at to in one rename, first flushing it
// to disk, then flushing the folder; false with error set on failure.
bool replaceFile(const QString &from, const QString &to, Error &error);

// Writes a consistent copy of source's database to targetPath with the
// engine's online backup (a save running meanwhile cannot tear it). Refuses a
// targetPath that exists; on failure no file is left there.
bool backupDatabase(Connection &source, const QString &targetPath, Error &error);

// The name of a new backup copy in folder, not yet taken there: prefix, the
// date and time (yyyyMMddhhmmss), a "-2", "-3" … when that is taken, ".mdb".
QString backupFileName(const QString &folder, const QString &prefix = QStringLiteral("备份"));

// The upload queue. Every connection opened afterwards on the database file at
// path (the program folder's data.mdb) records in its table 上传表 (表名, ID,
// 新增, 标记) each row of a queued table that it inserts, changes or deletes, once
// per row and inside the writer's own transaction; 新增 is 1 for a row first
// inserted there (it has no server row yet), 标记 then a random mark of that
// row for the upload. The triggers' statements are made once per database file
// and schema version, and run in one call. A row inserted and deleted again
// before an upload leaves no queue row. An empty path stops the recording for
// connections opened afterwards.
void setChangeQueueFile(const QString &path);
QString changeQueueFile();

// Identifier rules for names made at run time: non-empty, at most 64 characters,
// no quote of any kind, no bracket, no dot, no exclamation mark, no control
// character, no leading blank.
bool isValidIdentifier(const QString &name);
// "name" in double quotes; empty for an invalid name (callers check isValidIdentifier first).
QString quoteIdentifier(const QString &name);

// Schema questions, asked here only.
bool tableExists(Connection &c, const QString &table);
QStringList tableColumns(Connection &c, const QString &table);   // in stored order
// The same for a table of an attached database (schema: its name in ATTACH).
QStringList tableColumns(Connection &c, const QString &schema, const QString &table);
// The most columns a table may hold (2000 with the engine's default limit).
int columnLimit(Connection &c);
enum class ColumnType { Real, Text };
// The declared type of a table's column: Real for a numeric one, else Text.
ColumnType columnType(Connection &c, const QString &table, const QString &column);
// Appends a column; refuses an invalid name, an unknown table, an existing column
// or a table that already holds columnLimit() columns, each before any write.
bool addColumn(Connection &c, const QString &table, const QString &column, ColumnType type);

// True when c is open on the school's database: every table of the delivered
// schema is there. Otherwise false with error set: kErrNotSchoolDatabase when
// tables are missing (an empty or foreign file), or the engine's error when the
// file could not be read at all.
bool isSchoolDatabase(Connection &c, Error &error);

// The Chinese sentence, saying what to do, for a failure by the engine's result
// code (busy or locked, read-only, I/O error, corrupt, disk full, cannot open,
// not a database); empty for other codes, whose own text is kept.
QString failureSentence(int resultCode);
// The sentence for a database without the school's tables.
QString notSchoolDatabaseSentence();
// The sentence for a save refused because the file a connection opened no
// longer bears its name (replaced by a download or a restore meanwhile).
QString replacedFileSentence(const QString &path);
// The sentence for a file that could not be written for want of space in folder.
QString diskFullSentence(const QString &folder);

// Maps an engine error to the error numbers above and its Chinese sentence (by
// the engine's result code). A missing school table is kErrNotSchoolDatabase;
// other statement errors keep the engine's text.
Error translate(const class QSqlError &e);

} // namespace tessaly::db
