// 学生操行评定: the class's students and evaluations, creating the half year's
// evaluation, saving and printing the texts, and the phrase panel.
#include "fixtures/busy_timeout_scope.h"
#include "fixtures/sign_in_steps.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_harness.h"
#include "fixtures/window_controls.h"
#include "kit/window_names.h"
#include "kit/window_steps.h"
#include "records/data_control.h"
#include "widgets/flex_grid.h"
#include "records/conduct_window.h"
#include "records/evaluation_columns.h"
#include "records/phrase_panel.h"
#include "shell/print_page.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
namespace ui = tessaly::test::conduct_window;
using namespace Qt::StringLiterals;

namespace {

const QString kGrade = u"初二年级组"_s;

// 初二年级组 (cohort 2004 from September 2005): 一班 of 王老师 (password 111) with
// 张三 and 李四, 二班 of 李老师 (222) with 赵六; 王五 of cohort 2020, whose number
// holds 200401 further in; a quiz column holding a P.
struct School {
    // Fixture database shared by all tests; each test builds its own School, so no state carries
    // over between tests.
    TestSchool school;
    // IDs returned by addStudent, used as the bound value in the "ID"=? queries that read back
    // saved evaluations.
    int zhang = 0, li = 0;
    School()
    {
        school.addGradeGroup(kGrade);
        school.addClass(kGrade, u"一班"_s, u"王老师"_s, u"111"_s);
        school.addClass(kGrade, u"二班"_s, u"李老师"_s, u"222"_s);
        // 李四 is added before 张三, yet classShowsItsStudentsOnly expects 张三 in the first row, so the
        // window's order does not follow insertion.
        li = school.addStudent(u"初中"_s, u"20040102"_s, u"李四"_s, {{u"性别"_s, u"女"_s}, {u"民族"_s, u"汉"_s}});
        zhang = school.addStudent(u"初中"_s, u"20040101"_s, u"张三"_s, {{u"性别"_s, u"男"_s}, {u"民族"_s, u"回"_s}});
        // classShowsItsStudentsOnly expects 一班 to list only 张三 and 李四, so this student must stay
        // out of the class even though the number contains 200401.
        school.addStudent(u"初中"_s, u"20200401"_s, u"王五"_s);
        school.addStudent(u"初中"_s, u"20040201"_s, u"赵六"_s);
        // A column that is present in the table but, as classShowsItsStudentsOnly checks, must not
        // appear in the evaluation combo.
        school.addExamColumn(u"初中"_s, u"CP测验数学051010"_s);
        // The fixture's connection is closed before any window opens, as it is after fixture
        // queries throughout the file.
        school.closeDb();
    }
};

// Drives one ConductWindow through a harness whose clock is fixed to the given day, which decides
// the proposed evaluation and column name.
struct Conduct {
    WindowHarness h;
    ConductWindow *w = nullptr;
    Conduct(School &s, QDate today) : h(s.school, {.today = today, .realSize = true})
    {
        w = h.open<ConductWindow>(kConductWindow);
        QVERIFY(w);
    }
    // The grade group is chosen first because that choice resets the class's lists; the class
    // choice then loads its students.
    void chooseClass(const QString &klass)
    {
        choose(ui::gradeGroupCombo(w), kGrade);
        choose(ui::classCombo(w), klass);
    }
    void signIn(const QString &password) { QVERIFY(signInThrough(ui::signInButton(w), password)); }
    // 王老师 signed in on 一班, evaluating 05-06上学年.
    void evaluate()
    {
        chooseClass(u"一班"_s);
        signIn(u"111"_s);
        // Only works when the test has already added the P05S051015 column, which is listed under
        // this name for 一班 in the 2005 autumn term.
        choose(ui::evaluationCombo(w), u"初二一班05-06上学年操行评定"_s);
    }
    // Proposes and creates the evaluation of today, answering the question with yes.
    void create()
    {
        ui::createButton(w)->click();
        h.responder.answer(true);
        ui::confirmCreateButton(w)->click();
    }
    // Zero-based: moveTo(1) makes the navigator caption read 第2人.
    void moveTo(int student) { ui::studentData(w)->setAbsolutePosition(student); }
    // Replaces the whole text directly, without key events, so the box's typing limit does not
    // apply; saveWritesAndPatchesTheGrid uses this to reach 226 characters.
    void type(const QString &text) { ui::evaluationBox(w)->setPlainText(text); }
};

} // namespace

class TestConductWindow : public QObject {
    Q_OBJECT

private slots:
    void menuItemOpensIt();
    void classShowsItsStudentsOnly();
    void createListsAndChoosesTheEvaluation();
    void creationTakesTheProposedEvaluation();
    void duplicateNamesTheChosenHeadTeacher();
    void creationBlockedIsReported();
    void evaluationsListedByCohort();
    void saveWritesAndPatchesTheGrid();
    void savePatchesTheStudentsOwnRow();
    void saveRefusals();
    void twoComputersEvaluateOneStudent();
    void printHandsOverTheTexts();
    void phrasePanel();
    void hidingThePanelEndsTheMode();
    void leavingTheTypedTextAsks_data();
    void leavingTheTypedTextAsks();
    void yesSavesBeforeTheMove();
    void shot();
};

// The menu action opens the window in its initial state: nothing chosen, nothing enabled for
// editing, and no message shown.
void TestConductWindow::menuItemOpensIt()
{
    School s;
    WindowHarness h(s.school);
    h.trigger(u"caoxing"_s);
    auto *w = h.openWindow<ConductWindow>(kConductWindow);
    QVERIFY(w);
    QCOMPARE(itemTexts(ui::gradeGroupCombo(w)), QStringList{kGrade});
    // -1 means no grade group is chosen yet, even though one exists.
    QCOMPARE(ui::gradeGroupCombo(w)->currentIndex(), -1);
    QCOMPARE(ui::signInButton(w)->text(), u"班主任登陆 修改(&K)"_s);
    QVERIFY(!ui::createButton(w)->isEnabled());
    QVERIFY(!ui::phrasesFrame(w)->isEnabled());
    QVERIFY(!w->isPhrasePanelShown() && !w->isCreationPanelShown());
    QCOMPARE(ui::phraseKindCombo(ui::phrasesFrame(w))->currentText(), u"学习方面"_s);
    // One row means only the heading row is present.
    QCOMPARE(ui::studentGrid(w)->Rows(), 1);
    QVERIFY(h.responder.shown().isEmpty());
}

void TestConductWindow::classShowsItsStudentsOnly()
{
    School s;
    Conduct c(s, QDate(2005, 10, 15));
    c.chooseClass(u"一班"_s);
    // gridRows takes a column range; columns 0 to 4 give number, student number, name, sex and
    // ethnic group, joined with |.
    QCOMPARE(gridRows(ui::studentGrid(c.w), 0, 4), (QStringList{u"1|20040101|张三|男|回"_s, u"2|20040102|李四|女|汉"_s}));
    QCOMPARE(gridRow(ui::studentGrid(c.w), 0), (QStringList{u"编号"_s, u"学 籍 号"_s, u" 姓  名 "_s, u"性别"_s, u"民族"_s}));
    // The caption counts the class's students and names the current one, the first after loading.
    QCOMPARE(ui::studentData(c.w)->Caption(), u"共2人 第1人"_s);
    QCOMPARE(ui::studentNameBox(c.w)->text(), u"张三"_s);
    QCOMPARE(ui::evaluationCombo(c.w)->count(), 0);   // the quiz column is no evaluation
    c.chooseClass(u"二班"_s);
    QCOMPARE(gridColumn(ui::studentGrid(c.w), 2), QStringList{u"赵六"_s});
    // A new grade-group choice empties the class's lists.
    choose(ui::gradeGroupCombo(c.w), kGrade);
    // Back to the heading row only, because re-choosing the grade group clears the class.
    QCOMPARE(ui::studentGrid(c.w)->Rows(), 1);
    QVERIFY(ui::studentNameBox(c.w)->text().isEmpty());
}

// Creation needs a signed-in head teacher; confirming adds one column, lists the evaluation,
// chooses it and hides the creation panel.
void TestConductWindow::createListsAndChoosesTheEvaluation()
{
    School s;
    Conduct c(s, QDate(2005, 10, 15));
    c.chooseClass(u"一班"_s);
    QVERIFY(!ui::createButton(c.w)->isEnabled());
    c.signIn(u"111"_s);
    QVERIFY(ui::createButton(c.w)->isEnabled());
    ui::createButton(c.w)->click();
    QVERIFY(c.w->isCreationPanelShown());
    // With today set to 2005-10-15 the window proposes this column name and the evaluation name
    // below.
    QCOMPARE(ui::newColumnBox(c.w)->text(), u"P05S051015"_s);
    QCOMPARE(ui::newEvaluationBox(c.w)->text(), u"初二一班05-06上学年操行评定"_s);
    c.h.responder.answer(true);
    ui::confirmCreateButton(c.w)->click();
    // The question names the signed-in head teacher and the proposed evaluation, separated by \r.
    QCOMPARE(c.h.responder.last().text, u"尊敬的王老师,您要添加\r（初二一班05-06上学年操行评定）吗?"_s);
    QCOMPARE(c.h.responder.last().title, u"提示……"_s);
    const QStringList columns = s.school.columns(u"初中"_s);
    s.school.closeDb();
    // The fixture table has 19 columns, so 20 means exactly one column was added.
    QCOMPARE(columns.size(), 20);
    QCOMPARE(columns.last(), u"P05S051015"_s);
    QCOMPARE(itemTexts(ui::evaluationCombo(c.w)), QStringList{u"初二一班05-06上学年操行评定"_s});
    QCOMPARE(ui::evaluationCombo(c.w)->currentIndex(), 0);
    QCOMPARE(ui::gridHeading(c.w)->text(), u"初二一班05-06上学年操行评定"_s);
    // With an evaluation chosen, the grid switches to four columns, the evaluation text being
    // column 3.
    QCOMPARE(ui::studentGrid(c.w)->Cols(), 4);
    QVERIFY(!c.w->isCreationPanelShown());

    // Declined: nothing added, the students are there again.
    QVERIFY(s.school.db().exec(uR"(alter table "初中" drop column "P05S051015")"_s));
    s.school.closeDb();
    ui::createButton(c.w)->click();
    c.h.responder.answer(false);
    ui::confirmCreateButton(c.w)->click();
    QCOMPARE(s.school.columns(u"初中"_s).size(), 19);
    s.school.closeDb();
    // After a declined creation the class's two students are loaded again.
    QCOMPARE(ui::studentData(c.w)->RecordCount(), 2);
}

// The boxes only show the proposal: a text put in them behind the window's
// back changes neither the question nor the column created.
void TestConductWindow::creationTakesTheProposedEvaluation()
{
    School s;
    Conduct c(s, QDate(2005, 10, 15));
    c.chooseClass(u"一班"_s);
    c.signIn(u"111"_s);
    // The controls are reached by object name here, and their text is changed directly rather than
    // through the window.
    c.w->findChild<QPushButton *>(u"Command4"_s)->click();
    auto *column = c.w->findChild<QLineEdit *>(u"Text6"_s);
    auto *name = c.w->findChild<QLineEdit *>(u"Text5"_s);
    QVERIFY(column && name);
    QCOMPARE(column->text(), u"P05S051015"_s);
    // Both edits must be ignored: the question and the created column still use the window's own
    // proposal.
    column->setText(u"P05X060301"_s);
    name->setText(u"别的评定"_s);
    c.h.responder.answer(true);
    c.w->findChild<QPushButton *>(u"Command1"_s)->click();
    QCOMPARE(c.h.responder.last().text, u"尊敬的王老师,您要添加\r（初二一班05-06上学年操行评定）吗?"_s);
    const QStringList columns = s.school.columns(u"初中"_s);
    s.school.closeDb();
    QCOMPARE(columns.last(), u"P05S051015"_s);
    QVERIFY(!columns.contains(u"P05X060301"_s));
}

// When the evaluation already exists, confirming reports it instead of asking, adds no column and
// simply chooses that evaluation.
void TestConductWindow::duplicateNamesTheChosenHeadTeacher()
{
    School s;
    s.school.addEvaluationColumn(u"初中"_s, u"P05S051015"_s);
    s.school.closeDb();
    Conduct c(s, QDate(2006, 1, 9));
    c.chooseClass(u"二班"_s);
    c.signIn(u"222"_s);
    ui::createButton(c.w)->click();
    // Dated 2006-01-09, the proposed column differs from the existing P05S051015, yet the
    // evaluation is still recognised as existing, since the column count stays at 20.
    QCOMPARE(ui::newColumnBox(c.w)->text(), u"P05S060109"_s);
    // Cleared so that texts() holds only what the confirm click shows.
    c.h.responder.clear();
    ui::confirmCreateButton(c.w)->click();
    QCOMPARE(c.h.responder.texts(),
             QStringList{u"尊敬的李老师,您要添加的评定（初二二班05-06上学年操行评定）\r已经存在了,直接进行评定即可。"_s});
    // The report uses the program title, while the creation question uses 提示…….
    QCOMPARE(c.h.responder.last().title, kProgramTitle);
    QCOMPARE(s.school.columns(u"初中"_s).size(), 20);
    s.school.closeDb();
    QCOMPARE(ui::evaluationCombo(c.w)->currentText(), u"初二二班05-06上学年操行评定"_s);
}

void TestConductWindow::creationBlockedIsReported()
{
    const BusyTimeoutScope failFast(50);   // the lock is held throughout: fail fast
    School s;
    Conduct c(s, QDate(2005, 10, 15));
    c.chooseClass(u"一班"_s);
    c.signIn(u"111"_s);
    // Another computer holds the write lock for as long as the creation waits.
    db::Connection other(s.school.dbPath());
    QVERIFY(other.exec(u"begin immediate"_s));
    c.create();
    // The rollback comes only after create() returns, so the whole creation attempt runs while the
    // lock is held.
    QVERIFY(other.exec(u"rollback"_s));
    QCOMPARE(c.h.responder.last().text, u"评定没有创建：数据库正被其他用户使用，暂时不能读写，请稍后再试。"_s);
    QCOMPARE(s.school.columns(u"初中"_s).size(), 19);
    s.school.closeDb();
    // Still usable: the students are back and the creation works now.
    QCOMPARE(ui::studentData(c.w)->RecordCount(), 2);
    // The main panel must be enabled again after the failed creation, or the second create() below
    // could not run.
    QVERIFY(ui::mainPanel(c.w)->isEnabled());
    c.create();
    QCOMPARE(c.w->evaluationColumns(), QStringList{u"P05S051015"_s});
}

// The evaluation list depends on the class's cohort: the 2004 class sees both columns, the 2005
// class only the later one.
void TestConductWindow::evaluationsListedByCohort()
{
    School s;
    s.school.addGradeGroup(u"初一年级组"_s);
    s.school.addClass(u"初一年级组"_s, u"一班"_s, u"孙老师"_s, u"333"_s);
    s.school.addEvaluationColumn(u"初中"_s, u"P04S041015"_s);
    s.school.addEvaluationColumn(u"初中"_s, u"P05S051015"_s);
    s.school.closeDb();
    Conduct c(s, QDate(2005, 10, 15));
    c.chooseClass(u"一班"_s);   // cohort 2004
    QCOMPARE(c.w->evaluationColumns(), (QStringList{u"P04S041015"_s, u"P05S051015"_s}));
    // Both labels use the chosen class's name, 初二一班, with the term derived from each column.
    QCOMPARE(itemTexts(ui::evaluationCombo(c.w)), (QStringList{u"初二一班04-05上学年操行评定"_s, u"初二一班05-06上学年操行评定"_s}));
    choose(ui::gradeGroupCombo(c.w), u"初一年级组"_s);   // cohort 2005
    choose(ui::classCombo(c.w), u"一班"_s);
    QCOMPARE(c.w->evaluationColumns(), QStringList{u"P05S051015"_s});
}

void TestConductWindow::saveWritesAndPatchesTheGrid()
{
    School s;
    s.school.addEvaluationColumn(u"初中"_s, u"P05S051015"_s);
    // 李四 starts with a stored text and 张三 with none, so the two rows differ after loading.
    s.school.setScore(u"初中"_s, s.li, u"P05S051015"_s, u"已有评定"_s);
    s.school.closeDb();
    Conduct c(s, QDate(2005, 10, 15));
    c.evaluate();
    // Columns 1 to 3: student number, name and the evaluation text, empty for 张三.
    QCOMPARE(gridRows(ui::studentGrid(c.w), 1, 3), (QStringList{u"20040101|张三|"_s, u"20040102|李四|已有评定"_s}));
    QVERIFY(ui::evaluationBox(c.w)->toPlainText().isEmpty());
    c.moveTo(1);
    QCOMPARE(ui::evaluationBox(c.w)->toPlainText(), u"已有评定"_s);
    QCOMPARE(ui::studentData(c.w)->Caption(), u"共2人 第2人"_s);

    c.moveTo(0);
    // A text exactly at the length limit, which is saved without any message.
    const QString full(records::kEvaluationLength, u'优');
    c.type(full);
    c.h.responder.clear();
    ui::saveButton(c.w)->click();
    QVERIFY(c.h.responder.shown().isEmpty());
    QCOMPARE(s.school.value(uR"(select "P05S051015" from "初中" where "ID"=?)"_s, {s.zhang}).toString(), full);
    s.school.closeDb();
    // The grid cell is updated to the saved text without reloading the class.
    QCOMPARE(ui::studentGrid(c.w)->TextMatrix(1, 3), full);
    // The box takes no more typing at 225 characters.
    ui::evaluationBox(c.w)->moveCursor(QTextCursor::End);
    typeKeys(ui::evaluationBox(c.w), u"多"_s);
    // The extra character typed through key events is rejected, so the text stays at the limit.
    QCOMPARE(ui::evaluationBox(c.w)->toPlainText(), full);
    // Moving away and back shows the saved text.
    c.moveTo(1);
    QCOMPARE(ui::evaluationBox(c.w)->toPlainText(), u"已有评定"_s);
    c.moveTo(0);
    QCOMPARE(ui::evaluationBox(c.w)->toPlainText(), full);
    c.moveTo(1);
    // Moving here shows no question, because the box holds the saved text rather than unsaved
    // changes.
    QVERIFY(c.h.responder.shown().isEmpty());

    // 226 characters (phrases appended): refused with a message, nothing cut or stored.
    c.type(full + u"多"_s);
    ui::saveButton(c.w)->click();
    // The refusal names the actual length, 226.
    QCOMPARE(c.h.responder.texts(), QStringList{records::evaluationTooLongMessage(226)});
    QCOMPARE(s.school.value(uR"(select "P05S051015" from "初中" where "ID"=?)"_s, {s.li}).toString(), u"已有评定"_s);
    s.school.closeDb();
    // The refused text stays in the box unshortened.
    QCOMPARE(ui::evaluationBox(c.w)->toPlainText().size(), 226);
}

// Two students of one class under one number: the text saved for the second
// shows on its own row, not on the first row of that number.
void TestConductWindow::savePatchesTheStudentsOwnRow()
{
    School s;
    // A second student under 张三's number, so two grid rows share the number 20040101.
    s.school.addStudent(u"初中"_s, u"20040101"_s, u"张小三"_s);
    s.school.addEvaluationColumn(u"初中"_s, u"P05S051015"_s);
    s.school.closeDb();
    Conduct c(s, QDate(2005, 10, 15));
    c.evaluate();
    FlexGrid *grid = ui::studentGrid(c.w);
    // The heading row plus three students.
    QCOMPARE(grid->Rows(), 4);
    QCOMPARE(grid->TextMatrix(1, 1), grid->TextMatrix(2, 1));
    // The second of the two rows sharing the number.
    c.moveTo(1);
    c.type(u"团结同学"_s);
    ui::saveButton(c.w)->click();
    QVERIFY(c.h.responder.shown().isEmpty());
    // The first row with that number stays empty, so the window updates the current row rather
    // than the first match for the number.
    QCOMPARE(grid->TextMatrix(1, 3), QString());
    QCOMPARE(grid->TextMatrix(2, 3), u"团结同学"_s);
}

// Each save attempt is refused for a different reason, and the three messages appear in this
// order.
void TestConductWindow::saveRefusals()
{
    School s;
    s.school.addEvaluationColumn(u"初中"_s, u"P05S051015"_s);
    s.school.closeDb();
    Conduct c(s, QDate(2005, 10, 15));
    // Nothing chosen and nobody signed in: this click produces the sign-in message.
    ui::saveButton(c.w)->click();
    c.chooseClass(u"一班"_s);
    c.signIn(u"111"_s);
    // Signed in but with no evaluation chosen: this click asks for an evaluation.
    ui::saveButton(c.w)->click();
    choose(ui::evaluationCombo(c.w), u"初二一班05-06上学年操行评定"_s);
    ui::studentData(c.w)->MoveLast();
    ui::studentData(c.w)->MoveNext();   // past the last student
    // With no current student, this click asks to move through the list.
    ui::saveButton(c.w)->click();
    QCOMPARE(c.h.responder.texts(), (QStringList{u"如果您是班主任，请先登陆，然后再做相应的工作。"_s,
                                                 u"请选择原有评定或创建新评定，否则不知记录在那次评定上。"_s,
                                                 u"请移动学生名单，否则不知把您的评定内容记录给哪个学生。"_s}));
}

void TestConductWindow::twoComputersEvaluateOneStudent()
{
    School s;
    s.school.addEvaluationColumn(u"初中"_s, u"P05S051015"_s);
    s.school.setScore(u"初中"_s, s.li, u"P05S051015"_s, u"已有评定"_s);
    s.school.closeDb();
    Conduct c(s, QDate(2005, 10, 15));
    c.evaluate();
    // Reads the stored text for one student and closes the fixture connection so the window can
    // keep writing.
    const auto stored = [&](int id) {
        const QString v = s.school.value(uR"(select "P05S051015" from "初中" where "ID"=?)"_s, {id}).toString();
        s.school.closeDb();
        return v;
    };
    // This window's own saves follow each other.
    c.moveTo(0);
    // Repeated saves from this window to one student raise no conflict, so the window tracks its
    // own writes as the latest value.
    for (const QString &text : {u"甲"_s, u"乙"_s}) {
        c.type(text);
        ui::saveButton(c.w)->click();
        QCOMPARE(stored(s.zhang), text);
    }
    QVERIFY(c.h.responder.shown().isEmpty());

    // Another computer saves 李四's evaluation after this window read it.
    c.moveTo(1);
    // The stored value changes after the window read it and before the save below.
    s.school.setScore(u"初中"_s, s.li, u"P05S051015"_s, u"别处的评定"_s);
    s.school.closeDb();
    c.type(u"我的评定"_s);
    ui::saveButton(c.w)->click();
    // Exactly one message: the conflict warning naming the student.
    QCOMPARE(c.h.responder.shown().size(), 1);
    QVERIFY2(c.h.responder.last().text.contains(u"学生(李四)的这次评定在您读出之后已被其他电脑修改"_s),
             qPrintable(c.h.responder.last().text));
    // The other computer's text stays stored; the typed text stays in the box, and the grid keeps
    // the value the window read.
    QCOMPARE(stored(s.li), u"别处的评定"_s);
    QCOMPARE(ui::evaluationBox(c.w)->toPlainText(), u"我的评定"_s);
    QCOMPARE(ui::studentGrid(c.w)->TextMatrix(2, 3), u"已有评定"_s);
}

void TestConductWindow::printHandsOverTheTexts()
{
    School s;
    s.school.addEvaluationColumn(u"初中"_s, u"P05S051015"_s);
    s.school.setScore(u"初中"_s, s.li, u"P05S051015"_s, u"团结同学"_s);
    s.school.closeDb();
    Conduct c(s, QDate(2005, 10, 15));
    // Nothing chosen, then a class without students: nothing is printed.
    ui::printButton(c.w)->click();
    c.chooseClass(u"一班"_s);
    ui::printButton(c.w)->click();
    // Still no evaluation chosen, so no print page opens.
    QVERIFY(!c.h.isOpen(kPrintPage));
    choose(ui::evaluationCombo(c.w), u"初二一班05-06上学年操行评定"_s);
    ui::printButton(c.w)->click();
    auto *page = c.h.openWindow<PrintPage>(kPrintPage);
    QVERIFY(page);
    // Only 李四 appears: 张三, who has no stored text, is left out. Each entry is a class-and-name
    // heading line followed by the text, each ending in \r\n.
    QCOMPARE(page->wenben, u"初二一班李四操行评定\r\n团结同学\r\n"_s);
}

void TestConductWindow::phrasePanel()
{
    School s;
    {
        db::Connection &db = s.school.db();
        // Kind "3" phrases appear under 文体专长方面 and the kind "1" phrase under the default 学习方面, as
        // the grid checks below show.
        for (const auto &[kind, text] : {std::pair{u"3"_s, u"爱好体育"_s}, std::pair{u"3"_s, u"擅长书法"_s},
                                         std::pair{u"1"_s, u"热爱祖国"_s}})
            QVERIFY(records::insertDocument(db, kind, text, u"操行评定"_s).ok);
        s.school.closeDb();
    }
    Conduct c(s, QDate(2005, 10, 15));
    records::PhrasePanel *p = ui::phrasesFrame(c.w);
    QVERIFY(!c.w->isPhrasePanelShown());
    QCOMPARE(ui::phraseKindCombo(p)->currentText(), u"学习方面"_s);
    c.chooseClass(u"一班"_s);
    ui::openPhrasesButton(c.w)->click();
    QVERIFY(c.w->isPhrasePanelShown());
    // Signed out, the panel lists phrases but is disabled.
    QVERIFY(!p->isEnabled());   // signed out
    QCOMPARE(gridRows(ui::phraseGrid(p), 0, 1), QStringList{u"1|热爱祖国"_s});
    c.signIn(u"111"_s);
    QVERIFY(p->isEnabled());
    choose(ui::phraseKindCombo(p), u"文体专长方面"_s);
    QCOMPARE(gridRows(ui::phraseGrid(p), 0, 1), (QStringList{u"1|爱好体育"_s, u"2|擅长书法"_s}));

    // Two clicks on the texts append both phrases; the second is the current one.
    c.type(u"该生"_s);
    // A click in column 1 appends that phrase's text to the evaluation box.
    clickCell(ui::phraseGrid(p), 1, 1);
    clickCell(ui::phraseGrid(p), 2, 1);
    QCOMPARE(ui::evaluationBox(c.w)->toPlainText(), u"该生爱好体育擅长书法"_s);
    // currentPhrase is zero-based: grid row 2 gives 1.
    QCOMPARE(p->currentPhrase(), 1);
    // A click on a number picks that phrase and appends nothing.
    clickCell(ui::phraseGrid(p), 1, 0);
    QCOMPARE(p->currentPhrase(), 0);
    clickCell(ui::phraseGrid(p), 2, 0);
    QCOMPARE(p->currentPhrase(), 1);
    QCOMPARE(ui::evaluationBox(c.w)->toPlainText(), u"该生爱好体育擅长书法"_s);
    c.h.responder.clear();
    c.h.responder.answer(true);
    // The question quotes the current phrase followed by "...".
    ui::editPhraseButton(p)->click();
    QCOMPARE(c.h.responder.last().text, u"确定要修改(擅长书法...)内容吗?"_s);
    // While a phrase is edited, the main panel and the sign-in button are disabled.
    QVERIFY(!ui::mainPanel(c.w)->isEnabled());
    QVERIFY(!ui::signInButton(c.w)->isEnabled());
    QVERIFY(ui::phraseBox(p)->isVisible());
    QCOMPARE(ui::phraseBox(p)->text(), u"擅长书法"_s);
    ui::phraseBox(p)->setText(u"擅长书法和绘画"_s);
    // Saving the edit updates the grid, re-enables the main panel and hides the phrase box.
    ui::updatePhraseButton(p)->click();
    QCOMPARE(gridColumn(ui::phraseGrid(p), 1), (QStringList{u"爱好体育"_s, u"擅长书法和绘画"_s}));
    QVERIFY(ui::mainPanel(c.w)->isEnabled());
    QVERIFY(!ui::phraseBox(p)->isVisible());

    // A new phrase goes to the category chosen when it is saved.
    ui::addPhraseButton(p)->click();
    QCOMPARE(ui::phraseBox(p)->text(), u"擅长书法和绘画"_s);   // the editor is not emptied
    ui::phraseBox(p)->setText(u"遵守纪律"_s);
    // The category is chosen after the text is typed; the phrase is stored with kind "5", that of
    // the category current at saving.
    choose(ui::phraseKindCombo(p), u"尊纪守法方面"_s);
    ui::updatePhraseButton(p)->click();
    QCOMPARE(s.school.value(uR"(select "类别" from "班主任" where "内容"='遵守纪律')"_s).toString(), u"5"_s);
    QCOMPARE(s.school.value(uR"(select "其它" from "班主任" where "内容"='遵守纪律')"_s).toString(), u"操行评定"_s);
    s.school.closeDb();
    // The grid now lists the 尊纪守法方面 phrases, of which the new one is the only one.
    QCOMPARE(gridColumn(ui::phraseGrid(p), 1), QStringList{u"遵守纪律"_s});

    // Delete acts on the picked phrase, which was not appended.
    clickCell(ui::phraseGrid(p), 1, 0);
    c.h.responder.answer(true);
    ui::deletePhraseButton(p)->click();
    QCOMPARE(c.h.responder.last().text, u"确实要删除(遵守纪律...)内容吗?"_s);
    // The heading row only: the deleted phrase was the category's only one.
    QCOMPARE(ui::phraseGrid(p)->Rows(), 1);
    QCOMPARE(ui::evaluationBox(c.w)->toPlainText(), u"该生爱好体育擅长书法"_s);
}

void TestConductWindow::hidingThePanelEndsTheMode()
{
    School s;
    Conduct c(s, QDate(2005, 10, 15));
    c.chooseClass(u"一班"_s);
    c.signIn(u"111"_s);
    ui::openPhrasesButton(c.w)->click();
    records::PhrasePanel *p = ui::phrasesFrame(c.w);
    // Adding a phrase puts the panel in its editing mode and disables the main panel.
    ui::addPhraseButton(p)->click();
    QVERIFY(!ui::mainPanel(c.w)->isEnabled());
    ui::phraseBox(p)->setText(u"不要了"_s);
    // The typed phrase is asked about: Cancel keeps the panel adding, No drops it.
    c.h.responder.answer(Answer::Cancel);
    ui::closePhrasesButton(c.w)->click();
    QCOMPARE(c.h.responder.texts(), QStringList{u"评语还没有保存，要先保存吗?"_s});
    QVERIFY(c.w->isPhrasePanelShown());
    QVERIFY(p->editor()->inMode());
    c.h.responder.answer(Answer::No);
    ui::closePhrasesButton(c.w)->click();
    QVERIFY(!c.w->isPhrasePanelShown());
    QVERIFY(!p->editor()->inMode());
    QVERIFY(ui::mainPanel(c.w)->isEnabled());
    QVERIFY(ui::openPhrasesButton(c.w)->isEnabled());
    // No phrase was stored: No discards the typed phrase, and the fixture added none.
    QCOMPARE(s.school.count(uR"(select count(*) from "班主任")"_s), 0);
    s.school.closeDb();
    // Reopening works after the mode ended.
    ui::openPhrasesButton(c.w)->click();
    QVERIFY(c.w->isPhrasePanelShown());
}

// Each row selects one case of the switch in leavingTheTypedTextAsks by its step index.
void TestConductWindow::leavingTheTypedTextAsks_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("navigator") << 0;
    QTest::newRow("another evaluation") << 1;
    QTest::newRow("another class") << 2;
    QTest::newRow("grade group") << 3;
    QTest::newRow("creating an evaluation") << 4;
    QTest::newRow("closing") << 5;
}

// Every step that shows another text asks first: Cancel keeps the student, the
// evaluation, the class and the typed text; No drops the text and goes on.
void TestConductWindow::leavingTheTypedTextAsks()
{
    QFETCH(int, step);
    School s;
    s.school.addEvaluationColumn(u"初中"_s, u"P04S041015"_s);
    s.school.addEvaluationColumn(u"初中"_s, u"P05S051015"_s);
    s.school.setScore(u"初中"_s, s.li, u"P05S051015"_s, u"已有评定"_s);
    s.school.closeDb();
    Conduct c(s, QDate(2005, 10, 15));
    c.evaluate();
    QCOMPARE(ui::studentNameBox(c.w)->text(), u"张三"_s);
    // Focus is given first so that typeKeys sends its keys to the box.
    ui::evaluationBox(c.w)->setFocus();
    typeKeys(ui::evaluationBox(c.w), u"好学生"_s);
    const auto run = [&] {
        switch (step) {
        case 0:
            ui::studentData(c.w)->MoveNext();
            break;
        case 1:
            choose(ui::evaluationCombo(c.w), u"初二一班04-05上学年操行评定"_s);
            break;
        case 2:
            choose(ui::classCombo(c.w), u"二班"_s);
            break;
        case 3:
            // Re-choosing the same grade group still counts as leaving, since that choice clears
            // the class.
            choose(ui::gradeGroupCombo(c.w), kGrade);
            break;
        case 4:
            ui::createButton(c.w)->click();
            ui::confirmCreateButton(c.w)->click();
            break;
        case 5:
            // Closing the window must also ask before the typed text is lost.
            CloseWindow(c.w);
            break;
        }
    };
    // The question names the current student, 张三.
    const QString question = u"张三的评定内容还没有保存，要先保存吗?"_s;
    c.h.responder.clear();
    c.h.responder.answer(Answer::Cancel);
    run();
    QCOMPARE(c.h.responder.texts(), QStringList{question});
    // The question offers Cancel besides yes and no.
    QVERIFY(c.h.responder.last().hasCancel);
    QVERIFY(c.h.isOpen(kConductWindow));
    QCOMPARE(ui::evaluationBox(c.w)->toPlainText(), u"好学生"_s);
    QCOMPARE(ui::studentNameBox(c.w)->text(), u"张三"_s);
    QCOMPARE(ui::studentData(c.w)->Caption(), u"共2人 第1人"_s);
    QCOMPARE(ui::evaluationCombo(c.w)->currentText(), u"初二一班05-06上学年操行评定"_s);
    QCOMPARE(ui::gridHeading(c.w)->text(), u"初二一班05-06上学年操行评定"_s);
    QCOMPARE(ui::classCombo(c.w)->currentText(), u"一班"_s);
    // The class was not reloaded: its two students are still loaded.
    QCOMPARE(c.w->students().size(), 2);

    c.h.responder.clear();
    c.h.responder.answer(Answer::No);
    run();
    // Only the first message is checked, since some steps may show further messages after the
    // answer No.
    QCOMPARE(c.h.responder.texts().first(), question);
    if (step == 5)
        QTRY_VERIFY(!c.h.isOpen(kConductWindow));
    else
        QVERIFY(ui::evaluationBox(c.w)->toPlainText() != u"好学生"_s);
    // Neither answer stored anything for 张三.
    QVERIFY(s.school.value(uR"(select "P05S051015" from "初中" where "ID"=?)"_s, {s.zhang}).isNull());
    s.school.closeDb();
}

void TestConductWindow::yesSavesBeforeTheMove()
{
    School s;
    s.school.addEvaluationColumn(u"初中"_s, u"P05S051015"_s);
    s.school.closeDb();
    Conduct c(s, QDate(2005, 10, 15));
    c.evaluate();
    c.type(u"好学生"_s);
    // Yes saves the typed text, and only then does the move to 李四 go ahead.
    c.h.responder.answer(Answer::Yes);
    ui::studentData(c.w)->MoveNext();
    QCOMPARE(s.school.value(uR"(select "P05S051015" from "初中" where "ID"=?)"_s, {s.zhang}).toString(), u"好学生"_s);
    s.school.closeDb();
    QCOMPARE(ui::studentNameBox(c.w)->text(), u"李四"_s);
    // The grid row of 张三 shows the text saved by the answer Yes.
    QCOMPARE(ui::studentGrid(c.w)->TextMatrix(1, 3), u"好学生"_s);

    // A save refused after signing out keeps the student and the text.
    ui::signInButton(c.w)->click();
    c.type(u"也好"_s);
    c.h.responder.clear();
    c.h.responder.answer(Answer::Yes);
    // The answer Yes tries to save, the save is refused, and the move to the previous student does
    // not happen.
    ui::studentData(c.w)->MovePrevious();
    QCOMPARE(c.h.responder.texts(), (QStringList{u"李四的评定内容还没有保存，要先保存吗?"_s,
                                                 u"如果您是班主任，请先登陆，然后再做相应的工作。"_s}));
    QCOMPARE(ui::studentNameBox(c.w)->text(), u"李四"_s);
    QCOMPARE(ui::evaluationBox(c.w)->toPlainText(), u"也好"_s);
}

void TestConductWindow::shot()
{
    // Screenshots are taken with the program's font set for the duration of this test.
    ProgramFontScope font;
    School s;
    s.school.addEvaluationColumn(u"初中"_s, u"P05S051015"_s);
    s.school.setScore(u"初中"_s, s.li, u"P05S051015"_s, u"团结同学，热爱劳动，学习认真。"_s);
    QVERIFY(records::insertDocument(s.school.db(), u"1"_s, u"热爱祖国，关心集体。"_s, u"操行评定"_s).ok);
    s.school.closeDb();
    Conduct c(s, QDate(2005, 10, 15));
    c.evaluate();
    c.moveTo(1);
    // Pending events are processed before each grab so the captured window shows its current
    // state.
    QCoreApplication::processEvents();
    saveShot(c.w->grab().toImage(), u"conduct_window"_s);
    ui::openPhrasesButton(c.w)->click();
    QCoreApplication::processEvents();
    saveShot(c.w->grab().toImage(), u"conduct_window_phrases"_s);
    ui::createButton(c.w)->click();
    QCoreApplication::processEvents();
    saveShot(c.w->grab().toImage(), u"conduct_window_creation"_s);
    // The evaluation combo must be wide enough to show the whole name of the chosen evaluation.
    QVERIFY(ui::evaluationCombo(c.w)->width() > ui::evaluationCombo(c.w)->fontMetrics().horizontalAdvance(ui::evaluationCombo(c.w)->currentText()));
}

QTEST_MAIN(TestConductWindow)
#include "tst_conduct_window.moc"
