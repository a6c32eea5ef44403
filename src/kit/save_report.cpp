/*
 * Builds a notice for a refused save or read from a lead, db::saveErrorText and a tail, and shows
 * it with showNotice.
 */
#include "kit/save_report.h"

#include "kit/window_steps.h"
#include "widgets/messages.h"

namespace tessaly {

void reportSaveFailure(QWidget *parent, const QString &lead, const db::Error &error, const QString &title,
                       const QString &tail)
{
    showNotice(parent, lead + db::saveErrorText(error) + tail, title);
}

void reportReadFailure(QWidget *parent, const db::Error &error)
{
    reportSaveFailure(parent, kDataErrorPrefix, error);
}

} // namespace tessaly
