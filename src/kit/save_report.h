#pragma once
// One way every window reports a save the database refused.
//
//   db::SaveOutcome r = db::saveWith<db::SaveOutcome>(connection(), [&](db::Connection &c) {
//       return SaveSomething(c, rows);
//   });
//   if (!r.ok) reportSaveFailure(this, u"学籍没有保存："_s, r.error, kTitleHintDots);
#include "db/database.h"
#include "db/save_outcome.h"

#include <QString>

class QWidget;

namespace tessaly {

// "<lead><error text (db::saveErrorText)><tail>", OK, under the title (the program's title when empty).
void reportSaveFailure(QWidget *parent, const QString &lead, const db::Error &error,
                       const QString &title = QString(), const QString &tail = QString());

// A read the database refused, in the same words as a refused save, after the
// data-error lead "数据错误事件命中错误：" (OK, the program's title).
void reportReadFailure(QWidget *parent, const db::Error &error);

} // namespace tessaly
