// One program per program folder: a second program on the folder is refused
// while the first runs, and takes the folder over once the first was killed.
// The first program is this executable run again.
#include "os/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace tessaly;
using namespace Qt::StringLiterals;

class TestProgramLock : public QObject {
    Q_OBJECT
private slots:
    void secondProgramRefusedUntilTheFirstIsGone();
};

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
    const std::unique_ptr<QLockFile> lock = lockProgramFolder(folder.path(), &refusal);
    QVERIFY2(lock, qPrintable(refusal));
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
