#include "transfer/school_identity.h"

#include "transfer/download.h"
#include "school/class_code.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QRandomGenerator>

namespace tessaly::transfer {

namespace {
bool setSchoolIdentity(db::Connection &c, qint32 id)
{
    // A number of ours, never the user's text.
    return c.transaction([&] { return c.exec(QStringLiteral("PRAGMA main.application_id = %1").arg(id)); });
}
} // namespace

std::optional<qint32> schoolIdentity(db::Connection &c)
{
    const QVariant id = c.scalar(QStringLiteral("PRAGMA main.application_id"));
    if (!id.isValid() || c.error().isSet())
        return std::nullopt;
    return qint32(id.toLongLong());
}

namespace {
// Both identities; false with error set when one cannot be read. A local
// database that is not open has none.
bool readBoth(db::Connection &local, db::Connection &server, qint32 *here, qint32 *there, db::Error &error)
{
    const std::optional<qint32> h = local.ok() ? schoolIdentity(local) : std::optional<qint32>(0);
    const std::optional<qint32> t = schoolIdentity(server);
    if (!h || !t) {
        error = !t ? server.error() : local.error();
        return false;
    }
    *here = *h;
    *there = *t;
    return true;
}
} // namespace

namespace {
// The students of a database: 学籍号 and 姓名 of each row of its section
// tables; nullopt with the connection's error when they cannot be read.
std::optional<QSet<QString>> students(db::Connection &c)
{
    QSet<QString> found;
    for (const QString &table : {school::kTablePrimary, school::kTableJunior, school::kTableSenior}) {
        if (!db::tableExists(c, table))
            continue;
        const bool read = c.readEach(QStringLiteral(R"(SELECT "学籍号", "姓名" FROM %1)").arg(db::quoteIdentifier(table)), {},
                                     [&found](const db::EngineRow &row) {
                                         const QString id = row.text(0).trimmed(), name = row.text(1).trimmed();
                                         if (!id.isEmpty() || !name.isEmpty())
                                             found.insert(id + QLatin1Char('\t') + name);
                                     });
        if (!read)
            return std::nullopt;
    }
    return found;
}

// True when the server holds the students this computer knows it by: at least
// half of those of the local database's base (the server as last received
// here), or of the local database itself when it has no base, found there with
// the same 学籍号 and 姓名. A computer that knows of no student cannot tell.
bool holdsOurStudents(db::Connection &local, db::Connection &server, db::Error &error)
{
    const QString basePath = uploadBasePath(local.path());
    db::Connection base;
    const bool haveBase = QFileInfo::exists(db::resolvePath(basePath)) && base.open(basePath, db::Connection::Access::ReadOnly);
    std::optional<QSet<QString>> known = students(haveBase ? base : local);
    if (!known && haveBase)
        known = students(local);   // a base that cannot be read tells nothing
    const std::optional<QSet<QString>> there = students(server);
    if (!known || !there) {
        error = !there ? server.error() : local.error();
        return false;
    }
    qsizetype found = 0;
    for (const QString &student : *known)
        found += there->contains(student) ? 1 : 0;
    return known->isEmpty() || 2 * found >= known->size();
}
} // namespace

bool checkSameSchool(db::Connection &local, db::Connection &server, const QString &what, db::Error &error)
{
    qint32 here = 0, there = 0;
    if (!readBoth(local, server, &here, &there, error))
        return false;
    const QString serverFile = QDir::toNativeSeparators(server.path()), localFile = QDir::toNativeSeparators(local.path());
    if (here != 0 && there != 0 && here != there) {
        error = {db::kErrSql,
                 QStringLiteral("服务器上的数据库%1和本机数据库%2是两所不同学校的数据，不能%3。"
                                "请检查服务器路径是否正确，或与管理员联系。")
                     .arg(serverFile, localFile, what)};
        return false;
    }
    // A server file without an identity takes the local one (shareSchoolIdentity)
    // only when it is this school's by its students.
    if (here != 0 && there == 0) {
        error = {};
        if (!holdsOurStudents(local, server, error)) {
            if (!error.isSet())
                error = {db::kErrSql,
                         QStringLiteral("服务器上的数据库%1还没有学校标记，其中的学生与本机数据库%2的学生大多不同，"
                                        "可能是另一所学校的数据，不能%3。请检查服务器路径是否正确，或与管理员联系。")
                             .arg(serverFile, localFile, what)};
            return false;
        }
    }
    return true;
}

bool shareSchoolIdentity(db::Connection &local, db::Connection &server, bool writeLocal, db::Error &error)
{
    qint32 here = 0, there = 0;
    if (!readBoth(local, server, &here, &there, error))
        return false;
    qint32 id = there != 0 ? there : here;
    while (id == 0)
        id = qint32(QRandomGenerator::system()->generate());
    if (there == 0 && !setSchoolIdentity(server, id)) {
        error = server.error();
        return false;
    }
    if (writeLocal && here == 0 && !setSchoolIdentity(local, id)) {
        error = local.error();
        return false;
    }
    return true;
}

} // namespace tessaly::transfer
