#include "transfer/school_identity.h"

#include <QDir>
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

bool checkSameSchool(db::Connection &local, db::Connection &server, const QString &what, db::Error &error)
{
    qint32 here = 0, there = 0;
    if (!readBoth(local, server, &here, &there, error))
        return false;
    if (here != 0 && there != 0 && here != there) {
        error = {db::kErrSql,
                 QStringLiteral("服务器上的数据库%1和本机数据库%2是两所不同学校的数据，不能%3。"
                                "请检查服务器路径是否正确，或与管理员联系。")
                     .arg(QDir::toNativeSeparators(server.path()), QDir::toNativeSeparators(local.path()), what)};
        return false;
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
