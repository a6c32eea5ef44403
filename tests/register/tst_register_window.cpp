// 学籍管理 driven through its controls: class choice, sign-in, editing, save and
// class transfer, on a TestSchool with a fixed day (15 October 2005).
#include "fixtures/export_files.h"
#include "fixtures/files.h"
#include "fixtures/sign_in_steps.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "kit/cell_editor.h"
#include "kit/window_names.h"
#include "widgets/file_chooser.h"
#include "widgets/flex_grid.h"
#include "widgets/messages.h"
#include "widgets/units.h"
#include "register/register_grid.h"
#include "register/register_window.h"
#include "shell/sign_in_dialog.h"

#include <QFileInfo>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
using namespace tessaly::reg;
using namespace Qt::StringLiterals;
using tessaly::test::TestSchool;

namespace {

// Name of the section table. It is used as the table in every raw SQL query here, as the section
// passed to addStudent and setScore, and it is what classIdentity().sectionTable reports for 三班.
const QString kJunior = QStringLiteral("初中");
const QString kGrade2 = QStringLiteral("初二年级组");
const QString kGrade3 = QStringLiteral("初三年级组");
const QString kClass3 = QStringLiteral("三班");
const QString kClass13 = QStringLiteral("十三班");
const QString kClass5 = QStringLiteral("五班");
const QString kWang = QStringLiteral("王老师");   // head teacher of 初二 三班, password t123
// Exam column added to the section table. Each student is given a numeric score in it. The save
// and transfer checks read it back to confirm that edits and moves leave scores as they were.
const QString kExam = QStringLiteral("Z05S语文051015");
// Evaluation column added alongside the exam column. It holds the text 评语<id> per student, so a
// moved student's evaluation can be recognised after a transfer.
const QString kEvaluation = QStringLiteral("P05S操行");
// With this day, 三班 of 初二 gets class code 200403 (cohort 2004, class 03), so its seats are
// 20040301 … 20040399. 二十班 of 初三 gets 200320.
const QDate kToday(2005, 10, 15);   // 初二 is the cohort 2004, 初三 2003

// Reads one student's 学籍号 from the database by ID, without going through the window. Transfer
// checks use it to see which seat a moved student was given, or that it kept its old number.
QString numberOf(TestSchool &school, int id)
{
    return school.value(QStringLiteral("select \"学籍号\" from \"初中\" where \"ID\"=?"), {id}).toString();
}

// The school of these tests:
//   初二年级组 三班 (王老师, t123, 实验): 01 张三 (boards), 02 李四, 04 王五
//   初二年级组 十三班 (李老师, l456): 01 钱七, 02 周九
//   初二年级组 五班 (赵老师, z789): nobody
//   初二年级组 实验班 (王老师): a class name outside the fixed list
//   初三年级组 二十班 (孙老师, s000): 01 孙八, and 20200320, which contains 200320
// Every student has a score and an evaluation.
struct School {
    // The database under test. The window's harness opens the same file, so reads through this
    // object show what the window saved.
    TestSchool school;
    // IDs returned by addStudent for each student. They stay 0 until the constructor has run.
    // Tests use them in WHERE clauses and to compare with ids(w).
    int zhang = 0, li = 0, wang = 0, qian = 0, zhou = 0, sun = 0, lookAlike = 0;
    // Grade groups are added before the classes that name them, and the exam and evaluation
    // columns before any setScore writes into them.
    School()
    {
        school.addGradeGroup(kGrade2);
        school.addGradeGroup(kGrade3);
        school.addClass(kGrade2, kClass3, kWang, QStringLiteral("t123"), QStringLiteral("实验"));
        school.addClass(kGrade2, kClass13, QStringLiteral("李老师"), QStringLiteral("l456"));
        school.addClass(kGrade2, kClass5, QStringLiteral("赵老师"), QStringLiteral("z789"));
        school.addClass(kGrade2, QStringLiteral("实验班"), kWang, QStringLiteral("t123"));
        school.addClass(kGrade3, QStringLiteral("二十班"), QStringLiteral("孙老师"), QStringLiteral("s000"));
        school.addExamColumn(kJunior, kExam);
        school.addEvaluationColumn(kJunior, kEvaluation);
        // 张三 is stored as boarding and with 民族 汉. The grid shows these as 是 in the boarding column
        // and 汉 in column 4.
        zhang = school.addStudent(kJunior, QStringLiteral("20040301"), QStringLiteral("张三"),
                                  {{QStringLiteral("住宿"), true}, {QStringLiteral("民族"), QStringLiteral("汉")}});
        li = school.addStudent(kJunior, QStringLiteral("20040302"), QStringLiteral("李四"));
        wang = school.addStudent(kJunior, QStringLiteral("20040304"), QStringLiteral("王五"),
                                 {{QStringLiteral("联系电话"), QStringLiteral("0571-88886666")}});
        qian = school.addStudent(kJunior, QStringLiteral("20041301"), QStringLiteral("钱七"));
        zhou = school.addStudent(kJunior, QStringLiteral("20041302"), QStringLiteral("周九"));
        sun = school.addStudent(kJunior, QStringLiteral("20032001"), QStringLiteral("孙八"));
        // 20200320 contains 200320, 二十班's class code, starting at its third character. A listing
        // that matched the code anywhere in the number would show this student in 二十班.
        lookAlike = school.addStudent(kJunior, QStringLiteral("20200320"), QStringLiteral("冒名"));
        // Each score is 60 + id, so scores differ per student. A score that stayed with the wrong
        // student after a save or transfer would not compare equal.
        for (int id : {zhang, li, wang, qian, zhou, sun, lookAlike}) {
            school.setScore(kJunior, id, kExam, 60 + id);
            school.setScore(kJunior, id, kEvaluation, QStringLiteral("评语%1").arg(id));
        }
        // The fixture's connection is closed so the window works on the file alone. Tests that
        // later write through school.db() close it again afterwards, as in typedValueIsStored and
        // transferReportsAStudentWhoIsGone.
        school.closeDb();
    }
};

// The harness of these tests: the main window at its real size on the fixed day,
// the account signed in (nobody when empty).
WindowHarness::Options at(const QString &signedIn = QString())
{
    // Default arguments give a harness with nobody signed in. Passing kWang starts it as if 王老师
    // had signed in before the window opened.
    return {.signedIn = signedIn, .today = kToday, .realSize = true};
}

// The grade group must be chosen first: it fills the class combo, and only then can the class be
// found and its grid loaded.
void chooseClass(RegisterWindow *w, const QString &grade, const QString &klass)
{
    choose(gradeGroupCombo(w), grade);
    choose(classCombo(w), klass);
}

// 三班 chosen, its transfer panel opened and 十三班's 钱七 queued (asked and answered 是).
void queueQian(WindowHarness &h, RegisterWindow *w)
{
    // Transfers are queued into the class shown in the grid, so 三班 is chosen before the panel
    // opens.
    chooseClass(w, kGrade2, kClass3);
    transferButton(w)->click();
    // Row 0 of 十三班's source list is 钱七; the transfer test shows the list in the order 钱七, 周九.
    choose(sourceClassCombo(w), kClass13);
    sourceStudentList(w)->setCurrentRow(0);
    // The answer is scripted before the click because queueing asks a yes/no question while the
    // click runs.
    h.responder.answer(true);
    queueStudentButton(w)->click();
    QCOMPARE(transferQueueList(w)->count(), 1);
}

// How a test leaves the class it changed.
enum class Leave { Close, OtherClass, OtherGradeGroup };

// Opens the editor on a cell with a click, empties it and types the text; Enter writes it.
void editCell(RegisterWindow *w, int row, int col, const QString &text, bool enter = true)
{
    // The editor must open on the clicked row. Otherwise the text typed below would land in
    // another cell, or nowhere, without any later check failing.
    clickCell(registerGrid(w), row, col);
    QVERIFY(w->cellEditor()->isOpen());
    QCOMPARE(w->cellEditor()->editRow(), row);
    // Moves the cursor to the end without selecting. The backspaces below then delete the whole
    // text one character at a time, counted from its length. For 张三 that is two backspaces.
    cellEditorBox(w)->end(false);
    for (int i = cellEditorBox(w)->text().size(); i > 0; --i)
        QTest::keyClick(cellEditorBox(w), Qt::Key_Backspace);
    commitText(cellEditorBox(w), text);   // as an input method commits Chinese
    // With enter false the typed text stays pending in the open editor. editAddDeleteThenSave
    // relies on this to check that a save takes the editor's text.
    if (enter)
        QTest::keyClick(cellEditorBox(w), Qt::Key_Return);
}

// One change of each kind to 三班: 张三 renamed 张三丰, 王五 deleted, a student
// added on seat 03 and named 新生 (left without a name unless `name`).
void changeEachWay(RegisterWindow *w, ScriptedResponder &responder, bool name = true)
{
    // Row 1 is 张三. Renaming it marks the row Changed.
    editCell(w, 1, kColName, QStringLiteral("张三丰"));
    // Rows 1 to 3 hold seats 01, 02 and 04, so row 3 is 王五. The answer yes is queued before the
    // delete button asks its question.
    clickCell(registerGrid(w), 3, kColName);
    responder.answer(true);
    deleteStudentButton(w)->click();
    // With 01 and 02 taken and 04 freed by the deletion, the lowest free seat is 03. The new row 4
    // therefore gets 20040303, which is the number the refusal message quotes when it is left
    // unnamed.
    addStudentButton(w)->click();
    // Leaving the new row without a name makes a later save refuse. The saveRefused rows of
    // leavingWithUnsavedChangesAsks depend on this.
    if (name)
        editCell(w, 4, kColName, QStringLiteral("新生"));
}

// What the window holds of its class: the rows, what the grid shows of them and
// the numbers in use.
struct Held {
    // The class's rows with their IDs and states, as the window keeps them.
    QList<RegisterRow> rows;
    // Grid text from the 编号 column through the 备注 column, one string per row.
    QStringList grid;
    QStringList numbers;
    // The defaulted comparison compares all three members. This lets one assertion prove that a
    // refused save, a failed save or a cancelled leave altered nothing the window holds; it needs
    // RegisterRow to be comparable with ==.
    bool operator==(const Held &) const = default;
};

Held held(RegisterWindow *w)
{
    return {w->registerRows(), gridRows(registerGrid(w), kColNumber, kColRemarks), w->sheet().takenNumbers()};
}

} // namespace

// Registered so that QTest::addColumn and QFETCH can carry Leave and Answer values in data-driven
// rows.
Q_DECLARE_METATYPE(Leave)
Q_DECLARE_METATYPE(tessaly::Answer)

class TestRegisterWindow : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs each private slot as one test. A slot ending in _data supplies the rows for the
    // slot of the same name without the suffix.
    void opensFromMenuAndToolbar();
    void loadsWithNothingChosen();
    void noGradeGroupSaysSo();
    void choosingAClassFillsTheGrid();
    void crossCohortLookAlikeIsNotListed();
    void namesOutsideTheFixedListsListNobody();
    void signInStateOnChoosing_data();
    void signInStateOnChoosing();
    void toggleSignsInAndOut();
    void staysOnTheDatabaseItOpened();
    void gradeGroupChangeDisablesEditing();
    void toggleAfterAGradeGroupChangeAsksForAClass();
    void addStudentTakesTheFreeSeats();
    void hundredthSeatIsRefused();
    void deleteStudent();
    void deleteNeedsAVisibleStudentRow();
    void editAddDeleteThenSave();
    void clickOnTheEditorActsOnItsCell();
    void typedValueIsStored_data();
    void typedValueIsStored();
    void failedSaveKeepsEveryState();
    void editingEndsWithTheSignIn();
    void saveRefusesAStudentWithoutAName();
    void leavingWithUnsavedChangesAsks_data();
    void leavingWithUnsavedChangesAsks();
    void leavingWithoutChangesAsksNothing();
    void editedBackToItsStoredTextLeavesNothingToSave();
    void transfer();
    void transferReportsAStudentWhoIsGone();
    void transferNeedsTheSignInAtItsSave();
    void transferPanelOpensAfterASave();
    void leavingTheTransferPanelAsks_data();
    void leavingTheTransferPanelAsks();
    void exportNeedsAClass_data();
    void exportNeedsAClass();
    void refusedReadsAreReportedLikeRefusedSaves();
    void aReadStoppedByADamagedPageListsNobody();
    void readsAndSavesOpenNoFurtherConnection();
    void everyCaptionFits();
};

// The window is reached twice: first through the 'xueji' action, then through the toolbar action
// named 管理学籍 after the first window is closed.
void TestRegisterWindow::opensFromMenuAndToolbar()
{
    School s;
    // shown = false: this test opens the window without showing the main window at its real size.
    WindowHarness h(s.school, {.shown = false});
    h.trigger(QStringLiteral("xueji"));
    auto *w = h.openWindow<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("学籍管理"));
    QCOMPARE(w->windowTitle(), QStringLiteral("学生学籍管理"));
    QVERIFY(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
    // The MDI sub-window, not the register widget itself, is placed at the area's origin.
    QCOMPARE(w->parentWidget()->pos(), QPoint(0, 0));   // top left corner
    closeButton(w)->click();
    // Closing goes through the MDI sub-window, so the checks wait with QTRY until the sub-window
    // is gone from the area.
    QTRY_VERIFY(!h.isOpen(kRegisterWindow));
    QTRY_VERIFY(main_window::mdiArea(&h.main)->subWindowList().isEmpty());

    QAction *key = nullptr;
    // Scans the toolbar's actions for the object name. If several matched, the last would be kept;
    // a missing action leaves key null and fails the check below.
    for (QAction *a : h.main.findChild<QToolBar *>(QStringLiteral("tbToolBar"))->actions()) {
        if (a->objectName() == QStringLiteral("管理学籍"))
            key = a;
    }
    QVERIFY(key && key->isEnabled());
    key->trigger();
    QVERIFY(h.openWindow<RegisterWindow>(kRegisterWindow));
    // Neither way of opening may show a message box.
    QVERIFY(h.responder.shown().isEmpty());
}

void TestRegisterWindow::loadsWithNothingChosen()
{
    School s;
    WindowHarness h(s.school, at());
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    QCOMPARE(itemTexts(gradeGroupCombo(w)), QStringList({kGrade2, kGrade3}));
    // No grade group is selected at start, which is why the class combo below is still empty.
    QCOMPARE(gradeGroupCombo(w)->currentIndex(), -1);
    QCOMPARE(classCombo(w)->count(), 0);
    QCOMPARE(choiceFrame(w)->title(), QStringLiteral("选择班级"));
    QCOMPARE(operationsLabel(w)->text(), QStringLiteral("操作选择"));
    QCOMPARE(titleLabel(w)->text(), QStringLiteral("学  籍  管  理"));
    QCOMPARE(statusLabel(w)->text(), QStringLiteral("提示：请班主任选择年级组、班级，并且登陆后，才有权管理本班学籍。"));
    QCOMPARE(signInButton(w)->text(), QStringLiteral("班主任登陆 修改(&K)"));
    QVERIFY(!editFrame(w)->isEnabled());
    QCOMPARE(transferButton(w)->text(), QStringLiteral("学生转班(&I)"));
    QCOMPARE(addStudentButton(w)->text(), QStringLiteral("添加学生(&A)"));
    QCOMPARE(deleteStudentButton(w)->text(), QStringLiteral("删除学生(&D)"));
    QCOMPARE(saveButton(w)->text(), QStringLiteral("保存修改(&S)"));
    QCOMPARE(closeButton(w)->text(), QStringLiteral("关闭窗体(&C)"));
    // The import is an edit button; the export needs no sign-in.
    QVERIFY(!importButton(w)->isEnabled());
    QVERIFY(exportButton(w)->isEnabled());
    QVERIFY(!importFrame(w)->isVisible());
    QVERIFY(!importReportFrame(w)->isVisible());
    QVERIFY(!transferFrame(w)->isVisible());
    QVERIFY(!cellEditorBox(w)->isVisible());

    // The register grid: its header row only, the columns 编号 … 备注.
    QCOMPARE(registerGrid(w)->Rows(), 1);
    // The grid's column count is fixed whether or not a class is loaded, and its first two columns
    // are fixed (non-scrolling).
    QCOMPARE(registerGrid(w)->Cols(), int(kRegisterGridCols));
    QCOMPARE(registerGrid(w)->FixedCols(), 2);
    QCOMPARE(registerGrid(w)->TextMatrix(0, kColStudentNumber), QStringLiteral("学 籍 号"));
    QCOMPARE(registerGrid(w)->TextMatrix(0, kColRemarks), QStringLiteral("　　备      注　　"));
    QVERIFY(registerGrid(w)->ColWidth(kColRemarks) > 0);
    QVERIFY(responder.shown().isEmpty());
}

void TestRegisterWindow::noGradeGroupSaysSo()
{
    // A TestSchool without any grade group, to see the window report that the office has not set
    // up grade groups.
    TestSchool school;
    WindowHarness h(school, at());
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    // The notice is raised while the window opens, before any control is touched.
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("目前教导处还没进行年级组设置。")});
    QCOMPARE(gradeGroupCombo(w)->count(), 0);
    QCOMPARE(registerGrid(w)->Rows(), 1);
}

void TestRegisterWindow::choosingAClassFillsTheGrid()
{
    School s;
    WindowHarness h(s.school, at());
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    choose(gradeGroupCombo(w), kGrade2);
    // The classes are listed in the order they were added, 实验班 included, even though its name is
    // outside the fixed list.
    QCOMPARE(itemTexts(classCombo(w)), QStringList({kClass3, kClass13, kClass5, QStringLiteral("实验班")}));
    // The transfer panel's source combo is filled from the same grade group as the class combo.
    QCOMPARE(itemTexts(sourceClassCombo(w)), itemTexts(classCombo(w)));
    QCOMPARE(classCombo(w)->currentIndex(), -1);
    QCOMPARE(titleLabel(w)->text(), kGrade2);
    choose(classCombo(w), kClass3);

    // The toggle's own account is the chosen class's head teacher, with the password stored for
    // the class. Its id is the 教导处 row of 三班.
    const Account head = w->toggle()->ownAccount();
    QCOMPARE(head.name, kWang);
    QCOMPARE(head.password, QStringLiteral("t123"));
    QCOMPARE(head.id, s.school.value(QStringLiteral("select \"id\" from \"教导处\" where \"名称\"='三班'")).toString());
    // Worked example: 初二 on the fixed day is cohort 2004 and 三班 is class 03, giving 200403. Every
    // student number in the class starts with it.
    QCOMPARE(w->classIdentity().classCode, QStringLiteral("200403"));
    QCOMPARE(w->classIdentity().sectionTable, kJunior);
    // The title carries the class's note 实验 in parentheses. 五班, added without a note, shows none
    // (checked further down).
    QCOMPARE(titleLabel(w)->text(), QStringLiteral("初二年级组三班(实验)学籍表       班主任:王老师"));

    FlexGrid *g = registerGrid(w);
    QCOMPARE(g->Rows(), 4);
    // For the loaded rows 编号 runs 1, 2, 3 in row order, though 王五's seat is 04. New rows show
    // their seat instead (see addStudentTakesTheFreeSeats).
    QCOMPARE(gridColumn(g, kColNumber), QStringList({"1", "2", "3"}));
    QCOMPARE(gridColumn(g, kColStudentNumber), QStringList({"20040301", "20040302", "20040304"}));
    QCOMPARE(gridColumn(g, kColName), QStringList({"张三", "李四", "王五"}));
    QCOMPARE(gridColumn(g, kColBoarding), QStringList({"是", "否", "否"}));
    QCOMPARE(g->TextMatrix(1, 4), QStringLiteral("汉"));
    QCOMPARE(g->TextMatrix(3, kColPhone), QStringLiteral("0571-88886666"));
    QCOMPARE(ids(w), QStringList({QString::number(s.zhang), QString::number(s.li), QString::number(s.wang)}));
    QCOMPARE(states(w), (QList<RowState>{RowState::Unchanged, RowState::Unchanged, RowState::Unchanged}));
    // Every row as high as the font needs, and all alike.
    const int fontRow = pixelsToTwips(QFontMetrics(g->font()).height());
    for (int r = 1; r < g->Rows(); ++r) {
        QVERIFY(g->RowHeight(r) >= std::max(kLoadedRowHeight, fontRow));
        QCOMPARE(g->RowHeight(r), g->RowHeight(1));
    }
    // The numbers in use are the student numbers of the loaded rows, in grid order.
    QCOMPARE(w->sheet().takenNumbers(), QStringList({"20040301", "20040302", "20040304"}));

    // Another class replaces the grid; an empty class shows the header row only.
    choose(classCombo(w), kClass5);
    QCOMPARE(g->Rows(), 1);
    QCOMPARE(w->sheet().takenNumbers().size(), 0);
    QCOMPARE(titleLabel(w)->text(), QStringLiteral("初二年级组五班学籍表       班主任:赵老师"));
    QVERIFY(responder.shown().isEmpty());
}

void TestRegisterWindow::crossCohortLookAlikeIsNotListed()
{
    // 二十班 of 初三 is the class code 200320; 20200320 contains it but is not its student.
    School s;
    WindowHarness h(s.school, at());
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    chooseClass(w, kGrade3, QStringLiteral("二十班"));
    // Worked example: 初三 is cohort 2003 and 二十班 is class 20, so the code is 200320. Only 20032001
    // is listed; 20200320 is not.
    QCOMPARE(w->classIdentity().classCode, QStringLiteral("200320"));
    QCOMPARE(gridColumn(registerGrid(w), kColName), QStringList{QStringLiteral("孙八")});
    QCOMPARE(w->sheet().takenNumbers(), QStringList{QStringLiteral("20032001")});
}

// A class whose name is outside the fixed list gets no class code. With nothing to number students
// by, the window loads nobody and blocks editing, even for its signed-in head teacher.
void TestRegisterWindow::namesOutsideTheFixedListsListNobody()
{
    School s;
    WindowHarness h(s.school, at(kWang));   // its head teacher is signed in
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    chooseClass(w, kGrade2, kClass3);
    // Editing is enabled on 三班 first, so the disabled state checked below is caused by the change
    // of class rather than by the sign-in.
    QVERIFY(editFrame(w)->isEnabled());
    choose(classCombo(w), QStringLiteral("实验班"));
    QVERIFY(!w->classIdentity().isValid());
    QCOMPARE(registerGrid(w)->Rows(), 1);
    QCOMPARE(w->sheet().takenNumbers().size(), 0);
    QCOMPARE(w->classIdentity().classCode, QString());
    QVERIFY(!editFrame(w)->isEnabled());   // nothing can be numbered in it
    QVERIFY(responder.shown().isEmpty());
}

// Three session accounts: the class's own head teacher, nobody, and the head teacher of another
// class. Only the first enables editing of 三班.
void TestRegisterWindow::signInStateOnChoosing_data()
{
    QTest::addColumn<QString>("denglu");
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("its head teacher") << kWang << true;
    QTest::newRow("nobody") << QString() << false;
    QTest::newRow("another head teacher") << QStringLiteral("李老师") << false;
}

void TestRegisterWindow::signInStateOnChoosing()
{
    QFETCH(QString, denglu);
    QFETCH(bool, signedIn);
    School s;
    WindowHarness h(s.school, at(denglu));   // signed in earlier, in another window
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    chooseClass(w, kGrade2, kClass3);
    QCOMPARE(editFrame(w)->isEnabled(), signedIn);
    QCOMPARE(addStudentButton(w)->isEnabled(), signedIn);
    QCOMPARE(importButton(w)->isEnabled(), signedIn);
    // Both button captions keep &K, so the toggle has the same keyboard shortcut signed in or out.
    QCOMPARE(signInButton(w)->text(), signedIn ? QStringLiteral("退出登陆 修改(&K)") : QStringLiteral("请班主任 登陆(&K)"));
    QCOMPARE(statusLabel(w)->text(), signedIn ? QStringLiteral("班主任(王老师)已经登陆，可以修改学籍内容。")
                                         : QStringLiteral("班主任(王老师)没有登陆，还不可以修改学籍内容。"));
    // The cell editor opens only for the signed-in head teacher, on columns 2 … 17.
    clickCell(registerGrid(w), 1, kColName);
    QCOMPARE(w->cellEditor()->isOpen(), signedIn);
    QTest::keyClick(registerGrid(w), Qt::Key_Escape);
    clickCell(registerGrid(w), 2, kColStudentNumber);
    QVERIFY(!w->cellEditor()->isOpen());
}

void TestRegisterWindow::toggleSignsInAndOut()
{
    School s;
    WindowHarness h(s.school, at());
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);

    // Before a class is chosen the toggle refuses.
    signInButton(w)->click();
    // The toggle checks for a grade group before it checks for a class. Each refusal is an
    // information box titled 提示.
    QCOMPARE(responder.last().text, QStringLiteral("请选择一个年级组。"));
    QCOMPARE(responder.last().title, QStringLiteral("提示"));
    choose(gradeGroupCombo(w), kGrade2);
    signInButton(w)->click();
    QCOMPARE(responder.last().text, QStringLiteral("请至少选择一个班级。"));
    choose(classCombo(w), kClass3);

    // The handler is registered before the click, because the sign-in dialog is modal and runs
    // inside the click. The flag shows it actually ran.
    bool shown = false;
    whenModal([&](QWidget *dialog) {
        auto *d = qobject_cast<SignInDialog *>(dialog);
        QVERIFY(d);
        // The dialog opens with the class's head teacher already in the account box, so only the
        // password is typed.
        QCOMPARE(sign_in::accountBox(d)->text(), kWang);
        sign_in::passwordBox(d)->setText(QStringLiteral("t123"));
        sign_in::okButton(d)->click();
        shown = true;
    });
    signInButton(w)->click();
    QVERIFY(shown);
    QCOMPARE(h.session().denglu, kWang);
    QVERIFY(editFrame(w)->isEnabled());
    QCOMPARE(signInButton(w)->text(), QStringLiteral("退出登陆 修改(&K)"));
    QCOMPARE(statusLabel(w)->text(), QStringLiteral("班主任(王老师)登陆成功，可以修改学籍内容。"));

    // A second click signs out. It clears the session's account as well as the window's state, and
    // the cell editor stops opening.
    signInButton(w)->click();
    QCOMPARE(h.session().denglu, QString());
    QVERIFY(!editFrame(w)->isEnabled());
    QCOMPARE(signInButton(w)->text(), QStringLiteral("班主任登陆 修改(&K)"));
    QCOMPARE(statusLabel(w)->text(), QStringLiteral("班主任(王老师)退出了登陆，不可以修改学籍内容了。"));
    clickCell(registerGrid(w), 1, kColName);
    QVERIFY(!w->cellEditor()->isOpen());
}

// openpath switches to another database while the window is open: its class
// list and its head teacher's sign-in still come from the database it opened.
void TestRegisterWindow::staysOnTheDatabaseItOpened()
{
    // A second database where 三班's password is changed to new9 and a class 八班 exists. The window
    // must keep using the one it opened, although openpath is pointed at the second after opening.
    School s;
    TestSchool other;
    other.addGradeGroup(kGrade2);
    other.addClass(kGrade2, kClass3, kWang, QStringLiteral("new9"));   // changed there only
    other.addClass(kGrade2, QStringLiteral("八班"), QStringLiteral("周老师"), QStringLiteral("z111"));
    other.closeDb();
    WindowHarness h(s.school, at());
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    h.session().openpath = other.dbPath();

    chooseClass(w, kGrade2, kClass3);
    // No 八班 in the list: the class combo still comes from the first database.
    QCOMPARE(itemTexts(classCombo(w)), QStringList({kClass3, kClass13, kClass5, QStringLiteral("实验班")}));
    // The dialog is gone through with new9 and then t123. Only t123, the password stored in the
    // database the window opened, puts 王老师 into the session.
    QVERIFY(signInThrough(signInButton(w), QStringLiteral("new9")));
    QCOMPARE(h.session().denglu, QString());
    QVERIFY(signInThrough(signInButton(w), QStringLiteral("t123")));
    QCOMPARE(h.session().denglu, kWang);
    QCOMPARE(signInButton(w)->text(), QStringLiteral("退出登陆 修改(&K)"));
}

void TestRegisterWindow::gradeGroupChangeDisablesEditing()
{
    School s;
    WindowHarness h(s.school, at(kWang));
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    chooseClass(w, kGrade2, kClass3);
    QVERIFY(editFrame(w)->isEnabled());

    // Changing the grade group refills both class combos with 初三's classes and clears the grid.
    // The title falls back to the grade group alone.
    choose(gradeGroupCombo(w), kGrade3);
    QCOMPARE(itemTexts(classCombo(w)), QStringList{QStringLiteral("二十班")});
    QCOMPARE(itemTexts(sourceClassCombo(w)), QStringList{QStringLiteral("二十班")});
    QCOMPARE(registerGrid(w)->Rows(), 1);
    QCOMPARE(titleLabel(w)->text(), kGrade3);
    QVERIFY(!editFrame(w)->isEnabled());   // until a class of this grade group is chosen
    // The session's sign-in stays; the window shows nobody signed in while no
    // class is chosen.
    QCOMPARE(h.session().denglu, kWang);
    QCOMPARE(signInButton(w)->text(), QStringLiteral("班主任登陆 修改(&K)"));

    // Choosing 三班 again restores editing without a new sign-in, because the session kept 王老师.
    choose(gradeGroupCombo(w), kGrade2);
    choose(classCombo(w), kClass3);
    QVERIFY(editFrame(w)->isEnabled());
    QCOMPARE(registerGrid(w)->Rows(), 4);
}

void TestRegisterWindow::toggleAfterAGradeGroupChangeAsksForAClass()
{
    School s;
    WindowHarness h(s.school, at());
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    chooseClass(w, kGrade2, kClass3);
    // The dialog handler types the stored password; the account box is already filled with the
    // class's head teacher.
    whenModal([](QWidget *dialog) {
        auto *d = qobject_cast<SignInDialog *>(dialog);
        QVERIFY(d);
        sign_in::passwordBox(d)->setText(QStringLiteral("t123"));
        sign_in::okButton(d)->click();
    });
    signInButton(w)->click();
    QCOMPARE(h.session().denglu, kWang);

    // Another grade group: no class is chosen, so the window shows nobody signed in.
    const QString startStatus = QStringLiteral("提示：请班主任选择年级组、班级，并且登陆后，才有权管理本班学籍。");
    choose(gradeGroupCombo(w), kGrade3);
    QCOMPARE(signInButton(w)->text(), QStringLiteral("班主任登陆 修改(&K)"));
    QCOMPARE(statusLabel(w)->text(), startStatus);
    QVERIFY(!editFrame(w)->isEnabled());

    // The toggle asks for a class; it neither signs out nor names an empty head teacher.
    responder.clear();
    signInButton(w)->click();
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("请至少选择一个班级。")});
    QCOMPARE(responder.last().title, QStringLiteral("提示"));
    QCOMPARE(h.session().denglu, kWang);
    QCOMPARE(signInButton(w)->text(), QStringLiteral("班主任登陆 修改(&K)"));
    QCOMPARE(statusLabel(w)->text(), startStatus);
    QVERIFY(!editFrame(w)->isEnabled());

    // Back on the class, its head teacher is still signed in.
    chooseClass(w, kGrade2, kClass3);
    QCOMPARE(signInButton(w)->text(), QStringLiteral("退出登陆 修改(&K)"));
    QVERIFY(editFrame(w)->isEnabled());
}

void TestRegisterWindow::addStudentTakesTheFreeSeats()
{
    School s;
    WindowHarness h(s.school, at(kWang));
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    chooseClass(w, kGrade2, kClass3);   // seats 01, 02, 04
    // Seats 01, 02 and 04 are taken, so the first add gets the free seat 03 and the second the
    // next free one, 05.
    addStudentButton(w)->click();
    addStudentButton(w)->click();
    FlexGrid *g = registerGrid(w);
    QCOMPARE(g->Rows(), 6);
    QCOMPARE(g->TextMatrix(4, kColStudentNumber), QStringLiteral("20040303"));
    QCOMPARE(g->TextMatrix(5, kColStudentNumber), QStringLiteral("20040305"));
    QCOMPARE(g->TextMatrix(4, kColNumber), QStringLiteral("3"));
    QCOMPARE(g->TextMatrix(5, kColNumber), QStringLiteral("5"));
    // New rows start as 男 and boarding 是, with state New, no ID and an empty name, and they are
    // visible.
    for (int r : {4, 5}) {
        QCOMPARE(g->TextMatrix(r, kColSex), QStringLiteral("男"));
        QCOMPARE(g->TextMatrix(r, kColBoarding), QStringLiteral("是"));
        QCOMPARE(stateOf(w, r), RowState::New);
        QCOMPARE(idOf(w, r), QString());
        QCOMPARE(g->TextMatrix(r, kColName), QString());
        QVERIFY(g->RowHeight(r) > 0);
    }
    // The new numbers are appended in the order the students were added, not sorted among the
    // loaded ones.
    QCOMPARE(w->sheet().takenNumbers(), QStringList({"20040301", "20040302", "20040304", "20040303", "20040305"}));

    // An empty class starts at 01 (the two new students of 三班 dropped on leaving it).
    responder.answer(Answer::No);
    choose(classCombo(w), kClass5);
    // The session's account is set directly to 五班's head teacher. 五班 is then chosen once more, and
    // after that adding is allowed and starts at seat 01, giving 20040501.
    h.session().denglu = QStringLiteral("赵老师");
    choose(classCombo(w), kClass5);
    addStudentButton(w)->click();
    QCOMPARE(registerGrid(w)->TextMatrix(1, kColStudentNumber), QStringLiteral("20040501"));
    QCOMPARE(w->sheet().takenNumbers(), QStringList{QStringLiteral("20040501")});
    QCOMPARE(responder.shown().size(), 1);   // only the question about 三班's unsaved students
    // The leave question offers Cancel as well as Yes and No.
    QVERIFY(responder.last().hasCancel);
}

void TestRegisterWindow::hundredthSeatIsRefused()
{
    School s;
    // Fills 五班 with seats 01 to 99. The seat is padded to two digits, so seat 7 becomes 20040507.
    for (int seat = 1; seat <= 99; ++seat)
        s.school.addStudent(kJunior, QStringLiteral("200405%1").arg(seat, 2, 10, QLatin1Char('0')),
                            QStringLiteral("学生%1").arg(seat));
    s.school.closeDb();
    WindowHarness h(s.school, at(QStringLiteral("赵老师")));
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    chooseClass(w, kGrade2, kClass5);
    // A header row plus the 99 students.
    QCOMPARE(registerGrid(w)->Rows(), 100);
    addStudentButton(w)->click();
    // The add is refused with the seats-full message. No row is added and the 99 numbers in use
    // stay as they were.
    QCOMPARE(responder.texts(), QStringList{school::kSeatsFullMessage});
    QCOMPARE(responder.last().title, QStringLiteral("提示……"));
    QCOMPARE(registerGrid(w)->Rows(), 100);
    QCOMPARE(w->sheet().takenNumbers().size(), 99);
}

void TestRegisterWindow::deleteStudent()
{
    School s;
    WindowHarness h(s.school, at(kWang));
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    chooseClass(w, kGrade2, kClass3);
    FlexGrid *g = registerGrid(w);

    // No: the hint, nothing changes.
    clickCell(g, 2, kColName);
    responder.answer(false);
    deleteStudentButton(w)->click();
    QCOMPARE(responder.shown().size(), 2);
    // The question names the row's 编号 and the student's name.
    QCOMPARE(responder.shown()[0].text, QStringLiteral("你真的要删除(2号 李四)同学的学籍吗?"));
    QVERIFY(responder.shown()[0].isQuestion);
    QCOMPARE(responder.shown()[0].title, QStringLiteral("提示……"));
    QCOMPARE(responder.shown()[1].text,
             QStringLiteral("如果你真的要删除学生学籍，请先点击表格内的学生姓名，然后再点击<删除学生>按钮。"));
    QCOMPARE(stateOf(w, 2), RowState::Unchanged);
    QCOMPARE(w->sheet().takenNumbers().size(), 3);

    // Yes: hidden, marked deleted, its number free at once.
    responder.clear();
    // Answered yes, only the question is shown. The row is hidden with height 0, marked Deleted,
    // and its number 20040302 leaves the list at once.
    clickCell(g, 2, kColName);
    responder.answer(true);
    deleteStudentButton(w)->click();
    QCOMPARE(responder.shown().size(), 1);
    QCOMPARE(stateOf(w, 2), RowState::Deleted);
    QCOMPARE(g->RowHeight(2), 0);
    QCOMPARE(w->sheet().takenNumbers(), QStringList({"20040301", "20040304"}));
    // The freed 02 is the lowest free seat, so the next student added takes 20040302 while the
    // deleted row is kept, hidden.
    addStudentButton(w)->click();
    QCOMPARE(g->TextMatrix(4, kColStudentNumber), QStringLiteral("20040302"));
    QCOMPARE(stateOf(w, 2), RowState::Deleted);   // the old row stays, hidden

    // The same, hidden row again: the hint only; the new student keeps number 02.
    responder.clear();
    // No new click: the selection is still the hidden row 2. A hidden row is refused with the hint
    // alone, and 20040302 stays with the new student.
    deleteStudentButton(w)->click();
    QCOMPARE(responder.texts(),
             QStringList{QStringLiteral("如果你真的要删除学生学籍，请先点击表格内的学生姓名，然后再点击<删除学生>按钮。")});
    QVERIFY(w->sheet().takenNumbers().contains(QStringLiteral("20040302")));

    // A new row deleted before any save: hidden with state 3 and no ID.
    responder.clear();
    // A row that was never saved and is deleted keeps an empty ID, so there is no database row for
    // a save to remove.
    clickCell(g, 4, kColName);
    responder.answer(true);
    deleteStudentButton(w)->click();
    QCOMPARE(stateOf(w, 4), RowState::Deleted);
    QCOMPARE(idOf(w, 4), QString());
    QCOMPARE(g->RowHeight(4), 0);
}

void TestRegisterWindow::deleteNeedsAVisibleStudentRow()
{
    School s;
    WindowHarness h(s.school, at(kWang));
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    const QString hint = QStringLiteral("如果你真的要删除学生学籍，请先点击表格内的学生姓名，然后再点击<删除学生>按钮。");
    chooseClass(w, kGrade2, kClass3);
    // Nothing clicked yet.
    deleteStudentButton(w)->click();
    QCOMPARE(responder.texts(), QStringList{hint});
    // A row clicked before the class was filled again is no row of this fill.
    clickCell(registerGrid(w), 3, kColName);
    choose(classCombo(w), kClass3);
    responder.clear();
    deleteStudentButton(w)->click();
    QCOMPARE(responder.texts(), QStringList{hint});
    QCOMPARE(states(w), (QList<RowState>{RowState::Unchanged, RowState::Unchanged, RowState::Unchanged}));
}

void TestRegisterWindow::editAddDeleteThenSave()
{
    School s;
    WindowHarness h(s.school, at(kWang));
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    chooseClass(w, kGrade2, kClass3);
    FlexGrid *g = registerGrid(w);
    // Snapshot of the whole section table, one line per row with the ID as the first '|'-separated
    // field. It is used below to prove which rows were touched.
    const QStringList before = s.school.dump(kJunior);

    // 张三's 民族 edited; 王五's phone edited twice (stays "2").
    editCell(w, 1, 4, QStringLiteral("回"));
    QCOMPARE(g->TextMatrix(1, 4), QStringLiteral("回"));
    QCOMPARE(stateOf(w, 1), RowState::Changed);
    // End then Backspace removes the last digit, leaving 0571-8888666. The second edit types 7 and
    // x; the x is refused, so the stored text becomes 0571-88886667.
    clickCell(g, 3, kColPhone);
    QTest::keyClick(cellEditorBox(w), Qt::Key_End);
    QTest::keyClick(cellEditorBox(w), Qt::Key_Backspace);
    QTest::keyClick(cellEditorBox(w), Qt::Key_Return);
    clickCell(g, 3, kColPhone);
    QTest::keyClick(cellEditorBox(w), Qt::Key_End);
    QTest::keyClicks(cellEditorBox(w), "7x");   // the letter is refused in a phone number
    QTest::keyClick(cellEditorBox(w), Qt::Key_Return);
    QCOMPARE(g->TextMatrix(3, kColPhone), QStringLiteral("0571-88886667"));
    QCOMPARE(stateOf(w, 3), RowState::Changed);
    // 李四 deleted.
    clickCell(g, 2, kColName);
    responder.answer(true);
    deleteStudentButton(w)->click();
    // A new student takes the freed seat 02; the name typed is in the editor when 保存 is pressed.
    addStudentButton(w)->click();
    QCOMPARE(g->TextMatrix(4, kColStudentNumber), QStringLiteral("20040302"));
    // The name stays pending in the open editor (Enter not pressed). The save must still store it.
    editCell(w, 4, kColName, QStringLiteral("新生"), false);
    saveButton(w)->click();

    // Exactly the intended rows changed.
    QCOMPARE(s.school.value(QStringLiteral("select \"民族\" from \"初中\" where \"ID\"=?"), {s.zhang}).toString(),
             QStringLiteral("回"));
    QCOMPARE(s.school.value(QStringLiteral("select \"联系电话\" from \"初中\" where \"ID\"=?"), {s.wang}).toString(),
             QStringLiteral("0571-88886667"));
    // The score columns are outside the grid, so saving 张三's row must leave its exam score at 60 +
    // id.
    QCOMPARE(s.school.value(QStringLiteral("select %1 from \"初中\" where \"ID\"=?").arg(db::quoteIdentifier(kExam)), {s.zhang})
                 .toDouble(),
             60.0 + s.zhang);
    // 李四's deletion removed the database row itself.
    QCOMPARE(s.school.count(QStringLiteral("select count(*) from \"初中\" where \"ID\"=?"), {s.li}), 0);
    // The new student is stored with its typed name and the defaults 男 and boarding 1.
    QCOMPARE(s.school.count(QStringLiteral("select count(*) from \"初中\" where \"学籍号\"='20040302' and \"姓名\"='新生' "
                                           "and \"性别\"='男' and \"住宿\"=1")),
             1);
    const QStringList after = s.school.dump(kJunior);
    QCOMPARE(after.size(), before.size());   // one deleted, one inserted
    // Every row other than the three edited or deleted must appear unchanged, line for line, in
    // the new snapshot.
    for (const QString &line : before) {
        const int id = line.section(QLatin1Char('|'), 0, 0).toInt();
        if (id != s.zhang && id != s.li && id != s.wang)
            QVERIFY2(after.contains(line), qPrintable(line));   // nobody else touched
    }

    // The class is read again: new IDs, every state empty, the hidden row gone.
    QCOMPARE(gridColumn(g, kColName), QStringList({"张三", "新生", "王五"}));
    QCOMPARE(states(w), (QList<RowState>{RowState::Unchanged, RowState::Unchanged, RowState::Unchanged}));
    // The new student's row now carries the ID the database gave it.
    QVERIFY(!idOf(w, 2).isEmpty());
    QCOMPARE(w->sheet().takenNumbers(), QStringList({"20040301", "20040302", "20040304"}));
    QVERIFY(responder.texts().size() == 1);   // the deletion question only

    // A second save changes nothing.
    saveButton(w)->click();
    QCOMPARE(s.school.dump(kJunior), after);
    QCOMPARE(g->Rows(), 4);
    QCOMPARE(responder.texts().size(), 1);
}

// A click on the editor lying over its cell, before any key, is a click on the
// cell: the text stays selected and what is typed replaces it.
void TestRegisterWindow::clickOnTheEditorActsOnItsCell()
{
    School s;
    WindowHarness h(s.school, at(kWang));
    // The window is opened as a plain widget and its controls are found by their object names, not
    // through the RegisterWindow accessors.
    QWidget *w = h.open<QWidget>(kRegisterWindow);
    QVERIFY(w);
    choose(w->findChild<QComboBox *>(QStringLiteral("Combo1")), kGrade2);
    choose(w->findChild<QComboBox *>(QStringLiteral("Combo2")), kClass3);
    auto *grid = w->findChild<FlexGrid *>(QStringLiteral("Grid1"));
    auto *editor = w->findChild<QLineEdit *>(QStringLiteral("Text1"));
    QVERIFY(grid && editor);

    clickCell(grid, 3, kColPhone);
    // Opening the editor on a cell selects its whole text.
    QCOMPARE(editor->selectedText(), QStringLiteral("0571-88886666"));
    // The click lands near the right edge of the editor. This is where a plain line edit would
    // drop the selection and place the cursor, so the replaced text below shows the click was
    // taken as a click on the cell.
    QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, QPoint(editor->width() - 2, editor->height() / 2));
    typeKeys(editor, QStringLiteral("13900001111"));
    QCOMPARE(editor->text(), QStringLiteral("13900001111"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(grid->TextMatrix(3, kColPhone), QStringLiteral("13900001111"));
}

void TestRegisterWindow::typedValueIsStored_data()
{
    // Column under edit: kColSex or kColBoarding. Each stored value is written straight into the
    // database before the window opens.
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("stored");   // before
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("composed");   // committed by an input method, else typed as keys
    QTest::addColumn<QString>("kept");
    // An empty stored value becomes SQL NULL, as in the row for an empty cell.
    QTest::newRow("女 typed over 男") << int(kColSex) << u"男"_s << u"女"_s << false << u"女"_s;
    QTest::newRow("女 typed over 女") << int(kColSex) << u"女"_s << u"女"_s << false << u"女"_s;
    QTest::newRow("女 typed into an empty cell") << int(kColSex) << QString() << u"女"_s << false << u"女"_s;
    QTest::newRow("男 composed over 男") << int(kColSex) << u"男"_s << u"男"_s << true << u"男"_s;
    QTest::newRow("女 composed over 女") << int(kColSex) << u"女"_s << u"女"_s << true << u"女"_s;
    // Single Latin keys are mapped: F stores 女 and m stores 男. Any other key moves to the other
    // value: 男 to 女, 女 to 男.
    QTest::newRow("F typed over 男") << int(kColSex) << u"男"_s << u"F"_s << false << u"女"_s;
    QTest::newRow("m typed over 男") << int(kColSex) << u"男"_s << u"m"_s << false << u"男"_s;
    QTest::newRow("another key cycles 男 to 女") << int(kColSex) << u"男"_s << u"a"_s << false << u"女"_s;
    QTest::newRow("another key cycles 女 to 男") << int(kColSex) << u"女"_s << u"1"_s << false << u"男"_s;
    // Boarding is stored as 0 or 1 although the grid shows 否 and 是. Typing the shown word keeps
    // the stored digit, and another key flips it, here 1 to 0.
    QTest::newRow("否 typed over 否") << int(kColBoarding) << u"0"_s << u"否"_s << false << u"0"_s;
    QTest::newRow("是 composed over 是") << int(kColBoarding) << u"1"_s << u"是"_s << true << u"1"_s;
    QTest::newRow("another key cycles 是 to 否") << int(kColBoarding) << u"1"_s << u"x"_s << false << u"0"_s;
}

// A head teacher fills in the 性别 the import asked for: what is typed is stored.
void TestRegisterWindow::typedValueIsStored()
{
    QFETCH(int, col);
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, composed);
    QFETCH(QString, kept);
    School s;
    // Only the two columns used by the data rows are mapped to field names.
    const QString field = col == kColSex ? u"性别"_s : u"住宿"_s;
    // 李四's value is set by raw SQL before the window opens, so the grid loads it as stored. An
    // empty string is written as a null QVariant.
    QVERIFY(s.school.db().exec(uR"(UPDATE "初中" SET "%1" = ? WHERE "ID" = ?)"_s.arg(field),
                               {stored.isEmpty() ? QVariant() : QVariant(stored), s.li}));
    s.school.closeDb();
    WindowHarness h(s.school, at(kWang));
    QWidget *w = h.open<QWidget>(kRegisterWindow);
    choose(control<QComboBox>(w, "Combo1"), kGrade2);
    choose(control<QComboBox>(w, "Combo2"), kClass3);
    auto *grid = control<FlexGrid>(w, "Grid1");
    QLineEdit *editor = control<QLineEdit>(w, "Text1");
    // Row 2 is 李四. The click opens the editor on the chosen column.
    clickCell(grid, 2, col);   // 李四
    if (composed)
        commitText(editor, typed);
    else
        typeKeys(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::mouseClick(control<QPushButton>(w, "Command4"), Qt::LeftButton);
    // The stored text is read back after the Command4 click and compared with the expected kept
    // value.
    QCOMPARE(s.school.value(uR"(SELECT "%1" FROM "初中" WHERE "ID" = ?)"_s.arg(field), {s.li}).toString(), kept);
}

// The window edits only under the account signed in: a save checks it when it
// runs, and another account's sign-in ends this window's at once.
void TestRegisterWindow::editingEndsWithTheSignIn()
{
    School s;
    WindowHarness h(s.school, at(kWang));
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    chooseClass(w, kGrade2, kClass3);
    QVERIFY(editFrame(w)->isEnabled());
    editCell(w, 1, kColName, QStringLiteral("张三丰"));
    // Snapshot taken before any refused save. closeDb follows because dump goes through the
    // fixture's connection.
    const QStringList before = s.school.dump(kJunior);
    s.school.closeDb();
    const QString refusal = QStringLiteral("班主任(王老师)没有登陆，修改没有保存。请登陆后再保存。");

    // denglu changed with the window not yet told.
    h.signIn(QStringLiteral("李老师"));
    saveButton(w)->click();
    QCOMPARE(h.responder.texts(), QStringList{refusal});
    QCOMPARE(s.school.dump(kJunior), before);
    s.school.closeDb();
    QCOMPARE(signInButton(w)->text(), QStringLiteral("班主任登陆 修改(&K)"));
    QVERIFY(!editFrame(w)->isEnabled());
    // After the refusal the window shows nobody signed in but keeps the typed name in the grid.
    QCOMPARE(registerGrid(w)->TextMatrix(1, kColName), QStringLiteral("张三丰"));   // kept for a later save

    // Signed in again here, then another account signs in elsewhere.
    QVERIFY(signInThrough(signInButton(w), QStringLiteral("t123")));
    QVERIFY(editFrame(w)->isEnabled());
    // A sign-in made through the main window ends this window's sign-in at once. The button, the
    // edit frame, the status text and the cell editor all follow.
    QVERIFY(signInElsewhere(h.main, QStringLiteral("赵老师"), QStringLiteral("z789")));
    QCOMPARE(signInButton(w)->text(), QStringLiteral("班主任登陆 修改(&K)"));
    QVERIFY(!editFrame(w)->isEnabled());
    QCOMPARE(statusLabel(w)->text(), QStringLiteral("班主任(王老师)退出了登陆，不可以修改学籍内容了。"));
    clickCell(registerGrid(w), 2, kColName);
    QVERIFY(!w->cellEditor()->isOpen());
    h.responder.clear();
    // On close, Yes is scripted for saving first. The save is refused, so close() returns false
    // and the window stays open with the change.
    h.responder.answer(true);   // save first: refused, the window stays with the change
    QVERIFY(!w->parentWidget()->close());
    QCOMPARE(h.responder.texts().last(), refusal);
    QCOMPARE(s.school.dump(kJunior), before);
}

void TestRegisterWindow::failedSaveKeepsEveryState()
{
    School s;
    WindowHarness h(s.school, at(kWang));
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    chooseClass(w, kGrade2, kClass3);
    changeEachWay(w, responder);
    const Held kept = held(w);
    const QStringList before = s.school.dump(kJunior);
    responder.clear();

    // Another computer holds the write lock.
    db::Connection other(s.school.dbPath());
    QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
    QVERIFY(w->connection().setBusyTimeout(50));
    saveButton(w)->click();
    QCOMPARE(responder.shown().size(), 1);
    const QString message = responder.last().text;
    // The message starts with the database-in-use reason and says that the changes are still kept
    // in the grid.
    QVERIFY2(message.startsWith(QStringLiteral("学籍没有保存：数据库正被其他用户使用")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("表格中的修改都还保留着")), qPrintable(message));
    QVERIFY(held(w) == kept);   // every row and its state as it was
    // Row 3, 王五, deleted before the failed save, is still hidden.
    QCOMPARE(registerGrid(w)->RowHeight(3), 0);
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    // After the other connection rolls back, the table equals the snapshot, so nothing of the
    // failed save was written.
    QCOMPARE(s.school.dump(kJunior), before);

    // Once the lock is gone the same changes save.
    responder.clear();
    saveButton(w)->click();
    QVERIFY(responder.shown().isEmpty());
    // The retried save reloads the class: 张三丰, 李四, and 新生 on seat 03, with 王五 gone from the
    // database.
    QCOMPARE(gridColumn(registerGrid(w), kColName), QStringList({"张三丰", "李四", "新生"}));
    QCOMPARE(s.school.count(QStringLiteral("select count(*) from \"初中\" where \"ID\"=?"), {s.wang}), 0);
}

void TestRegisterWindow::saveRefusesAStudentWithoutAName()
{
    School s;
    WindowHarness h(s.school, at(kWang));
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    chooseClass(w, kGrade2, kClass3);
    editCell(w, 2, kColName, QStringLiteral("李四四"));
    addStudentButton(w)->click();   // 20040303, its name not typed
    const Held kept = held(w);
    const QStringList before = s.school.dump(kJunior);

    // The refusal quotes the nameless student's number, 20040303, the seat the add took.
    const QString refusal = QStringLiteral("学号为20040303的学生没有填写姓名，请填写后再保存。");
    saveButton(w)->click();
    QCOMPARE(responder.texts(), QStringList{refusal});
    QCOMPARE(responder.last().title, QStringLiteral("提示……"));
    QVERIFY(held(w) == kept);
    // States after the refusal: 李四 Changed, the new row New, the others Unchanged, exactly as
    // before the save.
    QCOMPARE(states(w), (QList<RowState>{RowState::Unchanged, RowState::Changed, RowState::Unchanged, RowState::New}));
    QCOMPARE(s.school.dump(kJunior), before);   // not even the other change
    // The transfer saves first: refused the same way, its panel stays shut.
    responder.clear();
    // The transfer button saves first. The same refusal keeps the panel shut.
    transferButton(w)->click();
    QCOMPARE(responder.texts(), QStringList{refusal});
    QVERIFY(!transferFrame(w)->isVisible());

    // Named, the same changes save.
    editCell(w, 4, kColName, QStringLiteral("新生"));
    responder.clear();
    saveButton(w)->click();
    QVERIFY(responder.shown().isEmpty());
    // The reloaded order follows student number: 20040301, 20040302, 20040303, 20040304.
    QCOMPARE(gridColumn(registerGrid(w), kColName), QStringList({"张三", "李四四", "新生", "王五"}));
    QCOMPARE(s.school.count(QStringLiteral("select count(*) from \"初中\" where \"学籍号\"='20040303' and \"姓名\"='新生'")), 1);
}

void TestRegisterWindow::leavingWithUnsavedChangesAsks_data()
{
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("saveRefused");   // the new student has no name
    // Three ways of leaving, each with four rows, for twelve rows in all.
    const QList<std::pair<const char *, Leave>> leaves{
        {"close", Leave::Close}, {"another class", Leave::OtherClass}, {"another grade group", Leave::OtherGradeGroup}};
    for (const auto &[what, leave] : leaves) {
        QTest::addRow("%s, Yes", what) << leave << Answer::Yes << false;
        // In this row the new student is left nameless, so the Yes answer leads to a refused save.
        QTest::addRow("%s, Yes, save refused", what) << leave << Answer::Yes << true;
        QTest::addRow("%s, No", what) << leave << Answer::No << false;
        QTest::addRow("%s, Cancel", what) << leave << Answer::Cancel << false;
    }
}

void TestRegisterWindow::leavingWithUnsavedChangesAsks()
{
    QFETCH(Leave, leave);
    QFETCH(Answer, answer);
    QFETCH(bool, saveRefused);
    School s;
    WindowHarness h(s.school, at(kWang));
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    chooseClass(w, kGrade2, kClass3);
    changeEachWay(w, responder, !saveRefused);
    const Held kept = held(w);
    const QStringList before = s.school.dump(kJunior);
    responder.clear();

    // The answer is queued before leaving, because the question is asked while the close or the
    // combo change runs.
    responder.answer(answer);
    switch (leave) {
    case Leave::Close:
        closeButton(w)->click();
        break;
    case Leave::OtherClass:
        choose(classCombo(w), kClass13);
        break;
    case Leave::OtherGradeGroup:
        choose(gradeGroupCombo(w), kGrade3);
        break;
    }
    QVERIFY(!responder.shown().isEmpty());
    // The first box shown is the save question. It offers Cancel as well as Yes and No.
    const ScriptedResponder::Shown question = responder.shown().first();
    QCOMPARE(question.text, QStringLiteral("初二年级组三班学籍表的修改还没有保存，要先保存吗?"));
    QCOMPARE(question.title, QStringLiteral("提示……"));
    QVERIFY(question.hasCancel);

    // Yes with a named student saves and leaves. Yes with a refused save stays. No leaves without
    // saving. Cancel stays.
    const bool saved = answer == Answer::Yes && !saveRefused;
    const bool left = saved || answer == Answer::No;
    // When the save is refused, the second message is the missing-name refusal for 20040303.
    // Otherwise the question is the only box.
    if (saveRefused)
        QCOMPARE(responder.texts().mid(1),
                 QStringList{QStringLiteral("学号为20040303的学生没有填写姓名，请填写后再保存。")});
    else
        QCOMPARE(responder.shown().size(), 1);
    if (saved) {
        QCOMPARE(s.school.value(QStringLiteral("select \"姓名\" from \"初中\" where \"ID\"=?"), {s.zhang}).toString(),
                 QStringLiteral("张三丰"));
        QCOMPARE(s.school.count(QStringLiteral("select count(*) from \"初中\" where \"ID\"=?"), {s.wang}), 0);
        QCOMPARE(s.school.count(QStringLiteral("select count(*) from \"初中\" where \"学籍号\"='20040303' and \"姓名\"='新生'")),
                 1);
    } else {
        QCOMPARE(s.school.dump(kJunior), before);
    }

    // Staying keeps the window open on 初二 三班 with every row, state and hidden row as before, and
    // still editable.
    if (!left) {
        // Everything as it was: the window, the class chosen, every row and its state.
        QVERIFY(h.isOpen(kRegisterWindow));
        QCOMPARE(gradeGroupCombo(w)->currentText(), kGrade2);
        QCOMPARE(classCombo(w)->currentText(), kClass3);
        QVERIFY(held(w) == kept);
        QCOMPARE(registerGrid(w)->RowHeight(3), 0);
        QVERIFY(editFrame(w)->isEnabled());
        return;
    }
    switch (leave) {
    case Leave::Close:
        QTRY_VERIFY(!h.isOpen(kRegisterWindow));
        break;
    case Leave::OtherClass:
        // Leaving for 十三班 loads its two students, with nothing left unsaved.
        QCOMPARE(gridColumn(registerGrid(w), kColName), QStringList({"钱七", "周九"}));
        QVERIFY(!w->hasUnsavedChanges());
        break;
    case Leave::OtherGradeGroup:
        // Leaving for 初三 shows the header row only and refills the class combo with 二十班.
        QCOMPARE(registerGrid(w)->Rows(), 1);
        QCOMPARE(itemTexts(classCombo(w)), QStringList{QStringLiteral("二十班")});
        QVERIFY(!w->hasUnsavedChanges());
        break;
    }
}

void TestRegisterWindow::leavingWithoutChangesAsksNothing()
{
    // A student added and deleted again, and a cell typed back to its text, leave
    // nothing to save.
    School s;
    WindowHarness h(s.school, at(kWang));
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    chooseClass(w, kGrade2, kClass3);
    // A student added on row 4 and deleted again before any save counts as no change.
    addStudentButton(w)->click();
    clickCell(registerGrid(w), 4, kColName);
    responder.answer(true);
    deleteStudentButton(w)->click();
    // 张三 is typed back to his stored name, which counts as no change either. So neither the class
    // change, the grade group change nor the close asks anything.
    editCell(w, 1, kColName, QStringLiteral("张三"));
    QVERIFY(!w->hasUnsavedChanges());
    responder.clear();
    choose(classCombo(w), kClass13);
    choose(gradeGroupCombo(w), kGrade3);
    closeButton(w)->click();
    QTRY_VERIFY(!h.isOpen(kRegisterWindow));
    QVERIFY(responder.shown().isEmpty());
}

void TestRegisterWindow::editedBackToItsStoredTextLeavesNothingToSave()
{
    // 张三's 民族 edited, then typed back to the stored 汉 over another edit: the
    // row shows no state, and a change of class asks nothing.
    School s;
    WindowHarness h(s.school, at(kWang));
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    chooseClass(w, kGrade2, kClass3);
    FlexGrid *g = registerGrid(w);
    // The row is judged against the stored 汉, not against the previous edit 蒙. Typing 汉 again
    // returns it to Unchanged and leaves nothing unsaved.
    editCell(w, 1, 4, QStringLiteral("回"));
    editCell(w, 1, 4, QStringLiteral("蒙"));
    QCOMPARE(stateOf(w, 1), RowState::Changed);
    QVERIFY(w->hasUnsavedChanges());
    editCell(w, 1, 4, QStringLiteral("汉"));
    QCOMPARE(g->TextMatrix(1, 4), QStringLiteral("汉"));
    QCOMPARE(stateOf(w, 1), RowState::Unchanged);
    QVERIFY(!w->hasUnsavedChanges());
    const QStringList before = s.school.dump(kJunior);
    responder.clear();
    choose(classCombo(w), kClass13);
    QVERIFY(responder.shown().isEmpty());
    QCOMPARE(gridColumn(g, kColName), QStringList({"钱七", "周九"}));
    QCOMPARE(s.school.dump(kJunior), before);
}

void TestRegisterWindow::transfer()
{
    School s;
    WindowHarness h(s.school, at(kWang));
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    chooseClass(w, kGrade2, kClass3);   // seats 01, 02, 04

    // Opening the panel blocks the edit and choice frames and the export. The sign-in button stays
    // usable.
    transferButton(w)->click();
    QVERIFY(transferFrame(w)->isVisible());
    QCOMPARE(transferFrame(w)->title(), QStringLiteral("=====学生转班操作====="));
    QVERIFY(!editFrame(w)->isEnabled());
    QVERIFY(!choiceFrame(w)->isEnabled());
    QVERIFY(signInButton(w)->isEnabled());   // 保存转入 asks for the sign-in
    QVERIFY(!exportButton(w)->isEnabled());

    // The class being filled cannot be its own source: the choice is refused and the list stays
    // empty.
    choose(sourceClassCombo(w), kClass3);
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("同一个班级不能导入学生。")});
    QCOMPARE(sourceStudentList(w)->count(), 0);
    choose(sourceClassCombo(w), kClass13);
    // Source list items read '<ID> <name>'.
    const QString qian = QStringLiteral("%1 钱七").arg(s.qian);
    const QString zhou = QStringLiteral("%1 周九").arg(s.zhou);
    QCOMPARE(itemTexts(sourceStudentList(w)), QStringList({qian, zhou}));

    responder.clear();
    // With no student selected in the source list, queueing only asks for one.
    queueStudentButton(w)->click();
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("请在右面选择一名要导入的学生。")});

    responder.clear();
    sourceStudentList(w)->setCurrentRow(0);
    responder.answer(true);
    queueStudentButton(w)->click();
    // The confirmation names the source class and the list item.
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("确实要把十三班的") + qian + QStringLiteral("导入本班吗?")});
    QCOMPARE(itemTexts(transferQueueList(w)), QStringList{qian});
    // A queued student stays in the source list, marked (需导入).
    QCOMPARE(sourceStudentList(w)->item(0)->text(), qian + QStringLiteral("(需导入)"));

    // Queued already: refused without a question.
    responder.clear();
    // Queueing the same student again is refused with an information box, not a question, and the
    // queue keeps one entry.
    sourceStudentList(w)->setCurrentRow(0);
    queueStudentButton(w)->click();
    QCOMPARE(responder.shown().size(), 1);
    QVERIFY(!responder.last().isQuestion);
    QVERIFY2(responder.last().text.contains(QStringLiteral("不能重复导入")), qPrintable(responder.last().text));
    QCOMPARE(transferQueueList(w)->count(), 1);

    // No leaves both lists as they were.
    sourceStudentList(w)->setCurrentRow(1);
    responder.answer(false);
    queueStudentButton(w)->click();
    QCOMPARE(itemTexts(transferQueueList(w)), QStringList{qian});
    QCOMPARE(sourceStudentList(w)->item(1)->text(), zhou);
    responder.answer(true);
    queueStudentButton(w)->click();
    QCOMPARE(itemTexts(transferQueueList(w)), QStringList({qian, zhou}));

    // Another source class replaces sourceStudentList, also when it has nobody; the queue stays.
    choose(sourceClassCombo(w), kClass5);
    QCOMPARE(sourceStudentList(w)->count(), 0);
    QCOMPARE(transferQueueList(w)->count(), 2);

    // 周九's exam score is read before the transfer so it can be compared afterwards.
    const QVariant score = s.school.value(QStringLiteral("select %1 from \"初中\" where \"ID\"=?").arg(db::quoteIdentifier(kExam)), {s.zhou});
    responder.clear();
    // With seats 01, 02 and 04 taken, the queued students get the free seats in queue order: 钱七
    // 03, 周九 05. Scores and evaluations stay on their rows.
    saveTransferButton(w)->click();
    QVERIFY(responder.shown().isEmpty());
    QCOMPARE(numberOf(s.school, s.qian), QStringLiteral("20040303"));
    QCOMPARE(numberOf(s.school, s.zhou), QStringLiteral("20040305"));
    QCOMPARE(s.school.value(QStringLiteral("select %1 from \"初中\" where \"ID\"=?").arg(db::quoteIdentifier(kExam)), {s.zhou}),
             score);
    QCOMPARE(s.school.value(QStringLiteral("select %1 from \"初中\" where \"ID\"=?").arg(db::quoteIdentifier(kEvaluation)), {s.qian})
                 .toString(),
             QStringLiteral("评语%1").arg(s.qian));

    // The panel closes and the class is read again with the newcomers.
    QVERIFY(!transferFrame(w)->isVisible());
    QVERIFY(editFrame(w)->isEnabled());
    QVERIFY(choiceFrame(w)->isEnabled());
    QVERIFY(signInButton(w)->isEnabled());
    QVERIFY(exportButton(w)->isEnabled());
    QCOMPARE(sourceStudentList(w)->count(), 0);
    QCOMPARE(transferQueueList(w)->count(), 0);
    // The reloaded class is ordered by number. 钱七 keeps the database ID it had in 十三班.
    QCOMPARE(gridColumn(registerGrid(w), kColName), QStringList({"张三", "李四", "钱七", "王五", "周九"}));
    QCOMPARE(ids(w).at(2), QString::number(s.qian));

    // 十三班 has nobody left.
    choose(classCombo(w), kClass13);
    QCOMPARE(registerGrid(w)->Rows(), 1);
}

void TestRegisterWindow::transferReportsAStudentWhoIsGone()
{
    School s;
    WindowHarness h(s.school, at(kWang));
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    chooseClass(w, kGrade2, kClass3);
    transferButton(w)->click();
    choose(sourceClassCombo(w), kClass13);
    for (int row : {0, 1}) {
        sourceStudentList(w)->setCurrentRow(row);
        responder.answer(true);
        queueStudentButton(w)->click();
    }
    // 钱七 is deleted from another computer before the transfer is saved.
    QVERIFY(s.school.db().exec(QStringLiteral("delete from \"初中\" where \"ID\"=?"), {s.qian}));
    s.school.closeDb();
    responder.clear();
    saveTransferButton(w)->click();
    QCOMPARE(responder.shown().size(), 1);
    // The report names the missing student by its list text. 周九 still moves, and since 钱七 takes no
    // seat, 周九 gets 03.
    QVERIFY2(responder.last().text.contains(QStringLiteral("%1 钱七").arg(s.qian)), qPrintable(responder.last().text));
    QVERIFY2(!responder.last().text.contains(QStringLiteral("周九")), qPrintable(responder.last().text));
    QCOMPARE(numberOf(s.school, s.zhou), QStringLiteral("20040303"));
    QCOMPARE(gridColumn(registerGrid(w), kColName), QStringList({"张三", "李四", "周九", "王五"}));
}

// Another account signs in while the transfer panel is open: 保存转入 moves nobody.
void TestRegisterWindow::transferNeedsTheSignInAtItsSave()
{
    School s;
    WindowHarness h(s.school, at(kWang));
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    queueQian(h, w);
    // Another account signs in through the main window while the panel is open. 保存转入 then moves
    // nobody and 钱七 keeps 20041301.
    QVERIFY(signInElsewhere(h.main, QStringLiteral("李老师"), QStringLiteral("l456")));
    h.responder.clear();
    saveTransferButton(w)->click();
    QCOMPARE(h.responder.texts(),
             QStringList{QStringLiteral("班主任(王老师)没有登陆，没有学生转入本班。请登陆后再保存转入。")});
    QCOMPARE(numberOf(s.school, s.qian), QStringLiteral("20041301"));
    QCOMPARE(gridColumn(registerGrid(w), kColName), QStringList({"张三", "李四", "王五"}));

    // The head teacher signs in again under the open panel; the queue waits, and
    // 保存转入 moves the student.
    QVERIFY(transferFrame(w)->isVisible());
    QVERIFY(signInButton(w)->isEnabled());
    // Signing in again under the open panel keeps the panel open, the edit frame blocked and the
    // queue intact.
    QVERIFY(signInThrough(signInButton(w), QStringLiteral("t123")));
    QVERIFY(transferFrame(w)->isVisible());
    QVERIFY(!editFrame(w)->isEnabled());
    QCOMPARE(transferQueueList(w)->count(), 1);
    h.responder.clear();
    saveTransferButton(w)->click();
    QVERIFY(h.responder.shown().isEmpty());
    QCOMPARE(numberOf(s.school, s.qian), QStringLiteral("20040303"));
    QVERIFY(!transferFrame(w)->isVisible());
    QCOMPARE(gridColumn(registerGrid(w), kColName), QStringList({"张三", "李四", "钱七", "王五"}));
}

void TestRegisterWindow::leavingTheTransferPanelAsks_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("panelOpen");
    QTest::addColumn<int>("queued");
    QTest::addColumn<QString>("qianNumber");
    // Yes saves the queue, so 钱七 moves to 20040303. No drops it and 钱七 keeps 20041301. Cancel
    // keeps the panel and its one queued student.
    QTest::newRow("是 transfers") << Answer::Yes << false << 0 << QStringLiteral("20040303");
    QTest::newRow("否 drops the queue") << Answer::No << false << 0 << QStringLiteral("20041301");
    QTest::newRow("取消 stays") << Answer::Cancel << true << 1 << QStringLiteral("20041301");
}

// 退出转班 with a student queued asks before the queue goes.
void TestRegisterWindow::leavingTheTransferPanelAsks()
{
    QFETCH(Answer, answer);
    QFETCH(bool, panelOpen);
    QFETCH(int, queued);
    QFETCH(QString, qianNumber);
    School s;
    WindowHarness h(s.school, at(kWang));
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    queueQian(h, w);
    h.responder.clear();
    h.responder.answer(answer);
    closeTransferButton(w)->click();
    QVERIFY2(!h.responder.shown().isEmpty(), "nothing asked");
    // The question counts the queued students, here one.
    QCOMPARE(h.responder.shown().first().text, QStringLiteral("转入初二年级组三班的1名学生还没有保存，要先保存转入吗?"));
    QCOMPARE(transferFrame(w)->isVisible(), panelOpen);
    QCOMPARE(transferQueueList(w)->count(), queued);
    QCOMPARE(numberOf(s.school, s.qian), qianNumber);
    if (!panelOpen) {
        QVERIFY(choiceFrame(w)->isEnabled());
        h.responder.clear();
        // Once the panel is closed, by saving or dropping the queue, closing the window finds
        // nothing to ask about.
        closeButton(w)->click();   // nothing left to ask about
        QVERIFY(h.responder.shown().isEmpty());
    }
}

void TestRegisterWindow::transferPanelOpensAfterASave()
{
    School s;
    WindowHarness h(s.school, at(kWang));
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    chooseClass(w, kGrade2, kClass3);
    editCell(w, 2, kColName, QStringLiteral("李四四"));

    // A save that fails keeps the panel shut.
    db::Connection other(s.school.dbPath());
    QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
    QVERIFY(w->connection().setBusyTimeout(50));
    transferButton(w)->click();
    QCOMPARE(responder.shown().size(), 1);
    QVERIFY(!transferFrame(w)->isVisible());
    QVERIFY(editFrame(w)->isEnabled());
    QCOMPARE(stateOf(w, 2), RowState::Changed);
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")));

    // After the lock is released the same button saves 李四四 and opens the panel.
    transferButton(w)->click();
    QVERIFY(transferFrame(w)->isVisible());
    QCOMPARE(s.school.value(QStringLiteral("select \"姓名\" from \"初中\" where \"ID\"=?"), {s.li}).toString(),
             QStringLiteral("李四四"));
    // While the panel is open a click on a grid cell opens no editor. After 退出转班 the editor opens
    // again.
    clickCell(registerGrid(w), 1, kColName);   // the grid is only a view while the panel is open
    QVERIFY(!w->cellEditor()->isOpen());
    closeTransferButton(w)->click();
    QVERIFY(!transferFrame(w)->isVisible());
    QVERIFY(editFrame(w)->isEnabled());
    QVERIFY(choiceFrame(w)->isEnabled());
    QVERIFY(signInButton(w)->isEnabled());
    clickCell(registerGrid(w), 1, kColName);
    QVERIFY(w->cellEditor()->isOpen());
}

void TestRegisterWindow::everyCaptionFits()
{
    ProgramFontScope programFont;   // as the program shows it
    School s;
    WindowHarness h(s.school, at(kWang));
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    chooseClass(w, kGrade2, kClass3);
    // Events are processed first so the layout settles. Visible buttons and non-wrapping labels
    // must be at least their size hint wide, and visible combos at least their minimum size hint.
    const auto check = [w](const char *what) {
        QApplication::processEvents();
        for (QPushButton *b : w->findChildren<QPushButton *>()) {
            if (b->isVisible())
                QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(QString::fromLatin1(what) + b->text()));
        }
        for (QLabel *l : w->findChildren<QLabel *>()) {
            if (l->isVisible() && !l->wordWrap())
                QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(QString::fromLatin1(what) + l->text()));
        }
        for (QComboBox *c : w->findChildren<QComboBox *>()) {
            if (c->isVisible())
                QVERIFY2(c->width() >= c->minimumSizeHint().width(), qPrintable(QString::fromLatin1(what) + c->objectName()));
        }
        // The grid, unless the import panel takes its place, keeps room for its rows,
        // and every text fits its cell, except in a column widened to its limit (the
        // text then shows in a tooltip).
        QVERIFY(!registerGrid(w)->isVisible() || registerGrid(w)->height() > 100);
        const QFontMetrics fm(registerGrid(w)->font());
        // Sixteen times the advance of U+4E00. A column at least this wide counts as widened to
        // its limit.
        const int widest = 16 * fm.horizontalAdvance(QChar(0x4E00));
        for (int r = 1; r < registerGrid(w)->Rows(); ++r) {
            for (int c = 0; c <= kColRemarks; ++c) {
                const QString text = registerGrid(w)->TextMatrix(r, c);
                const int width = registerGrid(w)->columnWidth(c);
                // Each text must fit its cell, unless its column has reached the limit.
                QVERIFY2(fm.horizontalAdvance(text) < width || width >= widest,
                         qPrintable(QString::fromLatin1(what) + text));
            }
        }
    };
    // The address is 18 characters, longer than the 16-character limit. Its cell therefore passes
    // only if the column has reached that limit.
    editCell(w, 2, 12, QStringLiteral("浙江省杭州市西湖区文三路一百号三单元"));   // a long address
    check("register: ");
    saveShot(h.main.grab().toImage(), QStringLiteral("register_window"));

    transferButton(w)->click();
    choose(sourceClassCombo(w), kClass13);
    sourceStudentList(w)->setCurrentRow(0);
    responder.answer(true);
    queueStudentButton(w)->click();
    check("transfer panel: ");
    saveShot(h.main.grab().toImage(), QStringLiteral("register_transfer"));

    // No is scripted for the question about the queued student, so closing the panel drops the
    // queue.
    responder.answer(Answer::No);   // the queue asked about and dropped
    closeTransferButton(w)->click();
    // The file chooser is scripted to return a workbook path, so browsing picks that file without
    // a dialog.
    ScriptedFileChooser chooser;
    chooser.answer(QStringLiteral(TESSALY_WORKBOOKS "/rosters/roster-45.xlsx"));
    importButton(w)->click();
    browseButton(w)->click();
    choose(sheetCombo(w), QStringLiteral("初一(1)班"));
    sheetHeaderList(w)->setCurrentRow(1);   // 姓名
    // itemClicked is emitted by hand because setCurrentRow does not emit it; this acts like a
    // click on the 姓名 header.
    emit sheetHeaderList(w)->itemClicked(sheetHeaderList(w)->currentItem());
    check("import panel: ");
    saveShot(h.main.grab().toImage(), QStringLiteral("register_import"));
    // Starting the import brings up the report frame, which is checked last.
    startImportButton(w)->click();
    check("import report: ");
    saveShot(h.main.grab().toImage(), QStringLiteral("register_import_report"));
}

void TestRegisterWindow::exportNeedsAClass_data()
{
    QTest::addColumn<QString>("gradeGroup");
    QTest::addColumn<QString>("klass");
    // Three rows. The third exports once with 三班 chosen, then changes grade group so that no class
    // is chosen before the refused export.
    QTest::newRow("nothing chosen") << QString() << QString();
    QTest::newRow("a grade group only") << kGrade2 << QString();
    QTest::newRow("back to a grade group") << kGrade2 << kClass3;
}

// The register sheet is exported only for a chosen class: without one the export
// is refused, as the other exports refuse, and nothing is written.
void TestRegisterWindow::exportNeedsAClass()
{
    QFETCH(QString, gradeGroup);
    QFETCH(QString, klass);
    School s;
    WindowHarness h(s.school, at());
    // Records the paths that exports try to open, so that nothing is written is checked by
    // counting them.
    RecordedExports exports;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    if (!klass.isEmpty()) {
        chooseClass(w, gradeGroup, klass);
        exportButton(w)->click();
        QCOMPARE(exports.opener.paths().size(), 1);
        // The exported file name starts with the grade group, the class and 学籍表_.
        QVERIFY(QFileInfo(exports.opener.paths().first()).fileName().startsWith(gradeGroup + klass + QStringLiteral("学籍表_")));
        choose(gradeGroupCombo(w), kGrade3);   // a new grade group: no class chosen
    } else if (!gradeGroup.isEmpty()) {
        choose(gradeGroupCombo(w), gradeGroup);
    }
    // The count is taken after the optional successful export, so only the refused click is
    // measured.
    const int before = int(exports.opener.paths().size());
    h.responder.clear();
    exportButton(w)->click();
    QCOMPARE(h.responder.texts(), QStringList{QStringLiteral("请选择年级组和班级后,才能导出学籍表。")});
    QCOMPARE(exports.opener.paths().size(), before);
    // The export stays enabled and is refused on click, not disabled.
    QVERIFY(exportButton(w)->isEnabled());
}

void TestRegisterWindow::refusedReadsAreReportedLikeRefusedSaves()
{
    School s;
    WindowHarness h(s.school, at(kWang));
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    chooseClass(w, kGrade2, kClass3);
    transferButton(w)->click();   // the transfer panel
    // Short busy timeout, so reads blocked by the lock below fail quickly.
    QVERIFY(w->connection().setBusyTimeout(50));
    responder.clear();

    // Another computer holds a lock that keeps every reader out.
    db::Connection other(s.school.dbPath());
    // An exclusive transaction on a second connection, so the window's reads meet a locked
    // database.
    QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    const QString refused = QStringLiteral("数据错误事件命中错误：数据库正被其他用户使用，暂时不能读写，请稍后再试。");
    choose(sourceClassCombo(w), kClass13);
    QCOMPARE(responder.texts(), QStringList{refused});
    QCOMPARE(sourceStudentList(w)->count(), 0);
    responder.clear();
    // ChooseClass is called directly to reload the chosen class. The refusal leaves only the
    // header row.
    w->ChooseClass();
    QCOMPARE(responder.texts(), QStringList{refused});
    QCOMPARE(registerGrid(w)->Rows(), 1);
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")));

    // The same connection reads again once the lock is gone.
    responder.clear();
    // After the rollback the same call through the same connection loads 三班's four rows with no
    // message.
    w->ChooseClass();
    QCOMPARE(registerGrid(w)->Rows(), 4);
    QVERIFY(responder.shown().isEmpty());
}

void TestRegisterWindow::aReadStoppedByADamagedPageListsNobody()
{
    School s;
    // 五班 gets 60 students with long addresses: their rows span several pages.
    for (int seat = 1; seat <= 60; ++seat)
        s.school.addStudent(kJunior, QStringLiteral("200405%1").arg(seat, 2, 10, QLatin1Char('0')),
                            QStringLiteral("学生%1").arg(seat),
                            {{QStringLiteral("家庭住址"), QString(200, QChar(u'路'))}});
    s.school.closeDb();
    damageMiddleTablePage(s.school.dbPath(), kJunior);

    WindowHarness h(s.school, at(kWang));
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    responder.clear();
    chooseClass(w, kGrade2, kClass5);
    QCOMPARE(responder.texts(),
             QStringList{QStringLiteral("数据错误事件命中错误：数据库文件已经损坏。请用“数据安全维护”恢复备份，或与管理员联系。")});
    // The damaged-file message is shown and the grid keeps only its header, so no part of 五班 is
    // listed.
    QCOMPARE(registerGrid(w)->Rows(), 1);   // no part of the class shown as the whole
}

void TestRegisterWindow::readsAndSavesOpenNoFurtherConnection()
{
    School s;
    WindowHarness h(s.school, at(kWang));
    ScriptedResponder &responder = h.responder;
    RegisterWindow *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    chooseClass(w, kGrade2, kClass3);
    // The mark is taken after the class was first loaded. The save, the reload and the source
    // listing that follow may move it by exactly one.
    const int before = connectionMark(s.school.dbPath());

    editCell(w, 1, kColName, QStringLiteral("张三丰"));
    saveButton(w)->click();   // the save, then the class read again
    transferButton(w)->click();
    choose(sourceClassCombo(w), kClass13);   // the transfer's source list
    QCOMPARE(sourceStudentList(w)->count(), 2);
    QVERIFY(responder.shown().isEmpty());
    QCOMPARE(gridColumn(registerGrid(w), kColName).first(), QStringLiteral("张三丰"));

    QCOMPARE(connectionMark(s.school.dbPath()), before + 1);
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestRegisterWindow)
#include "tst_register_window.moc"
