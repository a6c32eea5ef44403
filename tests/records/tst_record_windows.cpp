// 学生行为纪录 and 日常工作记录: the record lists of a class, a student's list,
// adding, editing, cancelling, deleting, printing and the sign-in texts.
#include "fixtures/busy_timeout_scope.h"
#include "fixtures/server_share.h"
#include "fixtures/sign_in_steps.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_harness.h"
#include "fixtures/window_controls.h"
#include "kit/window_names.h"
#include "kit/window_steps.h"
#include "records/daily_record_window.h"
#include "records/development_record_window.h"
#include "records/head_teacher_documents.h"
#include "shell/print_page.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
namespace ui = tessaly::test::record_windows;
using namespace Qt::StringLiterals;

namespace {

const QString kJunior = u"初一年级组"_s;
const QString kPrimary = u"一年级组"_s;
const QDate kOct15(2005, 10, 15);   // cohort 2005 for 初一 and 一年级

// 初一年级组: 一班 (actual name 实验班) of 王老师 (111) with 张三, 张三丰, 李四 and
// 赵六; 二班 of 李老师 (222). 一年级组: 一班 of 赵老师 (333) with 王小. Both 一班
// have the class code <cohort>01.
struct School {
    TestSchool school;
    // The class code is the cohort year followed by "01", for example 2005 gives "200501". Both 一班
    // share it, so record kinds such as "W200501" do not tell the junior class from the primary
    // one.
    QString code;
    explicit School(int cohort = 2005) : code(QString::number(cohort) + u"01"_s)
    {
        school.addGradeGroup(kJunior);
        school.addGradeGroup(kPrimary);
        school.addClass(kJunior, u"一班"_s, u"王老师"_s, u"111"_s, u"实验班"_s);
        school.addClass(kJunior, u"二班"_s, u"李老师"_s, u"222"_s);
        school.addClass(kPrimary, u"一班"_s, u"赵老师"_s, u"333"_s);
        // Student numbers are the code, a "0" and the seat, so 张三 is 20050101 and 赵六 is 20050104.
        // 王小 also gets 20050101, under 小学.
        int seat = 1;
        for (const QString &name : {u"张三"_s, u"张三丰"_s, u"李四"_s, u"赵六"_s})
            school.addStudent(u"初中"_s, code + u"0%1"_s.arg(seat++), name);
        school.addStudent(u"小学"_s, code + u"01"_s, u"王小"_s);
        // The fixture closes its own connection after every write or read, so it holds none while
        // a window under test works on the file.
        school.closeDb();
    }
    qint64 add(const QString &kind, const QString &text, const QString &name)
    {
        // The new row's id is returned so tests can check that a window's chosen row is that
        // stored record.
        const qint64 id = records::insertDocument(school.db(), kind, text, name).id;
        school.closeDb();
        return id;
    }
    // Development records are stored under "W" plus the code and daily ones under "JL" plus the
    // code. Because both 一班 share the code, the tests below expect the windows to separate the
    // classes by the record name (初一… versus 一年…).
    qint64 development(const QString &text, const QString &name) { return add(u"W"_s + code, text, name); }
    qint64 daily(const QString &text, const QString &name) { return add(u"JL"_s + code, text, name); }
    // 类别|内容|其它 of the rows, in the order they were added.
    QStringList rows()
    {
        QStringList out;
        // Ordering by "ID" gives insertion order. Each row is joined as kind|content|name, for
        // example "W200501|主动值日|04-05(上)初一张三 02月10日".
        QSqlQuery q = school.db().query(uR"(select "类别","内容","其它" from "班主任" order by "ID")"_s);
        while (q.next())
            out << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString();
        school.closeDb();
        return out;
    }
};

// A user's click on the list's entry.
void clickEntry(QListWidget *list, int entry)
{
    // The click lands at the centre of the item's visual rectangle in the viewport, so selection
    // runs through the list's own mouse handling as a user's would.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(entry)).center());
}

template <class W>
struct Records {
    WindowHarness h;
    W *w = nullptr;
    // signedIn: a head teacher already signed in (in another window), so the class step shows it.
    Records(School &s, QDate today, const QString &signedIn = {}, QStringView name = kDevelopmentRecordWindow)
        : h(s.school, {.signedIn = signedIn, .today = today, .realSize = true})
    {
        // The harness fixes "today", which the windows use to build record names such as
        // "05-06(上)初一张三 10月15日".
        w = h.open<W>(name);
    }
    void chooseClass(const QString &grade, const QString &klass)
    {
        // The grade group is chosen first because choosing one refills the class combo and empties
        // the lists, as developmentLists shows.
        choose(ui::gradeGroupCombo(w), grade);
        choose(ui::classCombo(w), klass);
    }
    void click(int entry) { clickEntry(ui::recordList(w), entry); }
    QString text() const { return ui::recordBox(w)->toPlainText(); }
    // Changes the session's date after the window has opened, to imitate saving past midnight.
    void setDay(QDate day) { h.session().today = fixedToday(day); }
};

using Development = Records<DevelopmentRecordWindow>;

struct Daily : Records<DailyRecordWindow> {
    // The daily window needs its own object name, since the default is the development window's.
    Daily(School &s, QDate today, const QString &signedIn = {})
        : Records<DailyRecordWindow>(s, today, signedIn, kDailyRecordWindow)
    {
    }
};

// Adds a record (daily window) or edits the first one (development window) of
// 初一 一班 with `typed`, lets another account sign in, and checks that the text
// outlives it: closing cannot save it, and after signing in again it saves.
void typedRecordOutlivesSignIn(WindowHarness &h, RecordWindow *w, School &s, const QString &typed,
                               const QStringList &savedRows)
{
    choose(ui::gradeGroupCombo(w), kJunior);
    choose(ui::classCombo(w), u"一班"_s);
    // This queues the "yes" to the add or edit confirmation.
    h.responder.answer(true);
    // The daily window adds a record for the class. The development window edits entry 0 instead,
    // because adding there needs a single student chosen.
    if (qobject_cast<DailyRecordWindow *>(w)) {
        ui::addButton(w)->click();
    } else {
        clickEntry(ui::recordList(w), 0);
        ui::editButton(w)->click();
    }
    QVERIFY(w->editor()->inMode());
    ui::recordBox(w)->setPlainText(typed);
    // This snapshot is compared after the failed close to show that nothing was written.
    const QStringList stored = s.rows();

    // 李老师 signs in from the main window, so this window's head teacher, 王老师, is no longer signed
    // in. The typed text and the edit mode have to survive that.
    QVERIFY(signInElsewhere(h.main, u"李老师"_s, u"222"_s));
    QCOMPARE(ui::recordBox(w)->toPlainText(), typed);
    QCOMPARE(ui::signInButton(w)->text(), u"班主任登陆 修改(&K)"_s);
    QVERIFY(!ui::editorFrame(w)->isEnabled());
    // The toggle is the one way out of the selection area; the rest stays locked.
    QVERIFY(ui::signInButton(w)->isEnabled());
    for (QWidget *locked : {static_cast<QWidget *>(ui::gradeGroupCombo(w)), static_cast<QWidget *>(ui::classCombo(w)),
                            static_cast<QWidget *>(ui::recordList(w)), static_cast<QWidget *>(ui::closeButton(w)),
                            static_cast<QWidget *>(ui::printButton(w))})
        QVERIFY2(!locked->isEnabled(), qPrintable(locked->objectName()));

    // Yes to the closing question cannot save: the window stays with the text.
    h.responder.clear();
    // The first answer, Yes to "save first?", is followed by a notice that the teacher is not
    // signed in. No row is written and the window stays open.
    h.responder.answer(Answer::Yes);
    CloseWindow(w);
    QCOMPARE(h.responder.texts(), (QStringList{u"记录内容还没有保存，要先保存吗?"_s,
                                               u"班主任(王老师)没有登陆，修改没有保存。请登陆后再保存。"_s}));
    QVERIFY(h.isOpen(w->objectName()));
    QCOMPARE(s.rows(), stored);
    QCOMPARE(ui::recordBox(w)->toPlainText(), typed);
    QVERIFY(w->editor()->inMode());

    // Signed in again: the selection area is locked as before, and the record saves.
    QVERIFY(signInThrough(ui::signInButton(w), u"111"_s));
    QVERIFY(ui::editorFrame(w)->isEnabled());
    QVERIFY(!ui::choiceFrame(w)->isEnabled());
    // The combo itself stays enabled; only the disabled frame locks it. Re-enabling the frame is
    // therefore enough to unlock it, as the checks after the save show.
    QVERIFY(ui::gradeGroupCombo(w)->isEnabledTo(ui::choiceFrame(w)));
    QCOMPARE(ui::recordBox(w)->toPlainText(), typed);
    // In edit or add mode the update button saves; afterwards the editor is back to browsing and
    // the selection area is unlocked.
    ui::updateButton(w)->click();
    QCOMPARE(w->editor()->mode(), records::TwoModeEditor::Mode::Browsing);
    QCOMPARE(s.rows(), savedRows);
    QVERIFY(ui::choiceFrame(w)->isEnabled());
    QVERIFY(ui::closeButton(w)->isEnabled());
    QVERIFY(ui::classCombo(w)->isEnabled());
}

} // namespace

class TestRecordWindows : public QObject {
    Q_OBJECT

private slots:
    void menuItemsOpenThem_data();
    void menuItemsOpenThem();
    void dailyOnUnreachableDatabase();
    void developmentLists();
    void developmentAdd_data();
    void developmentAdd();
    void editCancelAndSave();
    void typedStudentNameIsNoChoice();
    void deleteReloadsTheShownList();
    void writeFailureKeepsTheText();
    void twoComputersEditOneRecord();
    void sameDaySavedElsewhereWhileTyping_data();
    void sameDaySavedElsewhereWhileTyping();
    void closingWhileEditingAsks();
    void signInElsewhereKeepsTheTypedRecord_data();
    void signInElsewhereKeepsTheTypedRecord();
    void dailyListsAndHeadTeachers();
    void dailyAddAndDelete();
    void dailyAddNeedsTheClassShown();
    void signInTexts();
    void printBeforeAnyChoice_data();
    void printBeforeAnyChoice();
    void printARecord();
    void printSaysWhatTheCombosShow();
    void shots();
};

void TestRecordWindows::menuItemsOpenThem_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::newRow("sixiang") << u"sixiang"_s << QString::fromUtf16(kDevelopmentRecordWindow) << u"学生健康发展记录"_s
                             << u"提示：\n　　请选择年级组、班级，并且班主任登陆后，才可进行编辑。"_s;
    QTest::newRow("richang") << u"richang"_s << QString::fromUtf16(kDailyRecordWindow) << u"班主任日常工作记录"_s
                             << u"提示：\n　　如果您是班主任，需要编辑或添加记录，请您首先选择年级组、班级。然后登陆，才可进行各种操作。"_s;
}

void TestRecordWindows::menuItemsOpenThem()
{
    QFETCH(QString, item);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    School s;
    WindowHarness h(s.school);
    // The item string is the menu entry's name, and each entry has to open its window under the
    // object name given in the data row.
    h.trigger(item);
    auto *w = h.openWindow<RecordWindow>(name);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), caption);
    // On opening, the record box shows a read-only hint, and editing stays disabled until a head
    // teacher signs in. No message box is shown.
    QCOMPARE(ui::recordBox(w)->toPlainText(), hint);
    QVERIFY(ui::recordBox(w)->isReadOnly());
    QVERIFY(!ui::editorFrame(w)->isEnabled());
    QCOMPARE(itemTexts(ui::gradeGroupCombo(w)), (QStringList{kJunior, kPrimary}));
    QCOMPARE(ui::signInButton(w)->text(), u"班主任登陆 修改(&K)"_s);
    QCOMPARE(ui::updateButton(w)->text(), u"更新(&U)"_s);
    QCOMPARE(ui::refreshButton(w)->text(), u"刷新(&R)"_s);
    QVERIFY(h.responder.shown().isEmpty());
}

void TestRecordWindows::dailyOnUnreachableDatabase()
{
    School s;
    ServerShare server;   // no database published: the share's folder cannot be reached
    WindowHarness h(s.school);
    // This points the session at a network path that the ServerShare does not publish, so
    // connecting fails.
    h.session().openpath = uR"(\\PC1\shuju$\data.mdb)"_s;
    QString modal;
    // Records the object name of the next modal dialog, so the test sees which dialog appeared
    // instead of a responder message.
    whenModal([&modal](QWidget *d) { modal = d ? d->objectName() : QString(); });
    auto *w = h.open<DailyRecordWindow>(kDailyRecordWindow);
    QVERIFY(w);
    QCOMPARE(modal, QString::fromUtf16(kConnectionFailureDialog));
    // After the failed connection, the grade group combo is left empty.
    QCOMPARE(ui::gradeGroupCombo(w)->count(), 0);
    QVERIFY(h.responder.shown().isEmpty());
}

void TestRecordWindows::developmentLists()
{
    School s;
    s.development(u"张三上课认真"_s, u"05-06(上)初一张三 10月10日"_s);
    s.development(u"张三丰乐于助人"_s, u"05-06(上)初一张三丰 10月10日"_s);
    // This row has the same kind, W200501, but a 一年 name; the junior list below leaves it out.
    s.development(u"王小爱读书"_s, u"05-06(上)一年王小 10月11日"_s);   // the primary class, same code
    s.development(u"李四进步大"_s, u"05-06(上)初一李四 10月12日"_s);
    Development d(s, kOct15);
    d.chooseClass(kJunior, u"一班"_s);
    // The first entry stands for the whole class, followed by the students in seat order.
    QCOMPARE(itemTexts(ui::personCombo(d.w)), (QStringList{u"全班所有记录"_s, u"张三"_s, u"张三丰"_s, u"李四"_s, u"赵六"_s}));
    QCOMPARE(ui::personCombo(d.w)->currentText(), u"全班所有记录"_s);
    QCOMPARE(itemTexts(ui::recordList(d.w)), (QStringList{u"05-06(上)初一张三 10月10日"_s, u"05-06(上)初一张三丰 10月10日"_s,
                                                 u"05-06(上)初一李四 10月12日"_s}));
    QCOMPARE(ui::listCaption(d.w)->text(), u"本班所有行为记录(3)条"_s);
    QCOMPARE(ui::recordTitle(d.w)->text(), u"初一年级组一班(实验班)记录  班主任:王老师"_s);
    QVERIFY(ui::recordList(d.w)->selectedItems().isEmpty());
    // The third entry is the fourth row of the class code.
    d.click(2);
    QCOMPARE(d.text(), u"李四进步大"_s);
    QCOMPARE(ui::recordTitle(d.w)->text(), u"05-06(上)初一李四 10月12日行为记录--王老师"_s);

    // Choosing 张三 lists only his record, not 张三丰's, even though "初一张三" is contained in "初一张三丰
    // 10月10日". Choosing a student also empties the shown text.
    choose(ui::personCombo(d.w), u"张三"_s);
    QCOMPARE(itemTexts(ui::recordList(d.w)), QStringList{u"05-06(上)初一张三 10月10日"_s});
    QCOMPARE(ui::listCaption(d.w)->text(), u"(张三)的行为记录(1)条"_s);
    QVERIFY(d.text().isEmpty());
    d.click(0);
    QCOMPARE(d.text(), u"张三上课认真"_s);
    choose(ui::personCombo(d.w), u"赵六"_s);
    // A student with no records gets an empty list, and the caption still names the student with a
    // count of 0.
    QCOMPARE(ui::recordList(d.w)->count(), 0);
    QCOMPARE(ui::listCaption(d.w)->text(), u"(赵六)的行为记录(0)条"_s);
    choose(ui::personCombo(d.w), u"全班所有记录"_s);
    QCOMPARE(ui::listCaption(d.w)->text(), u"本班所有行为记录(3)条"_s);

    // The primary class lists its own row only.
    d.chooseClass(kPrimary, u"一班"_s);
    QCOMPARE(itemTexts(ui::recordList(d.w)), QStringList{u"05-06(上)一年王小 10月11日"_s});
    QCOMPARE(ui::listCaption(d.w)->text(), u"本班所有行为记录(1)条"_s);
    d.click(0);
    QCOMPARE(d.text(), u"王小爱读书"_s);
    // A new grade group empties the student list, the records and the text.
    choose(ui::gradeGroupCombo(d.w), kJunior);
    QCOMPARE(ui::personCombo(d.w)->count(), 0);
    QCOMPARE(ui::recordList(d.w)->count(), 0);
    QVERIFY(d.text().isEmpty());
    QCOMPARE(ui::recordTitle(d.w)->text(), kJunior);
}

void TestRecordWindows::developmentAdd_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("name");       // the name of the record added on that day
    QTest::addColumn<QString>("nextName");   // of the one added the next day
    QTest::newRow("February: first half") << QDate(2005, 2, 10) << u"04-05(上)初一张三 02月10日"_s
                                          << u"04-05(上)初一张三 02月11日"_s;
    QTest::newRow("31 July: second half") << QDate(2005, 7, 31) << u"04-05(下)初一张三 07月31日"_s
                                          << u"05-06(上)初一张三 08月01日"_s;
    QTest::newRow("1 August: next school year") << QDate(2005, 8, 1) << u"05-06(上)初一张三 08月01日"_s
                                                << u"05-06(上)初一张三 08月02日"_s;
}

void TestRecordWindows::developmentAdd()
{
    QFETCH(QDate, day);
    QFETCH(QString, name);
    QFETCH(QString, nextName);
    // With cohort 2004 the class is still 初一 on 1 August 2005, so every expected name below says
    // 初一.
    School s(2004);   // 初一 until the end of August 2005
    Development d(s, day, u"王老师"_s);
    d.chooseClass(kJunior, u"一班"_s);
    QVERIFY(ui::editorFrame(d.w)->isEnabled());

    // The whole class is no student.
    ui::addButton(d.w)->click();
    QCOMPARE(d.h.responder.texts(), QStringList{u"只有选择一个学生个人名单，才能为其添加记录。"_s});
    QCOMPARE(d.h.responder.last().title, u"提示……"_s);
    QCOMPARE(d.w->editor()->mode(), records::TwoModeEditor::Mode::Browsing);

    choose(ui::personCombo(d.w), u"张三"_s);
    d.h.responder.clear();
    d.h.responder.answer(true);
    ui::addButton(d.w)->click();
    QCOMPARE(d.h.responder.texts(), QStringList{u"尊敬的(王老师),您确实要为(张三)同学新添加一个行为记录吗?"_s});
    QCOMPARE(d.h.responder.last().title, u"提示……"_s);
    QCOMPARE(ui::recordTitle(d.w)->text(), name + u"行为记录--王老师"_s);
    QVERIFY(!ui::choiceFrame(d.w)->isEnabled());
    QVERIFY(!ui::recordBox(d.w)->isReadOnly());
    QCOMPARE(ui::updateButton(d.w)->text(), u"保存(&U)"_s);
    // Saved after midnight: the name keeps the day of the click.
    d.setDay(day.addDays(1));
    ui::recordBox(d.w)->setPlainText(u"主动值日"_s);
    ui::updateButton(d.w)->click();
    QCOMPARE(s.rows(), QStringList{u"W200401|主动值日|"_s + name});
    QCOMPARE(itemTexts(ui::recordList(d.w)), QStringList{name});
    QCOMPARE(ui::recordList(d.w)->currentRow(), 0);
    QCOMPARE(ui::listCaption(d.w)->text(), u"(张三)的行为记录(1)条"_s);
    QCOMPARE(d.text(), u"主动值日"_s);
    QVERIFY(ui::recordBox(d.w)->isReadOnly());
    QVERIFY(ui::choiceFrame(d.w)->isEnabled());
    // After a save, the two buttons show the captions checked here, with 刷新 on the update button
    // and 更新 on the refresh button.
    QCOMPARE(ui::updateButton(d.w)->text(), u"刷新(&U)"_s);
    QCOMPARE(ui::refreshButton(d.w)->text(), u"更新(&R)"_s);

    // The next day a new record is added; a second one that day is refused.
    d.h.responder.answer(true);
    ui::addButton(d.w)->click();
    ui::recordBox(d.w)->setPlainText(u"帮助同学"_s);
    ui::updateButton(d.w)->click();
    QCOMPARE(itemTexts(ui::recordList(d.w)), (QStringList{name, nextName}));
    d.h.responder.clear();
    // A second add on the same day is refused. The existing record is chosen instead, and no row
    // is written.
    ui::addButton(d.w)->click();
    QCOMPARE(d.h.responder.texts(), QStringList{u"尊敬的(王老师),您要添加的（"_s + nextName
                                                 + u"）已存在了,直接选中进行“修改记录”即可。"_s});
    QCOMPARE(d.h.responder.last().title, u"提示……"_s);
    QCOMPARE(d.w->editor()->mode(), records::TwoModeEditor::Mode::Browsing);
    QCOMPARE(d.w->chosenRow()->displayName, nextName);
    QCOMPARE(s.rows().size(), 2);
}

void TestRecordWindows::editCancelAndSave()
{
    School s;
    const QString longText = u"一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯"_s;
    s.development(u"第一条"_s, u"05-06(上)初一张三 10月10日"_s);
    const qint64 second = s.development(longText, u"05-06(上)初一张三 10月11日"_s);
    Development d(s, kOct15, u"王老师"_s);
    d.chooseClass(kJunior, u"一班"_s);
    choose(ui::personCombo(d.w), u"张三"_s);

    // Nothing chosen: edit and delete say so.
    ui::editButton(d.w)->click();
    ui::deleteButton(d.w)->click();
    QCOMPARE(d.h.responder.texts(), (QStringList{u"没有选择要修改的记录，请从右侧选择记录内容。"_s,
                                                 u"没有选择要删除的记录，请从右侧选择记录内容。"_s}));

    d.click(1);
    d.h.responder.clear();
    d.h.responder.answer(true);
    ui::editButton(d.w)->click();
    // The quoted text is cut to its first 20 characters and followed by "...". Here the
    // 24-character text loses 子丑寅卯.
    QCOMPARE(d.h.responder.texts(), QStringList{u"确定要修改(一二三四五六七八九十甲乙丙丁戊己庚辛壬癸...)内容吗?"_s});
    QCOMPARE(ui::updateButton(d.w)->text(), u"保存(&B)"_s);
    QCOMPARE(ui::refreshButton(d.w)->text(), u"不改(&R)"_s);
    // An empty text is refused and the edit goes on.
    ui::recordBox(d.w)->clear();
    ui::updateButton(d.w)->click();
    QCOMPARE(d.h.responder.last().text, u"请填写新的行为记录后再保存"_s);
    QCOMPARE(d.w->editor()->mode(), records::TwoModeEditor::Mode::Editing);

    // Another computer deletes the first record meanwhile; cancelling shows the
    // edited record's stored text, not what now stands at its place.
    ui::recordBox(d.w)->setPlainText(u"改了又不要"_s);
    // Removing the first row moves the edited record up to list position 0. The cancel has to find
    // it by its id, not by where it used to stand.
    QVERIFY(s.school.db().exec(uR"(delete from "班主任" where "内容"='第一条')"_s));
    s.school.closeDb();
    // In Editing mode the refresh button cancels the edit. It reloads the list, shows the stored
    // text of the record by id, and makes the box read-only again.
    ui::refreshButton(d.w)->click();
    QCOMPARE(itemTexts(ui::recordList(d.w)), QStringList{u"05-06(上)初一张三 10月11日"_s});
    QCOMPARE(d.w->chosenRow()->id, second);
    QCOMPARE(d.text(), longText);
    QVERIFY(ui::recordBox(d.w)->isReadOnly());

    d.h.responder.answer(true);
    ui::editButton(d.w)->click();
    ui::recordBox(d.w)->setPlainText(u"改好了"_s);
    ui::updateButton(d.w)->click();
    QCOMPARE(s.rows(), QStringList{u"W200501|改好了|05-06(上)初一张三 10月11日"_s});
    QCOMPARE(d.text(), u"改好了"_s);
    QCOMPARE(d.w->chosenRow()->id, second);

    // Cancelling an add empties the text and lists the student's records.
    d.h.responder.answer(true);
    ui::addButton(d.w)->click();
    ui::recordBox(d.w)->setPlainText(u"不存了"_s);
    // Cancelling an add discards the typed text and lists the chosen student's records again;
    // nothing is stored.
    ui::refreshButton(d.w)->click();
    QVERIFY(d.text().isEmpty());
    QCOMPARE(ui::listCaption(d.w)->text(), u"(张三)的行为记录(1)条"_s);
    QCOMPARE(s.rows().size(), 1);
}

// A name typed over the student combo chooses no one: adding is refused, and
// the list reloaded after a save stays the chosen student's.
void TestRecordWindows::typedStudentNameIsNoChoice()
{
    School s;
    s.development(u"张三上课认真"_s, u"05-06(上)初一张三 10月10日"_s);
    Development d(s, kOct15, u"王老师"_s);
    d.chooseClass(kJunior, u"一班"_s);
    auto *students = d.w->findChild<QComboBox *>(u"Combo3"_s);
    auto *records = d.w->findChild<QListWidget *>(u"List1"_s);
    auto *caption = d.w->findChild<QLabel *>(u"lblLabels1"_s);
    auto *text = d.w->findChild<QPlainTextEdit *>(u"Text1"_s);
    QVERIFY(students && students->lineEdit() && records && caption && text);
    choose(students, u"张三"_s);
    // Typing "x" over the editable combo changes only its text; the chosen student is still 张三 for
    // the list reload checked below.
    students->lineEdit()->selectAll();
    QTest::keyClicks(students->lineEdit(), u"x"_s);
    QCOMPARE(students->currentText(), u"x"_s);

    d.h.responder.clear();
    d.h.responder.answer(true);
    // Adding is refused because "x" names no student in the list.
    d.w->findChild<QPushButton *>(u"CmdAdd"_s)->click();
    QCOMPARE(d.h.responder.texts(), QStringList{u"只有选择一个学生个人名单，才能为其添加记录。"_s});

    clickEntry(records, 0);
    d.h.responder.answer(true);
    d.w->findChild<QPushButton *>(u"Cmdedit"_s)->click();
    text->setPlainText(u"上课更认真"_s);
    d.w->findChild<QPushButton *>(u"cmdUpdate"_s)->click();
    QCOMPARE(s.rows(), QStringList{u"W200501|上课更认真|05-06(上)初一张三 10月10日"_s});
    // After the save, the list and its caption stay with 张三 rather than the typed "x".
    QCOMPARE(itemTexts(records), QStringList{u"05-06(上)初一张三 10月10日"_s});
    QCOMPARE(caption->text(), u"(张三)的行为记录(1)条"_s);
}

void TestRecordWindows::deleteReloadsTheShownList()
{
    School s;
    s.development(u"张三一"_s, u"05-06(上)初一张三 10月10日"_s);
    s.development(u"李四一"_s, u"05-06(上)初一李四 10月10日"_s);
    s.development(u"张三二"_s, u"05-06(上)初一张三 10月11日"_s);
    Development d(s, kOct15, u"王老师"_s);
    d.chooseClass(kJunior, u"一班"_s);
    // The whole class listed: the whole class again.
    d.click(1);
    d.h.responder.answer(true);
    ui::deleteButton(d.w)->click();
    QCOMPARE(d.h.responder.last().text, u"确实要删除(李四一...)内容吗?"_s);
    // The whole class was listed, so the whole class is listed again, and the shown text is
    // emptied.
    QCOMPARE(itemTexts(ui::recordList(d.w)), (QStringList{u"05-06(上)初一张三 10月10日"_s, u"05-06(上)初一张三 10月11日"_s}));
    QCOMPARE(ui::listCaption(d.w)->text(), u"本班所有行为记录(2)条"_s);
    QVERIFY(d.text().isEmpty());
    // One student listed: that student's list.
    choose(ui::personCombo(d.w), u"张三"_s);
    d.click(0);
    d.h.responder.answer(true);
    ui::deleteButton(d.w)->click();
    QCOMPARE(itemTexts(ui::recordList(d.w)), QStringList{u"05-06(上)初一张三 10月11日"_s});
    QCOMPARE(ui::listCaption(d.w)->text(), u"(张三)的行为记录(1)条"_s);
    QCOMPARE(ui::recordTitle(d.w)->text(), u"初一年级组一班(实验班)记录  班主任:王老师"_s);
    // Answered No: nothing deleted.
    d.click(0);
    // Answering No leaves the row in place; only 张三二 remains from the earlier deletes.
    d.h.responder.answer(false);
    ui::deleteButton(d.w)->click();
    QCOMPARE(s.rows(), QStringList{u"W200501|张三二|05-06(上)初一张三 10月11日"_s});
}

void TestRecordWindows::writeFailureKeepsTheText()
{
    const BusyTimeoutScope failFast(50);   // the lock is held throughout: fail fast
    School s;
    Development d(s, kOct15, u"王老师"_s);
    d.chooseClass(kJunior, u"一班"_s);
    choose(ui::personCombo(d.w), u"李四"_s);
    d.h.responder.answer(true);
    ui::addButton(d.w)->click();
    ui::recordBox(d.w)->setPlainText(u"写不进去的记录"_s);
    // On a second connection, "begin immediate" takes SQLite's write lock, so the window's save
    // fails after the short busy timeout set above.
    db::Connection other(s.school.dbPath());
    QVERIFY(other.exec(u"begin immediate"_s));
    ui::updateButton(d.w)->click();
    QVERIFY(other.exec(u"rollback"_s));
    QCOMPARE(d.h.responder.last().text, u"没有保存：数据库正被其他用户使用，暂时不能读写，请稍后再试。"_s);
    // The failed save keeps the editor in Adding with the typed text, so a second click can save
    // once the lock is released.
    QCOMPARE(d.w->editor()->mode(), records::TwoModeEditor::Mode::Adding);
    QCOMPARE(d.text(), u"写不进去的记录"_s);
    QVERIFY(s.rows().isEmpty());
    ui::updateButton(d.w)->click();
    // The name carries 10月15日, the harness's today, and 李四's name from the chosen student.
    QCOMPARE(s.rows(), QStringList{u"W200501|写不进去的记录|05-06(上)初一李四 10月15日"_s});
}

void TestRecordWindows::twoComputersEditOneRecord()
{
    School s;
    const qint64 id = s.development(u"第一条"_s, u"05-06(上)初一张三 10月10日"_s);
    Development d(s, kOct15, u"王老师"_s);
    d.chooseClass(kJunior, u"一班"_s);
    choose(ui::personCombo(d.w), u"张三"_s);
    d.click(0);
    d.h.responder.answer(true);
    ui::editButton(d.w)->click();
    // Another computer saves the same record while this one edits it.
    QVERIFY(s.school.db().exec(uR"(update "班主任" set "内容"='别处改过' where "ID"=?)"_s, {id}));
    s.school.closeDb();
    ui::recordBox(d.w)->setPlainText(u"我改的"_s);
    ui::updateButton(d.w)->click();
    QVERIFY2(d.h.responder.last().text.contains(u"这条内容(第一条...)在您读出之后已被其他电脑修改"_s),
             qPrintable(d.h.responder.last().text));
    QCOMPARE(s.rows(), QStringList{u"W200501|别处改过|05-06(上)初一张三 10月10日"_s});
    QCOMPARE(d.w->editor()->mode(), records::TwoModeEditor::Mode::Editing);
    QCOMPARE(d.text(), u"我改的"_s);
}

void TestRecordWindows::sameDaySavedElsewhereWhileTyping_data()
{
    QTest::addColumn<bool>("daily");
    QTest::addColumn<QString>("name");   // the day's record
    QTest::newRow("日常工作记录") << true << u"05-06(上)初一一班 10月15日"_s;
    QTest::newRow("学生行为纪录") << false << u"05-06(上)初一张三 10月15日"_s;
}

// 添加 found no record of the day; the teacher's other computer saves one
// before this one saves: the save is refused, the typed text stays.
void TestRecordWindows::sameDaySavedElsewhereWhileTyping()
{
    QFETCH(bool, daily);
    QFETCH(QString, name);
    School s;
    // Only one of the two window types is built for each data row; the optionals let both live in
    // this scope, behind common RecordWindow and harness pointers.
    std::optional<Daily> dailyWindow;
    std::optional<Development> developmentWindow;
    RecordWindow *w = nullptr;
    WindowHarness *h = nullptr;
    if (daily) {
        dailyWindow.emplace(s, kOct15, u"王老师"_s);
        dailyWindow->chooseClass(kJunior, u"一班"_s);
        w = dailyWindow->w;
        h = &dailyWindow->h;
    } else {
        developmentWindow.emplace(s, kOct15, u"王老师"_s);
        developmentWindow->chooseClass(kJunior, u"一班"_s);
        choose(ui::personCombo(developmentWindow->w), u"张三"_s);
        w = developmentWindow->w;
        h = &developmentWindow->h;
    }
    h->responder.answer(true);
    ui::addButton(w)->click();
    QCOMPARE(w->editor()->mode(), records::TwoModeEditor::Mode::Adding);
    ui::recordBox(w)->setPlainText(u"这台电脑上写的"_s);
    // The other computer's row has exactly the name this add will use and is written after the
    // add's duplicate check has passed.
    const qint64 theirs = daily ? s.daily(u"另一台电脑写的"_s, name) : s.development(u"另一台电脑写的"_s, name);

    h->responder.clear();
    ui::updateButton(w)->click();
    QCOMPARE(h->responder.texts(), QStringList{u"没有保存：（%1）在您读出之后已由其他电脑添加，为免重复，本次没有保存。"
                                                u"请记下您输入的内容，再选中它进行修改。"_s.arg(name)});
    QCOMPARE(w->editor()->mode(), records::TwoModeEditor::Mode::Adding);
    QCOMPARE(ui::recordBox(w)->toPlainText(), u"这台电脑上写的"_s);
    QCOMPARE(s.rows(), QStringList{(daily ? u"JL"_s : u"W"_s) + s.code + u"|另一台电脑写的|"_s + name});

    // Leaving the add lists the other computer's record.
    ui::refreshButton(w)->click();
    QCOMPARE(itemTexts(ui::recordList(w)), QStringList{name});
    QVERIFY(theirs > 0);
}

void TestRecordWindows::closingWhileEditingAsks()
{
    School s;
    s.development(u"第一条"_s, u"05-06(上)初一张三 10月10日"_s);
    Development d(s, kOct15, u"王老师"_s);
    d.chooseClass(kJunior, u"一班"_s);
    d.click(0);
    d.h.responder.answer(true);
    ui::editButton(d.w)->click();
    ui::recordBox(d.w)->setPlainText(u"第一条，补充"_s);
    // 关闭 is locked with the selection area; the frame's close box asks.
    QVERIFY(!ui::closeButton(d.w)->isEnabled());
    d.h.responder.clear();
    // Cancel on the save question keeps the window open with the text still in edit mode.
    d.h.responder.answer(Answer::Cancel);
    CloseWindow(d.w);
    QCOMPARE(d.h.responder.texts(), QStringList{u"记录内容还没有保存，要先保存吗?"_s});
    QVERIFY(d.h.responder.last().hasCancel);
    QVERIFY(d.h.isOpen(kDevelopmentRecordWindow));
    QCOMPARE(d.text(), u"第一条，补充"_s);
    QVERIFY(d.w->editor()->inMode());
    d.h.responder.answer(Answer::Yes);
    CloseWindow(d.w);
    // Closing completes through the event loop, so the test waits until the window is gone before
    // checking the saved row.
    QTRY_VERIFY(!d.h.isOpen(kDevelopmentRecordWindow));
    QCOMPARE(s.rows(), QStringList{u"W200501|第一条，补充|05-06(上)初一张三 10月10日"_s});
}

void TestRecordWindows::signInElsewhereKeepsTheTypedRecord_data()
{
    QTest::addColumn<bool>("daily");
    QTest::newRow("daily window, adding") << true;
    QTest::newRow("development window, editing") << false;
}

// Another account signing in while a record is typed: the text stays, no save
// runs without the head teacher, and after signing in again the record saves.
void TestRecordWindows::signInElsewhereKeepsTheTypedRecord()
{
    QFETCH(bool, daily);
    School s;
    const QString name = u"05-06(上)初一张三 10月10日"_s;
    // The development case needs an entry 0 to edit. The daily case expects this row to stay
    // beside the new JL row.
    s.development(u"第一条"_s, name);
    if (daily) {
        Daily d(s, kOct15, u"王老师"_s);
        typedRecordOutlivesSignIn(d.h, d.w, s, u"开班会，选班干部"_s,
                                  QStringList{u"W200501|第一条|"_s + name,
                                              u"JL200501|开班会，选班干部|05-06(上)初一一班 10月15日"_s});
    } else {
        Development d(s, kOct15, u"王老师"_s);
        typedRecordOutlivesSignIn(d.h, d.w, s, u"第一条，补充"_s, QStringList{u"W200501|第一条，补充|"_s + name});
    }
}

void TestRecordWindows::dailyListsAndHeadTeachers()
{
    School s;
    s.daily(u"开班会"_s, u"05-06(上)初一一班 10月10日"_s);
    s.daily(u"小学的班会"_s, u"05-06(上)一年一班 10月10日"_s);   // the primary class, same code
    Daily d(s, kOct15);
    choose(ui::gradeGroupCombo(d.w), kJunior);
    // In the daily window this combo lists the grade group's head teachers in the order their
    // classes were added.
    QCOMPARE(itemTexts(ui::personCombo(d.w)), (QStringList{u"王老师"_s, u"李老师"_s}));
    QCOMPARE(ui::recordTitle(d.w)->text(), kJunior);
    // Choosing a head teacher chooses the class.
    choose(ui::personCombo(d.w), u"王老师"_s);
    QCOMPARE(ui::classCombo(d.w)->currentText(), u"一班"_s);
    QCOMPARE(itemTexts(ui::recordList(d.w)), QStringList{u"05-06(上)初一一班 10月10日"_s});
    QCOMPARE(ui::recordTitle(d.w)->text(), u"初一年级组一班(实验班)  班主任:王老师"_s);
    QCOMPARE(d.text(), u"班主任(王老师)没有登陆\n　　还不可以进行工作记录编辑。"_s);
    QCOMPARE(ui::listCaption(d.w)->text(), u"原有工作记录:"_s);
    d.click(0);
    QCOMPARE(d.text(), u"开班会"_s);
    QCOMPARE(ui::recordTitle(d.w)->text(), u"05-06(上)初一一班 10月10日日记--王老师"_s);
    d.chooseClass(kPrimary, u"一班"_s);
    QCOMPARE(itemTexts(ui::recordList(d.w)), QStringList{u"05-06(上)一年一班 10月10日"_s});
    // Choosing the class also shows its head teacher in the teacher combo.
    QCOMPARE(ui::personCombo(d.w)->currentText(), u"赵老师"_s);
    // Nothing of the class's record stays across a change of grade group.
    d.click(0);
    QCOMPARE(d.text(), u"小学的班会"_s);
    choose(ui::gradeGroupCombo(d.w), kJunior);
    QCOMPARE(d.text(), QString());
    QCOMPARE(ui::recordList(d.w)->count(), 0);
}

void TestRecordWindows::dailyAddAndDelete()
{
    School s;
    // The primary class's row for the same day, under the same code, neither appears in the junior
    // list nor counts as a duplicate when 初一一班 adds.
    s.daily(u"小学的班会"_s, u"05-06(上)一年一班 10月15日"_s);   // the primary class, same code
    Daily d(s, kOct15, u"王老师"_s);
    d.chooseClass(kJunior, u"一班"_s);
    QCOMPARE(d.text(), u"班主任(王老师)已经登陆\n　　可以编写日常工作记录了。"_s);
    QCOMPARE(ui::recordList(d.w)->count(), 0);
    d.h.responder.answer(true);
    ui::addButton(d.w)->click();
    QCOMPARE(d.h.responder.texts(),
             QStringList{u"尊敬的王老师,您确实要新创建一个名称为（05-06(上)初一一班 10月15日）的日常工作记录吗?"_s});
    QCOMPARE(ui::recordTitle(d.w)->text(), u"05-06(上)初一一班 10月15日工作日记--王老师"_s);
    ui::updateButton(d.w)->click();
    QCOMPARE(d.h.responder.last().text, u"请填加新的工作记录后再保存"_s);
    ui::recordBox(d.w)->setPlainText(u"家访两名学生"_s);
    ui::updateButton(d.w)->click();
    QCOMPARE(itemTexts(ui::recordList(d.w)), QStringList{u"05-06(上)初一一班 10月15日"_s});
    QCOMPARE(ui::recordList(d.w)->currentRow(), 0);

    // The same day again: the duplicate notice, under the program's title.
    d.h.responder.clear();
    ui::addButton(d.w)->click();
    QCOMPARE(d.h.responder.texts(), QStringList{u"尊敬的王老师,您要添加的（05-06(上)初一一班 10月15日）已经存在了,"
                                                 u"直接选中它进行“修改记录”即可。"_s});
    // The duplicate notice carries kProgramTitle as its title, unlike the development window's
    // "提示……".
    QCOMPARE(d.h.responder.last().title, kProgramTitle);

    // Deleting the last record empties the list and the text; the primary
    // class's row of the same code stays unlisted.
    d.click(0);
    d.h.responder.answer(true);
    ui::deleteButton(d.w)->click();
    QCOMPARE(ui::recordList(d.w)->count(), 0);
    QVERIFY(d.text().isEmpty());
    QCOMPARE(ui::recordTitle(d.w)->text(), u"初一年级组一班(实验班)  班主任:王老师"_s);
    QCOMPARE(s.rows(), QStringList{u"JL200501|小学的班会|05-06(上)一年一班 10月15日"_s});

    // After a new grade group no class is shown: no add, nothing stored.
    choose(ui::gradeGroupCombo(d.w), kPrimary);
    // The teacher is still signed in, so editing stays enabled, but with no class shown the add is
    // refused.
    QVERIFY(ui::editorFrame(d.w)->isEnabled());
    d.h.responder.clear();
    d.h.responder.answer(true);
    ui::addButton(d.w)->click();
    QCOMPARE(d.h.responder.texts(), QStringList{u"请至少选择一个班级。"_s});
    QCOMPARE(d.w->editor()->mode(), records::TwoModeEditor::Mode::Browsing);
    QCOMPARE(s.rows().size(), 1);
}

// A text typed over the class combo is no class: adding is refused until a
// class is chosen again.
void TestRecordWindows::dailyAddNeedsTheClassShown()
{
    School s;
    Daily d(s, kOct15, u"王老师"_s);
    d.chooseClass(kJunior, u"一班"_s);
    auto *classes = d.w->findChild<QComboBox *>(u"Combo2"_s);
    auto *add = d.w->findChild<QPushButton *>(u"CmdAdd"_s);
    QVERIFY(classes && classes->lineEdit() && add);
    classes->lineEdit()->selectAll();
    // Typing over the editable class combo leaves it naming no class in the list, so the add is
    // refused as if none were chosen.
    QTest::keyClicks(classes->lineEdit(), u"x"_s);
    d.h.responder.clear();
    d.h.responder.answer(true);
    add->click();
    QCOMPARE(d.h.responder.texts(), QStringList{u"请至少选择一个班级。"_s});
    QCOMPARE(d.w->editor()->mode(), records::TwoModeEditor::Mode::Browsing);

    // Chosen again, the class takes a record under its own name.
    choose(classes, u"一班"_s);
    d.h.responder.clear();
    d.h.responder.answer(true);
    add->click();
    QCOMPARE(d.h.responder.texts(),
             QStringList{u"尊敬的王老师,您确实要新创建一个名称为（05-06(上)初一一班 10月15日）的日常工作记录吗?"_s});
}

void TestRecordWindows::signInTexts()
{
    School s;
    Daily d(s, kOct15);
    choose(ui::gradeGroupCombo(d.w), kJunior);
    ui::signInButton(d.w)->click();
    // Signing in needs a class or a head teacher chosen; a grade group alone is refused.
    QCOMPARE(d.h.responder.texts(), QStringList{u"请至少选择一个班级名或班主任名。"_s});
    d.chooseClass(kJunior, u"一班"_s);
    QVERIFY(signInThrough(ui::signInButton(d.w), u"111"_s));
    QCOMPARE(ui::signInButton(d.w)->text(), u"退出登陆 修改(&K)"_s);
    QVERIFY(ui::editorFrame(d.w)->isEnabled());
    QCOMPARE(d.text(), u"班主任(王老师)已经登陆\n　　可以进行本班日常工作记录编写了。"_s);
    // A second click signs out. The editor is locked again, and the session's denglu is emptied.
    ui::signInButton(d.w)->click();
    QCOMPARE(d.text(), u"班主任(王老师)退出了登陆\n　　不可以进行日常工作记录编写了。"_s);
    QVERIFY(!ui::editorFrame(d.w)->isEnabled());
    QVERIFY(d.h.session().denglu.isEmpty());

    // The development window: its own lines, and the chosen record let go.
    s.development(u"张三上课认真"_s, u"05-06(上)初一张三 10月10日"_s);
    // This creates a second harness with its own session, so the daily window's sign-out does not
    // carry over.
    Development v(s, kOct15);
    v.chooseClass(kJunior, u"一班"_s);
    QVERIFY(v.text().isEmpty());
    v.click(0);
    QVERIFY(signInThrough(ui::signInButton(v.w), u"111"_s));
    QCOMPARE(v.text(), u"班主任(王老师)已经登陆\n　　可以为本班学生编写发展记录了。"_s);
    // Signing in lets go of the entry clicked before, and the box shows the sign-in text instead.
    QVERIFY(ui::recordList(v.w)->selectedItems().isEmpty());
}

void TestRecordWindows::printBeforeAnyChoice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("hint");
    QTest::newRow("development") << QString::fromUtf16(kDevelopmentRecordWindow) << u"学生行为记录"_s
                                 << u"　　请选择年级组、班级，并且班主任登陆后，才可进行编辑。"_s;
    QTest::newRow("daily") << QString::fromUtf16(kDailyRecordWindow) << u"日常工作记录"_s
                           << u"　　如果您是班主任，需要编辑或添加记录，请您首先选择年级组、班级。然后登陆，才可进行各种操作。"_s;
}

void TestRecordWindows::printBeforeAnyChoice()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, hint);
    School s;
    WindowHarness h(s.school);
    auto *w = h.open<RecordWindow>(name);
    ui::printButton(w)->click();
    auto *page = h.openWindow<PrintPage>(kPrintPage);
    QVERIFY(page);
    // With nothing chosen, the page is the title, a head teacher line with no name, and the
    // window's hint.
    QCOMPARE(page->wenben, title + u"\r\n   班主任:\r\n提示：\r\n"_s + hint);
    // A grade group only: its first two characters lead the title.
    choose(ui::gradeGroupCombo(w), kJunior);
    ui::printButton(w)->click();
    // Only the grade group's first two characters are used, for example 初一年级组 gives 初一.
    QVERIFY(page->wenben.startsWith(u"初一"_s + title + u"\r\n   班主任:\r\n"_s));
}

void TestRecordWindows::printARecord()
{
    School s;
    s.development(u"第一行\r\n第二行"_s, u"05-06(上)初一张三 10月10日"_s);
    s.daily(u"开班会"_s, u"05-06(上)初一一班 10月10日"_s);
    Development d(s, kOct15);
    d.chooseClass(kJunior, u"一班"_s);
    d.click(0);
    ui::printButton(d.w)->click();
    auto *page = d.h.openWindow<PrintPage>(kPrintPage);
    QVERIFY(page);
    // The heading joins 初一, the class and the window's title; the record's CRLF line breaks are
    // kept.
    QCOMPARE(page->wenben, u"初一一班学生行为记录\r\n   班主任:王老师\r\n第一行\r\n第二行"_s);
    auto *daily = d.h.open<DailyRecordWindow>(kDailyRecordWindow);
    choose(ui::gradeGroupCombo(daily), kJunior);
    choose(ui::classCombo(daily), u"一班"_s);
    clickEntry(ui::recordList(daily), 0);
    ui::printButton(daily)->click();
    // The daily window's print goes to the same print page, which now holds the daily heading and
    // text.
    QCOMPARE(page->wenben, u"初一一班日常工作记录\r\n   班主任:王老师\r\n开班会"_s);
}

// The page heads with the texts the combos show: a text typed over them as
// typed, and nothing for a combo a new grade group emptied.
void TestRecordWindows::printSaysWhatTheCombosShow()
{
    School s;
    Daily d(s, kOct15);
    d.chooseClass(kJunior, u"一班"_s);
    auto *grades = d.w->findChild<QComboBox *>(u"Combo1"_s);
    auto *classes = d.w->findChild<QComboBox *>(u"Combo2"_s);
    auto *teachers = d.w->findChild<QComboBox *>(u"Combo3"_s);
    auto *print = d.w->findChild<QPushButton *>(u"Command2"_s);
    QVERIFY(grades && classes && classes->lineEdit() && teachers && teachers->lineEdit() && print);
    classes->lineEdit()->selectAll();
    QTest::keyClicks(classes->lineEdit(), u"x"_s);
    teachers->lineEdit()->selectAll();
    QTest::keyClicks(teachers->lineEdit(), u"y"_s);
    print->click();
    auto *page = d.h.openWindow<PrintPage>(kPrintPage);
    QVERIFY(page);
    // The heading uses the typed "x" and "y" as the combos show them, not the chosen class and
    // teacher.
    QVERIFY2(page->wenben.startsWith(u"初一x日常工作记录\r\n   班主任:y\r\n"_s), qPrintable(page->wenben));

    // A new grade group, 一年级组, empties the class and teacher combos, so only "一年" leads and no
    // teacher is named.
    choose(grades, kPrimary);
    print->click();
    QVERIFY2(page->wenben.startsWith(u"一年日常工作记录\r\n   班主任:\r\n"_s), qPrintable(page->wenben));
}

void TestRecordWindows::shots()
{
    ProgramFontScope font;
    School s;
    s.development(u"张三上课认真听讲，作业按时完成，主动帮助同学。"_s, u"05-06(上)初一张三 10月10日"_s);
    s.development(u"李四进步大"_s, u"05-06(上)初一李四 10月12日"_s);
    s.daily(u"召开主题班会“我的理想”，学生发言踊跃。"_s, u"05-06(上)初一一班 10月10日"_s);
    Development d(s, kOct15, u"王老师"_s);
    d.chooseClass(kJunior, u"一班"_s);
    d.click(0);
    // Pending events are processed so layout and painting settle before the window is grabbed.
    QCoreApplication::processEvents();
    saveShot(d.w->grab().toImage(), u"development_record_window"_s);
    auto *daily = d.h.open<DailyRecordWindow>(kDailyRecordWindow);
    choose(ui::gradeGroupCombo(daily), kJunior);
    choose(ui::classCombo(daily), u"一班"_s);
    QCoreApplication::processEvents();
    saveShot(daily->grab().toImage(), u"daily_record_window"_s);
    // Nothing of the texts is cut: every button shows its caption whole.
    for (QPushButton *b : {ui::addButton(d.w), ui::editButton(d.w), ui::deleteButton(d.w), ui::signInButton(d.w), ui::signInButton(daily)})
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
}

QTEST_MAIN(TestRecordWindows)
#include "tst_record_windows.moc"
