#pragma once
// What the files behind database.h share, and nothing outside db/ includes: the
// engine's own handle, a file's identity, the engine's result codes and the
// upload queue's rule for a file.
#include "db/database.h"

#include <QSqlDatabase>
#include <QString>

#include <sqlite3.h>

namespace tessaly::db {

// SQLite's primary result codes that the error numbers rest on.
constexpr int kSqlitePerm = 3;
constexpr int kSqliteBusy = kResultBusy;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteIoErr = 10;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADb = 26;

// The engine's own handle of an open connection, or nullptr.
sqlite3 *rawHandle(const QSqlDatabase &db);

// Device and inode of a file; false when it cannot be reached.
bool fileIdentity(const QString &localPath, quint64 *device, quint64 *inode);

// True when a read-write connection on path queues its changes for upload.
bool queuesChangesOf(const QString &path);

} // namespace tessaly::db
