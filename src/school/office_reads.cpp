/*
 * Reads rows of 教导处 through db::readRows, each with a fixed SQL text whose filter values are
 * passed as bound parameters. Each result row is turned into a string, a ClassRow or a vector of
 * raw values. The constants kAdminName, kKindGradeGroup and kKindClass choose which rows each read
 * returns. bracketedActualName is a pure text helper that reads nothing.
 */
#include "school/office_reads.h"

#include "db/typed_read.h"
#include "school/school_tables.h"

namespace tessaly::school {

std::optional<QVector<QString>> adminPasswords(db::Connection &c)
{
    return db::readRows<QString>(c, QStringLiteral(R"(select "密码" from "教导处" where "名称"=?)"), {kAdminName},
                                 [](const QSqlQuery &q) { return db::textOf(q, 0); });
}

std::optional<QVector<QString>> gradeGroupNames(db::Connection &c)
{
    return db::readRows<QString>(c, QStringLiteral(R"(select "名称" from "教导处" where "类别"=?)"),
                                 {kKindGradeGroup}, [](const QSqlQuery &q) { return db::textOf(q, 0); });
}

std::optional<QVector<ClassRow>> classesOfGradeGroup(db::Connection &c, const QString &gradeGroup)
{
    // The grade group is trimmed before it is bound, so blanks typed around it still match the
    // stored 对应内容.
    return db::readRows<ClassRow>(
        c, QStringLiteral(R"(select "名称","其它","其次","密码","id" from "教导处" where "对应内容"=? AND "类别"=?)"),
        {gradeGroup.trimmed(), kKindClass}, [](const QSqlQuery &q) {
            // The fields are filled in select order: 名称, 其它, 其次, 密码, then id read as text.
            return ClassRow{db::textOf(q, 0), db::textOf(q, 1), db::textOf(q, 2), db::textOf(q, 3), db::textOf(q, 4)};
        });
}

std::optional<QVector<QVector<QVariant>>> classTreeRows(db::Connection &c)
{
    using Rows = QVector<QVector<QVariant>>;
    return c.readOnce<Rows>(QStringLiteral("classTreeRows"), [&c] {
        return db::readRows<QVector<QVariant>>(
            c, QStringLiteral(R"(select "类别","名称","对应内容","其它","其次" from "教导处")"
                              R"( where "类别"=? or "类别"=? order by "id")"),
            {kKindGradeGroup, kKindClass},
            [](const QSqlQuery &q) {
                // The raw values are kept instead of being converted to text, so a NULL column
                // stays a null QVariant for the tree builder.
                return QVector<QVariant>{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)};
            });
    });
}

QString bracketedActualName(const QString &actualName)
{
    // Only the test uses the trimmed text; the name is wrapped as given.
    return actualName.trimmed().isEmpty() ? QString() : u'(' + actualName + u')';
}

} // namespace tessaly::school
