/*
 * Fills a class's subject combo from its teaching assignments, and loads the section table's
 * columns and the class's students for a chosen subject. Both use the window's connection and
 * report a failed read on parent.
 */
#include "kit/subject_selection.h"

#include "school/class_subjects.h"
#include "kit/save_report.h"
#include "kit/window_steps.h"
#include "db/database.h"
#include "school/score_sheet.h"
#include "kit/session.h"
#include "widgets/messages.h"

#include <QComboBox>

namespace tessaly {

bool FillSubjectCombo(db::Connection &c, const QString &gradeGroup, const QString &className,
                      QComboBox *subjectCombo, SubjectList &list, QWidget *parent, bool noticeWhenNone)
{
    const auto rows = school::subjectsOfClass(c, gradeGroup, className);
    // Cleared before the result is checked, so a failed read also leaves the combo and list empty.
    subjectCombo->clear();
    list.entries.clear();
    if (!rows) {
        reportReadFailure(parent, c.error());
        return false;
    }
    if (rows->isEmpty()) {
        if (noticeWhenNone)
            showNotice(parent, gradeGroup + className
                               + QStringLiteral("还没有设置任何学科，请管理员进行本班学科与任课教师设置后，才能添分。"));
        // No subjects is not a failure: the answer is true and the combo stays empty.
        return true;
    }
    QStringList subjects;
    for (const school::SubjectRow &row : *rows) {
        subjects << row.subject;
        // Appended in item order, keeping list entry i on combo item i.
        list.entries.append({row.teacher, row.password, row.id, row.subject});
    }
    subjectCombo->addItems(subjects);
    // Adding items to an empty combo selects the first one; -1 undoes that, so only a user choice
    // fills the next step.
    subjectCombo->setCurrentIndex(-1);
    return true;
}

ClassStudents OpenClassStudents(db::Connection &c, const school::ClassIdentity &identity, QWidget *parent,
                                bool withStudents)
{
    if (!identity.isValid())
        return {};
    ClassStudents loaded;
    if (withStudents) {
        const auto students = school::readScoreSheet(c, identity.sectionTable, identity.classCode, QString());
        if (!students) {
            reportReadFailure(parent, c.error());
            return {};
        }
        loaded.students = *students;
    }
    // Read whether or not the students were loaded.
    loaded.columns = db::tableColumns(c, identity.sectionTable);
    return loaded;
}

} // namespace tessaly
