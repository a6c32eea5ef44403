// Engine errors as the error numbers and Chinese sentences the windows show.
#include "db/database.h"

#include "db/database_internal.h"
#include "db/file_failures.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlError>

#include <cerrno>

namespace tessaly::db {

namespace {
// "no such table: X" (or "main.X") naming one of the school's tables.
bool namesMissingSchoolTable(const QString &text)
{
    // Captures the table name after an optional "main." prefix, up to the first whitespace: "no
    // such table: main.小学" captures "小学".
    static const QRegularExpression missing(QStringLiteral("no such table: (?:main\\.)?([^\\s]+)"));
    const QRegularExpressionMatch m = missing.match(text);
    // Only a missing school table counts (compared case-insensitively); any other missing table
    // stays an ordinary SQL error in translate.
    return m.hasMatch() && schoolTables().contains(m.captured(1), Qt::CaseInsensitive);
}
} // namespace

QString failureSentence(int resultCode)
{
    // Extended codes keep their primary code in the low byte. An unlisted code gives an empty
    // string, which translate reads as "no sentence of its own".
    switch (resultCode & 0xff) {
    case kSqliteBusy:
    case kSqliteLocked:
        return QStringLiteral("数据库正被其他用户使用，暂时不能读写，请稍后再试。");
    case kSqlitePerm:
    case kSqliteReadOnly:
        return QStringLiteral("数据库文件是只读的，不能写入。请检查文件的只读属性和文件夹的写入权限，或与管理员联系。");
    case kSqliteIoErr:
        return QStringLiteral("读写数据库文件时出错，可能是网络连接中断或磁盘故障。请检查网络和磁盘后再试。");
    case kSqliteCorrupt:
        return QStringLiteral("数据库文件已经损坏。请用“数据安全维护”恢复备份，或与管理员联系。");
    case kSqliteFull:
        return QStringLiteral("磁盘已满，数据没有写入。请清理磁盘空间后再试。");
    case kSqliteCantOpen:
        return QStringLiteral("无法打开数据库文件。请检查文件是否存在、网络是否连通。");
    case kSqliteNotADb:
        return QStringLiteral("这个文件不是数据库文件。请用“数据安全维护”恢复备份，或与管理员联系。");
    default:
        return QString();
    }
}

QString notSchoolDatabaseSentence()
{
    return QStringLiteral("不是本程序的数据库。请用“数据安全维护”恢复备份，或下载服务器数据库。");
}

QString replacedFileSentence(const QString &path)
{
    // The path is shown with the platform's separators, so Windows users see backslashes.
    return QStringLiteral("数据库文件%1在窗口打开以后被替换了（另一个程序下载了服务器数据，或从备份恢复了数据），"
                          "这次输入的内容没有保存。请关闭这个窗口，再打开它重新输入。")
        .arg(QDir::toNativeSeparators(path));
}

QString diskFullSentence(const QString &folder)
{
    return QStringLiteral("磁盘已满：文件夹%1所在的磁盘没有足够的空间，数据没有写入。请清理磁盘空间后再试。")
        .arg(QDir::toNativeSeparators(folder));
}

QString fileFailureReason(int errorNumber)
{
    // A quota or a file-size limit counts as a full disk, like the out-of-room check in the
    // copying code. An unknown number is shown as the number itself.
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("磁盘已满");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限");
    case EROFS:
        return QStringLiteral("磁盘是只读的");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件或文件夹不存在");
    case EIO:
        return QStringLiteral("磁盘或网络读写出错");
    default:
        return QStringLiteral("系统错误代码%1").arg(errorNumber);
    }
}

Error translate(const QSqlError &e)
{
    const QString text = e.text().trimmed();
    // An empty engine text would show nothing, so a generic failure sentence stands in for it.
    const QString shown = text.isEmpty() ? QStringLiteral("数据库操作失败") : text;
    // The engine's result code decides; the text may quote a user's table or column name.
    bool haveCode = false;
    // A missing or non-numeric native code leaves haveCode false and code 0, so the engine's text
    // decides instead; an extended code such as 266 (10 plus 256) masks to its primary, 10.
    int code = e.nativeErrorCode().toInt(&haveCode) & 0xff;   // extended codes keep the primary in the low byte
    if (!haveCode) {
        const QString lower = text.toLower();
        // Text matching runs only without a code. Lowercasing catches any capitalisation the
        // driver uses.
        if (lower.contains(QLatin1String("database is locked")) || lower.contains(QLatin1String("table is locked")))
            code = kSqliteBusy;
        else if (lower.contains(QLatin1String("malformed")))
            code = kSqliteCorrupt;
        else if (lower.contains(QLatin1String("not a database")))
            code = kSqliteNotADb;
        else if (lower.contains(QLatin1String("unable to open")))
            code = kSqliteCantOpen;
    }
    const QString sentence = failureSentence(code);
    switch (code) {
    case kSqliteBusy:
    case kSqliteLocked:
        return {kErrLocked, sentence};
    case kSqliteNotADb:
    case kSqliteCorrupt:
        return {kErrNotADatabase, sentence};
    case kSqliteCantOpen:
        return {kErrPathNotFound, sentence};
    default:
        // Codes with a sentence but no error number of their own, such as read-only or a full
        // disk, become SQL errors with that sentence. Otherwise a missing school table marks a
        // foreign database, and any other failure shows the engine's text.
        if (!sentence.isEmpty())
            return {kErrSql, sentence};
        if (namesMissingSchoolTable(text))
            return {kErrNotSchoolDatabase, notSchoolDatabaseSentence()};
        return {kErrSql, shown};
    }
}

} // namespace tessaly::db
