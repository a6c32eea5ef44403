#include "os/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>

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

std::unique_ptr<QLockFile> lockProgramFolder(const QString &folder, QString *refusal)
{
    const QString path = QDir(folder).filePath(kProgramLockFile);
    auto lock = std::make_unique<QLockFile>(path);
    // Held as long as the program runs: only a holder that is gone frees it.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    qint64 pid = 0;
    QString host, application;
    const bool known = lock->getLockInfo(&pid, &host, &application);
    const QString owner = QFileInfo(path).owner();
    QString holder;
    if (!owner.isEmpty())
        holder = QStringLiteral("用户%1").arg(owner);
    if (known && pid > 0)
        holder += (holder.isEmpty() ? QString() : QStringLiteral("，")) + QStringLiteral("进程号%1").arg(pid);
    if (known && !host.isEmpty() && host != QSysInfo::machineHostName())
        holder += QStringLiteral("，在计算机%1上").arg(host);
    if (refusal) {
        if (lock->error() == QLockFile::LockFailedError)
            *refusal = QStringLiteral("Tessaly已经在使用程序文件夹%1（%2）。\r"
                                      "同一个程序文件夹同时只能运行一个Tessaly：请使用已经打开的Tessaly窗口，或等它退出后再启动。")
                           .arg(QDir::toNativeSeparators(folder), holder);
        else
            *refusal = QStringLiteral("无法在程序文件夹%1中建立文件%2，请检查文件夹的写入权限。")
                           .arg(QDir::toNativeSeparators(folder), kProgramLockFile);
    }
    return nullptr;
}

bool holdsProgramFolderLock(const QString &folder)
{
    // The lock file names its holder; reading it takes nothing.
    QLockFile lock(QDir(folder).filePath(kProgramLockFile));
    qint64 pid = 0;
    QString host, application;
    return lock.getLockInfo(&pid, &host, &application) && pid == QCoreApplication::applicationPid()
           && host == QSysInfo::machineHostName();
}

} // namespace tessaly
