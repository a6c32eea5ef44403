// 任课教师录入成绩 driven through its controls: the cascade, the teacher's
// sign-in, opening an exam and creating one, on a school whose day is
// 15 October 2025 (初二年级组 is the cohort 2024).
#include "fixtures/sign_in_steps.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "school/exam_locks.h"
#include "kit/window_names.h"
#include "widgets/flex_grid.h"
#include "widgets/messages.h"
#include "score_entry/exam_creation.h"
#include "score_entry/score_entry_window.h"
#include "school/score_sheet.h"
#include "shell/sign_in_dialog.h"
#include "class_analysis/single_exam_window.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
using namespace Qt::StringLiterals;

namespace {

const QString kJunior = u"初中"_s;
const QString kGrade = u"初二年级组"_s;
const QString kClass = u"三班"_s;
const QString kMidTerm = u"Z25S语文250915"_s;   // 张三 88.5, 李四 0, 王五 none
const QString kQuiz = u"C一单元语文251001"_s;    // nobody
const QString kFinal = u"M24X数学250628"_s;     // 张三 120
const QDate kToday(2025, 10, 15);

// 初二年级组 三班 (王芳, 实验): 语文 李明 (l1), 数学 赵刚 (no password), 英语 (no teacher);
// 四班 (钱红): 语文 孙丽. Students of 三班 01 张三, 02 李四, 04 王五 (stored out of
// order), and 四班's 20240401.
struct School {
    TestSchool school;
    School()
    {
        school.addGradeGroup(kGrade);
        school.addClass(kGrade, kClass, u"王芳"_s, u"w1"_s, u"实验"_s);
        school.addClass(kGrade, u"四班"_s, u"钱红"_s, u"q1"_s);
        school.addTeaching(kGrade, kClass, u"语文"_s, u"李明"_s, u"l1"_s);
        school.addTeaching(kGrade, kClass, u"数学"_s, u"赵刚"_s);
        school.addTeaching(kGrade, kClass, u"英语"_s, QString(), u"e1"_s);
        school.addTeaching(kGrade, u"四班"_s, u"语文"_s, u"孙丽"_s, u"s1"_s);
        for (const QString &c : {kMidTerm, u"P25S251015"_s, kQuiz, kFinal})
            c.startsWith(u'P') ? school.addEvaluationColumn(kJunior, c) : school.addExamColumn(kJunior, c);
        const int wang = school.addStudent(kJunior, u"20240304"_s, u"王五"_s, {{u"性别"_s, u"男"_s}});
        const int zhang = school.addStudent(kJunior, u"20240301"_s, u"张三"_s, {{u"性别"_s, u"男"_s}});
        const int li = school.addStudent(kJunior, u"20240302"_s, u"李四"_s, {{u"性别"_s, u"女"_s}});
        const int other = school.addStudent(kJunior, u"20240401"_s, u"孙八"_s);
        school.setScore(kJunior, zhang, kMidTerm, 88.5);
        school.setScore(kJunior, li, kMidTerm, 0);
        school.setScore(kJunior, zhang, kFinal, 120);
        school.setScore(kJunior, other, kMidTerm, 99);
        Q_UNUSED(wang);
        school.closeDb();
    }
};

WindowHarness::Options on(const QString &signedIn = QString())
{
    return {.signedIn = signedIn, .shown = false, .today = kToday};
}

ScoreEntryWindow *openWindow(WindowHarness &h)
{
    return h.open<ScoreEntryWindow>(kScoreEntryWindow);
}

void chooseSubject(ScoreEntryWindow *w, const QString &subject)
{
    choose(gradeGroupCombo(w), kGrade);
    choose(classCombo(w), kClass);
    choose(subjectCombo(w), subject);
}

// Opens the creation panel and asks for a new exam: kind 1 期中, 2 期末, 3 测验 (named quiz).
void createExam(ScoreEntryWindow *w, int kind, const QString &fullMark, const QString &quiz = QString())
{
    newExamButton(w)->click();
    QRadioButton *option = kind == 1 ? midTermOption(w) : kind == 2 ? finalOption(w) : quizOption(w);
    option->click();
    if (kind == 3)
        examNameBox(w)->setText(quiz);
    newFullMarkBox(w)->setText(fullMark);
    createExamButton(w)->click();
}

// A registry row: the class's full mark of an exam column.
void registerFullMark(TestSchool &school, const QString &grade, const QString &klass, const QString &column,
                      const QString &fullMark)
{
    QVERIFY(school.db().exec(uR"(INSERT INTO "初中考试结果" ("年级组","班级名","考试名","满分") VALUES (?,?,?,?))"_s,
                             {grade, klass, column, fullMark}));
}

// The creation panel opens with `offered` as the new exam's full mark; the exam of
// the kind option created with it is asked about with `question` and opens with it.
void createWithTheOfferedFullMark(WindowHarness &h, ScoreEntryWindow *w, QRadioButton *option,
                                  const QString &offered, const QString &question)
{
    QTest::mouseClick(newExamButton(w), Qt::LeftButton);
    QCOMPARE(newFullMarkBox(w)->text(), offered);
    QTest::mouseClick(option, Qt::LeftButton);
    h.responder.answer(true);
    QTest::mouseClick(createExamButton(w), Qt::LeftButton);
    QCOMPARE(h.responder.texts().value(0), question);
    QCOMPARE(fullMarkBox(w)->text(), offered);
}

} // namespace

class TestScoreEntryWindow : public QObject {
    Q_OBJECT
private slots:
    void opensFromMenuAndToolbar();
    void choosingASubjectListsStudentsAndExams();
    void openExam_data();
    void openExam();
    void signInFromAnotherWindowCountsAtOnce();
    void toggleSignsInAndOut();
    void toggleRefuses_data();
    void toggleRefuses();
    void createdExamComesLastAndOpens();
    void unsavedScoresAreSettledBeforeCreation_data();
    void unsavedScoresAreSettledBeforeCreation();
    void storedFullMarkOpensWithTheExam();
    void captionFollowsTheChoice();
    void sameExamIsRefused_data();
    void sameExamIsRefused();
    void existingExamRecordsTheClassFullMark();
    void classOfNoGradeGroupRecordsItsFullMark_data();
    void classOfNoGradeGroupRecordsItsFullMark();
    void newExamFullMarkStartsFromTheSubject();
    void newExamStartsFromTheRegisteredFullMark();
    void newExamPassesOverANewcomersExam_data();
    void newExamPassesOverANewcomersExam();
    void newcomersBringTheirExamsFullMark_data();
    void newcomersBringTheirExamsFullMark();
    void classWithoutStudentsShowsItsFullMark_data();
    void classWithoutStudentsShowsItsFullMark();
    void sameQuizNameInAnotherSubject();
    void refusedInputKeepsTheQuizName_data();
    void refusedInputKeepsTheQuizName();
    void failedCreationLeavesNothing();
    void creationNeedsTheSignInAtItsSave();
    void fullMarkBoxRestoresABadValue_data();
    void fullMarkBoxRestoresABadValue();
    void looksRight();
    void lockedExamRefusesChanges();
    void readsSavesAndCreationOpenNoFurtherConnection();
};

void TestScoreEntryWindow::opensFromMenuAndToolbar()
{
    School s;
    for (const QString &action : {u"luru"_s, u"录入成绩"_s}) {
        WindowHarness h(s.school, on());
        h.trigger(action);
        auto *w = h.openWindow<ScoreEntryWindow>(kScoreEntryWindow);
        QVERIFY(w);
        QCOMPARE(w->objectName(), u"任课教师录入成绩"_s);
        QCOMPARE(itemTexts(gradeGroupCombo(w)), QStringList{kGrade});
        QCOMPARE(gradeGroupCombo(w)->currentIndex(), -1);
        QCOMPARE(scoreGrid(w)->Rows(), 1);
        QCOMPARE(scoreGrid(w)->TextMatrix(0, school::kColScore), u" 学科成绩 "_s);
        QCOMPARE(scoreGrid(w)->ColWidth(school::kColId), 0);
        QCOMPARE(scoreGrid(w)->ColWidth(school::kColRowState), 0);
        QCOMPARE(signInButton(w)->text(), u"请任课教师 登陆(&K)"_s);
        QVERIFY(!entryFrame(w)->isEnabled());
        QVERIFY(newExamFrame(w)->isHidden());
        QCOMPARE(statusLabel(w)->text(), u"提示：请选择年级组、班级和学科，并且任课教师登陆后，才可录入成绩。"_s);
        QVERIFY(h.responder.shown().isEmpty());
    }
}

void TestScoreEntryWindow::choosingASubjectListsStudentsAndExams()
{
    School s;
    WindowHarness h(s.school, on());
    ScoreEntryWindow *w = openWindow(h);
    choose(gradeGroupCombo(w), kGrade);
    QCOMPARE(itemTexts(classCombo(w)), (QStringList{kClass, u"四班"_s}));
    choose(classCombo(w), kClass);
    QCOMPARE(itemTexts(subjectCombo(w)), (QStringList{u"语文"_s, u"数学"_s, u"英语"_s}));
    QCOMPARE(titleLabel(w)->text(), u"录入初二三班(实验)成绩 班主任:王芳"_s);
    QCOMPARE(gridCaption(w)->text(), titleLabel(w)->text());

    choose(subjectCombo(w), u"语文"_s);
    const Account teacher = w->toggle()->ownAccount();
    QCOMPARE(teacher.name, u"李明"_s);
    QCOMPARE(teacher.password, u"l1"_s);
    QVERIFY(!teacher.id.isEmpty());
    QCOMPARE(titleLabel(w)->text(), u"录入初二三班(实验)语文成绩 任课教师:李明"_s);
    // Every 语文 column of the section, in column order, with the subject in mid-terms.
    QCOMPARE(itemTexts(examCombo(w)), (QStringList{u"25-26(上)语文期中成绩"_s, u"一单元语文成绩"_s}));
    QCOMPARE(w->examList(), (QStringList{kMidTerm, kQuiz}));
    QCOMPARE(examCombo(w)->currentIndex(), -1);
    // The class in seat order, without scores; nobody of 四班.
    QCOMPARE(gridRows(scoreGrid(w), 0, 5), (QStringList{u"01|20240301|张三|男||"_s, u"02|20240302|李四|女||"_s,
                                                    u"03|20240304|王五|男||"_s}));
    QCOMPARE(w->scoreRows().size(), 3);
    QVERIFY(scoreGrid(w)->RowHeight(1) >= school::kFilledRowHeight);
    QCOMPARE(statusLabel(w)->text(), u"任课教师(李明)没有登陆，还不可以输入成绩。"_s);
    QVERIFY(!entryFrame(w)->isEnabled());
    QVERIFY(h.responder.shown().isEmpty());   // choosing a subject never says "no scores"
}

void TestScoreEntryWindow::openExam_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("exam");
    QTest::addColumn<QStringList>("scores");
    QTest::addColumn<QString>("fullMark");
    QTest::addColumn<bool>("notice");
    QTest::newRow("scores at most 100, one of 0")
        << u"语文"_s << u"25-26(上)语文期中成绩"_s << QStringList{u"88.5"_s, u"0"_s, QString()} << u"100"_s << false;
    QTest::newRow("nobody has a score") << u"语文"_s << u"一单元语文成绩"_s << QStringList{QString(), QString(), QString()}
                                        << u"100"_s << true;
    QTest::newRow("a score of 120") << u"数学"_s << u"24-25(下)数学期末成绩"_s
                                    << QStringList{u"120"_s, QString(), QString()} << u"150"_s << false;
}

void TestScoreEntryWindow::openExam()
{
    QFETCH(QString, subject);
    QFETCH(QString, exam);
    QFETCH(QStringList, scores);
    QFETCH(QString, fullMark);
    QFETCH(bool, notice);
    School s;
    WindowHarness h(s.school, on());
    ScoreEntryWindow *w = openWindow(h);
    chooseSubject(w, subject);
    choose(examCombo(w), exam);
    QCOMPARE(gridColumn(scoreGrid(w), school::kColScore), scores);
    QCOMPARE(gridColumn(scoreGrid(w), school::kColName), (QStringList{u"张三"_s, u"李四"_s, u"王五"_s}));
    QCOMPARE(scoreGrid(w)->TextMatrix(0, school::kColScore), subject + u"成绩"_s);
    QCOMPARE(scoreGrid(w)->ColWidth(school::kColId), 0);
    QCOMPARE(fullMarkBox(w)->text(), fullMark);
    QCOMPARE(examNameBox(w)->text(), exam);
    QCOMPARE(titleLabel(w)->text(), u"录入初二三班(实验)"_s + exam + u" 任课教师:"_s + w->toggle()->ownAccount().name);
    QCOMPARE(h.responder.texts(), notice ? QStringList{u"本次考试还没添写过任何人的成绩。"_s} : QStringList{});
    if (notice)
        QCOMPARE(h.responder.last().title, u"提示……"_s);
}

void TestScoreEntryWindow::signInFromAnotherWindowCountsAtOnce()
{
    School s;
    WindowHarness h(s.school, on(u"李明"_s));
    ScoreEntryWindow *w = openWindow(h);
    chooseSubject(w, u"语文"_s);
    QVERIFY(entryFrame(w)->isEnabled());
    QCOMPARE(signInButton(w)->text(), u"任课教师退出登陆(&K)"_s);
    QCOMPARE(statusLabel(w)->text(), u"任课教师(李明)已经登陆，可以输入成绩。"_s);
    // Another class leaves no subject chosen: nothing can be created for it.
    choose(classCombo(w), u"四班"_s);
    QVERIFY(!entryFrame(w)->isEnabled());
    // Another teacher's subject is signed out.
    choose(classCombo(w), kClass);
    choose(subjectCombo(w), u"数学"_s);
    QVERIFY(!entryFrame(w)->isEnabled());
    QCOMPARE(signInButton(w)->text(), u"请任课教师 登陆(&K)"_s);
}

void TestScoreEntryWindow::toggleSignsInAndOut()
{
    School s;
    WindowHarness h(s.school, on());
    ScoreEntryWindow *w = openWindow(h);
    chooseSubject(w, u"语文"_s);
    whenModal([](QWidget *modal) {
        auto *d = qobject_cast<SignInDialog *>(modal);
        QVERIFY(d);
        sign_in::passwordBox(d)->setText(u"l1"_s);
        sign_in::okButton(d)->click();
    });
    signInButton(w)->click();
    QCOMPARE(h.session().denglu, u"李明"_s);
    QVERIFY(entryFrame(w)->isEnabled());
    QCOMPARE(statusLabel(w)->text(), u"任课教师(李明)已经登陆，可以输入成绩。"_s);
    signInButton(w)->click();
    QCOMPARE(h.session().denglu, QString());
    QVERIFY(!entryFrame(w)->isEnabled());
    QCOMPARE(signInButton(w)->text(), u"请任课教师 登陆(&K)"_s);
    QCOMPARE(statusLabel(w)->text(), u"任课教师(李明)退出了登陆，不可以再输入成绩了。"_s);
}

void TestScoreEntryWindow::toggleRefuses_data()
{
    QTest::addColumn<QString>("subject");   // empty: only a grade group is chosen
    QTest::addColumn<QString>("message");
    QTest::newRow("no class") << QString() << u"请选择一个班级。"_s;
    QTest::newRow("no teacher") << u"英语"_s << u"本学科还没设定教师名,请教导处管理人员添加,之后才能进行输分。"_s;
    QTest::newRow("no password") << u"数学"_s
                                 << u"任课教师(赵刚)还没定密码,请与教导处管理人员联系,添加后,才能输分。"_s;
}

void TestScoreEntryWindow::toggleRefuses()
{
    QFETCH(QString, subject);
    QFETCH(QString, message);
    School s;
    WindowHarness h(s.school, on());
    ScoreEntryWindow *w = openWindow(h);
    if (subject.isEmpty())
        choose(gradeGroupCombo(w), kGrade);
    else
        chooseSubject(w, subject);
    signInButton(w)->click();
    QCOMPARE(h.responder.texts(), QStringList{message});
    QCOMPARE(h.responder.last().title, u"提示"_s);
    QCOMPARE(signInButton(w)->text(), u"请任课教师 登陆(&K)"_s);
}

void TestScoreEntryWindow::createdExamComesLastAndOpens()
{
    School s;
    WindowHarness h(s.school, on(u"李明"_s));
    ScoreEntryWindow *w = openWindow(h);
    chooseSubject(w, u"语文"_s);
    newExamButton(w)->click();
    QVERIFY(!newExamFrame(w)->isHidden());
    QVERIFY(!entryFrame(w)->isEnabled());
    QVERIFY(!choiceFrame(w)->isEnabled());
    finalOption(w)->click();
    QCOMPARE(examNameBox(w)->text(), u"25-26(下)语文期末成绩"_s);
    QCOMPARE(w->newExamDraft().column, u"M25X语文251015"_s);
    newFullMarkBox(w)->setText(u"120"_s);
    h.responder.answer(true);
    createExamButton(w)->click();

    QCOMPARE(h.responder.texts(), (QStringList{u"尊敬的李明老师,您要添加（25-26(下)语文期末成绩，满分120分）吗?"_s,
                                               u"本次考试还没添写过任何人的成绩。"_s}));
    QCOMPARE(h.responder.shown().first().title, u"提示……"_s);
    QCOMPARE(itemTexts(examCombo(w)),
             (QStringList{u"25-26(上)语文期中成绩"_s, u"一单元语文成绩"_s, u"25-26(下)语文期末成绩"_s}));
    QCOMPARE(examCombo(w)->currentIndex(), 2);
    QCOMPARE(w->examList().last(), u"M25X语文251015"_s);
    QCOMPARE(fullMarkBox(w)->text(), u"120"_s);
    QCOMPARE(gridColumn(scoreGrid(w), school::kColShownId), (QStringList{u"20240301"_s, u"20240302"_s, u"20240304"_s}));
    QCOMPARE(gridColumn(scoreGrid(w), school::kColScore), (QStringList{QString(), QString(), QString()}));
    QCOMPARE(scoreGrid(w)->TextMatrix(0, school::kColScore), u"语文成绩"_s);
    QCOMPARE(titleLabel(w)->text(), u"录入初二三班(实验)25-26(下)语文期末成绩 任课教师:李明"_s);
    QCOMPARE(gridCaption(w)->text(), titleLabel(w)->text());
    QVERIFY(newExamFrame(w)->isHidden());
    QVERIFY(entryFrame(w)->isEnabled());
    QVERIFY(choiceFrame(w)->isEnabled());
    QVERIFY(!createExamButton(w)->isEnabled());

    QCOMPARE(s.school.columns(kJunior).last(), u"M25X语文251015"_s);
    QCOMPARE(s.school.dump(u"初中考试结果"_s), QStringList{u"1|初二年级组|三班|王芳|M25X语文251015|李明|120"_s});
    // The typed full mark stays with the new exam when it is opened again.
    choose(examCombo(w), u"25-26(上)语文期中成绩"_s);
    QCOMPARE(fullMarkBox(w)->text(), u"100"_s);
    choose(examCombo(w), u"25-26(下)语文期末成绩"_s);
    QCOMPARE(fullMarkBox(w)->text(), u"120"_s);

    // Every class of the section finds it.
    choose(classCombo(w), u"四班"_s);
    choose(subjectCombo(w), u"语文"_s);
    QCOMPARE(itemTexts(examCombo(w)).last(), u"25-26(下)语文期末成绩"_s);
}

void TestScoreEntryWindow::unsavedScoresAreSettledBeforeCreation_data()
{
    QTest::addColumn<bool>("existing");   // the 期中 another grade group created, else a new 期末
    QTest::addColumn<int>("answer");   // to the question about the unsaved score
    QTest::addColumn<bool>("created");
    for (const bool existing : {false, true}) {
        const char *road = existing ? "existing mid-term: " : "new final: ";
        QTest::addRow("%scancel creates nothing", road) << existing << int(Answer::Cancel) << false;
        QTest::addRow("%syes saves into the open exam, then creates", road) << existing << int(Answer::Yes) << true;
        QTest::addRow("%sno drops the score, then creates", road) << existing << int(Answer::No) << true;
    }
}

// A score typed for the mid-term (full mark 100) and not saved, then a 期末 of 120
// asked for, or the 期中 that 初一 created: the question about the score is asked
// once, before anything is created, and its answer holds.
void TestScoreEntryWindow::unsavedScoresAreSettledBeforeCreation()
{
    QFETCH(bool, existing);
    QFETCH(int, answer);
    QFETCH(bool, created);
    School s;
    if (existing)
        QVERIFY(s.school.db().exec(uR"(INSERT INTO "初中考试结果" ("年级组","班级名","考试名","满分") VALUES (?,?,?,?))"_s,
                                   {u"初一年级组"_s, u"一班"_s, kMidTerm, u"100"_s}));
    const QStringList columns = s.school.columns(kJunior);
    s.school.closeDb();
    WindowHarness h(s.school, {.signedIn = u"李明"_s, .shown = true, .today = kToday});
    ScoreEntryWindow *w = openWindow(h);
    chooseSubject(w, u"语文"_s);
    choose(examCombo(w), u"25-26(上)语文期中成绩"_s);
    clickCell(scoreGrid(w), 1, school::kColScore);   // 张三, 88.5 stored
    typeKeys(cellEditorBox(w), u"95"_s);
    QTest::keyClick(cellEditorBox(w), Qt::Key_Return);
    QCOMPARE(w->sheet().rows()[0].state, u"1"_s);

    h.responder.clear();
    if (!existing)
        h.responder.answer(true);
    h.responder.answer(Answer(answer));
    createExam(w, existing ? 1 : 2, u"120"_s);
    const QString settle = u"录入的成绩还没有保存，要先保存吗?"_s;
    QStringList asked = h.responder.texts().filter(u"吗?"_s);
    if (!existing)
        QCOMPARE(asked.takeFirst(), u"尊敬的李明老师,您要添加（25-26(下)语文期末成绩，满分120分）吗?"_s);
    QCOMPARE(asked, QStringList{settle});
    const QVariant stored = s.school.value(u"SELECT \"%1\" FROM 初中 WHERE 姓名 = '张三'"_s.arg(kMidTerm));
    if (!created) {
        QCOMPARE(s.school.columns(kJunior), columns);
        QCOMPARE(s.school.count(uR"(select count(*) from "初中考试结果")"_s), existing ? 1 : 0);
        QCOMPARE(examCombo(w)->currentText(), u"25-26(上)语文期中成绩"_s);
        QCOMPARE(fullMarkBox(w)->text(), u"100"_s);   // the mid-term keeps its own full mark
        QCOMPARE(scoreGrid(w)->TextMatrix(1, school::kColScore), u"95"_s);
        QCOMPARE(w->sheet().rows()[0].state, u"1"_s);
        QCOMPARE(stored.toDouble(), 88.5);
        return;
    }
    const bool saved = answer == int(Answer::Yes);
    QCOMPARE(stored.toDouble(), saved ? 95.0 : 88.5);
    QCOMPARE(examCombo(w)->currentText(), existing ? u"25-26(上)语文期中成绩"_s : u"25-26(下)语文期末成绩"_s);
    QCOMPARE(fullMarkBox(w)->text(), u"120"_s);
    if (!existing) {
        QCOMPARE(s.school.columns(kJunior).last(), u"M25X语文251015"_s);
        // Nothing typed is left to ask about.
        h.responder.clear();
        choose(examCombo(w), u"25-26(上)语文期中成绩"_s);
        QCOMPARE(h.responder.texts().filter(settle), QStringList());
        QCOMPARE(fullMarkBox(w)->text(), u"100"_s);
    }
    QCOMPARE(scoreGrid(w)->TextMatrix(1, school::kColScore), saved ? u"95"_s : u"88.5"_s);
    QCOMPARE(w->sheet().rows()[0].state, QString());
}

// A full mark stored with the exam is the exam's full mark: the class's own
// registry row, else one of its grade group in the exam's year; the column is
// shared by every grade group of the section, so another grade group's row is
// none of its business, nor a row of last year's class of the same name. Without
// one the scores decide (100, or 150 above 100).
void TestScoreEntryWindow::storedFullMarkOpensWithTheExam()
{
    School s;
    // Oldest first: the newer rows of others must not win.
    QVERIFY(s.school.db().exec(
        uR"(INSERT INTO "初中考试结果" ("年级组","班级名","考试名","满分") VALUES (?,?,?,?),(?,?,?,?),(?,?,?,?),(?,?,?,?),(?,?,?,?),(?,?,?,?))"_s,
        {kGrade, kClass, kMidTerm, u"120"_s,              // 三班's own
         kGrade, u"四班"_s, kMidTerm, u"110"_s,           // another class of the grade group
         u"初一年级组"_s, kClass, kMidTerm, u"100"_s,     // 初一's 三班
         u"初一年级组"_s, u"四班"_s, kFinal, u"130"_s,     // its grade group's only row, in 24-25 初一
         kGrade, kClass, kFinal, u"100"_s,                // last year's 初二 三班 (初三 now)
         u"初一年级组"_s, u"一班"_s, kQuiz, u"120"_s}));   // 初一's only
    s.school.closeDb();
    WindowHarness h(s.school, on(u"李明"_s));
    ScoreEntryWindow *w = openWindow(h);
    chooseSubject(w, u"语文"_s);
    choose(examCombo(w), u"25-26(上)语文期中成绩"_s);
    QCOMPARE(fullMarkBox(w)->text(), u"120"_s);
    choose(examCombo(w), u"一单元语文成绩"_s);
    QCOMPARE(fullMarkBox(w)->text(), u"100"_s);
    choose(subjectCombo(w), u"数学"_s);
    choose(examCombo(w), u"24-25(下)数学期末成绩"_s);   // 120 scored: the rule would give 150
    QCOMPARE(fullMarkBox(w)->text(), u"130"_s);
}

// The caption over the grid names the class, subject, exam and teacher chosen last.
void TestScoreEntryWindow::captionFollowsTheChoice()
{
    School s;
    WindowHarness h(s.school, on());
    ScoreEntryWindow *w = openWindow(h);
    chooseSubject(w, u"语文"_s);
    QCOMPARE(gridCaption(w)->text(), u"录入初二三班(实验)语文成绩 任课教师:李明"_s);
    choose(examCombo(w), u"25-26(上)语文期中成绩"_s);
    QCOMPARE(gridCaption(w)->text(), u"录入初二三班(实验)25-26(上)语文期中成绩 任课教师:李明"_s);
    choose(subjectCombo(w), u"数学"_s);
    QCOMPARE(gridCaption(w)->text(), u"录入初二三班(实验)数学成绩 任课教师:赵刚"_s);
    QCOMPARE(titleLabel(w)->text(), gridCaption(w)->text());
    choose(gradeGroupCombo(w), kGrade);
    QCOMPARE(gridCaption(w)->text(), u"显示学生成绩"_s);
}

void TestScoreEntryWindow::sameExamIsRefused_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("quiz");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a second mid-term of the half-year") << 1 << QString() << u"25-26(上)语文期中成绩"_s;
    QTest::newRow("the same quiz on another day") << 3 << u"一单元"_s << u"一单元语文测验"_s;
}

void TestScoreEntryWindow::sameExamIsRefused()
{
    QFETCH(int, kind);
    QFETCH(QString, quiz);
    QFETCH(QString, shown);
    School s;
    const QStringList columns = s.school.columns(kJunior);
    // The class has its full mark of the exam already.
    QVERIFY(s.school.db().exec(uR"(INSERT INTO "初中考试结果" ("年级组","班级名","考试名","满分") VALUES (?,?,?,?))"_s,
                               {kGrade, kClass, kind == 1 ? kMidTerm : kQuiz, u"100"_s}));
    s.school.closeDb();
    WindowHarness h(s.school, on(u"李明"_s));
    ScoreEntryWindow *w = openWindow(h);
    chooseSubject(w, u"语文"_s);
    createExam(w, kind, u"120"_s, quiz);
    QCOMPARE(h.responder.texts(),
             QStringList{u"尊敬的李明老师,您要添加的考试（%1）已经存在了,直接输入成绩即可。"_s.arg(shown)});
    QCOMPARE(examNameBox(w)->text(), QString());
    QCOMPARE(newFullMarkBox(w)->text(), QString());
    QVERIFY(!createExamButton(w)->isEnabled());
    QVERIFY(!newExamFrame(w)->isHidden());
    QCOMPARE(s.school.columns(kJunior), columns);
    QCOMPARE(s.school.count(uR"(select count(*) from "初中考试结果")"_s), 1);
}

// 初一 一班 created the mid-term with 100; 初二 三班 asks for it with 120: no second
// column, the class's own row with 120, and the exam open at 120. A full mark
// changed later goes into that row at the save, never below a score of the class.
void TestScoreEntryWindow::existingExamRecordsTheClassFullMark()
{
    School s;
    const QStringList columns = s.school.columns(kJunior);
    QVERIFY(s.school.db().exec(uR"(INSERT INTO "初中考试结果" ("年级组","班级名","考试名","满分") VALUES (?,?,?,?))"_s,
                               {u"初一年级组"_s, u"一班"_s, kMidTerm, u"100"_s}));
    s.school.closeDb();
    WindowHarness h(s.school, {.signedIn = u"李明"_s, .shown = true, .today = kToday});
    ScoreEntryWindow *w = openWindow(h);
    chooseSubject(w, u"语文"_s);
    createExam(w, 1, u"120"_s);
    QCOMPARE(h.responder.texts(),
             QStringList{u"尊敬的李明老师,您要添加的考试（25-26(上)语文期中成绩）已经存在了，已记下本班的满分120分，"
                         u"直接输入成绩即可。"_s});
    QCOMPARE(s.school.columns(kJunior), columns);
    QCOMPARE(s.school.dump(u"初中考试结果"_s), (QStringList{u"1|初一年级组|一班|<null>|Z25S语文250915|<null>|100"_s,
                                                          u"2|初二年级组|三班|王芳|Z25S语文250915|李明|120"_s}));
    QVERIFY(newExamFrame(w)->isHidden());
    QCOMPARE(examCombo(w)->currentText(), u"25-26(上)语文期中成绩"_s);
    QCOMPARE(fullMarkBox(w)->text(), u"120"_s);

    // 118 of a 120-point paper is taken.
    clickCell(scoreGrid(w), 2, school::kColScore);   // 李四, 0 stored
    typeKeys(cellEditorBox(w), u"118"_s);
    QTest::keyClick(cellEditorBox(w), Qt::Key_Return);
    QCOMPARE(scoreGrid(w)->TextMatrix(2, school::kColScore), u"118"_s);

    // A full mark below it is refused, naming the student.
    h.responder.clear();
    fullMarkBox(w)->setText(u"110"_s);
    emit fullMarkBox(w)->editingFinished();
    QCOMPARE(h.responder.texts(), QStringList{u"满分110分比李四的成绩118分还少，满分没有改。"_s});
    QCOMPARE(fullMarkBox(w)->text(), u"120"_s);

    // Another is stored as the class's at the save, and read again.
    fullMarkBox(w)->setText(u"125"_s);
    emit fullMarkBox(w)->editingFinished();
    h.responder.clear();
    saveButton(w)->click();
    QCOMPARE(h.responder.texts(), QStringList{u"已经保存了1个学生的成绩。\r本班这次考试的满分125分已记下。"_s});
    QCOMPARE(s.school.value(uR"(SELECT "满分" FROM "初中考试结果" WHERE "ID" = 2)"_s).toString(), u"125"_s);
    QCOMPARE(s.school.count(uR"(select count(*) from "初中考试结果")"_s), 2);
    s.school.closeDb();
    choose(examCombo(w), u"一单元语文成绩"_s);
    choose(examCombo(w), u"25-26(上)语文期中成绩"_s);
    QCOMPARE(fullMarkBox(w)->text(), u"125"_s);

    // An unsaved change of the full mark is asked about like unsaved scores.
    fullMarkBox(w)->setText(u"130"_s);
    emit fullMarkBox(w)->editingFinished();
    h.responder.clear();
    h.responder.answer(Answer::No);
    choose(examCombo(w), u"一单元语文成绩"_s);
    QCOMPARE(h.responder.texts().value(0), u"改过的满分还没有保存，要先保存吗?"_s);
    QCOMPARE(s.school.value(uR"(SELECT "满分" FROM "初中考试结果" WHERE "ID" = 2)"_s).toString(), u"125"_s);
}

void TestScoreEntryWindow::classOfNoGradeGroupRecordsItsFullMark_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("shown");   // as score entry lists it
    QTest::addColumn<bool>("byCreation");   // else by the full-mark box and the save
    const QString august = u"Z25S语文250825"_s;   // named for 25-26, when the class had no grade group
    const QString quiz = u"C一单元语文241015"_s;   // last year's 一单元
    QTest::newRow("August mid-term, asked for again") << august << u"25-26(上)语文期中成绩"_s << true;
    QTest::newRow("August mid-term, full mark saved") << august << u"25-26(上)语文期中成绩"_s << false;
    QTest::newRow("quiz name used again, asked for again") << quiz << u"一单元语文成绩"_s << true;
    QTest::newRow("quiz name used again, full mark saved") << quiz << u"一单元语文成绩"_s << false;
}

// This year's 初一 一班 (cohort 2025) writes a 120-point paper into a column that
// last year's 初一 created with 100: its own full mark is recorded and every
// window reads it, never the 100 of the class that is 初二 一班 now.
void TestScoreEntryWindow::classOfNoGradeGroupRecordsItsFullMark()
{
    QFETCH(QString, column);
    QFETCH(QString, shown);
    QFETCH(bool, byCreation);
    const QString grade = u"初一年级组"_s;
    TestSchool school;
    school.addGradeGroup(grade);
    school.addClass(grade, u"一班"_s, u"周平"_s, u"z1"_s, u"新"_s);
    school.addTeaching(grade, u"一班"_s, u"语文"_s, u"吴静"_s, u"j1"_s);
    school.addExamColumn(kJunior, column);
    school.addStudent(kJunior, u"20250101"_s, u"甲"_s);
    school.addStudent(kJunior, u"20250102"_s, u"乙"_s);
    QVERIFY(school.db().exec(uR"(INSERT INTO "初中考试结果" ("年级组","班级名","考试名","满分") VALUES (?,?,?,?))"_s,
                             {grade, u"一班"_s, column, u"100"_s}));
    school.closeDb();
    WindowHarness h(school, {.signedIn = u"吴静"_s, .shown = true, .today = kToday});
    auto *w = openWindow(h);
    choose(control<QComboBox>(w, "Combo1"), grade);
    choose(control<QComboBox>(w, "Combo2"), u"一班"_s);
    choose(control<QComboBox>(w, "Combo3"), u"语文"_s);
    QComboBox *exams = control<QComboBox>(w, "Combo5");
    if (byCreation) {
        createExam(w, column.startsWith(u'C') ? 3 : 1, u"120"_s, u"一单元"_s);
        const QString asked = column.startsWith(u'C') ? u"一单元语文测验"_s : shown;
        QCOMPARE(h.responder.texts().value(0),
                 u"尊敬的吴静老师,您要添加的考试（%1）已经存在了，已记下本班的满分120分，直接输入成绩即可。"_s.arg(asked));
        QCOMPARE(exams->currentText(), shown);
    } else {
        choose(exams, shown);
        QCOMPARE(fullMarkBox(w)->text(), u"100"_s);   // the rule: no row of its own yet
        fullMarkBox(w)->setFocus();
        fullMarkBox(w)->selectAll();
        typeKeys(fullMarkBox(w), u"120"_s);
        QTest::keyClick(fullMarkBox(w), Qt::Key_Tab);
    }
    QCOMPARE(fullMarkBox(w)->text(), u"120"_s);
    auto *grid = control<FlexGrid>(w, "Grid1");
    clickCell(grid, 1, school::kColScore);
    typeKeys(control<QLineEdit>(w, "Text1"), u"118"_s);
    QTest::keyClick(control<QLineEdit>(w, "Text1"), Qt::Key_Return);
    h.responder.clear();
    control<QPushButton>(w, "Command8")->click();
    QCOMPARE(h.responder.texts(), QStringList{byCreation ? u"已经保存了1个学生的成绩。"_s
                                                         : u"已经保存了1个学生的成绩。\r本班这次考试的满分120分已记下。"_s});
    QCOMPARE(school.dump(u"初中考试结果"_s).last(), u"2|2025级|一班|周平|%1|吴静|120"_s.arg(column));

    // 单科成绩分析 reads it for the class.
    auto *analysis = h.open<SingleExamWindow>(kSingleExamWindow);
    choose(single_exam::gradeGroupCombo(analysis), grade);
    choose(single_exam::classCombo(analysis), u"一班"_s);
    choose(single_exam::subjectCombo(analysis), u"语文"_s);
    QComboBox *analysed = single_exam::examCombo(analysis);
    QCOMPARE(analysed->count(), 1);
    analysed->setCurrentIndex(0);
    emit analysed->activated(0);
    QCOMPARE(single_exam::fullMarkBox(analysis)->text(), u"120"_s);
}

// The new exam's full mark starts from the subject's usual one (the 100/150 rule
// on the class's newest exam of the subject with scores) whenever the subject or
// its teacher changed since it was typed; for the same subject it keeps the text.
void TestScoreEntryWindow::newExamFullMarkStartsFromTheSubject()
{
    School s;
    // 李四 wrote the 数学 final with 张三: the class's exam.
    QVERIFY(s.school.db().exec(uR"(UPDATE "初中" SET "%1" = 95 WHERE "学籍号" = '20240302')"_s.arg(kFinal)));
    s.school.closeDb();
    WindowHarness h(s.school, on(u"李明"_s));
    ScoreEntryWindow *w = openWindow(h);
    chooseSubject(w, u"语文"_s);
    w->newExamClicked();
    QCOMPARE(newFullMarkBox(w)->text(), u"100"_s);
    newFullMarkBox(w)->selectAll();
    QTest::keyClicks(newFullMarkBox(w), u"120"_s);
    w->cancelNewExamClicked();
    w->newExamClicked();
    QCOMPARE(newFullMarkBox(w)->text(), u"120"_s);
    w->cancelNewExamClicked();

    choose(subjectCombo(w), u"数学"_s);   // 赵刚's; 张三 has 120 in its final
    w->newExamClicked();
    QCOMPARE(newFullMarkBox(w)->text(), u"150"_s);
    w->cancelNewExamClicked();
    choose(subjectCombo(w), u"语文"_s);
    w->newExamClicked();
    QCOMPARE(newFullMarkBox(w)->text(), u"100"_s);
}

// 张三's 120 in last year's 数学 final was out of the 120 the class registered in
// 初一: the next exam starts from 120, not from the 150 the scores would give.
void TestScoreEntryWindow::newExamStartsFromTheRegisteredFullMark()
{
    School s;
    registerFullMark(s.school, u"初一年级组"_s, kClass, kFinal, u"120"_s);
    s.school.closeDb();
    WindowHarness h(s.school, {.signedIn = u"赵刚"_s, .shown = true, .today = kToday});
    ScoreEntryWindow *w = openWindow(h);
    chooseSubject(w, u"数学"_s);
    createWithTheOfferedFullMark(h, w, midTermOption(w), u"120"_s,
                                 u"尊敬的赵刚老师,您要添加（25-26(上)数学期中成绩，满分120分）吗?"_s);
    QCOMPARE(s.school.dump(u"初中考试结果"_s).last(), u"2|初二年级组|三班|王芳|Z25S数学251015|赵刚|120"_s);
}

void TestScoreEntryWindow::newExamPassesOverANewcomersExam_data()
{
    QTest::addColumn<bool>("registered");   // his former class registered its full mark
    QTest::newRow("no registry row") << false;
    QTest::newRow("registered by his former class") << true;
}

// 赵六 came to 三班 from 四班 with the 120 of 四班's 月考, which nobody else of
// 三班 wrote: the next 语文 exam starts from the 100 of the mid-term the class
// wrote, not from that quiz.
void TestScoreEntryWindow::newExamPassesOverANewcomersExam()
{
    QFETCH(bool, registered);
    School s;
    const QString quiz = u"C月考语文251010"_s;
    s.school.addExamColumn(kJunior, quiz);
    const int newcomer = s.school.addStudent(kJunior, u"20240305"_s, u"赵六"_s);
    s.school.setScore(kJunior, newcomer, quiz, 120);
    if (registered)
        registerFullMark(s.school, kGrade, u"四班"_s, quiz, u"120"_s);
    s.school.closeDb();
    WindowHarness h(s.school, {.signedIn = u"李明"_s, .shown = true, .today = kToday});
    ScoreEntryWindow *w = openWindow(h);
    chooseSubject(w, u"语文"_s);
    createWithTheOfferedFullMark(h, w, finalOption(w), u"100"_s,
                                 u"尊敬的李明老师,您要添加（25-26(下)语文期末成绩，满分100分）吗?"_s);
    QCOMPARE(s.school.dump(u"初中考试结果"_s).last().section(u'|', 4), u"M25X语文251015|李明|100"_s);
}

void TestScoreEntryWindow::newcomersBringTheirExamsFullMark_data()
{
    QTest::addColumn<bool>("registered");   // their former class registered its full mark
    QTest::addColumn<QString>("offered");
    QTest::newRow("registered by their former class") << true << u"120"_s;
    QTest::newRow("no registry row: the rule on their scores") << false << u"150"_s;
}

// 初一 一班 is two students who moved down from 初二 三班 with the 118 and 96 of
// the 月考 三班 set at 120: the class's next 数学 exam starts from that 120.
void TestScoreEntryWindow::newcomersBringTheirExamsFullMark()
{
    QFETCH(bool, registered);
    QFETCH(QString, offered);
    School s;
    const QString grade = u"初一年级组"_s;
    const QString quiz = u"C月考数学251010"_s;
    s.school.addGradeGroup(grade);
    s.school.addClass(grade, u"一班"_s, u"周红"_s, u"z1"_s);
    s.school.addTeaching(grade, u"一班"_s, u"数学"_s, u"赵刚"_s);
    s.school.addExamColumn(kJunior, quiz);
    s.school.setScore(kJunior, s.school.addStudent(kJunior, u"20250101"_s, u"赵六"_s), quiz, 118);
    s.school.setScore(kJunior, s.school.addStudent(kJunior, u"20250102"_s, u"钱七"_s), quiz, 96);
    if (registered)
        registerFullMark(s.school, kGrade, kClass, quiz, u"120"_s);
    s.school.closeDb();
    WindowHarness h(s.school, {.signedIn = u"赵刚"_s, .shown = true, .today = kToday});
    ScoreEntryWindow *w = openWindow(h);
    choose(gradeGroupCombo(w), grade);
    choose(classCombo(w), u"一班"_s);
    choose(subjectCombo(w), u"数学"_s);
    QTest::mouseClick(newExamButton(w), Qt::LeftButton);
    QCOMPARE(newFullMarkBox(w)->text(), offered);
}

void TestScoreEntryWindow::classWithoutStudentsShowsItsFullMark_data()
{
    QTest::addColumn<bool>("created");
    QTest::newRow("registered exam opened") << false;
    QTest::newRow("exam created") << true;
}

// 五班 has no student yet: the full-mark box shows the 150 the class registered
// for the mid-term, and the 120 of an exam created for it.
void TestScoreEntryWindow::classWithoutStudentsShowsItsFullMark()
{
    QFETCH(bool, created);
    School s;
    s.school.addClass(kGrade, u"五班"_s, u"周红"_s, u"z5"_s);
    s.school.addTeaching(kGrade, u"五班"_s, u"语文"_s, u"吴静"_s, u"wj"_s);
    registerFullMark(s.school, kGrade, u"五班"_s, kMidTerm, u"150"_s);
    s.school.closeDb();
    WindowHarness h(s.school, {.signedIn = u"吴静"_s, .shown = true, .today = kToday});
    ScoreEntryWindow *w = openWindow(h);
    choose(gradeGroupCombo(w), kGrade);
    choose(classCombo(w), u"五班"_s);
    choose(subjectCombo(w), u"语文"_s);
    QCOMPARE(scoreGrid(w)->Rows(), 1);
    if (created) {
        QTest::mouseClick(newExamButton(w), Qt::LeftButton);
        QTest::mouseClick(finalOption(w), Qt::LeftButton);
        newFullMarkBox(w)->selectAll();
        QTest::keyClicks(newFullMarkBox(w), u"120"_s);
        h.responder.answer(true);
        QTest::mouseClick(createExamButton(w), Qt::LeftButton);
        QCOMPARE(h.responder.texts(), QStringList{u"尊敬的吴静老师,您要添加（25-26(下)语文期末成绩，满分120分）吗?"_s});
        QCOMPARE(s.school.dump(u"初中考试结果"_s).last().section(u'|', 2), u"五班|周红|M25X语文251015|吴静|120"_s);
    } else {
        choose(examCombo(w), u"25-26(上)语文期中成绩"_s);
        QVERIFY(h.responder.shown().isEmpty());
    }
    QCOMPARE(fullMarkBox(w)->text(), created ? u"120"_s : u"150"_s);
}

void TestScoreEntryWindow::sameQuizNameInAnotherSubject()
{
    School s;
    WindowHarness h(s.school, on(u"赵刚"_s));
    ScoreEntryWindow *w = openWindow(h);
    chooseSubject(w, u"数学"_s);
    h.responder.answer(true);
    createExam(w, 3, u"100"_s, u"一单元"_s);
    QCOMPARE(h.responder.shown().first().text, u"尊敬的赵刚老师,您要添加（一单元数学测验，满分100分）吗?"_s);
    QCOMPARE(s.school.columns(kJunior).last(), u"C一单元数学251015"_s);
    QCOMPARE(examCombo(w)->currentText(), u"一单元数学成绩"_s);
}

void TestScoreEntryWindow::refusedInputKeepsTheQuizName_data()
{
    QTest::addColumn<QString>("quiz");
    QTest::addColumn<QString>("fullMark");
    QTest::addColumn<QString>("message");
    const QString name = u"请添写3个字以内的考试名称,否则无法创建。"_s;
    const QString mark = u"请输入本次考试满分成绩值。"_s;
    QTest::newRow("no quiz name") << QString() << u"100"_s << name;
    const QString chars = u"测验名称中不能有%1。测验名称里不能用大写字母S、X、Z、M、R"_s;
    QTest::newRow("quote") << u"一'单元"_s << u"100"_s << chars.arg(u"“'”"_s);
    QTest::newRow("bracket") << u"[一]"_s << u"100"_s << chars.arg(u"“[”、“]”"_s);
    QTest::newRow("dot") << u"1.1"_s << u"100"_s << chars.arg(u"“.”"_s);
    QTest::newRow("exclamation mark") << u"好!"_s << u"100"_s << chars.arg(u"“!”"_s);
    QTest::newRow("control character") << u"一\n单元"_s << u"100"_s << chars.arg(u"控制字符"_s);
    QTest::newRow("leading blank") << u" 一单元"_s << u"100"_s << chars.arg(u"开头的空格"_s);
    QTest::newRow("capital S") << u"单元S"_s << u"100"_s << chars.arg(u"“S”"_s);
    QTest::newRow("capital X") << u"X1"_s << u"100"_s << chars.arg(u"“X”"_s);
    QTest::newRow("no full mark") << u"二单元"_s << QString() << mark;
    QTest::newRow("full mark 0") << u"二单元"_s << u"0"_s << mark;
    QTest::newRow("negative full mark") << u"二单元"_s << u"-100"_s << mark;
    QTest::newRow("full mark above 1000") << u"二单元"_s << u"1001"_s << mark;
    QTest::newRow("full mark not a number") << u"二单元"_s << u"一百"_s << mark;
}

void TestScoreEntryWindow::refusedInputKeepsTheQuizName()
{
    QFETCH(QString, quiz);
    QFETCH(QString, fullMark);
    QFETCH(QString, message);
    School s;
    const QStringList columns = s.school.columns(kJunior);
    s.school.closeDb();
    WindowHarness h(s.school, on(u"李明"_s));
    ScoreEntryWindow *w = openWindow(h);
    chooseSubject(w, u"语文"_s);
    createExam(w, 3, fullMark, quiz);
    QCOMPARE(h.responder.texts().size(), 1);
    QVERIFY2(h.responder.texts().first().startsWith(message), qPrintable(h.responder.texts().first()));
    QCOMPARE(h.responder.last().title, u"提示"_s);
    QCOMPARE(examNameBox(w)->text(), quiz);
    QVERIFY(!newExamFrame(w)->isHidden());
    QCOMPARE(s.school.columns(kJunior), columns);
    QCOMPARE(s.school.count(uR"(select count(*) from "初中考试结果")"_s), 0);
}

void TestScoreEntryWindow::failedCreationLeavesNothing()
{
    // The registry refuses the row: it cannot be stored, so the column is not added.
    School s;
    QVERIFY(s.school.db().exec(
        uR"(CREATE TRIGGER "refuse" BEFORE INSERT ON "初中考试结果" BEGIN SELECT raise(abort, '不能写入'); END)"_s));
    const QStringList columns = s.school.columns(kJunior);
    s.school.closeDb();
    WindowHarness h(s.school, on(u"李明"_s));
    ScoreEntryWindow *w = openWindow(h);
    chooseSubject(w, u"语文"_s);
    h.responder.answer(true);
    createExam(w, 2, u"100"_s);
    QCOMPARE(h.responder.shown().size(), 2);
    QVERIFY2(h.responder.last().text.startsWith(u"考试没有创建："_s), qPrintable(h.responder.last().text));
    QCOMPARE(s.school.columns(kJunior), columns);
    QCOMPARE(itemTexts(examCombo(w)).size(), 2);
    QVERIFY(!newExamFrame(w)->isHidden());
}

// Another account signs in while the creation panel is open: nothing is created
// until the teacher signs in again with the toggle, which the panel leaves usable
// and whose sign-in keeps the panel's draft.
void TestScoreEntryWindow::creationNeedsTheSignInAtItsSave()
{
    School s;
    const QStringList columns = s.school.columns(kJunior);
    s.school.closeDb();
    WindowHarness h(s.school, {.signedIn = u"李明"_s, .shown = true, .today = kToday});
    ScoreEntryWindow *w = openWindow(h);
    chooseSubject(w, u"语文"_s);
    QTest::mouseClick(newExamButton(w), Qt::LeftButton);
    QTest::mouseClick(finalOption(w), Qt::LeftButton);
    QTest::mouseClick(newFullMarkBox(w), Qt::LeftButton);
    newFullMarkBox(w)->selectAll();
    typeKeys(newFullMarkBox(w), u"120"_s);
    QVERIFY(signInElsewhere(h.main, u"孙丽"_s, u"s1"_s));
    h.responder.clear();
    QTest::mouseClick(createExamButton(w), Qt::LeftButton);
    QCOMPARE(h.responder.texts(), QStringList{u"任课教师(李明)没有登陆，考试没有创建。请登陆后再创建。"_s});
    QCOMPARE(s.school.columns(kJunior), columns);
    QCOMPARE(itemTexts(examCombo(w)).size(), 2);

    QPushButton *toggle = control<QPushButton>(w, "Command2");
    QVERIFY(toggle->isEnabled());
    whenModal([](QWidget *modal) {
        auto *d = qobject_cast<SignInDialog *>(modal);
        QVERIFY(d);
        sign_in::passwordBox(d)->setText(u"l1"_s);
        sign_in::okButton(d)->click();
    });
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(h.session().denglu, u"李明"_s);
    QVERIFY(!newExamFrame(w)->isHidden());
    QVERIFY(!entryFrame(w)->isEnabled());
    QVERIFY(finalOption(w)->isChecked());
    QCOMPARE(newFullMarkBox(w)->text(), u"120"_s);
    h.responder.clear();
    h.responder.answer(true);
    QTest::mouseClick(createExamButton(w), Qt::LeftButton);
    QCOMPARE(h.responder.texts().value(0), u"尊敬的李明老师,您要添加（25-26(下)语文期末成绩，满分120分）吗?"_s);
    QCOMPARE(s.school.columns(kJunior).last(), u"M25X语文251015"_s);
    QVERIFY(newExamFrame(w)->isHidden());
    QVERIFY(entryFrame(w)->isEnabled());
}

void TestScoreEntryWindow::fullMarkBoxRestoresABadValue_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("120") << u"120"_s << u"120"_s;
    QTest::newRow("0") << u"0"_s << u"100"_s;
    QTest::newRow("1001") << u"1001"_s << u"100"_s;
    QTest::newRow("text") << u"满分"_s << u"100"_s;
    QTest::newRow("empty") << QString() << u"100"_s;
}

void TestScoreEntryWindow::fullMarkBoxRestoresABadValue()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    School s;
    WindowHarness h(s.school, on(u"李明"_s));
    ScoreEntryWindow *w = openWindow(h);
    chooseSubject(w, u"语文"_s);
    choose(examCombo(w), u"25-26(上)语文期中成绩"_s);
    fullMarkBox(w)->setText(typed);
    QTest::keyClick(fullMarkBox(w), Qt::Key_Return);
    QCOMPARE(fullMarkBox(w)->text(), kept);
}

void TestScoreEntryWindow::looksRight()
{
    School s;
    ProgramFontScope font;
    WindowHarness h(s.school, {.signedIn = u"李明"_s, .today = kToday, .realSize = true});
    ScoreEntryWindow *w = openWindow(h);
    chooseSubject(w, u"语文"_s);
    const auto check = [w](const QString &what) {
        QApplication::processEvents();
        // Every caption fits its control, and every text its cell.
        for (QPushButton *b : w->findChildren<QPushButton *>()) {
            if (b->isVisible())
                QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(what + b->text()));
        }
        for (QLabel *l : w->findChildren<QLabel *>()) {
            if (l->isVisible() && !l->wordWrap())
                QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(what + l->text()));
        }
        for (QComboBox *c : w->findChildren<QComboBox *>()) {
            if (c->isVisible())
                QVERIFY2(c->width() >= c->minimumSizeHint().width(), qPrintable(what + c->objectName()));
        }
        QVERIFY(scoreGrid(w)->height() > 100);
        const QFontMetrics fm(scoreGrid(w)->font());
        for (int r = 1; r < scoreGrid(w)->Rows(); ++r) {
            if (scoreGrid(w)->rowHeight(r) == 0)
                continue;   // hidden by 只显示未输分者
            QVERIFY(scoreGrid(w)->rowHeight(r) >= fm.height());
            for (int c = 0; c < school::kColId; ++c)
                QVERIFY2(fm.horizontalAdvance(scoreGrid(w)->TextMatrix(r, c)) < scoreGrid(w)->columnWidth(c),
                         qPrintable(what + scoreGrid(w)->TextMatrix(r, c)));
        }
    };
    check(u"no exam open: "_s);
    saveShot(h.main.grab().toImage(), u"score_entry_no_exam"_s);
    choose(examCombo(w), u"25-26(上)语文期中成绩"_s);
    check(u"exam open: "_s);
    saveShot(h.main.grab().toImage(), u"score_entry"_s);
    // The creation panel takes the entry frame's place: the grid and the buttons
    // stay where they are.
    const QRect gridPlace = scoreGrid(w)->geometry();
    const QRect savePlace = saveButton(w)->geometry();
    newExamButton(w)->click();
    quizOption(w)->click();
    check(u"creation panel: "_s);
    QCOMPARE(scoreGrid(w)->geometry(), gridPlace);
    QCOMPARE(saveButton(w)->geometry(), savePlace);
    saveShot(h.main.grab().toImage(), u"score_entry_creation"_s);
    cancelExamButton(w)->click();
    QApplication::processEvents();
    QCOMPARE(scoreGrid(w)->geometry(), gridPlace);

    // Each input mode in use, and the statistics panel.
    seatBox(w)->setText(u"0"_s);
    check(u"separate entry: "_s);
    saveShot(h.main.grab().toImage(), u"score_entry_separate"_s);
    mixedBox(w)->setText(u"2/7"_s);
    check(u"mixed entry: "_s);
    saveShot(h.main.grab().toImage(), u"score_entry_mixed"_s);
    mixedBox(w)->clear();
    showUnscoredOption(w)->click();
    QVERIFY(!showAllOption(w)->isChecked());
    clickCell(scoreGrid(w), 3, school::kColScore);
    QVERIFY(cellEditorBox(w)->isVisible());
    QCOMPARE(cellEditorBox(w)->geometry().size(), scoreGrid(w)->cellRect(3, school::kColScore).size());
    check(u"grid entry: "_s);
    saveShot(h.main.grab().toImage(), u"score_entry_grid"_s);
    showAllOption(w)->click();
    statisticsButton(w)->click();
    QVERIFY(statisticsPanel(w)->isVisible());
    check(u"statistics: "_s);
    QVERIFY(statisticsLabel(w)->height() >= statisticsLabel(w)->sizeHint().height());
    QVERIFY(statisticsPanel(w)->geometry().intersects(scoreGrid(w)->geometry()));
    saveShot(h.main.grab().toImage(), u"score_entry_statistics"_s);
}

QTEST_MAIN(TestScoreEntryWindow)
// An exam the administrator locked opens read-only, for its own teacher too; a
// lock set while an exam is open refuses the save. The stored scores stay.
void TestScoreEntryWindow::lockedExamRefusesChanges()
{
    School s;
    QVERIFY(school::saveExamLocks(s.school.db(), {{kJunior, kMidTerm}}));
    const QStringList stored = s.school.dump(kJunior);
    s.school.closeDb();
    WindowHarness h(s.school, on(u"李明"_s));
    ScoreEntryWindow *w = openWindow(h);
    chooseSubject(w, u"语文"_s);
    QVERIFY(saveButton(w)->isEnabled());
    choose(examCombo(w), examCombo(w)->itemText(int(w->examList().indexOf(kMidTerm))));
    QCOMPARE(h.responder.texts(), QStringList{u"本次考试已经被管理员锁定，成绩不能再修改。"_s});
    QCOMPARE(gridColumn(scoreGrid(w), school::kColScore), (QStringList{u"88.5"_s, u"0"_s, QString()}));
    QVERIFY(!saveButton(w)->isEnabled());
    QVERIFY(!scoreBox(w)->isEnabled() && !mixedBox(w)->isEnabled());
    clickCell(scoreGrid(w), 3, school::kColScore);
    QVERIFY(!cellEditorBox(w)->isVisible());

    choose(examCombo(w), examCombo(w)->itemText(int(w->examList().indexOf(kQuiz))));
    QVERIFY(saveButton(w)->isEnabled());
    typeKeys(mixedBox(w), u"01/77"_s);
    h.responder.answer(true);   // "(张三)得分(77)对吗?"
    QTest::keyClick(mixedBox(w), Qt::Key_Return);
    QCOMPARE(w->scoreRows()[0].state, u"1"_s);
    {
        db::Connection c(s.school.dbPath());
        QVERIFY(school::saveExamLocks(c, {{kJunior, kMidTerm}, {kJunior, kQuiz}}));
    }
    h.responder.clear();
    saveButton(w)->click();
    QCOMPARE(h.responder.texts(), QStringList{u"成绩没有保存：本次考试已经被管理员锁定，成绩不能再修改。\r录入的成绩还在表中，没有写入任何成绩。"_s});
    QCOMPARE(w->scoreRows()[0].state, u"1"_s);
    QCOMPARE(s.school.dump(kJunior), stored);
}

// Once the subject is chosen, the exam's sheet, the save and a new exam column
// all run on the window's one connection, which sees the new column at once.
void TestScoreEntryWindow::readsSavesAndCreationOpenNoFurtherConnection()
{
    School s;
    WindowHarness h(s.school, on(u"李明"_s));
    ScoreEntryWindow *w = openWindow(h);
    chooseSubject(w, u"语文"_s);
    const int before = connectionMark(s.school.dbPath());

    choose(examCombo(w), u"25-26(上)语文期中成绩"_s);
    typeKeys(mixedBox(w), u"04/66"_s);
    h.responder.answer(true);   // "(王五)得分(66)对吗?"
    QTest::keyClick(mixedBox(w), Qt::Key_Return);
    saveButton(w)->click();
    h.responder.answer(true);   // the new exam
    createExam(w, 2, u"120"_s);
    choose(examCombo(w), u"25-26(上)语文期中成绩"_s);

    QCOMPARE(connectionMark(s.school.dbPath()), before + 1);
    QCOMPARE(gridColumn(scoreGrid(w), school::kColScore), (QStringList{u"88.5"_s, u"0"_s, u"66"_s}));
    QCOMPARE(w->examList().last(), u"M25X语文251015"_s);
}

#include "tst_score_entry_window.moc"
