#include "transfer/download.h"

#include "transfer/queue_marks.h"
#include "transfer/school_identity.h"
#include "transfer/server_location.h"
#include "transfer/upload.h"
#include "transfer/upload_base.h"
#include "db/running_process.h"
#include "db/save_outcome.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <unistd.h>

namespace tessaly {

namespace {
// What a download keeps beside its copy while it replaces data.mdb: the state
// of the data.mdb it backed up (copy + ".replaces") and the base that file had
// (base + ".old." + the process id).
QString replacedStatePath(const QString &copy)
{
    return copy + QStringLiteral(".replaces");
}

QString oldBasePath(const QString &base, const QString &pid)
{
    return base + QStringLiteral(".old.") + pid;
}

bool writeReplacedState(const QString &copy, const QString &local, db::Error &error)
{
    QFile state(replacedStatePath(copy));
    if (!state.open(QIODevice::WriteOnly | QIODevice::Truncate) || state.write(db::fileStateKey(local).toUtf8()) < 0
        || !state.flush() || ::fsync(state.handle()) != 0) {
        error = {db::kErrPathNotFound, QStringLiteral("无法写入文件“%1”。").arg(state.fileName())};
        return false;
    }
    return true;
}

QString readReplacedState(const QString &copy)
{
    QFile state(replacedStatePath(copy));
    return state.open(QIODevice::ReadOnly) ? QString::fromUtf8(state.readAll()) : QString();
}

// Keeps the base as it is under a second name, so it can be put back.
bool keepOldBase(const QString &base, const QString &kept)
{
    QFile::remove(kept);
    return !QFileInfo::exists(base) || ::link(QFile::encodeName(base).constData(), QFile::encodeName(kept).constData()) == 0;
}

// Moves a killed download's copy over data.mdb under data.mdb's write lock,
// which also rolls back a journal a killed writer left. The copy keeps its
// name, its state and its kept base until that rename: a run killed before it
// leaves them for the next start as it found them.
bool finishLeftCopy(const QString &copy, const QString &local)
{
    db::Connection old;
    db::Error error;
    if (old.open(local) && !old.exec(QStringLiteral("BEGIN EXCLUSIVE")))
        return false;
    return db::replaceFile(copy, local, error);
}

// Removes the download backups killed downloads left half-written: those
// still under their temporary names (db::newFilePath of the backup's name),
// except another running program's (none is, when the folder lock is held).
void removeUnfinishedBackups(const QDir &folder, FolderLock lock)
{
    static const QRegularExpression unfinished(
        QStringLiteral("^%1.*\\.mdb\\.new\\.(\\d+)$").arg(QRegularExpression::escape(kDownloadBackupPrefix)));
    for (const QString &name : folder.entryList({kDownloadBackupPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = unfinished.match(name);
        const qint64 pid = m.captured(1).toLongLong();
        if (m.hasMatch() && (lock == FolderLock::Held || pid == QCoreApplication::applicationPid() || !db::processRuns(pid)))
            QFile::remove(folder.filePath(name));
    }
}

} // namespace

QString removeTransferLeftovers(const QString &programFolder, FolderLock lock)
{
    const QDir folder(programFolder);
    const QString local = folder.filePath(QStringLiteral("data.mdb"));
    const QString base = uploadBasePath(local);
    const QString ownPid = QString::number(QCoreApplication::applicationPid());
    // Under the folder's lock no other program works on the folder: whatever
    // another process number left is a dead program's, whichever process has
    // that number now. Without it another running program's download is left
    // alone. A copy without a process id is an older program's.
    const auto ownOrDead = [&](const QString &pid) {
        return lock == FolderLock::Held || pid.isEmpty() || pid == ownPid || !db::processRuns(pid.toLongLong());
    };
    static const QRegularExpression copyName(QStringLiteral("^data\\.mdb\\.copy(?:\\.(\\d+))?$"));
    static const QRegularExpression besideCopy(
        QStringLiteral("^data\\.mdb\\.(?:copy(?:\\.(\\d+))?(?:-journal|\\.replaces)|base\\.old\\.(\\d+))$"));
    static const QRegularExpression stateName(QStringLiteral("^data\\.mdb\\.copy\\.(\\d+)\\.replaces$"));
    const auto copyPathOf = [&folder](const QString &pid) {
        return folder.filePath(QStringLiteral("data.mdb.copy") + (pid.isEmpty() ? QString() : QLatin1Char('.') + pid));
    };
    QString note;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = copyName.match(name);
        if (!m.hasMatch() || !ownOrDead(m.captured(1)))
            continue;
        const QString copy = folder.filePath(name);
        // Its state and kept base are under its number. An older program
        // renamed a copy to its own number before finishing it, and left them
        // under the download's: then they are the one state whose copy is gone.
        QString number = m.captured(1);
        if (!QFileInfo::exists(replacedStatePath(copy))) {
            QStringList orphans;
            for (const QString &other : names) {
                const QRegularExpressionMatch s = stateName.match(other);
                if (s.hasMatch() && ownOrDead(s.captured(1)) && !QFileInfo::exists(copyPathOf(s.captured(1))))
                    orphans << s.captured(1);
            }
            if (orphans.size() == 1)
                number = orphans.first();
        }
        const QString kept = oldBasePath(base, number);
        // A download killed between its two renames: the base in place is the
        // copy's. The copy takes data.mdb's name only over the file the
        // download backed up; a data.mdb written since keeps its name and gets
        // its own base back. A move that fails (a writer holds data.mdb) is
        // tried again next time.
        const QString owner = transfer::baseOwner(base);
        if (!owner.isEmpty() && owner == db::fileIdentityKey(copy)) {
            const QString replaced = readReplacedState(copyPathOf(number));
            if (!replaced.isEmpty() && replaced == db::fileStateKey(local)) {
                if (!finishLeftCopy(copy, local))
                    continue;
            } else {
                // Its own base back, or none when it had none.
                db::Error error;
                if (QFileInfo::exists(kept))
                    db::replaceFile(kept, base, error);
                else
                    QFile::remove(base);
                note = QStringLiteral("上次下载服务器数据没有完成，此后本机数据库又有修改：本机数据库保持原样，"
                                      "那次下载的数据没有使用。需要服务器上的数据时，请重新下载。");
            }
        }
        QFile::remove(copy);
    }
    // What the copies had beside them, once their copy is gone.
    for (const QString &name : names) {
        const QRegularExpressionMatch m = besideCopy.match(name);
        const QString pid = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        if (m.hasMatch() && ownOrDead(pid) && !QFileInfo::exists(copyPathOf(pid)))
            QFile::remove(folder.filePath(name));
    }
    db::removeNewFileLeftovers(base);
    removeUnfinishedBackups(folder, lock);
    removeSettledSuperJournals(programFolder);
    // A data.mdb put back by hand with nothing queued: its own base, once no download's copy waits beside it.
    if (lock == FolderLock::Held && folder.entryList({QStringLiteral("data.mdb.copy*")}, QDir::Files | QDir::Hidden).isEmpty())
        adoptOwnBase(local);
    return note;
}

void removeSettledSuperJournals(const QString &programFolder)
{
    // Super-journals of killed uploads (the upload commits the database and its
    // base together): only when there are any, as this opens the database.
    if (QDir(programFolder).entryList({QStringLiteral("data.mdb-mj*")}, QDir::Files | QDir::Hidden).isEmpty())
        return;
    const QString local = QDir(programFolder).filePath(QStringLiteral("data.mdb"));
    const QString base = uploadBasePath(local);
    db::Connection c(local);
    if (QFileInfo::exists(base))
        c.exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(db::quoteIdentifier(transfer::kBase)), {base});
    db::removeStaleSuperJournals(c);
}

namespace {
// Removes the oldest download backups beyond kDownloadBackupsKept, in the order
// they were made (their last write: a backup is never written again), never
// the one just made, whatever the dates in the names. One written later than
// now was made before the clock moved back: earlier than any written since.
void pruneDownloadBackups(const QString &programFolder, const QString &justMade)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QRegularExpression dated(QStringLiteral("^%1\\d{14}(-\\d+)?\\.mdb$").arg(kDownloadBackupPrefix));
    QFileInfoList backups;
    for (const QFileInfo &file : QDir(programFolder).entryInfoList(QDir::Files, QDir::Name)) {
        if (dated.match(file.fileName()).hasMatch() && file.absoluteFilePath() != QFileInfo(justMade).absoluteFilePath())
            backups << file;
    }
    const auto made = [now](const QFileInfo &f) {
        const qint64 written = f.lastModified().toMSecsSinceEpoch();
        return std::pair(written <= now, written);
    };
    std::stable_sort(backups.begin(), backups.end(), [&made](const QFileInfo &a, const QFileInfo &b) { return made(a) < made(b); });
    const qsizetype keep = justMade.isEmpty() ? kDownloadBackupsKept : kDownloadBackupsKept - 1;
    for (qsizetype i = 0; i + keep < backups.size(); ++i)
        QFile::remove(backups[i].absoluteFilePath());
}

// Marks a backup as made now: a copy may keep its source's time.
void stampMadeNow(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
}

// The server database PATH.DLL names, opened and checked; nullopt with *refusal
// set when there is none or it is not a sound school database.
std::optional<QString> checkedServerPath(const QString &programFolder, db::Connection &server, QString *refusal)
{
    const std::optional<QString> installer = readServerInstallerPath(programFolder);
    if (!installer || installer->isEmpty()) {
        *refusal = QStringLiteral("还没有设置服务器：请先在“连接服务器设置”中设置服务器路径，再下载。");
        return std::nullopt;
    }
    const std::optional<QString> serverPath = ServerDatabasePath(*installer);
    if (!serverPath) {
        *refusal = QStringLiteral("服务器路径“%1”中没有“%2”。").arg(*installer, kInstallerFolder);
        return std::nullopt;
    }
    if (!server.open(*serverPath)) {
        *refusal = server.error().number == db::kErrNotADatabase ? kServerBroken : db::saveErrorText(server.error());
        return std::nullopt;
    }
    db::Error check;
    if (!db::checkSchoolDatabase(server, check)) {
        *refusal = check.number == db::kErrNotSchoolDatabase || check.number == db::kErrNotADatabase ? kServerBroken
                                                                                                     : db::saveErrorText(check);
        return std::nullopt;
    }
    return serverPath;
}
} // namespace

DownloadOutcome DownloadServerDatabase(const QString &programFolder, const std::function<void(DownloadStep)> &reached)
{
    removeTransferLeftovers(programFolder);
    db::Connection server;
    QString refusal;
    if (!checkedServerPath(programFolder, server, &refusal))
        return {false, refusal, QString()};
    const QDir folder(programFolder);
    const QString backup = folder.filePath(db::backupFileName(programFolder, kDownloadBackupPrefix));
    const QString local = folder.filePath(QStringLiteral("data.mdb"));
    const QString copy = db::copyInProgressPath(local);
    const QString base = uploadBasePath(local);
    const QString kept = oldBasePath(base, QString::number(QCoreApplication::applicationPid()));
    const bool hadLocal = QFileInfo::exists(local);
    const auto step = [&reached](DownloadStep s) {
        if (reached)
            reached(s);
    };
    db::Error error;
    {
        db::Connection here;
        if (hadLocal)
            here.open(local, db::Connection::Access::ReadOnly);   // one that cannot be read is replaced
        if (!transfer::checkSameSchool(here, server, QStringLiteral("下载"), error))
            return {false, db::saveErrorText(error), QString()};
        // A download only reads the server: a server file it cannot write keeps
        // no identity, its copy carries none, and the next upload gives both one.
        db::Error notGiven;
        transfer::shareSchoolIdentity(here, server, false, notGiven);
    }
    if (!db::copyDatabaseBeside(server, local, error))
        return {false, db::saveErrorText(error), QString()};
    server.close();
    step(DownloadStep::Copied);
    // The copy starts with nothing pending and a new token, and its base is
    // made from it, token and all: the pair (data.mdb, data.mdb.base) changes
    // in two renames, the base's first. A run killed between them leaves a copy
    // that the base in place names, which removeTransferLeftovers moves over
    // data.mdb while data.mdb is still the file this download backed up.
    const QString fresh = transfer::emptyUploadQueue(copy, error) && transfer::writeBaseToken(copy, error)
                              ? transfer::writeBaseBeside(copy, base, error)
                              : QString();
    if (fresh.isEmpty()) {
        QFile::remove(copy);
        return {false, db::saveErrorText(error), QString()};
    }
    step(DownloadStep::BaseMade);
    const bool replaced = db::moveCopyOver(local, error, backup, [&](db::Error &e) {
        if (!writeReplacedState(copy, local, e))
            return false;
        if (!keepOldBase(base, kept)) {
            e = {db::kErrPathNotFound, QStringLiteral("无法保留文件“%1”。").arg(base)};
            return false;
        }
        if (!db::replaceFile(fresh, base, e))
            return false;
        step(DownloadStep::BaseInPlace);
        return true;
    });
    if (!replaced) {
        QFile::remove(fresh);
        // After the base moved the file stays the old one: its base goes back.
        if (transfer::baseOwner(base) == db::fileIdentityKey(copy)) {
            db::Error ignored;
            if (QFileInfo::exists(kept))
                db::replaceFile(kept, base, ignored);
            else
                QFile::remove(base);
        }
        QFile::remove(copy);
        QFile::remove(replacedStatePath(copy));
        QFile::remove(kept);
        return {false, db::saveErrorText(error), QString()};
    }
    step(DownloadStep::Replaced);
    QFile::remove(replacedStatePath(copy));
    QFile::remove(kept);
    if (hadLocal)
        stampMadeNow(backup);
    pruneDownloadBackups(programFolder, hadLocal ? backup : QString());
    return {true, QString(), hadLocal ? backup : QString()};
}

} // namespace tessaly
