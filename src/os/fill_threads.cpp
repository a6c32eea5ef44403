/*
 * Limits Qt's global thread pool to one worker for fills.
 */
#include "os/fill_threads.h"

#include <QThreadPool>

namespace tessaly {

void fillOnOneWorkerThread()
{
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

} // namespace tessaly
