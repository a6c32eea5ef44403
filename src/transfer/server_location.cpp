/*
 * Finds the server database through the installer path kept in PATH.DLL in the program folder, and
 * tests a candidate path by opening it and checking that it holds the school's tables.
 */
#include "transfer/server_location.h"

#include "base/gbk.h"

#include <QDir>

namespace tessaly {

namespace {
QString pathFile(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("PATH.DLL"));
}
} // namespace

std::optional<QString> ServerDatabasePath(const QString &installerPath)
{
    const qsizetype k = installerPath.indexOf(kInstallerFolder) + 1;   // 1-based, 0 when missing
    // For \\PC1\Tessaly安装\setup.exe the name starts at 6, so k is 7 and left(5) keeps \\PC1,
    // dropping the separator before the name.
    if (k - 2 < 0)
        return std::nullopt;
    return installerPath.left(k - 2) + QStringLiteral("\\shuju$\\data.mdb");
}

std::optional<QString> readServerInstallerPath(const QString &programFolder)
{
    return readFirstLineGbk(pathFile(programFolder));
}

bool saveServerInstallerPath(const QString &programFolder, const QString &installerPath)
{
    return writeLineGbk(pathFile(programFolder), installerPath);
}

db::Error testServerDatabase(const QString &path)
{
    db::Connection c(path);
    db::Error error;
    db::isSchoolDatabase(c, error);
    return error;
}

} // namespace tessaly
