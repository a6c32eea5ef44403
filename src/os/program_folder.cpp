#include "os/program_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

QString lockComputerName(const LockComputer &computer)
{
    return computer.host.isEmpty() ? QSysInfo::machineHostName() : computer.host;
}

// A computer's name as part of a file name.
QString fileNamePart(const QString &host)
{
    QString part = host;
    for (QChar &c : part) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    return part;
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool writeAt(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The lock file's lines: the holder's process number, program and computer
// (the first three, as earlier versions read them), the computer's and its
// start's identities, this start's own mark, then the count of its renewals.
QByteArray lockHolderLines(const QString &host)
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n'
           + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' + host.toUtf8() + '\n'
           + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n'
           + QUuid::createUuid().toByteArray(QUuid::Id128) + '\n';
}

QByteArray renewalLine(quint64 renewals)
{
    // One width for every count: a renewal rewrites the file in place.
    return QByteArray::number(renewals).rightJustified(12, '0') + '\n';
}

// A lock file as read: its bytes, its identity and time, and what its lines say.
struct LockFileState {
    bool read = false;   // false: gone or unreadable (readError)
    int readError = 0;
    QByteArray contents;
    QByteArray stamp;    // device, inode, size and time
    bool whole = false;  // a holder's number, program and computer
    bool renewing = false;   // written by a holder that counts its renewals
    qint64 pid = 0;
    QByteArray program, host, machine, boot;
};

LockFileState readLockFile(const QString &path)
{
    LockFileState f;
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        f.readError = errno;
        return f;
    }
    struct stat st {};
    char buffer[4096];
    ssize_t n = 0;
    f.read = ::fstat(fd, &st) == 0;
    while (f.read && f.contents.size() < 65536 && (n = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            f.read = false;
            f.readError = errno;
            break;
        }
        f.contents.append(buffer, n);
    }
    ::close(fd);
    if (!f.read)
        return f;
    f.stamp = QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino)) + ':'
              + QByteArray::number(qint64(st.st_size)) + ':' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.'
              + QByteArray::number(qint64(st.st_mtim.tv_nsec));
    // Only lines ended by a newline count: a file cut off while written is not whole.
    QList<QByteArray> lines = f.contents.split('\n');
    lines.removeLast();
    bool number = false;
    f.pid = lines.value(0).toLongLong(&number);
    f.program = lines.value(1);
    f.host = lines.value(2);
    f.machine = lines.value(3);
    f.boot = lines.value(4);
    f.whole = lines.size() >= 3 && number && f.pid > 0 && !f.host.isEmpty();
    lines.value(6).toULongLong(&number);
    f.renewing = f.whole && lines.size() >= 7 && !lines.value(5).isEmpty() && number;
    return f;
}

// Whether the holder of a lock written on this computer still runs: a lock of
// an earlier start of the computer, or whose number is gone or now another
// program's, is a program's that no longer runs.
bool holderRunsHere(const LockFileState &f)
{
    if (!f.boot.isEmpty() && f.boot != QSysInfo::bootUniqueId())
        return false;
    if (::kill(pid_t(f.pid), 0) != 0 && errno != EPERM)
        return false;
    // The process's name, its first 15 bytes, readable whoever runs it.
    QFile name(QStringLiteral("/proc/%1/comm").arg(f.pid));
    if (f.program.isEmpty() || !name.open(QIODevice::ReadOnly))
        return true;
    const QByteArray running = name.readAll().trimmed();
    return running.isEmpty() || running == f.program.left(15);
}

// Puts a new lock file holding contents at path in one step: written whole
// under temp, then linked to path (which fails when path is taken). A file
// system without links gets path made empty and then written. The descriptor
// is open on the new file; -1, with errno, when none was made.
int createLockFile(const QString &path, const QString &temp, const QByteArray &contents)
{
    const auto makeAndWrite = [&contents](const QByteArray &name) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            return -1;
        if (!writeAt(fd, contents) || ::fsync(fd) != 0) {
            const int failure = errno;
            ::close(fd);
            ::unlink(name.constData());
            errno = failure ? failure : EIO;
            return -1;
        }
        return fd;
    };
    ::unlink(encoded(temp).constData());
    const int fd = makeAndWrite(encoded(temp));
    if (fd < 0)
        return -1;
    const int linked = ::link(encoded(temp).constData(), encoded(path).constData());
    const int failure = errno;
    ::unlink(encoded(temp).constData());
    if (linked == 0)
        return fd;
    ::close(fd);
    if (failure == EPERM || failure == EOPNOTSUPP || failure == ENOSYS)
        return makeAndWrite(encoded(path));
    errno = failure;
    return -1;
}

// Moves the lock file at path aside and removes it, while it is still the
// file judged; one another start put there meanwhile goes back.
bool takeOver(const QString &path, const QString &aside, const LockFileState &judged)
{
    if (::rename(encoded(path).constData(), encoded(aside).constData()) != 0)
        return false;
    const LockFileState moved = readLockFile(aside);
    const auto identity = [](const QByteArray &stamp) { return stamp.split(':').mid(0, 2); };
    if (moved.read && identity(moved.stamp) == identity(judged.stamp) && moved.contents == judged.contents) {
        ::unlink(encoded(aside).constData());
        return true;
    }
    if (::link(encoded(aside).constData(), encoded(path).constData()) == 0 || errno == EEXIST)
        ::unlink(encoded(aside).constData());
    else
        ::rename(encoded(aside).constData(), encoded(path).constData());
    return false;
}

// Whether an empty or unreadable lock file stays as it is while watched for
// kUnreadableLockSeconds: a program writes its lock file at once.
bool staysUnreadable(const QString &path, const LockFileState &first)
{
    QElapsedTimer watched;
    watched.start();
    while (watched.elapsed() < kUnreadableLockSeconds * 1000) {
        QThread::msleep(100);
        const LockFileState now = readLockFile(path);
        if (!now.read || now.stamp != first.stamp || now.contents != first.contents)
            return false;
    }
    return true;
}

// Where this computer notes a lock of another computer as it last saw it
// change, and when (by this computer's clock).
QString seenNotePath(const QString &folder, const QString &host)
{
    return QDir(folder).filePath(kProgramLockFile + QStringLiteral(".seen.") + fileNamePart(host));
}

// Whether this computer has seen the lock f unchanged (its lines and its time)
// for kForeignLockStaleSeconds; *since says from when. A lock not seen so
// before is noted as seen now.
bool seenUnrenewed(const QString &notePath, const LockFileState &f, const LockComputer &computer, qint64 *since)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch() + computer.clockOffsetSeconds;
    const QByteArray seen = QCryptographicHash::hash(f.contents, QCryptographicHash::Sha1).toHex() + ' ' + f.stamp;
    QFile note(notePath);
    if (note.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = note.readAll().split('\n');
        bool number = false;
        const qint64 first = lines.value(0).toLongLong(&number);
        if (number && lines.value(1) == seen && first <= now) {
            *since = first;
            return now - first >= kForeignLockStaleSeconds;
        }
        note.close();
    }
    *since = now;
    QSaveFile out(notePath);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(QByteArray::number(now) + '\n' + seen + '\n');
        out.commit();
    }
    return false;
}

// Removes what this computer's starts that were cut off while they took the
// lock left beside it: new files not yet linked, files moved aside.
void removeLockLeftovers(const QDir &folder, const QString &host)
{
    static const QRegularExpression leftover(QStringLiteral("^%1\\.(?:new|old)\\.(\\d+)@(.*)$").arg(QRegularExpression::escape(kProgramLockFile)));
    for (const QString &name : folder.entryList({kProgramLockFile + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = leftover.match(name);
        if (!m.hasMatch() || m.captured(2) != fileNamePart(host))
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        if (pid == QCoreApplication::applicationPid() || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
            QFile::remove(folder.filePath(name));
    }
}

QString lockFilePath(const QString &folder)
{
    return QDir::cleanPath(QDir(folder).absoluteFilePath(kProgramLockFile));
}

// The locks this process holds: each file's path and its holder lines.
QHash<QString, QByteArray> &heldLocks()
{
    static QHash<QString, QByteArray> held;
    return held;
}

bool isLockOf(const QString &path, const QByteArray &holderLines)
{
    const LockFileState f = readLockFile(path);
    return f.read && f.contents.startsWith(holderLines);
}

} // namespace

ProgramFolderLock::ProgramFolderLock(int file, QString path, QByteArray holderLines)
    : m_file(file), m_path(std::move(path)), m_contents(std::move(holderLines)), m_renewal(std::make_unique<QTimer>())
{
    heldLocks().insert(m_path, m_contents);
    QObject::connect(m_renewal.get(), &QTimer::timeout, [this] { renew(); });
    m_renewal->start(std::chrono::seconds(kProgramLockRenewSeconds));
}

ProgramFolderLock::~ProgramFolderLock()
{
    heldLocks().remove(m_path);
    // A lock another start took over (its file under the same name) stays.
    if (isLockOf(m_path, m_contents))
        ::unlink(encoded(m_path).constData());
    ::close(m_file);
}

void ProgramFolderLock::renew()
{
    // Written in place through the file this lock made: its count and its time
    // move. A file under the name that is not this lock's is left alone.
    if (!isLockOf(m_path, m_contents)) {
        m_renewal->stop();
        return;
    }
    if (writeAt(m_file, m_contents + renewalLine(++m_renewals)))
        ::fdatasync(m_file);
}

std::unique_ptr<ProgramFolderLock> lockProgramFolder(const QString &folder, QString *refusal, const LockComputer &computer)
{
    const QDir dir(folder);
    const QString path = lockFilePath(folder);
    const QString host = lockComputerName(computer);
    const QString mark = QStringLiteral("%1@%2").arg(QCoreApplication::applicationPid()).arg(fileNamePart(host));
    const QByteArray holderLines = lockHolderLines(host);
    const QString shown = QDir::toNativeSeparators(folder);
    QString text;
    LockFileState held;
    for (int attempt = 0; attempt < 8 && text.isEmpty(); ++attempt) {
        const int fd = createLockFile(path, dir.filePath(kProgramLockFile + QStringLiteral(".new.") + mark), holderLines + renewalLine(0));
        if (fd >= 0) {
            removeLockLeftovers(dir, host);
            QFile::remove(seenNotePath(folder, host));
            return std::make_unique<ProgramFolderLock>(fd, path, holderLines);
        }
        if (errno != EEXIST) {
            text = QStringLiteral("无法在程序文件夹%1中建立文件%2，请检查文件夹的写入权限。").arg(shown, kProgramLockFile);
            break;
        }
        held = readLockFile(path);
        if (!held.read && held.readError == ENOENT)
            continue;
        if (!held.read) {
            text = QStringLiteral("无法读取程序文件夹%1中的文件%2，不能判断是否有Tessaly在使用这个文件夹。\r"
                                  "请在确定没有Tessaly在使用这个程序文件夹（在任何一台计算机上）之后，删除文件%2，再启动Tessaly。")
                       .arg(shown, kProgramLockFile);
            break;
        }
        const bool here = held.host == host.toUtf8() && (held.machine.isEmpty() || held.machine == QSysInfo::machineUniqueId());
        qint64 since = 0;
        if (!held.whole) {
            // Empty or cut off: a start killed while it wrote its lock left it,
            // unless it is being written now.
            if (!staysUnreadable(path, held))
                continue;
        } else if (here) {
            if (holderRunsHere(held))
                break;
        } else if (!held.renewing || !seenUnrenewed(seenNotePath(folder, host), held, computer, &since)) {
            const QString other = QString::fromUtf8(held.host);
            text = QStringLiteral("计算机%2上的Tessaly已经在使用程序文件夹%1。\r"
                                  "同一个程序文件夹同时只能运行一个Tessaly：请先在计算机%2上关闭Tessaly。"
                                  "如果它在那里已经不再运行（例如那台计算机死机或断电），请在计算机%2上启动Tessaly再关闭它；"
                                  "或者在确定它没有在计算机%2上运行之后，删除程序文件夹中的文件%3。")
                       .arg(shown, other, kProgramLockFile);
            if (held.renewing) {
                const QDateTime from = QDateTime::fromSecsSinceEpoch(since);
                text += QStringLiteral("运行中的Tessaly每分钟更新一次这个文件；本机从%1起看到它没有更新，"
                                       "如果到%2它仍然没有更新，那时再启动Tessaly就会接管程序文件夹。")
                            .arg(from.toString(QStringLiteral("HH:mm")),
                                 from.addSecs(kForeignLockStaleSeconds).toString(QStringLiteral("HH:mm")));
            } else {
                text += QStringLiteral("这个文件是较早版本的Tessaly写的，本机不能判断它是否还在更新，所以不会自动接管。");
            }
            break;
        }
        takeOver(path, dir.filePath(kProgramLockFile + QStringLiteral(".old.") + mark), held);
    }
    if (text.isEmpty()) {
        QStringList holder;
        const QString owner = QFileInfo(path).owner();
        if (!owner.isEmpty())
            holder << QStringLiteral("用户%1").arg(owner);
        if (held.whole)
            holder << QStringLiteral("进程号%1").arg(held.pid);
        text = QStringLiteral("Tessaly已经在使用程序文件夹%1（%2）。\r"
                              "同一个程序文件夹同时只能运行一个Tessaly：请使用已经打开的Tessaly窗口，或等它退出后再启动。")
                   .arg(shown, holder.join(QStringLiteral("，")));
    }
    if (refusal)
        *refusal = text;
    return nullptr;
}

bool holdsProgramFolderLock(const QString &folder)
{
    // The lock file names its holder; reading it takes nothing.
    const QString path = lockFilePath(folder);
    const auto held = heldLocks().constFind(path);
    return held != heldLocks().cend() && isLockOf(path, *held);
}

} // namespace tessaly
