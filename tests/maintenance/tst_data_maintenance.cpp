// 系统数据安全维护: the exam names it shows, the list of the server database's
// exams and files, the exam locks, the server copies, and the window outside
// network mode.
#include "fixtures/files.h"
#include "fixtures/server_share.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "school/exam_locks.h"
#include "kit/window_names.h"
#include "kit/window_steps.h"
#include "maintenance/data_maintenance_window.h"
#include "widgets/messages.h"
#include "school/exam_columns.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QPushButton>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
using namespace Qt::StringLiterals;
namespace ui = tessaly::test::data_maintenance;

class TestDataMaintenance : public QObject {
    Q_OBJECT

private slots:
    // Each _data slot fills the rows that its same-named slot runs once per row, reading them with
    // QFETCH.
    void decode_data();
    void decode();
    void inertOutsideNetworkMode();
    void listsTheServersExamsAndFiles();
    void confirmStoresTheLocks();
    void confirmWritesOnlyTicksChangedHere_data();
    void confirmWritesOnlyTicksChangedHere();
    void closingAsksAboutTicks_data();
    void closingAsksAboutTicks();
    void backUpAndDeleteCopies();
    void useCopy_data();
    void useCopy();
};

namespace {

// A server with one exam in 初中 and one student scored in it, and the
// administrator signed in on the maintenance window in network mode.
struct ServerCase {
    // local is the harness's own school, while serverSchool is published as the server database
    // that the window maintains.
    TestSchool local;
    TestSchool serverSchool;
    ServerShare server;
    // serverPath is the value that open() puts into the session's openpath, and folder is the
    // directory of the file it resolves to, where data.mdb and all copies sit.
    QString serverPath;
    QString folder;

    // The constructor adds two exam columns: Z04S语文041015 in 初中 and M04X数学050620 in 高中. Rows in
    // confirmWritesOnlyTicksChangedHere depend on both.
    ServerCase()
    {
        serverSchool.addExamColumn(u"初中"_s, u"Z04S语文041015"_s);
        serverSchool.addExamColumn(u"高中"_s, u"M04X数学050620"_s);
        // Adds 40 students numbered 20040100 to 20040139, with arg padding i to two digits, each
        // scored 80 in the 初中 exam. backUpAndDeleteCopies expects all 40 in a copy, and useCopy
        // expects deleting IDs above 10 to leave 10.
        for (int i = 0; i < 40; ++i) {
            const int id = serverSchool.addStudent(u"初中"_s, u"200401%1"_s.arg(i, 2, 10, QLatin1Char('0')), u"李四"_s);
            serverSchool.setScore(u"初中"_s, id, u"Z04S语文041015"_s, 80);
        }
        // publish returns the path kept in the session, and resolvePath turns it into the file on
        // disk.
        serverPath = server.publish(serverSchool);
        folder = QFileInfo(db::resolvePath(serverPath)).absolutePath();
    }
    // Setting openpath before opening is what puts the window in network mode.
    // inertOutsideNetworkMode opens without it and gets the not-connected message.
    DataMaintenanceWindow *open(WindowHarness &h)
    {
        h.session().openpath = serverPath;
        return h.open<DataMaintenanceWindow>(kDataMaintenanceWindow);
    }
    QString file(const QString &name) const { return QDir(folder).filePath(name); }
    // Counts the rows of 初中 in the database at path, whether that is a copy's file or the server
    // path.
    int students(const QString &path)
    {
        db::Connection c(path);
        return c.scalar(uR"(SELECT count(*) FROM "初中")"_s).toInt();
    }
};

// Selects the first item whose text matches exactly. With no match, QVERIFY2 fails the test,
// showing the text, and returns before selecting anything.
void choose(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> items = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(text));
    list->setCurrentItem(items.first());
}

// Keeps names of the form 备份, exactly 14 digits, an optional dash and number, then .mdb. So
// 备份0301.mdb, made by listsTheServersExamsAndFiles, does not count as one the window made.
QStringList backups(const QStringList &files)
{
    return files.filter(QRegularExpression(u"^备份\\d{14}(-\\d+)?\\.mdb$"_s));
}

} // namespace

// Example from the first row: Z04S语文041015 shows 04 as 04-05, S as (上) and Z as 期中. The C and R
// rows drop the year. The last three rows check that capitals and digits after C stay part of the
// text.
void TestDataMaintenance::decode_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("shown");
    QTest::newRow("mid-term, first half") << u"Z04S语文041015"_s << u"04-05语文(上)期中成绩"_s;
    QTest::newRow("final, second half") << u"M04X语文050620"_s << u"04-05语文(下)期末成绩"_s;
    QTest::newRow("year 09") << u"Z09X数学100410"_s << u"09-10数学(下)期中成绩"_s;
    QTest::newRow("quiz") << u"C单元语文050315"_s << u"单元语文成绩"_s;
    QTest::newRow("entrance") << u"R入学语文050901"_s << u"入学成绩"_s;
    QTest::newRow("quiz holding a capital, no year") << u"C单元S语文050315"_s << u"单元S语文成绩"_s;
    QTest::newRow("quiz holding M, no year") << u"CMP测验数学050315"_s << u"MP测验数学成绩"_s;
    QTest::newRow("quiz holding X, one digit") << u"C1X英语050315"_s << u"1X英语成绩"_s;
}

void TestDataMaintenance::decode()
{
    QFETCH(QString, raw);
    QFETCH(QString, shown);
    // kMaintenanceNames picks the naming this window shows, which the rows above spell out.
    QCOMPARE(school::DecodeExamName(raw, school::kMaintenanceNames), shown);
}

// No openpath is set, so even with the administrator signed in, only 关闭 stays usable and the exam
// list shows a placeholder row.
void TestDataMaintenance::inertOutsideNetworkMode()
{
    TestSchool school;
    school.addExamColumn(u"高中"_s, u"Z04S语文041015"_s);
    WindowHarness h(school, {.signedIn = WindowHarness::kAdmin, .shown = false});
    auto *w = h.open<DataMaintenanceWindow>(kDataMaintenanceWindow);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), u"管理员维护系统数据安全"_s);
    QCOMPARE(h.responder.texts(), QStringList{u"你现在还没有连接网络服务器,不能进行系统数据安全维护。"_s});
    QCOMPARE(h.responder.last().title, u"提示……"_s);
    QVERIFY(!ui::signInButton(w)->isEnabled());
    for (QPushButton *b : {ui::saveLocksButton(w), ui::backUpButton(w), ui::deleteBackupButton(w), ui::useBackupButton(w)})
        QVERIFY(!b->isEnabled());
    QVERIFY(ui::closeButton(w)->isEnabled());
    QCOMPARE(itemTexts(ui::examList(w)), QStringList{u"无数据库内容!"_s});
    QCOMPARE(ui::backupList(w)->count(), 0);
}

// Four exams go into three tables, plus the evaluation column P2004上, a backup copy and a text
// file. The list must show only the four exams and only the two .mdb files.
void TestDataMaintenance::listsTheServersExamsAndFiles()
{
    TestSchool local;
    TestSchool serverSchool;
    serverSchool.addExamColumn(u"高中"_s, u"Z04S语文041015"_s);
    serverSchool.addExamColumn(u"初中"_s, u"Z04S语文041015"_s);
    serverSchool.addEvaluationColumn(u"初中"_s, u"P2004上"_s);
    serverSchool.addExamColumn(u"小学"_s, u"R入学语文050901"_s);
    serverSchool.addExamColumn(u"小学"_s, u"C单元语文050315"_s);
    ServerShare server;
    const QString serverPath = server.publish(serverSchool);
    const QString folder = QFileInfo(db::resolvePath(serverPath)).absolutePath();
    QVERIFY(QFile::copy(db::resolvePath(serverPath), folder + u"/备份0301.mdb"_s));
    QFile notes(folder + u"/说明.txt"_s);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.close();

    // The harness is opened without signedIn: 登陆 is enabled, but 确定 stays disabled until the
    // administrator signs in.
    WindowHarness h(local, {.shown = false});
    h.session().openpath = serverPath;
    auto *w = h.open<DataMaintenanceWindow>(kDataMaintenanceWindow);
    QVERIFY(h.responder.shown().isEmpty());
    QCOMPARE(itemTexts(ui::examList(w)), (QStringList{u"高中04-05语文(上)期中成绩"_s, u"初中04-05语文(上)期中成绩"_s,
                                               u"小学入学成绩"_s, u"小学单元语文成绩"_s}));
    // lockableExams runs parallel to the list's rows. Row 3 is the 小学 quiz, kept as table plus raw
    // column name.
    QCOMPARE(w->lockableExams().size(), 4);
    QCOMPARE(w->lockableExams()[3].table, u"小学"_s);
    QCOMPARE(w->lockableExams()[3].column, u"C单元语文050315"_s);
    QCOMPARE(ui::examList(w)->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(itemTexts(ui::backupList(w)), (QStringList{u"data.mdb"_s, u"备份0301.mdb"_s}));
    QVERIFY(ui::signInButton(w)->isEnabled());
    QVERIFY(!ui::saveLocksButton(w)->isEnabled());   // until the administrator signs in
}

// The first harness lives in its own block, so it is gone before the server file is opened
// directly to read the stored lock.
void TestDataMaintenance::confirmStoresTheLocks()
{
    ServerCase sc;
    const QString mid = u"初中04-05语文(上)期中成绩"_s;
    {
        WindowHarness h(sc.local, {.signedIn = WindowHarness::kAdmin, .shown = false});
        auto *w = sc.open(h);
        QCOMPARE(ui::signInButton(w)->text(), u"管理员退出登陆(&K)"_s);
        for (QPushButton *b : {ui::saveLocksButton(w), ui::backUpButton(w), ui::deleteBackupButton(w), ui::useBackupButton(w)})
            QVERIFY(b->isEnabled());
        tick(ui::examList(w), mid);
        // saveShot keeps a picture of the window frame as it looks with one exam ticked.
        saveShot(windowFrame(w)->grab().toImage(), u"data_maintenance"_s);
        QTest::mouseClick(ui::saveLocksButton(w), Qt::LeftButton);
        QCOMPARE(h.responder.texts(),
                 QStringList{u"已经保存：打勾的1项考试已经锁定，任课教师不能再修改这些考试的成绩。"_s});
        QVERIFY(h.isOpen(kDataMaintenanceWindow));
    }
    db::Connection c(sc.serverPath);
    // The lock is stored under the table and raw column name, not under the text the list shows.
    QCOMPARE(school::lockedExams(c), (QList<school::ExamLock>{{u"初中"_s, u"Z04S语文041015"_s}}));
    c.close();

    // Opened again: the stored lock is ticked; unticking and saving unlocks.
    WindowHarness h(sc.local, {.signedIn = WindowHarness::kAdmin, .shown = false});
    auto *w = sc.open(h);
    // Reopening reads the stored lock back as a tick on its row.
    QCOMPARE(ticked(ui::examList(w)), QStringList{mid});
    tick(ui::examList(w), mid, false);
    QTest::mouseClick(ui::saveLocksButton(w), Qt::LeftButton);
    QCOMPARE(h.responder.last().text, u"已经保存：没有锁定的考试，任课教师可以修改所有考试的成绩。"_s);
    // The same Connection object is reopened on the server path to see the unlock.
    c.open(sc.serverPath);
    QVERIFY(school::lockedExams(c).isEmpty());
}

// Example from the first row: nothing was locked when the window read the list, and another
// computer then locks Z04S. The administrator ticks the 高中 final. 确定 stores both, counts 2 and
// names the mid-term as locked elsewhere. In the third row the mid-term was unlocked elsewhere but
// left ticked here, so it is not locked again.
void TestDataMaintenance::confirmWritesOnlyTicksChangedHere_data()
{
    const QString mid = u"初中04-05语文(上)期中成绩"_s;
    const QString final = u"高中04-05数学(下)期末成绩"_s;
    const QString quiz = u"小学单元语文成绩"_s;
    QTest::addColumn<QStringList>("before");      // locked columns when the window reads the list
    QTest::addColumn<QStringList>("elsewhere");   // "+column": locked by another computer, "-column": unlocked
    QTest::addColumn<QString>("toggled");         // the item the administrator ticks or unticks here
    QTest::addColumn<QStringList>("after");       // locked columns stored after 确定
    QTest::addColumn<QString>("report");
    const QString saved = u"已经保存：打勾的%1项考试已经锁定，任课教师不能再修改这些考试的成绩。"_s;
    QTest::newRow("locked elsewhere, another ticked here")
        << QStringList() << QStringList{u"+Z04S语文041015"_s} << final
        << QStringList{u"M04X数学050620"_s, u"Z04S语文041015"_s}
        << saved.arg(2) + u"\r其他电脑在您读出之后锁定了：%1。"_s.arg(mid);
    QTest::newRow("an exam created and locked elsewhere, the only tick here removed")
        << QStringList{u"Z04S语文041015"_s} << QStringList{u"+C单元语文050315"_s} << mid
        << QStringList{u"C单元语文050315"_s} << saved.arg(1) + u"\r其他电脑在您读出之后锁定了：%1。"_s.arg(quiz);
    QTest::newRow("unlocked elsewhere, left ticked here")
        << QStringList{u"Z04S语文041015"_s} << QStringList{u"-Z04S语文041015"_s} << final
        << QStringList{u"M04X数学050620"_s}
        << saved.arg(1) + u"\r其他电脑在您读出之后取消了锁定：%1，本次没有再锁定。"_s.arg(mid);
    QTest::newRow("unlocked elsewhere and unticked here")
        << QStringList{u"Z04S语文041015"_s} << QStringList{u"-Z04S语文041015"_s} << mid << QStringList()
        << u"已经保存：没有锁定的考试，任课教师可以修改所有考试的成绩。"_s;
}

void TestDataMaintenance::confirmWritesOnlyTicksChangedHere()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, elsewhere);
    QFETCH(QString, toggled);
    QFETCH(QStringList, after);
    QFETCH(QString, report);
    ServerCase sc;
    // Picks the table from the column's first letter: M gives 高中, C gives 小学, anything else 初中.
    // This matches the columns ServerCase and the rows use.
    const auto tableOf = [](const QString &column) {
        return column.startsWith(u'M') ? u"高中"_s : column.startsWith(u'C') ? u"小学"_s : u"初中"_s;
    };
    {
        db::Connection c(sc.serverPath);
        QList<school::ExamLock> locks;
        for (const QString &column : before)
            locks.append({tableOf(column), column});
        // The "before" locks are written straight to the server before the window opens, so the
        // window reads them as ticks.
        QVERIFY(school::saveExamLocks(c, locks));
    }
    WindowHarness h(sc.local, {.signedIn = WindowHarness::kAdmin, .shown = false});
    auto *w = sc.open(h);
    {
        // The other computer, after this window read the list.
        db::Connection other(sc.serverPath);
        // Each change is a + or - sign followed by a column name. A missing column is added first,
        // so the second row can lock an exam the window never listed.
        for (const QString &change : elsewhere) {
            const QString column = change.mid(1);
            const QString table = tableOf(column);
            if (!db::tableColumns(other, table).contains(column))
                QVERIFY(other.exec(uR"(ALTER TABLE "%1" ADD COLUMN "%2" REAL)"_s.arg(table, column)));
            QVERIFY(other.exec(change.startsWith(u'+') ? uR"(INSERT INTO "考试锁定" ("表名","考试名") VALUES (?,?))"_s
                                                      : uR"(DELETE FROM "考试锁定" WHERE "表名"=? AND "考试名"=?)"_s,
                               {table, column}));
        }
    }
    // toggled is flipped from its current state, ticking an unticked item or unticking a ticked
    // one.
    const bool wasTicked = ticked(ui::examList(w)).contains(toggled);
    tick(ui::examList(w), toggled, !wasTicked);
    QTest::mouseClick(ui::saveLocksButton(w), Qt::LeftButton);
    QCOMPARE(h.responder.texts(), QStringList{report});

    db::Connection c(sc.serverPath);
    QStringList stored;
    for (const school::ExamLock &lock : school::lockedExams(c))
        stored << lock.column;
    // Sorting puts the stored columns in the order the after lists are written: C before M before
    // Z.
    stored.sort();
    QCOMPARE(stored, after);
    // The list shows the locks as stored now.
    QCOMPARE(ticked(ui::examList(w)).size(), after.size());
}

void TestDataMaintenance::closingAsksAboutTicks_data()
{
    QTest::addColumn<bool>("signedIn");   // still signed in at the close
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("closed");
    // A row's locked and closed values are its expected outcome after answering the
    // unsaved-changes question.
    QTest::newRow("是 stores the ticks") << true << int(Answer::Yes) << true << true;
    QTest::newRow("否 drops them") << true << int(Answer::No) << false << true;
    QTest::newRow("取消 stays") << true << int(Answer::Cancel) << false << false;
    // Signing out after ticking makes 是 fail: a sign-in message follows the question, nothing is
    // stored and the window stays open.
    QTest::newRow("是 signed out elsewhere: refused, stays") << false << int(Answer::Yes) << false << false;
}

// Ticks changed and not stored with 确定 are asked about before the window closes.
void TestDataMaintenance::closingAsksAboutTicks()
{
    QFETCH(bool, signedIn);
    QFETCH(int, answer);
    QFETCH(bool, locked);
    QFETCH(bool, closed);
    ServerCase sc;
    WindowHarness h(sc.local, {.signedIn = WindowHarness::kAdmin, .shown = false});
    auto *w = sc.open(h);
    tick(ui::examList(w), u"初中04-05语文(上)期中成绩"_s);
    if (!signedIn)
        h.signOut();
    // The answer is queued before the click, so the question asked on close gets it.
    h.responder.answer(Answer(answer));
    QTest::mouseClick(ui::closeButton(w), Qt::LeftButton);
    // Lets queued events, such as a close carried out later, run before the window's state is
    // checked.
    QCoreApplication::processEvents();
    QVERIFY2(!h.responder.shown().isEmpty(), "nothing asked");
    QCOMPARE(h.responder.shown().first().text, u"考试锁定的修改还没有保存，要先保存吗?"_s);
    QVERIFY(h.responder.shown().first().hasCancel);
    if (!signedIn)
        QCOMPARE(h.responder.last().text, u"请管理员先登陆,才能查看和修改。"_s);
    QCOMPARE(h.isOpen(kDataMaintenanceWindow), !closed);
    db::Connection c(sc.serverPath);
    // Only 是 while still signed in stores the single ticked exam.
    QCOMPARE(school::lockedExams(c).size(), locked ? 1 : 0);
}

// 备份 adds one backup-named file holding all 40 students and makes it the current item in the file
// list.
void TestDataMaintenance::backUpAndDeleteCopies()
{
    ServerCase sc;
    WindowHarness h(sc.local, {.signedIn = WindowHarness::kAdmin, .shown = false});
    auto *w = sc.open(h);
    QTest::mouseClick(ui::backUpButton(w), Qt::LeftButton);
    const QStringList made = backups(itemTexts(ui::backupList(w)));
    QCOMPARE(made.size(), 1);
    QCOMPARE(ui::backupList(w)->currentItem()->text(), made[0]);
    QCOMPARE(h.responder.last().text, u"现在的数据库已经备份为“%1”。"_s.arg(made[0]));
    QCOMPARE(sc.students(sc.file(made[0])), 40);

    // The live database is never deleted; a copy only after Yes.
    choose(ui::backupList(w), u"data.mdb"_s);
    QTest::mouseClick(ui::deleteBackupButton(w), Qt::LeftButton);
    QCOMPARE(h.responder.last().text, u"“data.mdb”是正在使用的数据库，不能删除。"_s);
    QVERIFY(QFile::exists(sc.file(u"data.mdb"_s)));
    choose(ui::backupList(w), made[0]);
    // Answering no to the delete question leaves the copy on disk. The copy is chosen again before
    // each attempt.
    h.responder.answer(false);
    QTest::mouseClick(ui::deleteBackupButton(w), Qt::LeftButton);
    QCOMPARE(h.responder.last().text, u"确实要删除数据库“%1”吗？删除后不能恢复。"_s.arg(made[0]));
    QVERIFY(QFile::exists(sc.file(made[0])));
    choose(ui::backupList(w), made[0]);
    h.responder.answer(true);
    QTest::mouseClick(ui::deleteBackupButton(w), Qt::LeftButton);
    QVERIFY(!QFile::exists(sc.file(made[0])));
    // After a confirmed delete, the file list holds only data.mdb.
    QCOMPARE(itemTexts(ui::backupList(w)), QStringList{u"data.mdb"_s});
}

void TestDataMaintenance::useCopy_data()
{
    // Each row names how the copy of the live database is changed before the window opens. An
    // empty refusal means the copy must be put in use.
    QTest::addColumn<QString>("copy");     // "school": a copy with fewer students; "empty"; "damaged"
    QTest::addColumn<QString>("refusal");  // in the message; empty: used
    QTest::newRow("a school copy") << u"school"_s << QString();
    QTest::newRow("zero-byte copy") << u"empty"_s << u"不是本程序的数据库"_s;
    QTest::newRow("damaged copy") << u"damaged"_s << u"数据库文件已损坏"_s;
}

void TestDataMaintenance::useCopy()
{
    QFETCH(QString, copy);
    QFETCH(QString, refusal);
    ServerCase sc;
    const QString name = u"三月.mdb"_s;
    QVERIFY(QFile::copy(db::resolvePath(sc.serverPath), sc.file(name)));
    if (copy == u"school"_s) {
        db::Connection c(sc.file(name));
        // Keeps the students with ID 10 or below, so success is seen as 10 students on the server
        // instead of 40.
        QVERIFY(c.exec(uR"(DELETE FROM "初中" WHERE "ID" > 10)"_s));
    } else if (copy == u"empty"_s) {
        putFile(sc.file(name), QByteArray());
    } else {
        // damageDatabasePages corrupts the copy so that opening it reports a damaged file.
        damageDatabasePages(sc.file(name));
    }
    // The bytes of both files are taken before the window opens, so the end state can be compared
    // with them byte for byte.
    const QByteArray live = fileBytes(sc.file(u"data.mdb"_s));
    const QByteArray chosen = fileBytes(sc.file(name));

    WindowHarness h(sc.local, {.signedIn = WindowHarness::kAdmin, .shown = false});
    auto *w = sc.open(h);
    choose(ui::backupList(w), name);
    h.responder.answer(true);
    QTest::mouseClick(ui::useBackupButton(w), Qt::LeftButton);
    // Exactly two messages appear: the replace question, then the outcome.
    QVERIFY2(h.responder.texts().size() == 2, qPrintable(h.responder.texts().join(u'\n')));
    QVERIFY(h.responder.texts().first().startsWith(u"要用数据库“三月.mdb”替换现在的服务器数据库吗？\r现在的数据库将先备份为“备份"_s));
    const QString last = h.responder.last().text;
    // On success, one backup-named file holds the old live bytes and data.mdb holds the chosen
    // copy's bytes. On refusal, no backup-named file is left and data.mdb is unchanged.
    const QStringList made = backups(QDir(sc.folder).entryList(QDir::Files));
    if (refusal.isEmpty()) {
        QCOMPARE(made.size(), 1);
        QCOMPARE(last, u"现在使用的是数据库“三月.mdb”的内容，原来的数据库已经备份为“%1”。"_s.arg(made[0]));
        QCOMPARE(fileBytes(sc.file(u"data.mdb"_s)), chosen);
        QCOMPARE(fileBytes(sc.file(made[0])), live);
        QCOMPARE(sc.students(sc.serverPath), 10);
    } else {
        QVERIFY2(last.startsWith(u"没有使用数据库“三月.mdb”，服务器数据库没有改变："_s) && last.contains(refusal), qPrintable(last));
        QVERIFY(made.isEmpty());
        QCOMPARE(fileBytes(sc.file(u"data.mdb"_s)), live);
    }
}

QTEST_MAIN(TestDataMaintenance)
#include "tst_data_maintenance.moc"
