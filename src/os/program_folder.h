#pragma once
#include <QString>
#include <memory>

class QLockFile;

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

// Takes the program folder's lock for as long as the returned lock lives: one
// program at a time works on a folder's data.mdb (two accounts that share a
// folder, or the same program started twice). A lock a killed program left is
// taken over. Null, with *refusal saying in Chinese who holds it, when another
// running program does.
std::unique_ptr<QLockFile> lockProgramFolder(const QString &folder, QString *refusal);

// True while this program holds the program folder's lock.
bool holdsProgramFolderLock(const QString &folder);

} // namespace tessaly
