#pragma once
// What a save tells, and running one on a connection.
//
//   db::SaveOutcome r = db::saveWith<db::SaveOutcome>(connection(), [&](db::Connection &c) {
//       return SaveSomething(c, rows);
//   });
//
// A save's own result type derives from SaveOutcome and adds what that save
// tells (removed rows, numbers given, …).
#include "db/database.h"

#include <QString>
#include <utility>

namespace tessaly::db {

struct SaveOutcome {
    bool ok = false;
    Error error;   // set when !ok and the database refused
};

// The words for a refused save: the sentence for a locked database whatever
// its text, else the error's own (Chinese for every engine failure).
QString saveErrorText(const Error &error);

// Runs the save on a connection already open: the window's own
// (FormWindow::connection). A connection that did not open gives an outcome
// with ok false and the opening error.
template <class Outcome, class Save>
Outcome saveWith(Connection &c, Save &&save)
{
    if (!c.ok()) {
        Outcome failed;
        failed.ok = false;
        failed.error = c.error();
        return failed;
    }
    return save(c);
}

// The same on the database at path, opened for this save.
template <class Outcome, class Save>
Outcome saveWith(const QString &path, Save &&save)
{
    Connection c(path);
    return saveWith<Outcome>(c, std::forward<Save>(save));
}

} // namespace tessaly::db
