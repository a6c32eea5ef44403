// The sign-in dialog, the password change and the sign-in toggles.
#include "fixtures/busy_timeout_scope.h"
#include "fixtures/controls/shell.h"
#include "fixtures/sign_in_steps.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_harness.h"
#include "widgets/messages.h"
#include "shell/password_change_dialog.h"
#include "shell/sign_in_dialog.h"
#include "kit/sign_in_toggle.h"
#include "kit/window_names.h"
#include "db/typed_read.h"
#include "school/account_row.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
using namespace Qt::StringLiterals;
using tessaly::test::TestSchool;

namespace {

// Every 密码 of 教导处 by id.
QMap<int, QString> passwords(TestSchool &school)
{
    QMap<int, QString> out;
    // Each call runs a fresh query, so a map taken before an action can be compared with one taken
    // after it. Keying by id means the comparison catches any row that was added, removed or
    // changed, not only the row the test aimed at.
    QSqlQuery q = school.db().query(QStringLiteral(R"(select "id","密码" from "教导处")"));
    while (q.next())
        out.insert(q.value(0).toInt(), q.value(1).toString());
    return out;
}

// A school with the accounts the tests sign in with.
struct Accounts {
    TestSchool school;
    int classRow = 0;      // 初二年级组 三班, head teacher 王老师 / "t123"
    int teachingRow = 0;   // 王老师 teaches 语文 in 三班 / "w456"
    int otherRow = 0;      // 王老师 teaches 数学 in 一班 / "w789"
    // Builds three accounts. All three use the same teacher name but each has its own password, so
    // a sign-in only succeeds if the row id picks the right 密码. The administrator password is set
    // to "adm".
    Accounts()
    {
        school.setAdminPassword(QStringLiteral("adm"));
        school.addGradeGroup(QStringLiteral("初二年级组"));
        classRow = school.addClass(QStringLiteral("初二年级组"), QStringLiteral("三班"), QStringLiteral("王老师"),
                                   QStringLiteral("t123"));
        // Shares its teacher name with the class row above but not its password. Signing in with
        // "w456" against classRow, or "t123" against teachingRow, would therefore be refused.
        teachingRow = school.addTeaching(QStringLiteral("初二年级组"), QStringLiteral("三班"),
                                         QStringLiteral("语文"), QStringLiteral("王老师"), QStringLiteral("w456"));
        otherRow = school.addTeaching(QStringLiteral("初二年级组"), QStringLiteral("一班"), QStringLiteral("数学"),
                                      QStringLiteral("王老师"), QStringLiteral("w789"));
        // Setup ends with the database closed. Tests that write to it again (toggleRefusals, for
        // example) close it once more before building a WindowHarness on it.
        school.closeDb();
    }
};

// A window with a sign-in toggle: the choices, the toggle and what it enables.
struct Host {
    // The widgets are created with the window as their parent, so they are deleted with it. The
    // same holds for the toggle, which is built with &window as its parent.
    QWidget window;
    QComboBox *gradeGroupCombo = new QComboBox(&window);
    QComboBox *classCombo = new QComboBox(&window);
    QComboBox *subjectCombo = new QComboBox(&window);
    QPushButton *signInButton = new QPushButton(&window);
    QWidget *editFrame = new QWidget(&window);
    SignInToggle *toggle = nullptr;
    Account account;   // the window's choice (not read by the administrator kind)

    // databasePath: the database the window opened; empty for a window on openpath.
    Host(SignInToggle::Kind kind, WindowHost &host, const QString &databasePath = QString())
    {
        // Each combo gets exactly one item. Index 0 therefore means the value is chosen, and index
        // -1 (set in toggleRefusals) leaves currentText empty, meaning nothing is chosen.
        gradeGroupCombo->addItem(QStringLiteral("初二年级组"));
        classCombo->addItem(QStringLiteral("三班"));
        subjectCombo->addItem(QStringLiteral("语文"));
        // With a path, the toggle is bound to the database the window opened. Without one, it is
        // given only the host. passwordChangeGoesToTheWindowsDatabase relies on the first form.
        toggle = databasePath.isEmpty() ? new SignInToggle(kind, signInButton, host, &window)
                                        : new SignInToggle(kind, signInButton, host, databasePath, &window);
        // The window's choice: what its combos show.
        const auto shown = [](QComboBox *combo) { return [combo] { return combo->currentText(); }; };
        // Only the Teacher kind gets a subject getter. The other kinds get an empty std::function,
        // so the subject combo plays no part for them.
        toggle->setChoices({shown(gradeGroupCombo), shown(classCombo),
                            kind == SignInToggle::Kind::Teacher ? shown(subjectCombo) : std::function<QString()>()});
        // editFrame is the widget the tests expect to be enabled while signed in and disabled
        // while signed out.
        toggle->setEditors({editFrame});
        // The getter captures this and reads account at call time. That is why tests may assign
        // host.account after building the Host and before clicking.
        if (kind != SignInToggle::Kind::Admin)
            toggle->setAccount([this] { return account; });
    }
};

} // namespace

// Qt Test slots are run in declaration order by QTEST_MAIN. Each *_data slot supplies the rows for
// the slot of the same name without the suffix, and that slot runs once per row.
class TestSignIn : public QObject {
    Q_OBJECT

private slots:
    void dialogOpensEmpty();
    void wrongPassword();
    void rightPassword_data();
    void rightPassword();
    void escapeCancels();
    void emptyStoredPassword();

    void passwordChange_data();
    void passwordChange();
    void passwordChangeRefusals_data();
    void passwordChangeRefusals();
    void passwordChangeWithoutRow_data();
    void passwordChangeWithoutRow();
    void passwordChangeCancelKeepsSignIn();
    void passwordChangeGoesToTheWindowsDatabase();
    void passwordTypedLongerThanTheBoxes();

    void toggleRefusals_data();
    void toggleRefusals();
    void adminToggleRefusesWithoutAdminRow();
    void toggleSignsInAndOut_data();
    void toggleSignsInAndOut();
    void toggleUsesItsOwnAccount();
    void toggleFailedSignInChangesNothing();
    void toggleShowsSessionState();

    void failedLookupKeepsItsMessage_data();
    void failedLookupKeepsItsMessage();
};

// Checks the sign-in dialog's names, captions, buttons and empty password box while it is modal.
// Pressing 登陆 with nothing typed is refused, and cancelling leaves the session untouched.
void TestSignIn::dialogOpensEmpty()
{
    Accounts a;
    WindowHarness h(a.school, {.shown = false});
    Account who{QStringLiteral("管理员"), QStringLiteral("adm")};
    // The session is given a different name first. That way the final check can tell "left as it
    // was" apart from "cleared" after the cancelled sign-in.
    h.session().denglu = QStringLiteral("别人");
    bool checked = false;
    // The callback is registered before runSignIn opens the dialog, so the checks run while the
    // dialog is modal. QVERIFY inside a lambda only returns from the lambda, which is why the
    // checked flag is tested afterwards.
    whenModal([&](QWidget *w) {
        auto *d = qobject_cast<SignInDialog *>(w);
        QVERIFY(d);
        QCOMPARE(d->objectName(), QStringLiteral("登陆"));
        QCOMPARE(d->windowTitle(), QStringLiteral("登录"));
        QCOMPARE(sign_in::captions(d).size(), 2);
        QCOMPARE(sign_in::captions(d)[0]->text(), QStringLiteral("用户名称(&U):"));
        QCOMPARE(sign_in::captions(d)[1]->text(), QStringLiteral("密    码(&P):"));
        QCOMPARE(sign_in::okButton(d)->text(), QStringLiteral("登陆"));
        QCOMPARE(sign_in::cancelButton(d)->text(), QStringLiteral("取消"));
        QCOMPARE(sign_in::changePasswordButton(d)->text(), QStringLiteral("修改密码"));
        QCOMPARE(sign_in::accountBox(d)->text(), QStringLiteral("管理员"));
        // The stored password never appears: the box opens empty.
        QCOMPARE(sign_in::passwordBox(d)->text(), QString());
        QCOMPARE(sign_in::passwordBox(d)->echoMode(), QLineEdit::Password);
        // Besides hiding the text, the box has input-method composition turned off.
        QVERIFY(!sign_in::passwordBox(d)->testAttribute(Qt::WA_InputMethodEnabled));
        QCOMPARE(d->focusWidget(), sign_in::passwordBox(d));
        saveShot(d->grab().toImage(), QStringLiteral("sign_in_dialog"));
        // Pressing 登陆 at once does not sign in.
        ScriptedResponder &responder = h.responder;
        // The box is still empty while the stored administrator password is "adm", so the click
        // must be refused with one message.
        sign_in::okButton(d)->click();
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("无效的密码，请重试!")});
        checked = true;
        // Cancelling ends the modal dialog, so runSignIn returns false.
        sign_in::cancelButton(d)->click();
    });
    QVERIFY(!runSignIn(h.main, who));
    QVERIFY(checked);
    QCOMPARE(h.session().denglu, QStringLiteral("别人"));
}

// A near miss ("t12" against "t123") is refused without closing the dialog. A second try in the
// same dialog then succeeds.
void TestSignIn::wrongPassword()
{
    Accounts a;
    WindowHarness h(a.school, {.shown = false});
    Account who{QStringLiteral("王老师"), QStringLiteral("t123"), QString::number(a.classRow)};
    ScriptedResponder &responder = h.responder;
    bool stayed = false;
    whenModal([&](QWidget *w) {
        auto *d = qobject_cast<SignInDialog *>(w);
        QVERIFY(d);
        sign_in::passwordBox(d)->setText(QStringLiteral("t12"));
        sign_in::okButton(d)->click();
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("无效的密码，请重试!")});
        QCOMPARE(responder.last().title, QStringLiteral("登录"));
        QVERIFY(d->isVisible());
        // After a refusal the wrong text is selected and the box keeps focus, so the next keys
        // typed replace it.
        QCOMPARE(sign_in::passwordBox(d)->selectedText(), QStringLiteral("t12"));
        QCOMPARE(d->focusWidget(), sign_in::passwordBox(d));
        // A failed attempt must not set the session name, even for the moment before a retry.
        QCOMPARE(h.session().denglu, QString());
        stayed = true;
        // Retries are unlimited.
        sign_in::passwordBox(d)->setText(QStringLiteral("t123"));
        sign_in::okButton(d)->click();
    });
    QVERIFY(runSignIn(h.main, who));
    QVERIFY(stayed);
    QCOMPARE(h.session().denglu, QStringLiteral("王老师"));
    // Only the refusal produced a message; the successful retry shows none.
    QCOMPARE(responder.shown().size(), 1);
}

void TestSignIn::rightPassword_data()
{
    QTest::addColumn<bool>("enterKey");
    QTest::newRow("button") << false;
    QTest::newRow("Enter in the password box") << true;
}

// Runs once with the 登陆 button and once with Return in the password box. Both must sign in with no
// message and close the dialog.
void TestSignIn::rightPassword()
{
    QFETCH(bool, enterKey);
    Accounts a;
    WindowHarness h(a.school, {.shown = false});
    Account who{QStringLiteral("王老师"), QStringLiteral("w456"), QString::number(a.teachingRow)};
    ScriptedResponder &responder = h.responder;
    whenModal([&](QWidget *w) {
        auto *d = qobject_cast<SignInDialog *>(w);
        QVERIFY(d);
        // keyClicks sends real key events, so the text goes through the box's own key handling
        // rather than setText.
        QTest::keyClicks(sign_in::passwordBox(d), QStringLiteral("w456"));
        if (enterKey)
            QTest::keyClick(sign_in::passwordBox(d), Qt::Key_Return);
        else
            sign_in::okButton(d)->click();
    });
    QVERIFY(runSignIn(h.main, who));
    QCOMPARE(h.session().denglu, QStringLiteral("王老师"));
    QVERIFY(responder.shown().isEmpty());
    QVERIFY(!h.isOpen(kSignInDialog));
}

void TestSignIn::escapeCancels()
{
    Accounts a;
    WindowHarness h(a.school, {.shown = false});
    Account who{QStringLiteral("管理员"), QStringLiteral("adm")};
    whenModal([&](QWidget *w) {
        auto *d = qobject_cast<SignInDialog *>(w);
        QVERIFY(d);
        sign_in::passwordBox(d)->setText(QStringLiteral("adm"));
        // Escape rejects the dialog even though the right password is already typed.
        QTest::keyClick(sign_in::passwordBox(d), Qt::Key_Escape);
    });
    QVERIFY(!runSignIn(h.main, who));
    QCOMPARE(h.session().denglu, QString());
}

// The school is built without setAdminPassword, so the stored password is empty. Pressing 登陆 on
// the empty box matches it, unlike dialogOpensEmpty, where "adm" is stored.
void TestSignIn::emptyStoredPassword()
{
    TestSchool school;   // the delivered administrator row has an empty password
    WindowHarness h(school, {.shown = false});
    Account who{QStringLiteral("管理员"), QString()};
    whenModal([&](QWidget *w) { sign_in::okButton(qobject_cast<SignInDialog *>(w))->click(); });
    QVERIFY(runSignIn(h.main, who));
    QCOMPARE(h.session().denglu, QStringLiteral("管理员"));
}

void TestSignIn::passwordChange_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<int>("row");   // 0 administrator, 1 class, 2 teaching
    QTest::addColumn<QString>("newPassword");
    QTest::newRow("administrator") << QStringLiteral("管理员") << QStringLiteral("adm") << 0 << QStringLiteral("new1");
    QTest::newRow("head teacher") << QStringLiteral("王老师") << QStringLiteral("t123") << 1
                                  << QStringLiteral("abcd12");   // 6 half-width characters: the most
    // A single character is accepted as a new password; only an empty one is refused.
    QTest::newRow("subject teacher") << QStringLiteral("王老师") << QStringLiteral("w456") << 2 << QStringLiteral("x");
}

// Changes the password from inside the sign-in dialog, one row per account kind. The change must
// sign the account in, write exactly the target row, and update the Account it was given.
void TestSignIn::passwordChange()
{
    QFETCH(QString, account);
    QFETCH(QString, oldPassword);
    QFETCH(int, row);
    QFETCH(QString, newPassword);
    Accounts a;
    // Accounts does not record the administrator row, so its id is looked up by name.
    const int adminRow = a.school.value(QStringLiteral(R"(select "id" from "教导处" where "名称"=?)"),
                                        {QStringLiteral("管理员")}).toInt();
    const int target = row == 0 ? adminRow : row == 1 ? a.classRow : a.teachingRow;
    WindowHarness h(a.school, {.shown = false});
    // The administrator account carries no id. The class and teaching accounts carry their row id
    // as text.
    Account who{account, oldPassword, row == 0 ? QString() : QString::number(target)};
    // The snapshot with only the target entry replaced is what the database must look like
    // afterwards.
    QMap<int, QString> expected = passwords(a.school);
    expected[target] = newPassword;
    a.school.closeDb();

    ScriptedResponder &responder = h.responder;
    bool changed = false;
    // whenChangingPassword drives the change with the old and new passwords. The callback only
    // inspects the change dialog, and changed proves the callback ran.
    whenChangingPassword(oldPassword, newPassword, [&](PasswordChangeDialog *c) {
        QCOMPARE(c->windowTitle(), QStringLiteral("修改个人密码"));
        QCOMPARE(password_change::accountBox(c)->text(), account);
        QCOMPARE(c->focusWidget(), password_change::passwordBox(c));
        saveShot(c->grab().toImage(), QStringLiteral("password_change_dialog"));
        changed = true;
    });
    QVERIFY(runSignIn(h.main, who));   // the change signs the account in
    QVERIFY(changed);
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("密码修改成功。")});
    QCOMPARE(responder.last().title, QStringLiteral("提示……"));
    QCOMPARE(passwords(a.school), expected);   // exactly that row
    // The Account passed to runSignIn ends up holding the new password.
    QCOMPARE(who.password, newPassword);
    QCOMPARE(h.session().denglu, account);
    QVERIFY(!h.isOpen(kSignInDialog));
    QVERIFY(!h.isOpen(kPasswordChangeDialog));
}

void TestSignIn::passwordChangeRefusals_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("new1");
    QTest::addColumn<QString>("new2");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("boxesAfter");   // txtPassword, Text1, Text2
    QTest::addColumn<QString>("focus");
    // Wrong old password: only the old-password box is cleared and focused. The typed new
    // passwords stay.
    QTest::newRow("wrong old password")
        << QStringLiteral("t12") << QStringLiteral("n1") << QStringLiteral("n1")
        << QStringLiteral("你输入的原密码不正确，如果忘记，请与管理员联系。")
        << QStringList{QString(), QStringLiteral("n1"), QStringLiteral("n1")} << QStringLiteral("txtPassword");
    // New passwords that differ: both new boxes are cleared and Text1 takes focus, while the
    // correct old password is kept.
    QTest::newRow("new passwords differ")
        << QStringLiteral("t123") << QStringLiteral("n1") << QStringLiteral("n2")
        << QStringLiteral("你两次输入的新密码不相同，请重新输入。")
        << QStringList{QStringLiteral("t123"), QString(), QString()} << QStringLiteral("Text1");
    QTest::newRow("new password empty")
        << QStringLiteral("t123") << QString() << QString()
        << QStringLiteral("新密码不能为空，请重新输入。")
        << QStringList{QStringLiteral("t123"), QString(), QString()} << QStringLiteral("Text1");
}

// Each refusal shows its message titled 提示……, resets the boxes and focus as the row says, and
// keeps the change dialog open. The database, the Account and the session stay as they were.
void TestSignIn::passwordChangeRefusals()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, new1);
    QFETCH(QString, new2);
    QFETCH(QString, message);
    QFETCH(QStringList, boxesAfter);
    QFETCH(QString, focus);
    Accounts a;
    WindowHarness h(a.school, {.shown = false});
    Account who{QStringLiteral("王老师"), QStringLiteral("t123"), QString::number(a.classRow)};
    const QMap<int, QString> before = passwords(a.school);
    a.school.closeDb();

    ScriptedResponder &responder = h.responder;
    bool signInStayed = false;
    whenModal([&](QWidget *w) {
        auto *d = qobject_cast<SignInDialog *>(w);
        // The inner callback has to be registered before the change-password click below, because
        // that click opens the second modal dialog.
        whenModal([&](QWidget *w2) {
            auto *c = qobject_cast<PasswordChangeDialog *>(w2);
            QVERIFY(c);
            password_change::passwordBox(c)->setText(oldPassword);
            password_change::newPasswordBox(c)->setText(new1);
            password_change::repeatPasswordBox(c)->setText(new2);
            password_change::okButton(c)->click();
            QCOMPARE(responder.texts(), QStringList{message});
            QCOMPARE(responder.last().title, QStringLiteral("提示……"));
            // The boxes are read in the same order as the boxesAfter column: txtPassword, Text1,
            // Text2.
            QCOMPARE((QStringList{password_change::passwordBox(c)->text(), password_change::newPasswordBox(c)->text(), password_change::repeatPasswordBox(c)->text()}), boxesAfter);
            QCOMPARE(c->focusWidget()->objectName(), focus);
            QVERIFY(c->isVisible());
            password_change::cancelButton(c)->click();
        });
        sign_in::changePasswordButton(d)->click();
        // Read after the change dialog was cancelled: the sign-in dialog is expected to still be
        // showing.
        signInStayed = d->isVisible();
        sign_in::cancelButton(d)->click();
    });
    QVERIFY(!runSignIn(h.main, who));
    QVERIFY(signInStayed);
    QCOMPARE(passwords(a.school), before);
    QCOMPARE(who.password, QStringLiteral("t123"));
    QCOMPARE(h.session().denglu, QString());
}

// Every row names an account for which no row matches: the administrator row removed, an id not in
// the table, an empty id, an id that is no number, or a real class row under another name.
void TestSignIn::passwordChangeWithoutRow_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("removeAdmin");
    QTest::newRow("administrator row missing") << QStringLiteral("管理员") << QString() << true;
    QTest::newRow("deleted class row") << QStringLiteral("王老师") << QStringLiteral("999") << false;
    QTest::newRow("empty id") << QStringLiteral("王老师") << QString() << false;
    QTest::newRow("id that is no number") << QStringLiteral("王老师") << QStringLiteral("1 or 1=1") << false;
    // "CLASS" is a marker the test swaps for the class row's id. The row therefore exists, but its
    // name does not match the account.
    QTest::newRow("name not on the row") << QStringLiteral("李老师") << QStringLiteral("CLASS") << false;
}

// With no matching row, the change shows exactly one message. That message names the account and
// is not the success text, the dialog stays open, and nothing is written.
void TestSignIn::passwordChangeWithoutRow()
{
    QFETCH(QString, account);
    QFETCH(QString, id);
    QFETCH(bool, removeAdmin);
    Accounts a;
    if (removeAdmin)
        QVERIFY(a.school.removeAdmin());
    // Swaps the marker for the real id before the Account is built from it.
    if (id == QStringLiteral("CLASS"))
        id = QString::number(a.classRow);
    WindowHarness h(a.school, {.shown = false});
    Account who{account, QStringLiteral("old"), id};
    const QMap<int, QString> before = passwords(a.school);
    a.school.closeDb();

    ScriptedResponder &responder = h.responder;
    whenModal([&](QWidget *w) {
        auto *d = qobject_cast<SignInDialog *>(w);
        whenModal([&](QWidget *w2) {
            auto *c = qobject_cast<PasswordChangeDialog *>(w2);
            QVERIFY(c);
            password_change::passwordBox(c)->setText(QStringLiteral("old"));
            password_change::newPasswordBox(c)->setText(QStringLiteral("new"));
            password_change::repeatPasswordBox(c)->setText(QStringLiteral("new"));
            password_change::okButton(c)->click();
            QVERIFY(c->isVisible());
            password_change::cancelButton(c)->click();
        });
        sign_in::changePasswordButton(d)->click();
        sign_in::cancelButton(d)->click();
    });
    QVERIFY(!runSignIn(h.main, who));
    QCOMPARE(responder.shown().size(), 1);
    QVERIFY(responder.last().text.contains(account));
    QVERIFY(!responder.last().text.contains(QStringLiteral("成功")));
    QCOMPARE(passwords(a.school), before);
    QCOMPARE(who.password, QStringLiteral("old"));
    QCOMPARE(h.session().denglu, QString());
}

// Checks the change dialog's captions and password boxes, and that its new-password box holds at
// most six characters. Escape closes only the change dialog, and the sign-in dialog then signs in
// with the old password.
void TestSignIn::passwordChangeCancelKeepsSignIn()
{
    Accounts a;
    WindowHarness h(a.school, {.shown = false});
    Account who{QStringLiteral("王老师"), QStringLiteral("t123"), QString::number(a.classRow)};
    bool signInOpen = false;
    int maxLength = 0;
    whenModal([&](QWidget *w) {
        auto *d = qobject_cast<SignInDialog *>(w);
        whenModal([&](QWidget *w2) {
            auto *c = qobject_cast<PasswordChangeDialog *>(w2);
            QVERIFY(c);
            QCOMPARE(password_change::okButton(c)->text(), QStringLiteral("确定(&Y)"));
            QCOMPARE(password_change::cancelButton(c)->text(), QStringLiteral("取消(&C)"));
            QCOMPARE(password_change::captions(c).last()->text(), QStringLiteral("密码最多6位数字或英文字符"));
            for (QLineEdit *box : {password_change::passwordBox(c), password_change::newPasswordBox(c), password_change::repeatPasswordBox(c)}) {
                QCOMPARE(box->echoMode(), QLineEdit::Password);
                QVERIFY(!box->testAttribute(Qt::WA_InputMethodEnabled));
            }
            // Nine characters are typed and the box keeps six. That length is what the final check
            // compares against.
            QTest::keyClicks(password_change::newPasswordBox(c), QStringLiteral("123456789"));
            maxLength = password_change::newPasswordBox(c)->text().size();
            // Escape goes to the change dialog. The code below then runs with the sign-in dialog
            // still open.
            QTest::keyClick(password_change::newPasswordBox(c), Qt::Key_Escape);
        });
        sign_in::changePasswordButton(d)->click();
        signInOpen = d->isVisible();
        sign_in::passwordBox(d)->setText(QStringLiteral("t123"));
        sign_in::okButton(d)->click();
    });
    QVERIFY(runSignIn(h.main, who));
    QVERIFY(signInOpen);   // cancelling the change closes only the change
    QCOMPARE(maxLength, 6);    // the password rule
}

// A new password is held to the password rule as it is typed; typed the same
// way into 登陆 it is the same password.
void TestSignIn::passwordChangeGoesToTheWindowsDatabase()
{
    // A window opened on the local database, then openpath switched to the server
    // (a database with the same rows): the change is written where the window signs in.
    Accounts local;
    // A second school with identical rows stands in for the server. Its passwords are recorded to
    // prove that nothing is written there.
    Accounts server;
    const QMap<int, QString> serverPasswords = passwords(server.school);
    server.school.closeDb();
    WindowHarness h(local.school, {.shown = false});
    // The toggle is given the path the session had open at this point, the local school. The
    // switch of openpath below must not move it.
    Host window(SignInToggle::Kind::HeadTeacher, h.main, h.session().openpath);
    window.account = Account{QStringLiteral("王老师"), QStringLiteral("t123"), QString::number(local.classRow)};
    h.session().openpath = server.school.dbPath();

    // Registered before the click. With no callback, the change runs straight through with "t123"
    // replaced by "n1".
    whenChangingPassword(QStringLiteral("t123"), QStringLiteral("n1"));
    // Signed out, the click opens the sign-in dialog, the change runs inside it, and the toggle
    // ends signed in.
    window.signInButton->click();
    QVERIFY(window.toggle->isSignedIn());
    QCOMPARE(h.responder.texts(), QStringList{QStringLiteral("密码修改成功。")});
    QCOMPARE(passwords(local.school).value(local.classRow), QStringLiteral("n1"));
    local.school.closeDb();
    QCOMPARE(passwords(server.school), serverPasswords);
    server.school.closeDb();

    // The window signs in with the new password afterwards.
    window.signInButton->click();
    QVERIFY(!window.toggle->isSignedIn());
    // Signing in with the new password proves it landed in the database the toggle uses.
    QVERIFY(signInThrough(window.signInButton, QStringLiteral("n1")));
    QVERIFY(window.toggle->isSignedIn());
}

void TestSignIn::passwordTypedLongerThanTheBoxes()
{
    // The new password keeps the rule of every box that sets one (6 GBK bytes,
    // blanks included); 登陆 then takes it as typed.
    Accounts a;
    WindowHarness h(a.school, {.shown = false});
    Account who{QStringLiteral("王老师"), QStringLiteral("t123"), QString::number(a.classRow)};
    const QString kTooLong = QStringLiteral("输入的密码内容不能超过6个半角字符长度。");
    // The new password is ten characters with a leading blank. Only the first six, " abcd1",
    // survive.
    whenChangingPassword(QStringLiteral("t123"), QStringLiteral(" abcd12345"));
    QVERIFY(runSignIn(h.main, who));
    QCOMPARE(a.school.value(QStringLiteral(R"(select "密码" from "教导处" where "id"=?)"), {a.classRow}).toString(),
             QStringLiteral(" abcd1"));
    // The eight refusals match four characters past the sixth in each of the two new-password
    // boxes, followed by the one success message.
    QCOMPARE(h.responder.texts(), QStringList(8, kTooLong) << QStringLiteral("密码修改成功。"));
    a.school.closeDb();

    // Signing out and clearing the responder mean the checks below count only the second sign-in.
    h.signOut();
    h.responder.clear();
    QString inBox;
    whenModal([&](QWidget *w) {
        auto *d = qobject_cast<SignInDialog *>(w);
        QVERIFY(d);
        // The sign-in box allows eight, more than the six stored, so the stored password fits in
        // it whole.
        QCOMPARE(sign_in::passwordBox(d)->maxLength(), 8);
        typeKeys(sign_in::passwordBox(d), QStringLiteral(" abcd1"));
        inBox = sign_in::passwordBox(d)->text();
        QTest::keyClick(sign_in::passwordBox(d), Qt::Key_Return);
    });
    QVERIFY(runSignIn(h.main, who));
    QCOMPARE(inBox, QStringLiteral(" abcd1"));
    QVERIFY(h.responder.shown().isEmpty());
}

// The account's row deleted since the window read it.
const QString kRowGone = QStringLiteral("<deleted>");

void TestSignIn::toggleRefusals_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("gradeGroup");
    QTest::addColumn<QString>("klass");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("stored");   // 密码 of the account's row at the click, or kRowGone
    QTest::addColumn<QString>("message");
    // The kind travels as an int column and is cast back to SignInToggle::Kind in the test.
    const int head = int(SignInToggle::Kind::HeadTeacher);
    const int teacher = int(SignInToggle::Kind::Teacher);
    const QString g = QStringLiteral("初二年级组"), c = QStringLiteral("三班"), s = QStringLiteral("语文");
    const QString u = QStringLiteral("王老师"), p = QStringLiteral("t123");
    // Each refusal row leaves out one choice or one account field. The expected message differs by
    // kind, so the class message for a head teacher differs from the one for a teacher.
    QTest::newRow("head: no grade group") << head << QString() << c << QString() << u << p
                                          << QStringLiteral("请选择一个年级组。");
    QTest::newRow("head: no class") << head << g << QString() << QString() << u << p
                                    << QStringLiteral("请至少选择一个班级。");
    QTest::newRow("head: no head teacher") << head << g << c << QString() << QString() << p
                                           << QStringLiteral("没有班主任名,请教导处添加后,才能修改。");
    // The stored password is emptied while the account still carries "t123". The refusal follows
    // the database, not the value the window read.
    QTest::newRow("head: no password") << head << g << c << QString() << u << QString()
                                       << QStringLiteral("班主任还没定密码,请教导处添加,才能修改。");
    QTest::newRow("head: row deleted")
        << head << g << c << QString() << u << kRowGone
        << QStringLiteral("找不到班主任(王老师)的账户数据，可能已被教导处删除或修改，请重新选择班级。");
    QTest::newRow("teacher: no grade group") << teacher << QString() << c << s << u << p
                                             << QStringLiteral("请选择一个年级组。");
    QTest::newRow("teacher: no class") << teacher << g << QString() << s << u << p
                                       << QStringLiteral("请选择一个班级。");
    QTest::newRow("teacher: no subject") << teacher << g << c << QString() << u << p
                                         << QStringLiteral("请选择一个学科。");
    QTest::newRow("teacher: no teacher") << teacher << g << c << s << QString() << p
                                         << QStringLiteral("本学科还没设定教师名,请教导处管理人员添加,之后才能进行输分。");
    QTest::newRow("teacher: no password")
        << teacher << g << c << s << u << QString()
        << QStringLiteral("任课教师(王老师)还没定密码,请与教导处管理人员联系,添加后,才能输分。");
    QTest::newRow("teacher: row deleted")
        << teacher << g << c << s << u << kRowGone
        << QStringLiteral("找不到任课教师(王老师)的账户数据，可能已被教导处删除或修改，请重新选择学科。");
}

// Every refusal happens before any dialog opens. It shows one message titled 提示 and leaves the
// button text, the disabled frame and the empty session name as they were.
void TestSignIn::toggleRefusals()
{
    QFETCH(int, kind);
    QFETCH(QString, gradeGroup);
    QFETCH(QString, klass);
    QFETCH(QString, subject);
    QFETCH(QString, username);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    Accounts a;
    // Teacher rows change the teaching row; head-teacher rows change the class row.
    const int row = kind == int(SignInToggle::Kind::Teacher) ? a.teachingRow : a.classRow;
    // The row is altered or deleted before the harness is built, so the toggle meets it in that
    // state at the click.
    if (stored == kRowGone)
        QVERIFY(a.school.db().exec(QStringLiteral(R"(delete from "教导处" where "id"=?)"), {row}));
    else
        QVERIFY(a.school.db().exec(QStringLiteral(R"(update "教导处" set "密码"=? where "id"=?)"), {stored, row}));
    a.school.closeDb();
    WindowHarness h(a.school, {.shown = false});
    Host host(SignInToggle::Kind(kind), h.main);
    const QString signedOut = host.signInButton->text();
    // Index -1 clears the selection, so the getter set up in Host returns empty text for that
    // choice.
    host.gradeGroupCombo->setCurrentIndex(gradeGroup.isEmpty() ? -1 : 0);
    host.classCombo->setCurrentIndex(klass.isEmpty() ? -1 : 0);
    host.subjectCombo->setCurrentIndex(subject.isEmpty() ? -1 : 0);
    // The password as the window read it when the account was chosen: the
    // stored one decides.
    host.account = Account{username, QStringLiteral("t123"), QString::number(row)};
    ScriptedResponder &responder = h.responder;
    bool dialogShown = false;
    // Records any dialog that opens and closes it, so a wrongly opened dialog fails the check
    // below instead of blocking the test.
    whenModal([&](QWidget *w) {
        dialogShown = w != nullptr;
        if (w)
            w->close();
    });
    host.signInButton->click();
    // Lets posted events run, giving a dialog the chance to open before dialogShown is checked.
    QCoreApplication::processEvents();
    QVERIFY(!dialogShown);
    QCOMPARE(responder.texts(), QStringList{message});
    QCOMPARE(responder.last().title, QStringLiteral("提示"));
    QCOMPARE(host.signInButton->text(), signedOut);
    QVERIFY(!host.editFrame->isEnabled());
    QCOMPARE(h.session().denglu, QString());
}

// The administrator toggle reads no account. A missing administrator row is enough for the click
// to refuse with its own message and open no dialog.
void TestSignIn::adminToggleRefusesWithoutAdminRow()
{
    Accounts a;
    QVERIFY(a.school.removeAdmin());
    a.school.closeDb();
    WindowHarness h(a.school, {.shown = false});
    Host host(SignInToggle::Kind::Admin, h.main);
    QCOMPARE(host.signInButton->text(), QStringLiteral("管理员 登陆(&K)"));
    ScriptedResponder &responder = h.responder;
    bool dialogShown = false;
    whenModal([&](QWidget *w) {
        dialogShown = w != nullptr;
        if (w)
            w->close();
    });
    host.signInButton->click();
    QCoreApplication::processEvents();
    QVERIFY(!dialogShown);
    QCOMPARE(responder.texts(),
             QStringList{QStringLiteral("管理员数据丢失,请确认服务器连接路径是否正确?否则无法登陆。")});
    QCOMPARE(h.session().denglu, QString());
    QCOMPARE(host.signInButton->text(), QStringLiteral("管理员 登陆(&K)"));
    QVERIFY(!host.editFrame->isEnabled());
}

void TestSignIn::toggleSignsInAndOut_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("signedOut");
    QTest::addColumn<QString>("signedIn");
    QTest::newRow("admin") << int(SignInToggle::Kind::Admin) << QStringLiteral("adm")
                           << QStringLiteral("管理员 登陆(&K)") << QStringLiteral("管理员退出登陆(&K)");
    QTest::newRow("head teacher") << int(SignInToggle::Kind::HeadTeacher) << QStringLiteral("t123")
                                  << QStringLiteral("班主任登陆 修改(&K)") << QStringLiteral("退出登陆 修改(&K)");
    QTest::newRow("teacher") << int(SignInToggle::Kind::Teacher) << QStringLiteral("w456")
                             << QStringLiteral("请任课教师 登陆(&K)") << QStringLiteral("任课教师退出登陆(&K)");
}

// One click signs in through the dialog, changing the button text, enabling the frame, setting the
// session name and emitting stateShown(true). The next click signs out the same way in reverse.
void TestSignIn::toggleSignsInAndOut()
{
    QFETCH(int, kind);
    QFETCH(QString, password);
    QFETCH(QString, signedOut);
    QFETCH(QString, signedIn);
    Accounts a;
    WindowHarness h(a.school, {.shown = false});
    Host host(SignInToggle::Kind(kind), h.main);
    // A password read before it was changed: the toggle asks for the stored one.
    if (kind == int(SignInToggle::Kind::HeadTeacher))
        host.account = Account{QStringLiteral("王老师"), QStringLiteral("earlier"), QString::number(a.classRow)};
    if (kind == int(SignInToggle::Kind::Teacher))
        host.account = Account{QStringLiteral("王老师"), QStringLiteral("earlier"), QString::number(a.teachingRow)};
    QCOMPARE(host.signInButton->text(), signedOut);
    QVERIFY(!host.editFrame->isEnabled());
    // Counts stateShown emissions. Each sign-in and sign-out here must emit exactly once, with
    // true or false.
    QSignalSpy shown(host.toggle, &SignInToggle::stateShown);

    whenModal([&](QWidget *w) {
        auto *d = qobject_cast<SignInDialog *>(w);
        QVERIFY(d);
        sign_in::passwordBox(d)->setText(password);
        sign_in::okButton(d)->click();
    });
    host.signInButton->click();
    QCOMPARE(host.signInButton->text(), signedIn);
    QVERIFY(host.toggle->isSignedIn());
    QVERIFY(host.editFrame->isEnabled());
    QCOMPARE(h.session().denglu, kind == int(SignInToggle::Kind::Admin) ? QStringLiteral("管理员") : QStringLiteral("王老师"));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.last().at(0).toBool(), true);

    // No whenModal callback is registered, so any dialog opening here would stall the test.
    host.signInButton->click();   // sign out: no dialog
    QCOMPARE(host.signInButton->text(), signedOut);
    QVERIFY(!host.editFrame->isEnabled());
    QCOMPARE(h.session().denglu, QString());
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.last().at(0).toBool(), false);
}

// The two windows use different class rows and teachers. Signing in the second makes the first
// read as signed out, and showState keeps each window reading against its own account.
void TestSignIn::toggleUsesItsOwnAccount()
{
    // Two windows with different classes chosen: each signs in its own head
    // teacher, and counts as signed in only while that account is.
    Accounts a;
    // A second class row with its own teacher and password, for the second window.
    const int siban = a.school.addClass(QStringLiteral("初二年级组"), QStringLiteral("四班"), QStringLiteral("李老师"),
                                        QStringLiteral("l888"));
    a.school.closeDb();
    WindowHarness h(a.school, {.shown = false});
    Host first(SignInToggle::Kind::HeadTeacher, h.main);
    Host second(SignInToggle::Kind::HeadTeacher, h.main);
    first.account = Account{QStringLiteral("王老师"), QStringLiteral("t123"), QString::number(a.classRow)};
    second.account = Account{QStringLiteral("李老师"), QStringLiteral("l888"), QString::number(siban)};
    QStringList offered;
    // Registers a fresh callback for each click. The password is captured by copy because the
    // string passed to answer is gone by the time the dialog opens.
    const auto answer = [&](const QString &password) {
        whenModal([&offered, password](QWidget *w) {
            auto *d = qobject_cast<SignInDialog *>(w);
            QVERIFY(d);
            offered << sign_in::accountBox(d)->text();
            sign_in::passwordBox(d)->setText(password);
            sign_in::okButton(d)->click();
        });
    };
    answer(QStringLiteral("t123"));
    first.signInButton->click();
    QVERIFY(first.toggle->isSignedIn());
    answer(QStringLiteral("l888"));
    second.signInButton->click();
    QVERIFY(second.toggle->isSignedIn());
    // The session holds one name, now the second teacher's, so the first window no longer counts
    // as signed in.
    QVERIFY(!first.toggle->isSignedIn());
    QCOMPARE(offered, (QStringList{QStringLiteral("王老师"), QStringLiteral("李老师")}));
    QCOMPARE(h.session().denglu, QStringLiteral("李老师"));
    QVERIFY(h.responder.shown().isEmpty());

    // Shown again, each window reads the sign-in against its own account.
    first.toggle->showState();
    second.toggle->showState();
    QVERIFY(!first.toggle->isSignedIn());
    QVERIFY(second.toggle->isSignedIn());
    answer(QStringLiteral("t123"));
    first.signInButton->click();
    QCOMPARE(offered.last(), QStringLiteral("王老师"));
    QVERIFY(first.toggle->isSignedIn());
    QVERIFY(!second.toggle->isSignedIn());
}

// Cancelling the dialog leaves the button text, the frame and the session name unchanged, and
// emits no stateShown.
void TestSignIn::toggleFailedSignInChangesNothing()
{
    Accounts a;
    WindowHarness h(a.school, {.shown = false});
    Host host(SignInToggle::Kind::Admin, h.main);
    QSignalSpy shown(host.toggle, &SignInToggle::stateShown);
    whenModal([&](QWidget *w) { sign_in::cancelButton(qobject_cast<SignInDialog *>(w))->click(); });
    host.signInButton->click();
    QCOMPARE(host.signInButton->text(), QStringLiteral("管理员 登陆(&K)"));
    QVERIFY(!host.editFrame->isEnabled());
    QCOMPARE(h.session().denglu, QString());
    QCOMPARE(shown.size(), 0);
}

// showState takes its state from the session name compared with the window's account, without any
// click.
void TestSignIn::toggleShowsSessionState()
{
    Accounts a;
    WindowHarness h(a.school, {.shown = false});
    Host host(SignInToggle::Kind::HeadTeacher, h.main);
    // Signed in in another window with the same account.
    host.account = Account{QStringLiteral("王老师"), QStringLiteral("t123"), QString::number(a.classRow)};
    // Setting the session name directly stands for a sign-in made in another window.
    h.session().denglu = QStringLiteral("王老师");
    host.toggle->showState();
    QVERIFY(host.toggle->isSignedIn());
    QVERIFY(host.editFrame->isEnabled());
    // A class without a head teacher is never signed in, even with denglu empty.
    host.account = Account{QString(), QString()};
    h.session().denglu.clear();
    host.toggle->showState();
    QVERIFY(!host.toggle->isSignedIn());
    QVERIFY(!host.editFrame->isEnabled());
}

// QTEST_MAIN provides main() together with the QApplication the widgets need. The .moc include is
// required because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSignIn)
#include "tst_sign_in.moc"

void TestSignIn::failedLookupKeepsItsMessage_data()
{
    QTest::addColumn<bool>("locked");   // another computer holds the write lock; else a database not the school's
    QTest::newRow("another computer writing") << true;
    QTest::newRow("not the school's database") << false;
}

// A read that fails keeps the engine's reason in Chinese, whoever finishes it.
void TestSignIn::failedLookupKeepsItsMessage()
{
    // A failed read must carry its own reason both through lookUpAccount and through finishRead.
    // The two cases are a write lock held by another connection and a file that is not a school
    // database.
    QFETCH(bool, locked);
    TestSchool school;
    school.closeDb();
    // Truncating the file leaves it with zero bytes; the writer then creates an unrelated table in
    // it.
    if (!locked) {
        QFile file(school.dbPath());   // an empty database, which the writer gives a table of its own
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    const QString expected = locked ? u"数据库正被其他用户使用，暂时不能读写，请稍后再试。"_s : db::notSchoolDatabaseSentence();
    // Its name says no waiting. Under it, the reads below are expected to fail against the lock
    // rather than wait on it.
    test::BusyTimeoutScope noWait(0);
    db::Connection c(school.dbPath());
    QVERIFY(c.ok());
    // A second connection on the same file plays the other computer. It stays open until the end
    // of the test.
    db::Connection writer(school.dbPath());
    if (locked)
        QVERIFY(writer.exec(u"BEGIN EXCLUSIVE"_s));
    else
        QVERIFY(writer.exec(u"CREATE TABLE t (x)"_s));

    // Lookup fails with DatabaseError, and errorText holds the expected sentence rather than any
    // generic text.
    const school::AccountLookup account = school::lookUpAccount(c, u"管理员"_s, QString());
    QCOMPARE(account.status, school::AccountLookup::DatabaseError);
    QCOMPARE(account.errorText, expected);
    QSqlQuery q = c.query(uR"(SELECT "密码" FROM "教导处")"_s);
    // A plain query on the same connection fails in finishRead. The connection's error then holds
    // the same sentence.
    QVERIFY(!db::finishRead(c, q));
    QCOMPARE(c.error().text, expected);
}
