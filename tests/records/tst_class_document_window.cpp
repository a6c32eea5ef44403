// 年初工作计划 and 年终工作总结: a class's plans (summaries) of the window's section,
// creating the one of today's half year, opening by list position, saving into
// the open row only, the unsaved-changes question, sign-in and printing.
#include "fixtures/busy_timeout_scope.h"
#include "fixtures/sign_in_steps.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_harness.h"
#include "fixtures/window_controls.h"
#include "kit/database_unavailable.h"
#include "kit/text_box.h"
#include "kit/window_names.h"
#include "kit/window_steps.h"
#include "records/class_document_window.h"
#include "records/head_teacher_documents.h"
#include "shell/print_page.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace tessaly;
using namespace tessaly::test;
namespace ui = tessaly::test::class_document_window;
using namespace Qt::StringLiterals;

namespace {

const QString kJunior = u"初二年级组"_s;
const QString kSenior = u"高二年级组"_s;
const QString kPrimary = u"二年级组"_s;
// Question text shown before a choice, a close or the program's end discards or saves typed text.
// Several tests count how many times it appears.
const QString kQuestion = u"保存你刚才修改的工作计划内容吗?"_s;

// In the school year 2005-06 初二一班, 高二一班 and 二年级一班 are all of cohort
// 2004 and share the class code 200401. 初二三班 has no head teacher.
struct School {
    // Holds the database that each window under test reads. The helpers below close its connection
    // after each use, so the fixture leaves no open connection behind.
    TestSchool school;
    // Class order sets the head-teacher list: 初二 gets 王老师, 李老师 and an empty entry for 三班, which
    // has neither a teacher nor a password.
    School()
    {
        school.addGradeGroup(u"初一年级组"_s);
        school.addClass(u"初一年级组"_s, u"一班"_s, u"王老师"_s, u"111"_s);
        school.addGradeGroup(kJunior);
        school.addClass(kJunior, u"一班"_s, u"王老师"_s, u"111"_s);
        school.addClass(kJunior, u"二班"_s, u"李老师"_s, u"222"_s);
        school.addClass(kJunior, u"三班"_s);
        school.addGradeGroup(kSenior);
        school.addClass(kSenior, u"一班"_s, u"赵老师"_s, u"333"_s);
        school.addGradeGroup(kPrimary);
        school.addClass(kPrimary, u"一班"_s, u"孙老师"_s, u"444"_s);
        school.closeDb();
    }
    // Argument order differs from records::insertDocument, which takes kind, text and then name.
    // Returns the new row's ID, which starts at 1 in an empty table.
    qint64 add(const QString &kind, const QString &name, const QString &text)
    {
        const records::InsertOutcome r = records::insertDocument(school.db(), kind, text, name);
        school.closeDb();
        return r.id;
    }
    // Reads the stored 内容 of one row, so a test can check what a save or a failed save left in the
    // database.
    QString text(qint64 id)
    {
        const QString t = school.value(uR"(select "内容" from "班主任" where "ID"=?)"_s, {id}).toString();
        school.closeDb();
        return t;
    }
    // Each row comes back as "ID|kind|text|name", for example
    // "1|J200401S|一、指导思想|04-05初一一班上学年工作计划".
    QStringList rows()
    {
        const QStringList all = school.dump(u"班主任"_s);
        school.closeDb();
        return all;
    }
};

// Opens one document window, the plan window unless another name is given, over a School whose
// today is fixed by the test.
struct Docs {
    WindowHarness h;
    ClassDocumentWindow *w = nullptr;
    Docs(School &s, QDate today, QStringView name = kPlanWindow) : h(s.school, {.today = today})
    {
        w = h.open<ClassDocumentWindow>(name);
        QVERIFY(w);
    }
    // The grade group is chosen first because the class list is filled from it.
    void chooseClass(const QString &grade, const QString &klass)
    {
        choose(ui::gradeGroupCombo(w), grade);
        choose(ui::classCombo(w), klass);
    }
    void signIn(const QString &password) { QVERIFY(signInThrough(ui::signInButton(w), password)); }
    // Creates today's document, answering the question with yes.
    void create()
    {
        // The answer must be queued before the click, because the click raises the confirmation
        // question.
        h.responder.answer(true);
        ui::createButton(w)->click();
    }
    // Types at the end of the editor's text.
    void type(const QString &text)
    {
        // Moving to the end makes typing append, so a loaded "上学期" plus typed "，已改" becomes
        // "上学期，已改".
        ui::documentBox(w)->moveCursor(QTextCursor::End);
        typeKeys(ui::documentBox(w), text);
    }
};

} // namespace

class TestClassDocumentWindow : public QObject {
    Q_OBJECT

private slots:
    void classChoiceAndSignIn();
    void classWithoutHeadTeacherIsNeverSignedIn();
    void creation_data();
    void creation();
    void duplicateOfThisSection();
    void unsavedQuestion();
    void blockedSaveKeepsTheText();
    void twoComputersEditOnePlan();
    void everyEditMarksUnsaved_data();
    void everyEditMarksUnsaved();
    void entryOpensTheRowItNames();
    void sectionsKeepTheirOwnPlans();
    void saveNeedsAnOpenDocument();
    void printHandsOverTheEditor();
    void summaryWindow();
    void databaseThatCannotBeOpened();
    void dataErrorsNameTheWindow_data();
    void dataErrorsNameTheWindow();
    void closingAsksAboutUnsavedText();
    void signInElsewhereKeepsTheText();
    void shot();
};

void TestClassDocumentWindow::classChoiceAndSignIn()
{
    School s;
    WindowHarness h(s.school, {.today = QDate(2005, 10, 15)});
    // Opens the plan window through the program's own "nianchu" action rather than by window name.
    h.trigger(u"nianchu"_s);
    auto *w = h.openWindow<PlanWindow>(kPlanWindow);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), u"班主任年初工作计划"_s);
    QCOMPARE(ui::statusLabel(w)->text(), u"提示：请选择年级组、班级，并且在班主任登陆后，方可操作。"_s);
    QCOMPARE(itemTexts(ui::gradeGroupCombo(w)), (QStringList{u"初一年级组"_s, kJunior, kSenior, kPrimary}));
    QVERIFY(!ui::editorPanel(w)->isEnabled());
    QVERIFY(ui::documentBox(w)->isReadOnly());

    choose(ui::gradeGroupCombo(w), kJunior);
    QCOMPARE(ui::titleLabel(w)->text(), kJunior);
    // The head-teacher list has one entry per class, in class order, and the third entry is empty
    // because 三班 has no head teacher.
    QCOMPARE(itemTexts(ui::headTeacherCombo(w)), (QStringList{u"王老师"_s, u"李老师"_s, QString()}));
    choose(ui::classCombo(w), u"一班"_s);
    QCOMPARE(ui::headTeacherCombo(w)->currentText(), u"王老师"_s);
    QCOMPARE(ui::titleLabel(w)->text(), u"初二一班工作计划   班主任:王老师"_s);
    QCOMPARE(ui::statusLabel(w)->text(), u"班主任任(王老师)没有登陆，还不可以进行本班工作计划。"_s);
    QVERIFY(!ui::editorPanel(w)->isEnabled());

    // Password 111 belongs to 王老师, the head teacher of the chosen 一班.
    QVERIFY(signInThrough(ui::signInButton(w), u"111"_s));
    QCOMPARE(ui::signInButton(w)->text(), u"退出登陆 修改(&K)"_s);
    QCOMPARE(ui::statusLabel(w)->text(), u"班主任(王老师)已经登陆，可以进行本班工作计划了。"_s);
    QVERIFY(ui::editorPanel(w)->isEnabled());
    QVERIFY(!ui::documentBox(w)->isReadOnly());

    // Choosing a head teacher chooses the class at the same position.
    choose(ui::headTeacherCombo(w), u"李老师"_s);
    QCOMPARE(ui::classCombo(w)->currentText(), u"二班"_s);
    // The session's own account follows the chosen teacher. 李老师 has not signed in, so the editor
    // locks.
    QCOMPARE(w->context()->toggle()->ownAccount().name, u"李老师"_s);
    QVERIFY(!ui::editorPanel(w)->isEnabled());
    // Returning to 王老师 unlocks the editor again without another sign-in.
    choose(ui::headTeacherCombo(w), u"王老师"_s);
    QVERIFY(ui::editorPanel(w)->isEnabled());

    // Signing out below keeps this draft in the box and keeps it marked unsaved, but makes the box
    // read-only.
    typeKeys(ui::documentBox(w), u"草稿"_s);
    ui::signInButton(w)->click();
    QCOMPARE(ui::statusLabel(w)->text(), u"班主任(王老师)退出了登陆，不可以进行本班工作计划了。"_s);
    QVERIFY(h.session().denglu.isEmpty());
    QVERIFY(!ui::editorPanel(w)->isEnabled());
    QVERIFY(ui::documentBox(w)->isReadOnly());
    QCOMPARE(ui::documentBox(w)->toPlainText(), u"草稿"_s);
    QVERIFY(w->hasUnsavedChanges());
}

void TestClassDocumentWindow::classWithoutHeadTeacherIsNeverSignedIn()
{
    School s;
    Docs d(s, QDate(2005, 10, 15));
    QVERIFY(d.h.session().denglu.isEmpty());
    d.chooseClass(kJunior, u"三班"_s);
    // The button stays on its sign-in label because nobody is signed in for this class.
    QCOMPARE(ui::signInButton(d.w)->text(), u"班主任登陆 修改(&K)"_s);
    QVERIFY(!ui::editorPanel(d.w)->isEnabled());
    QCOMPARE(ui::statusLabel(d.w)->text(), u"班主任任()没有登陆，还不可以进行本班工作计划。"_s);
    // Sign-in fails at once: the message says the head teacher has no password yet.
    QVERIFY(!signInThrough(ui::signInButton(d.w), QString()));
    QCOMPARE(d.h.responder.texts(), QStringList{u"班主任还没定密码,请教导处添加,才能修改。"_s});
    QVERIFY(!ui::editorPanel(d.w)->isEnabled());
}

// Checks how today's date picks the half year and the school year. Up to the end of February is
// the first half (S). March to July is the second half (X) of the same school year. 1 August
// already starts the next school year, labelled 05-06.
void TestClassDocumentWindow::creation_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    const QString first = u"04-05初一一班上学年工作计划"_s;
    const QString second = u"04-05初一一班下学年工作计划"_s;
    QTest::newRow("October") << QDate(2004, 10, 15) << u"J200401S"_s << first;
    QTest::newRow("January") << QDate(2005, 1, 20) << u"J200401S"_s << first;
    QTest::newRow("end of February") << QDate(2005, 2, 28) << u"J200401S"_s << first;
    QTest::newRow("March") << QDate(2005, 3, 1) << u"J200401X"_s << second;
    QTest::newRow("end of July") << QDate(2005, 7, 31) << u"J200401X"_s << second;
    QTest::newRow("August") << QDate(2005, 8, 1) << u"J200401S"_s << u"05-06初一一班上学年工作计划"_s;
}

void TestClassDocumentWindow::creation()
{
    QFETCH(QDate, today);
    QFETCH(QString, kind);
    QFETCH(QString, name);
    School s;
    Docs d(s, today);
    d.chooseClass(u"初一年级组"_s, u"一班"_s);
    d.signIn(u"111"_s);
    // No document exists yet for this class, so the list starts empty.
    QCOMPARE(ui::documentCombo(d.w)->count(), 0);
    // Text typed before creating becomes the new document's content, as the stored row below
    // shows.
    d.type(u"一、指导思想"_s);
    // Cleared so that only the creation question is left to compare.
    d.h.responder.clear();
    d.create();
    // The new document holds the typed text: its opening asks nothing more.
    QCOMPARE(d.h.responder.texts(),
             QStringList{u"　　尊敬的王老师,您确实要新创建一个名称为 \r（"_s + name + u"）的工作计划吗?"_s});
    QCOMPARE(d.h.responder.shown().first().title, u"提示……"_s);
    QCOMPARE(ui::newKindBox(d.w)->text(), kind);
    QCOMPARE(ui::newDocumentBox(d.w)->text(), QString());   // emptied by the opening
    QCOMPARE(s.rows(), QStringList{u"1|"_s + kind + u"|一、指导思想|"_s + name});
    // The new document is the last entry and the open one.
    QCOMPARE(itemTexts(ui::documentCombo(d.w)), QStringList{name});
    QCOMPARE(ui::documentCombo(d.w)->currentIndex(), 0);
    // The first row of the empty table gets ID 1.
    QCOMPARE(d.w->openDocument(), std::optional<qint64>(1));
    // Creation stores the editor's text, so nothing is left unsaved.
    QVERIFY(!d.w->hasUnsavedChanges());
    QCOMPARE(ui::titleLabel(d.w)->text(), name + u"     班主任:王老师"_s);

    // Declined: nothing added, the boxes keep the proposal.
    d.h.responder.answer(false);
    // Removing the row makes the next click a fresh creation, not a duplicate, so only the
    // declined answer decides the outcome.
    s.school.db().exec(uR"(delete from "班主任")"_s);
    s.school.closeDb();
    // With No queued, the click leaves the table empty and keeps the proposed name and kind in
    // their boxes.
    ui::createButton(d.w)->click();
    QCOMPARE(s.rows(), QStringList());
    QCOMPARE(ui::newDocumentBox(d.w)->text(), name);
    QCOMPARE(ui::newKindBox(d.w)->text(), kind);
}

void TestClassDocumentWindow::duplicateOfThisSection()
{
    School s;
    // Written a year ago, when the class was 初一: the same kind code.
    const qint64 old = s.add(u"J200401S"_s, u"04-05初一一班上学年工作计划"_s, u"旧计划"_s);
    Docs d(s, QDate(2005, 10, 15));
    d.chooseClass(kJunior, u"一班"_s);
    d.signIn(u"111"_s);
    d.type(u"新的想法"_s);
    d.h.responder.clear();
    ui::createButton(d.w)->click();
    QCOMPARE(d.h.responder.texts(),
             QStringList{u"　　尊敬的王老师,您要添加的（05-06初二一班上学年工作计划） \r已经存在了,直接选中它进行修改即可。"_s});
    // The duplicate notice is titled with the program title, not the "提示……" title of the question.
    QCOMPARE(d.h.responder.last().title, kProgramTitle);
    // The old row is still the only one.
    QCOMPARE(s.rows().size(), 1);
    // Not loaded, and not opened: a save cannot put the editor's text into it unseen.
    QCOMPARE(ui::documentBox(d.w)->toPlainText(), u"新的想法"_s);
    QCOMPARE(d.w->openDocument(), std::nullopt);
    // A save with nothing open leaves the old plan's text as it was.
    ui::saveButton(d.w)->click();
    QCOMPARE(s.text(old), u"旧计划"_s);
    // Opened from the list as the message says.
    d.h.responder.answer(false);
    choose(ui::documentCombo(d.w), u"04-05初一一班上学年工作计划"_s);
    QCOMPARE(ui::documentBox(d.w)->toPlainText(), u"旧计划"_s);
    QCOMPARE(d.w->openDocument(), std::optional(old));
}

void TestClassDocumentWindow::unsavedQuestion()
{
    School s;
    const qint64 first = s.add(u"J200401S"_s, u"05-06初二一班上学年工作计划"_s, u"上学期"_s);
    const qint64 second = s.add(u"J200401X"_s, u"05-06初二一班下学年工作计划"_s, u"下学期"_s);
    Docs d(s, QDate(2005, 10, 15));
    d.chooseClass(kJunior, u"一班"_s);
    d.signIn(u"111"_s);
    choose(ui::documentCombo(d.w), u"05-06初二一班上学年工作计划"_s);
    QCOMPARE(ui::documentBox(d.w)->toPlainText(), u"上学期"_s);
    d.h.responder.clear();

    // No: nothing saved, and every further choice asks again.
    d.type(u"补充"_s);
    d.h.responder.answer(false);
    // After No, the new class's empty text replaces the typed text, but the next choices still
    // ask.
    choose(ui::classCombo(d.w), u"二班"_s);
    QVERIFY(ui::documentBox(d.w)->toPlainText().isEmpty());
    d.h.responder.answer(false);
    // The class is now 二班, whose head teacher is 李老师, so picking 王老师 moves the class back to 一班.
    choose(ui::headTeacherCombo(d.w), u"王老师"_s);
    d.h.responder.answer(false);
    choose(ui::gradeGroupCombo(d.w), kJunior);
    // Each of the three choices asked once, and the first plan was never written.
    QCOMPARE(d.h.responder.texts(), QStringList(3, kQuestion));
    QCOMPARE(d.h.responder.last().title, u"提示……"_s);
    QCOMPARE(s.text(first), u"上学期"_s);

    // Opening a document settles it: the next choice asks nothing.
    choose(ui::classCombo(d.w), u"一班"_s);   // asked a fourth time
    choose(ui::documentCombo(d.w), u"05-06初二一班下学年工作计划"_s);   // a fifth
    QCOMPARE(d.h.responder.texts().size(), 5);
    // Opening a plan clears the unsaved mark, so going back to the first plan asks nothing.
    QVERIFY(!d.w->hasUnsavedChanges());
    choose(ui::documentCombo(d.w), u"05-06初二一班上学年工作计划"_s);
    QCOMPARE(d.h.responder.texts().size(), 5);

    // Yes saves into the document open before the choice, then the choice goes on.
    d.type(u"，已改"_s);
    d.h.responder.answer(true);
    // Yes writes "上学期，已改" into the first plan. The second plan's text is then loaded unchanged.
    choose(ui::documentCombo(d.w), u"05-06初二一班下学年工作计划"_s);
    QCOMPARE(s.text(first), u"上学期，已改"_s);
    QCOMPARE(s.text(second), u"下学期"_s);
    QCOMPARE(ui::documentBox(d.w)->toPlainText(), u"下学期"_s);
    QVERIFY(!d.w->hasUnsavedChanges());

    // A save settles it too.
    d.type(u"。"_s);
    ui::saveButton(d.w)->click();
    QCOMPARE(s.text(second), u"下学期。"_s);
    d.h.responder.clear();
    // The save cleared the mark, so changing the class shows no message at all.
    choose(ui::classCombo(d.w), u"二班"_s);
    QVERIFY(d.h.responder.shown().isEmpty());
}

void TestClassDocumentWindow::blockedSaveKeepsTheText()
{
    // Each write gives up after 50 ms while the other connection holds the lock.
    const BusyTimeoutScope failFast(50);   // the lock is held throughout: fail fast
    School s;
    const qint64 first = s.add(u"J200401S"_s, u"05-06初二一班上学年工作计划"_s, u"上学期"_s);
    s.add(u"J200401X"_s, u"05-06初二一班下学年工作计划"_s, u"下学期"_s);
    Docs d(s, QDate(2005, 10, 15));
    d.chooseClass(kJunior, u"一班"_s);
    d.signIn(u"111"_s);
    choose(ui::documentCombo(d.w), u"05-06初二一班上学年工作计划"_s);
    d.type(u"，改了"_s);
    // Another computer holds the write lock: Yes cannot save, so the choice waits.
    db::Connection other(s.school.dbPath());
    // "begin immediate" takes SQLite's write lock at once and keeps it until the rollback below.
    QVERIFY(other.exec(u"begin immediate"_s));
    d.h.responder.clear();
    d.h.responder.answer(true);
    // Yes tries to save, fails on the lock, and the choice of the second plan does not go ahead.
    choose(ui::documentCombo(d.w), u"05-06初二一班下学年工作计划"_s);
    // Released only after the choice, so the save attempt above met the lock.
    QVERIFY(other.exec(u"rollback"_s));
    QCOMPARE(d.h.responder.texts(),
             (QStringList{kQuestion, u"工作计划没有保存：数据库正被其他用户使用，暂时不能读写，请稍后再试。"_s}));
    // The typed text, the open plan, the list entry and the unsaved mark are all unchanged.
    QCOMPARE(ui::documentBox(d.w)->toPlainText(), u"上学期，改了"_s);
    QCOMPARE(d.w->openDocument(), std::optional(first));
    QCOMPARE(ui::documentCombo(d.w)->currentText(), u"05-06初二一班上学年工作计划"_s);
    QVERIFY(d.w->hasUnsavedChanges());
    // With the lock gone, a plain save writes the kept text.
    ui::saveButton(d.w)->click();
    QCOMPARE(s.text(first), u"上学期，改了"_s);
}

// One row per kind of edit. Each one must make the window report unsaved text.
void TestClassDocumentWindow::everyEditMarksUnsaved_data()
{
    QTest::addColumn<int>("edit");
    QTest::newRow("typed key") << 0;
    QTest::newRow("Delete key") << 1;
    QTest::newRow("cut") << 2;
    QTest::newRow("paste") << 3;
    QTest::newRow("context menu") << 4;
    QTest::newRow("undo") << 5;
}

void TestClassDocumentWindow::everyEditMarksUnsaved()
{
    QFETCH(int, edit);
    School s;
    s.add(u"J200401S"_s, u"05-06初二一班上学年工作计划"_s, u"原文"_s);
    s.add(u"J200401X"_s, u"05-06初二一班下学年工作计划"_s, u"另一篇"_s);
    Docs d(s, QDate(2005, 10, 15));
    d.chooseClass(kJunior, u"一班"_s);
    d.signIn(u"111"_s);
    choose(ui::documentCombo(d.w), u"05-06初二一班上学年工作计划"_s);
    QVERIFY(!d.w->hasUnsavedChanges());
    QPlainTextEdit *t = ui::documentBox(d.w);
    // Focus makes the key sequences below reach the editor.
    t->setFocus();
    // The cursor starts at the front, so Delete removes the first character of "原文".
    t->moveCursor(QTextCursor::Start);
    switch (edit) {
    case 0:
        QTest::keyClick(t, Qt::Key_A);
        break;
    case 1:
        QTest::keyClick(t, Qt::Key_Delete);
        break;
    case 2:
        t->selectAll();
        QTest::keySequence(t, QKeySequence::Cut);
        break;
    case 3:
        QGuiApplication::clipboard()->setText(u"粘贴的"_s);
        QTest::keySequence(t, QKeySequence::Paste);
        break;
    case 4: {
        t->selectAll();
        std::unique_ptr<QMenu> menu(t->createStandardContextMenu());
        // Looks up Qt's standard context-menu delete action by its object name and deletes the
        // whole selection with it.
        auto *remove = menu->findChild<QAction *>(u"edit-delete"_s);
        QVERIFY(remove && remove->isEnabled());
        remove->trigger();
        break;
    }
    case 5:
        // Delete gives "文", which is saved. Undo then brings back "原文", which no longer matches
        // the stored text.
        QTest::keyClick(t, Qt::Key_Delete);
        ui::saveButton(d.w)->click();
        QVERIFY(!d.w->hasUnsavedChanges());
        QTest::keySequence(t, QKeySequence::Undo);
        break;
    }
    // After undo the text equals "原文" again, so only the unsaved mark is checked in that case.
    if (edit != 5)
        QVERIFY(t->toPlainText() != u"原文"_s);
    QVERIFY(d.w->hasUnsavedChanges());
    d.h.responder.clear();
    // Moving to the other plan must ask the question exactly once.
    choose(ui::documentCombo(d.w), u"05-06初二一班下学年工作计划"_s);
    QCOMPARE(d.h.responder.texts(), QStringList{kQuestion});
}

void TestClassDocumentWindow::twoComputersEditOnePlan()
{
    School s;
    const qint64 id = s.add(u"J200401S"_s, u"05-06初二一班上学年工作计划"_s, u"上学期"_s);
    Docs d(s, QDate(2005, 10, 15));
    d.chooseClass(kJunior, u"一班"_s);
    d.signIn(u"111"_s);
    choose(ui::documentCombo(d.w), u"05-06初二一班上学年工作计划"_s);
    // This window's own saves follow each other.
    d.type(u"一"_s);
    ui::saveButton(d.w)->click();
    d.type(u"二"_s);
    ui::saveButton(d.w)->click();
    // Two saves in a row from this window both land, one after the other.
    QCOMPARE(s.text(id), u"上学期一二"_s);

    // Another computer saves the plan after this window's last save.
    QVERIFY(s.school.db().exec(uR"(update "班主任" set "内容"='别处的' where "ID"=?)"_s, {id}));
    s.school.closeDb();
    d.h.responder.clear();
    d.type(u"三"_s);
    ui::saveButton(d.w)->click();
    // The third save is refused with one message naming the plan.
    QCOMPARE(d.h.responder.shown().size(), 1);
    QVERIFY2(d.h.responder.last().text.contains(
                 u"工作计划(05-06初二一班上学年工作计划)在您读出之后已被其他电脑修改"_s),
             qPrintable(d.h.responder.last().text));
    // The other computer's text stays stored, and this window keeps its own text marked unsaved.
    QCOMPARE(s.text(id), u"别处的"_s);
    QCOMPARE(ui::documentBox(d.w)->toPlainText(), u"上学期一二三"_s);
    QVERIFY(d.w->hasUnsavedChanges());
}

void TestClassDocumentWindow::entryOpensTheRowItNames()
{
    School s;
    // The query returns a senior plan first and between the junior ones.
    s.add(u"J200401S"_s, u"05-06高二一班上学年工作计划"_s, u"高中上"_s);
    s.add(u"J200401S"_s, u"04-05初一一班上学年工作计划"_s, u"初中上"_s);
    s.add(u"J200401X"_s, u"05-06高二一班下学年工作计划"_s, u"高中下"_s);
    const qint64 juniorSecond = s.add(u"J200401X"_s, u"04-05初一一班下学年工作计划"_s, u"初中下"_s);
    // A summary, kind G, is never listed in the plan window.
    s.add(u"G200401S"_s, u"04-05初一一班上学年工作总结"_s, u"总结"_s);
    Docs d(s, QDate(2005, 10, 15));
    d.chooseClass(kJunior, u"一班"_s);
    d.signIn(u"111"_s);
    // Only the two 初一 plans are listed. The 高二 plans share their kind codes but are left out, and
    // so is the summary.
    QCOMPARE(itemTexts(ui::documentCombo(d.w)), (QStringList{u"04-05初一一班上学年工作计划"_s, u"04-05初一一班下学年工作计划"_s}));
    QCOMPARE(ui::documentCombo(d.w)->currentIndex(), -1);
    // This is entry 1 of the list. Entry 1 of the raw query is the 初中上 row, so this checks that
    // the opened ID comes from the entry's name.
    choose(ui::documentCombo(d.w), u"04-05初一一班下学年工作计划"_s);
    QCOMPARE(ui::documentBox(d.w)->toPlainText(), u"初中下"_s);
    QCOMPARE(d.w->openDocument(), std::optional(juniorSecond));
    QCOMPARE(ui::titleLabel(d.w)->text(), u"04-05初一一班下学年工作计划     班主任:王老师"_s);
    d.type(u"，补"_s);
    ui::saveButton(d.w)->click();
    QCOMPARE(s.text(juniorSecond), u"初中下，补"_s);
    // Exactly one stored row ends in 补, so no other row received the save.
    QCOMPARE(s.school.count(uR"(select count(*) from "班主任" where "内容" like '%补')"_s), 1);
    s.school.closeDb();
}

void TestClassDocumentWindow::sectionsKeepTheirOwnPlans()
{
    School s;
    Docs d(s, QDate(2005, 10, 15));
    // Puts 赵老师 into the session directly, with no password dialog.
    d.h.signIn(u"赵老师"_s);
    d.chooseClass(kSenior, u"一班"_s);
    d.type(u"高中的计划"_s);
    d.create();
    QCOMPARE(itemTexts(ui::documentCombo(d.w)), QStringList{u"05-06高二一班上学年工作计划"_s});

    // The junior class of the same class code gets a plan of its own.
    d.h.signIn(u"王老师"_s);
    d.chooseClass(kJunior, u"一班"_s);
    QCOMPARE(ui::documentCombo(d.w)->count(), 0);
    d.type(u"初中的计划"_s);
    d.h.responder.clear();
    d.create();
    // A question rather than a duplicate notice: the senior plan with the same kind code does not
    // count for the junior class.
    QVERIFY(d.h.responder.shown().first().isQuestion);   // no duplicate
    QCOMPARE(itemTexts(ui::documentCombo(d.w)), QStringList{u"05-06初二一班上学年工作计划"_s});

    // So does the primary class: neither plan is listed there.
    d.h.signIn(u"孙老师"_s);
    d.chooseClass(kPrimary, u"一班"_s);
    QCOMPARE(ui::documentCombo(d.w)->count(), 0);
    d.type(u"小学的计划"_s);
    d.create();
    // All three rows share kind J200401S. Only their names tell the sections apart.
    QCOMPARE(s.rows(), (QStringList{u"1|J200401S|高中的计划|05-06高二一班上学年工作计划"_s,
                                    u"2|J200401S|初中的计划|05-06初二一班上学年工作计划"_s,
                                    u"3|J200401S|小学的计划|05-06二年一班上学年工作计划"_s}));

    // Saving the junior plan changes it alone.
    d.h.signIn(u"王老师"_s);
    d.chooseClass(kJunior, u"一班"_s);
    choose(ui::documentCombo(d.w), u"05-06初二一班上学年工作计划"_s);
    QCOMPARE(ui::documentBox(d.w)->toPlainText(), u"初中的计划"_s);
    d.type(u"（修改）"_s);
    ui::saveButton(d.w)->click();
    QCOMPARE(s.rows(), (QStringList{u"1|J200401S|高中的计划|05-06高二一班上学年工作计划"_s,
                                    u"2|J200401S|初中的计划（修改）|05-06初二一班上学年工作计划"_s,
                                    u"3|J200401S|小学的计划|05-06二年一班上学年工作计划"_s}));
}

void TestClassDocumentWindow::saveNeedsAnOpenDocument()
{
    School s;
    s.add(u"J200401S"_s, u"05-06初二一班上学年工作计划"_s, u"原文"_s);
    const QStringList stored = s.rows();
    Docs d(s, QDate(2005, 10, 15));
    d.chooseClass(kJunior, u"一班"_s);
    d.signIn(u"111"_s);
    d.type(u"没有打开文档"_s);
    // With nothing open, a save writes nothing and shows no message.
    ui::saveButton(d.w)->click();
    QCOMPARE(s.rows(), stored);
    QVERIFY(d.h.responder.shown().isEmpty());

    // After a new grade group the open document is closed, and creating waits for a class.
    d.h.responder.answer(false);
    // No discards the typed text before the plan opens.
    choose(ui::documentCombo(d.w), u"05-06初二一班上学年工作计划"_s);
    // A new grade group closes the open plan and clears the class, but the sign-in is kept.
    choose(ui::gradeGroupCombo(d.w), kSenior);
    QVERIFY(ui::editorPanel(d.w)->isEnabled());   // the sign-in is kept
    QCOMPARE(d.w->openDocument(), std::nullopt);
    d.type(u"换了年级组"_s);
    // This save also has nowhere to go, so the table is still as stored.
    ui::saveButton(d.w)->click();
    d.h.responder.clear();
    // Creation needs a class, and the new grade group left none chosen.
    ui::createButton(d.w)->click();
    QCOMPARE(d.h.responder.texts(), QStringList{u"请至少选择一个班级。"_s});
    QCOMPARE(s.rows(), stored);
}

void TestClassDocumentWindow::printHandsOverTheEditor()
{
    School s;
    Docs d(s, QDate(2005, 10, 15));
    d.chooseClass(kJunior, u"一班"_s);
    d.signIn(u"111"_s);
    d.type(u"第一条"_s);
    // The Return key becomes "\r\n" in the text handed to the print page.
    QTest::keyClick(ui::documentBox(d.w), Qt::Key_Return);
    d.type(u"第二条"_s);
    ui::printButton(d.w)->click();
    auto *page = d.h.openWindow<PrintPage>(kPrintPage);
    QVERIFY(page);
    // The title is split before its 班主任 part, then the editor's lines follow.
    QCOMPARE(page->wenben, u"初二一班工作计划\r\n   班主任:王老师\r\n第一条\r\n第二条"_s);
}

// Same window class in summary mode: kinds start with G, and its own texts and heading are used.
void TestClassDocumentWindow::summaryWindow()
{
    School s;
    const qint64 earlier = s.add(u"G200401X"_s, u"04-05初一一班下学年工作总结"_s, u"去年的总结"_s);
    s.add(u"J200401X"_s, u"04-05初一一班下学年工作计划"_s, u"计划"_s);
    // April 2006 falls in the second half of 05-06, so today's kind ends in X.
    WindowHarness h(s.school, {.today = QDate(2006, 4, 20)});
    h.trigger(u"nianzhong"_s);
    auto *w = h.openWindow<SummaryWindow>(kSummaryWindow);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), u"班主任年终工作总结"_s);
    QCOMPARE(ui::statusLabel(w)->text(), u"提示：请选择年级组、班级，然后班主任登陆，才可编写工作总结。"_s);
    QCOMPARE(ui::editorHeading(w)->text(), u"========班主任编辑工作总结========"_s);
    choose(ui::gradeGroupCombo(w), kJunior);
    choose(ui::classCombo(w), u"一班"_s);
    QCOMPARE(ui::statusLabel(w)->text(), u"班主任任(王老师)没有登陆，还不可以进行本班工作总结。"_s);

    // Read before signing in: the list is usable, the editor is not.
    QVERIFY(!ui::editorPanel(w)->isEnabled());
    // In this window the list can be read before sign-in, while the editor stays locked and
    // read-only.
    QVERIFY(ui::documentCombo(w)->isEnabled());
    QCOMPARE(itemTexts(ui::documentCombo(w)), QStringList{u"04-05初一一班下学年工作总结"_s});
    choose(ui::documentCombo(w), u"04-05初一一班下学年工作总结"_s);
    QCOMPARE(ui::documentBox(w)->toPlainText(), u"去年的总结"_s);
    QVERIFY(ui::documentBox(w)->isReadOnly());

    QVERIFY(signInThrough(ui::signInButton(w), u"111"_s));
    QCOMPARE(ui::statusLabel(w)->text(), u"班主任(王老师)已经登陆，可以进行本班工作总结了。"_s);
    h.responder.clear();
    // Today's 05-06 初二一班 second-half summary would get kind G200401X. The 04-05 初一 summary already
    // holds that kind, so this is a duplicate.
    ui::createButton(w)->click();
    QCOMPARE(h.responder.texts(),
             QStringList{u"　　尊敬的王老师,您要添加的（05-06初二一班下学年工作总结）\r已经存在了,直接选中它进行修改即可。"_s});

    // The next school year's first half is new.
    h.session().today = [] { return QDate(2006, 9, 5); };
    // Choosing the grade group and class again makes the window work out its names and kind from
    // the new date.
    choose(ui::gradeGroupCombo(w), kJunior);
    choose(ui::classCombo(w), u"一班"_s);   // 初二一班 is of cohort 2005 now
    QVERIFY(ui::editorPanel(w)->isEnabled());
    h.responder.clear();
    h.responder.answer(true);
    ui::createButton(w)->click();
    QCOMPARE(h.responder.texts(),
             QStringList{u"　　尊敬的王老师,您确实要新创建一个名称为 \r（06-07初二一班上学年工作总结）的工作总结吗?"_s});
    // The creation keeps the old summary untouched and adds a third row.
    QCOMPARE(ui::newKindBox(w)->text(), u"G200501S"_s);
    QCOMPARE(s.text(earlier), u"去年的总结"_s);
    QCOMPARE(s.rows().size(), 3);
}

void TestClassDocumentWindow::databaseThatCannotBeOpened()
{
    School s;
    WindowHarness h(s.school);
    // Points the session at a file that does not exist.
    h.session().openpath = s.school.file(u"missing.mdb"_s);
    int quits = 0;
    // Counts requests to quit the program, so the test can show the failure does not end it.
    h.main.setQuitHandler([&] { ++quits; });
    h.responder.answer(true);
    h.trigger(u"nianchu"_s);
    auto *w = h.openWindow<PlanWindow>(kPlanWindow);
    QVERIFY(w);
    // One message is shown, and the window still opens, with an empty grade-group list.
    QCOMPARE(h.responder.texts(), QStringList{databaseUnavailableText(false)});
    QCOMPARE(quits, 0);
    QCOMPARE(ui::gradeGroupCombo(w)->count(), 0);
}

void TestClassDocumentWindow::dataErrorsNameTheWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefix");
    // Each window begins its data-error message with its own prefix.
    QTest::newRow("plan") << QString::fromUtf16(kPlanWindow) << u"数据错误提示："_s;
    QTest::newRow("summary") << QString::fromUtf16(kSummaryWindow) << u"数据错误事件命中错误："_s;
}

void TestClassDocumentWindow::dataErrorsNameTheWindow()
{
    QFETCH(QString, name);
    QFETCH(QString, prefix);
    School s;
    Docs d(s, QDate(2005, 10, 15), name);
    choose(ui::gradeGroupCombo(d.w), kJunior);
    // The documents' table is gone when the class's documents are read.
    QVERIFY(s.school.db().exec(uR"(drop table "班主任")"_s));
    s.school.closeDb();
    d.h.responder.clear();
    choose(ui::classCombo(d.w), u"一班"_s);
    QCOMPARE(d.h.responder.shown().size(), 1);
    const QString text = d.h.responder.last().text;
    // The message carries more than the prefix alone.
    QVERIFY2(text.startsWith(prefix) && text.size() > prefix.size(), qPrintable(text));
}

void TestClassDocumentWindow::closingAsksAboutUnsavedText()
{
    School s;
    const qint64 first = s.add(u"J200401S"_s, u"05-06初二一班上学年工作计划"_s, u"上学期"_s);
    const QStringList stored = s.rows();
    Docs d(s, QDate(2005, 10, 15));
    int quits = 0;
    d.h.main.setQuitHandler([&] { ++quits; });
    d.chooseClass(kJunior, u"一班"_s);
    d.signIn(u"111"_s);
    choose(ui::documentCombo(d.w), u"05-06初二一班上学年工作计划"_s);
    d.type(u"，补充"_s);

    // Cancel stays with the text, after 关闭 as at the program's end.
    d.h.responder.clear();
    // One Cancel is queued for the 关闭 button and another for the program's exit action.
    d.h.responder.answer(Answer::Cancel);
    ui::closeButton(d.w)->click();
    d.h.responder.answer(Answer::Cancel);
    // "tuichu" is the program's exit action. It asks the same question, and Cancel stops the quit.
    d.h.trigger(u"tuichu"_s);
    QCOMPARE(d.h.responder.texts(), QStringList(2, kQuestion));
    // This question offers Cancel next to Yes and No.
    QVERIFY(d.h.responder.last().hasCancel);
    QCOMPARE(quits, 0);
    QVERIFY(d.h.isOpen(kPlanWindow));
    QCOMPARE(ui::documentBox(d.w)->toPlainText(), u"上学期，补充"_s);
    QCOMPARE(s.rows(), stored);

    // Yes saves into the open plan, then the window closes.
    d.h.responder.answer(Answer::Yes);
    ui::closeButton(d.w)->click();
    // QTRY_VERIFY polls until the window is gone, as the close may finish after the click returns.
    QTRY_VERIFY(!d.h.isOpen(kPlanWindow));
    QCOMPARE(s.text(first), u"上学期，补充"_s);

    // Typed with no plan open: Yes says there is nowhere to save and stays; No drops it.
    d.w = d.h.open<ClassDocumentWindow>(kPlanWindow);
    d.chooseClass(kJunior, u"一班"_s);
    d.type(u"新的计划"_s);
    d.h.responder.clear();
    d.h.responder.answer(Answer::Yes);
    ui::closeButton(d.w)->click();
    QCOMPARE(d.h.responder.texts(),
             (QStringList{kQuestion, u"没有打开的工作计划，内容无处保存。请先选择或创建工作计划。"_s}));
    QVERIFY(d.h.isOpen(kPlanWindow));
    d.h.responder.answer(Answer::No);
    // No drops the text and closes, leaving the single stored row.
    ui::closeButton(d.w)->click();
    QTRY_VERIFY(!d.h.isOpen(kPlanWindow));
    QCOMPARE(s.rows().size(), 1);
    QCOMPARE(s.text(first), u"上学期，补充"_s);
}

// Another account signs in while the plan is typed: closing cannot save it
// without the head teacher; signed in again, it saves.
void TestClassDocumentWindow::signInElsewhereKeepsTheText()
{
    School s;
    const qint64 first = s.add(u"J200401S"_s, u"05-06初二一班上学年工作计划"_s, u"上学期"_s);
    const QStringList stored = s.rows();
    Docs d(s, QDate(2005, 10, 15));
    d.chooseClass(kJunior, u"一班"_s);
    d.signIn(u"111"_s);
    choose(ui::documentCombo(d.w), u"05-06初二一班上学年工作计划"_s);
    d.type(u"，补充"_s);

    // Signing in as 李老师 through the main window signs this class's head teacher out, as the
    // button's label shows.
    QVERIFY(signInElsewhere(d.h.main, u"李老师"_s, u"222"_s));
    QCOMPARE(ui::signInButton(d.w)->text(), u"班主任登陆 修改(&K)"_s);
    d.h.responder.clear();
    d.h.responder.answer(Answer::Yes);
    // Yes cannot save without the head teacher: the window stays, the table is unchanged and the
    // text is kept.
    CloseWindow(d.w);
    QCOMPARE(d.h.responder.texts(),
             (QStringList{kQuestion, u"班主任(王老师)没有登陆，修改没有保存。请登陆后再保存。"_s}));
    QVERIFY(d.h.isOpen(kPlanWindow));
    QCOMPARE(s.rows(), stored);
    QCOMPARE(ui::documentBox(d.w)->toPlainText(), u"上学期，补充"_s);

    // Signing in again lets a plain save store the kept text.
    d.signIn(u"111"_s);
    ui::saveButton(d.w)->click();
    QCOMPARE(s.text(first), u"上学期，补充"_s);
    QVERIFY(!d.w->hasUnsavedChanges());
}

void TestClassDocumentWindow::shot()
{
    // Uses the program's font so the layout checks below measure real text.
    ProgramFontScope font;
    School s;
    s.add(u"J200401S"_s, u"05-06初二一班上学年工作计划"_s,
          u"一、指导思想\r\n以学校工作计划为指导，加强班级管理。\r\n二、工作目标\r\n1. 建立团结向上的班集体。"_s);
    s.add(u"G200401S"_s, u"05-06初二一班上学年工作总结"_s, u"本学期班级工作总结。"_s);
    for (QStringView name : {QStringView(kPlanWindow), QStringView(kSummaryWindow)}) {
        // realSize gives the window its actual size for the screenshot and the size checks.
        WindowHarness h(s.school, {.today = QDate(2005, 10, 15), .realSize = true});
        auto *w = h.open<ClassDocumentWindow>(name);
        QVERIFY(w);
        choose(ui::gradeGroupCombo(w), kJunior);
        choose(ui::classCombo(w), u"一班"_s);
        QVERIFY(signInThrough(ui::signInButton(w), u"111"_s));
        // Opens the first listed document of each window.
        choose(ui::documentCombo(w), ui::documentCombo(w)->itemText(0));
        // A declined creation keeps the proposed name in its box, so the screenshot shows it
        // filled.
        h.responder.answer(false);
        ui::createButton(w)->click();
        // Lets pending layout and paint events run before the window is grabbed.
        QCoreApplication::processEvents();
        saveShot(w->grab().toImage(), name == QStringView(kPlanWindow) ? u"plan_window"_s : u"summary_window"_s);
        // The usage note must be tall enough to show all of its wrapped text at its current width.
        QVERIFY(ui::usageNote(w)->height() >= ui::usageNote(w)->heightForWidth(ui::usageNote(w)->width()));
        // The new-document box must be wide enough to show the whole proposed name.
        QVERIFY(ui::newDocumentBox(w)->width() >= ui::newDocumentBox(w)->fontMetrics().horizontalAdvance(ui::newDocumentBox(w)->text()));
    }
}

QTEST_MAIN(TestClassDocumentWindow)
#include "tst_class_document_window.moc"
