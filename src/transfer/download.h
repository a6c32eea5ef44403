#pragma once
// The download of the whole server database over the local one (the program
// folder's data.mdb), and the pair it leaves: data.mdb and its base
// data.mdb.base, a copy of it as it was at the last download, which the upload
// (upload.h) merges against.
#include "db/database.h"

#include <QString>
#include <functional>

namespace tessaly {

// Copies the server database named by PATH.DLL over the local database: the
// local file becomes a copy of the server's with nothing pending (its upload
// queue and the server's marks of uploaded rows emptied) and a new token
// (writeBaseToken), or stays exactly as it was. A server file that is not the
// school's database or fails its integrity check is refused as the server's
// fault, one of another school (checkSameSchool) as such. The replaced local
// file is kept in the program folder as a dated backup (backupFile); only the
// kDownloadBackupsKept made last of those stay. The copy also becomes the
// upload's base: the base is made from the copy and takes its name just before
// the copy takes data.mdb's, so a run killed at any point leaves the old file
// with its base or the new file with its (removeTransferLeftovers finishes the
// second rename). errorText tells why it failed.
struct DownloadOutcome {
    bool ok = false;
    QString errorText;
    QString backupFile;
};
// The download's steps, for a caller that watches them.
enum class DownloadStep { Copied, BaseMade, BaseInPlace, Replaced };
DownloadOutcome DownloadServerDatabase(const QString &programFolder,
                                       const std::function<void(DownloadStep)> &reached = {});

// Download backups kept in the program folder; those made earlier are removed.
constexpr int kDownloadBackupsKept = 10;
// The prefix of a download backup's name ("下载前备份20250915083000.mdb").
inline const QString kDownloadBackupPrefix = QStringLiteral("下载前备份");

// Whether this program holds the program folder's lock (lockProgramFolder):
// then no other program works on the folder.
enum class FolderLock { NotHeld, Held };

// Tidies what killed downloads and uploads left in the program folder: a
// download killed after its base took its place gets its copy moved over
// data.mdb while data.mdb is the file that download backed up; when data.mdb
// was written since, it keeps its name and its own base, the copy goes, and the
// returned text says so (empty otherwise). Any other copy, the bases in the
// making (data.mdb.base.new…), the backups left half-written under their
// temporary names (下载前备份….mdb.new.…) and the super-journals of the upload's
// commits (data.mdb-mj…) no journal waits on are removed. A copy, its state,
// its kept base and a half-written backup under another process number are a
// dead program's when the folder lock is held, whatever process has that
// number now; without it, what another program still running is writing is
// left alone. Under the lock, once no copy is left, a data.mdb whose base is
// another file's and that has nothing queued becomes its own base
// (adoptOwnBase). Called at start (under the lock) and before each download
// and upload.
QString removeTransferLeftovers(const QString &programFolder, FolderLock lock = FolderLock::NotHeld);

// Removes the super-journals beside the program folder's data.mdb whose
// journals are settled (removeStaleSuperJournals on data.mdb with its base).
void removeSettledSuperJournals(const QString &programFolder);

// The base file of the local database at localPath.
QString uploadBasePath(const QString &localPath);
// Makes the base of the local database at localPath a copy of it as it is now
// (after a download: the server's state); false with error set on failure.
bool saveUploadBase(const QString &localPath, db::Error &error);

} // namespace tessaly
