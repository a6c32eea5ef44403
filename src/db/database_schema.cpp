// The school tables, identifiers and schema questions.
#include "db/database.h"

#include "db/database_internal.h"
#include "db/typed_read.h"

#include <QHash>
#include <QMutex>

#include <sqlite3.h>

namespace tessaly::db {

const QStringList &schoolTables()
{
    static const QStringList tables = QStringList(queuedTables()) << QStringLiteral("上传表");
    return tables;
}

const QStringList &queuedTables()
{
    static const QStringList tables{
        QStringLiteral("教导处"), QStringLiteral("小学"), QStringLiteral("初中"), QStringLiteral("高中"),
        QStringLiteral("小学考试结果"), QStringLiteral("初中考试结果"), QStringLiteral("高中考试结果"),
        QStringLiteral("班主任"), QStringLiteral("信息")};
    return tables;
}

bool checkSchoolDatabase(Connection &c, Error &error)
{
    if (!isSchoolDatabase(c, error))
        return false;
    // quick_check answers one row "ok", or a row per fault found.
    const QVariant answer = c.scalar(QStringLiteral("PRAGMA quick_check"));
    if (c.error().isSet() || answer.toString() != QLatin1String("ok")) {
        error = {kErrNotADatabase, QStringLiteral("数据库文件已损坏，没有通过完整性检查。")};
        return false;
    }
    return true;
}

bool isValidIdentifier(const QString &name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    if (name.front().isSpace())
        return false;
    for (const QChar ch : name) {
        const char16_t u = ch.unicode();
        if (ch.category() == QChar::Other_Control)   // C0, DEL and C1
            return false;
        switch (u) {
        case '"': case '\'': case '`': case '[': case ']': case '.': case '!':
        case u'“': case u'”': case u'‘': case u'’':
            return false;
        default:
            break;
        }
    }
    return true;
}

QString quoteIdentifier(const QString &name)
{
    if (!isValidIdentifier(name))
        return QString();
    return QLatin1Char('"') + name + QLatin1Char('"');
}

bool tableExists(Connection &c, const QString &table)
{
    const QVariant n = c.scalar(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"), {table});
    return n.toInt() > 0;
}

namespace {
// A table's columns follow from the text that creates it, which every change of
// its columns rewrites: the columns read last for that text are its columns,
// whichever file and connection hold it.
struct ReadColumns {
    QString created;
    QStringList columns;
};
QMutex g_readColumnsLock;
QHash<QString, ReadColumns> &readColumnsByTable()
{
    static QHash<QString, ReadColumns> read;   // by table name, case-folded
    return read;
}

// The text that creates `table` (empty for a table of another schema); false
// when it could not be read.
bool readCreatedText(Connection &c, const QString &table, QString &created)
{
    return c.readEachKept(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table},
                          [&](const EngineRow &r) { created = r.text(0); });
}

void keepReadColumns(const QString &table, const QString &created, const QStringList &columns)
{
    if (created.isEmpty() || columns.isEmpty())
        return;
    const QMutexLocker lock(&g_readColumnsLock);
    readColumnsByTable().insert(table.toLower(), {created, columns});
}

} // namespace

QStringList tableColumns(Connection &c, const QString &table)
{
    QStringList names;
    if (!isValidIdentifier(table))
        return names;
    // A table may hold 2,000 columns and windows ask at every click: its text is
    // compared instead. No text (a table of another schema): read each time.
    QString created;
    if (!readCreatedText(c, table, created))
        return {};
    if (!created.isEmpty()) {
        const QMutexLocker lock(&g_readColumnsLock);
        const auto it = readColumnsByTable().constFind(table.toLower());
        if (it != readColumnsByTable().cend() && it->created == created)
            return it->columns;
    }
    // Straight from the engine. A read stopped part way gives no columns rather
    // than some of them.
    if (!c.readEach(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)), {},
                    [&](const EngineRow &r) { names << r.text(1); }))
        return {};
    keepReadColumns(table, created, names);
    return names;
}

QStringList tableColumns(Connection &c, const QString &schema, const QString &table)
{
    QStringList names;
    if (!isValidIdentifier(table) || !isValidIdentifier(schema))
        return names;
    if (!c.readEach(QStringLiteral("PRAGMA %1.table_info(%2)").arg(quoteIdentifier(schema), quoteIdentifier(table)), {},
                    [&](const EngineRow &r) { names << r.text(1); }))
        return {};
    return names;
}

ColumnType columnType(Connection &c, const QString &table, const QString &column)
{
    if (!isValidIdentifier(table))
        return ColumnType::Text;
    QSqlQuery q = c.query(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
    while (q.next()) {
        if (q.value(1).toString().compare(column, Qt::CaseInsensitive) != 0)
            continue;
        const QString type = q.value(2).toString().toUpper();
        const bool numeric = type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("INT"))
                             || type.contains(QLatin1String("NUM")) || type.contains(QLatin1String("DOUB"))
                             || type.contains(QLatin1String("FLOA"));
        return numeric ? ColumnType::Real : ColumnType::Text;
    }
    finishRead(c, q);
    return ColumnType::Text;
}

int columnLimit(Connection &c)
{
    constexpr int kEngineDefault = 2000;   // SQLITE_MAX_COLUMN
    sqlite3 *raw = rawHandle(c.handle());
    return raw ? sqlite3_limit(raw, SQLITE_LIMIT_COLUMN, -1) : kEngineDefault;
}

bool isSchoolDatabase(Connection &c, Error &error)
{
    error = {};
    if (!c.ok()) {
        error = c.error().isSet() ? c.error() : Error{kErrPathNotFound, QStringLiteral("数据库没有打开。")};
        return false;
    }
    QSqlQuery q = c.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    if (!q.isActive()) {
        error = c.error();
        return false;
    }
    QStringList present;
    while (q.next())
        present << q.value(0).toString().toLower();
    if (!finishRead(c, q)) {
        error = c.error();
        return false;
    }
    for (const QString &table : schoolTables()) {
        if (!present.contains(table, Qt::CaseInsensitive)) {
            error = {kErrNotSchoolDatabase, notSchoolDatabaseSentence()};
            return false;
        }
    }
    return true;
}

bool addColumn(Connection &c, const QString &table, const QString &column, ColumnType type)
{
    for (const QString &name : {table, column}) {
        if (!isValidIdentifier(name))
            return c.fail(kErrSql, QStringLiteral("名称“%1”不能用作表名或字段名。").arg(name));
    }
    if (!tableExists(c, table))
        return c.fail(kErrSql, QStringLiteral("找不到表“%1”。").arg(table));
    const QStringList columns = tableColumns(c, table);
    for (const QString &existing : columns) {
        if (existing.compare(column, Qt::CaseInsensitive) == 0)
            return c.fail(kErrSql, QStringLiteral("字段“%1”已经存在。").arg(column));
    }
    const int limit = columnLimit(c);
    if (columns.size() >= limit)
        return c.fail(kErrSql, QStringLiteral("表“%1”的字段数已经达到上限(%2个)。").arg(table).arg(limit));
    const QString sqlType = type == ColumnType::Real ? QStringLiteral("REAL") : QStringLiteral("TEXT");
    if (!c.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                    .arg(quoteIdentifier(table), quoteIdentifier(column), sqlType)))
        return false;
    // The new column comes last: its table's next reader need not ask the engine
    // for all its columns again. Kept under the rewritten text, so a rollback
    // leaves the entry unused.
    QString created;
    if (readCreatedText(c, table, created))
        keepReadColumns(table, created, QStringList(columns) << column);
    return true;
}

} // namespace tessaly::db
