#pragma once
// Whether a process of this computer still runs: files named by a process
// number (a download's copy, a replacement file) belong to it while it does.
#include <QtGlobal>

#include <cerrno>
#include <csignal>

namespace tessaly::db {

// True while the process numbered pid runs (also another user's).
inline bool processRuns(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace tessaly::db
