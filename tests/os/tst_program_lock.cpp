// One program per program folder: a second program on the folder is refused
// while the first runs, and takes the folder over once the first was killed.
// The first program is this executable run again. A lock written on another
// computer (whose clock may be set apart) is refused while it is renewed, and
// taken over once this computer has seen it go unrenewed long enough. A lock
// file a start left empty or cut off is taken over; a program's end removes the
// lock file only while it is its own.
#include "os/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QSysInfo>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

using namespace tessaly;
using namespace Qt::StringLiterals;

class TestProgramLock : public QObject {
    Q_OBJECT
private slots:
    void secondProgramRefusedUntilTheFirstIsGone();
    void lockOfAnotherComputer_data();
    void lockOfAnotherComputer();
    void lockOfAnEarlierVersionOnAnotherComputer();
    void unreadableLockFile_data();
    void unreadableLockFile();
    void lockBeingWrittenIsWaitedFor();
    void endRemovesOnlyItsOwnLock();
};

namespace {
// Sets the file's time secondsAgo in the past, by its name.
bool age(const QString &path, qint64 secondsAgo)
{
    const timespec then{time(nullptr) - secondsAgo, 0};
    const timespec times[2]{then, then};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// This executable run again as the program holding the folder's lock, on the
// computer host (this one when empty): it renews the lock at each "renew" line
// and ends, as a program closed, when its input ends.
struct Holder {
    QProcess process;
    bool start(const QString &folder, const QString &host = QString())
    {
        QStringList args{u"--hold-folder-lock"_s, folder};
        if (!host.isEmpty())
            args << host;
        process.start(QCoreApplication::applicationFilePath(), args);
        return process.waitForReadyRead(20000) && process.readLine().trimmed() == "locked";
    }
    bool renew()
    {
        process.write("renew\n");
        return process.waitForReadyRead(20000) && process.readLine().trimmed() == "renewed";
    }
    bool close()
    {
        process.closeWriteChannel();
        return process.waitForFinished(20000) && process.exitCode() == 0;
    }
    ~Holder()
    {
        process.kill();
        process.waitForFinished(20000);
    }
};

// The computer and process number the lock file at path names.
QPair<QString, qint64> holderOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    return {QString::fromUtf8(lines.value(2)), lines.value(0).toLongLong()};
}

const QPair<QString, qint64> thisProgram{QSysInfo::machineHostName(), QCoreApplication::applicationPid()};
} // namespace

void TestProgramLock::secondProgramRefusedUntilTheFirstIsGone()
{
    QTemporaryDir folder;
    Holder first;
    QVERIFY(first.start(folder.path()));

    QString refusal;
    QVERIFY(!lockProgramFolder(folder.path(), &refusal));
    QVERIFY2(refusal.startsWith(u"Tessaly已经在使用程序文件夹%1（"_s.arg(QDir::toNativeSeparators(folder.path()))), qPrintable(refusal));
    QVERIFY2(refusal.contains(u"用户"_s + QFileInfo(QDir(folder.path()).filePath(kProgramLockFile)).owner()), qPrintable(refusal));
    QVERIFY2(refusal.contains(u"进程号%1"_s.arg(first.process.processId())), qPrintable(refusal));

    // Killed, the first leaves its lock file: the next start takes it over.
    first.process.kill();
    QVERIFY(first.process.waitForFinished(20000));
    QVERIFY(QFileInfo::exists(QDir(folder.path()).filePath(kProgramLockFile)));
    refusal.clear();
    const auto lock = lockProgramFolder(folder.path(), &refusal);
    QVERIFY2(lock, qPrintable(refusal));
    QVERIFY(holdsProgramFolderLock(folder.path()));
}

void TestProgramLock::lockOfAnotherComputer_data()
{
    // The other computer's clock set apart from this one's (its lock file's
    // time as it stamps it); whether it renews its lock after the first start
    // here; how long this computer's clock moved before the second start.
    QTest::addColumn<int>("clockApartMinutes");
    QTest::addColumn<bool>("renewed");
    QTest::addColumn<int>("watchedMinutes");
    QTest::addColumn<bool>("taken");
    QTest::newRow("its clock 12 minutes behind, renewing: refused") << -12 << true << 11 << false;
    QTest::newRow("its clock 12 minutes ahead, renewing: refused") << 12 << true << 11 << false;
    QTest::newRow("its clock days behind, renewing: refused") << -3 * 24 * 60 << true << 3 * 24 * 60 << false;
    QTest::newRow("gone, seen unrenewed for less than the time: refused") << -12 << false << kForeignLockStaleSeconds / 60 - 1 << false;
    QTest::newRow("gone, seen unrenewed for the time: taken over") << 0 << false << kForeignLockStaleSeconds / 60 << true;
    QTest::newRow("gone, its clock ahead, seen unrenewed for long: taken over") << 12 << false << 3 * 24 * 60 << true;
}

// Tessaly.lock of a program on the computer PC7, on a folder both computers
// share, whose file locks do not reach this computer.
void TestProgramLock::lockOfAnotherComputer()
{
    QFETCH(int, clockApartMinutes);
    QFETCH(bool, renewed);
    QFETCH(int, watchedMinutes);
    QFETCH(bool, taken);
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(kProgramLockFile);
    const QString otherHost = QSysInfo::machineHostName() + u"-PC7"_s;
    Holder other;
    QVERIFY(other.start(folder.path(), otherHost));
    QVERIFY(age(path, -qint64(clockApartMinutes) * 60));

    // The first start here only begins to watch it, whatever its time says.
    const auto takeoverTime = [] { return QDateTime::currentDateTime().addSecs(kForeignLockStaleSeconds).toString(u"HH:mm"_s); };
    const QString before = takeoverTime();
    QString refusal;
    QVERIFY(!lockProgramFolder(folder.path(), &refusal));
    // Names the computer, the two ways to free the folder, and when (by this
    // computer's clock) a start here takes it over.
    for (const QString &part : {u"计算机%1上的Tessaly已经在使用程序文件夹%2"_s.arg(otherHost, QDir::toNativeSeparators(folder.path())),
                                u"请在计算机%1上启动Tessaly再关闭它"_s.arg(otherHost), u"删除程序文件夹中的文件Tessaly.lock"_s})
        QVERIFY2(refusal.contains(part), qPrintable(refusal));
    QVERIFY2(refusal.contains(u"如果到%1它仍然没有更新"_s.arg(before)) || refusal.contains(u"如果到%1它仍然没有更新"_s.arg(takeoverTime())),
             qPrintable(refusal));

    if (renewed)
        QVERIFY(other.renew());
    else
        other.process.kill();   // its computer lost power
    QVERIFY(other.process.state() == QProcess::Running || other.process.waitForFinished(20000));
    const auto lock = lockProgramFolder(folder.path(), &refusal, {.clockOffsetSeconds = qint64(watchedMinutes) * 60});
    QCOMPARE(bool(lock), taken);
    QCOMPARE(holderOf(path).first, taken ? QSysInfo::machineHostName() : otherHost);
    if (renewed)
        QVERIFY(other.close());
}

// An earlier version's lock of another computer does not say whether it is
// renewed: never taken over by itself, the refusal tells how to free the folder.
void TestProgramLock::lockOfAnEarlierVersionOnAnotherComputer()
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(kProgramLockFile);
    const QString otherHost = QSysInfo::machineHostName() + u"-PC7"_s;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("4242\ntessaly\n" + otherHost.toUtf8() + "\n0123456789abcdef0123456789abcdef\n");
    }
    QVERIFY(age(path, 3 * 24 * 3600));
    QString refusal;
    for (const qint64 watched : {0, 3 * 24 * 3600}) {
        QVERIFY(!lockProgramFolder(folder.path(), &refusal, {.clockOffsetSeconds = watched}));
        for (const QString &part : {u"计算机%1上的Tessaly已经在使用程序文件夹"_s.arg(otherHost), u"删除程序文件夹中的文件Tessaly.lock"_s})
            QVERIFY2(refusal.contains(part), qPrintable(refusal));
    }
    QCOMPARE(holderOf(path), qMakePair(otherHost, qint64(4242)));
}

void TestProgramLock::unreadableLockFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("empty: made, never written") << QByteArray();
    QTest::newRow("cut off in its first line") << QByteArray("42");
    QTest::newRow("cut off before its computer") << QByteArray("4242\ntessaly\n");
    QTest::newRow("no process number") << QByteArray("\ntessaly\nPC7\n");
    QTest::newRow("not a lock file") << QByteArray("\x7f\x01\xfe\x00garbage", 12);
}

// A start killed (or a power cut) between making the lock file and writing
// it: once the file stays so for a few seconds, a start takes it over.
void TestProgramLock::unreadableLockFile()
{
    QFETCH(QByteArray, contents);
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(kProgramLockFile);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
    }
    QString refusal;
    const auto lock = lockProgramFolder(folder.path(), &refusal);
    QVERIFY2(lock, qPrintable(refusal));
    QCOMPARE(holderOf(path), thisProgram);
}

// An empty lock file written while the start watches it is a program's that
// is starting: that program holds the folder.
void TestProgramLock::lockBeingWrittenIsWaitedFor()
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(kProgramLockFile);
    Holder first;
    QVERIFY(first.start(folder.path()));
    // Its file as it was just made, then its lines a second later.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray lines = file.readAll();
    file.close();
    QVERIFY(QFile::remove(path));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    std::thread writer([&] {
        QThread::sleep(1);
        QFile later(path);
        if (later.open(QIODevice::WriteOnly))
            later.write(lines);
    });
    QString refusal;
    const auto lock = lockProgramFolder(folder.path(), &refusal);
    writer.join();
    QVERIFY(!lock);
    QVERIFY2(refusal.contains(u"进程号%1"_s.arg(first.process.processId())), qPrintable(refusal));
}

// A program's end removes its lock file; one that another start took over
// (after this program was judged gone) stays with its new holder.
void TestProgramLock::endRemovesOnlyItsOwnLock()
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(kProgramLockFile);
    Holder first;
    QVERIFY(first.start(folder.path()));
    QVERIFY(first.close());
    QVERIFY(!QFileInfo::exists(path));

    Holder judgedGone;
    QVERIFY(judgedGone.start(folder.path()));
    QVERIFY(QFile::remove(path));
    QString refusal;
    const auto lock = lockProgramFolder(folder.path(), &refusal);
    QVERIFY2(lock, qPrintable(refusal));
    QVERIFY(judgedGone.close());
    QCOMPARE(holderOf(path), thisProgram);
    QVERIFY(holdsProgramFolderLock(folder.path()));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if ((argc == 3 || argc == 4) && qstrcmp(argv[1], "--hold-folder-lock") == 0) {
        QString refusal;
        const auto lock = lockProgramFolder(QString::fromLocal8Bit(argv[2]), &refusal,
                                            {.host = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString()});
        if (!lock)
            return 1;
        fputs("locked\n", stdout);
        fflush(stdout);
        char line[64];
        while (fgets(line, sizeof line, stdin)) {
            lock->renew();
            fputs("renewed\n", stdout);
            fflush(stdout);
        }
        return 0;
    }
    TestProgramLock tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_program_lock.moc"
