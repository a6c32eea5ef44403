// One program per program folder: a second program on the folder is refused
// while the first runs, and takes the folder over once the first was killed.
// The first program is this executable run again. A lock written on another
// computer is refused while it is renewed, and taken over once it is not.
#include "os/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QSysInfo>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>

using namespace tessaly;
using namespace Qt::StringLiterals;

class TestProgramLock : public QObject {
    Q_OBJECT
private slots:
    void secondProgramRefusedUntilTheFirstIsGone();
    void lockOfAnotherComputer_data();
    void lockOfAnotherComputer();
};

namespace {
// Sets the file's time secondsAgo in the past, by its name.
bool age(const QString &path, qint64 secondsAgo)
{
    const timespec then{time(nullptr) - secondsAgo, 0};
    const timespec times[2]{then, then};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}
} // namespace

void TestProgramLock::secondProgramRefusedUntilTheFirstIsGone()
{
    QTemporaryDir folder;
    QProcess first;
    first.start(QCoreApplication::applicationFilePath(), {u"--hold-folder-lock"_s, folder.path()});
    QVERIFY(first.waitForReadyRead(20000));
    QCOMPARE(first.readLine().trimmed(), QByteArray("locked"));

    QString refusal;
    QVERIFY(!lockProgramFolder(folder.path(), &refusal));
    QVERIFY2(refusal.startsWith(u"Tessaly已经在使用程序文件夹%1（"_s.arg(QDir::toNativeSeparators(folder.path()))), qPrintable(refusal));
    QVERIFY2(refusal.contains(u"用户"_s + QFileInfo(QDir(folder.path()).filePath(kProgramLockFile)).owner()), qPrintable(refusal));
    QVERIFY2(refusal.contains(u"进程号%1"_s.arg(first.processId())), qPrintable(refusal));

    // Killed, the first leaves its lock file: the next start takes it over.
    first.kill();
    QVERIFY(first.waitForFinished(20000));
    QVERIFY(QFileInfo::exists(QDir(folder.path()).filePath(kProgramLockFile)));
    refusal.clear();
    const auto lock = lockProgramFolder(folder.path(), &refusal);
    QVERIFY2(lock, qPrintable(refusal));
}

void TestProgramLock::lockOfAnotherComputer_data()
{
    QTest::addColumn<int>("minutesAgo");
    QTest::addColumn<bool>("taken");
    QTest::newRow("renewed just now: refused") << 0 << false;
    QTest::newRow("renewed within the allowed time: refused") << kForeignLockStaleSeconds / 60 - 1 << false;
    QTest::newRow("not renewed for long: taken over") << kForeignLockStaleSeconds / 60 + 1 << true;
    QTest::newRow("a crash days ago: taken over") << 3 * 24 * 60 << true;
}

// Tessaly.lock as a program on the computer PC7 writes it, on a folder both
// computers share.
void TestProgramLock::lockOfAnotherComputer()
{
    QFETCH(int, minutesAgo);
    QFETCH(bool, taken);
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(kProgramLockFile);
    const QString otherHost = QSysInfo::machineHostName() + u"-PC7"_s;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("4242\ntessaly\n" + otherHost.toUtf8() + "\n0123456789abcdef0123456789abcdef\n");
    }
    QVERIFY(age(path, qint64(minutesAgo) * 60));

    QString refusal;
    const auto lock = lockProgramFolder(folder.path(), &refusal);
    QCOMPARE(bool(lock), taken);
    if (!taken) {
        // Names the computer, and the two ways to free the folder.
        for (const QString &part : {u"计算机%1上的Tessaly已经在使用程序文件夹%2"_s.arg(otherHost, QDir::toNativeSeparators(folder.path())),
                                    u"请在计算机%1上启动Tessaly再关闭它"_s.arg(otherHost), u"删除程序文件夹中的文件Tessaly.lock"_s})
            QVERIFY2(refusal.contains(part), qPrintable(refusal));
        QVERIFY(QFileInfo::exists(path));
        return;
    }
    QLockFile now(path);
    qint64 pid = 0;
    QString host, application;
    QVERIFY(now.getLockInfo(&pid, &host, &application));
    QCOMPARE(host, QSysInfo::machineHostName());
    QCOMPARE(pid, QCoreApplication::applicationPid());
    // The holder renews it, so another computer never takes it over while it runs.
    QVERIFY(age(path, 3600));
    lock->renew();
    QVERIFY(qAbs(QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime())) < 60);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--hold-folder-lock") == 0) {
        QString refusal;
        const auto lock = lockProgramFolder(QString::fromLocal8Bit(argv[2]), &refusal);
        if (!lock)
            return 1;
        fputs("locked\n", stdout);
        fflush(stdout);
        QThread::sleep(60);
        return 0;
    }
    TestProgramLock tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_program_lock.moc"
