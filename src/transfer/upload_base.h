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

enum class BaseState { Attached, None, Foreign };

// Attaches the base of the local database: None when there is none, Foreign
// when it belongs to another file (a restored or replaced data.mdb).
BaseState attachBase(db::Connection &local);
void detachBase(db::Connection &local);

} // namespace tessaly::transfer
