#pragma once
// The server copy of the database: the installer path saved in PATH.DLL, the
// database path derived from it, and the connection test.
//
//   \\PC1\Tessaly安装\setup.exe  ->  \\PC1\shuju$\data.mdb
//
// Paths keep their Windows form in PATH.DLL and in openpath; the database layer
// maps a share path to its mounted folder when it opens it.
#include "db/database.h"

#include <QString>
#include <optional>

namespace tessaly {

inline const QString kInstallerFolder = QStringLiteral("Tessaly安装");

// The server database path of an installer path: everything before the
// character that precedes the first "Tessaly安装", followed by
// "\shuju$\data.mdb". nullopt when the name is missing or stands first.
std::optional<QString> ServerDatabasePath(const QString &installerPath);

// PATH.DLL in the program folder: its first line (nullopt when the file is
// missing, unreadable or empty), and writing it as the only line (GBK, CR LF).
std::optional<QString> readServerInstallerPath(const QString &programFolder);
bool saveServerInstallerPath(const QString &programFolder, const QString &installerPath);

// The connection test: the database at path opens and holds the school's
// tables. The error of the failed step otherwise.
db::Error testServerDatabase(const QString &path);

// The words for a server file that is not the school's database, or is damaged.
inline const QString kServerBroken = QStringLiteral("服务器上的数据库已损坏或不是本程序的数据库……请与管理员联系。");

} // namespace tessaly
