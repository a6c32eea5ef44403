// 年级组设置: ticks from the stored grade groups, the administrator toggle, and
// the save with what goes along with a removed grade group.
#include "fixtures/controls/shell.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "organisation/grade_group_window.h"
#include "widgets/messages.h"
#include "shell/sign_in_dialog.h"
#include "kit/window_names.h"
#include "school/fixed_lists.h"

#include <QApplication>
#include <QFrame>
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
namespace ui = tessaly::test::grade_group;

namespace {

// 年级组名 rows by id: 名称.
QMap<int, QString> storedGroups(TestSchool &school)
{
    // Reads the rows straight from the database, so a slot can check what a save wrote rather than
    // what the window shows. Keyed by id, values() come out in id order, and two rows with the
    // same 名称 both appear.
    QMap<int, QString> out;
    QSqlQuery q = school.db().query(uR"(select "id","名称" from "教导处" where "类别"='年级组名')"_s);
    while (q.next())
        out.insert(q.value(0).toInt(), q.value(1).toString());
    return out;
}

} // namespace

// Every slot builds its own TestSchool and WindowHarness, so no slot depends on rows or a session
// that another slot left behind.
class TestGradeGroupWindow : public QObject {
    Q_OBJECT

private slots:
    void opensSignedOut();
    void ticksReflectStoredRows_data();
    void ticksReflectStoredRows();
    void signInThroughTheToggle();
    void noAdministratorRow();
    void saveAndReopenRoundTrips();
    void removingAGradeGroupWithClassesAsks_data();
    void removingAGradeGroupWithClassesAsks();
    void saveAfterSignOutElsewhere();
    void saveKeepsWhatChangedElsewhere_data();
    void saveKeepsWhatChangedElsewhere();
    void closingWithUnsavedTicksAsks_data();
    void closingWithUnsavedTicksAsks();
};

// Without signedIn the harness opens the window signed out. The list frame and save stay disabled
// and the toggle offers 登陆, while the twelve fixed names are already listed, with 初一年级组 at index
// 6.
void TestGradeGroupWindow::opensSignedOut()
{
    TestSchool school;
    WindowHarness h(school, {.shown = false});
    ScriptedResponder &responder = h.responder;
    GradeGroupWindow *w = h.open<GradeGroupWindow>(kGradeGroupWindow);
    QVERIFY(w);
    QCOMPARE(w->objectName(), u"年级组设置"_s);
    QCOMPARE(w->windowTitle(), u"年级组设置"_s);
    // With the administrator row present, opening shows no message at all; noAdministratorRow is
    // the case that warns.
    QVERIFY(responder.shown().isEmpty());
    QCOMPARE(ui::gradeGroupList(w)->count(), 12);
    QCOMPARE(ui::gradeGroupList(w)->item(6)->text(), u"初一年级组"_s);
    QVERIFY(!ui::listFrame(w)->isEnabled());
    QVERIFY(!ui::saveButton(w)->isEnabled());
    QCOMPARE(ui::signInButton(w)->text(), u"管理员 登陆(&K)"_s);
    QCOMPARE(ui::saveButton(w)->text(), u"保存设置(&S)"_s);
    QCOMPARE(ui::closeButton(w)->text(), u"退 出 设 置(&E)"_s);
    QCOMPARE(ui::listHeading(w)->text(), u"年级组列表"_s);
    QCOMPARE(ui::setupHeading(w)->text(), u"进行年级组设置"_s);
    // The label counts stored grade-group rows, and a fresh school has none, so it reads 0.
    QCOMPARE(ui::countLabel(w)->text(), u"现共（0）个年级组"_s);
}

void TestGradeGroupWindow::ticksReflectStoredRows_data()
{
    // Each row gives the names stored in order, the items expected ticked in list order, and the
    // number the label shows. "twins" shows that the label counts rows, not ticked items: two
    // 初二年级组 rows tick one item and read 2. "a name outside the list" shows that 实验组, having no
    // item, is neither ticked nor counted, so the label reads 1.
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<int>("count");
    QTest::newRow("none") << QStringList{} << QStringList{} << 0;
    QTest::newRow("list order") << QStringList{u"高三年级组"_s, u"初一年级组"_s}
                                << QStringList{u"初一年级组"_s, u"高三年级组"_s} << 2;
    QTest::newRow("twins tick one and count two") << QStringList{u"初二年级组"_s, u"初二年级组"_s}
                                                  << QStringList{u"初二年级组"_s} << 2;
    QTest::newRow("a name outside the list") << QStringList{u"实验组"_s, u"一年级组"_s}
                                             << QStringList{u"一年级组"_s} << 1;
}

void TestGradeGroupWindow::ticksReflectStoredRows()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, ticks);
    QFETCH(int, count);
    TestSchool school;
    // The rows are written before the window opens, since the ticks and label checked below are
    // what the window read when it opened.
    for (const QString &name : stored)
        school.addGradeGroup(name);
    school.closeDb();
    // kAdmin puts the administrator into the session before the window opens, so it starts enabled
    // without going through the toggle.
    WindowHarness h(school, {.signedIn = WindowHarness::kAdmin, .shown = false});
    ScriptedResponder &responder = h.responder;
    GradeGroupWindow *w = h.open<GradeGroupWindow>(kGradeGroupWindow);
    QCOMPARE(ticked(ui::gradeGroupList(w)), ticks);
    QCOMPARE(ui::countLabel(w)->text(), u"现共（%1）个年级组"_s.arg(count));
    // Signed in from another window: enabled at once.
    QVERIFY(ui::listFrame(w)->isEnabled());
    QVERIFY(ui::saveButton(w)->isEnabled());
    QCOMPARE(ui::signInButton(w)->text(), u"管理员退出登陆(&K)"_s);
    // The count follows the ticks before they are saved.
    tick(ui::gradeGroupList(w), u"五年级组"_s, true);
    QCOMPARE(ui::countLabel(w)->text(), u"现共（%1）个年级组"_s.arg(ticked(ui::gradeGroupList(w)).size()));
    tick(ui::gradeGroupList(w), u"五年级组"_s, false);
    QCOMPARE(ui::countLabel(w)->text(), u"现共（%1）个年级组"_s.arg(ticked(ui::gradeGroupList(w)).size()));
}

void TestGradeGroupWindow::signInThroughTheToggle()
{
    TestSchool school;
    school.setAdminPassword(u"adm"_s);
    WindowHarness h(school, {.shown = false});
    ScriptedResponder &responder = h.responder;
    GradeGroupWindow *w = h.open<GradeGroupWindow>(kGradeGroupWindow);
    // The sign-in dialog is modal, so the click below does not return until it closes. This
    // zero-time timer runs inside the dialog's event loop, types the password set above and
    // accepts.
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<SignInDialog *>(QApplication::activeModalWidget());
        QVERIFY(d);
        sign_in::passwordBox(d)->setText(u"adm"_s);
        sign_in::okButton(d)->click();
    });
    ui::signInButton(w)->click();
    QVERIFY(ui::listFrame(w)->isEnabled());
    QVERIFY(ui::saveButton(w)->isEnabled());
    QCOMPARE(ui::signInButton(w)->text(), u"管理员退出登陆(&K)"_s);
    // The second click signs out without a dialog. The emptied denglu shows that the sign-out
    // reaches the main window's shared session, not only this window.
    ui::signInButton(w)->click();
    QVERIFY(!ui::listFrame(w)->isEnabled());
    QVERIFY(!ui::saveButton(w)->isEnabled());
    QCOMPARE(h.main.session().denglu, QString());
}

void TestGradeGroupWindow::noAdministratorRow()
{
    TestSchool school;
    school.addGradeGroup(u"一年级组"_s);
    // With the administrator row removed, opening warns once about lost administrator data. The
    // grade groups are still read and ticked, but the list stays disabled.
    school.removeAdmin();
    school.closeDb();
    WindowHarness h(school, {.shown = false});
    ScriptedResponder &responder = h.responder;
    GradeGroupWindow *w = h.open<GradeGroupWindow>(kGradeGroupWindow);
    QCOMPARE(responder.texts(), QStringList{u"管理员数据丢失,请确认服务器连接路径是否正确?否则无法登陆。"_s});
    QCOMPARE(ticked(ui::gradeGroupList(w)), QStringList{u"一年级组"_s});
    QVERIFY(!ui::listFrame(w)->isEnabled());
}

void TestGradeGroupWindow::saveAndReopenRoundTrips()
{
    TestSchool school;
    // kept is the id of the first 初一年级组 row; the third row repeats that name.
    const int kept = school.addGradeGroup(u"初一年级组"_s);
    school.addGradeGroup(u"初二年级组"_s);
    school.addGradeGroup(u"初一年级组"_s);   // a twin
    school.closeDb();
    WindowHarness h(school, {.signedIn = WindowHarness::kAdmin, .shown = false});
    ScriptedResponder &responder = h.responder;
    GradeGroupWindow *w = h.open<GradeGroupWindow>(kGradeGroupWindow);
    // Three rows, the twin counted, although only two items are ticked.
    QCOMPARE(ui::countLabel(w)->text(), u"现共（3）个年级组"_s);
    tick(ui::gradeGroupList(w), u"初二年级组"_s, false);
    tick(ui::gradeGroupList(w), u"高一年级组"_s, true);
    tick(ui::gradeGroupList(w), u"一年级组"_s, true);
    // The save unticks 初二, adds 高一 and 一年级组, and shows one confirmation; the label then reads 3
    // from the rows now stored.
    ui::saveButton(w)->click();
    QCOMPARE(responder.texts(), QStringList{u"年级组设置已经保存。"_s});
    QCOMPARE(ui::countLabel(w)->text(), u"现共（3）个年级组"_s);
    const QMap<int, QString> stored = storedGroups(school);
    // The twin is collapsed and the survivor is the first row, so kept is the first key. The new
    // rows follow in fixed-list order, 一年级组 before 高一年级组, although 高一 was ticked first.
    QCOMPARE(stored.values(), (QStringList{u"初一年级组"_s, u"一年级组"_s, u"高一年级组"_s}));
    QCOMPARE(stored.firstKey(), kept);

    ui::closeButton(w)->click();
    // Closing can finish after the click returns, so QTRY_VERIFY polls until the window is gone.
    // The reopened window reads the saved rows afresh and ticks them in list order.
    QTRY_VERIFY(!h.main.openWindow(kGradeGroupWindow));
    w = h.open<GradeGroupWindow>(kGradeGroupWindow);
    QCOMPARE(ticked(ui::gradeGroupList(w)), (QStringList{u"一年级组"_s, u"初一年级组"_s, u"高一年级组"_s}));
    QCOMPARE(ui::countLabel(w)->text(), u"现共（3）个年级组"_s);
}

void TestGradeGroupWindow::removingAGradeGroupWithClassesAsks_data()
{
    // "No" leaves the group and everything under it; "Yes" removes the group together with its
    // classes and teaching entry.
    QTest::addColumn<bool>("answer");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

void TestGradeGroupWindow::removingAGradeGroupWithClassesAsks()
{
    QFETCH(bool, answer);
    TestSchool school;
    school.addGradeGroup(u"初一年级组"_s);
    school.addGradeGroup(u"初二年级组"_s);
    // Two classes and one teaching entry hang on 初二年级组; these are the dependents the question must
    // name.
    school.addClass(u"初二年级组"_s, u"二班"_s, u"王老师"_s, u"1"_s);
    school.addClass(u"初二年级组"_s, u"四班"_s, u"李老师"_s, u"2"_s);
    school.addTeaching(u"初二年级组"_s, u"四班"_s, u"语文"_s, u"李老师"_s);
    school.closeDb();
    WindowHarness h(school, {.signedIn = WindowHarness::kAdmin, .shown = false});
    ScriptedResponder &responder = h.responder;
    GradeGroupWindow *w = h.open<GradeGroupWindow>(kGradeGroupWindow);
    tick(ui::gradeGroupList(w), u"初二年级组"_s, false);
    // The answer is queued before the click because the question is asked in the middle of the
    // save.
    responder.answer(answer);
    ui::saveButton(w)->click();
    QVERIFY(!responder.shown().isEmpty());
    const ScriptedResponder::Shown question = responder.shown().first();
    QVERIFY(question.isQuestion);
    QCOMPARE(question.title, u"提示……"_s);
    // The question names the group, its classes joined with 、 in the order added, and the number
    // of teaching entries.
    QVERIFY2(question.text.contains(u"初二年级组"_s) && question.text.contains(u"二班、四班"_s)
                 && question.text.contains(u"任课 1项"_s),
             qPrintable(question.text));
    // This count is taken after the save either way. Before it, the two classes and the teaching
    // entry give 3 rows whose 对应内容 is 初二年级组.
    const int left = school.count(uR"(select count(*) from "教导处" where "对应内容"='初二年级组')"_s);
    // On 否 nothing is written and no confirmation follows, so the question is the only message.
    // The box the user unticked stays unticked.
    if (!answer) {
        QCOMPARE(responder.shown().size(), 1);
        QCOMPARE(storedGroups(school).size(), 2);
        QCOMPARE(left, 3);
        QCOMPARE(ticked(ui::gradeGroupList(w)), QStringList{u"初一年级组"_s});   // the user's ticks stay
        return;
    }
    // On 是 the confirmation comes last, the group row is deleted and every row tied to it goes
    // too, leaving 0.
    QCOMPARE(responder.last().text, u"年级组设置已经保存。"_s);
    QCOMPARE(storedGroups(school).values(), QStringList{u"初一年级组"_s});
    QCOMPARE(left, 0);
}

void TestGradeGroupWindow::saveAfterSignOutElsewhere()
{
    TestSchool school;
    school.addGradeGroup(u"初一年级组"_s);
    school.closeDb();
    WindowHarness h(school, {.signedIn = WindowHarness::kAdmin, .shown = false});
    ScriptedResponder &responder = h.responder;
    GradeGroupWindow *w = h.open<GradeGroupWindow>(kGradeGroupWindow);
    tick(ui::gradeGroupList(w), u"高二年级组"_s, true);
    // Another window signs the administrator out; this one still shows signed in.
    h.main.session().denglu.clear();
    QVERIFY(ui::saveButton(w)->isEnabled());
    // The save checks the session itself. It refuses with the sign-in message, writes nothing (高二
    // is not stored), then disables save and resets the toggle text.
    ui::saveButton(w)->click();
    QCOMPARE(responder.texts(), QStringList{u"请管理员先登陆,才能查看和修改。"_s});
    QCOMPARE(storedGroups(school).values(), QStringList{u"初一年级组"_s});
    // The window catches up with the state.
    QVERIFY(!ui::saveButton(w)->isEnabled());
    QCOMPARE(ui::signInButton(w)->text(), u"管理员 登陆(&K)"_s);
}

void TestGradeGroupWindow::saveKeepsWhatChangedElsewhere_data()
{
    // Each row gives a group added or removed by another computer after the window read the list,
    // the rows expected afterwards in fixed-list order, and the single message the save shows. In
    // that message, \r separates the confirmation from the note about the other computer's change.
    QTest::addColumn<QString>("added");     // by another computer after the window read the list
    QTest::addColumn<QString>("removed");   // likewise
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("report");
    QTest::newRow("added elsewhere stays, with its class")
        << u"初三年级组"_s << QString() << QStringList{u"初一年级组"_s, u"初二年级组"_s, u"初三年级组"_s, u"高一年级组"_s}
        << u"年级组设置已经保存。\r其他电脑在您读出之后添加了：初三年级组，已经保留。"_s;
    QTest::newRow("removed elsewhere is not added back")
        << QString() << u"初二年级组"_s << QStringList{u"初一年级组"_s, u"高一年级组"_s}
        << u"年级组设置已经保存。\r其他电脑在您读出之后删除了：初二年级组，本次没有再添加。"_s;
}

void TestGradeGroupWindow::saveKeepsWhatChangedElsewhere()
{
    QFETCH(QString, added);
    QFETCH(QString, removed);
    QFETCH(QStringList, stored);
    QFETCH(QString, report);
    TestSchool school;
    school.addGradeGroup(u"初一年级组"_s);
    school.addGradeGroup(u"初二年级组"_s);
    school.closeDb();
    WindowHarness h(school, {.signedIn = WindowHarness::kAdmin, .shown = false});
    GradeGroupWindow *w = h.open<GradeGroupWindow>(kGradeGroupWindow);
    // The other computer, on a connection of its own.
    if (!added.isEmpty()) {
        school.addGradeGroup(added);
        school.addClass(added, u"一班"_s, u"王老师"_s);
    }
    if (!removed.isEmpty())
        QVERIFY(school.db().exec(uR"(delete from "教导处" where "类别"='年级组名' and "名称"=?)"_s, {removed}));
    // The user ticks only 高一年级组. The window never saw 初三, nor the deletion of 初二, which is still
    // ticked on screen.
    tick(ui::gradeGroupList(w), u"高一年级组"_s, true);
    ui::saveButton(w)->click();
    QCOMPARE(h.responder.texts(), QStringList{report});
    // storedGroups returns id order, which depends on when each row was inserted, so the names are
    // sorted by their index in the fixed list before comparing.
    QStringList names = storedGroups(school).values();
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const QStringList &list = tessaly::school::gradeGroupNames();
        return list.indexOf(a) < list.indexOf(b);
    });
    QCOMPARE(names, stored);
    // After the save the ticks equal the stored rows: 初三 now shows ticked, and 初二, deleted
    // elsewhere, does not.
    QCOMPARE(ticked(ui::gradeGroupList(w)), stored);
    if (!added.isEmpty())
        QCOMPARE(school.count(uR"(select count(*) from "教导处" where "对应内容"=?)"_s, {added}), 1);
}

void TestGradeGroupWindow::closingWithUnsavedTicksAsks_data()
{
    QTest::addColumn<QString>("change");    // "tick" 高一年级组, "untick" 初二年级组 (it has a class), "back"
    QTest::addColumn<bool>("signOut");      // signed out elsewhere before closing
    QTest::addColumn<QString>("answers");   // Y, N, C in order
    QTest::addColumn<bool>("byFrame");      // the frame's close instead of 退 出 设 置
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<int>("messages");
    // before is what stays stored when nothing is saved. "Yes saves" shows the question and a
    // confirmation, 2 messages; "No drops" and "Cancel stays" show only the question. "Yes,
    // removal answered No" answers the closing question 是 and the removal question 否, so nothing
    // is written and the window stays. Signed out, 是 meets the sign-in refusal instead. Ticking
    // back leaves nothing unsaved, so nothing is asked.
    const QStringList before{u"初一年级组"_s, u"初二年级组"_s};
    QTest::newRow("Yes saves") << u"tick"_s << false << u"Y"_s << false << true
                               << QStringList{u"初一年级组"_s, u"初二年级组"_s, u"高一年级组"_s} << 2;
    QTest::newRow("No drops") << u"tick"_s << false << u"N"_s << true << true << before << 1;
    QTest::newRow("Cancel stays") << u"tick"_s << false << u"C"_s << false << false << before << 1;
    QTest::newRow("Yes, removal answered No: stays") << u"untick"_s << false << u"YN"_s << true << false << before
                                                     << 2;
    QTest::newRow("Yes while signed out: stays") << u"tick"_s << true << u"Y"_s << false << false << before << 2;
    QTest::newRow("ticked back: nothing asked") << u"back"_s << false << QString() << false << true << before << 0;
}

void TestGradeGroupWindow::closingWithUnsavedTicksAsks()
{
    QFETCH(QString, change);
    QFETCH(bool, signOut);
    QFETCH(QString, answers);
    QFETCH(bool, byFrame);
    QFETCH(bool, closes);
    QFETCH(QStringList, stored);
    QFETCH(int, messages);
    TestSchool school;
    school.addGradeGroup(u"初一年级组"_s);
    school.addGradeGroup(u"初二年级组"_s);
    school.addClass(u"初二年级组"_s, u"二班"_s, u"王老师"_s);
    school.closeDb();
    // Shown here, unlike the other slots, because this slot closes the sub-window frame and checks
    // that the window is still visible.
    WindowHarness h(school, {.signedIn = WindowHarness::kAdmin});
    ScriptedResponder &responder = h.responder;
    GradeGroupWindow *w = h.open<GradeGroupWindow>(kGradeGroupWindow);
    // Just opened with the stored ticks, the window reports nothing unsaved.
    QVERIFY(!w->hasUnsavedChanges());
    if (change == u"untick"_s) {
        tick(ui::gradeGroupList(w), u"初二年级组"_s, false);
    } else {
        tick(ui::gradeGroupList(w), u"高一年级组"_s, true);
        if (change == u"back"_s)
            tick(ui::gradeGroupList(w), u"高一年级组"_s, false);
    }
    // Signing out through the harness before closing makes a 是 answer lead to a refused save.
    if (signOut)
        h.signOut();
    // One queued answer per dialog, taken in the order the dialogs appear.
    for (const QChar a : answers)
        responder.answer(a == u'Y' ? Answer::Yes : a == u'N' ? Answer::No : Answer::Cancel);
    // The ticks just before closing: they give the count the question must quote, and the state a
    // window that stays must keep.
    const QStringList ticks = ticked(ui::gradeGroupList(w));
    if (byFrame)
        QVERIFY(qobject_cast<QMdiSubWindow *>(w->parentWidget())->close() == closes);
    else
        ui::closeButton(w)->click();

    QCOMPARE(responder.shown().size(), messages);
    if (messages > 0) {
        const ScriptedResponder::Shown question = responder.shown().first();
        QVERIFY(question.isQuestion);
        QVERIFY(question.hasCancel);
        QCOMPARE(question.title, u"提示……"_s);
        // The question quotes the number of ticked items at closing: 3 after "tick", 1 after
        // "untick".
        QCOMPARE(question.text, u"请问?是否将年级组保存为现在设置的%1个年级组？"_s.arg(ticks.size()));
    }
    if (signOut)
        QCOMPARE(responder.last().text, u"请管理员先登陆,才能查看和修改。"_s);
    QCOMPARE(storedGroups(school).values(), stored);
    if (closes) {
        QTRY_VERIFY(!h.isOpen(kGradeGroupWindow));
        return;
    }
    // Lets a deferred close run, so a window still open afterwards has really stayed.
    QCoreApplication::processEvents();
    QVERIFY(h.isOpen(kGradeGroupWindow));
    QVERIFY(w->isVisible());
    QCOMPARE(ticked(ui::gradeGroupList(w)), ticks);   // the changes stay
    // A window that stays still holds its changes as unsaved, so closing again would ask again.
    QVERIFY(w->hasUnsavedChanges());
}

QTEST_MAIN(TestGradeGroupWindow)
#include "tst_grade_group_window.moc"
