/*
 * Keeps the upload base, a copy of the local database written beside it, tied to its file in two
 * ways: a 基准来源 table holding the source file's identity key, and a random user_version token equal
 * in both files. saveUploadBase renews the local token first, then copies the file under a fresh
 * name and moves the copy into place. attachBase attaches the base as kBase and keeps it only when
 * both marks match.
 */
#include "transfer/upload_base.h"

#include "transfer/download.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

namespace tessaly {

namespace transfer {

QString baseTable(const QString &table)
{
    return db::quoteIdentifier(kBase) + QLatin1Char('.') + db::quoteIdentifier(table);
}

QString baseOwner(const QString &basePath)
{
    if (!QFileInfo::exists(basePath))
        return QString();
    db::Connection base(basePath, db::Connection::Access::ReadOnly);
    // When the table is missing or cannot be read, the error check below turns the owner into an
    // empty string.
    const QVariant owner = base.ok() ? base.scalar(QStringLiteral(R"(SELECT "文件" FROM "基准来源")")) : QVariant();
    return base.error().isSet() ? QString() : owner.toString();
}

QString writeBaseBeside(const QString &sourcePath, const QString &basePath, db::Error &error)
{
    // The copy is written under a fresh name, and a leftover from an earlier try is removed, so
    // the current base stays untouched until replaceFile.
    const QString fresh = db::newFilePath(basePath);
    QFile::remove(fresh);
    {
        // The source connection closes at the end of this block, before the copy is opened and
        // marked.
        db::Connection source(sourcePath);
        if (!source.ok()) {
            error = source.error();
            return QString();
        }
        if (!db::backupDatabase(source, fresh, error))
            return QString();
    }
    bool written = false;
    {
        db::Connection c(fresh);
        written = c.ok() && c.transaction([&] {
            return c.exec(QStringLiteral(R"(CREATE TABLE "基准来源" ("文件" TEXT))"))
                   && c.exec(QStringLiteral(R"(INSERT INTO "基准来源" ("文件") VALUES (?))"), {db::fileIdentityKey(sourcePath)});
        });
        if (!written)
            error = c.error();
    }
    // Whoever may open the database may open its base.
    if (written && !db::copyFileMode(sourcePath, fresh)) {
        error = {db::kErrPathNotFound, QStringLiteral("无法设置文件“%1”的权限。").arg(fresh)};
        written = false;
    }
    // On any failure the partial copy is removed, and the empty path tells the caller to stop.
    if (!written) {
        QFile::remove(fresh);
        return QString();
    }
    return fresh;
}

namespace {
// Sets a new random token into the schemas of c (the engine's user version: a
// number of ours, never the user's text); false with c's error on failure.
bool setNewToken(db::Connection &c, const QStringList &schemas)
{
    qint32 token = 0;
    // Zero is drawn again, so a token never equals the default user_version 0.
    while (token == 0)
        token = qint32(QRandomGenerator::system()->generate());
    for (const QString &schema : schemas) {
        if (!c.exec(QStringLiteral("PRAGMA %1.user_version = %2").arg(db::quoteIdentifier(schema)).arg(token)))
            return false;
    }
    return true;
}
} // namespace

bool writeBaseToken(const QString &path, db::Error &error)
{
    db::Connection c(path);
    if (c.ok() && c.transaction([&] { return setNewToken(c, {QStringLiteral("main")}); }))
        return true;
    error = c.error();
    return false;
}

bool renewBaseToken(db::Connection &local)
{
    // Both schemas take the same token, so an attached base still matches after it changes. Unlike
    // writeBaseToken, this opens no transaction of its own.
    return setNewToken(local, {QStringLiteral("main"), kBase});
}

BaseState attachBase(db::Connection &local)
{
    const QString path = uploadBasePath(local.path());
    if (!QFileInfo::exists(path))
        return BaseState::None;
    // A failed attach counts as Foreign, not None, because a file is there.
    if (!local.exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(db::quoteIdentifier(kBase)), {path}))
        return BaseState::Foreign;
    const QVariant owner = local.scalar(QStringLiteral(R"(SELECT "文件" FROM "基准"."基准来源")"));
    const bool sameFile = !local.error().isSet() && owner.toString() == db::fileIdentityKey(local.path());
    const QVariant token = sameFile ? local.scalar(QStringLiteral("PRAGMA main.user_version")) : QVariant();
    const QVariant baseToken = sameFile ? local.scalar(QStringLiteral("PRAGMA %1.user_version").arg(db::quoteIdentifier(kBase))) : QVariant();
    // Attached needs the owner key to name this file and both tokens to be readable and equal. A
    // copy of the file taken before the last saveUploadBase keeps an older token and fails here.
    if (sameFile && token.isValid() && token == baseToken)
        return BaseState::Attached;
    // A base judged foreign is detached again.
    detachBase(local);
    return BaseState::Foreign;
}

void detachBase(db::Connection &local)
{
    local.exec(QStringLiteral("DETACH DATABASE %1").arg(db::quoteIdentifier(kBase)));
}

} // namespace transfer

QString uploadBasePath(const QString &localPath)
{
    return db::resolvePath(localPath) + QStringLiteral(".base");
}

bool saveUploadBase(const QString &localPath, db::Error &error)
{
    // A new token first: a copy of the file made before is foreign to the new
    // base. Killed before the base takes its place, the file keeps the base it
    // had, which it no longer matches.
    if (!transfer::writeBaseToken(localPath, error))
        return false;
    const QString fresh = transfer::writeBaseBeside(localPath, uploadBasePath(localPath), error);
    if (fresh.isEmpty())
        return false;
    // On failure the fresh copy is removed and the old base stays.
    if (!db::replaceFile(fresh, uploadBasePath(localPath), error)) {
        QFile::remove(fresh);
        return false;
    }
    return true;
}

} // namespace tessaly
