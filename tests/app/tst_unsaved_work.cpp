// Every window that holds work not saved asks before any road drops it: its
// close, another choice, another list, another database copy, leaving a panel.
// Each case makes the work, takes the road with 取消 as the answer, and finds
// the window's question asked and the work still held.
#include "fixtures/server_share.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "fixtures/controls/maintenance.h"
#include "fixtures/controls/organisation.h"
#include "fixtures/controls/register.h"
#include "kit/window_names.h"
#include "maintenance/data_maintenance_window.h"
#include "organisation/grade_group_window.h"
#include "organisation/new_student_window.h"
#include "organisation/subject_setup_window.h"
#include "register/register_window.h"
#include "score_entry/score_entry_window.h"
#include "widgets/messages.h"

#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

#include <optional>

using namespace tessaly;
using namespace tessaly::test;
using namespace Qt::StringLiterals;

namespace {

// Grade group that queuedTransfer, tickedSubject and enteredScore each add to their own school and
// then choose in their windows.
const QString kGrade = u"初二年级组"_s;
const QString kWang = u"王老师"_s;   // head teacher of 三班

// A window with unsaved work on a school of its own.
struct Probe {
    // Each Probe owns a fresh school: setups that need classes, students or exams add them and
    // call closeDb before the harness is built on it.
    TestSchool school;
    // Set only by tickedExam, which needs a second school published as a server copy; the other
    // setups leave both empty.
    std::optional<TestSchool> serverSchool;
    std::optional<ServerShare> server;
    // Optional so the harness is built only after the school is filled; every setup emplaces it,
    // and open() and everyRoadAsks dereference it unchecked.
    std::optional<WindowHarness> h;
    QWidget *w = nullptr;
    QString window;

    // Yields null when w is not a W.
    template <class W>
    W *window_() const { return qobject_cast<W *>(w); }
    // Checked after the road is taken: answering 取消 must leave the window with this name open.
    bool open() const { return h->isOpen(window); }
};

template <class W>
void openWindow(Probe &p, QStringView name)
{
    // The name is stored before opening so open() asks about this window even if the open fails.
    p.window = name.toString();
    p.w = p.h->open<W>(name);
    // A failure here returns only from openWindow; the caller carries on, which is why
    // everyRoadAsks checks currentTestFailed after makeWork.
    QVERIFY(p.w);
}

// 系统数据安全维护 on a server with one exam, the administrator signed in, the
// exam ticked and not stored.
void tickedExam(Probe &p)
{
    p.serverSchool.emplace();
    p.serverSchool->addExamColumn(u"初中"_s, u"Z04S语文041015"_s);
    p.server.emplace();
    // The path returned by publish becomes the session's openpath, so the maintenance window lists
    // the server copy's single exam.
    const QString path = p.server->publish(*p.serverSchool);
    p.h.emplace(p.school, WindowHarness::Options{.signedIn = WindowHarness::kAdmin});
    p.h->session().openpath = path;
    openWindow<DataMaintenanceWindow>(p, kDataMaintenanceWindow);
    QListWidget *exams = data_maintenance::examList(p.w);
    // Exactly one exam, so item 0 is the one ticked below and read back by examStillTicked.
    QCOMPARE(exams->count(), 1);
    exams->item(0)->setCheckState(Qt::Checked);
}

bool examStillTicked(Probe &p)
{
    return data_maintenance::examList(p.w)->item(0)->checkState() == Qt::Checked;
}

// 新生分班 with a typed list of two, 张三 typed into its first row.
void typedList(Probe &p)
{
    p.h.emplace(p.school);
    openWindow<NewStudentWindow>(p, kNewStudentWindow);
    new_students::manualEntryButton(p.w)->click();
    new_students::studentCountBox(p.w)->setText(u"2"_s);
    new_students::subjectsBox(p.w)->setText(u"语文"_s);
    new_students::confirmManualButton(p.w)->click();
    // The name typed at grid row 1 is expected in table row 0 by typedListKept.
    clickCell(new_students::studentGrid(p.w), 1, organisation::kColName);
    typeKeys(new_students::cellEditorBox(p.w), u"张三"_s);
}

bool typedListKept(Probe &p)
{
    const auto *w = p.window_<NewStudentWindow>();
    // Kept means the same two-row list with 张三 first, and neither the import nor the manual-entry
    // frame shown again.
    return w->sheet().table().rows.size() == 2 && w->sheet().table().rows[0].name == u"张三"_s
           && new_students::importFrame(p.w)->isHidden() && new_students::manualFrame(p.w)->isHidden();
}

// 学籍管理 of 三班 with 十三班's 钱七 queued for the transfer.
void queuedTransfer(Probe &p)
{
    p.school.addGradeGroup(kGrade);
    p.school.addClass(kGrade, u"三班"_s, kWang, u"t123"_s);
    p.school.addClass(kGrade, u"十三班"_s, u"李老师"_s, u"l456"_s);
    p.school.addStudent(u"初中"_s, u"20040301"_s, u"张三"_s);
    p.school.addStudent(u"初中"_s, u"20041301"_s, u"钱七"_s);
    p.school.closeDb();
    // Signed in as 三班's head teacher on a fixed day.
    p.h.emplace(p.school, WindowHarness::Options{.signedIn = kWang, .today = QDate(2005, 10, 15)});
    openWindow<RegisterWindow>(p, kRegisterWindow);
    auto *w = p.window_<RegisterWindow>();
    choose(gradeGroupCombo(w), kGrade);
    choose(classCombo(w), u"三班"_s);
    transferButton(w)->click();
    choose(sourceClassCombo(w), u"十三班"_s);
    sourceStudentList(w)->setCurrentRow(0);
    // Queueing a student asks a question; a yes is scripted first so the student joins the queue
    // and the count below is 1.
    p.h->responder.answer(true);
    queueStudentButton(w)->click();
    QCOMPARE(transferQueueList(w)->count(), 1);
}

bool transferStillQueued(Probe &p)
{
    auto *w = p.window_<RegisterWindow>();
    // The class check catches the road that picks 十三班 after leaving the transfer: 取消 must keep 三班
    // chosen.
    return transferQueueList(w)->count() == 1 && w->chosenClass().name == u"三班"_s;
}

// 学科设置 of 一班 with 数学 ticked and not saved.
void tickedSubject(Probe &p)
{
    p.school.addGradeGroup(kGrade);
    p.school.addClass(kGrade, u"一班"_s);
    p.school.addClass(kGrade, u"二班"_s);
    // 一班 already teaches 语文, so after ticking 数学 the saved-looking list is 语文 then 数学; 二班 is the
    // class the other-class road picks.
    p.school.addTeaching(kGrade, u"一班"_s, u"语文"_s, u"赵老师"_s, u"a1"_s);
    p.school.closeDb();
    p.h.emplace(p.school, WindowHarness::Options{.signedIn = WindowHarness::kAdmin});
    openWindow<SubjectSetupWindow>(p, kSubjectSetupWindow);
    choose(subject_setup::gradeGroupCombo(p.w), kGrade);
    choose(subject_setup::classCombo(p.w), u"一班"_s);
    tick(subject_setup::subjectList(p.w), u"数学"_s);
}

bool subjectStillTicked(Probe &p)
{
    return ticked(subject_setup::subjectList(p.w)) == QStringList({u"语文"_s, u"数学"_s})
           && subject_setup::classCombo(p.w)->currentText() == u"一班"_s;
}

// 年级组设置 with the first grade group's tick turned over.
void turnedTick(Probe &p)
{
    p.h.emplace(p.school, WindowHarness::Options{.signedIn = WindowHarness::kAdmin});
    openWindow<GradeGroupWindow>(p, kGradeGroupWindow);
    QListWidgetItem *item = grade_group::gradeGroupList(p.w)->item(0);
    // Flips the first group's tick whatever it was, so it is a change from either state; this road
    // has no kept check.
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// 任课教师录入成绩 of 三班's 语文 mid-term, seat 01's 80 entered and not saved.
void enteredScore(Probe &p)
{
    const QString mid = u"Z25S语文250915"_s;
    p.school.addGradeGroup(kGrade);
    p.school.addClass(kGrade, u"三班"_s, kWang, u"t123"_s);
    p.school.addTeaching(kGrade, u"三班"_s, u"语文"_s, u"李明"_s, u"l1"_s);
    p.school.addExamColumn(u"初中"_s, mid);
    p.school.addExamColumn(u"初中"_s, u"C一单元语文251001"_s);
    p.school.addStudent(u"初中"_s, u"20240301"_s, u"张三"_s);
    p.school.closeDb();
    // Signed in as the teacher given 三班's 语文 above.
    p.h.emplace(p.school, WindowHarness::Options{.signedIn = u"李明"_s, .today = QDate(2025, 10, 15)});
    openWindow<ScoreEntryWindow>(p, kScoreEntryWindow);
    auto *w = p.window_<ScoreEntryWindow>();
    choose(gradeGroupCombo(w), kGrade);
    choose(classCombo(w), u"三班"_s);
    choose(subjectCombo(w), u"语文"_s);
    choose(examCombo(w), u"25-26(上)语文期中成绩"_s);
    mixedBox(w)->setFocus();
    typeKeys(mixedBox(w), u"01/80"_s);
    // Return on the entry box asks a question; the scripted yes lets the score 80 go into the
    // sheet as unsaved work.
    p.h->responder.answer(true);
    QTest::keyClick(mixedBox(w), Qt::Key_Return);
    QVERIFY(w->sheet().hasUnsaved());
}

bool scoreKept(Probe &p)
{
    auto *w = p.window_<ScoreEntryWindow>();
    return w->sheet().hasUnsaved() && examCombo(w)->currentText() == u"25-26(上)语文期中成绩"_s;
}

// One test row: its name tags the row, makeWork builds the unsaved state, take performs the road,
// question is the expected start of the first question, and kept, when not null, checks the work
// survived.
struct Road {
    const char *name;
    void (*makeWork)(Probe &);
    void (*take)(Probe &);
    QString question;   // the question starts so
    bool (*kept)(Probe &);
};

// The frame's close box.
void closeWindow(Probe &p)
{
    // The widget sits inside an MDI frame; closing the frame is what the close box does, and
    // processEvents lets the close handling and its question run.
    auto *frame = qobject_cast<QMdiSubWindow *>(p.w->parentWidget());
    QVERIFY(frame);
    frame->close();
    QCoreApplication::processEvents();
}

// Row indices passed to everyRoadAsks are positions in this array.
const Road kRoads[] = {
    {"系统数据安全维护: close", tickedExam, closeWindow, u"考试锁定的修改还没有保存，要先保存吗?"_s, examStillTicked},
    {"系统数据安全维护: 取消", tickedExam, [](Probe &p) { data_maintenance::closeButton(p.w)->click(); },
     u"考试锁定的修改还没有保存，要先保存吗?"_s, examStillTicked},
    {"系统数据安全维护: another copy put in use", tickedExam,
     [](Probe &p) {
         data_maintenance::backUpButton(p.w)->click();   // a copy to use, chosen
         QListWidget *files = data_maintenance::backupList(p.w);
         // The chosen backup must differ from the file in use, or using it would switch nothing.
         QVERIFY(files->currentItem() && files->currentItem()->text() != u"data.mdb"_s);
         data_maintenance::useBackupButton(p.w)->click();
     },
     u"考试锁定的修改还没有保存，要先保存吗?"_s, examStillTicked},
    {"新生分班: close", typedList, closeWindow, u"新生名单/分班结果还没有保存，要先保存吗?"_s, typedListKept},
    {"新生分班: another list imported", typedList, [](Probe &p) { new_students::importButton(p.w)->click(); },
     u"新生名单/分班结果还没有保存，要先保存吗?"_s, typedListKept},
    {"新生分班: another list typed", typedList, [](Probe &p) { new_students::manualEntryButton(p.w)->click(); },
     u"新生名单/分班结果还没有保存，要先保存吗?"_s, typedListKept},
    {"学籍管理 transfer: close", queuedTransfer, closeWindow, u"转入初二年级组三班的1名学生还没有保存，要先保存转入吗?"_s,
     transferStillQueued},
    {"学籍管理 transfer: 退出转班", queuedTransfer,
     [](Probe &p) { closeTransferButton(p.window_<RegisterWindow>())->click(); },
     u"转入初二年级组三班的1名学生还没有保存，要先保存转入吗?"_s, transferStillQueued},
    {"学籍管理 transfer: 退出转班 and another class", queuedTransfer,
     [](Probe &p) {
         auto *w = p.window_<RegisterWindow>();
         closeTransferButton(w)->click();
         choose(classCombo(w), u"十三班"_s);
     },
     u"转入初二年级组三班的1名学生还没有保存，要先保存转入吗?"_s, transferStillQueued},
    {"学科设置: close", tickedSubject, closeWindow, u"请问?是否将初二年级组一班的任课教师保存为现在的设置？"_s,
     subjectStillTicked},
    {"学科设置: another class", tickedSubject,
     [](Probe &p) { choose(subject_setup::classCombo(p.w), u"二班"_s); },
     u"请问?是否将初二年级组一班的任课教师保存为现在的设置？"_s, subjectStillTicked},
    {"年级组设置: close", turnedTick, closeWindow, u"请问?是否将年级组保存为现在设置的"_s, nullptr},
    {"任课教师录入成绩: close", enteredScore, closeWindow, u"录入的成绩还没有保存，要先保存吗?"_s, scoreKept},
    {"任课教师录入成绩: another exam", enteredScore,
     [](Probe &p) { choose(examCombo(p.window_<ScoreEntryWindow>()), u"一单元语文成绩"_s); },
     u"录入的成绩还没有保存，要先保存吗?"_s, scoreKept},
};

} // namespace

class TestUnsavedWork : public QObject {
    Q_OBJECT

private slots:
    void everyRoadAsks_data();
    void everyRoadAsks();
};

void TestUnsavedWork::everyRoadAsks_data()
{
    // Each road becomes one data row carrying its index.
    QTest::addColumn<int>("road");
    for (int i = 0; i < int(std::size(kRoads)); ++i)
        QTest::newRow(kRoads[i].name) << i;
}

void TestUnsavedWork::everyRoadAsks()
{
    QFETCH(int, road);
    const Road &r = kRoads[road];
    Probe p;
    r.makeWork(p);
    // Helpers' QVERIFY and QCOMPARE return only from the helper, so a failed setup is caught here
    // before its probe is used.
    if (QTest::currentTestFailed())
        return;
    ScriptedResponder &responder = p.h->responder;
    // Clears the answers and messages left by setup (tickedExam, queuedTransfer and enteredScore
    // script yes answers), so only the road's own questions count and the first one gets Cancel.
    responder.clear();
    responder.answer(Answer::Cancel);
    r.take(p);
    if (QTest::currentTestFailed())
        return;
    QList<ScriptedResponder::Shown> questions;
    // Plain messages shown along the road are skipped; only questions are counted.
    for (const ScriptedResponder::Shown &shown : responder.shown()) {
        if (shown.isQuestion)
            questions << shown;
    }
    QVERIFY2(!questions.isEmpty(), "the road asked nothing");
    // Only the first question is checked, by prefix; the failure message shows its whole text.
    QVERIFY2(questions.first().text.startsWith(r.question), qPrintable(questions.first().text));
    QVERIFY(questions.first().hasCancel);
    // After Cancel the window must still be open, whatever road was taken.
    QVERIFY(p.open());
    // The 年级组设置 road has no kept check, so only the question and the open window are verified for
    // it.
    if (r.kept)
        QVERIFY(r.kept(p));
}

QTEST_MAIN(TestUnsavedWork)
#include "tst_unsaved_work.moc"
