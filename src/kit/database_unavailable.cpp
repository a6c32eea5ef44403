/*
 * Checks whether the database at the session's openpath can be used and, when it cannot, asks the
 * user whether to go on: No quits the program, Yes opens a window suited to network or local mode.
 * Both databaseAvailable overloads test a connection through usable(), close it when it fails and
 * hand over to ReportDatabaseUnavailable. On success the host overload moves its connection into
 * the host's idle connections, while the window overload leaves the window's own connection open.
 */
#include "kit/database_unavailable.h"

#include "kit/window_base.h"
#include "kit/window_host.h"
#include "kit/window_names.h"
#include "db/database.h"
#include "db/idle_connections.h"
#include "widgets/messages.h"

#include <QStringList>
#include <QWidget>

namespace tessaly {

bool isNetworkMode(const QString &openpath)
{
    // Either separator: "\\PC1\…" and "//PC1/…" name the same share.
    QString p = openpath;
    // After the replace, "//PC1/db" reads "\\PC1\db" and holds a double backslash, while
    // "C:/data/db" gives "C:\data\db" and does not.
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return p.contains(QLatin1String("\\\\"));
}

QString databaseUnavailableText(bool networkMode)
{
    const QStringList lines = networkMode
        ? QStringList{QStringLiteral("错误提示:"), QString(),
                      QStringLiteral("    现在不能与网络服务器数据库连接，你的使用可能会受到限制。"),
                      QStringLiteral("        1、你可以与网络管理员联系。"),
                      QStringLiteral("        2、你可以使用本地数据库。"),
                      QStringLiteral("        3、你可以过会再试。"), QString(),
                      QStringLiteral("    你继续使用本软件吗？")}
        : QStringList{QStringLiteral("错误提示:"), QString(),
                      QStringLiteral("    现在您使用的是本机数据库，无法与数据库连接，本软件不能使用，原因有以下几种。"),
                      QStringLiteral("        1、本地数据库损坏。"),
                      QStringLiteral("        2、本地数据库被非法删除。"),
                      QStringLiteral("    你可以与管理员联系，或下载服务器数据库。"), QString(),
                      QStringLiteral("    你继续使用本软件吗？")};
    // The empty items become blank lines between the joined lines.
    return lines.join(QLatin1Char('\r'));
}

void ReportDatabaseUnavailable(WindowHost &host, QWidget *parent)
{
    const bool network = isNetworkMode(host.session().openpath);
    // A false answer ends the program through the host, and no window is opened.
    if (!askYesNo(parent, databaseUnavailableText(network), kTitleHintDots)) {
        host.quitProgram();
        return;
    }
    // Network mode opens the connection-failure window; local mode opens the download window.
    host.showWindow(network ? kConnectionFailureDialog : kDownloadWindow);
}

namespace {

// True unless the file is missing, unreachable or not the school's database.
bool usable(db::Connection &c)
{
    db::Error error;
    // Only these three error numbers make the check fail; any other error still counts as usable,
    // and the window's own reads report it.
    if (db::isSchoolDatabase(c, error))
        return true;
    const int number = error.number;
    return number != db::kErrPathNotFound && number != db::kErrNotADatabase && number != db::kErrNotSchoolDatabase;
}

} // namespace

bool databaseAvailable(WindowHost &host, QWidget *parent)
{
    // The check only reads: its connection, kept with the idle ones, serves the
    // first window, which then finds the schema read.
    db::Connection c(host.session().openpath);
    if (usable(c)) {
        // Once moved into the idle connections, c is not touched again here.
        host.idleConnections()->keep(std::move(c));
        return true;
    }
    // Closed before the prompt, so the failing path is not held open while the user answers.
    c.close();
    ReportDatabaseUnavailable(host, parent);
    return false;
}

bool databaseAvailable(FormWindow &window, QWidget *parent)
{
    db::Connection &c = window.connection();
    if (usable(c))
        return true;
    c.close();
    ReportDatabaseUnavailable(window.host(), parent);
    return false;
}

} // namespace tessaly
