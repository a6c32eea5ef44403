/*
 * Points the session at the program folder's data.mdb and switches off the menu items BDSC and
 * TBSJ.
 */
#include "shell/server_location.h"

#include "kit/window_host.h"

namespace tessaly {

void UseLocalDatabase(WindowHost &host)
{
    Session &s = host.session();
    s.openpath = s.programFile(QStringLiteral("data.mdb"));
    host.switchOffMenuItem(QStringLiteral("BDSC"));
    host.switchOffMenuItem(QStringLiteral("TBSJ"));
}

} // namespace tessaly
