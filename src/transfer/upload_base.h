#pragma once
// The upload's base beside the local database: data.mdb.base, stamped with the
// identity of the file it belongs to, attached to the local connection while an
// upload merges against it.
#include "db/database.h"

#include <QString>

namespace tessaly::transfer {

// The attached base's schema name.
inline const QString kBase = QStringLiteral("基准");

// The base's table of table (quoted, with its schema).
QString baseTable(const QString &table);

// The identity of the file the base at basePath belongs to; empty when it cannot be read.
QString baseOwner(const QString &basePath);

// Writes a base of the database at sourcePath beside basePath (its name
// db::newFilePath(basePath)), stamped with sourcePath's identity and with its
// mode; returns its path, or empty with error set.
QString writeBaseBeside(const QString &sourcePath, const QString &basePath, db::Error &error);

// Writes a new random token into the database at path (the engine's user
// version, which a copy of the file carries): the download gives it to the new
// data.mdb before its base is made from it, so the two hold the same one.
// Every write of the base gives both a new one (renewBaseToken, saveUploadBase):
// a copy of data.mdb made before the base's last write is foreign to it.
bool writeBaseToken(const QString &path, db::Error &error);

// Writes one new token into the local database and its attached base, inside
// the caller's transaction, so that both change in the same commit as the
// base's rows; false with the connection's error on failure.
bool renewBaseToken(db::Connection &local);

enum class BaseState { Attached, None, Foreign };

// Attaches the base of the local database: None when there is none, Foreign
// when it belongs to another file: another file under the name, or the same
// file holding another token (a restored backup, a copy from another computer
// or program folder, however it was put there).
BaseState attachBase(db::Connection &local);
void detachBase(db::Connection &local);

} // namespace tessaly::transfer
