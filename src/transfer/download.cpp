#include "transfer/download.h"

#include "transfer/queue_marks.h"
#include "transfer/server_location.h"
#include "transfer/upload_base.h"
#include "db/save_outcome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace tessaly {

void removeTransferLeftovers(const QString &programFolder)
{
    const QString local = QDir(programFolder).filePath(QStringLiteral("data.mdb"));
    const QString copy = db::copyInProgressPath(local);
    const QString base = uploadBasePath(local);
    if (QFileInfo::exists(copy)) {
        // A download killed between its two renames: the base in place is the
        // copy's, so the copy is the file it belongs to.
        // Otherwise the copy is no file's: the old pair stands. A move that
        // fails (a writer holds data.mdb) is tried again next time.
        const QString owner = transfer::baseOwner(base);
        db::Error error;
        if (!owner.isEmpty() && owner == db::fileIdentityKey(copy))
            db::moveCopyOver(local, error);
        else
            QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-journal"));
    }
    db::removeNewFileLeftovers(base);
    // Super-journals of killed uploads (the upload commits the database and its
    // base together): only when there are any, as this opens the database.
    if (!QDir(programFolder).entryList({QStringLiteral("data.mdb-mj*")}, QDir::Files | QDir::Hidden).isEmpty()) {
        db::Connection c(local);
        if (QFileInfo::exists(base))
            c.exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(db::quoteIdentifier(transfer::kBase)), {base});
        db::removeStaleSuperJournals(c);
    }
}

namespace {
// Removes the oldest download backups beyond kDownloadBackupsKept.
void pruneDownloadBackups(const QString &programFolder)
{
    const QRegularExpression dated(QStringLiteral("^%1\\d{14}(-\\d+)?\\.mdb$").arg(kDownloadBackupPrefix));
    QStringList backups;
    for (const QString &name : QDir(programFolder).entryList(QDir::Files, QDir::Name)) {
        if (dated.match(name).hasMatch())
            backups << name;
    }
    // The names sort by their date and time; a "-2" sorts after its first.
    std::sort(backups.begin(), backups.end(), [](const QString &a, const QString &b) {
        const auto key = [](const QString &n) {
            QString k = n.chopped(4);
            return k.contains(QLatin1Char('-')) ? k : k + QStringLiteral("-1");
        };
        return key(a) < key(b);
    });
    for (qsizetype i = 0; i + kDownloadBackupsKept < backups.size(); ++i)
        QFile::remove(QDir(programFolder).filePath(backups[i]));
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
    const bool hadLocal = QFileInfo::exists(local);
    const auto step = [&reached](DownloadStep s) {
        if (reached)
            reached(s);
    };
    db::Error error;
    if (!db::copyDatabaseBeside(server, local, error))
        return {false, db::saveErrorText(error), QString()};
    server.close();
    step(DownloadStep::Copied);
    // The copy starts with nothing pending, and its base is made from it: the
    // pair (data.mdb, data.mdb.base) changes in two renames, the base's first.
    // A run killed between them leaves a copy that the base in place names,
    // which removeTransferLeftovers moves over data.mdb.
    const QString fresh = transfer::emptyUploadQueue(copy, error) ? transfer::writeBaseBeside(copy, base, error) : QString();
    if (fresh.isEmpty()) {
        QFile::remove(copy);
        return {false, db::saveErrorText(error), QString()};
    }
    step(DownloadStep::BaseMade);
    const bool replaced = db::moveCopyOver(local, error, backup, [&](db::Error &e) {
        if (!db::replaceFile(fresh, base, e))
            return false;
        step(DownloadStep::BaseInPlace);
        return true;
    });
    if (!replaced) {
        QFile::remove(fresh);
        // Before the base moved the old pair stands; after it the copy is
        // finished at the next start (or download, or upload).
        if (transfer::baseOwner(base) != db::fileIdentityKey(copy))
            QFile::remove(copy);
        return {false, db::saveErrorText(error), QString()};
    }
    step(DownloadStep::Replaced);
    pruneDownloadBackups(programFolder);
    return {true, QString(), hadLocal ? backup : QString()};
}

} // namespace tessaly
