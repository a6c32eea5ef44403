#pragma once
// The class-choice cascade of the windows that choose a class: grade group →
// class (→ subject), with the class's identity and the account that choice
// implies. The cascade reads on the window's connection and holds its state as
// values: the lists it read (names and entries), the chosen grade group, class
// and subject, and the class identity (school::ResolveClassCode, resolved here
// at the class choice). Its combos only show that state; nothing reads them.
// Every choice the cascade takes first empties what the window showed of the
// choice before (FormWindow::forgetChoiceResults); each window keeps its own
// reaction to a choice (its messages, what it loads), calling the step from the
// combo's activated handler:
//
//   m_choice = std::make_unique<ClassChoice>(
//       ClassChoice::Steps{.gradeGroup = Combo1, .klass = Combo2, .subject = Combo3,
//                          .classes = ClassVariant::WithPassword},
//       *this, this);
//   m_choice->setLeaveCheck([this] { return settleUnsaved(); });   // optional: else the window's unsavedWork() is asked
//   m_choice->loadGradeGroups();                                   // Form_Load
//   if (!m_choice->chooseGradeGroup(index)) return;                // Combo1 activated
//   if (!m_choice->chooseClass(index)) return;                     // Combo2 activated
//   if (!m_choice->chooseSubject(index)) return;                   // Combo3 activated
//   const school::ClassIdentity &klass = m_choice->identity();
//   const Account a = m_choice->account();
#include "kit/selection.h"
#include "kit/sign_in_toggle.h"
#include "kit/subject_selection.h"
#include "school/class_code.h"

#include <QStringList>
#include <functional>

class QComboBox;
class QWidget;

namespace tessaly {

class FormWindow;

class ClassChoice {
public:
    struct Steps {
        QComboBox *gradeGroup = nullptr;
        QComboBox *klass = nullptr;
        QComboBox *subject = nullptr;   // none: the cascade ends at the class
        ClassVariant classes = ClassVariant::Full;
        GradeGroupVariant gradeGroups = GradeGroupVariant::Common;
        bool noticeWhenNoSubject = true;
    };

    ClassChoice(const Steps &steps, FormWindow &form, QWidget *parent);

    // Asked before a grade-group, class or subject choice takes effect: the
    // window's FormWindow::settleUnsavedWork() unless a check is set here;
    // false refuses it: the choice held stays and the combo shows it again.
    void setLeaveCheck(std::function<bool()> check) { m_leaveCheck = std::move(check); }

    // Fills the grade groups (nothing chosen) and empties the steps after them.
    bool loadGradeGroups();
    // Chooses the grade group at that position: fills its classes (a refused
    // read is reported and lists none), empties the subjects, forgets the class
    // and subject chosen. A choice taken (here and below) has the window forget
    // what it showed of the choice before. False (nothing changes) when out of range or refused.
    bool chooseGradeGroup(int index);
    // Chooses the class at that position and resolves its identity: false
    // (nothing changes) when out of range or refused. With a subject step, fills
    // the class's subjects (a refused read is reported) and forgets the subject.
    bool chooseClass(int index);
    // Chooses the subject at that position: false when out of range or refused.
    bool chooseSubject(int index);

    // The names read, and the names chosen (empty before a choice).
    const QStringList &gradeGroups() const { return m_gradeGroups; }
    QString gradeGroup() const { return m_gradeGroups.value(m_gradeGroupIndex); }
    QString className() const { return classEntry().name; }
    QString subject() const { return subjectEntry().subject; }
    int gradeGroupIndex() const { return m_gradeGroupIndex; }
    int classIndex() const { return m_classIndex; }
    int subjectIndex() const { return m_subjectIndex; }
    const ClassList &classes() const { return m_classes; }
    const SubjectList &subjects() const { return m_subjects; }
    // The chosen entries; empty before a choice.
    ClassEntry classEntry() const { return m_classes.at(m_classIndex); }
    SubjectEntry subjectEntry() const { return m_subjects.at(m_subjectIndex); }
    // Section table, cohort year and class code of the chosen class on the day
    // it was chosen; invalid before a class choice and for a name outside the
    // fixed lists.
    const school::ClassIdentity &identity() const { return m_identity; }

    // The account the choice implies: the subject's teacher once a subject is
    // chosen, otherwise the class's head teacher (empty before a class choice).
    Account account() const;
    // The names held, for a sign-in toggle's checks (the subject when there is
    // a subject step); they read this choice when they run.
    SignInToggle::Choices toggleChoices() const;

private:
    bool mayChange();
    void forgetClass();
    void forgetSubject();
    // Puts every combo back to the choice held.
    void showChoice();

    Steps m_steps;
    FormWindow &m_form;
    QWidget *m_parent;
    std::function<bool()> m_leaveCheck;
    QStringList m_gradeGroups;
    ClassList m_classes;
    SubjectList m_subjects;
    int m_gradeGroupIndex = -1;
    int m_classIndex = -1;
    int m_subjectIndex = -1;
    school::ClassIdentity m_identity;
};

} // namespace tessaly
