/*
 * Locked-database errors read as the busy sentence; others keep their own text.
 */
#include "db/save_outcome.h"

namespace tessaly::db {

QString saveErrorText(const Error &error)
{
    if (error.number == kErrLocked)
        return failureSentence(kResultBusy);
    return error.text;
}

} // namespace tessaly::db
