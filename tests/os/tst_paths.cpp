// Twips, share paths and the program folder.
#include "fixtures/env_scope.h"
#include "os/program_folder.h"
#include "db/share_paths.h"
#include "widgets/units.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <sys/stat.h>

using namespace tessaly;
using tessaly::test::EnvScope;

namespace {

// Returns a marker instead of an empty array when the file cannot be opened, so a missing file
// cannot pass the check at 337, which expects empty contents.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// Sets the process's umask for one scope.
class UmaskScope {
public:
    // ::umask returns the mask it replaces; that previous mask is kept so the destructor can put
    // it back. Copying is deleted so only one object restores the mask.
    explicit UmaskScope(mode_t mask) : m_previous(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_previous); }
    UmaskScope(const UmaskScope &) = delete;
    UmaskScope &operator=(const UmaskScope &) = delete;

private:
    mode_t m_previous;
};

} // namespace

class TestPaths : public QObject {
    Q_OBJECT

private slots:
    // The expected values match 15 twips per pixel, rounded half away from zero: 7/15≈0.47 gives
    // 0, 8/15≈0.53 gives 1, 23/15≈1.53 gives 2, and -8 gives -1. INT_MAX is 15×143165576+7, so it
    // rounds down, while INT_MIN leaves 8 and rounds to -143165577. These two rows pass only if
    // the rounding step does not overflow int.
    void twipsToPixels_data()
    {
        QTest::addColumn<int>("twips");
        QTest::addColumn<int>("pixels");
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("one pixel") << 15 << 1;
        QTest::newRow("7 rounds down") << 7 << 0;
        QTest::newRow("8 rounds up") << 8 << 1;
        QTest::newRow("22 rounds down") << 22 << 1;
        QTest::newRow("23 rounds up") << 23 << 2;
        QTest::newRow("-7") << -7 << 0;
        QTest::newRow("-8") << -8 << -1;
        QTest::newRow("an inch") << 1440 << 96;
        QTest::newRow("main window width") << 12000 << 800;
        QTest::newRow("main window height") << 9000 << 600;
        QTest::newRow("largest int") << INT_MAX << 143165576;
        QTest::newRow("smallest int") << INT_MIN << -143165577;
    }
    void twipsToPixels()
    {
        QFETCH(int, twips);
        QFETCH(int, pixels);
        QCOMPARE(tessaly::twipsToPixels(twips), pixels);
    }

    // pixelsToTwips multiplies by 15 (96 gives 1440, -3 gives -45). The loop then checks that
    // every pixel value from -500 to 500 survives the round trip, negatives included.
    void pixelsRoundTrip()
    {
        QCOMPARE(pixelsToTwips(96), 1440);
        QCOMPARE(pixelsToTwips(-3), -45);
        for (int px = -500; px <= 500; ++px)
            QCOMPARE(tessaly::twipsToPixels(pixelsToTwips(px)), px);
    }

    // Only a path that opens with two separators, backslashes or slashes, counts as a share. A
    // single backslash, a drive letter or an empty string does not.
    void isSharePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("share");
        QTest::newRow("backslashes") << "\\\\server\\shuju$\\data.mdb" << true;
        QTest::newRow("slashes") << "//server/shuju$/data.mdb" << true;
        QTest::newRow("local") << "/home/school/data.mdb" << false;
        QTest::newRow("one backslash") << "\\server\\data.mdb" << false;
        QTest::newRow("drive") << "C:\\Tessaly\\data.mdb" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isSharePath()
    {
        QFETCH(QString, path);
        QFETCH(bool, share);
        QCOMPARE(tessaly::db::isSharePath(path), share);
    }

    // Share paths lose their leading pair of separators and land under the mount root with
    // slashes. Doubled separators, "." and ".." are resolved, and ".." never climbs above the
    // root: "\\server\..\..\etc\passwd" ends at <root>/etc/passwd. Non-share paths only have
    // backslashes turned into slashes, and empty stays empty.
    void mapSharePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("mapped");   // "<root>" stands for the mount root
        QTest::newRow("server database") << "\\\\server\\shuju$\\data.mdb" << "<root>/server/shuju$/data.mdb";
        QTest::newRow("slashes") << "//server/shuju$/data.mdb" << "<root>/server/shuju$/data.mdb";
        QTest::newRow("Chinese folder") << "\\\\JWC\\Tessaly安装\\setup.exe" << "<root>/JWC/Tessaly安装/setup.exe";
        QTest::newRow("doubled separators and dots")
            << "\\\\server\\\\shuju$\\.\\old\\..\\data.mdb" << "<root>/server/shuju$/data.mdb";
        QTest::newRow("dots stay under the root") << "\\\\server\\..\\..\\etc\\passwd" << "<root>/etc/passwd";
        QTest::newRow("server only") << "\\\\server" << "<root>/server";
        QTest::newRow("local path passes") << "/home/school/data.mdb" << "/home/school/data.mdb";
        QTest::newRow("local with backslashes") << "C:\\Tessaly\\data.mdb" << "C:/Tessaly/data.mdb";
        QTest::newRow("empty") << "" << "";
    }
    void mapSharePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, mapped);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // The root is given with a trailing slash, but the expected text uses the cleaned root
        // without one. mapSharePath must therefore not produce a doubled slash after the root.
        EnvScope env("TESSALY_SHARES", root.path() + QLatin1Char('/'));
        mapped.replace(QStringLiteral("<root>"), QDir::cleanPath(root.path()));
        QCOMPARE(tessaly::db::mapSharePath(path), mapped);
    }

    // A file chosen under the mount root goes back to its share form.
    void unmapSharePath_data()
    {
        QTest::addColumn<QString>("local");   // "<root>" stands for the mount root
        QTest::addColumn<QString>("share");
        QTest::newRow("installer") << "<root>/JWC/Tessaly安装/setup.exe" << "\\\\JWC\\Tessaly安装\\setup.exe";
        // The root itself, and a sibling whose name merely begins with the root's text
        // ("<root>x"), stay unchanged. Only paths below the root, past a separator, are turned
        // back into shares.
        QTest::newRow("root itself stays") << "<root>" << "<root>";
        QTest::newRow("beside the root stays") << "<root>x/a" << "<root>x/a";
        QTest::newRow("elsewhere stays") << "/home/school/setup.exe" << "/home/school/setup.exe";
    }
    void unmapSharePath()
    {
        QFETCH(QString, local);
        QFETCH(QString, share);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // Unlike the mapSharePath test, the root is given here without a trailing slash.
        EnvScope env("TESSALY_SHARES", root.path());
        local.replace(QStringLiteral("<root>"), QDir::cleanPath(root.path()));
        share.replace(QStringLiteral("<root>"), QDir::cleanPath(root.path()));
        QCOMPARE(tessaly::db::unmapSharePath(local), share);
        // The reverse mapping is checked only for rows whose expected result is a share path, so
        // the two functions undo each other there.
        if (share.startsWith(QStringLiteral("\\\\")))
            QCOMPARE(tessaly::db::mapSharePath(share), local);
    }

    // A real file is created at root/server/shuju$/data.mdb, so the mapped path must point at an
    // existing file, not just produce the expected text.
    void mapSharePathReachesFileOnTemporaryServer()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("server/shuju$")));
        QFile db(root.filePath(QStringLiteral("server/shuju$/data.mdb")));
        QVERIFY(db.open(QIODevice::WriteOnly));
        db.close();
        EnvScope env("TESSALY_SHARES", root.path());
        QVERIFY(QFile::exists(tessaly::db::mapSharePath(QStringLiteral("\\\\server\\shuju$\\data.mdb"))));
    }

    void mountRootDefaultsToMnt()
    {
        // With TESSALY_SHARES given an empty QString, the mount root falls back to /mnt.
        EnvScope env("TESSALY_SHARES", QString());
        QCOMPARE(db::shareMountRoot(), QStringLiteral("/mnt"));
        QCOMPARE(tessaly::db::mapSharePath(QStringLiteral("\\\\server\\shuju$\\data.mdb")),
                 QStringLiteral("/mnt/server/shuju$/data.mdb"));
    }

    void programFolderFromTessalyHome()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        EnvScope env("TESSALY_HOME", home.path());
        // The program folder is the absolute form of TESSALY_HOME. programFile joins names as
        // given, keeping upper-case names such as XM.DLL.
        QCOMPARE(programFolder(), QDir(home.path()).absolutePath());
        QCOMPARE(programFile(QStringLiteral("data.mdb")), home.filePath(QStringLiteral("data.mdb")));
        QCOMPARE(programFile(QStringLiteral("XM.DLL")), home.filePath(QStringLiteral("XM.DLL")));
    }

    void programFolderRelativeHomeIsMadeAbsolute()
    {
        EnvScope env("TESSALY_HOME", QStringLiteral("school"));
        // A relative TESSALY_HOME is resolved against the current working directory.
        QCOMPARE(programFolder(), QDir::current().absoluteFilePath(QStringLiteral("school")));
    }

    void programFolderWithoutHomeIsExecutableFolder()
    {
        EnvScope env("TESSALY_HOME", QString());
        // Without a home, the executable's folder is used, and programFile appends "/" and the
        // name to it.
        QCOMPARE(programFolder(), QCoreApplication::applicationDirPath());
        QCOMPARE(programFile(QStringLiteral("data.mdb")),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/data.mdb"));
    }

    // An installed executable (its delivered files beside it) keeps its program
    // folder in the user's data folder, unless TESSALY_HOME names one.
    void programFolderOfInstalledExecutable()
    {
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        const QString bin = prefix.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        const QString data = prefix.filePath(QStringLiteral("data"));
        EnvScope dataHome("XDG_DATA_HOME", data);
        EnvScope home("TESSALY_HOME", QString());
        // The order matters here. Before the delivered folder exists, bin itself is the program
        // folder. Once deliveredFolder(bin) is made, the folder moves to XDG_DATA_HOME/Tessaly.
        // Setting TESSALY_HOME then overrides both.
        QCOMPARE(programFolder(bin), bin);
        QVERIFY(QDir().mkpath(deliveredFolder(bin)));
        QCOMPARE(programFolder(bin), data + QStringLiteral("/Tessaly"));
        EnvScope chosen("TESSALY_HOME", prefix.filePath(QStringLiteral("school")));
        QCOMPARE(programFolder(bin), prefix.filePath(QStringLiteral("school")));
    }

    // The first start copies what the folder lacks, writable, and keeps what it has.
    void setUpProgramFolderCopiesOnlyMissingFiles()
    {
        // As in a folder shared by a group: new files writable for the group.
        const UmaskScope mask(007);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString delivered = root.filePath(QStringLiteral("delivered"));
        QVERIFY(QDir().mkpath(delivered));
        // Each delivered file gets content naming itself, so later reads show which copy landed
        // where.
        for (const char *name : {"data.mdb", "XM.DLL", "help.dll"}) {
            QFile f(QDir(delivered).filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("delivered ") + name);
            f.close();
            // Installed files may be read-only for everyone.
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        // A new folder is made for its owner alone.
        const QString fresh = root.filePath(QStringLiteral("data/Tessaly"));
        QString error;
        QVERIFY2(setUpProgramFolder(fresh, delivered, &error), qPrintable(error));
        const QFileDevice::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        const QFileDevice::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                                | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        // All nine rwx bits are masked and must equal owner rwx alone. The umask of 007 would
        // otherwise have left the group bits on.
        QCOMPARE(QFile::permissions(fresh) & (owner | others), owner);
        // Hidden files are listed too, so exactly the three delivered files must be present, with
        // nothing extra.
        QCOMPARE(QDir(fresh).entryList(QDir::Files | QDir::Hidden).size(), 3);

        // A folder there keeps its mode and its files; the copies get the
        // umask's mode, not the installed files'.
        const QString folder = root.filePath(QStringLiteral("home/Tessaly"));
        QVERIFY(QDir().mkpath(folder));
        // The existing folder's mode is recorded before setup; 325 checks it was not changed.
        const QFileDevice::Permissions shared = QFile::permissions(folder);
        QFile own(QDir(folder).filePath(QStringLiteral("data.mdb")));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write("the school's data");
        own.close();
        QVERIFY2(setUpProgramFolder(folder, delivered, &error), qPrintable(error));
        QCOMPARE(QFile::permissions(folder), shared);
        // data.mdb already existed, so it keeps the school's data; only the two missing files are
        // copied.
        QCOMPARE(readAll(QDir(folder).filePath(QStringLiteral("data.mdb"))), QByteArray("the school's data"));
        QCOMPARE(readAll(QDir(folder).filePath(QStringLiteral("XM.DLL"))), QByteArray("delivered XM.DLL"));
        QCOMPARE(readAll(QDir(folder).filePath(QStringLiteral("help.dll"))), QByteArray("delivered help.dll"));
        const QFileDevice::Permissions copied = QFile::permissions(QDir(folder).filePath(QStringLiteral("XM.DLL")));
        // The expected bits equal 0666 masked by 007, which is 0660: group read and write, nothing
        // for others. The copy does not take the read-only mode of the installed file.
        QCOMPARE(copied & others, QFile::ReadGroup | QFile::WriteGroup);
        QVERIFY(copied & QFile::WriteOwner);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3);

        // A second start finds everything there.
        QVERIFY(QFile(QDir(folder).filePath(QStringLiteral("XM.DLL"))).open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(setUpProgramFolder(folder, delivered, &error));
        QCOMPARE(readAll(QDir(folder).filePath(QStringLiteral("XM.DLL"))), QByteArray());
    }

    void setUpProgramFolderFailures()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString delivered = root.filePath(QStringLiteral("delivered"));
        QVERIFY(QDir().mkpath(delivered));
        QFile db(QDir(delivered).filePath(QStringLiteral("data.mdb")));
        QVERIFY(db.open(QIODevice::WriteOnly));
        db.close();
        // Nothing delivered (not installed): nothing to do, no folder made.
        const QString absent = root.filePath(QStringLiteral("absent"));
        // The delivered folder "none" does not exist, so setup reports success without creating
        // the program folder.
        QVERIFY(setUpProgramFolder(absent, root.filePath(QStringLiteral("none"))));
        QVERIFY(!QFileInfo::exists(absent));
        // A folder that cannot be made (a file stands in its path).
        QFile blocker(root.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A regular file named "file" sits in the path, so the folder cannot be created.
        const QString underFile = root.filePath(QStringLiteral("file/Tessaly"));
        QString error;
        QVERIFY(!setUpProgramFolder(underFile, delivered, &error));
        // The error names the folder in native separators and is compared as exact text.
        QCOMPARE(error, QStringLiteral("无法建立程序文件夹%1。").arg(QDir::toNativeSeparators(underFile)));
        // A dangling link counts as there and is left alone.
        const QString folder = root.filePath(QStringLiteral("linked"));
        QVERIFY(QDir().mkpath(folder));
        // The link points at gone.mdb, which does not exist, so QFile::exists would report it
        // missing. Setup must still count it as present.
        QVERIFY(QFile::link(root.filePath(QStringLiteral("gone.mdb")), QDir(folder).filePath(QStringLiteral("data.mdb"))));
        QVERIFY(setUpProgramFolder(folder, delivered, &error));
        QVERIFY(QFileInfo(QDir(folder).filePath(QStringLiteral("data.mdb"))).isSymLink());
        // No copy was written through the dangling link, so its target is still absent.
        QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("gone.mdb"))));
    }
};

// QTEST_MAIN creates the application object that QCoreApplication::applicationDirPath relies on at
// 265 and 266.
QTEST_MAIN(TestPaths)
#include "tst_paths.moc"
