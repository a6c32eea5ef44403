/*
 * Reads and writes the administrator's exam locks, one row per section table and exam column in
 * 考试锁定. The readers treat a database without that table as having no locks, and only saveExamLocks
 * creates it. Within its single transaction the unlocks run before the locks, so an exam named in
 * both lists ends up locked.
 */
#include "school/exam_locks.h"

#include "db/typed_read.h"

#include <QSqlQuery>

namespace tessaly::school {

QList<ExamLock> lockedExams(db::Connection &c)
{
    QList<ExamLock> locks;
    if (!db::tableExists(c, kExamLockTable))
        return locks;
    QSqlQuery q = c.query(QStringLiteral(R"(SELECT "表名", "考试名" FROM "考试锁定")"));
    while (q.next())
        locks.append({q.value(0).toString(), q.value(1).toString()});
    // A failed read returns an empty list, which is indistinguishable from having no locks;
    // callers tell the two apart through c.error().
    if (!db::finishRead(c, q))
        return {};
    return locks;
}

bool isExamLocked(db::Connection &c, const QString &table, const QString &column)
{
    if (!db::tableExists(c, kExamLockTable))
        return false;
    return c.scalar(QStringLiteral(R"(SELECT count(*) FROM "考试锁定" WHERE "表名" = ? AND "考试名" = ?)"), {table, column})
               .toInt() > 0;
}

QString lockedExamText()
{
    return QStringLiteral("本次考试已经被管理员锁定，成绩不能再修改。");
}

bool saveExamLocks(db::Connection &c, const QList<ExamLock> &lock, const QList<ExamLock> &unlock)
{
    return c.transaction([&] {
        // The table is created inside the transaction so that a first save works on a database
        // that never had locks. If creating it fails, the transaction is abandoned.
        if (!c.exec(QStringLiteral(R"(CREATE TABLE IF NOT EXISTS "考试锁定" ("表名" TEXT NOT NULL, "考试名" TEXT NOT NULL))")))
            return false;
        for (const ExamLock &exam : unlock) {
            if (!c.exec(QStringLiteral(R"(DELETE FROM "考试锁定" WHERE "表名" = ? AND "考试名" = ?)"), {exam.table, exam.column}))
                return false;
        }
        for (const ExamLock &exam : lock) {
            // The table has no unique key, so the NOT EXISTS guard is what keeps a table and
            // column pair from being stored twice when the same exam is locked again.
            if (!c.exec(QStringLiteral(R"(INSERT INTO "考试锁定" ("表名", "考试名") SELECT ?, ?)"
                                       R"( WHERE NOT EXISTS (SELECT 1 FROM "考试锁定" WHERE "表名" = ? AND "考试名" = ?))"),
                        {exam.table, exam.column, exam.table, exam.column}))
                return false;
        }
        return true;
    });
}

} // namespace tessaly::school
