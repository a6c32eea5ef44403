#include "os/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace tessaly {

QString deliveredFolder(const QString &executableFolder)
{
    return QDir::cleanPath(QDir(executableFolder).filePath(QStringLiteral(TESSALY_DELIVERED_FROM_EXECUTABLE)));
}

QString programFolder(const QString &executableFolder)
{
    const QString env = qEnvironmentVariable("TESSALY_HOME");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    if (QFileInfo(deliveredFolder(executableFolder)).isDir()) {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        return QDir(data).filePath(QStringLiteral("Tessaly"));
    }
    return executableFolder;
}

QString programFolder()
{
    return programFolder(QCoreApplication::applicationDirPath());
}

QString programFile(const QString &name)
{
    return QDir(programFolder()).filePath(name);
}

bool setUpProgramFolder(const QString &folder, const QString &delivered, QString *error)
{
    const QDir from(delivered);
    if (delivered.isEmpty() || !from.exists())
        return true;
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QDir to(folder);
    // A new folder is its owner's alone: data.mdb holds every password readable.
    const bool made = !to.exists();
    if (!QDir().mkpath(folder)
        || (made && !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)))
        return fail(QStringLiteral("无法建立程序文件夹%1。").arg(QDir::toNativeSeparators(folder)));
    for (const QString &name : from.entryList(QDir::Files, QDir::Name)) {
        const QString target = to.filePath(name);
        // A link counts as a file there, even when it points nowhere.
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
            continue;
        // Written through a temporary file, so a file there is always whole, and
        // with the mode the user's umask gives a new file (not the installed one's).
        QFile source(from.filePath(name));
        QSaveFile copy(target);
        if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly)
            || copy.write(source.readAll()) != source.size() || !copy.commit())
            return fail(QStringLiteral("无法在程序文件夹%1中放入文件%2。")
                            .arg(QDir::toNativeSeparators(folder), name));
    }
    return true;
}

} // namespace tessaly
