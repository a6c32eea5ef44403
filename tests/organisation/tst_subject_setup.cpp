// 学科设置: ticks and grid from the stored teaching assignments, rebuilding by
// ticks, adding subjects, copying and pasting teacher names, the teacher cell
// editor and the save.
#include "fixtures/controls/shell.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "organisation/subject_setup_window.h"
#include "widgets/flex_grid.h"
#include "widgets/messages.h"
#include "kit/cell_editor.h"
#include "shell/sign_in_dialog.h"
#include "kit/sign_in_toggle.h"
#include "kit/window_names.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
using tessaly::test::TestSchool;
using W = SubjectSetupWindow;
namespace ui = tessaly::test::subject_setup;

namespace {

// The grade group nearly every test works in: the stored rows, the class list, the grid headings
// and the save messages below all carry this text.
const QString kGrade = QStringLiteral("初一年级组");

// 初一年级组: 一班 (实验班, 王明) teaches 语文 数学 英语 书法; 二班 nothing;
// 三班 (李华) 语文 数学. 初二年级组 has no class.
struct School {
    TestSchool school;
    // Keyed by class name followed by subject, such as "三班" and "语文" giving "三班语文", to the id
    // addTeaching returned for that row.
    QMap<QString, int> ids;   // "三班语文" -> id
    School()
    {
        // The password the sign-in dialog is given in opensSignedOut to turn the editing controls
        // on.
        school.setAdminPassword(QStringLiteral("adm"));
        school.addGradeGroup(kGrade);
        school.addGradeGroup(QStringLiteral("初二年级组"));
        // The kind 实验班 given here shows in 一班's grid heading as "(实验班)" after the class name.
        school.addClass(kGrade, QStringLiteral("一班"), QStringLiteral("王明"), QStringLiteral("w"),
                        QStringLiteral("实验班"));
        // 二班 gets no head teacher and no teaching rows, so its heading ends right after 班主任 and
        // its grid holds only the header row.
        school.addClass(kGrade, QStringLiteral("二班"));
        school.addClass(kGrade, QStringLiteral("三班"), QStringLiteral("李华"), QStringLiteral("l"));
        // The rows alternate between classes on purpose: ids rise in this order, so the
        // grade-group grid reads 一班, 一班, 三班, 一班, 三班, 一班. 书法 is not one of the list's 17 fixed
        // subjects, so reading 一班's rows adds it as an 18th item.
        const QList<QStringList> teaching = {
            {"一班", "语文", "赵老师", "a1"}, {"一班", "数学", "钱老师", "a2"}, {"三班", "语文", "张老师", "z1"},
            {"一班", "英语", "孙老师", "a3"}, {"三班", "数学", "李老师", "l2"}, {"一班", "书法", "周老师", "a4"},
        };
        for (const QStringList &t : teaching)
            ids.insert(t[0] + t[1], school.addTeaching(kGrade, t[0], t[1], t[2], t[3]));
        // Each use of the database in this file ends with closeDb, both before a window is opened
        // and after every read in stored.
        school.closeDb();
    }

    // The 任课 rows of a class as "科目 教师 密码", in id order.
    QStringList stored(const QString &klass, const QString &grade = kGrade)
    {
        QStringList out;
        QSqlQuery q = school.db().query(
            QStringLiteral(R"(select "其次","名称","密码" from "教导处" where "类别"='任课' and "对应内容"=? and "其它"=? order by "id")"),
            {grade, klass});
        while (q.next())
            out << QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        school.closeDb();
        return out;
    }
};

// An empty signedIn value opens the harness with no one signed in, while kAdmin opens it signed in
// as the administrator.
WindowHarness::Options signedIn(bool admin)
{
    return {.signedIn = admin ? WindowHarness::kAdmin : QString()};
}

// 学科设置 opened from its menu item.
W *openFromMenu(WindowHarness &h)
{
    h.trigger(QStringLiteral("XKSZ"));
    // The caller gets back the window registered under kSubjectSetupWindow; the tests that reopen
    // it after a close QVERIFY the pointer again.
    return h.openWindow<W>(kSubjectSetupWindow);
}

// The grade group has to be chosen first, because choosing it is what fills the class combo, as
// gradeGroupListsAllItsClasses shows with three classes.
void chooseClass(W *w, const QString &klass, const QString &grade = kGrade)
{
    choose(ui::gradeGroupCombo(w), grade);
    choose(ui::classCombo(w), klass);
}

// Only the data rows come back, without the header row, so the length equals the number of
// subjects in the grid.
QStringList column(W *w, int col)
{
    return gridColumn(ui::teacherGrid(w), col);
}

// Types a teacher's name into a cell of column 4 and commits it with Enter.
void typeTeacher(W *w, int row, const QString &name)
{
    clickCell(ui::teacherGrid(w), row, W::kColTeacher);
    QVERIFY(ui::cellEditorBox(w)->isVisible());
    // Selecting the whole text first makes the typed name replace the old one instead of being
    // added to it.
    ui::cellEditorBox(w)->selectAll();
    typeKeys(ui::cellEditorBox(w), name);
    QTest::keyClick(ui::cellEditorBox(w), Qt::Key_Return);
    // Return commits the editor's text into the grid only; nothing reaches the database until a
    // save.
    QCOMPARE(ui::teacherGrid(w)->TextMatrix(row, W::kColTeacher), name);
}

// A question's answer from its letter: Y, N or C.
Answer answerOf(const QString &letter)
{
    // Any letter other than Y or N gives Cancel, an empty one included; the test rows pass only Y,
    // N or C.
    return letter == u"Y" ? Answer::Yes : letter == u"N" ? Answer::No : Answer::Cancel;
}

} // namespace

class TestSubjectSetup : public QObject {
    Q_OBJECT

private slots:
    void opensSignedOut();
    void opensSignedIn();
    // Each _data function feeds rows to the slot of the same name, which reads its columns back
    // through QFETCH.
    void ticksReflectStoredRows_data();
    void ticksReflectStoredRows();
    void gradeGroupListsAllItsClasses();
    void gradeGroupWithoutClasses();
    void ticksRebuildTheGridInListOrder();
    void tickKeepsTheNameOpenInTheEditor();
    void addSubject_data();
    void addSubject();
    void saveAndReopenRoundTrips();
    void saveWithoutRowsRefuses();
    void gradeGroupSaveKeepsEachRowsClass();
    void namesWithApostrophes();
    void copyAndPaste_data();
    void copyAndPaste();
    void pasteWithoutSubjectsSaysSo_data();
    void pasteWithoutSubjectsSaysSo();
    void pasteWithoutACommonSubjectSaysSo();
    void foreignClipboardChangesNothing_data();
    void foreignClipboardChangesNothing();
    void editorInTheTeacherColumn();
    void noGradeGroup();
    void closingWithUnsavedChangesAsks_data();
    void closingWithUnsavedChangesAsks();
    void otherChoiceWithUnsavedChangesAsks_data();
    void otherChoiceWithUnsavedChangesAsks();
    void looksRight();
};

void TestSubjectSetup::opensSignedOut()
{
    School s;
    WindowHarness h(s.school, signedIn(false));
    // This responder collects every message shown since the harness was made, so an empty list
    // proves that opening showed none.
    ScriptedResponder &responder = h.responder;
    W *w = openFromMenu(h);
    QVERIFY(w);
    QVERIFY(responder.shown().isEmpty());
    QCOMPARE(w->objectName(), QStringLiteral("学科设置"));
    QCOMPARE(w->windowTitle(), QStringLiteral("学科及任课教师设置"));
    QCOMPARE(ui::signInButton(w)->text(), QStringLiteral("管理员登陆(&K)"));
    QCOMPARE(ui::addSubjectButton(w)->text(), QStringLiteral("加入学科"));
    QCOMPARE(ui::saveButton(w)->text(), QStringLiteral("保 存(&S)"));
    QCOMPARE(ui::closeButton(w)->text(), QStringLiteral("关 闭(&C)"));
    QCOMPARE(ui::copyTeacherButton(w)->text(), QStringLiteral("复制教师名"));
    QCOMPARE(ui::pasteTeacherButton(w)->text(), QStringLiteral("粘贴教师名"));
    QCOMPARE(ui::gridHeading(w)->text(), QStringLiteral("已存在的任课教师"));
    QCOMPARE(ui::titleLabel(w)->text(), QStringLiteral("学科与任课教师设置"));
    QCOMPARE(ui::classCaption(w)->text(), QStringLiteral("选择班级"));
    QCOMPARE(ui::subjectCountCaption(w)->text(), QStringLiteral("(共有　　　学科)"));
    QCOMPARE(ui::subjectCountLabel(w)->text(), QStringLiteral("0"));
    QCOMPARE(ui::gradeGroupCombo(w)->placeholderText(), QStringLiteral("选年级组"));
    QCOMPARE(ui::gradeGroupCombo(w)->count(), 2);
    // Before any grade group is read, the list holds only the fixed subjects; 劳动 is the last of
    // them at index 16.
    QCOMPARE(ui::subjectList(w)->count(), 17);
    QCOMPARE(ui::subjectList(w)->item(16)->text(), QStringLiteral("劳动"));
    QVERIFY(ticked(ui::subjectList(w)).isEmpty());
    // One row means only the header, which holds the column captions such as 任课教师名 in column 4.
    QCOMPARE(ui::teacherGrid(w)->Rows(), 1);
    QCOMPARE(ui::teacherGrid(w)->TextMatrix(0, 4), QStringLiteral("任课教师名"));
    // The password column is kept in the grid at zero width: it is carried through a save but is
    // never shown.
    QCOMPARE(ui::teacherGrid(w)->ColWidth(W::kColPassword), 0);
    // The paste button is also off because nothing has been copied yet; it stays off after sign-in
    // until a copy is made.
    for (QWidget *c : QList<QWidget *>{ui::teacherFrame(w), ui::subjectList(w), ui::addSubjectButton(w), ui::saveButton(w), ui::pasteTeacherButton(w)})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));

    // Without the sign-in the assignments can still be looked at.
    chooseClass(w, QStringLiteral("三班"));
    QCOMPARE(column(w, W::kColSubject), (QStringList{"语文", "数学"}));

    // The handler is set up before the click, because the click opens the sign-in dialog modally
    // and returns only once the dialog is closed.
    whenModal([](QWidget *w) {
        auto *d = qobject_cast<SignInDialog *>(w);
        QVERIFY(d);
        sign_in::passwordBox(d)->setText(QStringLiteral("adm"));
        sign_in::okButton(d)->click();
    });
    ui::signInButton(w)->click();
    QCOMPARE(ui::signInButton(w)->text(), QStringLiteral("管理员退出登陆(&K)"));
    for (QWidget *c : QList<QWidget *>{ui::teacherFrame(w), ui::subjectList(w), ui::addSubjectButton(w), ui::saveButton(w)})
        QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
    // A second click on the same button signs out, and the editing controls go off again.
    ui::signInButton(w)->click();
    QCOMPARE(ui::signInButton(w)->text(), QStringLiteral("管理员 登陆(&K)"));
    for (QWidget *c : QList<QWidget *>{ui::teacherFrame(w), ui::subjectList(w), ui::addSubjectButton(w), ui::saveButton(w)})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
}

void TestSubjectSetup::opensSignedIn()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    W *w = openFromMenu(h);
    QCOMPARE(ui::signInButton(w)->text(), QStringLiteral("管理员退出登陆(&K)"));
    QVERIFY(ui::teacherFrame(w)->isEnabled());
    QVERIFY(ui::subjectList(w)->isEnabled());
    QVERIFY(ui::saveButton(w)->isEnabled());
    // The button turns on only once a class is chosen, since an added subject is ticked for the
    // class shown.
    QVERIFY(!ui::addSubjectButton(w)->isEnabled());   // until a class is chosen
    chooseClass(w, QStringLiteral("三班"));
    QVERIFY(ui::addSubjectButton(w)->isEnabled());
}

// The heading is made of 初一, the class, the kind in brackets when one is stored, 任课教师, then 班主任
// followed by the head teacher; 二班 has no head teacher, so nothing follows 班主任.
void TestSubjectSetup::ticksReflectStoredRows_data()
{
    QTest::addColumn<QString>("klass");
    QTest::addColumn<QStringList>("subjects");
    QTest::addColumn<QStringList>("teachers");
    QTest::addColumn<QStringList>("passwords");
    QTest::addColumn<QString>("heading");
    QTest::newRow("三班") << QStringLiteral("三班") << QStringList{"语文", "数学"} << QStringList{"张老师", "李老师"}
                        << QStringList{"z1", "l2"} << QStringLiteral("初一三班任课教师 班主任李华");
    QTest::newRow("一班 with 书法") << QStringLiteral("一班") << QStringList{"语文", "数学", "英语", "书法"}
                                 << QStringList{"赵老师", "钱老师", "孙老师", "周老师"}
                                 << QStringList{"a1", "a2", "a3", "a4"}
                                 << QStringLiteral("初一一班(实验班)任课教师 班主任王明");
    QTest::newRow("二班 without") << QStringLiteral("二班") << QStringList{} << QStringList{} << QStringList{}
                                << QStringLiteral("初一二班任课教师 班主任");
}

void TestSubjectSetup::ticksReflectStoredRows()
{
    QFETCH(QString, klass);
    QFETCH(QStringList, subjects);
    QFETCH(QStringList, teachers);
    QFETCH(QStringList, passwords);
    QFETCH(QString, heading);
    School s;
    WindowHarness h(s.school, signedIn(true));
    W *w = openFromMenu(h);
    chooseClass(w, QStringLiteral("一班"));   // another class first: its ticks go
    chooseClass(w, klass);
    QCOMPARE(column(w, W::kColSubject), subjects);
    QCOMPARE(column(w, W::kColTeacher), teachers);
    QCOMPARE(column(w, W::kColPassword), passwords);
    QCOMPARE(column(w, W::kColClass), QStringList(subjects.size(), klass));
    QCOMPARE(column(w, W::kColGradeGroup), QStringList(subjects.size(), kGrade));
    // The number column counts rows from 1, so two subjects give "1" and "2".
    QStringList numbers;
    for (int i = 1; i <= subjects.size(); ++i)
        numbers << QString::number(i);
    QCOMPARE(column(w, W::kColNumber), numbers);
    // Ticks are expected in the list's order, while the grid keeps the stored rows' id order; for
    // these classes the two orders agree.
    QStringList inListOrder;
    for (int i = 0; i < ui::subjectList(w)->count(); ++i) {
        if (subjects.contains(ui::subjectList(w)->item(i)->text()))
            inListOrder << ui::subjectList(w)->item(i)->text();
    }
    QCOMPARE(ticked(ui::subjectList(w)), inListOrder);
    // The count label shows the number of grid rows, zero for 二班.
    QCOMPARE(ui::subjectCountLabel(w)->text(), QString::number(subjects.size()));
    QCOMPARE(ui::gridHeading(w)->text(), heading);
    // 书法 came from the data of 一班 and stays in the list, ticked only there.
    QCOMPARE(ui::subjectList(w)->count(), 18);
    QCOMPARE(ui::subjectList(w)->item(17)->text(), QStringLiteral("书法"));
}

void TestSubjectSetup::gradeGroupListsAllItsClasses()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    W *w = openFromMenu(h);
    choose(ui::gradeGroupCombo(w), kGrade);
    // Choosing a grade group alone lists its three classes but selects none, and the grid then
    // shows every row of the group.
    QCOMPARE(ui::classCombo(w)->count(), 3);
    QCOMPARE(ui::classCombo(w)->currentText(), QString());
    QCOMPARE(ui::gridHeading(w)->text(), QStringLiteral("初一年级组全部任课教师"));
    QCOMPARE(column(w, W::kColClass), (QStringList{"一班", "一班", "三班", "一班", "三班", "一班"}));
    QCOMPARE(column(w, W::kColSubject), (QStringList{"语文", "数学", "语文", "英语", "数学", "书法"}));
    QCOMPARE(ui::subjectCountLabel(w)->text(), QStringLiteral("6"));
    // Ticks before a class is chosen change nothing in the grid.
    tick(ui::subjectList(w), QStringLiteral("物理"));
    tick(ui::subjectList(w), QStringLiteral("语文"), false);
    // Seven rows are the header plus the six stored rows, unchanged by ticks made while no class
    // is chosen.
    QCOMPARE(ui::teacherGrid(w)->Rows(), 7);
    QCOMPARE(ui::subjectCountLabel(w)->text(), QStringLiteral("6"));
}

void TestSubjectSetup::gradeGroupWithoutClasses()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    W *w = openFromMenu(h);
    // The notice is read from this responder, which is made just before the grade-group choice
    // that raises it.
    ScriptedResponder responder;
    choose(ui::gradeGroupCombo(w), QStringLiteral("初二年级组"));
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("目前还没有班级，不能添加任课教师，请先进行班级设置。")});
    QCOMPARE(ui::classCombo(w)->count(), 0);
    // With no class to choose, the grid keeps only its header row.
    QCOMPARE(ui::teacherGrid(w)->Rows(), 1);
}

void TestSubjectSetup::ticksRebuildTheGridInListOrder()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    W *w = openFromMenu(h);
    chooseClass(w, QStringLiteral("三班"));
    // 物理 comes after 语文 and 数学 in the list, so its new row goes last, with an empty teacher and
    // password and the next number, 3.
    tick(ui::subjectList(w), QStringLiteral("物理"));
    QCOMPARE(column(w, W::kColSubject), (QStringList{"语文", "数学", "物理"}));
    QCOMPARE(column(w, W::kColTeacher), (QStringList{"张老师", "李老师", ""}));
    QCOMPARE(column(w, W::kColPassword), (QStringList{"z1", "l2", ""}));
    QCOMPARE(column(w, W::kColNumber), (QStringList{"1", "2", "3"}));
    QCOMPARE(column(w, W::kColClass), (QStringList{"三班", "三班", "三班"}));
    QCOMPARE(ui::subjectCountLabel(w)->text(), QStringLiteral("3"));
    // Unticking drops the row together with its teacher, and the numbers close up.
    tick(ui::subjectList(w), QStringLiteral("数学"), false);
    QCOMPARE(column(w, W::kColSubject), (QStringList{"语文", "物理"}));
    QCOMPARE(column(w, W::kColTeacher), (QStringList{"张老师", ""}));
    QCOMPARE(ui::subjectCountLabel(w)->text(), QStringLiteral("2"));
    // Ticked again, 数学 comes back empty.
    tick(ui::subjectList(w), QStringLiteral("数学"));
    QCOMPARE(column(w, W::kColSubject), (QStringList{"语文", "数学", "物理"}));
    QCOMPARE(column(w, W::kColTeacher), (QStringList{"张老师", "", ""}));
}

// A name typed but not yet committed when a subject is ticked stays on its row,
// and the save stores it.
void TestSubjectSetup::tickKeepsTheNameOpenInTheEditor()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    W *w = openFromMenu(h);
    chooseClass(w, QStringLiteral("三班"));
    // Row 2 is 数学. The name typed next is left open in the editor and not committed before the
    // tick.
    clickCell(ui::teacherGrid(w), 2, W::kColTeacher);
    QVERIFY(ui::cellEditorBox(w)->isVisible());
    ui::cellEditorBox(w)->selectAll();
    typeKeys(ui::cellEditorBox(w), QStringLiteral("周老师"));
    tick(ui::subjectList(w), QStringLiteral("化学"));
    QCOMPARE(column(w, W::kColSubject), (QStringList{"语文", "数学", "化学"}));
    QCOMPARE(column(w, W::kColTeacher), (QStringList{"张老师", "周老师", ""}));
    QVERIFY(w->hasUnsavedChanges());
    ScriptedResponder responder;
    ui::saveButton(w)->click();
    // The 数学 row keeps its password after the teacher change, and the new 化学 row is stored with
    // neither a teacher nor a password.
    QCOMPARE(s.stored(QStringLiteral("三班")), (QStringList{"语文 张老师 z1", "数学 周老师 l2", "化学  "}));
}

// The text is trimmed before it is looked up. A new subject is appended to the list and ticked; a
// subject already listed is ticked where it stands; a ticked one or blanks alone change nothing.
void TestSubjectSetup::addSubject_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("items");
    QTest::addColumn<QStringList>("subjects");
    // The grade group's assignments put 书法 into the list: 18 items before the click.
    QTest::newRow("new subject") << QStringLiteral("  篆刻 ") << 19 << QStringList{"语文", "数学", "篆刻"};
    QTest::newRow("found in the data, unticked") << QStringLiteral("书法") << 18
                                                 << QStringList{"语文", "数学", "书法"};
    QTest::newRow("fixed, unticked") << QStringLiteral("物理") << 18 << QStringList{"语文", "数学", "物理"};
    QTest::newRow("fixed, ticked") << QStringLiteral("数学") << 18 << QStringList{"语文", "数学"};
    QTest::newRow("blanks only") << QStringLiteral("   ") << 18 << QStringList{"语文", "数学"};
}

void TestSubjectSetup::addSubject()
{
    QFETCH(QString, text);
    QFETCH(int, items);
    QFETCH(QStringList, subjects);
    School s;
    WindowHarness h(s.school, signedIn(true));
    W *w = openFromMenu(h);
    chooseClass(w, QStringLiteral("三班"));
    // 18 items after the class is chosen: the 17 fixed subjects and 书法, read from the group's
    // rows.
    QCOMPARE(ui::subjectList(w)->count(), 18);
    ui::newSubjectBox(w)->setText(text);
    ui::addSubjectButton(w)->click();
    QCOMPARE(ui::subjectList(w)->count(), items);
    QCOMPARE(column(w, W::kColSubject), subjects);
    QCOMPARE(ticked(ui::subjectList(w)), subjects);
    // Adding a subject appends a row but leaves the teachers already in the grid where they were.
    QCOMPARE(column(w, W::kColTeacher).mid(0, 2), (QStringList{"张老师", "李老师"}));
    // The box keeps its text after the click, which is why a second click can repeat the same add.
    QCOMPARE(ui::newSubjectBox(w)->text(), text);
    ui::addSubjectButton(w)->click();   // a second time adds no twin
    QCOMPARE(ui::subjectList(w)->count(), items);
    QCOMPARE(column(w, W::kColSubject), subjects);
}

void TestSubjectSetup::saveAndReopenRoundTrips()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    W *w = openFromMenu(h);
    chooseClass(w, QStringLiteral("三班"));
    tick(ui::subjectList(w), QStringLiteral("物理"));
    tick(ui::subjectList(w), QStringLiteral("数学"), false);
    // Row 2 is the new 物理 row, once 数学 has been unticked; both names hold an apostrophe to show
    // the save stores them as typed.
    typeTeacher(w, 2, QStringLiteral("O'Neil"));
    typeTeacher(w, 1, QStringLiteral("王'五"));
    ScriptedResponder responder;
    ui::saveButton(w)->click();
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("您设置的初一年级组三班的所有任课教师,已经保存完毕。")});
    QCOMPARE(s.stored(QStringLiteral("三班")), (QStringList{"语文 王'五 z1", "物理 O'Neil "}));
    // Reading the 语文 row by the id it was first stored under shows that the save updated that row
    // in place rather than deleting it and inserting a new one.
    QCOMPARE(s.school.value(QStringLiteral(R"(select "名称" from "教导处" where "id"=?)"),
                            {s.ids.value(QStringLiteral("三班语文"))})
                 .toString(),
             QStringLiteral("王'五"));
    // A class save touches only that class: 一班's four rows are all still there.
    QCOMPARE(s.stored(QStringLiteral("一班")).size(), 4);
    s.school.closeDb();

    ui::closeButton(w)->click();
    // QTRY_VERIFY waits because the window may close only once the event loop has run.
    QTRY_VERIFY(!h.isOpen(kSubjectSetupWindow));
    w = openFromMenu(h);
    QVERIFY(w);
    chooseClass(w, QStringLiteral("三班"));
    QCOMPARE(ticked(ui::subjectList(w)), (QStringList{"语文", "物理"}));
    QCOMPARE(column(w, W::kColSubject), (QStringList{"语文", "物理"}));
    QCOMPARE(column(w, W::kColTeacher), (QStringList{"王'五", "O'Neil"}));
}

void TestSubjectSetup::saveWithoutRowsRefuses()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    W *w = openFromMenu(h);
    chooseClass(w, QStringLiteral("三班"));
    tick(ui::subjectList(w), QStringLiteral("语文"), false);
    tick(ui::subjectList(w), QStringLiteral("数学"), false);
    ScriptedResponder responder;
    ui::saveButton(w)->click();
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("没有任何学科,无法保存。")});
    // The refused save leaves 三班's two stored rows as they were.
    QCOMPARE(s.stored(QStringLiteral("三班")).size(), 2);
}

void TestSubjectSetup::gradeGroupSaveKeepsEachRowsClass()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    W *w = openFromMenu(h);
    choose(ui::gradeGroupCombo(w), kGrade);
    // In the grade-group grid, rows follow id order: row 3 is 三班's 语文 and row 6 is 一班's 书法.
    typeTeacher(w, 3, QStringLiteral("新老师"));   // 三班 语文
    typeTeacher(w, 6, QStringLiteral("吴老师"));   // 一班 书法
    ScriptedResponder responder;
    ui::saveButton(w)->click();
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("您设置的初一年级组的所有任课教师,已经保存完毕。")});
    QCOMPARE(s.stored(QStringLiteral("三班")), (QStringList{"语文 新老师 z1", "数学 李老师 l2"}));
    QCOMPARE(s.stored(QStringLiteral("一班")),
             (QStringList{"语文 赵老师 a1", "数学 钱老师 a2", "英语 孙老师 a3", "书法 吴老师 a4"}));
    // Still six 任课 rows: the group save updated the rows in place and added none.
    QCOMPARE(s.school.count(QStringLiteral(R"(select count(*) from "教导处" where "类别"='任课')")), 6);
}

void TestSubjectSetup::namesWithApostrophes()
{
    TestSchool school;
    const QString grade = QStringLiteral("初一'年级组");
    const QString klass = QStringLiteral("三'班");
    school.addGradeGroup(grade);
    // The grade group, the class and the head teacher all hold an apostrophe, so every query and
    // heading built from them has to carry the character as it is.
    school.addClass(grade, klass, QStringLiteral("O'Hara"));
    school.addTeaching(grade, klass, QStringLiteral("语文"), QStringLiteral("D'Arcy"), QStringLiteral("p"));
    school.closeDb();
    WindowHarness h(school, signedIn(true));
    W *w = openFromMenu(h);
    chooseClass(w, klass, grade);
    QCOMPARE(column(w, W::kColTeacher), QStringList{"D'Arcy"});
    QCOMPARE(ui::gridHeading(w)->text(), QStringLiteral("初一三'班任课教师 班主任O'Hara"));
    tick(ui::subjectList(w), QStringLiteral("数学"));
    typeTeacher(w, 2, QStringLiteral("L'Estrange"));
    ScriptedResponder responder;
    ui::saveButton(w)->click();
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("您设置的初一'年级组三'班的所有任课教师,已经保存完毕。")});
    QSqlQuery q = school.db().query(
        QStringLiteral(R"(select "其次","名称","密码" from "教导处" where "对应内容"=? and "其它"=? and "类别"='任课' order by "id")"),
        {grade, klass});
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + q.value(1).toString() + q.value(2).toString();
    // The new 数学 row has no password, so its joined text ends right after the teacher's name.
    QCOMPARE(rows, (QStringList{"语文D'Arcyp", "数学L'Estrange"}));
}

// Pasting matches names to subjects, not to rows. The question is asked only when the target grid
// already holds a teacher name. In the rows with no question, the answer column goes unused.
void TestSubjectSetup::copyAndPaste_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("fromTicks");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("toTicks");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QStringList>("teachers");
    QTest::newRow("four names into two rows")
        << QStringLiteral("一班") << QStringList{} << QStringLiteral("三班") << QStringList{} << true << true
        << QStringList{"赵老师", "钱老师"};
    QTest::newRow("answered No") << QStringLiteral("一班") << QStringList{} << QStringLiteral("三班")
                                 << QStringList{} << false << true << QStringList{"张老师", "李老师"};
    QTest::newRow("two names into four rows")
        << QStringLiteral("三班") << QStringList{} << QStringLiteral("一班") << QStringList{} << true << true
        << QStringList{"张老师", "李老师", "孙老师", "周老师"};
    QTest::newRow("an empty name empties the row")
        << QStringLiteral("二班") << QStringList{"语文"} << QStringLiteral("三班") << QStringList{} << true << true
        << QStringList{"", "李老师"};
    QTest::newRow("no teacher yet: nothing asked")
        << QStringLiteral("三班") << QStringList{} << QStringLiteral("二班") << QStringList{"语文", "数学", "物理"}
        << false << false << QStringList{"张老师", "李老师", ""};
    // By subject, not by row: 英语 is 一班's third row and 二班's first.
    QTest::newRow("a subject in another row")
        << QStringLiteral("一班") << QStringList{} << QStringLiteral("二班") << QStringList{"英语"} << false << false
        << QStringList{"孙老师"};
    QTest::newRow("a subject the copy lacks keeps its teacher")
        << QStringLiteral("二班") << QStringList{"数学"} << QStringLiteral("三班") << QStringList{} << true << true
        << QStringList{"张老师", ""};
}

void TestSubjectSetup::copyAndPaste()
{
    QFETCH(QString, from);
    QFETCH(QStringList, fromTicks);
    QFETCH(QString, to);
    QFETCH(QStringList, toTicks);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(QStringList, teachers);
    School s;
    WindowHarness h(s.school, signedIn(true));
    W *w = openFromMenu(h);
    chooseClass(w, from);
    for (const QString &t : fromTicks)
        tick(ui::subjectList(w), t);
    // With a subject ticked for 二班, the copy holds that subject's empty teacher name.
    const QStringList copied = column(w, W::kColTeacher);
    QVERIFY(!ui::pasteTeacherButton(w)->isEnabled());
    ui::copyTeacherButton(w)->click();
    QVERIFY(ui::pasteTeacherButton(w)->isEnabled());
    // Each name is preceded by "#*#", so a single empty name copies as "#*#" alone.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("#*#") + copied.join(QStringLiteral("#*#")));

    if (!fromTicks.isEmpty())
        h.responder.answer(Answer::No);   // the ticks were for the copy only: not saved
    // Ticks made for the copy leave unsaved changes, so the class change asks whether to save
    // them, and the answer has to be queued before the choice is made.
    choose(ui::classCombo(w), to);
    for (const QString &t : toTicks)
        tick(ui::subjectList(w), t);
    // The passwords are read before the paste, to show afterwards that the paste left them alone.
    const QStringList passwords = column(w, W::kColPassword);
    ScriptedResponder responder;
    responder.answer(answer);
    ui::pasteTeacherButton(w)->click();
    if (asked) {
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("你真的要把所有任课教师姓名都更换为复制内容吗？")});
        QVERIFY(responder.last().isQuestion);
        QCOMPARE(responder.last().title, QStringLiteral("提示……"));
    } else {
        QVERIFY(responder.shown().isEmpty());
    }
    QCOMPARE(column(w, W::kColTeacher), teachers);
    QCOMPARE(column(w, W::kColPassword), passwords);   // passwords are not pasted

    // A save stores the teachers the paste put in the grid.
    ui::saveButton(w)->click();
    QStringList storedTeachers;
    for (const QString &row : s.stored(to))
        storedTeachers << row.section(u' ', 1, 1);
    QCOMPARE(storedTeachers, teachers);
}

void TestSubjectSetup::pasteWithoutSubjectsSaysSo_data()
{
    QTest::addColumn<QString>("grade");
    QTest::addColumn<QString>("klass");   // empty: none chosen
    QTest::addColumn<QString>("notice");
    QTest::newRow("a class without subjects")
        << kGrade << QStringLiteral("二班")
        << QStringLiteral("本班还没有学科：请先在右面的学科列表中勾选本班的学科，再粘贴教师名。");
    QTest::newRow("a grade group without classes")
        << QStringLiteral("初二年级组") << QString()
        << QStringLiteral("请先选择班级，在右面的学科列表中勾选本班的学科，再粘贴教师名。");
}

// Pasted into a grid without rows, the names would go nowhere: the window says what to do first.
void TestSubjectSetup::pasteWithoutSubjectsSaysSo()
{
    QFETCH(QString, grade);
    QFETCH(QString, klass);
    QFETCH(QString, notice);
    School s;
    WindowHarness h(s.school, signedIn(true));
    W *w = openFromMenu(h);
    // 一班's four names are copied, then the grid is emptied by moving to a class or grade group
    // with no rows.
    chooseClass(w, QStringLiteral("一班"));
    ui::copyTeacherButton(w)->click();
    choose(ui::gradeGroupCombo(w), grade);
    if (!klass.isEmpty())
        choose(ui::classCombo(w), klass);
    QCOMPARE(ui::teacherGrid(w)->Rows(), 1);
    ScriptedResponder responder;
    ui::pasteTeacherButton(w)->click();
    QCOMPARE(responder.texts(), QStringList{notice});
    // The notice is plain information, not a question, and the grid stays at its header row.
    QVERIFY(!responder.last().isQuestion);
    QCOMPARE(ui::teacherGrid(w)->Rows(), 1);
}

// The copy holds none of the class's subjects: nothing is pasted, and the window says so.
void TestSubjectSetup::pasteWithoutACommonSubjectSaysSo()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    W *w = openFromMenu(h);
    // The copy holds 三班's 语文 and 数学; 二班 then gets only 物理, which the copy lacks.
    chooseClass(w, QStringLiteral("三班"));
    ui::copyTeacherButton(w)->click();
    choose(ui::classCombo(w), QStringLiteral("二班"));
    tick(ui::subjectList(w), QStringLiteral("物理"));
    typeTeacher(w, 1, QStringLiteral("吴老师"));
    ScriptedResponder responder;
    ui::pasteTeacherButton(w)->click();
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("复制的教师名中没有本班的学科，没有粘贴。")});
    QVERIFY(!responder.last().isQuestion);
    // The name typed before the paste is kept, since the paste put nothing in.
    QCOMPARE(column(w, W::kColTeacher), QStringList{"吴老师"});
}

// Any text other than the window's own copy is left alone, even text in the same "#*#" shape.
void TestSubjectSetup::foreignClipboardChangesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("separated like a copy") << QStringLiteral("#*#甲#*#乙");
    QTest::newRow("plain text") << QStringLiteral("张三");
    QTest::newRow("empty") << QString();
}

void TestSubjectSetup::foreignClipboardChangesNothing()
{
    QFETCH(QString, text);
    School s;
    WindowHarness h(s.school, signedIn(true));
    W *w = openFromMenu(h);
    chooseClass(w, QStringLiteral("一班"));
    ui::copyTeacherButton(w)->click();
    choose(ui::classCombo(w), QStringLiteral("三班"));
    // Replacing the clipboard after the copy makes the paste do nothing and show nothing, even
    // though the paste button is on.
    QApplication::clipboard()->setText(text);   // another program's text since the copy
    ScriptedResponder responder;
    ui::pasteTeacherButton(w)->click();
    QVERIFY(responder.shown().isEmpty());
    QCOMPARE(column(w, W::kColTeacher), (QStringList{"张老师", "李老师"}));
}

void TestSubjectSetup::editorInTheTeacherColumn()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    W *w = openFromMenu(h);
    chooseClass(w, QStringLiteral("一班"));
    // Clicking any column before the teacher column must leave the editor hidden.
    for (int col = 0; col < W::kColTeacher; ++col) {
        clickCell(ui::teacherGrid(w), 2, col);
        QVERIFY2(ui::cellEditorBox(w)->isHidden(), qPrintable(QString::number(col)));
    }
    clickCell(ui::teacherGrid(w), 1, W::kColTeacher);
    QVERIFY(ui::cellEditorBox(w)->isVisible());
    // The editor opens holding the cell's current name, and a name typed next replaces it.
    QCOMPARE(ui::cellEditorBox(w)->text(), QStringLiteral("赵老师"));
    QTest::keyClick(ui::cellEditorBox(w), Qt::Key_Up);   // first row: stays
    QCOMPARE(w->cellEditor()->editRow(), 1);
    typeKeys(ui::cellEditorBox(w), QStringLiteral("甲"));   // replaces the selected name, not appended to it
    QTest::keyClick(ui::cellEditorBox(w), Qt::Key_Down);   // writes back and moves
    QCOMPARE(ui::teacherGrid(w)->TextMatrix(1, W::kColTeacher), QStringLiteral("甲"));
    // Down commits the text to the row it left and then loads the next row's name into the editor.
    QCOMPARE(w->cellEditor()->editRow(), 2);
    QCOMPARE(ui::cellEditorBox(w)->text(), QStringLiteral("钱老师"));
    QTest::keyClick(ui::cellEditorBox(w), Qt::Key_Down);
    QTest::keyClick(ui::cellEditorBox(w), Qt::Key_Down);
    QTest::keyClick(ui::cellEditorBox(w), Qt::Key_Down);   // last row: stays
    // 一班 has four data rows, so a Down on row 4 stays where it is.
    QCOMPARE(w->cellEditor()->editRow(), 4);
    QTest::keyClick(ui::cellEditorBox(w), Qt::Key_Left);   // no sideways move
    QCOMPARE(w->cellEditor()->editCol(), W::kColTeacher);
    QTest::keyClick(ui::cellEditorBox(w), Qt::Key_Return);
    QVERIFY(ui::cellEditorBox(w)->isHidden());
    // Return hides the editor and gives focus back to the grid.
    QVERIFY(ui::teacherGrid(w)->hasFocus());
    // Editing teacher names never changes the hidden password column.
    QCOMPARE(column(w, W::kColPassword), (QStringList{"a1", "a2", "a3", "a4"}));
    QCOMPARE(s.stored(QStringLiteral("一班")).first(), QStringLiteral("语文 赵老师 a1"));   // not before the save
}

void TestSubjectSetup::noGradeGroup()
{
    TestSchool school;
    WindowHarness h(school, signedIn(false));
    ScriptedResponder &responder = h.responder;
    W *w = openFromMenu(h);
    // A school with no grade group gets this notice as soon as the window opens, and the grade
    // combo stays empty.
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("目前还不能加入班级名称，请先进行年级组设置。")});
    QCOMPARE(ui::gradeGroupCombo(w)->count(), 0);
}

void TestSubjectSetup::closingWithUnsavedChangesAsks_data()
{
    QTest::addColumn<QString>("change");   // "teacher" 新老师 for 语文, "same" 张老师 again, "tick" 物理, "none left"
    QTest::addColumn<bool>("signOut");     // signed out elsewhere before closing
    QTest::addColumn<QString>("answer");   // Y, N or C; empty: no question
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("after");    // the message after the question
    const QStringList before{"语文 张老师 z1", "数学 李老师 l2"};
    // Yes saves and then shows the usual save message before the window closes; No closes without
    // saving; Cancel keeps the window open with the changes.
    QTest::newRow("typed teacher, Yes saves")
        << "teacher" << false << "Y" << true << QStringList{"语文 新老师 z1", "数学 李老师 l2"}
        << "您设置的初一年级组三班的所有任课教师,已经保存完毕。";
    QTest::newRow("ticked subject, No drops") << "tick" << false << "N" << true << before << QString();
    QTest::newRow("Cancel stays") << "teacher" << false << "C" << false << before << QString();
    QTest::newRow("Yes while signed out: stays")
        << "teacher" << true << "Y" << false << before << "请管理员先登陆,才能查看和修改。";
    QTest::newRow("Yes with no subject left: stays")
        << "none left" << false << "Y" << false << before << "没有任何学科,无法保存。";
    // Typing the name a cell already holds leaves nothing unsaved, so the window closes without
    // asking.
    QTest::newRow("the same name typed: nothing asked") << "same" << false << QString() << true << before << QString();
}

void TestSubjectSetup::closingWithUnsavedChangesAsks()
{
    QFETCH(QString, change);
    QFETCH(bool, signOut);
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    QFETCH(QStringList, stored);
    QFETCH(QString, after);
    School s;
    WindowHarness h(s.school, signedIn(true));
    W *w = openFromMenu(h);
    chooseClass(w, QStringLiteral("三班"));
    QVERIFY(!w->hasUnsavedChanges());
    if (change == QLatin1String("teacher")) {
        typeTeacher(w, 1, QStringLiteral("新老师"));
    } else if (change == QLatin1String("same")) {
        typeTeacher(w, 1, QStringLiteral("张老师"));
    } else if (change == QLatin1String("tick")) {
        tick(ui::subjectList(w), QStringLiteral("物理"));
    } else {
        tick(ui::subjectList(w), QStringLiteral("语文"), false);
        tick(ui::subjectList(w), QStringLiteral("数学"), false);
    }
    // The grid is read before the close, so a window that stays open can be checked for the same
    // names afterwards.
    const QStringList teachers = column(w, W::kColTeacher);
    // Signing out after the change shows that a Yes then cannot save: the window says why and
    // stays open.
    if (signOut)
        h.signOut();
    if (!answer.isEmpty())
        h.responder.answer(answerOf(answer));
    ui::closeButton(w)->click();

    QStringList texts;
    if (!answer.isEmpty())
        texts << QStringLiteral("请问?是否将初一年级组三班的任课教师保存为现在的设置？");
    if (!after.isEmpty())
        texts << after;
    QCOMPARE(h.responder.texts(), texts);
    if (!answer.isEmpty()) {
        // The close question offers Cancel as well as Yes and No.
        QVERIFY(h.responder.shown().first().hasCancel);
        QCOMPARE(h.responder.shown().first().title, QStringLiteral("提示……"));
    }
    QCOMPARE(s.stored(QStringLiteral("三班")), stored);
    if (closes) {
        QTRY_VERIFY(!h.isOpen(kSubjectSetupWindow));
        return;
    }
    // Letting pending events run gives any deferred close its chance before the window is checked
    // to still be open.
    QCoreApplication::processEvents();
    QVERIFY(h.isOpen(kSubjectSetupWindow));
    QCOMPARE(column(w, W::kColTeacher), teachers);   // the changes stay
    QVERIFY(w->hasUnsavedChanges());
}

void TestSubjectSetup::otherChoiceWithUnsavedChangesAsks_data()
{
    // Both kinds of choice raise the same question about the class that has changes.
    QTest::addColumn<bool>("gradeGroup");   // another grade group, else another class
    QTest::addColumn<QString>("answer");    // Y, N or C
    QTest::addColumn<QString>("stored");    // 三班's 语文 row afterwards
    QTest::newRow("another class, Cancel stays") << false << "C" << "语文 张老师 z1";
    QTest::newRow("another class, Yes saves") << false << "Y" << "语文 新老师 z1";
    QTest::newRow("another grade group, No drops") << true << "N" << "语文 张老师 z1";
    QTest::newRow("another grade group, Cancel stays") << true << "C" << "语文 张老师 z1";
}

void TestSubjectSetup::otherChoiceWithUnsavedChangesAsks()
{
    QFETCH(bool, gradeGroup);
    QFETCH(QString, answer);
    QFETCH(QString, stored);
    School s;
    WindowHarness h(s.school, signedIn(true));
    W *w = openFromMenu(h);
    chooseClass(w, QStringLiteral("三班"));
    typeTeacher(w, 1, QStringLiteral("新老师"));
    // The answer is queued before the choice, because the question comes while the combo changes.
    h.responder.answer(answerOf(answer));
    if (gradeGroup)
        choose(ui::gradeGroupCombo(w), QStringLiteral("初二年级组"));
    else
        choose(ui::classCombo(w), QStringLiteral("一班"));

    // Only the first message is checked; a Yes is followed by the save message as well.
    QCOMPARE(h.responder.texts().value(0), QStringLiteral("请问?是否将初一年级组三班的任课教师保存为现在的设置？"));
    QCOMPARE(s.stored(QStringLiteral("三班")).value(0), stored);
    if (answer == u"C") {
        // The changes stay, with the choices they belong to.
        QCOMPARE(ui::gradeGroupCombo(w)->currentText(), kGrade);
        QCOMPARE(ui::classCombo(w)->currentText(), QStringLiteral("三班"));
        QCOMPARE(column(w, W::kColTeacher), (QStringList{"新老师", "李老师"}));
        QVERIFY(w->hasUnsavedChanges());
        // A tick rebuilds the rows for those choices, not the one cancelled.
        auto *subjects = w->findChild<QListWidget *>(QStringLiteral("List1"));
        QVERIFY(subjects);
        tick(subjects, QStringLiteral("物理"));
        QCOMPARE(column(w, W::kColGradeGroup), (QStringList{kGrade, kGrade, kGrade}));
        QCOMPARE(column(w, W::kColClass), (QStringList{"三班", "三班", "三班"}));
        return;
    }
    // Yes and No both leave nothing unsaved; after No or Yes on a class change the grid shows 一班's
    // four stored teachers.
    QVERIFY(!w->hasUnsavedChanges());
    if (gradeGroup)
        QCOMPARE(ui::gradeGroupCombo(w)->currentText(), QStringLiteral("初二年级组"));
    else
        QCOMPARE(column(w, W::kColTeacher), (QStringList{"赵老师", "钱老师", "孙老师", "周老师"}));
}

void TestSubjectSetup::looksRight()
{
    School s;
    // The program's own font is set while this scope lives, so the sizes checked below are the
    // ones users see.
    ProgramFontScope programFont;
    WindowHarness h(s.school, signedIn(true));
    W *w = openFromMenu(h);
    QVERIFY(QTest::qWaitForWindowExposed(&h.main));
    chooseClass(w, QStringLiteral("一班"));
    // The editor is opened on a cell so that it shows in the saved shot.
    clickCell(ui::teacherGrid(w), 2, W::kColTeacher);
    // No button may be narrower than its size hint, which would clip its caption.
    for (auto *b : w->findChildren<QPushButton *>())
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
    for (auto *l : w->findChildren<QLabel *>()) {
        // A label that does not wrap needs at least its minimum width; a wrapping one needs the
        // height its text takes at its current width.
        if (!l->wordWrap())
            QVERIFY2(l->width() >= l->minimumSizeHint().width(), qPrintable(l->text()));
        else
            QVERIFY2(l->height() >= l->heightForWidth(l->width()), qPrintable(l->text()));
    }
    const QImage shot = w->parentWidget()->grab().toImage();
    QVERIFY(!shot.isNull());
    // The shot is saved under the name subject_setup.
    saveShot(shot, QStringLiteral("subject_setup"));
}

// QTEST_MAIN makes a full QApplication, which these window tests need, unlike the window-free
// placement test.
QTEST_MAIN(TestSubjectSetup)
#include "tst_subject_setup.moc"
