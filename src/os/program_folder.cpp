#include "os/program_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>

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

ProgramFolderLock::ProgramFolderLock(std::unique_ptr<QLockFile> file)
    : m_file(std::move(file)), m_renewal(std::make_unique<QTimer>())
{
    QObject::connect(m_renewal.get(), &QTimer::timeout, [this] { renew(); });
    m_renewal->start(std::chrono::seconds(kProgramLockRenewSeconds));
}

ProgramFolderLock::~ProgramFolderLock() = default;

void ProgramFolderLock::renew()
{
    // The file's time only, by its name: opening and closing the file would drop
    // the process's locks on it.
    ::utimensat(AT_FDCWD, QFile::encodeName(m_file->fileName()).constData(), nullptr, 0);
}

std::unique_ptr<ProgramFolderLock> lockProgramFolder(const QString &folder, QString *refusal)
{
    const QString path = QDir(folder).filePath(kProgramLockFile);
    auto lock = std::make_unique<QLockFile>(path);
    // On this computer a lock is held as long as its program runs; one written
    // on another computer is judged by its renewals (below).
    lock->setStaleLockTime(0);
    qint64 pid = 0;
    QString host, application;
    bool known = false;
    bool elsewhere = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (lock->tryLock(0))
            return std::make_unique<ProgramFolderLock>(std::move(lock));
        known = lock->getLockInfo(&pid, &host, &application);
        elsewhere = known && !host.isEmpty() && host != QSysInfo::machineHostName();
        const QDateTime renewed = QFileInfo(path).lastModified().toUTC();
        const bool abandoned = elsewhere && renewed.isValid()
                               && renewed.secsTo(QDateTime::currentDateTimeUtc()) > kForeignLockStaleSeconds;
        if (attempt > 0 || lock->error() != QLockFile::LockFailedError || !abandoned || !lock->removeStaleLockFile())
            break;
    }
    const QString owner = QFileInfo(path).owner();
    QString holder;
    if (!owner.isEmpty())
        holder = QStringLiteral("用户%1").arg(owner);
    if (known && pid > 0)
        holder += (holder.isEmpty() ? QString() : QStringLiteral("，")) + QStringLiteral("进程号%1").arg(pid);
    if (!refusal)
        return nullptr;
    const QString shown = QDir::toNativeSeparators(folder);
    if (lock->error() != QLockFile::LockFailedError)
        *refusal = QStringLiteral("无法在程序文件夹%1中建立文件%2，请检查文件夹的写入权限。").arg(shown, kProgramLockFile);
    else if (elsewhere)
        *refusal = QStringLiteral("计算机%2上的Tessaly已经在使用程序文件夹%1（%3）。\r"
                                  "同一个程序文件夹同时只能运行一个Tessaly：请先在计算机%2上关闭Tessaly。"
                                  "如果它在那里已经不再运行（例如那台计算机死机或断电），请在计算机%2上启动Tessaly再关闭它；"
                                  "或者在确定它没有在计算机%2上运行之后，删除程序文件夹中的文件%4。"
                                  "那里的Tessaly停止运行%5分钟以后，本机也可以直接启动。")
                       .arg(shown, host, holder, kProgramLockFile, QString::number(kForeignLockStaleSeconds / 60));
    else
        *refusal = QStringLiteral("Tessaly已经在使用程序文件夹%1（%2）。\r"
                                  "同一个程序文件夹同时只能运行一个Tessaly：请使用已经打开的Tessaly窗口，或等它退出后再启动。")
                       .arg(shown, holder);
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
