#pragma once
// The upload of the rows queued in the local table 上传表 (表名, ID, 新增, 标记)
// into the server database.
//
// The upload merges field by field against a base: the file data.mdb.base
// beside the local database (download.h), a copy of it as it was at the last
// download, brought up to date by every upload, stamped with the identity of
// the file it belongs to. A field the local database changed since
// (local ≠ base) is written on the server only where the server still holds the
// base value; where another computer changed it too the field is a conflict,
// left queued until the user decides.
#include "db/database.h"
#include "db/save_outcome.h"
#include "db/idle_connections.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace tessaly {

// Rows in 上传表; -1 when the queue cannot be read (see the connection's error).
int queuedRowCount(db::Connection &local);
// The same for the local database file at localPath (opened on its own
// connection); -1 when it cannot be read. A file unchanged (same file, size,
// last write and no journal) since a count made a few seconds after its last
// write gives that count again without opening it. User-interface thread only.
// A connection kept in idle on that file is borrowed rather than a new one opened.
int pendingUploadCount(const QString &localPath, db::IdleConnections *idle = nullptr);

// A queue row that stayed queued, and why.
struct UploadFailure {
    QString table;
    QVariant id;
    QString text;
    QString row;   // the row as a user knows it (see UploadConflict::row), or its table when it could not be read
};

// A field both this computer and another changed since the base (or a row one
// side deleted while the other changed it). It stays queued until decided.
struct UploadConflict {
    enum class Kind { Field, DeletedHere, DeletedOnServer };
    Kind kind = Kind::Field;
    QString table;
    qint64 id = 0;        // the row's ID (the server's and the local one)
    QString row;          // the row as a user knows it: student with class and 学籍号, account, notice, exam
    QString field;        // the column; empty for a deleted row
    QVariant serverValue; // the server's value (null for a row deleted there)
    QVariant localValue;  // this computer's value (null for a row deleted here)
};

// A conflict on an account's password: neither value is kept in the conflict.
bool isPasswordConflict(const UploadConflict &c);

struct UploadOutcome : db::SaveOutcome {
    int uploaded = 0;             // queue rows that reached the server and left the queue
    int added = 0;                // rows added on the server
    int changed = 0;              // rows changed or deleted on the server
    int alreadyThere = 0;         // rows the server already held as they are here
    QList<UploadConflict> conflicts;   // left queued until decided
    QList<UploadFailure> failed;  // queue rows kept, each with its reason
    int lockedKept = 0;           // rows whose scores in a locked exam the server kept
    bool serverUpdated = false;   // a batch reached the server but the local database could not note it
    // No base (the local database was never downloaded, or foreignBase): nothing
    // was written; conflicts lists the places of the queued rows whose values
    // the server holds otherwise (a field, or a row one side lacks), in
    // differingRows rows. Only the user can tell which value is right: upload
    // again with the decisions (UploadOptions::decided, or decideConflicts).
    // Where nothing differs the upload goes on without asking.
    bool needsBase = false;
    // The base found belongs to another file: data.mdb was replaced after the
    // last download (restored from a backup, copied in by hand).
    bool foreignBase = false;
    int differingRows = 0;
    int differingFields = 0;   // the places listed
};

// Called after each batch: queue rows done so far, of total.
using UploadProgress = std::function<void(int done, int total)>;

// The user's decision on one conflict: keep the server's value (the local
// database takes it) or write the local one.
struct ConflictDecision {
    UploadConflict conflict;
    bool keepServer = true;
};

struct UploadOptions {
    // Without a base: the user's decisions on the places an upload listed
    // (needsBase). A place written here is one decided for this computer's
    // value; one kept for the server's value takes it into the local database.
    // A queued row holding a differing place not decided, or one whose values
    // changed on either side since it was listed, fails and stays queued.
    std::optional<QList<ConflictDecision>> decided;
    int batchSize = 200;   // queue rows per server transaction
};

// Writes the queued changes into the server, options.batchSize queue rows per
// server transaction. Files of two schools are refused (checkSameSchool).
// First the columns the queued tables have and the server's lack (exams,
// evaluations) are added on the server, and every exam column of the section
// tables (an exam created here, with or without scores).
// - A changed row: each field that differs from the base is written where the
//   server holds the base value, skipped where it holds the local value
//   already, and listed in conflicts otherwise. Columns of exams locked on the
//   server keep the server's values.
// - A row first inserted locally (新增) that the server already holds (the same
//   ID with the same values; for a section table the same 学籍号 and 姓名; for
//   教导处 the same 类别, 名称 and 对应内容; for an exam registry the same 年级组,
//   班级名 and 考试名) takes that row's ID and is merged as above; otherwise it
//   is added under a new ID above every ID of the server and of the local table,
//   and the local row takes that ID too. A 学籍号 the server holds for another
//   student is refused, naming both; the row stays queued.
// - A row gone locally is deleted on the server where the server's row still
//   holds the base values; otherwise a conflict.
// - A changed row the server lost is a conflict.
// Without a base the upload asks first (needsBase), unless every value it
// would write the server holds already or the places were decided.
// Every added row leaves a mark on the server (上传记录) in the same
// transaction, so an upload interrupted after the server's commit adds nothing
// again when run once more. The local write lock is taken before the server
// commits; a local file replaced meanwhile (another program's download) stops
// the upload before anything is written. A row that fails is named in failed
// and stays queued; a batch the engine gave up (a full disk) tells the
// engine's first error.
UploadOutcome uploadQueue(db::Connection &local, db::Connection &server, const UploadProgress &progress = {},
                          const UploadOptions &options = {});

// The same between the local database file and the database at serverPath,
// after removeTransferLeftovers on its folder; refused (ok false, error set)
// when serverPath is the local file itself.
UploadOutcome UploadLocalChanges(const QString &localPath, const QString &serverPath,
                                 const UploadProgress &progress = {}, const UploadOptions &options = {});

// Records the decisions in the local database and its base, then uploads the
// queue again; the outcome is that upload's. A local database without a base
// of its own (the places were listed by needsBase) uploads with them as
// UploadOptions::decided.
UploadOutcome decideConflicts(const QString &localPath, const QString &serverPath,
                              const QList<ConflictDecision> &decisions, const UploadProgress &progress = {});

// A local database whose base is another file's (a copy put back by hand, a
// base cut off before its write) and that has nothing queued becomes its own
// base: later uploads compare against it as it now is. Nothing happens
// otherwise, nor when it cannot be read or written.
void adoptOwnBase(const QString &localPath);

} // namespace tessaly
