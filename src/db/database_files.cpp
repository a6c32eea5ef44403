// Database files: identity, checked copies put in place by one rename, backups,
// and what killed runs leave beside a database.
#include "db/database.h"

#include "db/database_internal.h"
#include "db/file_failures.h"
#include "db/running_process.h"
#include "db/share_paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QThread>

#include <sqlite3.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly::db {

bool fileIdentity(const QString &localPath, quint64 *device, quint64 *inode)
{
    struct stat st {};
    if (::stat(QFile::encodeName(localPath).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *device = quint64(st.st_dev);
    *inode = quint64(st.st_ino);
    return true;
}

QString resolvePath(const QString &path)
{
    return mapSharePath(path);
}

bool isSameFile(const QString &a, const QString &b)
{
    quint64 deviceA = 0, inodeA = 0, deviceB = 0, inodeB = 0;
    return fileIdentity(resolvePath(a), &deviceA, &inodeA) && fileIdentity(resolvePath(b), &deviceB, &inodeB)
        && deviceA == deviceB && inodeA == inodeB;
}

QString fileIdentityKey(const QString &path)
{
    quint64 device = 0, inode = 0;
    if (!fileIdentity(resolvePath(path), &device, &inode))
        return QString();
    return QStringLiteral("%1:%2").arg(device).arg(inode);
}

QString fileStateKey(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(resolvePath(path)).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QString();
    return QStringLiteral("%1:%2:%3:%4.%5")
        .arg(quint64(st.st_dev))
        .arg(quint64(st.st_ino))
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec));
}

namespace {
bool moveFile(const QString &from, const QString &to)
{
    // rename(2) replaces the target in one step.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool syncPath(const QString &path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), folder ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0)
        return false;
    // A file system that has no flush for a folder (EINVAL) writes its names itself.
    const bool synced = ::fsync(fd) == 0 || (folder && (errno == EINVAL || errno == EOPNOTSUPP));
    const int failure = errno;
    ::close(fd);
    errno = failure;
    return synced;
}
} // namespace

QString copyInProgressPath(const QString &targetPath)
{
    return resolvePath(targetPath) + QStringLiteral(".copy.%1").arg(QCoreApplication::applicationPid());
}

namespace {
// True when the folder holding path has less room than bytes.
bool lacksRoom(const QString &path, qint64 bytes)
{
    const QStorageInfo volume(QFileInfo(path).absolutePath());
    return volume.isValid() && volume.bytesAvailable() >= 0 && volume.bytesAvailable() < bytes;
}
} // namespace

bool replaceFile(const QString &from, const QString &to, Error &error)
{
    if (!syncPath(from, false) || !moveFile(from, to)) {
        error = {kErrPathNotFound, QStringLiteral("无法替换文件“%1”。").arg(to)};
        return false;
    }
    const QString folder = QFileInfo(to).absolutePath();
    if (!syncPath(folder, true)) {
        error = {kErrNotOnDisk, QStringLiteral("文件“%1”已经替换，但是文件夹%2没有写入磁盘（%3），断电以后它可能回到替换以前的样子。请检查磁盘和网络。")
                                    .arg(to, QDir::toNativeSeparators(folder), fileFailureReason(errno))};
        return false;
    }
    return true;
}

bool copyDatabaseBeside(Connection &source, const QString &targetPath, Error &error)
{
    error = {};
    if (!source.ok()) {
        error = source.error().isSet() ? source.error() : Error{kErrPathNotFound, QStringLiteral("数据库没有打开。")};
        return false;
    }
    if (isSameFile(source.path(), targetPath)) {
        error = {kErrSql, QStringLiteral("源数据库与目标是同一个文件。")};
        return false;
    }
    // A read transaction holds the shared lock from its first read to its end:
    // no writer commits while the database is checked and its bytes are read.
    if (!source.exec(QStringLiteral("BEGIN")) || !source.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).isValid()) {
        error = source.error().isSet() ? source.error() : Error{kErrNotADatabase, QStringLiteral("不是数据库文件。")};
        source.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    const auto endRead = qScopeGuard([&source] { source.exec(QStringLiteral("ROLLBACK")); });
    if (!source.isCurrentFile()) {
        error = {kErrPathNotFound, QStringLiteral("“%1”不是一个有效的路径。").arg(source.path())};
        return false;
    }
    if (!checkSchoolDatabase(source, error))
        return false;

    QFile in(resolvePath(source.path()));
    if (!in.open(QIODevice::ReadOnly)) {
        error = {kErrPathNotFound, QStringLiteral("无法读取文件“%1”：%2").arg(source.path(), fileFailureReason(errno))};
        return false;
    }
    const QString target = resolvePath(targetPath);
    // This process's name: a copy its killed run left there is replaced, never kept.
    QFile out(copyInProgressPath(targetPath));
    out.remove();
    QFile::remove(out.fileName() + QStringLiteral("-journal"));
    auto removeCopy = qScopeGuard([&out] { out.remove(); });
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        error = {kErrPathNotFound, QStringLiteral("无法写入文件“%1”：%2").arg(targetPath, fileFailureReason(errno))};
        return false;
    }
    // The copy takes the mode of the file it replaces (others may share the folder).
    struct stat oldStat {};
    if (::stat(QFile::encodeName(target).constData(), &oldStat) == 0)
        ::fchmod(out.handle(), oldStat.st_mode & 07777);
    qint64 copied = 0;
    int writeError = 0;
    while (!in.atEnd() && writeError == 0) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty())
            break;
        // Written straight to the file, so a failure's reason is known.
        for (qint64 done = 0; done < chunk.size();) {
            const ssize_t n = ::write(out.handle(), chunk.constData() + done, size_t(chunk.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                writeError = n < 0 ? errno : ENOSPC;
                break;
            }
            done += n;
            copied += n;
        }
    }
    if (copied != in.size() || in.error() != QFileDevice::NoError || !out.flush()) {
        // No room: a full disk, a quota, a limit on the file's size.
        const bool full = writeError == ENOSPC || writeError == EDQUOT || writeError == EFBIG
                          || lacksRoom(target, in.size() - copied);
        error = {kErrPathNotFound, full ? diskFullSentence(QFileInfo(target).absolutePath())
                                        : QStringLiteral("复制文件“%1”没有完成：%2")
                                              .arg(source.path(), fileFailureReason(writeError ? writeError : EIO))};
        return false;
    }
    out.close();
    {
        Connection copy(out.fileName());
        if (!copy.ok() || !checkSchoolDatabase(copy, error)) {
            if (!error.isSet())
                error = copy.error();
            return false;
        }
    }
    removeCopy.dismiss();
    return true;
}

namespace {
// Copies the file into a new file at to, through held (opened here if it is
// not yet, and left open); false when it could not be read or written whole.
// The copy is written under newFilePath(to), flushed to disk and only then
// renamed to to: a run killed half-way leaves no short file under that name.
bool copyHeldFile(QFile &held, const QString &to)
{
    if (!held.isOpen() && !held.open(QIODevice::ReadOnly))
        return false;
    if (QFileInfo::exists(to))
        return false;
    QFile out(newFilePath(to));
    out.remove();
    auto removeOut = qScopeGuard([&out] { out.remove(); });
    if (!held.seek(0) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    qint64 copied = 0;
    while (!held.atEnd()) {
        const QByteArray chunk = held.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return false;
        copied += chunk.size();
    }
    if (copied != held.size() || !out.flush() || ::fsync(out.handle()) != 0)
        return false;
    out.close();
    if (!copyFileMode(held.fileName(), out.fileName()) || !moveFile(out.fileName(), to))
        return false;
    removeOut.dismiss();
    return syncPath(QFileInfo(to).absolutePath(), true);
}
} // namespace

bool moveCopyOver(const QString &targetPath, Error &error, const QString &backupPath, const std::function<bool(Error &)> &commit)
{
    error = {};
    const QString target = resolvePath(targetPath);
    const QString copy = copyInProgressPath(targetPath);
    // No writer of the old database may be half-way when the name moves to the
    // copy; taking the lock also rolls back a journal a killed writer left, which
    // would otherwise be played into the copy once it has the name.
    // The backup reads the target through a descriptor that stays open until
    // the lock's connection is gone: closing any descriptor of a file drops
    // every lock the process holds on it, the engine's among them.
    QFile held(target);
    Connection old;
    const bool targetExists = QFileInfo::exists(target);
    if (targetExists && old.open(targetPath) && !old.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
        error = old.error();
        return false;
    }
    const QString backup = backupPath.isEmpty() ? QString() : resolvePath(backupPath);
    const bool backedUp = targetExists && !backup.isEmpty();
    if (backedUp && !copyHeldFile(held, backup)) {
        QFile::remove(backup);
        error = {kErrPathNotFound, lacksRoom(backup, QFileInfo(target).size())
                                       ? diskFullSentence(QFileInfo(backup).absolutePath())
                                       : QStringLiteral("无法备份文件“%1”到“%2”。").arg(targetPath, backupPath)};
        return false;
    }
    if (commit && !commit(error)) {
        if (backedUp)
            QFile::remove(backup);
        return false;
    }
    if (!replaceFile(copy, target, error)) {
        // Once the copy has the name, the backup holds the only old file.
        if (error.number == kErrNotOnDisk)
            return false;
        if (!commit && backedUp)
            QFile::remove(backup);
        error.text = QStringLiteral("无法替换文件“%1”。").arg(targetPath);
        return false;
    }
    return true;
}

bool copyDatabaseOver(Connection &source, const QString &targetPath, Error &error, const QString &backupPath)
{
    if (!copyDatabaseBeside(source, targetPath, error))
        return false;
    // The source's read ends with the copy; the copy was checked on its own.
    if (moveCopyOver(targetPath, error, backupPath))
        return true;
    QFile::remove(copyInProgressPath(targetPath));
    return false;
}

QString newFilePath(const QString &path)
{
    return resolvePath(path) + QStringLiteral(".new.%1").arg(QCoreApplication::applicationPid());
}

void removeNewFileLeftovers(const QString &path)
{
    const QFileInfo file(resolvePath(path));
    const QString stem = file.fileName() + QStringLiteral(".new");
    const QDir folder = file.absoluteDir();
    for (const QString &name : folder.entryList({stem + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
        QString rest = name.mid(stem.size());
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('.')) && !rest.startsWith(QLatin1Char('-')))
            continue;   // another name that merely begins the same way
        if (rest.startsWith(QLatin1Char('.'))) {
            bool isNumber = false;
            const qint64 pid = rest.mid(1).section(QLatin1Char('.'), 0, 0).section(QLatin1Char('-'), 0, 0).toLongLong(&isNumber);
            if (isNumber && pid != QCoreApplication::applicationPid() && processRuns(pid))
                continue;   // another program's base or copy in the making
        }
        QFile::remove(folder.filePath(name));
    }
}

namespace {
// True when the rollback journal at journal is hot and names superJournal as
// its commit's: its header was flushed (an unflushed one begins with zeros and
// is never played back) and its end holds the super-journal's name, its
// length, its checksum and the journal's magic number, as the engine reads them.
bool journalWaitsOn(const QString &journal, const QString &superJournal)
{
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char first = 0;
    const qint64 size = file.size();
    if (file.read(&first, 1) != 1 || first == 0 || size < 17 || !file.seek(size - 16))
        return false;
    const QByteArray tail = file.read(16);
    static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
    if (tail.size() != 16 || tail.mid(8) != magic)
        return false;
    const auto be32 = [](const QByteArray &b, int at) {
        return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8
               | quint32(quint8(b[at + 3]));
    };
    const quint32 length = be32(tail, 0);
    if (length == 0 || length > quint64(size) - 16 || !file.seek(size - 16 - length))
        return false;
    const QByteArray name = file.read(length);
    quint32 sum = 0;
    for (const char c : name)
        sum += quint32(qint32(static_cast<signed char>(c)));   // the engine sums the name's bytes as signed chars
    return name.size() == qsizetype(length) && sum == be32(tail, 4)
           && QFileInfo(QFile::decodeName(name)).fileName() == QFileInfo(superJournal).fileName();
}
} // namespace

void removeStaleSuperJournals(Connection &c)
{
    if (!c.ok())
        return;
    const QFileInfo file(resolvePath(c.path()));
    const QDir folder = file.absoluteDir();
    const QStringList superJournals = folder.entryList({file.fileName() + QStringLiteral("-mj*")}, QDir::Files | QDir::Hidden);
    if (superJournals.isEmpty())
        return;
    // A read of each database rolls back a hot journal; the engine then removes
    // the super-journal itself when no other journal names it.
    QStringList schemas;
    c.readEach(QStringLiteral("PRAGMA database_list"), {}, [&](const EngineRow &row) { schemas << row.text(1); });
    for (const QString &schema : schemas) {
        if (schema != QLatin1String("temp"))
            c.scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(quoteIdentifier(schema)));
    }
    // Judged while no writer holds any of them: the journals of a commit still
    // under way are not flushed yet either.
    if (!c.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return;
    const auto endWrite = qScopeGuard([&c] { c.exec(QStringLiteral("ROLLBACK")); });
    for (const QString &name : superJournals) {
        QFile superJournal(folder.filePath(name));
        if (!superJournal.open(QIODevice::ReadOnly))
            continue;
        // The names of the journals of the commit, each ending in a NUL.
        const QList<QByteArray> journals = superJournal.readAll().split('\0');
        superJournal.close();
        // A journal that is gone, was never flushed or belongs to a later
        // commit no longer needs it.
        bool waiting = false;
        for (const QByteArray &journal : journals) {
            if (!journal.isEmpty() && journalWaitsOn(QFile::decodeName(journal), superJournal.fileName()))
                waiting = true;
        }
        if (!waiting)
            QFile::remove(superJournal.fileName());
    }
}

bool copyFileMode(const QString &like, const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(resolvePath(like)).constData(), &st) == 0
           && ::chmod(QFile::encodeName(resolvePath(path)).constData(), st.st_mode & 07777) == 0;
}

bool backupDatabase(Connection &source, const QString &targetPath, Error &error)
{
    error = {};
    sqlite3 *from = rawHandle(source.handle());
    if (!from) {
        error = {kErrPathNotFound, QStringLiteral("数据库没有打开。")};
        return false;
    }
    const QString target = resolvePath(targetPath);
    if (QFileInfo::exists(target)) {
        error = {kErrSql, QStringLiteral("文件“%1”已经存在。").arg(targetPath)};
        return false;
    }
    QTemporaryFile out(target + QStringLiteral(".XXXXXX"));
    if (!out.open()) {
        error = {kErrPathNotFound, QStringLiteral("无法写入文件“%1”：%2").arg(targetPath, fileFailureReason(errno))};
        return false;
    }
    out.close();
    sqlite3 *to = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(out.fileName()).constData(), &to, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup *copy = sqlite3_backup_init(to, "main", from, "main");
        if (!copy) {
            rc = sqlite3_errcode(to);
        } else {
            // One step copies every page under one read lock; a writer committing
            // at that moment makes it wait and try again.
            for (int waited = 0; (rc = sqlite3_backup_step(copy, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED;
                 waited += 50) {
                if (waited >= 5000)
                    break;
                QThread::msleep(50);
            }
            const int finished = sqlite3_backup_finish(copy);
            if (rc == SQLITE_DONE)
                rc = finished;
        }
    }
    sqlite3_close(to);
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        const int primary = rc & 0xff;
        const QString reason = failureSentence(primary);
        error = {primary == kSqliteBusy || primary == kSqliteLocked ? kErrLocked : kErrPathNotFound,
                 primary == kSqliteFull ? diskFullSentence(QFileInfo(target).absolutePath())
                                        : QStringLiteral("备份数据库没有完成：%1")
                                              .arg(reason.isEmpty() ? QStringLiteral("数据库错误代码%1").arg(rc) : reason)};
        return false;
    }
    if (QFileInfo::exists(target) || !moveFile(out.fileName(), target)) {
        error = {kErrPathNotFound, QStringLiteral("无法写入文件“%1”。").arg(targetPath)};
        return false;
    }
    out.setAutoRemove(false);
    return true;
}

QString backupFileName(const QString &folder, const QString &prefix)
{
    const QString suffix = QStringLiteral(".mdb");
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    const QDir dir(folder);
    QString name = prefix + stamp + suffix;
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
        name = prefix + stamp + QStringLiteral("-%1").arg(n) + suffix;
    return name;
}

} // namespace tessaly::db
