#pragma once
// The school a database belongs to: a number in the file's header (the
// engine's application id), given once and carried by every copy of the file.
// A download or an upload between files of two schools is refused.
#include "db/database.h"

#include <QString>
#include <optional>

namespace tessaly::transfer {

// The database's school, 0 for a file that has none yet (an older file);
// nullopt with the connection's error when it cannot be read.
std::optional<qint32> schoolIdentity(db::Connection &c);

// Checks that the local database and the server's are of one school before
// `what` (下载, 上传) passes between them: false with error set when both have
// an identity and they differ, or the server has none (it would take the local
// one) and does not hold most of the students the local database's base has
// (the message names both files), or one cannot be read. Writes nothing.
bool checkSameSchool(db::Connection &local, db::Connection &server, const QString &what, db::Error &error);

// Gives the identity to the one of the two that has none: a server without one
// takes the local one's, or a new one when neither has any; the local
// database takes the server's when writeLocal (the download's copy carries it
// instead). False with error set when one cannot be written.
bool shareSchoolIdentity(db::Connection &local, db::Connection &server, bool writeLocal, db::Error &error);

} // namespace tessaly::transfer
