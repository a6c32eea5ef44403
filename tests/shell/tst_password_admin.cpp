// 系统安全密码设置: the administrator's sign-in, the three lists, the password
// cell editor with its 6-byte limit, and the save by id.
#include "fixtures/sign_in_steps.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "widgets/flex_grid.h"
#include "widgets/messages.h"
#include "kit/cell_editor.h"
#include "kit/sign_in_toggle.h"
#include "shell/password_admin_window.h"
#include "shell/password_list.h"
#include "shell/sign_in_dialog.h"
#include "kit/window_names.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
using tessaly::test::TestSchool;

namespace {

// The refusal the window gives whenever a list choice or a save reaches it while the administrator
// is not signed in. The signed-out tests compare against it exactly, so its wording must match the
// window's.
const QString kNotSignedIn = QStringLiteral("请管理员先登陆,才能查看和修改。");
// The message expected each time input would take a password cell past six bytes.
// passwordLimit_data shows the counting: a half-width character counts one and a full-width
// character counts two.
const QString kTooLong = QStringLiteral("输入的密码内容不能超过6个半角字符长度。");

// 初一年级组: 一班 (实验班, 王明 / w1), 二班 (no head teacher, no password),
// 三班 (李华 / l3), and 张老师 teaching 语文 in 一班 (z1). 初二年级组 has no class.
struct School {
    // Holds the test database that every harness in these tests opens, and the helpers that seed
    // and read it.
    TestSchool school;
    // Ids of the 教导处 rows the helpers return. Tests read passwords back by these ids, and adminRow
    // is the administrator's own row.
    int adminRow = 0, yiban = 0, erban = 0, sanban = 0, yuwen = 0;
    School()
    {
        // The administrator's password; the sign-in steps below type "adm" to sign in.
        school.setAdminPassword(QStringLiteral("adm"));
        // The administrator's row is found by its name, so saves to the administrator's list can
        // be checked by id.
        adminRow = school.value(QStringLiteral(R"(select "id" from "教导处" where "名称"='管理员')")).toInt();
        school.addGradeGroup(QStringLiteral("初一年级组"));
        school.addGradeGroup(QStringLiteral("初二年级组"));
        // 一班 is the first row of the head-teacher list, with real name 实验班, head teacher 王明 and
        // password w1.
        yiban = school.addClass(QStringLiteral("初一年级组"), QStringLiteral("一班"), QStringLiteral("王明"),
                                QStringLiteral("w1"), QStringLiteral("实验班"));
        // 二班 gets no head teacher and no password, so it lists as a row of empty fields. The limit
        // tests type into its empty password cell from zero.
        erban = school.addClass(QStringLiteral("初一年级组"), QStringLiteral("二班"));
        // 三班 has a head teacher and password l3 but no real name, so its third column lists empty.
        sanban = school.addClass(QStringLiteral("初一年级组"), QStringLiteral("三班"), QStringLiteral("李华"),
                                 QStringLiteral("l3"));
        // The only teaching in 初一年级组, so the subject-teacher list has exactly one row.
        yuwen = school.addTeaching(QStringLiteral("初一年级组"), QStringLiteral("一班"), QStringLiteral("语文"),
                                   QStringLiteral("张老师"), QStringLiteral("z1"));
        // The fixture's connection is closed once the data is in. The tests do the same after any
        // direct write, before the window reads or saves.
        school.closeDb();
    }
    // Reads the stored password fresh from the table by id. A null or missing value comes back as
    // an empty QString, which is what 二班 gives.
    QString password(int id)
    {
        return school.value(QStringLiteral(R"(select "密码" from "教导处" where "id"=?)"), {id}).toString();
    }
};

// A true argument starts the harness session signed in as WindowHarness::kAdmin. False leaves
// signedIn empty, so the window opens signed out.
WindowHarness::Options signedIn(bool admin)
{
    return {.signedIn = admin ? WindowHarness::kAdmin : QString()};
}

// 系统安全密码设置 opened from its menu item.
PasswordAdminWindow *openFromMenu(WindowHarness &h)
{
    // The window is reached through its menu item and then looked up by its name. openWindow's
    // pointer is what every test checks before using it.
    h.trigger(QStringLiteral("xitong"));
    return h.openWindow<PasswordAdminWindow>(kPasswordAdminWindow);
}

// The head teachers of 初一年级组.
void listHeadTeachers(PasswordAdminWindow *w)
{
    // The category has to be chosen first: a grade group chosen alone lists nothing (see
    // gradeGroupWithoutCategoryListsNothing). Afterwards the grid holds the header and three rows:
    // 一班, 二班 and 三班.
    choose(password_admin::categoryCombo(w), QStringLiteral("班主任"));
    choose(password_admin::gradeGroupCombo(w), QStringLiteral("初一年级组"));
}

// Replaces a password cell's text by typing and commits it with Enter.
void typePassword(PasswordAdminWindow *w, int row, const QString &text)
{
    // The last column is the password column, the only one that opens the cell editor.
    clickCell(password_admin::passwordGrid(w), row, password_admin::passwordGrid(w)->Cols() - 1);
    // Inside a void helper, a failed QVERIFY returns from the helper only, so the test goes on and
    // fails at a later check.
    QVERIFY(password_admin::cellEditorBox(w)->isVisible());
    // Selecting all first makes the typed text replace the whole password rather than go in at the
    // caret.
    password_admin::cellEditorBox(w)->selectAll();
    typeKeys(password_admin::cellEditorBox(w), text);
    // Enter commits the text to the grid and hides the editor. Nothing is written to the database
    // until the save.
    QTest::keyClick(password_admin::cellEditorBox(w), Qt::Key_Return);
}

// Answers like a real message box as far as the focus goes: the box is a window
// of its own that takes the focus from the one that showed it, and after the box
// is dismissed nothing gives it back before the user clicks.
class BoxLikeResponder : public ScriptedResponder {
public:
    // The message is recorded as ScriptedResponder records it. Then a focusable top-level widget
    // is shown and waited on until it is active, so the password editor loses the focus. The
    // widget is destroyed on return, and the focus is left where it went.
    void notice(QWidget *parent, const QString &text, const QString &title) override
    {
        ScriptedResponder::notice(parent, text, title);
        // With no parent it is a window of its own; it goes out of scope, and closes, when notice
        // returns.
        QWidget box;
        box.setFocusPolicy(Qt::StrongFocus);
        box.show();
        // If the box never becomes active, the QVERIFY ends notice early and marks the test
        // failed.
        QVERIFY(QTest::qWaitForWindowActive(&box));
    }
};

} // namespace

// QtTest runs each private slot below as one test, in the order declared. A slot with a _data
// partner runs once for each row that partner adds.
class TestPasswordAdmin : public QObject {
    Q_OBJECT

private slots:
    void opensSignedOut();
    void choiceRefusedWhileSignedOut_data();
    void choiceRefusedWhileSignedOut();
    void signInEnablesAndSignOutCutsTheList();
    void lists_data();
    void lists();
    void gradeGroupWithoutCategoryListsNothing();
    void editorOnlyOnThePasswordColumn();
    void passwordLimit_data();
    void passwordLimit();
    void overLengthMessageThenTheNextRowKeepsBoth();
    void longStoredPasswordIsNotCutByLooking();
    void whatIsSetCanBeTypedAtSignIn();
    void saveWritesTheEditedPasswords();
    void unsavedPasswordsAsk_data();
    void unsavedPasswordsAsk();
    void saveRefusedOnceTheAdministratorIsNotSignedIn();
    void signInElsewhereEndsThisOne();
    void signInElsewhereKeepsTypedPasswords();
    void categoryChangeLeavesNoOtherList_data();
    void categoryChangeLeavesNoOtherList();
    void passwordsLandById();
    void passwordChangedElsewhereIsNotOverwritten();
    void failedSaveChangesNothing();
    void namesWithApostrophes();
    void noGradeGroup();
    void looksRight();
};

void TestPasswordAdmin::opensSignedOut()
{
    // Each test builds its own School, so no test sees another's edits.
    School s;
    WindowHarness h(s.school, signedIn(false));
    PasswordAdminWindow *w = openFromMenu(h);
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("系统安全密码设置"));
    QCOMPARE(w->windowTitle(), QStringLiteral("系统安全密码设置"));
    QVERIFY(h.responder.shown().isEmpty());
    QCOMPARE(password_admin::signInButton(w)->text(), QStringLiteral("管理员 登陆(&K)"));
    QCOMPARE(password_admin::closeButton(w)->text(), QStringLiteral("退出密码设置(&E)"));
    QCOMPARE(password_admin::saveButton(w)->text(), QStringLiteral("保存设定密码(&K)"));
    // Signed out, the choice frame and save are disabled, while the list frame stays enabled with
    // only its header.
    QVERIFY(!password_admin::choiceFrame(w)->isEnabled());
    QVERIFY(!password_admin::saveButton(w)->isEnabled());
    QVERIFY(password_admin::listFrame(w)->isEnabled());
    QCOMPARE(password_admin::listHeading(w)->text(), QStringLiteral("相关操作人员密码列表"));
    QCOMPARE(password_admin::passwordNote(w)->text(), QStringLiteral("注意:密码是小于6位半角(或3位全角)字符"));
    QCOMPARE(password_admin::choiceHeading(w)->text(), QStringLiteral("查看与修改密码"));
    QCOMPARE(password_admin::categoryCaption(w)->text(), QStringLiteral("选择类别"));
    QCOMPARE(password_admin::rangeCaption(w)->text(), QStringLiteral("选择范围"));
    // One row is the header alone; every later count is 1 plus the listed accounts.
    QCOMPARE(password_admin::passwordGrid(w)->Rows(), 1);
    QCOMPARE(gridRow(password_admin::passwordGrid(w), 0),
             (QStringList{"序号", "班级", "班实际名", " 姓  名 ", "密  码"}));
    // Both grade groups are loaded at opening, before any sign-in.
    QCOMPARE(password_admin::gradeGroupCombo(w)->count(), 2);
    // No grade group is selected at first, so nothing is listed until one is chosen.
    QCOMPARE(password_admin::gradeGroupCombo(w)->currentIndex(), -1);
    // Three categories: 管理员, 班主任 and 任课教师, as chosen in the tests below.
    QCOMPARE(password_admin::categoryCombo(w)->count(), 3);
    QVERIFY(password_admin::cellEditorBox(w)->isHidden());
}

void TestPasswordAdmin::choiceRefusedWhileSignedOut_data()
{
    // true chooses a category, false chooses a grade group; either must be refused.
    QTest::addColumn<bool>("category");
    QTest::newRow("category") << true;
    QTest::newRow("grade group") << false;
}

void TestPasswordAdmin::choiceRefusedWhileSignedOut()
{
    QFETCH(bool, category);
    School s;
    WindowHarness h(s.school, signedIn(false));
    PasswordAdminWindow *w = openFromMenu(h);
    // The frame is disabled; a choice that still arrives is refused.
    if (category)
        choose(password_admin::categoryCombo(w), QStringLiteral("管理员"));
    else
        choose(password_admin::gradeGroupCombo(w), QStringLiteral("初一年级组"));
    // Exactly one message, the refusal, titled with the program title, and the grid stays at its
    // header with no ids listed.
    QCOMPARE(h.responder.texts(), QStringList{kNotSignedIn});
    QCOMPARE(h.responder.last().title, kProgramTitle);
    QCOMPARE(password_admin::passwordGrid(w)->Rows(), 1);
    QVERIFY(w->listedIds().isEmpty());
}

void TestPasswordAdmin::signInEnablesAndSignOutCutsTheList()
{
    School s;
    WindowHarness h(s.school, signedIn(false));
    PasswordAdminWindow *w = openFromMenu(h);
    // The handler answers the sign-in dialog that the click below opens: it types the
    // administrator's password and presses OK. It is set up before the click because the dialog
    // opens inside that click.
    whenModal([](QWidget *dialog) {
        auto *d = qobject_cast<SignInDialog *>(dialog);
        QVERIFY(d);
        sign_in::passwordBox(d)->setText(QStringLiteral("adm"));
        sign_in::okButton(d)->click();
    });
    password_admin::signInButton(w)->click();
    // Once signed in, the same button offers sign-out and the choice frame, list frame and save
    // are all enabled.
    QCOMPARE(password_admin::signInButton(w)->text(), QStringLiteral("管理员退出登陆(&K)"));
    QVERIFY(password_admin::choiceFrame(w)->isEnabled());
    QVERIFY(password_admin::listFrame(w)->isEnabled());
    QVERIFY(password_admin::saveButton(w)->isEnabled());

    listHeadTeachers(w);
    // The header plus 初一年级组's three classes.
    QCOMPARE(password_admin::passwordGrid(w)->Rows(), 4);

    // The second click signs out. The list goes back to its header, the listed ids are cleared,
    // every frame and the save are disabled, and the session's denglu is emptied.
    password_admin::signInButton(w)->click();
    QCOMPARE(password_admin::signInButton(w)->text(), QStringLiteral("管理员 登陆(&K)"));
    QCOMPARE(password_admin::passwordGrid(w)->Rows(), 1);
    QVERIFY(w->listedIds().isEmpty());
    QVERIFY(!password_admin::choiceFrame(w)->isEnabled());
    QVERIFY(!password_admin::listFrame(w)->isEnabled());
    QVERIFY(!password_admin::saveButton(w)->isEnabled());
    QCOMPARE(h.session().denglu, QString());
}

void TestPasswordAdmin::lists_data()
{
    // Each row gives the category and grade group to choose, then the expected header, heading and
    // data rows, and whether the grade-group combo stays enabled.
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("gradeGroup");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<bool>("gradeGroupEnabled");

    // The administrator's list takes no grade group, so the grade-group combo is disabled and its
    // header has three columns, not five.
    QTest::newRow("administrator")
        << QStringLiteral("管理员") << QString() << QStringList{"序号", "管理员名称", "管理员密码"}
        << QStringLiteral("管理员密码列表") << QList<QStringList>{{"1", "管理员", "adm"}} << false;
    // 二班 lists all blanks and 三班 lists an empty real name, as seeded in School.
    QTest::newRow("head teachers")
        << QStringLiteral("班主任") << QStringLiteral("初一年级组")
        << QStringList{"序号", "班　级", "班实际名", "班主任名", "密  码"} << QStringLiteral("初一年级组班主任密码列表")
        << QList<QStringList>{{"1", "一班", "实验班", "王明", "w1"}, {"2", "二班", "", "", ""},
                              {"3", "三班", "", "李华", "l3"}}
        << true;
    // The teaching row lists the subject where the head-teacher list shows the real name.
    QTest::newRow("subject teachers")
        << QStringLiteral("任课教师") << QStringLiteral("初一年级组")
        << QStringList{"序号", "班　级", " 科  目 ", " 姓  名 ", "密  码"}
        << QStringLiteral("初一年级组任课教师密码列表") << QList<QStringList>{{"1", "一班", "语文", "张老师", "z1"}}
        << true;
    // A grade group without classes still gives its heading and header, with no data row and no
    // message.
    QTest::newRow("grade group without classes")
        << QStringLiteral("班主任") << QStringLiteral("初二年级组")
        << QStringList{"序号", "班　级", "班实际名", "班主任名", "密  码"} << QStringLiteral("初二年级组班主任密码列表")
        << QList<QStringList>{} << true;
}

void TestPasswordAdmin::lists()
{
    QFETCH(QString, category);
    QFETCH(QString, gradeGroup);
    QFETCH(QStringList, header);
    QFETCH(QString, title);
    QFETCH(QList<QStringList>, rows);
    QFETCH(bool, gradeGroupEnabled);
    School s;
    WindowHarness h(s.school, signedIn(true));
    PasswordAdminWindow *w = openFromMenu(h);
    QCOMPARE(password_admin::signInButton(w)->text(), QStringLiteral("管理员退出登陆(&K)"));
    QVERIFY(password_admin::choiceFrame(w)->isEnabled());
    choose(password_admin::categoryCombo(w), category);
    // An empty grade group marks the administrator's case, where none is chosen.
    if (!gradeGroup.isEmpty()) {
        // Choosing only a category leaves the grid at its header.
        QCOMPARE(password_admin::passwordGrid(w)->Rows(), 1);   // nothing new until a grade group is chosen
        choose(password_admin::gradeGroupCombo(w), gradeGroup);
    }
    // None of these cases shows a message.
    QVERIFY(h.responder.shown().isEmpty());
    QCOMPARE(password_admin::gradeGroupCombo(w)->isEnabled(), gradeGroupEnabled);
    QCOMPARE(gridRow(password_admin::passwordGrid(w), 0), header);
    QCOMPARE(password_admin::listHeading(w)->text(), title);
    // Header plus one grid row per expected row; each row is then compared cell by cell.
    QCOMPARE(password_admin::passwordGrid(w)->Rows(), 1 + int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        QCOMPARE(gridRow(password_admin::passwordGrid(w), r + 1), rows[r]);
}

void TestPasswordAdmin::gradeGroupWithoutCategoryListsNothing()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    PasswordAdminWindow *w = openFromMenu(h);
    // Signed in but with no category, a chosen grade group gives no message and no list.
    choose(password_admin::gradeGroupCombo(w), QStringLiteral("初一年级组"));
    QVERIFY(h.responder.shown().isEmpty());
    QCOMPARE(password_admin::passwordGrid(w)->Rows(), 1);
}

void TestPasswordAdmin::editorOnlyOnThePasswordColumn()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    PasswordAdminWindow *w = openFromMenu(h);
    listHeadTeachers(w);
    // Clicks in the first four columns of 一班 must not open the editor.
    for (int col = 0; col < 4; ++col) {
        clickCell(password_admin::passwordGrid(w), 1, col);
        QVERIFY2(password_admin::cellEditorBox(w)->isHidden(), qPrintable(QString::number(col)));
    }
    // 三班's password cell: the editor opens over that cell, at the cell's own size, holding l3.
    clickCell(password_admin::passwordGrid(w), 3, 4);
    QVERIFY(password_admin::cellEditorBox(w)->isVisible());
    QCOMPARE(password_admin::cellEditorBox(w)->text(), QStringLiteral("l3"));
    QCOMPARE(password_admin::cellEditorBox(w)->geometry().size(), password_admin::passwordGrid(w)->cellRect(3, 4).size());
    // Arrow keys move the caret only.
    QTest::keyClick(password_admin::cellEditorBox(w), Qt::Key_Up);
    QTest::keyClick(password_admin::cellEditorBox(w), Qt::Key_Left);
    QVERIFY(password_admin::cellEditorBox(w)->isVisible());
    QCOMPARE(w->cellEditor()->editRow(), 3);
    QTest::keyClick(password_admin::cellEditorBox(w), Qt::Key_X);
    QCOMPARE(password_admin::cellEditorBox(w)->text(), QStringLiteral("lx3"));
    // Enter hides the editor, writes lx3 into the grid and gives the focus back to the grid.
    QTest::keyClick(password_admin::cellEditorBox(w), Qt::Key_Return);
    QVERIFY(password_admin::cellEditorBox(w)->isHidden());
    QCOMPARE(password_admin::passwordGrid(w)->TextMatrix(3, 4), QStringLiteral("lx3"));
    QVERIFY(password_admin::passwordGrid(w)->hasFocus());
    QCOMPARE(s.password(s.sanban), QStringLiteral("l3"));   // nothing stored before the save
}

void TestPasswordAdmin::passwordLimit_data()
{
    // typed is the input, and pasted sends it through the clipboard in one go. kept is what the
    // editor must hold afterwards, and messages is how many over-length messages are expected.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("messages");
    // The bytes count one each: six fit, and the seventh is refused.
    QTest::newRow("7th half-width character") << QStringLiteral("1234567") << false << QStringLiteral("123456") << 1;
    // Each full-width character counts two: 一二三 makes 6, so 四 would make 8 and is refused.
    QTest::newRow("4th full-width character") << QStringLiteral("一二三四") << false << QStringLiteral("一二三") << 1;
    // 12345 makes 5, and 一 would make 7, so it is refused and 12345 stays.
    QTest::newRow("mixed: 7 bytes") << QStringLiteral("12345一") << false << QStringLiteral("12345") << 1;
    // Pasting 一二三四五 at once still keeps only 一二三, with two messages.
    QTest::newRow("5 full-width pasted at once") << QStringLiteral("一二三四五") << true << QStringLiteral("一二三") << 2;
    // The leading blank and 12345 make 6. Then 6 and the trailing blank are each refused, which
    // gives two messages.
    QTest::newRow("blanks count") << QStringLiteral(" 123456 ") << false << QStringLiteral(" 12345") << 2;
    // ab is 2 and 一二 is 4, exactly 6, so there is no message.
    QTest::newRow("6 bytes fit") << QStringLiteral("ab一二") << false << QStringLiteral("ab一二") << 0;
}

void TestPasswordAdmin::passwordLimit()
{
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    QFETCH(QString, kept);
    QFETCH(int, messages);
    School s;
    WindowHarness h(s.school, signedIn(true));
    PasswordAdminWindow *w = openFromMenu(h);
    listHeadTeachers(w);
    // 二班's password is empty, so every typed byte counts from zero.
    clickCell(password_admin::passwordGrid(w), 2, 4);   // 二班: an empty password
    QVERIFY(password_admin::cellEditorBox(w)->isVisible());
    if (pasted) {
        QApplication::clipboard()->setText(typed);
        // Ctrl+V makes the whole text arrive as one edit rather than key by key.
        QTest::keyClick(password_admin::cellEditorBox(w), Qt::Key_V, Qt::ControlModifier);
    } else {
        typeKeys(password_admin::cellEditorBox(w), typed);
    }
    QCOMPARE(password_admin::cellEditorBox(w)->text(), kept);
    QCOMPARE(h.responder.shown().size(), messages);
    // Each message shown must be the over-length one, titled 提示…….
    for (const auto &m : h.responder.shown()) {
        QCOMPARE(m.text, kTooLong);
        QCOMPARE(m.title, QStringLiteral("提示……"));
    }
    // Enter must commit the cut text, not the typed one.
    QTest::keyClick(password_admin::cellEditorBox(w), Qt::Key_Return);
    QCOMPARE(password_admin::passwordGrid(w)->TextMatrix(2, 4), kept);
}

// Seven characters typed into a password cell, the over-length message
// dismissed, the next row's cell clicked before the focus is back, a password
// typed there and saved: both rows keep what was typed.
void TestPasswordAdmin::overLengthMessageThenTheNextRowKeepsBoth()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    PasswordAdminWindow *w = openFromMenu(h);
    listHeadTeachers(w);
    // From here the checks read the messages from boxes, not from h.responder.
    BoxLikeResponder boxes;
    clickCell(password_admin::passwordGrid(w), 2, 4);   // 二班: an empty password
    typeKeys(password_admin::cellEditorBox(w), QStringLiteral("1234567"));
    QCOMPARE(boxes.texts(), QStringList{kTooLong});
    // The seventh character was refused, as in passwordLimit_data.
    QCOMPARE(password_admin::cellEditorBox(w)->text(), QStringLiteral("123456"));
    // The box took the focus and nothing gave it back to the editor.
    QVERIFY(!password_admin::cellEditorBox(w)->hasFocus());

    // With the focus elsewhere, this click must still commit 二班's 123456 to the grid and then open
    // the editor on 三班.
    clickCell(password_admin::passwordGrid(w), 3, 4);
    QVERIFY(password_admin::cellEditorBox(w)->isVisible());
    QCOMPARE(password_admin::cellEditorBox(w)->text(), QStringLiteral("l3"));
    password_admin::cellEditorBox(w)->selectAll();
    typeKeys(password_admin::cellEditorBox(w), QStringLiteral("new3"));
    // The editor is still open on 三班, so the save has to take new3 from it.
    password_admin::saveButton(w)->click();
    QCOMPARE(boxes.texts(), (QStringList{kTooLong, QStringLiteral("设定的密码,已经保存。")}));
    // Both rows reach the database: the cut 123456 from before the message, and new3.
    QCOMPARE(s.password(s.erban), QStringLiteral("123456"));
    QCOMPARE(s.password(s.sanban), QStringLiteral("new3"));
    QCOMPARE(password_admin::passwordGrid(w)->TextMatrix(2, 4), QStringLiteral("123456"));
}

void TestPasswordAdmin::longStoredPasswordIsNotCutByLooking()
{
    // The sign-in dialog's password change stores up to 8 characters.
    School s;
    // Eight characters, more than the editor lets anyone type, written straight into the table.
    QVERIFY(s.school.db().exec(QStringLiteral(R"(update "教导处" set "密码"='abcd1234' where "id"=?)"), {s.sanban}));
    s.school.closeDb();
    WindowHarness h(s.school, signedIn(true));
    PasswordAdminWindow *w = openFromMenu(h);
    listHeadTeachers(w);
    clickCell(password_admin::passwordGrid(w), 3, 4);
    // Opening the cell shows all eight characters, and Enter commits them unchanged with no
    // message.
    QCOMPARE(password_admin::cellEditorBox(w)->text(), QStringLiteral("abcd1234"));
    QTest::keyClick(password_admin::cellEditorBox(w), Qt::Key_Return);
    QCOMPARE(password_admin::passwordGrid(w)->TextMatrix(3, 4), QStringLiteral("abcd1234"));
    QVERIFY(h.responder.shown().isEmpty());
    // Saving writes back the eight characters it read.
    password_admin::saveButton(w)->click();
    QCOMPARE(s.password(s.sanban), QStringLiteral("abcd1234"));
    // Typing into it is held to the rule.
    clickCell(password_admin::passwordGrid(w), 3, 4);
    // With the caret at the end, X would make 9 bytes. The text is cut to its first six, abcd12,
    // not just held at eight.
    QTest::keyClick(password_admin::cellEditorBox(w), Qt::Key_End);
    QTest::keyClick(password_admin::cellEditorBox(w), Qt::Key_X);
    QCOMPARE(password_admin::cellEditorBox(w)->text(), QStringLiteral("abcd12"));
}

void TestPasswordAdmin::whatIsSetCanBeTypedAtSignIn()
{
    // Blanks around count: what the administrator can store fits the 8-character
    // box of 登陆, and typing it there signs the head teacher in.
    School s;
    WindowHarness h(s.school, signedIn(true));
    PasswordAdminWindow *w = openFromMenu(h);
    listHeadTeachers(w);
    // Two blanks, abcdef and two blanks make ten half-width bytes. By the counting in
    // passwordLimit_data the editor keeps six: two blanks and abcd. The check below asks only for
    // the first five.
    typePassword(w, 3, QStringLiteral("  abcdef  "));
    password_admin::saveButton(w)->click();
    const QString stored = s.password(s.sanban);
    QVERIFY2(stored.startsWith(QStringLiteral("  abc")), qPrintable(stored));
    QVERIFY2(passwordFits(stored), qPrintable(stored));
    // The write is checked through a fresh connection before the sign-in in the main window reads
    // it.
    s.school.closeDb();

    // Signing in as 李华 with exactly the stored text, blanks included, must succeed and make 李华 the
    // session's denglu.
    QVERIFY(signInElsewhere(h.main, QStringLiteral("李华"), stored, QString::number(s.sanban)));
    QCOMPARE(h.session().denglu, QStringLiteral("李华"));
}

void TestPasswordAdmin::saveWritesTheEditedPasswords()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    PasswordAdminWindow *w = openFromMenu(h);
    listHeadTeachers(w);
    clickCell(password_admin::passwordGrid(w), 2, 4);
    // The apostrophe checks that a single quote in a password is stored as typed. 二'2 is 2+1+1 = 4
    // bytes, which fits.
    typeKeys(password_admin::cellEditorBox(w), QStringLiteral("二'2"));
    QTest::keyClick(password_admin::cellEditorBox(w), Qt::Key_Return);
    clickCell(password_admin::passwordGrid(w), 1, 4);
    password_admin::cellEditorBox(w)->selectAll();
    typeKeys(password_admin::cellEditorBox(w), QStringLiteral("新1"));
    // Only the edited rows, 一班 and 二班, change. 三班, the teaching row and the administrator keep
    // their seeded passwords.
    password_admin::saveButton(w)->click();   // the editor is still open: the save takes its text
    QCOMPARE(h.responder.texts(), QStringList{QStringLiteral("设定的密码,已经保存。")});
    QCOMPARE(s.password(s.yiban), QStringLiteral("新1"));
    QCOMPARE(s.password(s.erban), QStringLiteral("二'2"));
    QCOMPARE(s.password(s.sanban), QStringLiteral("l3"));
    QCOMPARE(s.password(s.yuwen), QStringLiteral("z1"));
    QCOMPARE(s.password(s.adminRow), QStringLiteral("adm"));

    // The administrator's own password.
    choose(password_admin::categoryCombo(w), QStringLiteral("管理员"));
    // The administrator's list has a single row, the administrator.
    typePassword(w, 1, QStringLiteral("root"));
    password_admin::saveButton(w)->click();
    QCOMPARE(s.password(s.adminRow), QStringLiteral("root"));
    // Switching lists after a save leaves the earlier saved passwords as they were.
    QCOMPARE(s.password(s.yiban), QStringLiteral("新1"));
}

void TestPasswordAdmin::passwordsLandById()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    PasswordAdminWindow *w = openFromMenu(h);
    listHeadTeachers(w);
    // The ids are kept in the listed order, one per data row.
    QCOMPARE(w->listedIds(), (QVector<qint64>{s.yiban, s.erban, s.sanban}));

    // Meanwhile the table changed: 一班 went, 四班 came, 三班's password was changed
    // elsewhere. Read again, the records would no longer be in the listed order.
    QVERIFY(s.school.db().exec(QStringLiteral(R"(delete from "教导处" where "id"=?)"), {s.yiban}));
    const int siban = s.school.addClass(QStringLiteral("初一年级组"), QStringLiteral("四班"),
                                        QStringLiteral("赵四"), QStringLiteral("s4"));
    QVERIFY(s.school.db().exec(QStringLiteral(R"(update "教导处" set "密码"='elsewhere' where "id"=?)"), {s.sanban}));
    s.school.closeDb();

    typePassword(w, 1, QStringLiteral("x1"));
    typePassword(w, 2, QStringLiteral("x2"));
    // Row 1 belongs to the deleted 一班. Its password is not written anywhere, and 王明 is named in
    // the message after a carriage return.
    password_admin::saveButton(w)->click();
    QCOMPARE(h.responder.texts(), QStringList{QStringLiteral("以下人员已不在教导处中,其密码没有保存:\r王明")});
    QCOMPARE(s.password(s.erban), QStringLiteral("x2"));
    // 四班 was never listed, so it keeps s4.
    QCOMPARE(s.password(siban), QStringLiteral("s4"));
    QCOMPARE(s.password(s.sanban), QStringLiteral("elsewhere"));   // not edited here: left alone
    // No row at all took x1, so the deleted row's password did not land on another id.
    QCOMPARE(s.school.count(QStringLiteral(R"(select count(*) from "教导处" where "密码"='x1')")), 0);
}

// 三班's password was changed on another computer after the list was read: the
// save writes nothing, names the account, and keeps what was typed.
void TestPasswordAdmin::passwordChangedElsewhereIsNotOverwritten()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    PasswordAdminWindow *w = openFromMenu(h);
    listHeadTeachers(w);
    // 三班's stored password changes after the list was read.
    QVERIFY(s.school.db().exec(QStringLiteral(R"(update "教导处" set "密码"='other' where "id"=?)"), {s.sanban}));
    s.school.closeDb();

    // 二班 was not changed elsewhere, yet the save writes nothing for it either: the save stops as a
    // whole.
    typePassword(w, 2, QStringLiteral("x2"));
    typePassword(w, 3, QStringLiteral("x3"));
    password_admin::saveButton(w)->click();
    QCOMPARE(h.responder.texts(),
             QStringList{QStringLiteral("密码没有保存：李华的密码在您读出之后已被其他电脑修改，为免覆盖别人的修改，本次没有保存。"
                                        "请记下您设定的密码，重新选择列表读出最新密码后再改。")});
    QCOMPARE(s.password(s.sanban), QStringLiteral("other"));
    QCOMPARE(s.password(s.erban), QString());
    // The typed passwords stay in the grid so they can be entered again.
    QCOMPARE(gridRow(password_admin::passwordGrid(w), 2).last(), QStringLiteral("x2"));
    QCOMPARE(gridRow(password_admin::passwordGrid(w), 3).last(), QStringLiteral("x3"));
}

void TestPasswordAdmin::namesWithApostrophes()
{
    TestSchool school;
    school.setAdminPassword(QStringLiteral("adm"));
    // The grade group, class, head teacher and password all contain a single quote.
    const QString grade = QStringLiteral("初三'年级组");
    school.addGradeGroup(grade);
    const int row = school.addClass(grade, QStringLiteral("一'班"), QStringLiteral("O'Hara"), QStringLiteral("p'1"));
    school.closeDb();
    WindowHarness h(school, signedIn(true));
    PasswordAdminWindow *w = openFromMenu(h);
    choose(password_admin::categoryCombo(w), QStringLiteral("班主任"));
    choose(password_admin::gradeGroupCombo(w), grade);
    // The row is listed exactly as stored, with an empty real name.
    QCOMPARE(gridRow(password_admin::passwordGrid(w), 1), (QStringList{"1", "一'班", "", "O'Hara", "p'1"}));
    clickCell(password_admin::passwordGrid(w), 1, 4);
    password_admin::cellEditorBox(w)->selectAll();
    typeKeys(password_admin::cellEditorBox(w), QStringLiteral("q'2"));
    password_admin::saveButton(w)->click();
    // The save writes q'2 to the id returned by addClass.
    QCOMPARE(school.value(QStringLiteral(R"(select "密码" from "教导处" where "id"=?)"), {row}).toString(),
             QStringLiteral("q'2"));
}

void TestPasswordAdmin::failedSaveChangesNothing()
{
    School s;
    // The trigger aborts any update that sets the password to 'bad', with the error text
    // 'refused'.
    QVERIFY(s.school.db().exec(QStringLiteral(
        R"(create trigger "refuse" before update on "教导处" when new."密码"='bad' begin select raise(abort,'refused'); end)")));
    s.school.closeDb();
    WindowHarness h(s.school, signedIn(true));
    PasswordAdminWindow *w = openFromMenu(h);
    listHeadTeachers(w);
    typePassword(w, 1, QStringLiteral("ok1"));
    typePassword(w, 3, QStringLiteral("bad"));
    password_admin::saveButton(w)->click();
    // Exactly one message: it starts with 密码没有保存： and carries the database's 'refused'.
    QCOMPARE(h.responder.shown().size(), 1);
    QVERIFY(h.responder.last().text.startsWith(QStringLiteral("密码没有保存：")));
    QVERIFY(h.responder.last().text.contains(QStringLiteral("refused")));
    // Neither row changed, so 一班's ok1 did not stay written when 三班's update failed.
    QCOMPARE(s.password(s.yiban), QStringLiteral("w1"));
    QCOMPARE(s.password(s.sanban), QStringLiteral("l3"));
    QCOMPARE(password_admin::passwordGrid(w)->TextMatrix(1, 4), QStringLiteral("ok1"));   // the typed passwords stay
    QCOMPARE(password_admin::passwordGrid(w)->TextMatrix(3, 4), QStringLiteral("bad"));
}

// The five ways the listed accounts can leave the window.
enum class ListGoes { Close, OtherGradeGroup, OtherCategory, AdminList, SignOut };

void TestPasswordAdmin::unsavedPasswordsAsk_data()
{
    QTest::addColumn<ListGoes>("how");
    QTest::newRow("close") << ListGoes::Close;
    QTest::newRow("another grade group") << ListGoes::OtherGradeGroup;
    QTest::newRow("another category") << ListGoes::OtherCategory;
    QTest::newRow("the administrator's list") << ListGoes::AdminList;
    QTest::newRow("sign-out") << ListGoes::SignOut;
}

// A typed password is never dropped without a question: Cancel keeps it and
// the list it is in, Yes saves it and goes on.
void TestPasswordAdmin::unsavedPasswordsAsk()
{
    QFETCH(ListGoes, how);
    School s;
    WindowHarness h(s.school, signedIn(true));
    PasswordAdminWindow *w = openFromMenu(h);
    listHeadTeachers(w);
    typePassword(w, 3, QStringLiteral("new3"));
    // Each call makes the list go the chosen way. processEvents lets any events the action posted
    // be handled before the checks.
    const auto listGoes = [&] {
        switch (how) {
        case ListGoes::Close:
            password_admin::closeButton(w)->click();
            break;
        case ListGoes::OtherGradeGroup:
            choose(password_admin::gradeGroupCombo(w), QStringLiteral("初二年级组"));
            break;
        case ListGoes::OtherCategory:
            choose(password_admin::categoryCombo(w), QStringLiteral("任课教师"));
            break;
        case ListGoes::AdminList:
            choose(password_admin::categoryCombo(w), QStringLiteral("管理员"));
            break;
        case ListGoes::SignOut:
            password_admin::signInButton(w)->click();
            break;
        }
        QCoreApplication::processEvents();
    };

    // Cancel first: the question must come once, name the list by its heading and offer Cancel.
    h.responder.answer(Answer::Cancel);
    listGoes();
    QCOMPARE(h.responder.texts(),
             QStringList{QStringLiteral("初一年级组班主任密码列表中修改的密码还没有保存，要先保存吗?")});
    QVERIFY(h.responder.last().hasCancel);
    // After Cancel, the window is still open, still signed in, both choices are unchanged, the
    // grid holds new3 and nothing is stored.
    QVERIFY(h.isOpen(kPasswordAdminWindow));
    QVERIFY(w->toggle()->isSignedIn());
    QCOMPARE(password_admin::categoryCombo(w)->currentText(), QStringLiteral("班主任"));
    QCOMPARE(password_admin::gradeGroupCombo(w)->currentText(), QStringLiteral("初一年级组"));
    QCOMPARE(password_admin::passwordGrid(w)->TextMatrix(3, 4), QStringLiteral("new3"));
    QCOMPARE(s.password(s.sanban), QStringLiteral("l3"));

    h.responder.clear();
    // Then Yes: the same step again gives two messages, the question and the saved notice, and
    // new3 is stored.
    h.responder.answer(Answer::Yes);
    listGoes();
    QCOMPARE(h.responder.texts().size(), 2);
    QCOMPARE(h.responder.texts().last(), QStringLiteral("设定的密码,已经保存。"));
    QCOMPARE(s.password(s.sanban), QStringLiteral("new3"));
    // Only Close ends the window; the other ways keep it open on the new list or the signed-out
    // state.
    QCOMPARE(h.isOpen(kPasswordAdminWindow), how != ListGoes::Close);
}

void TestPasswordAdmin::saveRefusedOnceTheAdministratorIsNotSignedIn()
{
    // The save writes every account's password: it asks who is signed in when
    // it runs, not what the window showed.
    School s;
    WindowHarness h(s.school, signedIn(true));
    PasswordAdminWindow *w = openFromMenu(h);
    listHeadTeachers(w);
    typePassword(w, 3, QStringLiteral("new3"));
    // The session ends behind the window, whose save button is still enabled.
    h.signOut();
    password_admin::saveButton(w)->click();
    // The save checks the session when it runs: it refuses, writes nothing and then shows the
    // signed-out state.
    QCOMPARE(h.responder.texts(), QStringList{kNotSignedIn});
    QCOMPARE(s.password(s.sanban), QStringLiteral("l3"));
    QCOMPARE(password_admin::signInButton(w)->text(), QStringLiteral("管理员 登陆(&K)"));
    QVERIFY(!password_admin::saveButton(w)->isEnabled());
}

void TestPasswordAdmin::signInElsewhereEndsThisOne()
{
    // A head teacher signs in in another window: the administrator's list goes.
    School s;
    WindowHarness h(s.school, signedIn(true));
    PasswordAdminWindow *w = openFromMenu(h);
    listHeadTeachers(w);
    QCOMPARE(password_admin::passwordGrid(w)->Rows(), 4);
    // 王明 signs in through the main window with his own id.
    QVERIFY(signInElsewhere(h.main, QStringLiteral("王明"), QStringLiteral("w1"), QString::number(s.yiban)));
    QCOMPARE(password_admin::signInButton(w)->text(), QStringLiteral("管理员 登陆(&K)"));
    // This window drops the administrator's list back to its header and disables choices and the
    // save.
    QCOMPARE(password_admin::passwordGrid(w)->Rows(), 1);
    QVERIFY(!password_admin::choiceFrame(w)->isEnabled());
    QVERIFY(!password_admin::saveButton(w)->isEnabled());
}

// Passwords typed and not saved outlast another account's sign-in, as scores
// and register edits do: kept, not editable and not shown, asked about at
// closing, and shown and saved once the administrator has signed in here again.
void TestPasswordAdmin::signInElsewhereKeepsTypedPasswords()
{
    School s;
    WindowHarness h(s.school, signedIn(true));
    PasswordAdminWindow *w = openFromMenu(h);
    listHeadTeachers(w);
    // The difference from signInElsewhereEndsThisOne is this typed, unsaved password.
    typePassword(w, 3, QStringLiteral("new3"));
    QVERIFY(signInElsewhere(h.main, QStringLiteral("王明"), QStringLiteral("w1"), QString::number(s.yiban)));
    QCOMPARE(password_admin::signInButton(w)->text(), QStringLiteral("管理员 登陆(&K)"));
    QVERIFY(!password_admin::listFrame(w)->isEnabled());
    QVERIFY(!password_admin::saveButton(w)->isEnabled());
    // Every row stays listed; no password, stored or typed, can be read.
    FlexGrid *grid = password_admin::passwordGrid(w);
    QCOMPARE(grid->Rows(), 4);
    // All three password cells show (不显示), and the rows stay listed.
    QCOMPARE(gridColumn(grid, 4), QStringList(3, QStringLiteral("(不显示)")));

    // Closing while signed out still asks about the kept password. Cancel keeps the window open.
    h.responder.answer(Answer::Cancel);
    QTest::mouseClick(password_admin::closeButton(w), Qt::LeftButton);
    QCOMPARE(h.responder.texts(),
             QStringList{QStringLiteral("初一年级组班主任密码列表中修改的密码还没有保存，要先保存吗?")});
    QVERIFY(h.isOpen(kPasswordAdminWindow));

    // Signing in again as the administrator shows the real column again: w1, the empty 二班 and the
    // typed new3.
    QVERIFY(signInThrough(password_admin::signInButton(w), QStringLiteral("adm")));
    QVERIFY(password_admin::listFrame(w)->isEnabled());
    QCOMPARE(gridColumn(grid, 4), (QStringList{QStringLiteral("w1"), QString(), QStringLiteral("new3")}));
    h.responder.clear();
    QTest::mouseClick(password_admin::saveButton(w), Qt::LeftButton);
    QCOMPARE(h.responder.texts(), QStringList{QStringLiteral("设定的密码,已经保存。")});
    // The save stores only the typed password; 一班 keeps w1.
    QCOMPARE(s.password(s.sanban), QStringLiteral("new3"));
    QCOMPARE(s.password(s.yiban), QStringLiteral("w1"));
}

void TestPasswordAdmin::categoryChangeLeavesNoOtherList_data()
{
    // before is listed first, after is chosen next; heading and rows are what after must show.
    QTest::addColumn<QString>("before");   // the category listed first
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("rows");
    QTest::newRow("subject teachers after head teachers")
        << QStringLiteral("班主任") << QStringLiteral("任课教师") << QStringLiteral("初一年级组任课教师密码列表") << 1;
    QTest::newRow("head teachers after subject teachers")
        << QStringLiteral("任课教师") << QStringLiteral("班主任") << QStringLiteral("初一年级组班主任密码列表") << 3;
    // The administrator's list needs no grade group, so after switching none is chosen yet. The
    // general heading and no rows are expected.
    QTest::newRow("head teachers after the administrator, no grade group yet")
        << QStringLiteral("管理员") << QStringLiteral("班主任") << QStringLiteral("相关操作人员密码列表") << 0;
}

// A category chosen lists its own accounts (of the grade group chosen) or none:
// a password typed in the first row and saved lands on the account that row shows.
void TestPasswordAdmin::categoryChangeLeavesNoOtherList()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, heading);
    QFETCH(int, rows);
    School s;
    WindowHarness h(s.school, signedIn(true));
    PasswordAdminWindow *w = openFromMenu(h);
    choose(password_admin::categoryCombo(w), before);
    // Only the teacher categories need a grade group to list.
    if (before != QStringLiteral("管理员"))
        choose(password_admin::gradeGroupCombo(w), QStringLiteral("初一年级组"));
    choose(password_admin::categoryCombo(w), after);
    QCOMPARE(password_admin::listHeading(w)->text(), heading);
    QCOMPARE(password_admin::passwordGrid(w)->Rows(), 1 + rows);
    if (rows == 0) {
        QVERIFY(w->listedIds().isEmpty());
        return;
    }
    // Row 1 of the subject-teacher list is the 语文 teaching; row 1 of the head-teacher list is 一班.
    const qint64 first = after == QStringLiteral("任课教师") ? s.yuwen : s.yiban;
    QCOMPARE(w->listedIds().first(), first);
    typePassword(w, 1, QStringLiteral("xx9"));
    QTest::mouseClick(password_admin::saveButton(w), Qt::LeftButton);
    QCOMPARE(h.responder.texts(), QStringList{QStringLiteral("设定的密码,已经保存。")});
    QCOMPARE(s.password(int(first)), QStringLiteral("xx9"));
    // The account at row 1 of the other list keeps its seeded password, so the save did not write
    // to the earlier list's rows.
    QCOMPARE(s.password(first == s.yuwen ? s.yiban : s.yuwen), first == s.yuwen ? QStringLiteral("w1") : QStringLiteral("z1"));
}

void TestPasswordAdmin::noGradeGroup()
{
    // The delivered database: the administrator with an empty password, no grade
    // group. The administrator's own password is set without a word about grade
    // groups; the teachers' lists say what they wait for.
    TestSchool school;
    WindowHarness h(school, signedIn(false));
    auto *w = openFromMenu(h);
    QVERIFY(w);
    QVERIFY(h.responder.shown().isEmpty());
    QCOMPARE(password_admin::gradeGroupCombo(w)->count(), 0);

    // The administrator signs in with an empty password.
    QVERIFY(signInThrough(password_admin::signInButton(w), QString()));
    QCOMPARE(h.session().denglu, QStringLiteral("管理员"));
    choose(password_admin::categoryCombo(w), QStringLiteral("管理员"));
    // The grid is found here by its object name rather than through password_admin.
    auto *grid = control<FlexGrid>(w, "Grid1");
    QCOMPARE(grid->Rows(), 2);
    QCOMPARE(grid->TextMatrix(1, 1), QStringLiteral("管理员"));
    // The last column is the password column, as in typePassword.
    clickCell(grid, 1, grid->Cols() - 1);
    typeKeys(password_admin::cellEditorBox(w), QStringLiteral("adm1"));
    QTest::keyClick(password_admin::cellEditorBox(w), Qt::Key_Return);
    password_admin::saveButton(w)->click();
    QCOMPARE(h.responder.texts(), QStringList{QStringLiteral("设定的密码,已经保存。")});
    QCOMPARE(school.value(QStringLiteral(R"(select "密码" from "教导处" where "名称"='管理员')")).toString(),
             QStringLiteral("adm1"));

    // Each teacher category gives the same message asking for grade groups first, and the
    // grade-group combo stays empty.
    for (const QString &category : {QStringLiteral("班主任"), QStringLiteral("任课教师")}) {
        h.responder.clear();
        choose(password_admin::categoryCombo(w), category);
        QCOMPARE(h.responder.texts(), QStringList{QStringLiteral("目前还不能设置密码，请先进行年级组设置。")});
        QCOMPARE(password_admin::gradeGroupCombo(w)->count(), 0);
    }
}

void TestPasswordAdmin::looksRight()
{
    School s;
    // The font is set for this test's scope, so the size checks and the shot use it.
    ProgramFontScope programFont;
    WindowHarness h(s.school, signedIn(true));
    PasswordAdminWindow *w = openFromMenu(h);
    // Sizes are only compared once the main window is exposed and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&h.main));
    listHeadTeachers(w);
    // The editor is opened so it appears in the shot.
    clickCell(password_admin::passwordGrid(w), 1, 4);
    // Every caption fits its control.
    for (auto *b : w->findChildren<QPushButton *>())
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
    for (auto *l : w->findChildren<QLabel *>())
        QVERIFY2(l->width() >= l->minimumSizeHint().width(), qPrintable(l->text()));
    const QImage shot = w->parentWidget()->grab().toImage();
    QVERIFY(!shot.isNull());
    saveShot(shot, QStringLiteral("password_admin"));
}

// QTEST_MAIN creates the application and runs every slot of TestPasswordAdmin.
QTEST_MAIN(TestPasswordAdmin)
#include "tst_password_admin.moc"
