#pragma once
// Connections that closed windows leave open for the next window on the same file.
#include "db/database.h"

#include <QThread>
#include <deque>

namespace tessaly::db {

// Opening a connection reads the file's schema, and its first change sets up
// the upload queue's triggers: milliseconds on a wide section table, which a
// connection kept open has done already. The main window owns one of these; each window hands its
// connection back when it goes, and the next window on the same file takes it.
// A kept connection holds no transaction, no read and so no lock of the file.
class IdleConnections {
public:
    // An open connection on the file path names now, as a new read-write one
    // would be (the default busy timeout, changes queued exactly when that file is
    // the queue's, no error); a closed one when none is kept. A kept connection
    // on another file stays kept; one on a file replaced since is closed.
    Connection take(const QString &path);
    // Keeps c for take() when it is open read-write on the file its path still
    // names and holds no transaction or read; closes it otherwise. Beyond
    // kIdleConnectionsKept the one kept longest is closed.
    void keep(Connection &&c);
    // Closes every kept connection.
    void closeAll();
    // Closes every kept connection, and from now on every one handed to keep():
    // for a main window going away.
    void stopKeeping();
    int size() const { return int(m_kept.size()); }

private:
    std::deque<Connection> m_kept;
    bool m_stopped = false;
    QThread *const m_thread = QThread::currentThread();   // a connection serves the thread that opened it
};

// Each connection keeps up to 16 MiB of pages: two idle ones serve a window
// closed and another opened, or two closed at once, without holding more.
inline constexpr int kIdleConnectionsKept = 2;

} // namespace tessaly::db
