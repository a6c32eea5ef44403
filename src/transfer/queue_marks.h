#pragma once
// The upload queue and its marks, which make each added row reach the server
// exactly once: every row first inserted locally gets a mark before it is
// first sent, and the server notes the mark with the row in the same
// transaction (上传记录), so a run after one interrupted past the server's
// commit finds the row instead of adding it again.
#include "db/database.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace tessaly::transfer {

// The server's table of marks of rows added by uploads.
inline const QString kMarks = QStringLiteral("上传记录");

// A queued row: its place in the queue, table, key value, whether it was
// first inserted locally, and its mark (set before it is first sent).
struct QueuedRow {
    qint64 rowid = 0;
    QString table;
    QVariant id;
    bool inserted = false;
    QString mark;
};

// Gives each row first inserted locally its mark, then reads the queue in its
// order; nullopt (and local's error) on failure.
std::optional<QList<QueuedRow>> markAndReadQueue(db::Connection &local);

// Makes the server's table of marks where it has none.
bool makeMarksTable(db::Connection &server);
// The server's ID of the row that carries mark; nullopt when none does. *ok
// false (and server's error) on a read error.
std::optional<qint64> markedRow(db::Connection &server, const QString &mark, bool *ok);
// Notes on the server that the row added as `id` of table carries mark.
bool noteMark(db::Connection &server, const QString &mark, const QString &table, const QVariant &id);

// Nothing pending in the database at path: its upload queue and the marks of
// the rows uploads added to it (a server file keeps those of its own uploads).
bool emptyUploadQueue(const QString &path, db::Error &error);

} // namespace tessaly::transfer
