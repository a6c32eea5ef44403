/*
 * Saves the grade-group (年级组名) and class (班级名) rows of the 教导处 table and reads them back for the
 * window. Each save builds a plan by reading the stored rows oldest id first and matching them
 * against what the window loaded and now holds. runSave builds the plan once outside any
 * transaction to put the removal question, then builds it again inside the transaction and refuses
 * if the dependents differ from those confirmed. The apply step deletes dependents first, then the
 * plan's own rows, then updates and inserts. Class updates only write fields whose stored value
 * still equals the loaded one, and any clash refuses the whole save.
 */
#include "organisation/organisation_save.h"

#include "school/fixed_lists.h"
#include "school/school_tables.h"
#include "db/database.h"
#include "db/row_update.h"
#include "db/typed_read.h"
#include "kit/session.h"

#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace tessaly::organisation {

namespace {

// Used when the plan rebuilt inside the transaction names other dependents than those confirmed,
// and when a class row update reports Gone or Failed without a connection error.
const QString kChanged = QStringLiteral("教导处已被其他用户修改,请重新保存。");

// One 教导处 row as readRows reads it; a NULL column becomes a null text through textOf.
struct Row {
    qint64 id = 0;
    QString name;    // 名称
    QString other;   // 其它
    QString next;    // 其次
};

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// A non-null text, so an empty cell is stored as '' and not as NULL.
QVariant bound(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// 教导处 rows of one kind (and, when given, one grade group), oldest id first.
bool readRows(db::Connection &c, const QString &kind, const QString *gradeGroup, QVector<Row> &out)
{
    // Ordering by id is what makes "first match" in the planners mean the oldest stored row.
    QString sql = QStringLiteral(R"(select "id","名称","其它","其次" from "教导处" where "类别"=?)");
    QVariantList params{kind};
    if (gradeGroup) {
        sql += QStringLiteral(R"( and "对应内容"=?)");
        params << *gradeGroup;
    }
    sql += QStringLiteral(R"( order by "id")");
    QSqlQuery q = c.query(sql, params);
    if (!q.isActive())
        return false;
    // The output is cleared only once the query has run, so a failed read leaves the caller's
    // vector as it was.
    out.clear();
    while (q.next())
        out.append(Row{q.value(0).toLongLong(), textOf(q.value(1)), textOf(q.value(2)), textOf(q.value(3))});
    return db::finishRead(c, q);
}

QString teachingText(const Row &r)
{
    // 其它 class, 其次 subject, 名称 teacher.
    QStringList parts{r.other, r.next, r.name};
    // Qt compares null and empty texts as equal, so both are dropped. A row with no 其次 reads as
    // just class and teacher, with no double blank.
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

// A null className gives every assignment. Otherwise it gives only those whose 其它 equals the class
// name.
QStringList teachingsOf(const QVector<Row> &teachings, const QString *className)
{
    QStringList out;
    for (const Row &t : teachings) {
        if (!className || t.other == *className)
            out << teachingText(t);
    }
    return out;
}

bool deleteIds(db::Connection &c, const QVector<qint64> &ids)
{
    // Returns false at the first failed delete, which makes the enclosing transaction lambda fail.
    for (const qint64 id : ids) {
        if (!c.exec(QStringLiteral(R"(delete from "教导处" where "id"=?)"), {id}))
            return false;
    }
    return true;
}

// What a grade-group save would do.
struct GradeGroupPlan {
    // Two sorts of rows go here: later twins of a ticked name, and every row of a name that was
    // loaded but is now unticked.
    QVector<qint64> remove;          // 年级组名 rows
    QStringList add;                 // names to insert, list order
    // Filled only for names that were removed (removedNames), so twins being removed never take
    // dependents with them.
    QVector<qint64> dependentIds;    // 班级名 and 任课 rows of removed groups
    QVector<Dependents> dependents;
    int kept = 0;
};

bool planGradeGroups(db::Connection &c, const QStringList &loaded, const QStringList &ticked, GradeGroupPlan &plan)
{
    // runSave calls this twice on the same plan object, so the reset keeps the second pass from
    // appending to the first.
    plan = {};
    QVector<Row> stored;
    if (!readRows(c, school::kKindGradeGroup, nullptr, stored))
        return false;
    QStringList seen;
    QStringList storedNames;
    QStringList removedNames;
    for (const Row &r : stored) {
        storedNames << r.name;
        if (!school::gradeGroupNames().contains(r.name))
            continue;   // not offered by the window: left alone
        // With stored ids 3 and 7 both named 初一 and 初一 ticked, id 3 is kept and id 7 is removed as
        // a twin.
        if (ticked.contains(r.name)) {
            if (seen.contains(r.name)) {
                plan.remove << r.id;   // a twin of a kept row
            } else {
                seen << r.name;
                ++plan.kept;
            }
        } else if (loaded.contains(r.name)) {
            plan.remove << r.id;   // unticked here
            if (!removedNames.contains(r.name))
                removedNames << r.name;
        } else {
            ++plan.kept;   // added elsewhere since the read: left alone
        }
    }
    // Walks the fixed list, so additions keep its order whatever order `ticked` has.
    for (const QString &name : school::gradeGroupNames()) {
        // Ticked here; one removed elsewhere since the read is not added again.
        if (ticked.contains(name) && !loaded.contains(name) && !storedNames.contains(name))
            plan.add << name;
    }
    // removedNames holds each name once, so dependents of a name with several removed rows are
    // read and listed once.
    for (const QString &group : removedNames) {
        Dependents d;
        d.gradeGroup = group;
        QVector<Row> classes;
        QVector<Row> teachings;
        // Classes and teaching assignments belong to a group through 对应内容.
        if (!readRows(c, school::kKindClass, &group, classes) || !readRows(c, school::kKindTeaching, &group, teachings))
            return false;
        for (const Row &r : classes) {
            d.classes << r.name;
            plan.dependentIds << r.id;
        }
        for (const Row &r : teachings)
            plan.dependentIds << r.id;
        d.teachings = teachingsOf(teachings, nullptr);
        // A removed group with neither classes nor assignments adds nothing, so saving it asks no
        // question.
        if (!d.isEmpty())
            plan.dependents << d;
    }
    return true;
}

// What a class save would do.
struct ClassPlan {
    // The stored row's id and the index in `rows` of the grid row that matched it.
    struct Update {
        qint64 id;
        int row;
    };
    QVector<Update> update;
    QVector<int> insert;             // grid rows
    QVector<qint64> remove;          // 班级名 rows
    QStringList removedNames;        // their 名称, in the same order
    // Kept so that classesChangedElsewhere can compare how many rows of a name are stored against
    // how many were loaded.
    QStringList storedNames;         // 名称 of every stored 班级名 row of the grade group
    QVector<qint64> dependentIds;    // 任课 rows of class names that went
    QVector<Dependents> dependents;
};

bool planClasses(db::Connection &c, const QString &gradeGroup, const QVector<ClassRow> &rows, ClassPlan &plan)
{
    plan = {};
    QVector<Row> stored;
    if (!readRows(c, school::kKindClass, &gradeGroup, stored))
        return false;
    for (const Row &r : stored)
        plan.storedNames << r.name;
    QVector<bool> matched(stored.size(), false);
    // Each grid row takes the first unmatched stored row of its name. With stored 一班 ids 4 and 9
    // and one grid 一班, id 4 is updated and id 9 is removed. 一班's teaching assignments stay,
    // because a grid row still keeps the name.
    for (int i = 0; i < rows.size(); ++i) {
        int found = -1;
        for (int k = 0; k < stored.size(); ++k) {
            if (!matched[k] && stored[k].name == rows[i].name) {
                found = k;
                break;
            }
        }
        if (found < 0) {
            plan.insert << i;
        } else {
            matched[found] = true;
            plan.update << ClassPlan::Update{stored[found].id, i};
        }
    }
    QStringList gone;
    for (int k = 0; k < stored.size(); ++k) {
        if (matched[k])
            continue;
        plan.remove << stored[k].id;
        plan.removedNames << stored[k].name;
        const QString &name = stored[k].name;
        const bool kept = std::any_of(rows.begin(), rows.end(), [&](const ClassRow &r) { return r.name == name; });
        if (!kept && !gone.contains(name))
            gone << name;
    }
    // Without a vanished name, the teaching read is skipped.
    if (gone.isEmpty())
        return true;
    QVector<Row> teachings;
    if (!readRows(c, school::kKindTeaching, &gradeGroup, teachings))
        return false;
    for (const QString &name : gone) {
        Dependents d;
        d.gradeGroup = gradeGroup;
        d.className = name;
        // A teaching assignment belongs to a class through its 其它 column.
        for (const Row &t : teachings) {
            if (t.other == name)
                plan.dependentIds << t.id;
        }
        d.teachings = teachingsOf(teachings, &name);
        if (!d.isEmpty())
            plan.dependents << d;
    }
    return true;
}

// The loaded row grid row i started from: the one of its name at the same
// place among rows of that name; none for a class ticked since.
std::optional<ClassRow> loadedClass(const QVector<ClassRow> &loaded, const QVector<ClassRow> &rows, int i)
{
    // nth counts the earlier grid rows of the same name. Because `&&` short-circuits, the
    // decrement only runs for loaded rows of that name. For rows [一班, 二班, 一班] and i = 2, nth is 1
    // and the second loaded 一班 is returned.
    const QString &name = rows[i].name;
    qsizetype nth = std::count_if(rows.begin(), rows.begin() + i, [&](const ClassRow &r) { return r.name == name; });
    for (const ClassRow &r : loaded) {
        if (r.name == name && nth-- == 0)
            return r;
    }
    return std::nullopt;
}

// Classes another computer added or deleted since the load: a stored row this
// save would delete that was not loaded, a loaded one it would insert again.
QStringList classesChangedElsewhere(const ClassPlan &plan, const QVector<ClassRow> &loaded,
                                    const QVector<ClassRow> &rows)
{
    const auto loadedCount = [&](const QString &name) {
        return std::count_if(loaded.begin(), loaded.end(), [&](const ClassRow &r) { return r.name == name; });
    };
    QStringList out;
    // With one 三班 loaded, two stored and none in the grid, both stored rows are removed. Since 2 >
    // 1, 三班 is named as changed elsewhere.
    for (const QString &name : plan.removedNames) {
        if (plan.storedNames.count(name) > loadedCount(name) && !out.contains(name))
            out << name;
    }
    // An insert whose grid row had a loaded counterpart means that the stored row it came from was
    // deleted since the load.
    for (const int i : plan.insert) {
        if (loadedClass(loaded, rows, i) && !out.contains(rows[i].name))
            out << rows[i].name;
    }
    return out;
}

SaveResult failed(db::Connection &c)
{
    SaveResult r;
    r.error = c.error();
    return r;
}

// Plans outside the transaction, asks, then plans again under the write lock:
// the rows deleted are exactly the ones the question named.
template <class Plan, class PlanFn, class ApplyFn>
SaveResult runSave(db::Connection &c, const ConfirmRemoval &confirm, PlanFn planFn, ApplyFn apply)
{
    Plan plan;
    if (!planFn(plan))
        return failed(c);
    // Copied so the second planning pass can be compared with what the user actually confirmed.
    const QVector<Dependents> confirmed = plan.dependents;
    // Dependents with no confirm callback count as a No.
    if (!confirmed.isEmpty() && !(confirm && confirm(removalQuestion(confirmed)))) {
        SaveResult r;
        r.cancelled = true;
        return r;
    }
    SaveResult result;
    const bool ok = c.transaction([&] {
        if (!planFn(plan))
            return false;
        // Only the dependents are compared; other changes in between are caught by the apply
        // step's own checks.
        if (plan.dependents != confirmed)
            return c.fail(db::kErrSql, kChanged);
        return apply(plan, result);
    });
    if (!ok)
        return failed(c);
    // ok is set only after the transaction lambda and the commit have succeeded.
    result.ok = true;
    return result;
}

} // namespace

// A grade-group entry lists its classes with their count and only the number of assignments. A
// class entry lists each assignment's text. Lines are joined with '\r'.
QString removalQuestion(const QVector<Dependents> &dependents)
{
    if (dependents.isEmpty())
        return QString();
    QStringList lines;
    lines << QStringLiteral("保存后,以下内容将一并删除:");
    for (const Dependents &d : dependents) {
        QStringList parts;
        if (!d.classes.isEmpty())
            parts << QStringLiteral("班级 %1(共%2个)").arg(d.classes.join(QStringLiteral("、"))).arg(d.classes.size());
        if (!d.teachings.isEmpty()) {
            if (d.className.isEmpty())
                parts << QStringLiteral("任课 %1项").arg(d.teachings.size());
            else
                parts << QStringLiteral("任课 %1").arg(d.teachings.join(QStringLiteral("、")));
        }
        const QString what = d.className.isEmpty() ? d.gradeGroup : d.gradeGroup + d.className;
        lines << QStringLiteral("    %1:%2").arg(what, parts.join(QStringLiteral(";")));
    }
    lines << QStringLiteral("学生的学籍与成绩不会删除。是否继续保存?");
    return lines.join(QLatin1Char('\r'));
}

bool adminSignedIn(const Session &session)
{
    // An exact text comparison of the session's denglu with school::kAdminName.
    return session.denglu == school::kAdminName;
}

SaveResult SaveGradeGroups(db::Connection &c, const QStringList &loaded, const QStringList &ticked,
                           const ConfirmRemoval &confirm)
{
    // Apply order: dependents, then group rows, then inserts. Grade-group rows carry only a name,
    // so nothing is updated.
    return runSave<GradeGroupPlan>(
        c, confirm, [&](GradeGroupPlan &plan) { return planGradeGroups(c, loaded, ticked, plan); },
        [&](const GradeGroupPlan &plan, SaveResult &result) {
            if (!deleteIds(c, plan.dependentIds) || !deleteIds(c, plan.remove))
                return false;
            for (const QString &name : plan.add) {
                if (!c.exec(QStringLiteral(R"(insert into "教导处" ("类别","名称") values (?,?))"),
                            {school::kKindGradeGroup, name}))
                    return false;
            }
            result.inserted = int(plan.add.size());
            result.deleted = int(plan.remove.size());
            result.updated = 0;
            return true;
        });
}

SaveResult SaveClasses(db::Connection &c, const QString &gradeGroup, const QVector<ClassRow> &loaded,
                       const QVector<ClassRow> &rows, const ConfirmRemoval &confirm)
{
    return runSave<ClassPlan>(
        c, confirm, [&](ClassPlan &plan) { return planClasses(c, gradeGroup, rows, plan); },
        [&](const ClassPlan &plan, SaveResult &result) {
            // Computed from the plan before any delete runs, so it reflects the stored rows read
            // under the write lock.
            QStringList changed = classesChangedElsewhere(plan, loaded, rows);
            if (!deleteIds(c, plan.dependentIds) || !deleteIds(c, plan.remove))
                return false;
            for (const ClassPlan::Update &u : plan.update) {
                const ClassRow &r = rows[u.row];
                // A grid row with no loaded counterpart compares against empty texts.
                const ClassRow before = loadedClass(loaded, rows, u.row).value_or(ClassRow{r.name, {}, {}, {}});
                const QList<db::FieldChange> changes{
                    {QStringLiteral("其它"), bound(before.actualName), bound(r.actualName)},
                    {QStringLiteral("其次"), bound(before.headTeacher), bound(r.headTeacher)}};
                switch (db::updateChangedFields(c, QStringLiteral("教导处"), QStringLiteral("id"), u.id, changes)) {
                case db::RowUpdate::Updated:
                    break;
                // Conflicts are collected rather than failing at once, so the message names every
                // clashing class.
                case db::RowUpdate::Conflict:
                    if (!changed.contains(r.name))
                        changed << r.name;
                    break;
                case db::RowUpdate::Gone:
                case db::RowUpdate::Failed:
                    // A connection error already set is kept as it is; otherwise the kChanged
                    // message is recorded, and either way the transaction fails.
                    return c.error().isSet() ? false : c.fail(db::kErrSql, kChanged);
                }
            }
            // Refusing here, after deletes and updates but before inserts, fails the transaction
            // as a whole.
            if (!changed.isEmpty())
                return c.fail(db::kErrRowChanged,
                              db::rowChangedMessage(
                                  QStringLiteral("%1的班级(%2)").arg(gradeGroup, changed.join(QStringLiteral("、"))),
                                  QStringLiteral("您的修改"), QStringLiteral("重新选择年级组读出最新班级")));
            for (const int i : plan.insert) {
                const ClassRow &r = rows[i];
                // 密码 is written only here, so an updated row keeps its stored password.
                if (!c.exec(QStringLiteral(R"(insert into "教导处" ("类别","名称","对应内容","其它","其次","密码"))"
                                           R"( values (?,?,?,?,?,?))"),
                            {school::kKindClass, bound(r.name), gradeGroup, bound(r.actualName), bound(r.headTeacher),
                             bound(r.password)}))
                    return false;
            }
            result.inserted = int(plan.insert.size());
            result.updated = int(plan.update.size());
            result.deleted = int(plan.remove.size());
            return true;
        });
}

std::optional<QStringList> readGradeGroupNames(db::Connection &c)
{
    // There is no order by, so names come in the database's order, once per stored row.
    return db::readRows<QString>(c, QStringLiteral(R"(select "名称" from "教导处" where "类别"=?)"), {school::kKindGradeGroup},
                                 [](const QSqlQuery &q) { return db::textOf(q, 0); });
}

// There is no order by here either, so the per-name order of the loaded rows is the database's
// order.
std::optional<QVector<ClassRow>> readClasses(db::Connection &c, const QString &gradeGroup)
{
    return db::readRows<ClassRow>(c,
                                  QStringLiteral(R"(select "名称","其它","其次","密码" from "教导处")"
                                                 R"( where "对应内容"=? AND "类别"=?)"),
                                  {gradeGroup, school::kKindClass}, [](const QSqlQuery &q) {
                                      return ClassRow{db::textOf(q, 0), db::textOf(q, 1), db::textOf(q, 2),
                                                      db::textOf(q, 3)};
                                  });
}

} // namespace tessaly::organisation
