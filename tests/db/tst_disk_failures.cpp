// Files put in place and backups on a disk that fails to flush: this
// executable's own fsync and fdatasync fail, for one folder or for every
// file, while a test asks. A replacement whose folder was not flushed says so
// and keeps the old file's backup; a failed backup says why in Chinese.
#include "db/database.h"
#include "db/file_failures.h"
#include "db/schema.h"
#include "fixtures/files.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace tessaly::db;
using namespace Qt::StringLiterals;
using tessaly::test::fileBytes;
using tessaly::test::putFile;

namespace {
// The folder whose flushes fail (its device and inode), and whether the
// flushes of every file fail.
dev_t g_failingDevice = 0;
ino_t g_failingFolder = 0;
bool g_failingFiles = false;

bool fails(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode))
        return g_failingFolder != 0 && st.st_dev == g_failingDevice && st.st_ino == g_failingFolder;
    return S_ISREG(st.st_mode) && g_failingFiles;
}

// Makes the flushes of folder fail while it lives.
struct FailingFolder {
    explicit FailingFolder(const QString &folder)
    {
        struct stat st {};
        if (::stat(QFile::encodeName(folder).constData(), &st) == 0) {
            g_failingDevice = st.st_dev;
            g_failingFolder = st.st_ino;
        }
    }
    ~FailingFolder() { g_failingFolder = 0; }
};

// A school database at path whose first student is named name.
bool schoolDatabase(const QString &path, const QString &name)
{
    if (!createDeliveredDatabase(path))
        return false;
    Connection c(path);
    return c.exec(uR"(INSERT INTO "初中" ("学籍号", "姓名") VALUES ('20250101', ?))"_s, {name});
}

QString firstStudent(const QString &path)
{
    Connection c(path, Connection::Access::ReadOnly);
    return c.scalar(uR"(SELECT "姓名" FROM "初中")"_s).toString();
}

// The text without the paths it names: what is left is the program's own words.
bool inChinese(QString text, const QStringList &paths)
{
    for (const QString &path : paths)
        text.remove(path).remove(QDir::toNativeSeparators(path));
    return !text.contains(QRegularExpression(u"[A-Za-z]{2,}"_s));
}
} // namespace

extern "C" int fsync(int fd)
{
    if (fails(fd)) {
        errno = EIO;
        return -1;
    }
    return int(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd)
{
    if (fails(fd)) {
        errno = EIO;
        return -1;
    }
    return int(::syscall(SYS_fdatasync, fd));
}

class TestDiskFailures : public QObject {
    Q_OBJECT
private slots:
    void replacementWhoseFolderIsNotFlushed();
    void restoreWhoseFolderIsNotFlushedKeepsTheBackup();
    void backupThatCannotBeFlushed();
};

void TestDiskFailures::replacementWhoseFolderIsNotFlushed()
{
    QTemporaryDir folder;
    const QString from = folder.filePath(u"data.mdb.new"_s), to = folder.filePath(u"data.mdb"_s);
    putFile(to, "old");
    putFile(from, "new");
    Error error;
    {
        const FailingFolder failing(folder.path());
        QVERIFY(!replaceFile(from, to, error));
    }
    QCOMPARE(error.number, kErrNotOnDisk);
    QCOMPARE(fileBytes(to), QByteArray("new"));
    QVERIFY2(error.text.contains(u"已经替换"_s) && error.text.contains(u"磁盘或网络读写出错"_s), qPrintable(error.text));
    QVERIFY2(inChinese(error.text, {to, folder.path()}), qPrintable(error.text));

    // Flushed, the same replacement succeeds.
    putFile(from, "newer");
    QVERIFY2(replaceFile(from, to, error), qPrintable(error.text));
    QCOMPARE(fileBytes(to), QByteArray("newer"));
}

// A database put back over the one in use, its backup in another folder: the
// replacement happened, so the backup of the old database stays.
void TestDiskFailures::restoreWhoseFolderIsNotFlushedKeepsTheBackup()
{
    QTemporaryDir inUse, copies;
    const QString target = inUse.filePath(u"data.mdb"_s), source = copies.filePath(u"备份1.mdb"_s),
                  backup = copies.filePath(u"备份2.mdb"_s);
    QVERIFY(schoolDatabase(target, u"原来"_s));
    QVERIFY(schoolDatabase(source, u"备份"_s));
    Error error;
    {
        Connection copy(source);
        const FailingFolder failing(inUse.path());
        QVERIFY(!copyDatabaseOver(copy, target, error, backup));
    }
    QCOMPARE(error.number, kErrNotOnDisk);
    QCOMPARE(firstStudent(target), u"备份"_s);
    QCOMPARE(firstStudent(backup), u"原来"_s);
}

void TestDiskFailures::backupThatCannotBeFlushed()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"data.mdb"_s), target = folder.filePath(u"备份.mdb"_s);
    QVERIFY(schoolDatabase(path, u"学生"_s));
    Connection c(path);
    Error error;
    g_failingFiles = true;
    const bool made = backupDatabase(c, target, error);
    g_failingFiles = false;
    QVERIFY(!made);
    QVERIFY2(error.text.startsWith(u"备份数据库没有完成："_s), qPrintable(error.text));
    QVERIFY2(inChinese(error.text, {target}), qPrintable(error.text));
    QVERIFY(!QFileInfo::exists(target));
}

QTEST_GUILESS_MAIN(TestDiskFailures)
#include "tst_disk_failures.moc"
