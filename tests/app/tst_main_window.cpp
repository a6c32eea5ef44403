// The main window: start-up, caption and openpath, the school-name window,
// the menu and toolbar tables, and the window registry.
#include "fixtures/controls/app.h"
#include "fixtures/controls/shell.h"
#include "fixtures/test_school.h"
#include "fixtures/files.h"
#include "fixtures/paint_counter.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "kit/window_steps.h"
#include "base/gbk.h"
#include "widgets/messages.h"
#include "app/main_window.h"
#include "app/start_up.h"
#include "kit/database_unavailable.h"
#include "db/database.h"
#include "widgets/chart_surface.h"
#include "widgets/icons.h"
#include "register/register_window.h"
#include "shell/school_name_window.h"
#include "kit/window_names.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSqlDatabase>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace tessaly;
using namespace tessaly::test;
using tessaly::test::TestSchool;

namespace {

// A stand-in for a window no issue has built yet: a dialog for top-level
// windows, a plain widget for MDI children.
QWidget *standIn(WindowHost &, QWidget *parent)
{
    // With a parent the builder returns a QDialog owned by that parent; without one it returns a
    // parentless QWidget.
    if (parent)
        return new QDialog(parent);
    return new QWidget;
}

void registerStandIns(MainWindow &main)
{
    // Only windows of kWindows without a builder get standIn; builders already registered, real
    // ones or a test's own counting builder, are kept, so this can run after a test's
    // registerWindow without overriding it.
    for (const WindowInfo &w : kWindows) {
        if (!main.hasWindow(w.name))
            main.registerWindow(w.name, standIn);
    }
}

// Records where it stands when the registry runs its Form_Load.
// Calls `painted` once, at the start of the watched widget's first paint.
class PaintWatch : public QObject {
public:
    // Parented to the watched widget, so it is destroyed with it; it filters that widget's events
    // from construction on.
    PaintWatch(QWidget *watched, std::function<void()> painted) : QObject(watched), m_painted(std::move(painted))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // std::exchange empties m_painted before the call, so the callback runs once even if it
        // causes another paint; returning false lets the paint go on.
        if (event->type() == QEvent::Paint && m_painted)
            std::exchange(m_painted, nullptr)();
        return false;
    }

private:
    std::function<void()> m_painted;
};

// visibleAtLoad starts true, so a false after showWindow proves Form_Load ran while the widget was
// still hidden.
class LoadProbe : public QWidget, public FormWindow {
    Q_OBJECT
public:
    LoadProbe(WindowHost &host, QWidget *parent) : QWidget(parent), FormWindow(host) {}
    bool loaded = false;
    bool inMdi = false;
    bool topLevel = false;
    bool visibleAtLoad = true;
public slots:
    void Form_Load() override
    {
        loaded = true;
        // inMdi is true when the registry put the widget into an MDI frame; topLevel when it
        // stands as its own window.
        inMdi = qobject_cast<QMdiSubWindow *>(parentWidget()) != nullptr;
        topLevel = isWindow();
        visibleAtLoad = isVisible();
    }
};

// Answers every close with `allowed`, counting the questions.
class CloseProbe : public QWidget, public FormWindow {
    Q_OBJECT
public:
    CloseProbe(WindowHost &host, QWidget *parent) : QWidget(parent), FormWindow(host) {}
    // allowed starts false, so every close is refused until the test sets it; asked counts each
    // question so the test can tell how many closes reached the window.
    bool mayClose() override
    {
        ++asked;
        return allowed;
    }
    int asked = 0;
    bool allowed = false;
};

} // namespace

// Each test builds its own school folder and main window; declinedStartEnds stays last because the
// start it runs installs translations and a font for the rest of the process.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void startupWithSchoolName_data();
    void startupWithSchoolName();
    void startupCountsTheQueueAfterFirstPaint();
    void firstWindowTakesTheConnectionOpenedAhead();
    void idleWorkWaitsForANewWindowsPaint();
    void startupAsksForSchoolName_data();
    void startupAsksForSchoolName();
    void schoolNameFromMenu();
    void schoolNameRefused_data();
    void schoolNameRefused();

    void menuItems_data();
    void menuItems();
    void menuSeparators();
    void textCharactersHoldTheMenus();
    void chartsDrawnAheadAreTheOpenedOnes();
    void toolBar();
    void toolBarButtons_data();
    void toolBarButtons();
    void printDropDown();
    void switchedOffItemsKeepToolBar();

    void secondOpenRaises();
    void closedWindowIsBuiltAgain();
    void closedWindowLeavesItsConnection();
    void formLoadRunsAfterPlacement();
    void windowLayoutRepaintsNoAreaScrollBar();
    void modalPlainWidget();
    void exitEndsAtOnce();
    void endingAsksAboutUnsavedInput();
    void everyCloseAsksTheWindow();
    // Last: the program's start installs its translations and font for good.
    void declinedStartEnds();
};

void TestMainWindow::startupWithSchoolName_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("caption");
    // The caption is the stored line followed by "Tessaly"; a line of two blanks is kept as the
    // name, giving "  Tessaly".
    QTest::newRow("name") << QStringLiteral("实验中学") << QStringLiteral("实验中学Tessaly");
    QTest::newRow("blanks are a name") << QStringLiteral("  ") << QStringLiteral("  Tessaly");
}

void TestMainWindow::startupWithSchoolName()
{
    QFETCH(QString, line);
    QFETCH(QString, caption);
    TestSchool school;
    // The school name is stored before the main window is built, so start-up should not ask for
    // it.
    QVERIFY(school.writeSchoolName(line));
    ScriptedResponder responder;
    MainWindow main(school.folder());
    QCOMPARE(main.objectName(), QStringLiteral("主窗体"));
    // Before MDIForm_Load the caption is "Tessaly" alone.
    QCOMPARE(main.windowTitle(), QStringLiteral("Tessaly"));
    bool asked = false;
    // The handler closes any modal that appears so a wrongly shown prompt cannot block the test,
    // and asked records that one came.
    whenModal([&](QWidget *w) {
        asked = w != nullptr;
        if (w)
            w->close();
    });
    main.MDIForm_Load();
    QCoreApplication::processEvents();
    QVERIFY(!asked);
    QCOMPARE(main.windowTitle(), caption);
    // 12000 × 9000 twips at 15 twips per pixel gives 800 × 600.
    QCOMPARE(main.size(), QSize(800, 600));   // 12000 x 9000 twips
    // The database path is data.mdb in the school folder; no account is signed in after start-up.
    QCOMPARE(main.session().openpath, QDir(school.folder()).filePath(QStringLiteral("data.mdb")));
    QCOMPARE(main.session().denglu, QString());
    QVERIFY(responder.shown().isEmpty());
}

// The start-up opens the database for its check alone before the first paint;
// the status bar, the upload queue's count with it, is read after that paint.
void TestMainWindow::startupCountsTheQueueAfterFirstPaint()
{
    TestSchool school;
    QVERIFY(school.writeSchoolName(QStringLiteral("实验中学")));
    {
        // The connection is scoped so it is gone before the main window opens the file; the two
        // rows put 2 entries in the upload queue.
        db::Connection c(school.dbPath());
        QVERIFY(c.exec(QStringLiteral(R"(INSERT INTO "上传表" ("表名", "ID", "新增") VALUES (?, ?, 1), (?, ?, 1))"),
                       {QStringLiteral("教导处"), 1, QStringLiteral("教导处"), 2}));
    }
    ScriptedResponder responder;
    MainWindow main(school.folder());
    // Reads a status-bar label by object name; a missing label would be dereferenced as null.
    const auto status = [&main](const char *name) {
        return main.statusBar()->findChild<QLabel *>(QLatin1String(name))->text();
    };
    main.MDIForm_Load();
    main.show();
    // Right after show both labels are still empty; the count is read only after the first paint,
    // which QTRY_COMPARE waits for.
    QCOMPARE(status("uploadStatus"), QString());
    QCOMPARE(status("databaseStatus"), QString());
    // The two rows inserted above give the count 2.
    QTRY_COMPARE(status("uploadStatus"), QStringLiteral("上传表：2条记录待上传"));
    QCOMPARE(status("databaseStatus"), QStringLiteral("本机数据库"));
    QCOMPARE(status("accountStatus"), QStringLiteral("未登录"));
    QVERIFY(responder.shown().isEmpty());
}

// A main window started on the named school, not yet shown, with load probes
// for 学籍管理 and 任课教师录入成绩; none when the name could not be written.
std::unique_ptr<MainWindow> startedWithProbes(TestSchool &school)
{
    // A school name that could not be written yields null, which the caller's QVERIFY reports.
    if (!school.writeSchoolName(QStringLiteral("实验中学")))
        return nullptr;
    auto main = std::make_unique<MainWindow>(school.folder());
    // LoadProbe is registered for both windows so the tests can look at the connection each window
    // is given without a real window's loading.
    main->registerWindow(kRegisterWindow, makeWindow<LoadProbe>);
    main->registerWindow(kScoreEntryWindow, makeWindow<LoadProbe>);
    // The window is loaded but not shown, so the tests decide when the first paint happens.
    main->MDIForm_Load();
    return main;
}

void TestMainWindow::firstWindowTakesTheConnectionOpenedAhead()
{
    // The start-up's check of the database leaves its connection, the schema
    // read, for the first window; after the first paint the grade groups are
    // read on it, and the first window takes it.
    TestSchool school;
    ScriptedResponder responder;
    const std::unique_ptr<MainWindow> started = startedWithProbes(school);
    QVERIFY(started);
    MainWindow &main = *started;
    // After the load one connection is held idle; it is still the only one after showing and 50
    // ms, until a window takes it.
    QCOMPARE(main.idleConnections()->size(), 1);
    main.show();
    QTest::qWait(50);
    QCOMPARE(main.idleConnections()->size(), 1);
    auto *window = qobject_cast<LoadProbe *>(main.showWindow(kRegisterWindow));
    QVERIFY(window && window->connection().ok());
    QCOMPARE(main.idleConnections()->size(), 0);
    // Once that window has painted, the next one gets a connection opened ahead too.
    QTRY_COMPARE(main.idleConnections()->size(), 1);
    auto *second = qobject_cast<LoadProbe *>(main.showWindow(kScoreEntryWindow));
    QVERIFY(second && second->connection().ok());
    QCOMPARE(main.idleConnections()->size(), 0);
    QVERIFY(responder.shown().isEmpty());
}

void TestMainWindow::idleWorkWaitsForANewWindowsPaint()
{
    // A window opened as the main window's first frame ends, while the idle
    // moment has its work queued: no piece runs until the window has painted.
    TestSchool school;
    ScriptedResponder responder;
    const std::unique_ptr<MainWindow> started = startedWithProbes(school);
    QVERIFY(started);
    MainWindow &main = *started;
    // -1 marks a count not yet taken; QTRY_VERIFY waits until the window's paint has recorded its
    // value.
    int waitingAtOpening = -1;
    int waitingAtPaint = -1;
    QPointer<QWidget> opened;
    // At the main window's first paint a zero-delay timer is queued, so the window opens right
    // after that paint ends, while the idle work is waiting.
    PaintWatch mainPainted(&main, [&] {
        QTimer::singleShot(0, &main, [&] {
            opened = main.showWindow(kRegisterWindow);
            QVERIFY(opened);
            waitingAtOpening = main.idleWorkWaiting();
            // The opened widget's parent, its frame, is watched; its first paint records how many
            // pieces still wait.
            new PaintWatch(opened->parentWidget(), [&] { waitingAtPaint = main.idleWorkWaiting(); });
        });
    });
    main.show();
    QTRY_VERIFY(waitingAtPaint >= 0);
    QVERIFY(waitingAtOpening > 0);
    // Equal counts at opening and at the window's paint mean no piece of idle work ran in between;
    // afterwards all of them run down to 0.
    QCOMPARE(waitingAtPaint, waitingAtOpening);
    QTRY_COMPARE(main.idleWorkWaiting(), 0);   // and then it goes on
}

void TestMainWindow::startupAsksForSchoolName_data()
{
    // A null QByteArray writes no XM.DLL at all; QByteArray("") writes a file of zero bytes.
    QTest::addColumn<QByteArray>("content");   // null: no file
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QByteArray>("fileAfter");   // null: no file
    // A saved name is written as GBK bytes followed by CRLF.
    const QByteArray saved = toGbk(QStringLiteral("第一中学")) + "\r\n";
    QTest::newRow("empty line, saved") << QByteArray("\r\n") << true << QStringLiteral("第一中学Tessaly") << saved;
    // Cancel leaves XM.DLL as it was: the CRLF line stays, a zero-byte file stays, a missing file
    // is not created.
    QTest::newRow("empty line, cancelled") << QByteArray("\r\n") << false << QStringLiteral("Tessaly")
                                           << QByteArray("\r\n");
    QTest::newRow("missing, saved") << QByteArray() << true << QStringLiteral("第一中学Tessaly") << saved;
    QTest::newRow("missing, cancelled") << QByteArray() << false << QStringLiteral("Tessaly") << QByteArray();
    QTest::newRow("zero bytes, saved") << QByteArray("") << true << QStringLiteral("第一中学Tessaly") << saved;
    QTest::newRow("zero bytes, cancelled") << QByteArray("") << false << QStringLiteral("Tessaly")
                                           << QByteArray("");
}

void TestMainWindow::startupAsksForSchoolName()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, save);
    QFETCH(QString, caption);
    QFETCH(QByteArray, fileAfter);
    TestSchool school;
    // XM.DLL in the school folder holds the school name.
    const QString xm = school.file(QStringLiteral("XM.DLL"));
    // isNull, not isEmpty, tells the no-file rows from the zero-byte rows.
    if (!content.isNull()) {
        QFile f(xm);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    ScriptedResponder responder;
    MainWindow main(school.folder());
    QString modalName;
    QString shownText = QStringLiteral("not shown");
    bool mainShown = true;
    // The handler records the window's name, the text it shows and whether the main window was
    // visible, then saves the new name or cancels.
    whenModal([&](QWidget *w) {
        auto *window = qobject_cast<SchoolNameWindow *>(w);
        if (!window)
            return;
        modalName = window->objectName();
        shownText = school_name::nameBox(window)->text();
        mainShown = main.isVisible();
        if (save) {
            school_name::nameBox(window)->setText(QStringLiteral("第一中学"));
            school_name::okButton(window)->click();
        } else {
            school_name::cancelButton(window)->click();
        }
    });
    main.MDIForm_Load();
    QCOMPARE(modalName, QStringLiteral("学校名称设置"));
    // Neither an empty line nor a missing or empty file puts any text in the name box.
    QCOMPARE(shownText, QString());
    QVERIFY(!mainShown);   // asked before the main window shows
    QCOMPARE(main.windowTitle(), caption);
    // The database path is set whatever XM.DLL held.
    QCOMPARE(main.session().openpath, QDir(school.folder()).filePath(QStringLiteral("data.mdb")));
    // The file exists afterwards exactly when the data row expects content.
    QCOMPARE(QFile::exists(xm), !fileAfter.isNull());
    if (!fileAfter.isNull())
        QCOMPARE(fileBytes(xm), fileAfter);
    QVERIFY(responder.shown().isEmpty());
    // The prompt is no longer open once MDIForm_Load has returned.
    QVERIFY(!main.openWindow(kSchoolNameWindow));
}

void TestMainWindow::schoolNameFromMenu()
{
    TestSchool school;
    QVERIFY(school.writeSchoolName(QStringLiteral("旧校名")));
    // The harness is not shown; the window is opened from its menu item, not at start-up.
    WindowHarness h(school, {.shown = false});
    h.main.MDIForm_Load();
    h.trigger(QStringLiteral("XXMCSZ"));
    auto *window = h.openWindow<SchoolNameWindow>(kSchoolNameWindow);
    QVERIFY(window);
    // Opened from the menu the window is neither modal nor inside the MDI area, and shows the
    // stored name.
    QVERIFY(!window->isModal());
    QVERIFY(window->isWindow());
    QCOMPARE(window->windowTitle(), QStringLiteral("学校名称设置"));
    QCOMPARE(school_name::promptLabel(window)->text(), QStringLiteral("请输入您学校的名称："));
    QCOMPARE(school_name::okButton(window)->text(), QStringLiteral("确定"));
    QCOMPARE(school_name::cancelButton(window)->text(), QStringLiteral("取  消"));
    QCOMPARE(school_name::nameBox(window)->text(), QStringLiteral("旧校名"));

    school_name::nameBox(window)->setText(QStringLiteral("新校名"));
    school_name::okButton(window)->click();
    // OK updates the caption and rewrites XM.DLL as GBK plus CRLF; the window closing may come
    // later, hence QTRY_VERIFY.
    QCOMPARE(h.main.windowTitle(), QStringLiteral("新校名Tessaly"));
    QCOMPARE(fileBytes(school.file(QStringLiteral("XM.DLL"))), toGbk(QStringLiteral("新校名")) + "\r\n");
    QTRY_VERIFY(!h.isOpen(kSchoolNameWindow));

    // Cancel changes nothing.
    h.trigger(QStringLiteral("XXMCSZ"));
    window = h.openWindow<SchoolNameWindow>(kSchoolNameWindow);
    QVERIFY(window);
    school_name::nameBox(window)->setText(QStringLiteral("不要"));
    school_name::cancelButton(window)->click();
    QCOMPARE(h.main.windowTitle(), QStringLiteral("新校名Tessaly"));
    QCOMPARE(fileBytes(school.file(QStringLiteral("XM.DLL"))), toGbk(QStringLiteral("新校名")) + "\r\n");
    QVERIFY(h.responder.shown().isEmpty());
}

void TestMainWindow::schoolNameRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // An empty name is refused with a prompt to type one.
    QTest::newRow("empty") << QString() << QStringLiteral("请输入学校名称");
    // The Chinese characters have GBK codes; only the three others are refused, each quoted in “”
    // in the order they appear.
    QTest::newRow("characters GBK has no code for")
        << QStringLiteral("首尔한국学校😀")
        << QStringLiteral("学校名称中的字符“한”“국”“😀”无法保存，请删除或改用其他字符。");
}

// A refused name: the message, the window open with the text, the file and the
// caption as they were.
void TestMainWindow::schoolNameRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    TestSchool school;
    QVERIFY(school.writeSchoolName(QStringLiteral("旧校名")));
    WindowHarness h(school, {.shown = false});
    h.main.MDIForm_Load();
    h.trigger(QStringLiteral("XXMCSZ"));
    auto *window = h.openWindow<SchoolNameWindow>(kSchoolNameWindow);
    QVERIFY(window);
    school_name::nameBox(window)->setText(name);
    school_name::okButton(window)->click();
    // One message titled 提示; the same window stays open with the refused text, and the caption and
    // file keep the old name.
    QCOMPARE(h.responder.texts(), QStringList{message});
    QCOMPARE(h.responder.last().title, QStringLiteral("提示"));
    QCOMPARE(h.openWindow<SchoolNameWindow>(kSchoolNameWindow), window);   // stays open
    QCOMPARE(school_name::nameBox(window)->text(), name);
    QCOMPARE(h.main.windowTitle(), QStringLiteral("旧校名Tessaly"));
    QCOMPARE(fileBytes(school.file(QStringLiteral("XM.DLL"))), toGbk(QStringLiteral("旧校名")) + "\r\n");
    // Closed here so the top-level window does not outlast the test.
    window->close();
}

void TestMainWindow::menuItems_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("menuCaption");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("modal");
    // Each row: the menu's object name and title, the item's object name and text, the registry
    // name of the window it opens, and whether that window runs modally. Several items open the
    // same window, e.g. 打印成绩单 from three menus.
    struct Row {
        const char *menu;
        const char16_t *menuCaption;
        const char *item;
        const char16_t *caption;
        const char16_t *window;
        bool modal;
    };
    const Row rows[] = {
        {"wenjian", u"文件操作(&F)", "XXMCSZ", u"学校名称设置", u"学校名称设置", false},
        {"wenjian", u"文件操作(&F)", "LJFWQ", u"连接服务器设置", u"服务器设置", false},
        {"wenjian", u"文件操作(&F)", "TBSJ", u"下载服务器数据", u"下载服务器数据", false},
        {"wenjian", u"文件操作(&F)", "BDSC", u"本地数据上传", u"数据上传", true},
        {"banzhuren", u"班主任工作(&N)", "richang", u"日常工作记录", u"日常工作记录", false},
        {"banzhuren", u"班主任工作(&N)", "sixiang", u"学生发展记录", u"学生行为纪录", false},
        {"banzhuren", u"班主任工作(&N)", "nianchu", u"年初工作计划", u"年初工作计划", false},
        {"banzhuren", u"班主任工作(&N)", "nianzhong", u"年终工作总结", u"年终工作总结", false},
        {"banzhuren", u"班主任工作(&N)", "caoxing", u"学生操行评定", u"学生操行评定", false},
        {"banzhuren", u"班主任工作(&N)", "ruoxueke", u"薄弱学科查询", u"薄弱学科查询", false},
        {"banzhuren", u"班主任工作(&N)", "QUSHI", u"学生成绩发展趋势", u"学生发展趋势", false},
        {"banzhuren", u"班主任工作(&N)", "DBFX", u"平行班成绩对比分析", u"成绩对比分析", false},
        {"banzhuren", u"班主任工作(&N)", "xueji", u"学生学籍管理", u"学籍管理", false},
        {"banzhuren", u"班主任工作(&N)", "chengjidan", u"打印学生成绩单", u"打印成绩单", false},
        {"banzhuren", u"班主任工作(&N)", "PINGXINBAN", u"打印年级组成绩报表", u"打印成绩报表", false},
        {"banzhuren", u"班主任工作(&N)", "DYKH", u"打印学生考号", u"打印考号", true},
        {"banzhuren", u"班主任工作(&N)", "dianming", u"打印点名册", u"打印点名册", false},
        {"banzhuren", u"班主任工作(&N)", "diaochabiao", u"打印学籍调查表", u"打印学籍调查表", false},
        {"renke", u"科任教师工作(&T)", "luru", u"考试成绩录入", u"任课教师录入成绩", false},
        {"renke", u"科任教师工作(&T)", "fenxi", u"单次成绩分析", u"单科成绩分析", false},
        {"renke", u"科任教师工作(&T)", "DUOCIFENXI", u"多次成绩分析", u"单科多次成绩横向分析", false},
        {"renke", u"科任教师工作(&T)", "dayinchengji", u"打印学生成绩单", u"打印成绩单", false},
        {"jiaodao", u"教导处工作(&U)", "nianjizu", u"年 级 组 设 置", u"年级组设置", false},
        {"jiaodao", u"教导处工作(&U)", "banji", u"班级与班主任设置", u"班级设置", false},
        {"jiaodao", u"教导处工作(&U)", "XKSZ", u"学科及任课教师设置", u"学科设置", false},
        {"jiaodao", u"教导处工作(&U)", "xitong", u"系统密码设置", u"系统安全密码设置", false},
        {"jiaodao", u"教导处工作(&U)", "weihu", u"数据安全维护", u"系统数据安全维护", false},
        {"jiaodao", u"教导处工作(&U)", "fengong", u"查看班主任分工", u"班主任分工", false},
        {"jiaodao", u"教导处工作(&U)", "rengkejiaoshifengong", u"查看任课教师分工", u"任课教师分工", false},
        {"jiaodao", u"教导处工作(&U)", "jwxxgl", u"教务信息管理", u"教务信息管理", false},
        {"jiaodao", u"教导处工作(&U)", "NJZDBFX", u"年级组成绩对比分析", u"成绩对比分析", false},
        {"jiaodao", u"教导处工作(&U)", "xuekeduibi", u"打印学生成绩单", u"打印成绩单", false},
        {"jiaodao", u"教导处工作(&U)", "duibifenxi", u"打印年级组成绩报表", u"打印成绩报表", false},
        {"jiaodao", u"教导处工作(&U)", "fengban", u"新生分班", u"新生分班", false},
        {"jiaodao", u"教导处工作(&U)", "LQTZS", u"打印新生录取通知书", u"打印通知书", false},
        {"jiaowuxinxi", u"教务信息(&M)", "fabuxinxi", u"发布信息", u"发布信息", false},
        {"jiaowuxinxi", u"教务信息(&M)", "chakanxinxi", u"查看信息", u"查看信息", false},
        {"bangzhu", u"帮助(&H)", "xinxi", u"帮助信息", u"帮助内容", false},
        {"bangzhu", u"帮助(&H)", "guanyu", u"关于软件", u"关于", false},
    };
    for (const Row &r : rows) {
        // The item's object name names the data row.
        QTest::newRow(r.item) << QString::fromLatin1(r.menu) << QString::fromUtf16(r.menuCaption)
                              << QString::fromLatin1(r.item) << QString::fromUtf16(r.caption)
                              << QString::fromUtf16(r.window) << r.modal;
    }
}

void TestMainWindow::menuItems()
{
    QFETCH(QString, menu);
    QFETCH(QString, menuCaption);
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QString, window);
    QFETCH(bool, modal);
    // Catches messages a window shows while loading.
    ScriptedResponder quiet;   // a window may report an empty school when it loads
    TestSchool school;
    QVERIFY(school.writeSchoolName(QStringLiteral("实验中学")));
    MainWindow main(school.folder());
    main.MDIForm_Load();

    auto *m = main.findChild<QMenu *>(menu);
    QVERIFY(m);
    QCOMPARE(m->title(), menuCaption);
    auto *action = main.findChild<QAction *>(item);
    QVERIFY(action);
    QVERIFY(m->actions().contains(action));
    QCOMPARE(action->text(), caption);
    QVERIFY(action->shortcut().isEmpty());
    // Usable exactly when its window is built.
    QCOMPARE(action->isEnabled(), main.hasWindow(window));
    registerStandIns(main);
    QVERIFY(action->isEnabled());

    ScriptedResponder responder;   // a built window may report the empty school as it loads
    QString modalName;
    // A modal window runs inside trigger, so the handler is installed first; it records the
    // window's name and closes it so trigger returns.
    if (modal) {
        whenModal([&](QWidget *w) {
            if (!w)
                return;
            modalName = w->objectName();
            w->close();
        });
    }
    action->trigger();
    if (modal) {
        QCOMPARE(modalName, window);
        // The modal window is no longer open once closed; QTRY allows for deferred closing.
        QTRY_VERIFY(!main.openWindow(window));
        return;
    }
    QWidget *w = main.openWindow(window);
    QVERIFY(w);
    QCOMPARE(w->objectName(), window);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(w->windowModality(), Qt::NonModal);
    const WindowInfo *info = windowInfo(window);
    QVERIFY(info);
    // A child window sits in a QMdiSubWindow of the main window's MDI area; any other kind is a
    // top-level window.
    if (info->kind == WindowKind::Child) {
        auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        QVERIFY(sub);
        QCOMPARE(sub->mdiArea(), main_window::mdiArea(&main));
    } else {
        QVERIFY(w->isWindow());
    }
}

void TestMainWindow::menuSeparators()
{
    TestSchool school;
    MainWindow main(school.folder());
    // Each menu in order: item names, separators marked "-" before their control names.
    const QList<QPair<QString, QStringList>> menus = {
        {QStringLiteral("wenjian"), {"XXMCSZ", "LJFWQ", "TBSJ", "BDSC", "-LO", "tuichu"}},
        {QStringLiteral("banzhuren"), {"richang", "sixiang", "nianchu", "nianzhong", "caoxing", "-jj",
                                       "ruoxueke", "QUSHI", "DBFX", "-xian2", "xueji", "-xian3",
                                       "chengjidan", "PINGXINBAN", "DYKH", "dianming", "diaochabiao"}},
        {QStringLiteral("renke"), {"luru", "fenxi", "DUOCIFENXI", "-xian5", "dayinchengji"}},
        {QStringLiteral("jiaodao"), {"nianjizu", "banji", "XKSZ", "-luh", "xitong", "weihu", "-xian7",
                                     "fengong", "rengkejiaoshifengong", "jwxxgl", "-ERT", "NJZDBFX",
                                     "-xian6", "xuekeduibi", "duibifenxi", "-GHJKK", "fengban", "LQTZS"}},
        {QStringLiteral("jiaowuxinxi"), {"fabuxinxi", "chakanxinxi"}},
        {QStringLiteral("bangzhu"), {"xinxi", "guanyu"}},
    };
    QStringList bar;
    // The bar's actions are the six menus in order; each is expected to carry a menu.
    for (QAction *a : main.menuBar()->actions())
        bar << a->menu()->objectName();
    QStringList expectedBar;
    for (const auto &m : menus)
        expectedBar << m.first;
    QCOMPARE(bar, expectedBar);
    for (const auto &m : menus) {
        QStringList got;
        for (QAction *a : main.findChild<QMenu *>(m.first)->actions())
            got << (a->isSeparator() ? QStringLiteral("-") : QString()) + a->objectName();
        QCOMPARE(got, m.second);
    }
    // 退出 opens no window, so it is enabled even without a registry entry.
    auto *exit = main.findChild<QAction *>(QStringLiteral("tuichu"));
    QCOMPARE(exit->text(), QStringLiteral("退出"));
    QVERIFY(exit->isEnabled());
}

// The characters whose glyphs the idle moment draws are those of the program's
// texts: every one outside ASCII of the menus and the toolbar is among them,
// once, in order, and none is ASCII.
void TestMainWindow::textCharactersHoldTheMenus()
{
    // More than 300 characters, all outside ASCII and strictly increasing, so each appears once
    // and in order.
    const QString characters = programTextCharacters();
    QVERIFY(characters.size() > 300);
    for (qsizetype i = 0; i < characters.size(); ++i) {
        QVERIFY(characters[i].unicode() > 0x7f);
        QVERIFY2(i == 0 || characters[i - 1] < characters[i], qPrintable(characters.mid(i - 1, 2)));
    }
    TestSchool school;
    MainWindow main(school.folder());
    // Every action's text and tooltip and every menu's title of a fresh main window is collected.
    QStringList texts;
    for (QAction *a : main.findChildren<QAction *>())
        texts << a->text() << a->toolTip();
    for (QMenu *m : main.findChildren<QMenu *>())
        texts << m->title();
    QString missing;
    for (const QString &text : std::as_const(texts)) {
        for (const QChar c : text) {
            // Each missing character is listed once, so the failure message shows every one not
            // drawn.
            if (c.unicode() > 0x7f && !characters.contains(c) && !missing.contains(c))
                missing += c;
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    // Guards against empty texts, which would let the missing check pass with nothing in it.
    QVERIFY(texts.join(QString()).contains(QStringLiteral("录入成绩")));
}

namespace {

// A chart as drawn before anything is put in it, wherever it stands: its caption,
// size and the captions and fonts of its labels.
QString chartLook(const chart::ChartFrame &frame)
{
    // First line "caption WxH", then one line per label with its key, caption, face and point
    // size; two looks are equal only when all of these match.
    QStringList parts{QStringLiteral("%1 %2x%3").arg(frame.caption).arg(frame.width).arg(frame.height)};
    for (auto it = frame.labels().cbegin(); it != frame.labels().cend(); ++it) {
        for (const chart::LabelElement &l : it.value())
            parts << QStringLiteral("%1 %2 %3 %4").arg(it.key(), l.caption, l.face).arg(l.pointSize);
    }
    return parts.join(u'\n');
}

} // namespace

// The charts the idle moment draws ahead are those the windows show at their
// opening, every one of them, and no other.
void TestMainWindow::chartsDrawnAheadAreTheOpenedOnes()
{
    QStringList ahead;
    for (const chart::ChartFrame &frame : chartsAtOpening())
        ahead << chartLook(frame);
    TestSchool school;
    // The test's connection is closed before the harness opens the file; signing in as
    // administrator lets windows show what they show to that account.
    school.closeDb();
    WindowHarness h(school, {.signedIn = WindowHarness::kAdmin, .shown = false});
    QStringList opened;
    for (const WindowInfo &info : kWindows) {
        const QString name = QString::fromUtf16(info.name);
        // Windows without a builder are skipped.
        if (!h.main.hasWindow(name))
            continue;
        QWidget *w = h.main.showWindow(name);
        QVERIFY2(w, qPrintable(name));
        for (const chart::ChartSurface *surface : w->findChildren<chart::ChartSurface *>()) {
            // Only charts that show together with the window count, not those in hidden panels.
            if (surface->isVisibleTo(w))
                opened << chartLook(surface->frame());
        }
    }
    // Both directions are checked: each shown chart was drawn ahead, and each one drawn ahead is
    // shown by some window; a failure prints the look's first line.
    QVERIFY(opened.size() >= 4);
    for (const QString &look : std::as_const(opened))
        QVERIFY2(ahead.contains(look), qPrintable(QStringLiteral("not drawn ahead: ") + look.section(u'\n', 0, 0)));
    for (const QString &look : std::as_const(ahead))
        QVERIFY2(opened.contains(look), qPrintable(QStringLiteral("drawn ahead, shown by no window: ") + look.section(u'\n', 0, 0)));
}

void TestMainWindow::toolBar()
{
    TestSchool school;
    MainWindow main(school.folder());
    auto *bar = main.findChild<QToolBar *>(QStringLiteral("tbToolBar"));
    QVERIFY(bar);
    QStringList got;
    // Separators appear as "|" between the key groups.
    for (QAction *a : bar->actions())
        got << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    const QStringList expected = {
        QStringLiteral("服务器设置"), QStringLiteral("下载服务器数据"), QStringLiteral("上传本地数据"), "|",
        QStringLiteral("打印"), "|",
        QStringLiteral("薄弱学科查询"), QStringLiteral("发展趋势"), QStringLiteral("管理学籍"), "|",
        QStringLiteral("录入成绩"), QStringLiteral("单科单次成绩分析"), QStringLiteral("单科多次成绩分析"), "|",
        QStringLiteral("学生成绩单"), QStringLiteral("年级组内成绩对比分析"), QStringLiteral("年级组间成绩对比"), "|",
        QStringLiteral("发布教学信息"), QStringLiteral("查看教学信息"), "|",
        QStringLiteral("帮助"), QStringLiteral("关于"),
    };
    QCOMPARE(got, expected);
    QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // Each key draws a themed icon (named by the theme) of its own, and every
    // window carries the program's icon.
    QSet<QString> iconNames;
    // 17 keys, none of them a separator, must each have a themed icon with a name that draws at 24
    // pixels.
    for (QAction *a : bar->actions()) {
        if (a->isSeparator())
            continue;
        QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
        QVERIFY2(!a->icon().name().isEmpty(), qPrintable(a->objectName()));
        QVERIFY2(!a->icon().pixmap(24).isNull(), qPrintable(a->objectName()));
        iconNames.insert(a->icon().name());
    }
    // 17 distinct names for 17 keys: no two keys share an icon.
    QCOMPARE(iconNames.size(), 17);
    QVERIFY(!main.windowIcon().pixmap(32).isNull());
    // The window icon draws the same 32-pixel image as programIcon.
    QCOMPARE(main.windowIcon().pixmap(32).toImage(), programIcon().pixmap(32).toImage());
    // The window is resized before the grab so the whole toolbar is in the saved screenshot.
    main.resize(1000, 200);
    tessaly::test::saveShot(main.grab().toImage(), QStringLiteral("main_window"));
}

void TestMainWindow::toolBarButtons_data()
{
    // Each row: the key's object name, its tooltip, the window it opens (empty for none) and
    // whether that window is modal.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("window");   // empty: opens nothing
    QTest::addColumn<bool>("modal");
    struct Row {
        const char16_t *key;
        const char16_t *tooltip;
        const char16_t *window;
        bool modal;
    };
    const Row rows[] = {
        {u"服务器设置", u"连接服务器", u"服务器设置", false},
        {u"下载服务器数据", u"下载服务器数据", u"下载服务器数据", false},
        {u"上传本地数据", u"上传本地数据", u"数据上传", true},
        {u"薄弱学科查询", u"单生薄弱学科查询", u"薄弱学科查询", false},
        {u"发展趋势", u"单生成绩发展趋势", u"学生发展趋势", false},
        {u"管理学籍", u"班主任管理学籍", u"学籍管理", false},
        {u"录入成绩", u"录入成绩", u"任课教师录入成绩", false},
        {u"单科单次成绩分析", u"单科单次成绩分析", u"单科成绩分析", false},
        {u"单科多次成绩分析", u"单科多次成绩分析", u"单科多次成绩横向分析", false},
        {u"学生成绩单", u"学生成绩单", u"打印成绩单", false},
        {u"年级组内成绩对比分析", u"年级组内成绩对比分析", u"成绩对比分析", false},
        {u"年级组间成绩对比", u"年级组间成绩对比分析", u"", false},
        {u"发布教学信息", u"发布教学信息", u"发布信息", false},
        {u"查看教学信息", u"查看教学信息", u"查看信息", false},
        {u"帮助", u"帮助内容", u"帮助内容", false},
        {u"关于", u"关于软件……", u"关于", false},
    };
    for (const Row &r : rows) {
        // The row is named by the key, as UTF-8.
        QTest::newRow(QString::fromUtf16(r.key).toUtf8().constData())
            << QString::fromUtf16(r.key) << QString::fromUtf16(r.tooltip) << QString::fromUtf16(r.window)
            << r.modal;
    }
}

void TestMainWindow::toolBarButtons()
{
    QFETCH(QString, key);
    QFETCH(QString, tooltip);
    QFETCH(QString, window);
    QFETCH(bool, modal);
    ScriptedResponder quiet;   // a window may report an empty school when it loads
    TestSchool school;
    QVERIFY(school.writeSchoolName(QStringLiteral("实验中学")));
    MainWindow main(school.folder());
    main.MDIForm_Load();
    auto *bar = main.findChild<QToolBar *>(QStringLiteral("tbToolBar"));
    QAction *button = nullptr;
    for (QAction *a : bar->actions()) {
        if (a->objectName() == key)
            button = a;
    }
    QVERIFY(button);
    QCOMPARE(button->toolTip(), tooltip);
    // Before registerStandIns a key is enabled exactly when it names a window and that window has
    // a builder.
    QCOMPARE(button->isEnabled(), !window.isEmpty() && main.hasWindow(window));
    registerStandIns(main);
    // 年级组间成绩对比 names no window, so registering every window still leaves it disabled.
    if (window.isEmpty()) {
        // No window answers this key: it stays disabled.
        QVERIFY(!button->isEnabled());
        return;
    }
    QVERIFY(button->isEnabled());
    QString modalName;
    // A modal window runs inside trigger; the handler records its name and closes it.
    if (modal) {
        whenModal([&](QWidget *w) {
            if (!w)
                return;
            modalName = w->objectName();
            w->close();
        });
    }
    button->trigger();
    if (modal) {
        QCOMPARE(modalName, window);
        return;
    }
    QWidget *w = main.openWindow(window);
    QVERIFY(w);
    QCOMPARE(w->windowModality(), Qt::NonModal);
}

void TestMainWindow::printDropDown()
{
    ScriptedResponder quiet;   // 打印成绩单 reports the empty school as it loads
    TestSchool school;
    QVERIFY(school.writeSchoolName(QStringLiteral("实验中学")));
    MainWindow main(school.folder());
    main.MDIForm_Load();
    // 打印 is a toolbar action carrying a two-item menu; both items' windows are built, so
    // everything is enabled before registerStandIns too.
    auto *print = main.findChild<QAction *>(QStringLiteral("打印"));
    QVERIFY(print);
    QVERIFY(print->menu());
    // Both items are built: 成绩单 and the comparison behind "成绩报表".
    QCOMPARE(print->menu()->actions().size(), 2);
    QVERIFY(print->menu()->actions().at(0)->isEnabled());
    QVERIFY(print->menu()->actions().at(1)->isEnabled());
    QVERIFY(print->isEnabled());
    registerStandIns(main);
    QVERIFY(print->isEnabled());
    const QList<QAction *> items = print->menu()->actions();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0]->text(), QStringLiteral("成绩单"));
    QCOMPARE(items[0]->objectName(), QStringLiteral("打印成绩单"));
    QCOMPARE(items[1]->text(), QStringLiteral("成绩报表"));
    QCOMPARE(items[1]->objectName(), QStringLiteral("打印对比分析报表"));

    ScriptedResponder responder;   // a built window may report the empty school as it loads
    // A click on the button itself opens nothing.
    print->trigger();
    QVERIFY(main_window::mdiArea(&main)->subWindowList().isEmpty());

    // 成绩单 opens the transcript window; 成绩报表 opens the comparison and leaves the score report
    // closed.
    items[0]->trigger();
    QVERIFY(main.openWindow(kTranscriptWindow));
    // "成绩报表" opens the comparison, not the score report.
    items[1]->trigger();
    QVERIFY(main.openWindow(kComparisonWindow));
    QVERIFY(!main.openWindow(kScoreReportWindow));
}

void TestMainWindow::switchedOffItemsKeepToolBar()
{
    TestSchool school;
    MainWindow main(school.folder());
    // LJFWQ is switched off before registerStandIns and the other two after; all three stay
    // disabled, so registering a window does not switch an item back on.
    main.switchOffMenuItem(QStringLiteral("LJFWQ"));
    registerStandIns(main);
    main.switchOffMenuItem(QStringLiteral("TBSJ"));
    main.switchOffMenuItem(QStringLiteral("BDSC"));
    QVERIFY(!main.findChild<QAction *>(QStringLiteral("LJFWQ"))->isEnabled());
    QVERIFY(!main.findChild<QAction *>(QStringLiteral("TBSJ"))->isEnabled());
    QVERIFY(!main.findChild<QAction *>(QStringLiteral("BDSC"))->isEnabled());
    // Toolbar buttons are never switched off.
    auto *server = main.findChild<QAction *>(QStringLiteral("服务器设置"));
    auto *download = main.findChild<QAction *>(QStringLiteral("下载服务器数据"));
    QVERIFY(server->isEnabled());
    QVERIFY(download->isEnabled());
    server->trigger();
    QVERIFY(main.openWindow(kServerSettingsWindow));
}

void TestMainWindow::secondOpenRaises()
{
    ScriptedResponder responder;   // a built window may report the empty school as it loads
    TestSchool school;
    QVERIFY(school.writeSchoolName(QStringLiteral("实验中学")));
    MainWindow main(school.folder());
    main.MDIForm_Load();
    main.show();
    int built = 0;
    // The counting builder is registered before registerStandIns so the latter keeps it.
    main.registerWindow(kRegisterWindow, [&](WindowHost &, QWidget *) {
        ++built;
        return new QWidget;
    });
    registerStandIns(main);
    main.findChild<QAction *>(QStringLiteral("xueji"))->trigger();
    QWidget *first = main.openWindow(kRegisterWindow);
    QVERIFY(first);
    QCOMPARE(built, 1);

    // Another window comes to the front, then the register is chosen again.
    main.findChild<QAction *>(QStringLiteral("luru"))->trigger();
    QCOMPARE(main_window::mdiArea(&main)->activeSubWindow()->widget(), main.openWindow(kScoreEntryWindow));
    // The toolbar key reaches the same register: no second build, still two subwindows, and the
    // register is active.
    main.findChild<QAction *>(QStringLiteral("管理学籍"))->trigger();
    QCOMPARE(main.openWindow(kRegisterWindow), first);
    QCOMPARE(built, 1);
    QCOMPARE(main_window::mdiArea(&main)->subWindowList().size(), 2);
    QCOMPARE(main_window::mdiArea(&main)->activeSubWindow()->widget(), first);

    // A top-level window is raised the same way.
    QWidget *name = main.showWindow(kSchoolNameWindow);
    QVERIFY(name);
    // A second showWindow of a top-level window returns the same widget; it is closed so it does
    // not outlast the test.
    QCOMPARE(main.showWindow(kSchoolNameWindow), name);
    name->close();
}

void TestMainWindow::closedWindowIsBuiltAgain()
{
    TestSchool school;
    MainWindow main(school.folder());
    int built = 0;
    main.registerWindow(kRegisterWindow, [&](WindowHost &, QWidget *) {
        ++built;
        return new QWidget;
    });
    QWidget *first = main.showWindow(kRegisterWindow);
    QVERIFY(first);
    // A window closes itself with its frame: no empty frame stays behind.
    CloseWindow(first);
    QTRY_VERIFY(!main.openWindow(kRegisterWindow));
    QTRY_VERIFY(main_window::mdiArea(&main)->subWindowList().isEmpty());
    // Showing it again calls the builder again, so built reaches 2.
    QVERIFY(main.showWindow(kRegisterWindow));
    QCOMPARE(built, 2);
}

void TestMainWindow::closedWindowLeavesItsConnection()
{
    // The next window on the file takes the connection a closed one left open;
    // the main window going closes it.
    TestSchool school;
    QString name;
    {
        MainWindow main(school.folder());
        // openpath is pointed at the test database so the probes get connections to it.
        main.session().openpath = school.dbPath();
        main.registerWindow(kRegisterWindow, makeWindow<LoadProbe>);
        main.registerWindow(kScoreEntryWindow, makeWindow<LoadProbe>);
        QPointer<LoadProbe> first = qobject_cast<LoadProbe *>(main.showWindow(kRegisterWindow));
        QVERIFY(first && first->connection().ok());
        // The connection name is kept to compare with the second window's and to check its
        // removal.
        name = first->connection().handle().connectionName();
        CloseWindow(first);
        // QPointer turns null once the closed window is deleted, which QTRY waits for.
        QTRY_VERIFY(!first);
        auto *second = qobject_cast<LoadProbe *>(main.showWindow(kScoreEntryWindow));
        QVERIFY(second);
        // The second window gets the same named connection the first one left.
        QCOMPARE(second->connection().handle().connectionName(), name);
        QVERIFY(QSqlDatabase::contains(name));
    }
    // Once the main window is destroyed at the block's end the named connection is gone from
    // QSqlDatabase's list.
    QVERIFY(!QSqlDatabase::contains(name));
}

void TestMainWindow::formLoadRunsAfterPlacement()
{
    TestSchool school;
    MainWindow main(school.folder());
    main.registerWindow(kRegisterWindow, makeWindow<LoadProbe>);
    main.registerWindow(kUploadWindow, makeWindow<LoadProbe>);
    auto *child = qobject_cast<LoadProbe *>(main.showWindow(kRegisterWindow));
    QVERIFY(child);
    // The child's Form_Load ran inside its MDI frame before being shown, and its object name was
    // already the registry name.
    QVERIFY(child->loaded);
    QVERIFY(child->inMdi);
    QVERIFY(!child->visibleAtLoad);
    QCOMPARE(child->objectName(), QStringLiteral("学籍管理"));
    auto *dialog = qobject_cast<LoadProbe *>(main.showWindow(kUploadWindow));
    QVERIFY(dialog);
    // The upload window's Form_Load ran while it was already a top-level window and before it was
    // shown; it is closed so it does not outlast the test.
    QVERIFY(dialog->loaded);
    QVERIFY(dialog->topLevel);
    QVERIFY(!dialog->visibleAtLoad);
    dialog->close();
}

// A window larger than the area shows the area's scroll bars. A panel shown in
// the window changes its layout, not the bars: they are not painted again.
void TestMainWindow::windowLayoutRepaintsNoAreaScrollBar()
{
    TestSchool school;
    MainWindow main(school.folder());
    QWidget *panel = nullptr;
    main.registerWindow(kRegisterWindow, [&](WindowHost &, QWidget *) {
        // A window of at least 2000 × 1500 in a 640 × 480 main window makes both area scroll bars
        // show; the panel starts hidden.
        auto *w = new QWidget;
        auto *layout = new QVBoxLayout(w);
        panel = new QLabel(QStringLiteral("面板"));
        panel->hide();
        layout->addWidget(panel);
        layout->addWidget(new QLabel(QStringLiteral("学籍")));
        layout->addStretch();
        w->setMinimumSize(2000, 1500);
        return w;
    });
    main.resize(640, 480);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QVERIFY(main.showWindow(kRegisterWindow));
    QScrollBar *across = main_window::mdiArea(&main)->horizontalScrollBar();
    QScrollBar *down = main_window::mdiArea(&main)->verticalScrollBar();
    QTRY_VERIFY(across->isVisible() && down->isVisible());
    // The wait lets the opening's paints finish before counting starts.
    QTest::qWait(20);   // the opening's paints are done

    // Paints are counted only from here on.
    PaintCounter paints;
    // Showing the panel repaints it; after the pending events are processed neither scroll bar has
    // been painted.
    panel->show();
    QTRY_VERIFY(paints.count(panel) > 0);
    QApplication::processEvents();
    QCOMPARE(paints.count(across), 0);
    QCOMPARE(paints.count(down), 0);
}

void TestMainWindow::modalPlainWidget()
{
    TestSchool school;
    MainWindow main(school.folder());
    // The builder returns a plain QWidget with the given parent; showModal must make it
    // application-modal itself.
    main.registerWindow(kExamNumberWindow, [](WindowHost &, QWidget *parent) { return new QWidget(parent); });
    Qt::WindowModality modality = Qt::NonModal;
    // The handler records the modality and closes the window so showModal can return.
    whenModal([&](QWidget *w) {
        if (!w)
            return;
        modality = w->windowModality();
        w->close();
    });
    main.showModal(kExamNumberWindow);   // returns once the window has closed
    QCOMPARE(modality, Qt::ApplicationModal);
    QTRY_VERIFY(!main.openWindow(kExamNumberWindow));
}

void TestMainWindow::exitEndsAtOnce()
{
    ScriptedResponder quiet;   // a window may report an empty school when it loads
    TestSchool school;
    MainWindow main(school.folder());
    registerStandIns(main);
    main.showWindow(kRegisterWindow);
    int quits = 0;
    // The quit handler replaces quitting, so the count shows 退出 asked to end exactly once.
    main.setQuitHandler([&] { ++quits; });
    ScriptedResponder responder;
    main.findChild<QAction *>(QStringLiteral("tuichu"))->trigger();
    QCOMPARE(quits, 1);
    QVERIFY(responder.shown().isEmpty());   // nothing is asked
}

// Ending the program closes the open windows first, so unsaved input is asked
// about as when the window itself is closed; staying keeps the program running.
void TestMainWindow::endingAsksAboutUnsavedInput()
{
    TestSchool school;
    // A class with a head teacher, signed in as that head teacher, so the register allows adding a
    // student.
    school.addGradeGroup(QStringLiteral("初二年级组"));
    school.addClass(QStringLiteral("初二年级组"), QStringLiteral("三班"), QStringLiteral("王老师"), QStringLiteral("t1"));
    school.closeDb();
    WindowHarness h(school, {.signedIn = QStringLiteral("王老师"), .today = QDate(2005, 10, 15)});
    int quits = 0;
    h.main.setQuitHandler([&] { ++quits; });
    auto *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    choose(gradeGroupCombo(w), QStringLiteral("初二年级组"));
    choose(classCombo(w), QStringLiteral("三班"));
    QVERIFY(addStudentButton(w)->isEnabled());
    // The unsaved new student makes closing the register ask a question.
    addStudentButton(w)->click();   // a new student, not saved

    // Cancel to the question: 退出 does not quit, the register stays open, and exactly one question
    // with a cancel button was shown.
    h.responder.answer(Answer::Cancel);
    h.trigger(QStringLiteral("tuichu"));
    QCOMPARE(quits, 0);
    QVERIFY(h.isOpen(kRegisterWindow));
    QCOMPARE(h.responder.shown().size(), 1);
    QVERIFY(h.responder.last().hasCancel);

    h.responder.answer(Answer::Cancel);
    // Closing the main window directly is refused the same way.
    QVERIFY(!h.main.close());
    QVERIFY(h.isOpen(kRegisterWindow));

    // No, discarding the input: 退出 quits once, the register closes, and no student reaches 初中.
    h.responder.answer(Answer::No);
    h.trigger(QStringLiteral("tuichu"));
    QCOMPARE(quits, 1);
    QTRY_VERIFY(!h.isOpen(kRegisterWindow));
    QCOMPARE(school.count(QStringLiteral(R"(select count(*) from "初中")")), 0);
}

void TestMainWindow::everyCloseAsksTheWindow()
{
    TestSchool school;
    MainWindow main(school.folder());
    int quits = 0;
    main.setQuitHandler([&] { ++quits; });
    // Both windows are CloseProbe, which refuse every close until allowed.
    main.registerWindow(kRegisterWindow, makeWindow<CloseProbe>);
    main.registerWindow(kUploadWindow, makeWindow<CloseProbe>);
    QPointer<CloseProbe> child = qobject_cast<CloseProbe *>(main.showWindow(kRegisterWindow));
    QPointer<CloseProbe> dialog = qobject_cast<CloseProbe *>(main.showWindow(kUploadWindow));
    QVERIFY(child && dialog);
    auto *frame = qobject_cast<QMdiSubWindow *>(child->parentWidget());
    QVERIFY(frame);

    // Refused: its own 关闭, the frame's close box, a dialog's close, the program's end.
    QVERIFY(!CloseWindow(child));
    QVERIFY(!frame->close());
    QVERIFY(!dialog->close());
    // The three direct closes ask once each; ending the program asks the first window, is refused
    // and stops, giving 3 + 1 questions and no quit.
    main.endProgramChosen();
    QCOMPARE(quits, 0);
    QCOMPARE(child->asked + dialog->asked, 3 + 1);   // the end stops at the first refusal
    QVERIFY(main.openWindow(kRegisterWindow));
    QVERIFY(main.openWindow(kUploadWindow));

    // With both windows allowing it, ending asks them, quits once, and both windows are deleted.
    child->allowed = true;
    dialog->allowed = true;
    main.endProgramChosen();
    QCOMPARE(quits, 1);
    QTRY_VERIFY(!child && !dialog);
    QVERIFY(!main.openWindow(kRegisterWindow));
}

// 否 to the prompt about a damaged data.mdb ends the program at its start: no
// main window is shown, on the unusable file or otherwise.
void TestMainWindow::declinedStartEnds()
{
    TestSchool school;
    QVERIFY(school.writeSchoolName(QStringLiteral("实验中学")));
    school.closeDb();
    // The database file is overwritten with bytes that are not a database.
    putFile(school.dbPath(), "not a database, damaged on the disk");
    ScriptedResponder responder;
    // The queued false answers 否 to the prompt about the unusable database.
    responder.answer(false);
    ProgramFontScope font;
    // startProgram returns null after showing only the unavailable-database text.
    const std::unique_ptr<MainWindow> w = startProgram(*qobject_cast<QApplication *>(qApp), school.folder());
    QCOMPARE(responder.texts(), QStringList{databaseUnavailableText(false)});
    QVERIFY(!w);
    // No top-level widget is left visible; a failure prints the visible widget's object name.
    for (const QWidget *top : QApplication::topLevelWidgets())
        QVERIFY2(!top->isVisible(), qPrintable(top->objectName()));
}

// QTEST_MAIN builds the application and runs TestMainWindow; the moc include is needed for the
// Q_OBJECT classes declared in this file.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
