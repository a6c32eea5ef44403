#include "db/save_outcome.h"

namespace tessaly {

QString saveErrorText(const db::Error &error)
{
    if (error.number == db::kErrLocked)
        return db::failureSentence(db::kResultBusy);
    return error.text;
}

} // namespace tessaly
