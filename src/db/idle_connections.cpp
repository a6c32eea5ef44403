/*
 * Keeps a few idle read-write connections for reuse, on the thread that created the pool. keep()
 * accepts a connection only when it is open, writable, still on its current file and holding
 * nothing, and then drops the oldest beyond kIdleConnectionsKept. take() hands back the first kept
 * connection that can start again on the path, closing on the way any whose file has changed.
 */
#include "db/idle_connections.h"

namespace tessaly::db {

Connection IdleConnections::take(const QString &path)
{
    if (QThread::currentThread() != m_thread)
        return Connection();
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        if (!it->isCurrentFile()) {
            it = m_kept.erase(it);   // its file was replaced or removed: closed
            continue;
        }
        if (it->startAgainOn(path)) {
            Connection c = std::move(*it);
            m_kept.erase(it);
            return c;
        }
        ++it;
    }
    return Connection();
}

void IdleConnections::keep(Connection &&c)
{
    Connection given = std::move(c);
    if (m_stopped || QThread::currentThread() != m_thread || !given.ok() || given.m_readOnly
        || !given.isCurrentFile() || !given.holdsNothing())
        return;   // closed as it goes
    m_kept.push_back(std::move(given));
    while (int(m_kept.size()) > kIdleConnectionsKept)
        m_kept.pop_front();
}

void IdleConnections::closeAll()
{
    m_kept.clear();
}

void IdleConnections::stopKeeping()
{
    m_stopped = true;
    closeAll();
}

} // namespace tessaly::db
