#pragma once
// What a save tells its caller: whether it was made, and why not. A save's own
// result type derives from SaveOutcome and adds what that save tells.
#include "db/database.h"

#include <QString>

namespace tessaly {

struct SaveOutcome {
    bool ok = false;
    db::Error error;   // set when !ok and the database refused
};

// The words for a refused save: the sentence for a locked database whatever
// its text, else the error's own (Chinese for every engine failure).
QString saveErrorText(const db::Error &error);

} // namespace tessaly
