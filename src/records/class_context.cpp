#include "records/class_context.h"

#include "kit/sign_in_toggle.h"
#include "kit/window_base.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace tessaly::records {

ClassContext::ClassContext(const Config &config, FormWindow &form, QWidget *window)
    : QObject(window), m_config(config), m_window(window),
      m_choice({.gradeGroup = config.gradeGroup, .klass = config.klass}, form, window)
{
    m_toggle =
        new SignInToggle(SignInToggle::Kind::HeadTeacher, config.toggle, form.host(), form.databasePath(), window);
    m_toggle->setChoices(m_choice.toggleChoices());
    m_toggle->setEditors(config.editors);
    // A sign-in is always for the class chosen here, whatever another window chose since.
    m_toggle->setAccount([this] { return m_choice.account(); });
    if (config.checks == Checks::EitherClassOrTeacher) {
        // The standard head-teacher checks: grade group, class, name, stored password, password.
        QList<SignInToggle::Check> checks = m_toggle->standardChecks();
        const bool teachers = config.headTeachers != nullptr;
        checks[1] = {[this, teachers] {
                         return className().isEmpty() && (!teachers || headTeacher().isEmpty());
                     },
                     [] { return QStringLiteral("请至少选择一个班级名或班主任名。"); }};
        // These windows have no refusal of their own for a class without a head
        // teacher: it meets the one for a missing password (there is no account).
        checks[2].message = checks[4].message;
        m_toggle->setChecks(checks);
    }
    connect(m_toggle, &SignInToggle::stateShown, this,
            [this](bool signedIn) { emit signInShown(signedIn, m_classStep ? Shown::ClassStep : Shown::Toggle); });

    connect(config.gradeGroup, &QComboBox::activated, this, &ClassContext::gradeGroupActivated);
    connect(config.klass, &QComboBox::activated, this, &ClassContext::chooseClass);
    if (QLineEdit *typed = config.klass->lineEdit())
        connect(typed, &QLineEdit::textEdited, this, [this](const QString &text) { m_classTyped = text != className(); });
    if (config.headTeachers)
        connect(config.headTeachers, &QComboBox::activated, this, &ClassContext::chooseClass);
}

void ClassContext::load()
{
    if (m_config.headTeachers)
        m_config.headTeachers->clear();
    m_choice.loadGradeGroups();
    m_classTyped = false;
}

bool ClassContext::isSignedIn() const
{
    return m_toggle->isSignedIn();
}

void ClassContext::gradeGroupActivated(int index)
{
    if (!m_choice.chooseGradeGroup(index))
        return;
    m_classTyped = false;
    if (QComboBox *teachers = m_config.headTeachers) {
        teachers->clear();
        fitDropDown(teachers);
        for (const ClassEntry &e : m_choice.classes().entries)
            teachers->addItem(e.headTeacher);
        teachers->setCurrentIndex(-1);
    }
    emit gradeGroupChosen();
}

void ClassContext::chooseClass(int index)
{
    const bool chosen = m_choice.chooseClass(index);
    m_classTyped = false;   // the combo shows the class held again
    if (QComboBox *teachers = m_config.headTeachers) {
        const QSignalBlocker quiet(teachers);
        teachers->setCurrentIndex(m_choice.classIndex());
    }
    if (!chosen)
        return;
    emit classChosen();
    m_classStep = true;
    m_toggle->showState();
    m_classStep = false;
}

} // namespace tessaly::records
