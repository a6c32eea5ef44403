/*
 * Reads and saves the 任课 rows of 教导处 for a scope: a grade group, or a class within one. The save
 * runs in one transaction. It reads the stored rows again and pairs each grid row with the first
 * unused stored row that has its key. A paired row's teacher is updated against its loaded value;
 * a grid row with no stored row is inserted, unless it was loaded and has since been deleted. Any
 * row changed, deleted or added since the load fails the whole save. pasteTeachersBySubject fills
 * the teachers of the grid rows from a copy.
 */
#include "organisation/teaching_save.h"

#include "db/row_update.h"
#include "school/school_tables.h"
#include "db/typed_read.h"

#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace tessaly::organisation {

namespace {

QString fieldText(const QSqlQuery &q, int index)
{
    const QVariant v = q.value(index);
    // A NULL column becomes a null QString; the save turns a null teacher into "".
    return v.isNull() ? QString() : v.toString();
}

bool sameKey(const TeachingAssignment &a, const TeachingAssignment &b)
{
    // The key is the grade group, class and subject; the teacher and password are not part of it.
    return a.gradeGroup == b.gradeGroup && a.className == b.className && a.subject == b.subject;
}

// The loaded row row i of the list started from: the one of its key at the
// same place among rows of that key; none for one listed since.
std::optional<TeachingAssignment> loadedRow(const QVector<TeachingAssignment> &loaded,
                                            const QVector<TeachingAssignment> &rows, int i)
{
    // This counts how many earlier rows share the key, so the second 语文 row of the grid maps to
    // the second loaded 语文 row. There is none when fewer were loaded, meaning the row was added in
    // the grid.
    qsizetype nth = std::count_if(rows.begin(), rows.begin() + i,
                                  [&](const TeachingAssignment &r) { return sameKey(r, rows[i]); });
    for (const TeachingAssignment &r : loaded) {
        if (sameKey(r, rows[i]) && nth-- == 0)
            return r;
    }
    return std::nullopt;
}

QString shownKey(const TeachingAssignment &a)
{
    // Used only to name rows in the conflict message.
    return a.gradeGroup + a.className + a.subject;
}

} // namespace

QVector<StoredTeaching> readTeachingAssignments(db::Connection &c, const TeachingScope &scope, bool *ok)
{
    QString sql = QStringLiteral(R"(select "id","对应内容","其它","其次","名称","密码" from "教导处")"
                                 R"( where "类别"=? and "对应内容"=?)");
    // The class filter is added only for a class scope; an empty class name reads the whole grade
    // group.
    QVariantList params{school::kKindTeaching, scope.gradeGroup};
    if (!scope.className.isEmpty()) {
        sql += QStringLiteral(R"( and "其它"=?)");
        params << scope.className;
    }
    // Ordered by id, so equal keys pair with stored rows in a stable order.
    sql += QStringLiteral(R"( order by "id")");
    QVector<StoredTeaching> out;
    QSqlQuery q = c.query(sql, params);
    // The rows read are still returned when ok turns false.
    if (ok)
        *ok = q.isActive();
    while (q.next()) {
        StoredTeaching s;
        s.id = q.value(0).toLongLong();
        // The columns fill gradeGroup, className, subject, teacher and password, in the same order
        // as the insert below.
        s.assignment = {fieldText(q, 1), fieldText(q, 2), fieldText(q, 3), fieldText(q, 4), fieldText(q, 5)};
        out.append(s);
    }
    if (!db::finishRead(c, q) && ok)
        *ok = false;
    return out;
}

TeachingSaveResult SaveTeachingAssignments(db::Connection &c, const TeachingScope &scope,
                                           const QVector<TeachingAssignment> &loaded,
                                           const QVector<TeachingAssignment> &rows)
{
    TeachingSaveResult result;
    const bool ok = c.transaction([&] {
        bool read = false;
        // Read again inside the transaction, so the checks see the current rows.
        const QVector<StoredTeaching> stored = readTeachingAssignments(c, scope, &read);
        if (!read)
            return false;
        QVector<bool> used(stored.size(), false);
        QStringList changed;
        for (int k = 0; k < rows.size(); ++k) {
            const TeachingAssignment &row = rows[k];
            int match = -1;
            // The first unused stored row of the key is taken, so duplicate keys pair one to one,
            // in id order.
            for (int i = 0; i < stored.size() && match < 0; ++i) {
                if (!used[i] && sameKey(stored[i].assignment, row))
                    match = i;
            }
            if (match >= 0) {
                used[match] = true;
                // The teacher as loaded is the expected old value; a row with no loaded
                // counterpart expects an empty teacher.
                const QString before = loadedRow(loaded, rows, k).value_or(TeachingAssignment{}).teacher;
                switch (db::updateChangedFields(c, QStringLiteral("教导处"), QStringLiteral("id"), stored[match].id,
                                                {{QStringLiteral("名称"), before.isNull() ? QStringLiteral("") : before,
                                                  row.teacher}})) {
                case db::RowUpdate::Updated:
                    ++result.updated;
                    break;
                // A conflict is recorded and the loop goes on, so the message names every changed
                // row.
                case db::RowUpdate::Conflict:
                    changed << shownKey(row);
                    break;
                case db::RowUpdate::Gone:
                case db::RowUpdate::Failed:
                    // An error is set through fail only when the connection has none yet.
                    return c.error().isSet() ? false : c.fail(db::kErrSql, QStringLiteral("保存没有完成。"));
                }
            } else {
                if (loadedRow(loaded, rows, k)) {
                    changed << shownKey(row);   // deleted since it was read
                    continue;
                }
                if (!c.exec(QStringLiteral(R"(insert into "教导处" ("类别","名称","对应内容","其它","其次","密码"))"
                                           R"( values (?,?,?,?,?,?))"),
                            {school::kKindTeaching, row.teacher, row.gradeGroup, row.className, row.subject,
                             row.password}))
                    return false;
                ++result.inserted;
            }
        }
        // Only a class scope deletes rows, so only then can a newly added stored row be lost. That
        // shows as more stored rows of a key than loaded ones, and the key is listed once.
        if (!scope.className.isEmpty()) {
            // A stored row this save would delete that was not read: added since.
            for (int i = 0; i < stored.size(); ++i) {
                const TeachingAssignment &a = stored[i].assignment;
                const auto ofKey = [&](const TeachingAssignment &t) { return sameKey(t, a); };
                if (!used[i] && std::count_if(stored.begin(), stored.end(),
                                              [&](const StoredTeaching &t) { return ofKey(t.assignment); })
                                    > std::count_if(loaded.begin(), loaded.end(), ofKey)
                    && !changed.contains(shownKey(a)))
                    changed << shownKey(a);
            }
        }
        // For example, conflicts on two keys give one message naming both, joined by 、, and
        // nothing is written.
        if (!changed.isEmpty())
            return c.fail(db::kErrRowChanged,
                          db::rowChangedMessage(
                              QStringLiteral("%1的任课教师").arg(changed.join(QStringLiteral("、"))),
                              QStringLiteral("您的修改"), QStringLiteral("重新选择班级读出最新任课教师")));
        // A grade-group save never deletes unpaired stored rows.
        if (scope.className.isEmpty())
            return true;
        for (int i = 0; i < stored.size(); ++i) {
            if (used[i])
                continue;
            if (!c.exec(QStringLiteral(R"(delete from "教导处" where "id"=?)"), {stored[i].id}))
                return false;
            ++result.deleted;
        }
        return true;
    });
    result.ok = ok;
    if (!ok) {
        // The counts are zeroed, so a failed result reports no rows written.
        result.updated = result.inserted = result.deleted = 0;
        result.error = c.error();
    }
    return result;
}

int pasteTeachersBySubject(QVector<TeachingAssignment> &rows, const QVector<TeachingAssignment> &copied)
{
    int pasted = 0;
    // Each row takes the teacher of the one copied row with its subject. When there are several,
    // only those of the row's own class are kept. For example, a class copy with one 语文 fills the
    // 语文 row of any class; a grade-group copy fills only the rows of the classes it contains.
    for (TeachingAssignment &row : rows) {
        QVector<const TeachingAssignment *> found;
        for (const TeachingAssignment &c : copied) {
            if (c.subject == row.subject)
                found << &c;
        }
        if (found.size() > 1)
            found.removeIf([&](const TeachingAssignment *c) { return c->className != row.className; });
        if (found.size() != 1)
            continue;
        row.teacher = found.first()->teacher;
        ++pasted;
    }
    // The number of rows given a teacher; 0 makes PasteTeacherNames refuse the paste.
    return pasted;
}

} // namespace tessaly::organisation
