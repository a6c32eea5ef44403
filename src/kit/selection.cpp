/*
 * Reads the admin account, grade groups, classes, class members and stored full marks, and fills
 * combo boxes or returns values. Each reader follows the same pattern: a result that tests false
 * is a refused read, reported with reportReadFailure and the connection's error. An empty result
 * may get a notice of its own. On failure the caller receives an empty or default value, so it can
 * carry on.
 */
#include "kit/selection.h"

#include "kit/save_report.h"
#include "school/exam_registry.h"
#include "school/office_reads.h"
#include "school/school_tables.h"
#include "widgets/messages.h"
#include "kit/session.h"

#include <QComboBox>

#include <algorithm>

namespace tessaly {

AdminAccount LoadAdminAccount(db::Connection &c, QWidget *parent)
{
    Account admin;
    // This overload discards the account that was filled in and returns only the outcome.
    return LoadAdminAccount(c, admin, parent);
}

AdminAccount LoadAdminAccount(db::Connection &c, Account &admin, QWidget *parent)
{
    const auto passwords = school::adminPasswords(c);
    // The account is reset before the read, so on every outcome the caller gets the admin name,
    // and the password stays empty unless one is found.
    admin = Account{school::kAdminName, QString(), QString()};
    if (passwords && !passwords->isEmpty()) {
        // When several passwords are stored, the first one is used.
        admin.password = passwords->first();
        return AdminAccount::Found;
    }
    // Checked after the non-empty case: a failed read is reported, and only a read that succeeds
    // with no rows reaches the Missing notice.
    if (!passwords) {
        reportReadFailure(parent, c.error());
        return AdminAccount::ReadFailed;
    }
    showNotice(parent, QStringLiteral("管理员数据丢失,请确认服务器连接路径是否正确?否则无法登陆。"));
    return AdminAccount::Missing;
}

void fitDropDown(QComboBox *combo)
{
    // This only raises the visible count and never lowers a larger one already set.
    combo->setMaxVisibleItems(std::max(combo->maxVisibleItems(), kDropDownItems));
}

namespace {

ClassEntry entryOf(const school::ClassRow &row, ClassVariant variant)
{
    ClassEntry e;
    e.name = row.name;
    // NamesOnly keeps the name alone, every other variant adds the actual name and head teacher,
    // WithPassword and Full add the password, and only Full adds the id.
    if (variant != ClassVariant::NamesOnly) {
        e.actualName = row.actualName;
        e.headTeacher = row.headTeacher;
    }
    if (variant == ClassVariant::Full || variant == ClassVariant::WithPassword)
        e.password = row.password;
    if (variant == ClassVariant::Full)
        e.id = row.id;
    return e;
}

} // namespace

QString noGradeGroupMessage(GradeGroupVariant variant)
{
    switch (variant) {
    case GradeGroupVariant::ClassSetup:
        return QStringLiteral("目前还不能加入班级名称，请先进行年级组设置。");
    case GradeGroupVariant::PasswordSetup:
        return QStringLiteral("目前还不能设置密码，请先进行年级组设置。");
    case GradeGroupVariant::Common:
        break;
    }
    return QStringLiteral("目前教导处还没进行年级组设置。");
}

bool ReadGradeGroups(db::Connection &c, GradeGroupVariant variant, QStringList &names, QWidget *parent)
{
    names.clear();
    const auto read = school::gradeGroupNames(c);
    if (!read) {
        reportReadFailure(parent, c.error());
        return false;
    }
    // For PasswordSetup an empty list brings no notice, yet true is still returned with names
    // empty.
    if (read->isEmpty() && variant != GradeGroupVariant::PasswordSetup)
        showNotice(parent, noGradeGroupMessage(variant));
    names = QStringList(read->begin(), read->end());
    return true;
}

bool FillGradeGroupCombo(db::Connection &c, QComboBox *combo, GradeGroupVariant variant, QWidget *parent)
{
    QStringList names;
    return FillGradeGroupCombo(c, combo, variant, names, parent);
}

bool FillGradeGroupCombo(db::Connection &c, QComboBox *combo, GradeGroupVariant variant, QStringList &names,
                         QWidget *parent)
{
    fitDropDown(combo);
    combo->clear();
    const bool read = ReadGradeGroups(c, variant, names, parent);
    combo->addItems(names);
    combo->setCurrentIndex(-1);   // nothing is chosen until the user picks
    return read;
}

bool FillClassCombo(db::Connection &c, const QString &gradeGroup, QComboBox *classCombo, ClassVariant variant,
                    ClassList &list, QWidget *parent)
{
    const auto rows = school::classesOfGradeGroup(c, gradeGroup);
    fitDropDown(classCombo);
    classCombo->clear();
    // The combo and the entries are cleared before the read, so a failed read leaves both empty.
    list.entries.clear();
    if (!rows) {
        reportReadFailure(parent, c.error());
        return false;
    }
    if (rows->isEmpty()) {
        showNotice(parent, QStringLiteral("目前教导处在本年级组内无任何班级设置。"));
        // An empty grade group counts as read: the notice is shown, true is returned and the combo
        // stays empty.
        return true;
    }
    QStringList names;
    list.entries.reserve(rows->size());
    for (const school::ClassRow &row : *rows) {
        names << row.name;
        // Entries are appended in the same order as the names, so entry k describes combo item k.
        list.entries.append(entryOf(row, variant));
    }
    classCombo->addItems(names);
    classCombo->setCurrentIndex(-1);
    return true;
}

school::MemberRows loadClassMembers(db::Connection &c, const school::ClassIdentity &identity, const QStringList &columns,
                                 QWidget *parent)
{
    auto members = school::classMembers(c, identity, columns);
    if (!members) {
        reportReadFailure(parent, c.error());
        // A refused read gives default-constructed MemberRows after the notice.
        return {};
    }
    return std::move(*members);
}

school::StoredFullMarks loadStoredFullMarks(db::Connection &c, const QString &sectionTable, const QStringList &columns,
                                            QWidget *parent)
{
    std::optional<school::StoredFullMarks> stored = school::readStoredFullMarks(c, sectionTable, columns);
    if (!stored)
        reportReadFailure(parent, c.error());
    // When the read failed, value_or yields a default StoredFullMarks, so callers always get a
    // value.
    return std::move(stored).value_or(school::StoredFullMarks());
}

school::ReadFullMark classFullMark(db::Connection &c, const school::ClassIdentity &klass, const QString &column,
                                   const QList<std::optional<float>> &scores, QWidget *parent)
{
    // Reads only the one column; after a refused read its notice is shown and an empty
    // StoredFullMarks still goes to readClassFullMark.
    return school::readClassFullMark(loadStoredFullMarks(c, klass.sectionTable, {column}, parent), column, klass, scores);
}

} // namespace tessaly
