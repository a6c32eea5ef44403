#pragma once
#include <QString>
#include <memory>

class QLockFile;
class QTimer;

namespace tessaly {

// Where an installed executable finds the files it delivers into a new program
// folder (data.mdb, XM.DLL, help.dll, the key sounds): a fixed path from the
// executable's folder (bin/ → share/tessaly/). The path is given whether or
// not it exists; the executable counts as installed when it does.
QString deliveredFolder(const QString &executableFolder);

// The program folder of an executable in executableFolder: $TESSALY_HOME when
// set; else, for an installed executable, Tessaly in the user's data folder
// ($XDG_DATA_HOME/Tessaly, by default ~/.local/share/Tessaly); else the
// executable's own folder (a build's or a copied program folder).
// Holds XM.DLL, PATH.DLL, data.mdb, help.dll and the key sounds.
QString programFolder(const QString &executableFolder);

// The running executable's program folder.
QString programFolder();

// A file in the program folder, given by name ("data.mdb").
QString programFile(const QString &name);

// First start: creates the program folder (for its owner alone) and copies
// into it each delivered file it lacks, with the mode the umask gives a new
// file. A folder or a file already there is left as it is.
// Nothing to do when delivered does not exist. False, with the failure in
// words in *error, when the folder or a file cannot be made.
bool setUpProgramFolder(const QString &folder, const QString &delivered, QString *error = nullptr);

// The name of the program folder's lock file.
inline const QString kProgramLockFile = QStringLiteral("Tessaly.lock");

// How often a running program renews its lock (the file's time), and how long
// a lock written on another computer may go without renewal before it counts
// as left by a program that no longer runs there.
constexpr int kProgramLockRenewSeconds = 60;
constexpr int kForeignLockStaleSeconds = 10 * 60;

// The program folder's lock, held while it lives and renewed every
// kProgramLockRenewSeconds (on the thread that made it, by its event loop).
class ProgramFolderLock {
public:
    explicit ProgramFolderLock(std::unique_ptr<QLockFile> file);
    ~ProgramFolderLock();
    ProgramFolderLock(const ProgramFolderLock &) = delete;
    ProgramFolderLock &operator=(const ProgramFolderLock &) = delete;
    // Marks the lock as held now.
    void renew();

private:
    std::unique_ptr<QLockFile> m_file;
    std::unique_ptr<QTimer> m_renewal;
};

// Takes the program folder's lock for as long as the returned lock lives: one
// program at a time works on a folder's data.mdb (two accounts that share a
// folder, the same program started twice, or two computers on a folder on a
// share). A lock a killed program of this computer left is taken over, and one
// written on another computer once it went kForeignLockStaleSeconds without
// renewal. Null, with *refusal saying in Chinese who holds it (on another
// computer: which one, and how to free the folder), when another running
// program does.
std::unique_ptr<ProgramFolderLock> lockProgramFolder(const QString &folder, QString *refusal);

// True while this program holds the program folder's lock.
bool holdsProgramFolderLock(const QString &folder);

} // namespace tessaly
