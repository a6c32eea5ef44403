/*
 * Converts between share paths and local paths under a mount root taken from TESSALY_SHARES, or
 * /mnt when that is empty. mapSharePath flattens a share path below the root and resolves dot
 * segments without leaving it. unmapSharePath reverses this for paths strictly under the root.
 */
#include "db/share_paths.h"

#include <QDir>
#include <QStringList>

namespace tessaly::db {

QString shareMountRoot()
{
    const QString env = qEnvironmentVariable("TESSALY_SHARES");
    return env.isEmpty() ? QStringLiteral("/mnt") : env;
}

bool isSharePath(const QString &path)
{
    return path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//"));
}

QString mapSharePath(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!isSharePath(path))
        return p;
    // //server/share/rest -> <root>/server/share/rest. "." and ".." are resolved here
    // and never climb above the mount root.
    QStringList parts;
    // Example: //srv/a/../b/./c gives the parts srv, b and c. A .. met while parts is empty is
    // dropped, so the result never rises above the root.
    for (const QString &part : p.mid(2).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    const QString root = QDir::cleanPath(shareMountRoot());
    if (parts.isEmpty())
        return root;
    // A root of / would otherwise give a doubled slash.
    return (root == QLatin1String("/") ? QString() : root) + QLatin1Char('/')
        + parts.join(QLatin1Char('/'));
}

QString unmapSharePath(const QString &localPath)
{
    const QString root = QDir::cleanPath(shareMountRoot());
    const QString path = QDir::cleanPath(localPath);
    const QString prefix = root == QLatin1String("/") ? root : root + QLatin1Char('/');
    // The root itself stays as given, and so does any path that only shares the root's text, since
    // the prefix ends in a slash. Example: with root /mnt, /mnt/srv/x gives \\srv\x, while /mntx
    // is returned unchanged.
    if (!path.startsWith(prefix) || path.size() == prefix.size())
        return localPath;
    QString rest = path.mid(prefix.size());
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QStringLiteral("\\\\") + rest;
}

} // namespace tessaly::db
