/*
 * Names rows for the user and sorts tables into the kinds the upload treats apart: student section
 * tables, the account table and exam registries. rowLabel picks a wording per kind from the row's
 * own columns. identifyingColumns gives the columns by which a row added here is matched to one
 * the server holds, and password columns are singled out so a conflict can leave their values out.
 */
#include "transfer/row_labels.h"

#include "transfer/upload.h"
#include "school/class_code.h"
#include "school/exam_columns.h"
#include "school/fixed_lists.h"
#include "school/school_tables.h"

namespace tessaly {

namespace transfer {

namespace {
QString valueOf(const StoredRow &r, const char *column)
{
    return r.text(QString::fromUtf8(column));
}

// The texts of r's columns that are not blank, joined by a blank.
QString joined(const StoredRow &r, std::initializer_list<const char *> columns)
{
    QStringList texts;
    for (const char *c : columns) {
        const QString text = valueOf(r, c).trimmed();
        if (!text.isEmpty())
            texts << text;
    }
    return texts.join(QLatin1Char(' '));
}
} // namespace

bool isSectionTable(const QString &table)
{
    return table == school::kTablePrimary || table == school::kTableJunior || table == school::kTableSenior;
}

bool isExamRegistry(const QString &table)
{
    // Any table whose name ends this way counts, whatever comes before.
    return table.endsWith(QStringLiteral("考试结果"));
}

bool isPasswordColumn(const QString &table, const QString &column)
{
    return table == school::kTable && column.compare(QStringLiteral("密码"), Qt::CaseInsensitive) == 0;
}

QString rowLabel(const QString &table, const StoredRow &r)
{
    if (isSectionTable(table)) {
        // The class code is the 学籍号's first six characters and its last two are the class number.
        // For 202305… the code is 202305 and the class is 5, shown as 2023级 with the fifth of
        // classNames() when isClassCode accepts the code. A number too short, not digits there, or
        // a class outside 1..classNames().size() gives no class part.
        const QString number = valueOf(r, "学籍号").trimmed();
        const QString code = number.left(6);
        const int classNumber = code.mid(4).toInt();
        const QString klass = school::isClassCode(code) && classNumber >= 1 && classNumber <= school::classNames().size()
                                  ? QStringLiteral("%1级%2").arg(code.left(4), school::classNames()[classNumber - 1])
                                  : QString();
        return QStringLiteral("%1%2学生%3（学籍号%4）").arg(table, klass, valueOf(r, "姓名"), number);
    }
    if (table == school::kTable) {
        // The admin account is recognised by its name before its kind is looked at.
        if (valueOf(r, "名称").trimmed() == school::kAdminName)
            return QStringLiteral("管理员账号");
        const QString kind = valueOf(r, "类别").trimmed();
        if (kind == school::kKindClass)   // 名称 class, 对应内容 grade group, 其次 head teacher
            return QStringLiteral("%1%2班主任%3的账号").arg(valueOf(r, "对应内容").trimmed(), valueOf(r, "名称").trimmed(),
                                                         valueOf(r, "其次").trimmed());
        if (kind == school::kKindTeaching)   // 名称 teacher, 对应内容 grade group, 其它 class, 其次 subject
            return QStringLiteral("%1%2%3任课教师%4的账号")
                .arg(valueOf(r, "对应内容").trimmed(), valueOf(r, "其它").trimmed(), valueOf(r, "其次").trimmed(),
                     valueOf(r, "名称").trimmed());
        // Any other kind lists whichever of kind, name and content are not blank.
        return QStringLiteral("教导处：%1").arg(joined(r, {"类别", "名称", "对应内容"}));
    }
    if (isExamRegistry(table)) {
        const QString exam = valueOf(r, "考试名").trimmed();
        // An exam stored under a column name is shown in examNameWithSubject's wording; any other
        // exam name is shown as it stands.
        return QStringLiteral("考试：%1 %2 %3")
            .arg(valueOf(r, "年级组").trimmed(), valueOf(r, "班级名").trimmed(),
                 school::isExamColumnName(exam) ? school::examNameWithSubject(exam) : exam);
    }
    if (table == QStringLiteral("信息"))
        return QStringLiteral("教务信息：%1").arg(valueOf(r, "发布题目"));
    // Any other table gives its kind and the first 20 characters of its content, trimmed so that a
    // blank kind leaves no leading space.
    return QStringLiteral("%1：%2").arg(table, (valueOf(r, "类别").trimmed() + QLatin1Char(' ') + valueOf(r, "内容").left(20)).trimmed());
}

QString unreadRowLabel(const QString &table)
{
    return QStringLiteral("表“%1”中的一条记录").arg(table);
}

QStringList identifyingColumns(const QString &table)
{
    if (isSectionTable(table))
        return {QStringLiteral("学籍号"), QStringLiteral("姓名")};
    if (table == QStringLiteral("教导处"))
        return {QStringLiteral("类别"), QStringLiteral("名称"), QStringLiteral("对应内容")};
    if (isExamRegistry(table))
        return {QStringLiteral("年级组"), QStringLiteral("班级名"), QStringLiteral("考试名")};
    // A table with no identifying columns matches a new row only through an equal row under the
    // same ID (sameRowOnServer).
    return {};
}

} // namespace transfer

bool isPasswordConflict(const UploadConflict &c)
{
    // Only a field conflict on the password column counts, not a deletion conflict on an account.
    return c.kind == UploadConflict::Kind::Field && transfer::isPasswordColumn(c.table, c.field);
}

} // namespace tessaly
