// 班级设置: ticks and grid from the stored classes, rebuilding the grid from
// the ticks, the cell editor, the save, and the unsaved-changes question.
#include "fixtures/controls/shell.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "organisation/class_setup_window.h"
#include "db/database.h"
#include "widgets/flex_grid.h"
#include "widgets/messages.h"
#include "kit/cell_editor.h"
#include "shell/sign_in_dialog.h"
#include "kit/window_names.h"

#include <QApplication>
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
using namespace Qt::StringLiterals;
namespace ui = tessaly::test::class_setup;

namespace {

// kFirst gets no classes in School, while kSecond gets three.
const QString kFirst = u"初一年级组"_s;
const QString kSecond = u"初二年级组"_s;

// A school with two grade groups; 初二年级组 has 三班 (stored first) and 一班,
// and a class outside the fixed list.
struct School {
    TestSchool school;
    // The row ids returned by addClass, so that stored rows can be found again after a save
    // reassigns grid order.
    int third = 0;
    int first = 0;
    School()
    {
        school.setAdminPassword(u"adm"_s);
        school.addGradeGroup(kFirst);
        school.addGradeGroup(kSecond);
        third = school.addClass(kSecond, u"三班"_s, u"王老师"_s, u"p3"_s, u"火箭班"_s);
        first = school.addClass(kSecond, u"一班"_s, u"李老师"_s, u"p1"_s);
        school.addClass(kSecond, u"特长班"_s, u"赵老师"_s, u"px"_s);
        // The fixture's connection is closed once seeding is done, before any harness opens the
        // window.
        school.closeDb();
    }
};

WindowHarness::Options signedIn(bool admin)
{
    // An empty sign-in name means nobody is signed in.
    return {.signedIn = admin ? WindowHarness::kAdmin : QString()};
}

// 班级设置 opened in a main window large enough to show it whole.
ClassSetupWindow *openWindow(WindowHarness &h)
{
    h.main.resize(1000, 700);
    return h.open<ClassSetupWindow>(kClassSetupWindow);
}

// The grid's data rows, one text per row: columns 0 to 4 joined by "|".
QStringList gridTexts(FlexGrid *grid)
{
    // Column 0 is the row number and column 4 the zero-width password column, so each text reads
    // as number|class|actual name|head teacher|password.
    return gridRows(grid, 0, 4);
}

// The 班级名 rows of a grade group, by id: 名称|其它|其次|密码.
QMap<int, QString> storedClasses(TestSchool &school, const QString &gradeGroup)
{
    // Keyed by id, so values() and last() follow ascending id; a row inserted by a save has the
    // highest id and comes last.
    QMap<int, QString> out;
    QSqlQuery q = school.db().query(
        uR"(select "id","名称","其它","其次","密码" from "教导处" where "类别"='班级名' and "对应内容"=?)"_s,
        {gradeGroup});
    while (q.next())
        out.insert(q.value(0).toInt(), QStringList{q.value(1).toString(), q.value(2).toString(),
                                                   q.value(3).toString(), q.value(4).toString()}
                                           .join(QLatin1Char('|')));
    return out;
}

// Types into the grid cell through the cell editor and returns the focus to the grid.
void typeInto(ClassSetupWindow *w, int row, int col, const QString &text)
{
    // A click on an editable cell opens the editor preloaded with that cell's text.
    clickCell(ui::classGrid(w), row, col);
    QVERIFY(w->cellEditor()->isOpen());
    QCOMPARE(ui::cellEditorBox(w)->text(), ui::classGrid(w)->TextMatrix(row, col));
    // Selecting everything first makes the committed text replace the cell instead of being
    // inserted into it.
    ui::cellEditorBox(w)->selectAll();
    // Chinese text comes from the input method as committed text.
    commitText(ui::cellEditorBox(w), text);
    QCOMPARE(ui::cellEditorBox(w)->text(), text);
    // Return writes the text back into the cell and closes the editor.
    QTest::keyClick(ui::cellEditorBox(w), Qt::Key_Return);
    QVERIFY(!w->cellEditor()->isOpen());
}

} // namespace

// QtTest runs these slots in declaration order. Each slot builds its own School and harness, so no
// state is carried between them.
class TestClassSetupWindow : public QObject {
    Q_OBJECT

private slots:
    void opensSignedOut();
    void opensInTheAdministratorsSignIn_data();
    void opensInTheAdministratorsSignIn();
    void signInThroughTheToggle();
    void noGradeGroup();
    void gridAndTicksFromStoredRows();
    void refusedReadIsReportedLikeARefusedSave();
    void ticksRebuildInListOrder();
    void rebuildKeepsCellsOfClassesThatStay();
    void saveAndReopenRoundTrips();
    void rowsKeepIdAndPasswordThroughARebuild();
    void saveWithoutClasses();
    void twoComputersEditOneClass_data();
    void twoComputersEditOneClass();
    void classAddedOrDeletedElsewhere_data();
    void classAddedOrDeletedElsewhere();
    void removingAClassWithTeachingAsks_data();
    void removingAClassWithTeachingAsks();
    void questionOnChoosingNamesTheOldGradeGroup_data();
    void questionOnChoosingNamesTheOldGradeGroup();
    void typedHeadTeacherIsAnUnsavedChange_data();
    void typedHeadTeacherIsAnUnsavedChange();
    void leavingWithoutChangesAsksNothing();
    void questionAfterSignOutDoesNotSave();
    void editorMovesOnlyUpAndDown();
    void looksRight();
};

void TestClassSetupWindow::opensSignedOut()
{
    School s;
    WindowHarness h(s.school, signedIn(false));
    ScriptedResponder &responder = h.responder;
    ClassSetupWindow *w = openWindow(h);
    QVERIFY(w);
    QCOMPARE(w->objectName(), u"班级设置"_s);
    QCOMPARE(w->windowTitle(), u"班级设置"_s);
    QVERIFY(responder.shown().isEmpty());
    // While signed out, the sign-in button carries the administrator label and the whole setup
    // frame is disabled.
    QCOMPARE(ui::signInButton(w)->text(), u"教导处管理员 登陆(&K)"_s);
    QVERIFY(!ui::setupFrame(w)->isEnabled());
    QCOMPARE(ui::setupFrame(w)->title(), u"进行班级设置"_s);
    QCOMPARE(ui::gradeGroupCombo(w)->count(), 2);
    QCOMPARE(ui::gradeGroupCombo(w)->currentIndex(), -1);
    QCOMPARE(ui::gradeGroupCombo(w)->placeholderText(), u"选年级组"_s);
    // The fixed list has 30 class names counted from 一班, so item 20 is 二十一班.
    QCOMPARE(ui::classList(w)->count(), 30);
    QCOMPARE(ui::classList(w)->item(20)->text(), u"二十一班"_s);
    QCOMPARE(ui::classCountLabel(w)->text(), u"0"_s);
    QCOMPARE(ui::saveButton(w)->text(), u"保存(&S)"_s);
    QCOMPARE(ui::closeButton(w)->text(), u"退出(&E)"_s);
    // Only the header row exists until a grade group is chosen.
    QCOMPARE(ui::classGrid(w)->Rows(), 1);
    QCOMPARE(ui::classGrid(w)->TextMatrix(0, 2), u"班 实 际 名"_s);
    // Column 4 holds the password and is kept at zero width.
    QCOMPARE(ui::classGrid(w)->ColWidth(4), 0);
}

void TestClassSetupWindow::opensInTheAdministratorsSignIn_data()
{
    QTest::addColumn<QString>("signedIn");
    QTest::addColumn<bool>("unlocked");
    QTest::newRow("administrator") << WindowHarness::kAdmin << true;
    QTest::newRow("a head teacher") << u"王老师"_s << false;
    QTest::newRow("nobody") << QString() << false;
}

// Only the administrator's own sign-in, made before the window opened, opens it signed in.
void TestClassSetupWindow::opensInTheAdministratorsSignIn()
{
    QFETCH(QString, signedIn);
    QFETCH(bool, unlocked);
    School s;
    WindowHarness h(s.school, {.signedIn = signedIn});
    ClassSetupWindow *w = openWindow(h);
    // Only kAdmin unlocks the frame; a head teacher's sign-in leaves it locked just like no
    // sign-in.
    QCOMPARE(ui::signInButton(w)->text(), unlocked ? u"管理员退出登陆(&K)"_s : u"教导处管理员 登陆(&K)"_s);
    QCOMPARE(ui::setupFrame(w)->isEnabled(), unlocked);
    // Opening the window never changes the session's sign-in.
    QCOMPARE(h.session().denglu, signedIn);
}

void TestClassSetupWindow::signInThroughTheToggle()
{
    School s;
    WindowHarness h(s.school, signedIn(false));
    ScriptedResponder &responder = h.responder;
    ClassSetupWindow *w = openWindow(h);
    // The click below opens a modal dialog that blocks, so the zero timer runs inside the dialog's
    // event loop and answers it with the password that School set.
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<SignInDialog *>(QApplication::activeModalWidget());
        QVERIFY(d);
        sign_in::passwordBox(d)->setText(u"adm"_s);
        sign_in::okButton(d)->click();
    });
    ui::signInButton(w)->click();
    QCOMPARE(ui::signInButton(w)->text(), u"管理员退出登陆(&K)"_s);
    QVERIFY(ui::setupFrame(w)->isEnabled());
    ui::signInButton(w)->click();
    // After signing out, the button reads 管理员 登陆(&K), not the opening 教导处管理员 label, and the
    // session's sign-in is cleared.
    QCOMPARE(ui::signInButton(w)->text(), u"管理员 登陆(&K)"_s);
    QVERIFY(!ui::setupFrame(w)->isEnabled());
    QCOMPARE(h.session().denglu, QString());
}

void TestClassSetupWindow::noGradeGroup()
{
    TestSchool school;
    WindowHarness h(school, signedIn(true));
    ScriptedResponder &responder = h.responder;
    ClassSetupWindow *w = openWindow(h);
    // With no grade group at all, the message appears on opening and the combo stays empty.
    QCOMPARE(responder.texts(), QStringList{u"目前还不能加入班级名称，请先进行年级组设置。"_s});
    QCOMPARE(ui::gradeGroupCombo(w)->count(), 0);
}

void TestClassSetupWindow::gridAndTicksFromStoredRows()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    ScriptedResponder &responder = h.responder;
    ClassSetupWindow *w = openWindow(h);
    QVERIFY(ui::setupFrame(w)->isEnabled());
    choose(ui::gradeGroupCombo(w), kSecond);
    // Stored order; the class outside the list is shown but neither ticked nor counted.
    QCOMPARE(gridTexts(ui::classGrid(w)), (QStringList{u"1|三班|火箭班|王老师|p3"_s, u"2|一班||李老师|p1"_s,
                                               u"3|特长班||赵老师|px"_s}));
    // Ticks follow the fixed list's order (一班 before 三班) even though the grid follows stored order
    // with 三班 first.
    QCOMPARE(ticked(ui::classList(w)), (QStringList{u"一班"_s, u"三班"_s}));
    QCOMPARE(ui::classCountLabel(w)->text(), u"2"_s);
    QCOMPARE(ui::gridHeading(w)->text(), u"初二年级组全部班级列表"_s);
    QVERIFY(!w->hasUnsavedChanges());

    // Another grade group without classes: empty grid, no tick, no message.
    choose(ui::gradeGroupCombo(w), kFirst);
    QCOMPARE(ui::classGrid(w)->Rows(), 1);
    // Switching to a grade group without classes clears the grid and every tick.
    QVERIFY(ticked(ui::classList(w)).isEmpty());
    QCOMPARE(ui::classCountLabel(w)->text(), u"0"_s);
    QVERIFY(responder.shown().isEmpty());
}

void TestClassSetupWindow::ticksRebuildInListOrder()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    ScriptedResponder &responder = h.responder;
    ClassSetupWindow *w = openWindow(h);
    // Ticks before a grade group is chosen rebuild nothing.
    tick(ui::classList(w), u"五班"_s, true);
    QCOMPARE(ui::classGrid(w)->Rows(), 1);
    QVERIFY(!w->hasUnsavedChanges());

    choose(ui::gradeGroupCombo(w), kFirst);
    tick(ui::classList(w), u"三班"_s, true);
    tick(ui::classList(w), u"一班"_s, true);
    // The ticks were made as 三班 then 一班, but the rebuilt grid is in list order and renumbers
    // column 0 from 1.
    QCOMPARE(gridTexts(ui::classGrid(w)), (QStringList{u"1|一班|||"_s, u"2|三班|||"_s}));
    QCOMPARE(ui::classCountLabel(w)->text(), u"2"_s);
    QVERIFY(w->hasUnsavedChanges());
}

void TestClassSetupWindow::rebuildKeepsCellsOfClassesThatStay()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    ScriptedResponder &responder = h.responder;
    ClassSetupWindow *w = openWindow(h);
    choose(ui::gradeGroupCombo(w), kSecond);
    // Any tick rebuilds the whole grid from the ticks, so 特长班, which has no tick, disappears here.
    tick(ui::classList(w), u"二班"_s, true);
    // List order now; the class outside the list is gone; 三班 keeps its cells.
    QCOMPARE(gridTexts(ui::classGrid(w)), (QStringList{u"1|一班||李老师|p1"_s, u"2|二班|||"_s, u"3|三班|火箭班|王老师|p3"_s}));
    QCOMPARE(ui::classCountLabel(w)->text(), u"3"_s);
    // Unticked and ticked again: back with empty cells and no password.
    tick(ui::classList(w), u"三班"_s, false);
    tick(ui::classList(w), u"三班"_s, true);
    // A class unticked and ticked again loses its stored cells, including its password.
    QCOMPARE(gridTexts(ui::classGrid(w)).last(), u"3|三班|||"_s);
}

void TestClassSetupWindow::saveAndReopenRoundTrips()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    ScriptedResponder &responder = h.responder;
    ClassSetupWindow *w = openWindow(h);
    choose(ui::gradeGroupCombo(w), kFirst);
    tick(ui::classList(w), u"二班"_s, true);
    tick(ui::classList(w), u"十班"_s, true);
    // Row 1 is 二班 and row 2 is 十班 because the grid follows list order; the apostrophes must reach
    // the database unchanged.
    typeInto(w, 1, 2, u"O'Brien班"_s);
    typeInto(w, 2, 3, u"张'老师"_s);
    ui::saveButton(w)->click();
    QCOMPARE(responder.texts(), QStringList{u"您设置的初一年级组所有班级,已经保存。"_s});
    QVERIFY(!w->hasUnsavedChanges());
    // Untyped fields and passwords of new classes are stored as empty strings.
    QCOMPARE(storedClasses(s.school, kFirst).values(), (QStringList{u"二班|O'Brien班||"_s, u"十班||张'老师|"_s}));

    ui::closeButton(w)->click();
    QTRY_VERIFY(!h.isOpen(kClassSetupWindow));
    // After a successful save, closing asks nothing, so only the save message was ever shown.
    QCOMPARE(responder.shown().size(), 1);   // nothing left to ask
    w = openWindow(h);
    choose(ui::gradeGroupCombo(w), kFirst);
    // Reopening in the same harness reads back exactly the saved texts and ticks.
    QCOMPARE(gridTexts(ui::classGrid(w)), (QStringList{u"1|二班|O'Brien班||"_s, u"2|十班||张'老师|"_s}));
    QCOMPARE(ticked(ui::classList(w)), (QStringList{u"二班"_s, u"十班"_s}));
}

void TestClassSetupWindow::rowsKeepIdAndPasswordThroughARebuild()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    ScriptedResponder &responder = h.responder;
    ClassSetupWindow *w = openWindow(h);
    choose(ui::gradeGroupCombo(w), kSecond);
    tick(ui::classList(w), u"五班"_s, true);
    typeInto(w, 2, 3, u"孙老师"_s);   // 三班 after the rebuild (一班, 三班, 五班)
    ui::saveButton(w)->click();
    QCOMPARE(responder.last().text, u"您设置的初二年级组所有班级,已经保存。"_s);
    const QMap<int, QString> stored = storedClasses(s.school, kSecond);
    // 一班 and 三班 keep their ids and passwords across the rebuild and save, so the save updates
    // these rows rather than recreating them.
    QCOMPARE(stored.value(s.first), u"一班||李老师|p1"_s);
    QCOMPARE(stored.value(s.third), u"三班|火箭班|孙老师|p3"_s);
    QCOMPARE(stored.size(), 3);   // 特长班, dropped at the rebuild, is gone
    // The new 五班 row has the highest id, so it is the map's last entry.
    QCOMPARE(stored.last(), u"五班|||"_s);
}

void TestClassSetupWindow::saveWithoutClasses()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    ScriptedResponder &responder = h.responder;
    ClassSetupWindow *w = openWindow(h);
    // Before any grade group is chosen, and for a grade group without classes.
    ui::saveButton(w)->click();
    // The same refusal is shown before a grade group is chosen and for one without classes;
    // responder.texts() accumulates, hence two entries at the second check.
    QCOMPARE(responder.texts(), QStringList{u"没有任何班级,无法保存。"_s});
    choose(ui::gradeGroupCombo(w), kFirst);
    ui::saveButton(w)->click();
    QCOMPARE(responder.texts(), QStringList(2, u"没有任何班级,无法保存。"_s));
}

void TestClassSetupWindow::twoComputersEditOneClass_data()
{
    // 其次 is the head-teacher field (grid column 3) and 其它 the actual-name field (column 2).
    QTest::addColumn<QString>("otherColumn");   // the field another computer saved after this one read
    QTest::addColumn<int>("myCol");             // the cell typed here
    QTest::addColumn<bool>("saved");
    // A different field changed on each side merges, and both changes are stored.
    QTest::newRow("other field: both kept") << u"其次"_s << 2 << true;
    QTest::newRow("same field: refused") << u"其次"_s << 3 << false;
    QTest::newRow("actual name on both") << u"其它"_s << 2 << false;
}

void TestClassSetupWindow::twoComputersEditOneClass()
{
    QFETCH(QString, otherColumn);
    QFETCH(int, myCol);
    QFETCH(bool, saved);
    School s;
    WindowHarness h(s.school, signedIn(true));
    ScriptedResponder &responder = h.responder;
    ClassSetupWindow *w = openWindow(h);
    choose(ui::gradeGroupCombo(w), kSecond);
    QCOMPARE(ui::classGrid(w)->TextMatrix(1, 1), u"三班"_s);
    // Simulates another computer's save to 三班 after this window read it.
    QVERIFY(s.school.db().exec(uR"(update "教导处" set "%1"='别处' where "id"=?)"_s.arg(otherColumn), {s.third}));
    typeInto(w, 1, myCol, u"我的"_s);
    ui::saveButton(w)->click();
    const QString stored = storedClasses(s.school, kSecond).value(s.third);
    // What a refused save must leave stored: the other computer's value with everything else as
    // first seeded.
    const QString other = otherColumn == u"其它"_s ? u"三班|别处|王老师|p3"_s : u"三班|火箭班|别处|p3"_s;
    if (saved) {
        QCOMPARE(responder.last().text, u"您设置的初二年级组所有班级,已经保存。"_s);
        QCOMPARE(stored, u"三班|我的|别处|p3"_s);
        return;
    }
    QVERIFY2(responder.last().text.contains(u"初二年级组的班级(三班)在您读出之后已被其他电脑修改"_s),
             qPrintable(responder.last().text));
    QCOMPARE(stored, other);
    // A refused save keeps the typed cell and the unsaved state, so the user loses nothing.
    QCOMPARE(ui::classGrid(w)->TextMatrix(1, myCol), u"我的"_s);
    QVERIFY(w->hasUnsavedChanges());
}

void TestClassSetupWindow::classAddedOrDeletedElsewhere_data()
{
    QTest::addColumn<QString>("otherSql");   // what another computer saved after this one read
    QTest::addColumn<QString>("named");
    // 五班 is added to 初二年级组 after this window read its classes.
    QTest::newRow("added there") << uR"(insert into "教导处" ("类别","名称","对应内容","其次") values ('班级名','五班','初二年级组','周老师'))"_s
                                 << u"五班"_s;
    QTest::newRow("deleted there") << uR"(delete from "教导处" where "类别"='班级名' and "名称"='一班')"_s << u"一班"_s;
}

void TestClassSetupWindow::classAddedOrDeletedElsewhere()
{
    QFETCH(QString, otherSql);
    QFETCH(QString, named);
    School s;
    WindowHarness h(s.school, signedIn(true));
    ClassSetupWindow *w = openWindow(h);
    choose(ui::gradeGroupCombo(w), kSecond);
    QVERIFY(s.school.db().exec(otherSql));
    // Taken after the other computer's change, so the comparison at the end shows that nothing at
    // all was written.
    const QMap<int, QString> before = storedClasses(s.school, kSecond);
    // The edit touches 三班's head teacher, a row the other change leaves alone; the whole save is
    // still refused.
    typeInto(w, 1, 3, u"我的"_s);
    ui::saveButton(w)->click();
    QVERIFY2(h.responder.last().text.contains(u"初二年级组的班级(%1)在您读出之后已被其他电脑修改"_s.arg(named)),
             qPrintable(h.responder.last().text));
    QCOMPARE(storedClasses(s.school, kSecond), before);
    QVERIFY(w->hasUnsavedChanges());
}

void TestClassSetupWindow::removingAClassWithTeachingAsks_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

void TestClassSetupWindow::removingAClassWithTeachingAsks()
{
    QFETCH(bool, answer);
    School s;
    // A teaching row for 三班, kept by id so its deletion can be checked.
    const int teaching = s.school.addTeaching(kSecond, u"三班"_s, u"语文"_s, u"王老师"_s, u"w"_s);
    s.school.closeDb();
    WindowHarness h(s.school, signedIn(true));
    ScriptedResponder &responder = h.responder;
    ClassSetupWindow *w = openWindow(h);
    choose(ui::gradeGroupCombo(w), kSecond);
    tick(ui::classList(w), u"三班"_s, false);
    responder.answer(answer);
    ui::saveButton(w)->click();
    QVERIFY(responder.shown().first().isQuestion);
    const QString q = responder.shown().first().text;
    // The question names the grade group with the class, and lists the class's teaching as class,
    // subject and teacher.
    QVERIFY2(q.contains(u"初二年级组三班"_s) && q.contains(u"三班 语文 王老师"_s), qPrintable(q));
    QCOMPARE(responder.shown().first().title, u"提示……"_s);
    const int teachingRows = s.school.count(uR"(select count(*) from "教导处" where "id"=?)"_s, {teaching});
    if (!answer) {
        // On No, nothing further is shown, the class and its teaching stay stored, and the window
        // keeps its changes.
        QCOMPARE(responder.shown().size(), 1);
        QVERIFY(w->hasUnsavedChanges());
        QVERIFY(storedClasses(s.school, kSecond).contains(s.third));
        QCOMPARE(teachingRows, 1);
        return;
    }
    QCOMPARE(responder.last().text, u"您设置的初二年级组所有班级,已经保存。"_s);
    QVERIFY(!storedClasses(s.school, kSecond).contains(s.third));
    // On Yes, the save removes the class row together with its teaching row.
    QCOMPARE(teachingRows, 0);
}

void TestClassSetupWindow::questionOnChoosingNamesTheOldGradeGroup_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("No drops the changes") << false;
    QTest::newRow("Yes saves them") << true;
}

void TestClassSetupWindow::questionOnChoosingNamesTheOldGradeGroup()
{
    QFETCH(bool, answer);
    School s;
    WindowHarness h(s.school, signedIn(true));
    ScriptedResponder &responder = h.responder;
    ClassSetupWindow *w = openWindow(h);
    choose(ui::gradeGroupCombo(w), kFirst);
    tick(ui::classList(w), u"三班"_s, true);
    tick(ui::classList(w), u"一班"_s, true);
    responder.answer(answer);
    choose(ui::gradeGroupCombo(w), kSecond);
    QVERIFY(responder.shown().first().isQuestion);
    // The question counts the ticked classes, here 2.
    QCOMPARE(responder.shown().first().text, u"请问?是否将初一年级组的班级保存为现在设置的2个班？"_s);
    QCOMPARE(responder.shown().first().title, u"提示……"_s);
    // Either way the chosen grade group is loaded afterwards.
    QCOMPARE(w->shownGradeGroup(), kSecond);
    // 4 rows are the header plus 初二年级组's three stored classes, 特长班 included, because the new group
    // is loaded fresh.
    QCOMPARE(ui::classGrid(w)->Rows(), 4);
    QVERIFY(!w->hasUnsavedChanges());
    // Yes writes both 初一年级组 classes; No discards them, leaving none stored.
    QCOMPARE(storedClasses(s.school, kFirst).size(), answer ? 2 : 0);
}

void TestClassSetupWindow::typedHeadTeacherIsAnUnsavedChange_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("answer");
    QTest::newRow("head teacher, Yes") << 3 << true;
    QTest::newRow("actual name, Yes") << 2 << true;
    QTest::newRow("head teacher, No") << 3 << false;
}

void TestClassSetupWindow::typedHeadTeacherIsAnUnsavedChange()
{
    QFETCH(int, col);
    QFETCH(bool, answer);
    School s;
    WindowHarness h(s.school, signedIn(true));
    ScriptedResponder &responder = h.responder;
    ClassSetupWindow *w = openWindow(h);
    choose(ui::gradeGroupCombo(w), kSecond);
    // Row 2 is 一班 in stored order.
    typeInto(w, 2, col, u"O'Neil"_s);
    QVERIFY(w->hasUnsavedChanges());
    responder.answer(answer);
    ui::closeButton(w)->click();
    QVERIFY(responder.shown().first().isQuestion);
    // The question names what changed, not the classes' count.
    QCOMPARE(responder.shown().first().text, u"请问?是否保存对初二年级组的班级(一班)所做的修改？"_s);
    QTRY_VERIFY(!h.isOpen(kClassSetupWindow));
    // Column 3 is stored as 其次 and column 2 as 其它; on No, the row keeps its seeded values.
    const QString expected = answer ? (col == 3 ? u"一班||O'Neil|p1"_s : u"一班|O'Neil|李老师|p1"_s)
                                    : u"一班||李老师|p1"_s;
    QCOMPARE(storedClasses(s.school, kSecond).value(s.first), expected);
}

void TestClassSetupWindow::leavingWithoutChangesAsksNothing()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    ScriptedResponder &responder = h.responder;
    ClassSetupWindow *w = openWindow(h);
    choose(ui::gradeGroupCombo(w), kSecond);
    // The same text typed again is no change.
    typeInto(w, 1, 3, u"王老师"_s);
    QVERIFY(!w->hasUnsavedChanges());
    // Nor is a class ticked and unticked again.
    choose(ui::gradeGroupCombo(w), kFirst);
    tick(ui::classList(w), u"五班"_s, true);
    QVERIFY(w->hasUnsavedChanges());
    tick(ui::classList(w), u"五班"_s, false);
    // Unticking restores the loaded set, which clears the unsaved state, so unsaved means
    // different from what was loaded.
    QVERIFY(!w->hasUnsavedChanges());
    ui::closeButton(w)->click();
    QVERIFY(responder.shown().isEmpty());
    QTRY_VERIFY(!h.isOpen(kClassSetupWindow));
}

void TestClassSetupWindow::questionAfterSignOutDoesNotSave()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    ScriptedResponder &responder = h.responder;
    ClassSetupWindow *w = openWindow(h);
    choose(ui::gradeGroupCombo(w), kSecond);
    // The tick rebuilds 初二年级组 to 一班, 三班 and 九班, dropping 特长班, hence 3 classes in the question
    // below.
    tick(ui::classList(w), u"九班"_s, true);
    ui::signInButton(w)->click();   // sign out
    QVERIFY(!ui::setupFrame(w)->isEnabled());
    const QMap<int, QString> before = storedClasses(s.school, kSecond);

    responder.answer(true);
    ui::closeButton(w)->click();
    // Yes is answered, but without a sign-in the save is refused with the sign-in message instead.
    QCOMPARE(responder.texts(), (QStringList{u"请问?是否将初二年级组的班级保存为现在设置的3个班？"_s,
                                             u"请管理员先登陆,才能查看和修改。"_s}));
    QCOMPARE(storedClasses(s.school, kSecond), before);
    // The window stays with the changes, so they can still be saved after a sign-in.
    QCoreApplication::processEvents();
    QVERIFY(h.isOpen(kClassSetupWindow));
    QVERIFY(w->isVisible());
    QVERIFY(w->hasUnsavedChanges());
    QCOMPARE(ui::classGrid(w)->Rows(), 4);

    // Closing the window asks the same; No lets it go.
    responder.clear();
    responder.answer(false);
    // Closing through the sub-window frame asks the same question, and No lets the close go ahead
    // without saving.
    QVERIFY(qobject_cast<QMdiSubWindow *>(w->parentWidget())->close());
    QCOMPARE(responder.shown().size(), 1);
    QTRY_VERIFY(!h.isOpen(kClassSetupWindow));
    QCOMPARE(storedClasses(s.school, kSecond), before);
}

void TestClassSetupWindow::editorMovesOnlyUpAndDown()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    ScriptedResponder &responder = h.responder;
    ClassSetupWindow *w = openWindow(h);
    choose(ui::gradeGroupCombo(w), kSecond);
    CellEditor *editor = w->cellEditor();
    // Columns 0 and 1 do not open the editor.
    clickCell(ui::classGrid(w), 1, 1);
    QVERIFY(!editor->isOpen());
    clickCell(ui::classGrid(w), 1, 3);
    QVERIFY(editor->isOpen());
    // Up on the first data row, and Left or Right anywhere, leave the editor where it is.
    QTest::keyClick(ui::cellEditorBox(w), Qt::Key_Up);   // first data row: stays
    QCOMPARE(editor->editRow(), 1);
    QTest::keyClick(ui::cellEditorBox(w), Qt::Key_Right);
    QTest::keyClick(ui::cellEditorBox(w), Qt::Key_Left);
    QCOMPARE(editor->editCol(), 3);
    ui::cellEditorBox(w)->setText(u"新老师"_s);
    // Down writes 新老师 into row 1 and reopens the editor on row 2, preloaded with that row's 李老师.
    QTest::keyClick(ui::cellEditorBox(w), Qt::Key_Down);
    QCOMPARE(editor->editRow(), 2);
    QVERIFY(editor->isOpen());
    QCOMPARE(ui::cellEditorBox(w)->text(), u"李老师"_s);
    QCOMPARE(ui::classGrid(w)->TextMatrix(1, 3), u"新老师"_s);
    // The moved-to name is selected: a typed name replaces it.
    QCOMPARE(ui::cellEditorBox(w)->selectedText(), u"李老师"_s);
    // So is it after a click on the editor lying over it, as after a click on the cell.
    QTest::mouseClick(ui::cellEditorBox(w), Qt::LeftButton, Qt::NoModifier, QPoint(ui::cellEditorBox(w)->width() - 2, ui::cellEditorBox(w)->height() / 2));
    QCOMPARE(ui::cellEditorBox(w)->selectedText(), u"李老师"_s);
    typeKeys(ui::cellEditorBox(w), u"周"_s);
    QTest::keyClick(ui::cellEditorBox(w), Qt::Key_Down);
    QCOMPARE(ui::classGrid(w)->TextMatrix(2, 3), u"周"_s);
    // Row 3, 特长班, is the last data row, so Down keeps the editor there.
    QTest::keyClick(ui::cellEditorBox(w), Qt::Key_Down);   // last data row: stays
    QCOMPARE(editor->editRow(), 3);
    QVERIFY(w->hasUnsavedChanges());
    // The hidden password column is never touched.
    QCOMPARE(gridTexts(ui::classGrid(w)).first(), u"1|三班|火箭班|新老师|p3"_s);
}

void TestClassSetupWindow::looksRight()
{
    School s;
    // Keeps the program's font in use while the layout is measured and the picture taken.
    ProgramFontScope programFont;
    WindowHarness h(s.school, signedIn(true));
    ClassSetupWindow *w = openWindow(h);
    choose(ui::gradeGroupCombo(w), kSecond);
    const QString longName = u"英才实验班(双语教学试点)"_s;
    typeInto(w, 1, 2, longName);
    // The column widens for the typed name.
    QVERIFY(ui::classGrid(w)->columnWidth(2) > QFontMetrics(ui::classGrid(w)->font()).horizontalAdvance(longName));
    // Leaves the editor open over row 2, column 3 while rows are measured and the picture taken.
    clickCell(ui::classGrid(w), 2, 3);
    // Rows as high as the font needs, all alike.
    const int glyphs = QFontMetrics(ui::classGrid(w)->font()).height();
    for (int r = 0; r < ui::classGrid(w)->Rows(); ++r) {
        // Every row, header included, must be at least the font height plus 2 pixels high, and all
        // rows must match row 1.
        QVERIFY2(ui::classGrid(w)->cellRect(r, 1).height() >= glyphs + 2, qPrintable(QString::number(r)));
        QCOMPARE(ui::classGrid(w)->RowHeight(r), ui::classGrid(w)->RowHeight(1));
    }
    for (auto *b : w->findChildren<QPushButton *>())
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
    const QImage shot = w->parentWidget()->grab().toImage();
    QVERIFY(!shot.isNull());
    saveShot(shot, u"class_setup"_s);
}

void TestClassSetupWindow::refusedReadIsReportedLikeARefusedSave()
{
    School s;
    WindowHarness h(s.school, signedIn(false));
    ClassSetupWindow *w = openWindow(h);
    // A short busy timeout makes the blocked read fail quickly instead of waiting.
    QVERIFY(w->connection().setBusyTimeout(50));
    // Clears anything shown on opening, so only the read's message is compared.
    h.responder.clear();

    // Another computer holds a lock that keeps every reader out.
    db::Connection other(s.school.dbPath());
    // The exclusive transaction on a second connection blocks the window's read.
    QVERIFY(other.exec(u"BEGIN EXCLUSIVE"_s));
    choose(ui::gradeGroupCombo(w), kSecond);
    QCOMPARE(h.responder.texts(),
             QStringList{u"数据错误事件命中错误：数据库正被其他用户使用，暂时不能读写，请稍后再试。"_s});
    // The failed read leaves only the header row, and the same error text is shown as for a
    // refused save.
    QCOMPARE(ui::classGrid(w)->Rows(), 1);
    QVERIFY(other.exec(u"ROLLBACK"_s));

    h.responder.clear();
    choose(ui::gradeGroupCombo(w), kFirst);
    // Switching away and back reloads 初二年级组 once the lock is gone, and this time the read succeeds
    // silently.
    choose(ui::gradeGroupCombo(w), kSecond);
    QCOMPARE(ui::classGrid(w)->Rows(), 4);
    QVERIFY(h.responder.shown().isEmpty());
}

QTEST_MAIN(TestClassSetupWindow)
#include "tst_class_setup_window.moc"
