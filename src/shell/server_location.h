#pragma once
// Leaving the server copy of the database (transfer/server_location.h) for the
// local one.
namespace tessaly {

class WindowHost;

// Back to the local database (the program folder's data.mdb): openpath points
// at it, and the menu items 本地数据上传 (BDSC) and 下载服务器数据 (TBSJ) are off
// for the rest of the run.
void UseLocalDatabase(WindowHost &host);

} // namespace tessaly
