/*
 * Holds the database work and the pure list helpers behind the notice windows. Publishing, reading
 * and deleting rows of 信息 go through a db::Connection with bound values. The other functions work
 * only on rows already read. readNotices fills the StoredNotice vector a viewer keeps;
 * titlesLastToFirst and searchTitles derive the title lists it shows; clickTitle maps a clicked
 * title back onto those rows.
 */
#include "records/notices.h"
#include "db/typed_read.h"

#include <QSqlQuery>

namespace tessaly::records {

std::optional<NoticeBox> firstEmptyBox(const Notice &notice)
{
    if (notice.title.isEmpty())
        return NoticeBox::Title;
    if (notice.unit.isEmpty())
        return NoticeBox::Unit;
    if (notice.time.isEmpty())
        return NoticeBox::Time;
    if (notice.content.isEmpty())
        return NoticeBox::Content;
    return std::nullopt;
}

QString emptyBoxMessage(NoticeBox box)
{
    switch (box) {
    case NoticeBox::Title:
        return QStringLiteral("请填写发布题目");
    case NoticeBox::Unit:
        return QStringLiteral("请填写发布单位");
    case NoticeBox::Time:
        return QStringLiteral("请填写发布时间");
    case NoticeBox::Content:
        return QStringLiteral("请填写教务信息内容");
    }
    // Every case above returns, so this is reached only for a NoticeBox value outside the four
    // enumerators.
    return QString();
}

db::SaveOutcome publishNotice(db::Connection &c, const Notice &notice)
{
    db::SaveOutcome out;
    out.ok = c.exec(QStringLiteral(R"(insert into "信息" ("发布题目","发布单位","发布时间","发布内容") values (?,?,?,?))"),
                    {notice.title, notice.unit, notice.time, notice.content});
    // The connection's error is copied only on failure, so a successful outcome keeps a default
    // error.
    if (!out.ok)
        out.error = c.error();
    return out;
}

NoticeRows readNotices(db::Connection &c)
{
    // A connection that is not open is refused before any query runs: ok false, its error, no
    // rows.
    if (!c.ok())
        return {false, c.error(), {}};
    NoticeRows out;
    QSqlQuery q = c.query(QStringLiteral(R"(select "ID","发布题目","发布单位","发布时间","发布内容" from "信息" order by "ID")"));
    // An inactive query means the select itself failed, and no rows are read.
    if (!q.isActive()) {
        out.error = c.error();
        return out;
    }
    while (q.next()) {
        // Columns follow the select list: 0 is the ID key, read as 64-bit, and 1 to 4 are title,
        // unit, time and content.
        out.rows.append({q.value(0).toLongLong(),
                         {q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                          q.value(4).toString()}});
    }
    // When db::finishRead returns false, ok stays false even though rows already appended remain
    // in out.rows.
    if (!db::finishRead(c, q)) {
        out.error = c.error();
        return out;
    }
    out.ok = true;
    return out;
}

db::SaveOutcome deleteNotice(db::Connection &c, qint64 id)
{
    db::SaveOutcome out;
    out.ok = c.exec(QStringLiteral(R"(delete from "信息" where "ID"=?)"), {id});
    if (!out.ok) {
        out.error = c.error();
    } else if (c.rowsAffected() != 1) {
        out.ok = false;
        out.error = {3021, kNoCurrentRecord};
    }
    return out;
}

QStringList titlesLastToFirst(const QVector<StoredNotice> &rows)
{
    QStringList titles;
    // The rows are walked backwards and empty titles skipped. Example: rows titled A, "", B give
    // [B, A].
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (!it->notice.title.isEmpty())
            titles.append(it->notice.title);
    }
    return titles;
}

QStringList searchTitles(const QStringList &titles, const QString &keyword)
{
    QStringList found;
    for (const QString &title : titles) {
        // QString::contains finds an empty keyword in every title, so an empty search returns all
        // the titles given.
        if (title.contains(keyword, Qt::CaseSensitive))
            found.append(title);
    }
    return found;
}

NoticeDetails withNotice(NoticeDetails shown, const Notice &notice)
{
    if (!notice.unit.isEmpty())
        shown.unit = notice.unit;
    if (!notice.time.isEmpty())
        shown.time = notice.time;
    if (!notice.content.isEmpty())
        shown.content = notice.content;
    return shown;
}

TitleClick clickTitle(const QVector<StoredNotice> &rows, const QString &title,
                      const NoticeDetails &shown, TitleMatch match)
{
    // The click starts from the details shown, so a title with no equal row returns them unchanged
    // with row -1.
    TitleClick click{shown, -1};
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].notice.title != title)
            continue;
        click.details = withNotice(click.details, rows[i].notice);
        click.row = i;
        // With EveryInTurn the loop goes on. Example: equal titles at rows 2 and 5 apply row 2 and
        // then row 5, giving row 5. FirstOnly stops at row 2.
        if (match == TitleMatch::FirstOnly)
            break;
    }
    return click;
}

QString deleteQuestion(const QString &title)
{
    return QStringLiteral(" 确 实 要 删 除 (") + title + QStringLiteral(") 这 一 记 录 ？");
}

} // namespace tessaly::records
