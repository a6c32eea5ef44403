#pragma once
// Failures of the files the database layer writes and puts in place, in words.
#include <QString>

namespace tessaly::db {

// replaceFile's failure once the rename was made but its folder could not be
// flushed to disk: the target holds the new file, which a power cut may still
// undo (the engine's own numbering, a disk I/O error).
constexpr int kErrNotOnDisk = 3040;

// Why a file could not be read or written, in words, by the system's error
// number (no space, no permission, read-only, not there, a disk or network fault).
QString fileFailureReason(int errorNumber);

} // namespace tessaly::db
