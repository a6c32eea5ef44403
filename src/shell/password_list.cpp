/*
 * Implements the password rule and the data side of password setting. passwordFits measures a text
 * in GBK bytes, and cutToPasswordRule trims typed text back to that limit. passwordGridFormat and
 * passwordQuery pair each category with a grid heading and a 教导处 select whose columns after id
 * follow that heading. readPasswordRows turns the select into PasswordRows. savePasswords writes
 * the edited passwords in one transaction.
 */
#include "shell/password_list.h"

#include "school/school_tables.h"
#include "base/gbk.h"
#include "widgets/messages.h"
#include "db/row_update.h"
#include "db/typed_read.h"

#include <QSqlRecord>

namespace tessaly {

bool passwordFits(const QString &password)
{
    return gbkByteWidth(password) <= kPasswordMaxBytes;
}

void cutToPasswordRule(QWidget *parent, QString &text)
{
    // Example: "abcde中" is 5 + 2 = 7 bytes, so one pass chops 中 and leaves "abcde" with a single
    // notice.
    while (!text.isEmpty() && !passwordFits(text)) {
        showNotice(parent, QStringLiteral("输入的密码内容不能超过6个半角字符长度。"), kTitleHintDots);
        // The last character, a whole surrogate pair when it is one.
        const bool pair = text.size() >= 2 && text.back().isLowSurrogate() && text[text.size() - 2].isHighSurrogate();
        // Chopping one unit of a pair would leave a lone high surrogate in the text.
        text.chop(pair ? 2 : 1);
    }
}

QString passwordGridFormat(PasswordCategory category)
{
    switch (category) {
    case PasswordCategory::Admin:
        return QStringLiteral("^序号|^管理员名称|>管理员密码");
    case PasswordCategory::HeadTeachers:
        return QStringLiteral("^序号|^班　级|^班实际名|>班主任名|>密  码");
    case PasswordCategory::Teachers:
        return QStringLiteral("^序号|^班　级|^ 科  目 |> 姓  名 |>密  码");
    }
    // Reached only for a value outside the three enumerators.
    return kPasswordGridFormatAtLoad;
}

PasswordQuery passwordQuery(PasswordCategory category, const QString &gradeGroup)
{
    switch (category) {
    case PasswordCategory::Admin:
        // The administrator list is filtered by name alone; gradeGroup is not bound.
        return {QStringLiteral(R"(select "id","名称","密码" from "教导处" where "名称"=? order by "id")"),
                {school::kAdminName}};
    case PasswordCategory::HeadTeachers:
        return {QStringLiteral(R"(select "id","名称","其它","其次","密码" from "教导处")"
                               R"( where "对应内容"=? AND "类别"=? order by "id")"),
                {gradeGroup.trimmed(), school::kKindClass}};
    case PasswordCategory::Teachers:
        return {QStringLiteral(R"(select "id","其它","其次","名称","密码" from "教导处")"
                               R"( where "对应内容"=? AND "类别"=? order by "id")"),
                {gradeGroup.trimmed(), school::kKindTeaching}};
    }
    return {};
}

std::optional<QVector<PasswordRow>> readPasswordRows(db::Connection &c, PasswordCategory category,
                                                     const QString &gradeGroup)
{
    const PasswordQuery q = passwordQuery(category, gradeGroup);
    return db::readRows<PasswordRow>(c, q.sql, q.params, [](const QSqlQuery &row) {
        // Column 0 is the id; every later column becomes a cell in select order, which puts the
        // password last.
        PasswordRow listed{row.value(0).toLongLong(), {}};
        for (int i = 1; i < row.record().count(); ++i)
            listed.cells << db::textOf(row, i);
        return listed;
    });
}

PasswordSaveResult savePasswords(db::Connection &c, const QVector<PasswordEdit> &edits)
{
    PasswordSaveResult result;
    const bool ok = c.transaction([&] {
        QStringList changed;
        for (const PasswordEdit &e : edits) {
            switch (db::updateChangedFields(c, QStringLiteral("教导处"), QStringLiteral("id"), e.id,
                                            {{QStringLiteral("密码"), e.loaded, e.password}})) {
            // A failed update ends the lambda at once with false, which fails the whole
            // transaction.
            case db::RowUpdate::Failed:
                return false;
            case db::RowUpdate::Gone:
                result.missing.append(e.id);
                break;
            // The loop keeps going so every account changed elsewhere is collected and named in
            // one refusal.
            case db::RowUpdate::Conflict:
                changed << e.who;
                break;
            case db::RowUpdate::Updated:
                ++result.written;
                break;
            }
        }
        // Any conflict fails the save after the loop; two conflicts name "A、B的密码" in the message.
        if (!changed.isEmpty())
            return c.fail(db::kErrRowChanged,
                          db::rowChangedMessage(QStringLiteral("%1的密码").arg(changed.join(QStringLiteral("、"))),
                                                QStringLiteral("您设定的密码"), QStringLiteral("重新选择列表读出最新密码")));
        return true;
    });
    result.ok = ok;
    // On failure the counts are reset, so the caller sees nothing written and no missing ids.
    if (!ok) {
        result.written = 0;
        result.missing.clear();
        result.error = c.error();
    }
    return result;
}

} // namespace tessaly
