#pragma once
#include <QString>
#include <memory>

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

// How often a running program renews its lock (a count in the file, which
// also moves the file's time), and how long this computer must see a lock
// written on another computer go without renewal before it counts as left by
// a program that no longer runs there.
constexpr int kProgramLockRenewSeconds = 60;
constexpr int kForeignLockStaleSeconds = 10 * 60;
// How long an empty or unreadable lock file must stay as it is, watched by a
// start, before it counts as a program's that was cut off while it wrote it.
constexpr int kUnreadableLockSeconds = 3;

// The computer a program runs on as its folder lock knows it: its name and its
// clock (the system's, moved by clockOffsetSeconds). A program lets both be;
// tests and the offline road play other computers through them.
struct LockComputer {
    QString host;                  // empty: this computer's name
    qint64 clockOffsetSeconds = 0;
};

// The program folder's lock, held while it lives and renewed every
// kProgramLockRenewSeconds (on the thread that made it, by its event loop).
// Its end removes the lock file while the file is still this lock's.
class ProgramFolderLock {
public:
    ProgramFolderLock(int file, QString path, QByteArray contents);
    ~ProgramFolderLock();
    ProgramFolderLock(const ProgramFolderLock &) = delete;
    ProgramFolderLock &operator=(const ProgramFolderLock &) = delete;
    // Counts a renewal in the file, while it is still this lock's.
    void renew();

private:
    int m_file = -1;
    QString m_path;
    QByteArray m_contents;
    quint64 m_renewals = 0;
    std::unique_ptr<QTimer> m_renewal;
};

// Takes the program folder's lock for as long as the returned lock lives: one
// program at a time works on a folder's data.mdb (two accounts that share a
// folder, the same program started twice, or two computers on a folder on a
// share). Taken over: a lock of this computer whose program no longer runs; an
// empty or unreadable one that stays so kUnreadableLockSeconds; one of another
// computer that this computer has seen go kForeignLockStaleSeconds without
// renewal (each start that finds it notes what it saw and when, by this
// computer's clock; a later start compares). Null, with *refusal saying in
// Chinese who holds it and how to free the folder, otherwise.
std::unique_ptr<ProgramFolderLock> lockProgramFolder(const QString &folder, QString *refusal,
                                                     const LockComputer &computer = {});

// True while this program holds the program folder's lock.
bool holdsProgramFolderLock(const QString &folder);

} // namespace tessaly
