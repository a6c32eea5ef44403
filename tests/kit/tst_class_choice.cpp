// The class-choice cascade: grade group → class → subject, the lists it keeps,
// the choice it holds and the account a choice implies.
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_harness.h"
#include "kit/class_choice.h"
#include "kit/window_base.h"

#include <QComboBox>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
using namespace Qt::StringLiterals;

namespace {

// A test form window that owns three combos and a ClassChoice wired to them. The object names
// "Combo1" to "Combo3" let tests reach the combos with findChild. The combos are declared before
// choice, so they already exist when its constructor receives them.
struct ChoiceWindow : QWidget, FormWindow {
    QComboBox *gradeGroupCombo = named(new QComboBox(this), "Combo1");
    QComboBox *classCombo = named(new QComboBox(this), "Combo2");
    QComboBox *subjectCombo = named(new QComboBox(this), "Combo3");
    ClassChoice choice;
    int forgotten = 0;   // the times the cascade asked to forget what the window showed

    // Counting the calls lets refusedChoicePutsTheComboBack check that each accepted choice
    // triggers one call and a refused choice triggers none.
    void forgetChoiceResults() override { ++forgotten; }

    // With subjectStep false the subject combo is passed as nullptr. The cascade then has no
    // subject step, and toggleChoices().subject is empty, as the test checks after building a
    // window with subjectStep false.
    ChoiceWindow(WindowHost &host, bool subjectStep, ClassVariant classes)
        : FormWindow(host),
          choice({.gradeGroup = gradeGroupCombo, .klass = classCombo, .subject = subjectStep ? subjectCombo : nullptr, .classes = classes},
                 *this, this)
    {
    }
    // A user's choice of the item with that text, and the cascade's step for it.
    void chooseGradeGroup(const QString &name)
    {
        // If the name is not in the list, findText returns -1, so the combo is cleared and -1 is
        // what the cascade receives.
        gradeGroupCombo->setCurrentIndex(gradeGroupCombo->findText(name));
        choice.chooseGradeGroup(gradeGroupCombo->currentIndex());
    }
    // Returns the cascade's own verdict, so callers can check whether the class choice was taken.
    bool chooseClass(const QString &name)
    {
        classCombo->setCurrentIndex(classCombo->findText(name));
        return choice.chooseClass(classCombo->currentIndex());
    }
};

// 初二年级组: 一班 (王老师, 111), 三班 (no head teacher), with 数学 (李老师, 222) in 一班.
// 三年级组: no class.
struct Seeded {
    TestSchool school;
    int classRow = 0;
    int otherClassRow = 0;
    int teachingRow = 0;
    // Keeps the row numbers returned by addClass and addTeaching, so steps() can turn the
    // placeholders "class", "other class" and "teaching" into real ids.
    Seeded()
    {
        school.addGradeGroup(u"初二年级组"_s);
        school.addGradeGroup(u"三年级组"_s);
        classRow = school.addClass(u"初二年级组"_s, u"一班"_s, u"王老师"_s, u"111"_s);
        otherClassRow = school.addClass(u"初二年级组"_s, u"三班"_s);
        teachingRow = school.addTeaching(u"初二年级组"_s, u"一班"_s, u"数学"_s, u"李老师"_s, u"222"_s);
        school.closeDb();
    }
};

} // namespace

class TestClassChoice : public QObject {
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void refillClearsDependents();
    void choiceIsHeldNotRead();
    void refusedChoicePutsTheComboBack_data();
    void refusedChoicePutsTheComboBack();
};

// Each row runs one path through the cascade. It gives the messages expected from the responder
// and the implied account. The account's third entry is either a placeholder that steps() maps to
// a seeded row number or a literal id.
void TestClassChoice::steps_data()
{
    QTest::addColumn<QString>("gradeGroup");
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("subjectStep");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("account");   // name, password, id (a row named: its id)

    // An empty class name means steps() stops after the grade group step, so only the no-classes
    // message appears and the account is empty.
    QTest::newRow("grade group without classes")
        << u"三年级组"_s << QString() << false << int(ClassVariant::Full)
        << QStringList{u"目前教导处在本年级组内无任何班级设置。"_s} << QStringList{{}, {}, {}};
    QTest::newRow("class without head teacher")
        << u"初二年级组"_s << u"三班"_s << false << int(ClassVariant::Full) << QStringList{}
        << QStringList{{}, {}, u"other class"_s};
    QTest::newRow("head teacher implied") << u"初二年级组"_s << u"一班"_s << false << int(ClassVariant::Full)
                                          << QStringList{} << QStringList{u"王老师"_s, u"111"_s, u"class"_s};
    // Same class as the row above, but the HeadTeacher variant yields the name without a password.
    // The id is also empty, because steps() expects an id only for Full or a subject step.
    QTest::newRow("variant keeps no password")
        << u"初二年级组"_s << u"一班"_s << false << int(ClassVariant::HeadTeacher) << QStringList{}
        << QStringList{u"王老师"_s, {}, {}};
    // With a subject step, the account comes from the teacher of the chosen subject instead of the
    // head teacher.
    QTest::newRow("teacher implied by the subject")
        << u"初二年级组"_s << u"一班"_s << true << int(ClassVariant::WithPassword) << QStringList{}
        << QStringList{u"李老师"_s, u"222"_s, u"teaching"_s};
    // 三班 has no subjects, so the subject combo stays empty. steps() then skips its subject checks,
    // and only the message is expected.
    QTest::newRow("class without subjects")
        << u"初二年级组"_s << u"三班"_s << true << int(ClassVariant::WithPassword)
        << QStringList{u"初二年级组三班还没有设置任何学科，请管理员进行本班学科与任课教师设置后，才能添分。"_s}
        << QStringList{{}, {}, {}};
}

void TestClassChoice::steps()
{
    QFETCH(QString, gradeGroup);
    QFETCH(QString, className);
    QFETCH(bool, subjectStep);
    QFETCH(int, variant);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, account);
    Seeded seeded;
    WindowHarness h(seeded.school, {.shown = false});
    ChoiceWindow w(h.main, subjectStep, ClassVariant(variant));

    // After loading, the grade group combo is filled but has no current item, so nothing is chosen
    // until a user step.
    QVERIFY(w.choice.loadGradeGroups());
    QCOMPARE(itemTexts(w.gradeGroupCombo), (QStringList{u"初二年级组"_s, u"三年级组"_s}));
    QCOMPARE(w.gradeGroupCombo->currentIndex(), -1);
    w.chooseGradeGroup(gradeGroup);
    // An empty class name means the row stops at the grade group step.
    if (!className.isEmpty()) {
        QVERIFY(w.chooseClass(className));
        // The count guard skips the subject checks for a class with no subjects.
        if (subjectStep && w.subjectCombo->count() > 0) {
            QCOMPARE(itemTexts(w.subjectCombo), QStringList{u"数学"_s});
            QCOMPARE(w.subjectCombo->currentIndex(), -1);
            // Only one subject is listed, so index 1 is out of range and is refused before the
            // valid index 0 is taken.
            QVERIFY(!w.choice.chooseSubject(1));
            QVERIFY(w.choice.chooseSubject(0));
        }
    }
    QCOMPARE(h.responder.texts(), messages);

    // Maps the placeholder to a row number; for example, "class" becomes seeded.classRow and
    // "teaching" becomes seeded.teachingRow.
    const QString id = account[2] == u"class"_s      ? QString::number(seeded.classRow)
                       : account[2] == u"other class"_s ? QString::number(seeded.otherClassRow)
                       : account[2] == u"teaching"_s ? QString::number(seeded.teachingRow)
                                                      : account[2];
    const Account a = w.choice.account();
    QCOMPARE(a.name, account[0]);
    QCOMPARE(a.password, account[1]);
    // An id is expected only for the Full variant or when a subject is chosen. The HeadTeacher row
    // without a subject expects an empty id, whatever its placeholder says.
    QCOMPARE(a.id, ClassVariant(variant) == ClassVariant::Full || subjectStep ? id : QString());
}

// Checks that a new choice at one step clears every later step and the account derived from it.
void TestClassChoice::refillClearsDependents()
{
    Seeded seeded;
    WindowHarness h(seeded.school, {.shown = false});
    ChoiceWindow w(h.main, true, ClassVariant::WithPassword);
    w.choice.loadGradeGroups();
    w.chooseGradeGroup(u"初二年级组"_s);
    QVERIFY(w.chooseClass(u"一班"_s));
    QVERIFY(w.choice.chooseSubject(0));
    QCOMPARE(w.choice.account().name, u"李老师"_s);

    // Another class: the subject is forgotten, the account is the head teacher again.
    QVERIFY(w.chooseClass(u"三班"_s));
    // Choosing another class resets the subject index to -1. Because 三班 has no head teacher, the
    // account name is empty.
    QCOMPARE(w.choice.subjectIndex(), -1);
    QCOMPARE(w.choice.account().name, QString());
    QVERIFY(w.chooseClass(u"一班"_s));
    QVERIFY(w.choice.chooseSubject(0));

    // Another grade group: class and subject steps empty, nothing chosen, no account.
    w.chooseGradeGroup(u"三年级组"_s);
    QCOMPARE(w.classCombo->count(), 0);
    QCOMPARE(w.subjectCombo->count(), 0);
    QCOMPARE(w.choice.classIndex(), -1);
    QCOMPARE(w.choice.subjectIndex(), -1);
    QCOMPARE(w.choice.subjects().size(), 0);
    QCOMPARE(w.choice.account().name, QString());
    // With the class list empty, index 0 is refused.
    QVERIFY(!w.choice.chooseClass(0));

    // Loading again empties every step after the grade groups.
    w.chooseGradeGroup(u"初二年级组"_s);
    QVERIFY(w.chooseClass(u"一班"_s));
    // Reloading keeps the grade group list but empties the class and subject lists, even though a
    // class was chosen just before.
    w.choice.loadGradeGroups();
    QCOMPARE(w.classCombo->count(), 0);
    QCOMPARE(w.subjectCombo->count(), 0);
    QCOMPARE(w.choice.classes().size(), 0);
    QCOMPARE(w.choice.account().name, QString());
}

// Checks that the cascade keeps the names it took at choice time instead of reading the combos
// again later.
void TestClassChoice::choiceIsHeldNotRead()
{
    Seeded seeded;
    // Sets the harness date that the identity comparisons below are made against.
    WindowHarness h(seeded.school, {.shown = false, .today = QDate(2005, 10, 15)});
    ChoiceWindow w(h.main, true, ClassVariant::WithPassword);
    w.choice.loadGradeGroups();
    QCOMPARE(w.choice.gradeGroups(), (QStringList{u"初二年级组"_s, u"三年级组"_s}));
    QVERIFY(w.choice.gradeGroup().isEmpty());
    // No class is chosen yet, so the identity is invalid.
    QVERIFY(!w.choice.identity().isValid());
    w.chooseGradeGroup(u"初二年级组"_s);
    QVERIFY(w.chooseClass(u"一班"_s));
    QVERIFY(w.choice.chooseSubject(0));

    // The combos' texts change behind the choice's back: what it holds stays.
    auto *gradeGroups = w.findChild<QComboBox *>(u"Combo1"_s);
    auto *classes = w.findChild<QComboBox *>(u"Combo2"_s);
    auto *subjects = w.findChild<QComboBox *>(u"Combo3"_s);
    gradeGroups->setItemText(0, u"初三年级组"_s);
    classes->setItemText(0, u"五班"_s);
    // Clearing the subject combo's current item has no effect on the held subject, as the next
    // comparisons show.
    subjects->setCurrentIndex(-1);
    QCOMPARE(w.choice.gradeGroup(), u"初二年级组"_s);
    QCOMPARE(w.choice.className(), u"一班"_s);
    QCOMPARE(w.choice.subject(), u"数学"_s);
    const school::ClassIdentity &identity = w.choice.identity();
    QCOMPARE(identity.sectionTable, u"初中"_s);
    QCOMPARE(identity.cohortYear, 2004);
    QCOMPARE(identity.classCode, u"200401"_s);
    QCOMPARE(w.choice.account().name, u"李老师"_s);
    // A sign-in toggle's checks ask the same held names.
    const SignInToggle::Choices asked = w.choice.toggleChoices();
    QCOMPARE(asked.gradeGroup(), u"初二年级组"_s);
    QCOMPARE(asked.klass(), u"一班"_s);
    // The subject accessor is set only when the cascade has a subject step, so it is tested before
    // it is called.
    QVERIFY(asked.subject);
    QCOMPARE(asked.subject(), u"数学"_s);
    QVERIFY(!ChoiceWindow(h.main, false, ClassVariant::Full).choice.toggleChoices().subject);

    // Another grade group forgets the class and its identity.
    w.chooseGradeGroup(u"三年级组"_s);
    QCOMPARE(w.choice.gradeGroup(), u"三年级组"_s);
    QVERIFY(w.choice.className().isEmpty());
    QVERIFY(w.choice.subject().isEmpty());
    QVERIFY(!w.choice.identity().isValid());
}

// Index 1 exists in each combo: 三年级组 among the grade groups, 三班 among the classes, and the second
// subject added by the test.
void TestClassChoice::refusedChoicePutsTheComboBack_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<int>("chosen");

    QTest::newRow("grade group") << u"Combo1"_s << 1;
    QTest::newRow("class") << u"Combo2"_s << 1;
    QTest::newRow("subject") << u"Combo3"_s << 1;
}

void TestClassChoice::refusedChoicePutsTheComboBack()
{
    QFETCH(QString, combo);
    QFETCH(int, chosen);
    Seeded seeded;
    // A second teaching gives the subject combo an item at index 1. The database is closed again
    // after this extra seeding, as Seeded does after its own.
    seeded.school.addTeaching(u"初二年级组"_s, u"一班"_s, u"语文"_s, u"赵老师"_s, u"333"_s);
    seeded.school.closeDb();
    WindowHarness h(seeded.school, {.shown = false, .today = QDate(2005, 10, 15)});
    ChoiceWindow w(h.main, true, ClassVariant::WithPassword);
    w.choice.loadGradeGroups();
    w.chooseGradeGroup(u"初二年级组"_s);
    QVERIFY(w.chooseClass(u"一班"_s));
    QVERIFY(w.choice.chooseSubject(0));
    QCOMPARE(w.forgotten, 3);   // each choice taken forgets what the one before showed

    bool asked = false;
    // A leave check that returns false refuses the change. The flag proves the cascade consulted
    // the check before refusing.
    w.choice.setLeaveCheck([&asked] {
        asked = true;
        return false;
    });
    // The user picks another item; the window's check keeps what is held.
    auto *box = w.findChild<QComboBox *>(combo);
    QVERIFY(box);
    // The combo moves first, as it would when a user picks an item. A refusal must put all three
    // combos back to the held texts.
    box->setCurrentIndex(chosen);
    const bool taken = combo == u"Combo1"_s ? w.choice.chooseGradeGroup(chosen)
                       : combo == u"Combo2"_s ? w.choice.chooseClass(chosen)
                                             : w.choice.chooseSubject(chosen);
    QVERIFY(asked);
    QVERIFY(!taken);
    QCOMPARE(w.forgotten, 3);   // a refused choice leaves what is shown
    QCOMPARE(w.findChild<QComboBox *>(u"Combo1"_s)->currentText(), u"初二年级组"_s);
    QCOMPARE(w.findChild<QComboBox *>(u"Combo2"_s)->currentText(), u"一班"_s);
    QCOMPARE(w.findChild<QComboBox *>(u"Combo3"_s)->currentText(), u"数学"_s);
    QCOMPARE(w.choice.gradeGroup(), u"初二年级组"_s);
    QCOMPARE(w.choice.className(), u"一班"_s);
    QCOMPARE(w.choice.subject(), u"数学"_s);
    QCOMPARE(w.choice.identity().classCode, u"200401"_s);

    // Allowed, the same pick takes effect.
    w.choice.setLeaveCheck([] { return true; });
    box->setCurrentIndex(chosen);
    QVERIFY(combo == u"Combo1"_s ? w.choice.chooseGradeGroup(chosen)
            : combo == u"Combo2"_s ? w.choice.chooseClass(chosen)
                                  : w.choice.chooseSubject(chosen));
    QCOMPARE(box->currentIndex(), chosen);
    // One more accepted choice means one more call to forgetChoiceResults, taking the count from 3
    // to 4.
    QCOMPARE(w.forgotten, 4);
}

QTEST_MAIN(TestClassChoice)
#include "tst_class_choice.moc"
