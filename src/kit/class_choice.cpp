/*
 * Runs the grade group, class and subject cascade as held indices into lists read on the window's
 * connection, with the combos only echoing that state. Every choose step first asks mayChange,
 * which runs the leave check or the window's settleUnsavedWork and, on refusal, puts every combo
 * back to the held choice. A choice taken clears what the window showed, refills the next step and
 * forgets the steps below it.
 */
#include "kit/class_choice.h"

#include "kit/window_base.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace tessaly {

namespace {

// Shows the item at `index` (none: -1) without a signal.
void showIndex(QComboBox *combo, int index)
{
    if (!combo)
        return;
    // QSignalBlocker keeps the combo's change signals silent, so showing the state is never taken
    // for a user pick.
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(index);
}

// Shows the item chosen; an editable combo shows its name over any text typed.
void showChosen(QComboBox *combo, int index, const QString &name)
{
    showIndex(combo, index);
    if (combo && combo->isEditable()) {
        const QSignalBlocker quiet(combo);
        // Setting the edit text after the index puts the chosen name over any text the user typed
        // into an editable combo.
        combo->setEditText(name);
    }
}

} // namespace

ClassChoice::ClassChoice(const Steps &steps, FormWindow &form, QWidget *parent)
    : m_steps(steps), m_form(form), m_parent(parent)
{
}

bool ClassChoice::mayChange()
{
    if (m_leaveCheck ? m_leaveCheck() : m_form.settleUnsavedWork())
        return true;
    showChoice();
    return false;
}

void ClassChoice::showChoice()
{
    showIndex(m_steps.gradeGroup, m_gradeGroupIndex);
    showIndex(m_steps.klass, m_classIndex);
    showIndex(m_steps.subject, m_subjectIndex);
}

void ClassChoice::forgetSubject()
{
    if (m_steps.subject)
        m_steps.subject->clear();
    m_subjects = {};
    m_subjectIndex = -1;
}

void ClassChoice::forgetClass()
{
    m_classIndex = -1;
    m_identity = {};
    forgetSubject();
}

bool ClassChoice::loadGradeGroups()
{
    fitDropDown(m_steps.gradeGroup);
    m_steps.gradeGroup->clear();
    const bool read = ReadGradeGroups(m_form.connection(), m_steps.gradeGroups, m_gradeGroups, m_parent);
    // The combo is filled from whatever list ReadGradeGroups left; the read's result is only
    // passed back to the caller.
    m_steps.gradeGroup->addItems(m_gradeGroups);
    m_gradeGroupIndex = -1;
    showIndex(m_steps.gradeGroup, -1);   // nothing is chosen until the user picks
    m_steps.klass->clear();
    m_classes = {};
    forgetClass();
    return read;
}

bool ClassChoice::chooseGradeGroup(int index)
{
    if (index < 0 || index >= m_gradeGroups.size() || !mayChange())
        return false;
    m_gradeGroupIndex = index;
    m_form.forgetChoiceResults();
    FillClassCombo(m_form.connection(), gradeGroup(), m_steps.klass, m_steps.classes, m_classes, m_parent);
    // forgetClass resets only the class index, the identity and the subjects, so the classes just
    // read stay.
    forgetClass();
    showChosen(m_steps.gradeGroup, index, gradeGroup());
    return true;
}

bool ClassChoice::chooseClass(int index)
{
    if (index < 0 || index >= m_classes.size() || !mayChange())
        return false;
    m_classIndex = index;
    m_form.forgetChoiceResults();
    // The identity is resolved against the session's day at the moment of choosing and is not
    // updated later.
    m_identity = school::ResolveClassCode(gradeGroup(), className(), m_form.session().today());
    m_subjectIndex = -1;
    if (m_steps.subject)
        FillSubjectCombo(m_form.connection(), gradeGroup(), className(), m_steps.subject, m_subjects, m_parent,
                         m_steps.noticeWhenNoSubject);
    showChosen(m_steps.klass, index, className());
    return true;
}

bool ClassChoice::chooseSubject(int index)
{
    if (index < 0 || index >= m_subjects.size() || !mayChange())
        return false;
    m_subjectIndex = index;
    m_form.forgetChoiceResults();
    showChosen(m_steps.subject, index, subject());
    return true;
}

SignInToggle::Choices ClassChoice::toggleChoices() const
{
    // The lambdas capture this and read the choice when they are called, so this ClassChoice must
    // outlive any toggle holding them.
    SignInToggle::Choices choices{[this] { return gradeGroup(); }, [this] { return className(); }, {}};
    if (m_steps.subject)
        choices.subject = [this] { return subject(); };
    return choices;
}

Account ClassChoice::account() const
{
    // chooseClass resets the subject index to -1, so after every class change the head teacher's
    // account applies until a subject is chosen.
    if (m_subjectIndex >= 0) {
        const SubjectEntry s = subjectEntry();
        return {s.teacher, s.password, s.id};
    }
    const ClassEntry c = classEntry();
    return {c.headTeacher, c.password, c.id};
}

} // namespace tessaly
