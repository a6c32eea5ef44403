// The server database's location: the path derivation, 服务器设置 and
// 与服务器的连接.
#include "fixtures/controls/shell.h"
#include "fixtures/files.h"
#include "fixtures/server_share.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "kit/window_names.h"
#include "base/gbk.h"
#include "db/share_paths.h"
#include "widgets/messages.h"
#include "shell/connection_failure_dialog.h"
#include "shell/server_location.h"
#include "transfer/server_location.h"
#include "shell/server_settings_window.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
using namespace Qt::StringLiterals;

namespace {

// The refusal text common to all bad paths. badPathIsRefused appends either the expected form of
// the path or the folder that was looked in.
const QString kRefusal = u"您输入的网络路径不正确,无法连接网络服务器数据库。\r\r     请重新设置路径,或与管理员联系。"_s;

// Returns false both when no action has that object name and when it is disabled.
bool menuItemOn(WindowHarness &h, const QString &name)
{
    auto *a = h.main.findChild<QAction *>(name);
    return a && a->isEnabled();
}

// A local school, a server school published on \\PC1, and the harness.
struct Setup {
    // Members are built in declaration order. serverPath's initializer uses server and
    // serverSchool, which are declared above it, and the harness is built after the local school
    // it opens.
    TestSchool local;
    TestSchool serverSchool;
    ServerShare server;
    QString serverPath = server.publish(serverSchool);
    WindowHarness h{local, {.shown = false}};
    // The quit handler only counts calls, so a request to end the program can be checked without
    // the test process exiting.
    int quits = 0;
    Setup() { h.main.setQuitHandler([this] { ++quits; }); }
};

} // namespace

class TestServerLocation : public QObject {
    Q_OBJECT

private slots:
    void derivation_data();
    void derivation();
    void goodPathIsSavedAndUsed();
    void labelsExampleConnects();
    void badPathIsRefused_data();
    void badPathIsRefused();
    void answerNoKeepsTheDatabase();
    void localDatabaseChoice_data();
    void localDatabaseChoice();
    void exitTestsTheDatabaseInUse_data();
    void exitTestsTheDatabaseInUse();
    void failureDialogOpensServerSettings();
    void failureDialogQuits();
};

// Worked example: the installer path is cut at the first "Tessaly安装" and "shuju$\data.mdb" is put
// in its place, so "\\PC1\Tessaly安装\setup.exe" gives "\\PC1\shuju$\data.mdb". There is no result
// when the marker is missing or stands at the very start, but a single character before it is
// enough.
void TestServerLocation::derivation_data()
{
    QTest::addColumn<QString>("installer");
    QTest::addColumn<QString>("database");   // empty: no derivation
    QTest::newRow("the usual path") << uR"(\\PC1\Tessaly安装\setup.exe)"_s << uR"(\\PC1\shuju$\data.mdb)"_s;
    QTest::newRow("none") << uR"(\\server\Tessaly\setup.exe)"_s << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("first") << uR"(Tessaly安装\setup.exe)"_s << QString();
    QTest::newRow("second character") << uR"(\Tessaly安装\setup.exe)"_s << uR"(\shuju$\data.mdb)"_s;
    QTest::newRow("twice: cut at the first")
        << uR"(\\PC1\a\Tessaly安装\b\Tessaly安装\setup.exe)"_s << uR"(\\PC1\a\shuju$\data.mdb)"_s;
}

void TestServerLocation::derivation()
{
    QFETCH(QString, installer);
    QFETCH(QString, database);
    // An empty result stands for no derivation, so the empty column matches the empty optional.
    QCOMPARE(ServerDatabasePath(installer).value_or(QString()), database);
}

void TestServerLocation::goodPathIsSavedAndUsed()
{
    Setup s;
    // A saved path fills the box when the window loads.
    QVERIFY(writeLineGbk(s.local.file(u"PATH.DLL"_s), ServerShare::installerPath()));
    auto *w = s.h.open<ServerSettingsWindow>(kServerSettingsWindow);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), u"连接服务器设置"_s);
    QCOMPARE(server_settings::pathBox(w)->text(), ServerShare::installerPath());
    saveShot(w->grab().toImage(), u"server_settings"_s);

    QFile::remove(s.local.file(u"PATH.DLL"_s));
    // Answers yes to the save question that a good path brings up.
    s.h.responder.answer(true);
    QTest::mouseClick(server_settings::testButton(w), Qt::LeftButton);

    QCOMPARE(s.h.responder.texts(), QStringList{u"恭喜！您输入的路径与服务器数据连接正确，是否保存本路径？"_s});
    QCOMPARE(s.h.responder.last().title, u"提示"_s);
    QCOMPARE(fileBytes(s.local.file(u"PATH.DLL"_s)), toGbk(ServerShare::installerPath()) + "\r\n");
    // After a successful test the session uses the published server database. The connect item is
    // switched off and the one named TBSJ switched on, while the toolbar's 服务器设置 action stays
    // enabled.
    QCOMPARE(s.h.session().openpath, s.serverPath);
    QVERIFY(!menuItemOn(s.h, u"LJFWQ"_s));
    QVERIFY(menuItemOn(s.h, u"TBSJ"_s));
    QVERIFY(s.h.main.findChild<QAction *>(u"服务器设置"_s)->isEnabled());   // toolbar buttons stay
    QTRY_VERIFY(!s.h.isOpen(kServerSettingsWindow));
}

void TestServerLocation::labelsExampleConnects()
{
    // The path the window's own text shows as the way to write it, on a server
    // named as in the example, connects.
    Setup s;
    const QString serverPath = s.server.publish(s.serverSchool, u"server"_s);
    auto *w = s.h.open<ServerSettingsWindow>(kServerSettingsWindow);
    // Takes from the window's help text the first example path on a server named "server" and
    // ending in setup.exe. The school is published under that name too, so the example must
    // actually connect.
    const QRegularExpressionMatch example
        = QRegularExpression(uR"(\\\\server\\\S+?\\setup\.exe)"_s).match(server_settings::howToLabel(w)->text());
    QVERIFY2(example.hasMatch(), qPrintable(server_settings::howToLabel(w)->text()));
    server_settings::pathBox(w)->setText(example.captured());
    s.h.responder.answer(true);
    QTest::mouseClick(server_settings::testButton(w), Qt::LeftButton);
    QCOMPARE(s.h.responder.texts(), QStringList{u"恭喜！您输入的路径与服务器数据连接正确，是否保存本路径？"_s});
    QCOMPARE(s.h.session().openpath, serverPath);
}

void TestServerLocation::badPathIsRefused_data()
{
    QTest::addColumn<QString>("installer");
    QTest::addColumn<QString>("named");   // what the refusal names: the folder looked in, or the path's form
    // Form hint for input that has no server part before the marker.
    const QString form = u"\r\r     路径应写作：\\\\服务器名\\Tessaly安装\\setup.exe"_s;
    QTest::newRow("empty") << QString() << form;
    QTest::newRow("name first") << u"Tessaly安装\\setup.exe"_s << form;
    // Nothing is published on PC2, so the refusal names the share folder and its local mount
    // place, which is filled in from the mount root at the %1.
    QTest::newRow("no database on that computer") << ServerShare::installerPath(u"PC2"_s)
                                                  << u"\r\r     查找的文件夹：\\\\PC2\\shuju$（本机位置：%1）"_s;
}

void TestServerLocation::badPathIsRefused()
{
    QFETCH(QString, installer);
    QFETCH(QString, named);
    Setup s;
    const QString before = s.h.session().openpath;
    // Opened as a plain dialog, with its controls found by object name.
    auto *w = s.h.open<QDialog>(kServerSettingsWindow);
    control<QLineEdit>(w, "Text1")->setText(installer);
    QTest::mouseClick(control<QPushButton>(w, "Command5"), Qt::LeftButton);

    QCOMPARE(s.h.responder.shown().size(), 1);
    if (named.contains(u"%1"_s))
        named = named.arg(QDir::toNativeSeparators(db::shareMountRoot() + u"/PC2/shuju$"_s));
    QCOMPARE(s.h.responder.last().text, kRefusal + named);
    QCOMPARE(s.h.responder.last().title, u"提示"_s);
    // The refusal is a notice, not a question. Nothing is saved, the session keeps its database
    // and the window stays open for another try.
    QVERIFY(!s.h.responder.last().isQuestion);
    QVERIFY(!QFile::exists(s.local.file(u"PATH.DLL"_s)));
    QCOMPARE(s.h.session().openpath, before);
    QVERIFY(menuItemOn(s.h, u"LJFWQ"_s));
    QVERIFY(s.h.isOpen(kServerSettingsWindow));
}

void TestServerLocation::answerNoKeepsTheDatabase()
{
    Setup s;
    // Even when the session already uses the server copy, answering no leaves openpath exactly as
    // it was.
    s.h.session().openpath = s.serverPath;   // even the server copy stays
    auto *w = s.h.open<ServerSettingsWindow>(kServerSettingsWindow);
    server_settings::pathBox(w)->setText(ServerShare::installerPath());
    s.h.responder.answer(false);
    QTest::mouseClick(server_settings::testButton(w), Qt::LeftButton);
    QCOMPARE(s.h.responder.last().text, u"现在继续使用本机数据库。"_s);
    // This notice uses the program title rather than "提示".
    QCOMPARE(s.h.responder.last().title, kProgramTitle);
    QCOMPARE(s.h.session().openpath, s.serverPath);
    QVERIFY(!QFile::exists(s.local.file(u"PATH.DLL"_s)));
    QVERIFY(menuItemOn(s.h, u"LJFWQ"_s));
    QVERIFY(s.h.isOpen(kServerSettingsWindow));
}

void TestServerLocation::localDatabaseChoice_data()
{
    QTest::addColumn<bool>("fromFailureDialog");
    QTest::newRow("服务器设置") << false;
    QTest::newRow("与服务器的连接") << true;
}

void TestServerLocation::localDatabaseChoice()
{
    QFETCH(bool, fromFailureDialog);
    Setup s;
    QVERIFY(s.local.writeSchoolName(u"实验中学"_s));
    s.h.main.setWindowTitle(u"Tessaly"_s);
    s.h.session().openpath = s.serverPath;
    if (fromFailureDialog) {
        auto *w = s.h.open<ConnectionFailureDialog>(kConnectionFailureDialog);
        QTest::mouseClick(connection_failure::localDatabaseButton(w), Qt::LeftButton);
    } else {
        auto *w = s.h.open<ServerSettingsWindow>(kServerSettingsWindow);
        QTest::mouseClick(server_settings::useLocalButton(w), Qt::LeftButton);
    }
    QCOMPARE(s.h.session().openpath, s.local.dbPath());
    QVERIFY(!menuItemOn(s.h, u"TBSJ"_s));
    QVERIFY(!menuItemOn(s.h, u"BDSC"_s));
    QVERIFY(menuItemOn(s.h, u"LJFWQ"_s));
    // Only the failure-dialog route puts the saved school name in front of the window title. The
    // settings route leaves the title it had.
    QCOMPARE(s.h.main.windowTitle(), fromFailureDialog ? u"实验中学Tessaly"_s : u"Tessaly"_s);
    QTRY_VERIFY(!s.h.isOpen(kServerSettingsWindow) && !s.h.isOpen(kConnectionFailureDialog));
    QVERIFY(s.h.responder.shown().isEmpty());
}

void TestServerLocation::exitTestsTheDatabaseInUse_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::newRow("reachable: the window closes") << true;
    QTest::newRow("unreachable: the program ends") << false;
}

void TestServerLocation::exitTestsTheDatabaseInUse()
{
    QFETCH(bool, reachable);
    Setup s;
    // PC9 has nothing published, so the test run by the exit button fails and quit is requested
    // once.
    s.h.session().openpath = reachable ? s.serverPath : uR"(\\PC9\shuju$\data.mdb)"_s;
    auto *w = s.h.open<ServerSettingsWindow>(kServerSettingsWindow);
    QTest::mouseClick(server_settings::exitButton(w), Qt::LeftButton);
    QCOMPARE(s.quits, reachable ? 0 : 1);
    QVERIFY(s.h.responder.shown().isEmpty());
    if (reachable)
        QTRY_VERIFY(!s.h.isOpen(kServerSettingsWindow));
}

void TestServerLocation::failureDialogOpensServerSettings()
{
    Setup s;
    auto *w = s.h.open<ConnectionFailureDialog>(kConnectionFailureDialog);
    QCOMPARE(w->windowTitle(), u"与服务器的连接错误……"_s);
    saveShot(w->grab().toImage(), u"connection_failure"_s);
    QString shownModally;
    bool failureDialogHidden = false;
    // Runs when a modal window appears. It records that window's object name and whether the
    // failure dialog was already hidden by then.
    whenModal([&](QWidget *modal) {
        shownModally = modal ? modal->objectName() : QString();
        failureDialogHidden = !w->isVisible();
    });
    QTest::mouseClick(connection_failure::serverPathButton(w), Qt::LeftButton);
    QCOMPARE(shownModally, QString::fromUtf16(kServerSettingsWindow));
    QVERIFY(failureDialogHidden);
    // Opening the settings from the failure dialog must not ask to end the program.
    QCOMPARE(s.quits, 0);
}

void TestServerLocation::failureDialogQuits()
{
    Setup s;
    auto *w = s.h.open<ConnectionFailureDialog>(kConnectionFailureDialog);
    QTest::mouseClick(connection_failure::quitButton(w), Qt::LeftButton);
    // The quit button requests the end of the program exactly once and shows no message first.
    QCOMPARE(s.quits, 1);
    QVERIFY(s.h.responder.shown().isEmpty());
}

QTEST_MAIN(TestServerLocation)
#include "tst_server_location.moc"
