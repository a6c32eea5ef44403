// 发布信息, 查看信息 and 教务信息管理: publishing with its refusals, the title
// list, search and 显示全部, title clicks, the administrator toggle and 删除,
// and the windows opening each other.
#include "fixtures/server_share.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_harness.h"
#include "fixtures/window_controls.h"
#include "kit/window_names.h"
#include "widgets/messages.h"
#include "records/notice_admin_window.h"
#include "records/publish_notice_window.h"
#include "records/view_notices_window.h"
#include "shell/sign_in_dialog.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
namespace ui = tessaly::test::notice_viewers;
namespace pub = tessaly::test::publish_notice;
using namespace Qt::StringLiterals;

namespace {

// A fixed today, so the time that the publish window offers is known in advance.
const QDate kToday(2026, 11, 5);

// Seeds notices (title, unit, time, content) in table order.
void seed(TestSchool &school, const QList<QStringList> &notices)
{
    // Values are bound, not spliced into the SQL. A failing QVERIFY here returns only from this
    // helper, but the failure is still recorded for the test.
    for (const QStringList &n : notices) {
        QVERIFY(school.db().exec(
            uR"(insert into "信息" ("发布题目","发布单位","发布时间","发布内容") values (?,?,?,?))"_s,
            {n[0], n[1], n[2], n[3]}));
    }
    school.closeDb();
}

QStringList shownDetails(NoticeViewer *w)
{
    // The order is unit, time and content, which is the order every expected list in the tests
    // uses.
    return {ui::unitLabel(w)->text(), ui::timeLabel(w)->text(), ui::contentBox(w)->toPlainText()};
}

// Answers the next 登陆 with the password, or with 取消 when it is null.
void answerSignIn(const QString &password, QString *offeredAccount = nullptr)
{
    whenModal([=](QWidget *m) {
        auto *d = qobject_cast<SignInDialog *>(m);
        QVERIFY2(d, "登陆 is not shown");
        // Records the account that the dialog offers before anything is typed.
        if (offeredAccount)
            *offeredAccount = sign_in::accountBox(d)->text();
        // Only a null string means Cancel; an empty but non-null one would be typed as the
        // password.
        if (password.isNull()) {
            sign_in::cancelButton(d)->click();
            return;
        }
        sign_in::passwordBox(d)->setText(password);
        sign_in::okButton(d)->click();
    });
}

void clickTitle(QListWidget *list, const QString &title)
{
    // With equal titles only the first matching item in list order is clicked.
    const auto items = list->findItems(title, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(title));
    list->setCurrentItem(items.first());
    // setCurrentItem alone does not emit itemClicked, so the signal is emitted by hand as a mouse
    // click would.
    emit list->itemClicked(items.first());
}

} // namespace

class TestNoticeWindows : public QObject {
    Q_OBJECT

private slots:
    void publishRefusesInOrder_data();
    void publishRefusesInOrder();
    void publishStoresTextsExactly();
    void failedPublishShowsNoSuccess();
    void unpublishedNoticeIsAskedAbout();
    void listSearchAndShowAll();
    void emptyTable();
    void equalTitles();
    void onlyTheAdministratorUnlocksDelete_data();
    void onlyTheAdministratorUnlocksDelete();
    void deleteAnsweredNoProposesTheFirstRow();
    void deletingTheLastNoticeEmptiesTheDetails();
    void failedDeleteIsReported_data();
    void failedDeleteIsReported();
    void windowsOpenEachOther();
    void deleteStaysOnTheDatabaseTheWindowOpened_data();
    void deleteStaysOnTheDatabaseTheWindowOpened();
    void framelessWindowsMoveByTheirHeading_data();
    void framelessWindowsMoveByTheirHeading();
    void shots();
};

void TestNoticeWindows::publishRefusesInOrder_data()
{
    // The title box is Text4, the unit Text2, the time Text3 and the content Text1, so the focus
    // names do not follow the box order.
    QTest::addColumn<QStringList>("boxes");   // title, unit, time, content
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // The checks run title, unit, time, content, and only the first failure is reported, as one
    // message.
    QTest::newRow("all empty") << QStringList{u""_s, u""_s, u""_s, u""_s} << u"请填写发布题目"_s << u"Text4"_s;
    QTest::newRow("unit") << QStringList{u"题"_s, u""_s, u""_s, u"内容"_s} << u"请填写发布单位"_s << u"Text2"_s;
    // The time box starts filled with today, so this row has to clear it to reach the time check.
    QTest::newRow("time cleared") << QStringList{u"题"_s, u"教导处"_s, u""_s, u"内容"_s} << u"请填写发布时间"_s
                                  << u"Text3"_s;
    QTest::newRow("content") << QStringList{u"题"_s, u"教导处"_s, u"11月"_s, u""_s} << u"请填写教务信息内容"_s
                             << u"Text1"_s;
}

void TestNoticeWindows::publishRefusesInOrder()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestSchool school;
    WindowHarness h(school, {.today = kToday});
    auto *w = h.open<PublishNoticeWindow>(kPublishNoticeWindow);
    QVERIFY(w);
    pub::titleBox(w)->setText(boxes[0]);
    pub::unitBox(w)->setText(boxes[1]);
    pub::timeBox(w)->setText(boxes[2]);
    pub::contentBox(w)->setPlainText(boxes[3]);
    pub::publishButton(w)->click();
    QCOMPARE(h.responder.texts(), QStringList{message});
    QCOMPARE(h.responder.last().title, u"提示"_s);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // A refusal writes nothing.
    QCOMPARE(school.count(uR"(select count(*) from "信息")"_s), 0);
    QCOMPARE(pub::titleBox(w)->text(), boxes[0]);   // nothing emptied
    QCOMPARE(pub::contentBox(w)->toPlainText(), boxes[3]);
}

void TestNoticeWindows::publishStoresTextsExactly()
{
    TestSchool school;
    WindowHarness h(school, {.today = kToday});
    auto *w = h.open<PublishNoticeWindow>(kPublishNoticeWindow);
    // The time is offered as year/month/day with no zero padding.
    QCOMPARE(pub::timeBox(w)->text(), u"2026/11/5"_s);
    const QString title = u"关于\"期末考试\"的 '通知'"_s;
    // Typed key by key, so quotes of both kinds go through the line edit as a user would enter
    // them.
    typeKeys(pub::titleBox(w), title);
    pub::unitBox(w)->setText(u" 教导处 "_s);
    pub::contentBox(w)->setPlainText(u"第一行\n\"第二行\"\n\n  第四行"_s);
    pub::publishButton(w)->click();
    QCOMPARE(h.responder.texts(), QStringList{u"发布成功！"_s});
    // Spaces around the unit are kept, and each \n of the content is stored as \r\n; the first row
    // gets ID 1.
    QCOMPARE(school.dump(u"信息"_s),
             QStringList{u"1|%1| 教导处 |2026/11/5|第一行\r\n\"第二行\"\r\n\r\n  第四行"_s.arg(title)});
    // After success the title, unit and content boxes are emptied.
    QCOMPARE(pub::titleBox(w)->text(), QString());
    QCOMPARE(pub::unitBox(w)->text(), QString());
    QCOMPARE(pub::contentBox(w)->toPlainText(), QString());
    QCOMPARE(pub::timeBox(w)->text(), u"2026/11/5"_s);   // the time stays for the next notice

    // The viewer shows it back as typed.
    pub::viewButton(w)->click();
    auto *v = h.openWindow<ViewNoticesWindow>(kViewNoticesWindow);
    QVERIFY(v);
    QCOMPARE(ui::titleList(v)->item(0)->text(), title);
    // The viewer turns the stored \r\n back into \n, and leading spaces and the empty line
    // survive.
    QCOMPARE(shownDetails(v), (QStringList{u" 教导处 "_s, u"2026/11/5"_s, u"第一行\n\"第二行\"\n\n  第四行"_s}));
}

void TestNoticeWindows::failedPublishShowsNoSuccess()
{
    TestSchool school;
    // The trigger aborts every insert, so the publish reaches the database and fails there.
    QVERIFY(school.db().exec(uR"(create trigger refuse before insert on "信息" begin select raise(abort, '拒绝写入'); end)"_s));
    school.closeDb();
    WindowHarness h(school, {.today = kToday});
    auto *w = h.open<PublishNoticeWindow>(kPublishNoticeWindow);
    pub::titleBox(w)->setText(u"题"_s);
    pub::unitBox(w)->setText(u"教导处"_s);
    pub::contentBox(w)->setPlainText(u"内容"_s);
    pub::publishButton(w)->click();
    // Exactly one message, the database error with the trigger's text, and no success message.
    QCOMPARE(h.responder.shown().size(), 1);
    QVERIFY(!h.responder.texts().contains(u"发布成功！"_s));
    QVERIFY2(h.responder.last().text.contains(u"拒绝写入"_s), qPrintable(h.responder.last().text));
    QCOMPARE(school.count(uR"(select count(*) from "信息")"_s), 0);
    QCOMPARE(pub::titleBox(w)->text(), u"题"_s);   // what was typed is kept for another try
    QCOMPARE(pub::contentBox(w)->toPlainText(), u"内容"_s);
}

// A typed notice is never dropped unasked: on 关闭, on 查看信息, at the program's end.
void TestNoticeWindows::unpublishedNoticeIsAskedAbout()
{
    TestSchool school;
    WindowHarness h(school, {.today = kToday});
    int quits = 0;
    // Counts quit requests instead of ending the test process.
    h.main.setQuitHandler([&] { ++quits; });
    const QString question = u"教务信息还没有发布，要先发布吗?"_s;
    auto *w = h.open<PublishNoticeWindow>(kPublishNoticeWindow);
    pub::titleBox(w)->setText(u"放假通知"_s);
    pub::contentBox(w)->setPlainText(u"周五放假"_s);

    // Cancel stays with the notice, and the viewer is not opened.
    h.responder.answer(Answer::Cancel);
    pub::closeButton(w)->click();
    h.responder.answer(Answer::Cancel);
    pub::viewButton(w)->click();
    h.responder.answer(Answer::Cancel);
    h.trigger(u"tuichu"_s);
    // Each of the three attempts asks the same question once, and it offers Cancel.
    QCOMPARE(h.responder.texts(), QStringList(3, question));
    QVERIFY(h.responder.last().hasCancel);
    QCOMPARE(quits, 0);
    QVERIFY(h.isOpen(kPublishNoticeWindow));
    QVERIFY(!h.isOpen(kViewNoticesWindow));
    QCOMPARE(pub::titleBox(w)->text(), u"放假通知"_s);

    // Yes publishes: without a unit that is refused, and the window stays.
    h.responder.clear();
    h.responder.answer(Answer::Yes);
    pub::closeButton(w)->click();
    // Yes runs the same checks as 发布, so the empty unit box is refused after the question.
    QCOMPARE(h.responder.texts(), (QStringList{question, u"请填写发布单位"_s}));
    QVERIFY(h.isOpen(kPublishNoticeWindow));
    QCOMPARE(school.count(uR"(select count(*) from "信息")"_s), 0);

    // With the unit, Yes publishes it before the viewer opens on the notices.
    pub::unitBox(w)->setText(u"教导处"_s);
    h.responder.clear();
    h.responder.answer(Answer::Yes);
    pub::viewButton(w)->click();
    QCOMPARE(h.responder.texts(), (QStringList{question, u"发布成功！"_s}));
    // QTRY_VERIFY processes events while it waits, so it still passes if the window closes only
    // after the click returns.
    QTRY_VERIFY(!h.isOpen(kPublishNoticeWindow));
    auto *v = h.openWindow<ViewNoticesWindow>(kViewNoticesWindow);
    QVERIFY(v);
    QCOMPARE(itemTexts(ui::titleList(v)), QStringList{u"放假通知"_s});

    // The offered time alone is no notice: closing asks nothing.
    w = h.open<PublishNoticeWindow>(kPublishNoticeWindow);
    h.responder.clear();
    pub::closeButton(w)->click();
    QTRY_VERIFY(!h.isOpen(kPublishNoticeWindow));
    QVERIFY(h.responder.shown().isEmpty());
}

void TestNoticeWindows::listSearchAndShowAll()
{
    TestSchool school;
    seed(school, {{u"期末考试安排"_s, u"教导处"_s, u"11月1日"_s, u"A"_s},
                  {u"Exam week"_s, u"教务处"_s, u"11月2日"_s, u"B"_s},
                  {u"运动会通知"_s, u""_s, u"11月3日"_s, u"C"_s}});
    WindowHarness h(school);
    // Both windows are NoticeViewers, and the loop runs the same checks on each.
    for (const QString &name : {QString::fromUtf16(kViewNoticesWindow), QString::fromUtf16(kNoticeAdminWindow)}) {
        auto *w = qobject_cast<NoticeViewer *>(h.main.showWindow(name));
        QVERIFY(w);
        // Titles are listed newest first, the reverse of table order, and the newest notice is
        // shown.
        QCOMPARE(itemTexts(ui::titleList(w)), (QStringList{u"运动会通知"_s, u"Exam week"_s, u"期末考试安排"_s}));
        // The last notice; its empty unit leaves the label empty.
        QCOMPARE(shownDetails(w), (QStringList{u""_s, u"11月3日"_s, u"C"_s}));
        // Before any search the result list is hidden and 显示全部 is disabled.
        QVERIFY(ui::searchResultList(w)->isHidden());
        QVERIFY(!ui::showAllButton(w)->isEnabled());

        ui::keywordBox(w)->setText(u"考试"_s);
        ui::searchButton(w)->click();
        QVERIFY(ui::searchResultList(w)->isVisible());
        QCOMPARE(itemTexts(ui::searchResultList(w)), QStringList{u"期末考试安排"_s});
        // A search empties the details until a result is clicked.
        QCOMPARE(shownDetails(w), (QStringList{u""_s, u""_s, u""_s}));
        QVERIFY(ui::showAllButton(w)->isEnabled());
        clickTitle(ui::searchResultList(w), u"期末考试安排"_s);
        QCOMPARE(shownDetails(w), (QStringList{u"教导处"_s, u"11月1日"_s, u"A"_s}));

        // Case matters: nothing found, the titles show again, 显示全部 as it was.
        ui::keywordBox(w)->setText(u"EXAM"_s);
        ui::searchButton(w)->click();
        QCOMPARE(h.responder.texts(), QStringList{u"您要找的内容不存在！"_s});
        QCOMPARE(h.responder.last().title, u"提示"_s);
        QVERIFY(ui::searchResultList(w)->isHidden());
        QVERIFY(ui::showAllButton(w)->isEnabled());
        // The details from the earlier click stay.
        QCOMPARE(shownDetails(w), (QStringList{u"教导处"_s, u"11月1日"_s, u"A"_s}));
        ui::showAllButton(w)->click();
        QVERIFY(!ui::showAllButton(w)->isEnabled());

        // An empty keyword lists every title.
        ui::keywordBox(w)->clear();
        ui::searchButton(w)->click();
        QCOMPARE(itemTexts(ui::searchResultList(w)), itemTexts(ui::titleList(w)));
        ui::showAllButton(w)->click();
        QVERIFY(ui::searchResultList(w)->isHidden());
        QVERIFY(!ui::showAllButton(w)->isEnabled());
        // Clears the messages so the second window's exact message check starts empty.
        h.responder.clear();
    }
}

void TestNoticeWindows::emptyTable()
{
    TestSchool school;
    // kAdmin makes the administrator the account already signed in when the window opens.
    WindowHarness h(school, {.signedIn = WindowHarness::kAdmin});
    auto *w = h.open<NoticeAdminWindow>(kNoticeAdminWindow);
    QCOMPARE(ui::titleList(w)->count(), 0);
    QCOMPARE(shownDetails(w), (QStringList{u""_s, u""_s, u""_s}));
    answerSignIn(QString());   // the administrator signed in elsewhere: Cancel signs in here
    ui::signInButton(w)->click();
    QVERIFY(ui::deleteButton(w)->isEnabled());
    ui::deleteButton(w)->click();   // nothing to delete: no question, no message
    QVERIFY(h.responder.shown().isEmpty());
}

void TestNoticeWindows::equalTitles()
{
    TestSchool school;
    school.setAdminPassword(u"adm"_s);
    seed(school, {{u"同名"_s, u"先"_s, u"1日"_s, u"早的"_s},
                  {u"别的"_s, u"中"_s, u"2日"_s, u"中间"_s},
                  {u"同名"_s, u"后"_s, u"3日"_s, u"晚的"_s}});
    WindowHarness h(school);
    auto *v = h.open<ViewNoticesWindow>(kViewNoticesWindow);
    // Clicking another title first makes sure the 同名 click is what sets the details.
    clickTitle(ui::titleList(v), u"别的"_s);
    clickTitle(ui::titleList(v), u"同名"_s);
    // The viewer's first 同名 item is the newest row, so its details are the later notice.
    QCOMPARE(shownDetails(v), (QStringList{u"后"_s, u"3日"_s, u"晚的"_s}));

    auto *a = h.open<NoticeAdminWindow>(kNoticeAdminWindow);
    clickTitle(ui::titleList(a), u"同名"_s);
    // The admin window matches the title to the first equal row in table order, so it shows the
    // earlier notice.
    QCOMPARE(shownDetails(a), (QStringList{u"先"_s, u"1日"_s, u"早的"_s}));
    answerSignIn(u"adm"_s);
    ui::signInButton(a)->click();
    QVERIFY(ui::deleteButton(a)->isEnabled());
    h.responder.answer(true);
    ui::deleteButton(a)->click();
    // The confirmation names the title. The title of that message box differs from the one used
    // for refusals.
    QCOMPARE(h.responder.last().text, u" 确 实 要 删 除 (同名) 这 一 记 录 ？"_s);
    QCOMPARE(h.responder.last().title, u"提示……"_s);
    // The deleted row is ID 1, the one shown, not the 同名 row still in the table.
    QCOMPARE(school.dump(u"信息"_s), (QStringList{u"2|别的|中|2日|中间"_s, u"3|同名|后|3日|晚的"_s}));
    QCOMPARE(itemTexts(ui::titleList(a)), (QStringList{u"同名"_s, u"别的"_s}));
    // After the delete the list is rebuilt, the remaining 同名 row is shown, and the sign-in
    // survives.
    QCOMPARE(shownDetails(a), (QStringList{u"后"_s, u"3日"_s, u"晚的"_s}));
    QCOMPARE(ui::signInButton(a)->text(), u"管理员退出登陆(&K)"_s);
    QVERIFY(ui::deleteButton(a)->isEnabled());
}

void TestNoticeWindows::onlyTheAdministratorUnlocksDelete_data()
{
    QTest::addColumn<QString>("signedInElsewhere");   // denglu before the click
    QTest::addColumn<QString>("password");             // typed into 登陆; null: Cancel
    QTest::addColumn<bool>("unlocked");
    // Only the administrator's password, or an administrator already signed in when Cancel is
    // pressed, unlocks delete; a head teacher's account never does.
    QTest::newRow("head teacher's password") << u"王老师"_s << u"123"_s << false;
    QTest::newRow("head teacher signed in, Cancel") << u"王老师"_s << QString() << false;
    QTest::newRow("nobody, Cancel") << QString() << QString() << false;
    QTest::newRow("administrator's password") << u"王老师"_s << u"adm"_s << true;
    QTest::newRow("administrator signed in elsewhere, Cancel") << u"管理员"_s << QString() << true;
}

void TestNoticeWindows::onlyTheAdministratorUnlocksDelete()
{
    QFETCH(QString, signedInElsewhere);
    QFETCH(QString, password);
    QFETCH(bool, unlocked);
    TestSchool school;
    school.setAdminPassword(u"adm"_s);
    school.addGradeGroup(u"初一年级组"_s);
    school.addClass(u"初一年级组"_s, u"一班"_s, u"王老师"_s, u"123"_s);
    seed(school, {{u"通知"_s, u"教导处"_s, u"1日"_s, u"内容"_s}});
    WindowHarness h(school);
    auto *w = h.open<NoticeAdminWindow>(kNoticeAdminWindow);
    // Signed out when it opens, whoever is signed in.
    QCOMPARE(ui::signInButton(w)->text(), u"管理员登陆"_s);
    QVERIFY(!ui::deleteButton(w)->isEnabled());
    // Another window has signed its account in since.
    Session &s = h.session();
    s.denglu = signedInElsewhere;
    QString offered;
    answerSignIn(password, &offered);
    ui::signInButton(w)->click();
    // The dialog offers 管理员 whoever is signed in elsewhere.
    QCOMPARE(offered, u"管理员"_s);
    QCOMPARE(ui::deleteButton(w)->isEnabled(), unlocked);
    QCOMPARE(ui::signInButton(w)->text(), unlocked ? u"管理员退出登陆(&K)"_s : u"管理员登陆"_s);
    // denglu becomes 管理员 exactly when delete is unlocked.
    QCOMPARE(s.denglu == u"管理员"_s, unlocked);
    if (!unlocked)
        return;
    // A second click signs out, clears denglu and locks delete again.
    ui::signInButton(w)->click();
    QCOMPARE(ui::signInButton(w)->text(), u"管理员 登陆(&K)"_s);
    QVERIFY(!ui::deleteButton(w)->isEnabled());
    QCOMPARE(s.denglu, QString());
}

void TestNoticeWindows::deleteAnsweredNoProposesTheFirstRow()
{
    TestSchool school;
    seed(school, {{u"A"_s, u"u"_s, u"1"_s, u"a"_s}, {u"B"_s, u"u"_s, u"2"_s, u"b"_s}, {u"C"_s, u"u"_s, u"3"_s, u"c"_s}});
    WindowHarness h(school, {.signedIn = WindowHarness::kAdmin});
    auto *w = h.open<NoticeAdminWindow>(kNoticeAdminWindow);
    answerSignIn(QString());
    ui::signInButton(w)->click();
    QVERIFY(ui::deleteButton(w)->isEnabled());
    // No deletes nothing and moves the current row to the first one.
    h.responder.answer(false);
    ui::deleteButton(w)->click();   // the last row after loading
    QCOMPARE(h.responder.last().text, u" 确 实 要 删 除 (C) 这 一 记 录 ？"_s);
    h.responder.answer(false);
    ui::deleteButton(w)->click();   // after a No, the first row
    QCOMPARE(h.responder.last().text, u" 确 实 要 删 除 (A) 这 一 记 录 ？"_s);
    QCOMPARE(school.count(uR"(select count(*) from "信息")"_s), 3);

    // A title click that finds no equal row leaves no current row.
    ui::titleList(w)->addItem(u"不存在"_s);
    clickTitle(ui::titleList(w), u"不存在"_s);
    h.responder.clear();
    ui::deleteButton(w)->click();
    // With no current row the message uses the program title, not 提示, and nothing is deleted.
    QCOMPARE(h.responder.texts(), QStringList{u" 无 当 前 记 录"_s});
    QCOMPARE(h.responder.last().title, kProgramTitle);
    QCOMPARE(school.count(uR"(select count(*) from "信息")"_s), 3);
}

void TestNoticeWindows::deletingTheLastNoticeEmptiesTheDetails()
{
    TestSchool school;
    seed(school, {{u"唯一"_s, u"教导处"_s, u"1日"_s, u"内容"_s}});
    WindowHarness h(school, {.signedIn = WindowHarness::kAdmin});
    auto *w = h.open<NoticeAdminWindow>(kNoticeAdminWindow);
    answerSignIn(QString());
    ui::signInButton(w)->click();
    // An empty keyword lists every title, which shows the result list and enables 显示全部.
    ui::keywordBox(w)->clear();
    ui::searchButton(w)->click();   // results shown, 显示全部 enabled
    QVERIFY(ui::showAllButton(w)->isEnabled());
    h.responder.answer(true);
    // Deleting the only row empties the list, hides the results, disables 显示全部 and clears the
    // details. Delete stays enabled because the sign-in remains.
    ui::deleteButton(w)->click();
    QCOMPARE(school.count(uR"(select count(*) from "信息")"_s), 0);
    QCOMPARE(ui::titleList(w)->count(), 0);
    QVERIFY(ui::searchResultList(w)->isHidden());
    QVERIFY(!ui::showAllButton(w)->isEnabled());
    QCOMPARE(shownDetails(w), (QStringList{u""_s, u""_s, u""_s}));
    QVERIFY(ui::deleteButton(w)->isEnabled());
    h.responder.clear();
    ui::deleteButton(w)->click();   // nothing left: nothing asked
    QVERIFY(h.responder.shown().isEmpty());
}

void TestNoticeWindows::failedDeleteIsReported_data()
{
    QTest::addColumn<QString>("meanwhile");   // run on the database after the window loaded
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("left");
    // B is removed under the window, so the delete finds no current row and A remains.
    QTest::newRow("gone meanwhile") << uR"(delete from "信息" where "发布题目"='B')"_s << u" 无 当 前 记 录"_s << 1;
    // The trigger aborts every delete, so the database's message is shown and both rows remain.
    QTest::newRow("refused by the database")
        << uR"(create trigger keep before delete on "信息" begin select raise(abort, '不能删除'); end)"_s
        << u"不能删除"_s << 2;
}

void TestNoticeWindows::failedDeleteIsReported()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, message);
    QFETCH(int, left);
    TestSchool school;
    seed(school, {{u"A"_s, u"u"_s, u"1"_s, u"a"_s}, {u"B"_s, u"u"_s, u"2"_s, u"b"_s}});
    WindowHarness h(school, {.signedIn = WindowHarness::kAdmin});
    auto *w = h.open<NoticeAdminWindow>(kNoticeAdminWindow);
    answerSignIn(QString());
    ui::signInButton(w)->click();
    // Runs after the window has loaded, so the window still lists B.
    QVERIFY(school.db().exec(meanwhile));
    school.closeDb();
    h.responder.answer(true);
    ui::deleteButton(w)->click();   // the last row, B
    // Two messages: the confirmation and then the failure.
    QCOMPARE(h.responder.shown().size(), 2);
    QVERIFY2(h.responder.last().text.contains(message), qPrintable(h.responder.last().text));
    QCOMPARE(h.responder.last().title, kProgramTitle);
    QCOMPARE(school.count(uR"(select count(*) from "信息")"_s), left);
}

void TestNoticeWindows::deleteStaysOnTheDatabaseTheWindowOpened_data()
{
    QTest::addColumn<bool>("openedOnServer");
    // false: opened on the local file, then openpath is switched to the server.
    QTest::newRow("switched to the server") << false;
    QTest::newRow("switched back to the local database") << true;
}

// openpath switches while the window is open: its delete still goes to the
// database it opened, never to the row of the same ID in the other one.
void TestNoticeWindows::deleteStaysOnTheDatabaseTheWindowOpened()
{
    QFETCH(bool, openedOnServer);
    TestSchool local;
    seed(local, {{u"本地通知A"_s, u"u"_s, u"1"_s, u"a"_s}});
    TestSchool serverSchool;
    // Each fresh table gets ID 1 for its only row, so both databases hold a row with the same ID.
    seed(serverSchool, {{u"服务器通知X"_s, u"u"_s, u"1"_s, u"x"_s}});
    ServerShare server;
    const QString serverPath = server.publish(serverSchool);
    const QString localPath = local.dbPath();
    WindowHarness h(local, {.signedIn = WindowHarness::kAdmin});
    h.session().openpath = openedOnServer ? serverPath : localPath;
    auto *w = h.open<NoticeAdminWindow>(kNoticeAdminWindow);
    // openpath is switched after the window opened and before the delete.
    h.session().openpath = openedOnServer ? localPath : serverPath;
    answerSignIn(QString());
    ui::signInButton(w)->click();
    h.responder.answer(true);
    ui::deleteButton(w)->click();
    // kept is the notice in the database the window did not open.
    const QString kept = openedOnServer ? u"本地通知A"_s : u"服务器通知X"_s;
    const QString removed = openedOnServer ? u"服务器通知X"_s : u"本地通知A"_s;
    QCOMPARE(h.responder.shown().value(0).text, u" 确 实 要 删 除 (%1) 这 一 记 录 ？"_s.arg(removed));
    // Each file is read directly. The opened one must be empty and the other must still hold its
    // row.
    for (const QString &path : {localPath, serverPath}) {
        db::Connection c(path);
        const QString left = c.scalar(uR"(select group_concat("发布题目") from "信息")"_s).toString();
        QCOMPARE(left, path == (openedOnServer ? localPath : serverPath) ? kept : QString());
    }
}

void TestNoticeWindows::windowsOpenEachOther()
{
    TestSchool school;
    seed(school, {{u"A"_s, u"u"_s, u"1"_s, u"a"_s}});
    WindowHarness h(school, {.today = kToday});
    // Menu actions are found by object name, and each must be enabled without a sign-in.
    for (const char *item : {"fabuxinxi", "chakanxinxi", "jwxxgl", "发布教学信息", "查看教学信息"}) {
        auto *a = h.main.findChild<QAction *>(QString::fromUtf8(item));
        QVERIFY2(a && a->isEnabled(), item);
    }
    h.trigger(u"fabuxinxi"_s);
    auto *p = h.openWindow<PublishNoticeWindow>(kPublishNoticeWindow);
    QVERIFY(p);
    pub::titleBox(p)->setText(u"没发布的"_s);
    h.responder.answer(Answer::No);
    pub::viewButton(p)->click();   // No drops the notice: the window closes and the viewer opens
    QTRY_VERIFY(!h.isOpen(kPublishNoticeWindow));
    auto *v = h.openWindow<ViewNoticesWindow>(kViewNoticesWindow);
    QVERIFY(v);
    QCOMPARE(itemTexts(ui::titleList(v)), QStringList{u"A"_s});

    // A second open only brings it to the front: nothing is read again.
    school.db().exec(uR"(delete from "信息")"_s);
    school.closeDb();
    h.trigger(u"chakanxinxi"_s);
    // A second trigger returns the same window instance.
    QCOMPARE(h.openWindow<ViewNoticesWindow>(kViewNoticesWindow), v);
    QCOMPARE(itemTexts(ui::titleList(v)), QStringList{u"A"_s});

    // 发布 in the viewer closes it and opens an empty publish window, and nothing is written.
    ui::publishButton(v)->click();
    QTRY_VERIFY(!h.isOpen(kViewNoticesWindow));
    p = h.openWindow<PublishNoticeWindow>(kPublishNoticeWindow);
    QVERIFY(p);
    QCOMPARE(pub::titleBox(p)->text(), QString());
    QCOMPARE(school.count(uR"(select count(*) from "信息")"_s), 0);
}

void TestNoticeWindows::framelessWindowsMoveByTheirHeading_data()
{
    // The headings are Label1 in 发布信息 and Label2 in 查看信息.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("heading");
    QTest::newRow("发布信息") << QString::fromUtf16(kPublishNoticeWindow) << u"Label1"_s;
    QTest::newRow("查看信息") << QString::fromUtf16(kViewNoticesWindow) << u"Label2"_s;
}

// Without a title bar, a drag on the heading moves the window.
void TestNoticeWindows::framelessWindowsMoveByTheirHeading()
{
    QFETCH(QString, window);
    QFETCH(QString, heading);
    TestSchool school;
    WindowHarness h(school, {.today = kToday});
    QWidget *w = h.main.showWindow(window);
    QVERIFY(w);
    // The frameless parent is what moves; the window's content sits inside it.
    QWidget *frame = w->parentWidget();
    QVERIFY(frame->windowFlags() & Qt::FramelessWindowHint);
    auto *label = w->findChild<QLabel *>(heading);
    QVERIFY(label);
    const QPoint before = frame->pos();
    // Pressed at (10, 5) and released at (50, 25), so the frame should move by (40, 20).
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(10, 5));
    // A move with the button held (QTest's own move carries no button).
    const QPoint to(50, 25);
    // The event's own button is NoButton while LeftButton is held, which is how a drag reports its
    // buttons.
    QMouseEvent drag(QEvent::MouseMove, to, label->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(label, &drag);
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(50, 25));
    // before + (50 − 10, 25 − 5) = before + (40, 20).
    QCOMPARE(frame->pos(), before + QPoint(40, 20));
}

void TestNoticeWindows::shots()
{
    TestSchool school;
    seed(school, {{u"关于期末考试安排的通知"_s, u"教导处"_s, u"2026/11/5"_s, u"各班：\r\n期末考试定于1月10日开始。"_s},
                  {u"运动会通知"_s, u"体育组"_s, u"2026/10/8"_s, u"秋季运动会。"_s}});
    ProgramFontScope font;
    // realSize lays the windows out at their real size, so text widths can be compared.
    WindowHarness h(school, {.today = kToday, .realSize = true});
    for (const char16_t *name : {kPublishNoticeWindow, kViewNoticesWindow, kNoticeAdminWindow}) {
        QWidget *w = h.main.showWindow(name);
        QVERIFY(w);
        // Lets the pending layout events run before any size is read.
        QCoreApplication::processEvents();
        // Every control shows its whole text.
        for (QPushButton *b : w->findChildren<QPushButton *>())
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
        for (QLabel *l : w->findChildren<QLabel *>()) {
            // Hidden or empty labels are skipped, since an empty detail label has no text to fit.
            if (l->isVisible() && !l->text().isEmpty())
                QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->text()));
        }
        saveShot(h.main.grab().toImage(), QString::fromUtf16(name));
        // Closes the frame, so each window is measured and shot on its own.
        w->parentWidget()->close();
    }
}

QTEST_MAIN(TestNoticeWindows)
#include "tst_notice_windows.moc"
