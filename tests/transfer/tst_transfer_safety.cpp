// Downloads and uploads off their usual road: another program on the same
// program folder, a download killed or still running, a backup restored in
// place, an exam created offline, a clock set back, another school's file, a
// full disk and a super-journal left behind. Where two programs are needed the
// second is this executable run again.
#include "fixtures/busy_timeout_scope.h"
#include "fixtures/files.h"
#include "fixtures/server_share.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "base/gbk.h"
#include "kit/window_names.h"
#include "os/program_folder.h"
#include "register/register_grid.h"
#include "register/register_window.h"
#include "score_entry/exam_creation.h"
#include "shell/upload_window.h"
#include "transfer/download.h"
#include "transfer/upload.h"
#include "widgets/flex_grid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace tessaly;
using namespace tessaly::test;
using namespace Qt::StringLiterals;

namespace {

const QString kExam = u"Z25S数学250915"_s;
const QDate kToday(2025, 10, 15);   // 初一年级组 is the cohort 2025

// Statements on a database as the program's saves run them: on a program
// folder's data.mdb they are queued for upload.
bool programDoes(const QString &path, const QStringList &statements)
{
    db::setChangeQueueFile(path);
    const auto stop = qScopeGuard([] { db::setChangeQueueFile(QString()); });
    db::Connection c(path);
    return c.ok() && c.transaction([&] {
        for (const QString &sql : statements) {
            if (!c.exec(sql))
                return false;
        }
        return true;
    });
}

QString cell(const QString &path, const QString &sql)
{
    db::Connection c(path, db::Connection::Access::ReadOnly);
    return c.scalar(sql).toString();
}

// Copies the bytes of from into the existing file to, keeping to's identity
// (cp over a file).
void overwriteInPlace(const QString &from, const QString &to)
{
    QFile out(to);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(fileBytes(from)), QFileInfo(from).size());
}

// A computer that downloaded the server's school: 初一年级组 一班 (王老师,
// t123) with 张一 (备注 原) and 张二, an exam column on the server.
struct Road {
    TestSchool here;
    TestSchool serverSchool;
    ServerShare server;
    QString serverPath;

    Road()
    {
        serverSchool.addGradeGroup(u"初一年级组"_s);
        serverSchool.addClass(u"初一年级组"_s, u"一班"_s, u"王老师"_s, u"t123"_s);
        serverSchool.addExamColumn(u"初中"_s, kExam);
        serverSchool.addStudent(u"初中"_s, u"20250101"_s, u"张一"_s, {{u"备注"_s, u"原"_s}, {kExam, 78.5}});
        serverSchool.addStudent(u"初中"_s, u"20250102"_s, u"张二"_s);
        serverSchool.closeDb();
        serverPath = server.publish(serverSchool);
        QVERIFY(writeLineGbk(here.file(u"PATH.DLL"_s), ServerShare::installerPath()));
        here.closeDb();
        download();
    }
    void download()
    {
        const DownloadOutcome r = DownloadServerDatabase(here.folder());
        QVERIFY2(r.ok, qPrintable(r.errorText));
    }
    bool serverDoes(const QString &sql) { return programDoes(db::resolvePath(serverPath), {sql}); }
    QString onServer(const QString &sql) { return cell(db::resolvePath(serverPath), sql); }
    QString local(const QString &sql) { return cell(here.dbPath(), sql); }
    int students() { return onServer(uR"(SELECT count(*) FROM "初中")"_s).toInt(); }
    // Holds the server's 联系电话 222 of 张二 that a download brought, and a
    // save made now is uploaded without a question.
    void holdsTheDownloadAndUploadsASave()
    {
        QCOMPARE(local(uR"(SELECT "联系电话" FROM "初中" WHERE "学籍号" = '20250102')"_s), u"222"_s);
        QVERIFY(programDoes(here.dbPath(), {uR"(UPDATE "初中" SET "备注" = '甲' WHERE "学籍号" = '20250101')"_s}));
        const UploadOutcome r = UploadLocalChanges(here.dbPath(), serverPath);
        QVERIFY2(r.ok, qPrintable(r.error.text));
        QVERIFY(!r.needsBase);
        QCOMPARE(r.uploaded, 1);
    }
    // 40 new students here, each with a long 备注 (some 250 KB in all).
    bool addLongStudents()
    {
        QStringList added;
        for (int i = 0; i < 40; ++i)
            added << uR"(INSERT INTO "初中" ("学籍号", "姓名", "备注") VALUES ('202501%1', '新%1', '%2'))"_s.arg(10 + i).arg(QString(2000, u'长'));
        return programDoes(here.dbPath(), added);
    }
};

// This executable run as a second program: a download that stops at the given
// step for a while (printing "paused"), or is killed there.
QProcess *startDownload(QObject *parent, const QString &folder, DownloadStep step, const QString &mode, int ms = 0)
{
    auto *child = new QProcess(parent);
    child->start(QCoreApplication::applicationFilePath(), {mode, folder, QString::number(int(step)), QString::number(ms)});
    return child;
}

bool waitForLine(QProcess *child, const QByteArray &line)
{
    while (child->waitForReadyRead(20000)) {
        while (child->canReadLine()) {
            if (child->readLine().trimmed() == line)
                return true;
        }
    }
    return false;
}

// Waits until another process holds the reserved lock of the database that
// file is open on: its writer waits for this process's readers to end. The
// file must stay open while the readers do (closing any descriptor of a file
// drops the process's locks on it).
bool waitForWriterWaiting(QFile &file)
{
    for (int waited = 0; waited < 30000; waited += 5) {
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = 0x40000001;   // the engine's reserved byte
        probe.l_len = 1;
        if (::fcntl(file.handle(), F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
            return true;
        QThread::msleep(5);
    }
    return false;
}

// The engine's own files seen through a file system that kills the program
// once a super-journal is flushed: a multi-database commit cut before any of
// its journals is flushed.
struct KilledAtSuperJournal {
    static inline sqlite3_vfs *real = nullptr;
    static inline sqlite3_vfs vfs{};
    struct File {
        sqlite3_file base;
        sqlite3_file *inner() { return reinterpret_cast<sqlite3_file *>(this + 1); }
    };
    static File *file(sqlite3_file *f) { return reinterpret_cast<File *>(f); }
    static inline const sqlite3_io_methods methods{
        1,
        [](sqlite3_file *f) { return file(f)->inner()->pMethods->xClose(file(f)->inner()); },
        [](sqlite3_file *f, void *b, int n, sqlite3_int64 at) { return file(f)->inner()->pMethods->xRead(file(f)->inner(), b, n, at); },
        [](sqlite3_file *f, const void *b, int n, sqlite3_int64 at) {
            return file(f)->inner()->pMethods->xWrite(file(f)->inner(), b, n, at);
        },
        [](sqlite3_file *f, sqlite3_int64 size) { return file(f)->inner()->pMethods->xTruncate(file(f)->inner(), size); },
        [](sqlite3_file *f, int flags) {
            file(f)->inner()->pMethods->xSync(file(f)->inner(), flags);
            ::raise(SIGKILL);
            return SQLITE_OK;
        },
        [](sqlite3_file *f, sqlite3_int64 *size) { return file(f)->inner()->pMethods->xFileSize(file(f)->inner(), size); },
        [](sqlite3_file *f, int lock) { return file(f)->inner()->pMethods->xLock(file(f)->inner(), lock); },
        [](sqlite3_file *f, int lock) { return file(f)->inner()->pMethods->xUnlock(file(f)->inner(), lock); },
        [](sqlite3_file *f, int *out) { return file(f)->inner()->pMethods->xCheckReservedLock(file(f)->inner(), out); },
        [](sqlite3_file *f, int op, void *arg) { return file(f)->inner()->pMethods->xFileControl(file(f)->inner(), op, arg); },
        [](sqlite3_file *f) { return file(f)->inner()->pMethods->xSectorSize(file(f)->inner()); },
        [](sqlite3_file *f) { return file(f)->inner()->pMethods->xDeviceCharacteristics(file(f)->inner()); },
    };
    // Made the engine's default for every connection opened afterwards.
    static void install()
    {
        real = sqlite3_vfs_find(nullptr);
        vfs = *real;
        vfs.zName = "killed-at-super-journal";
        vfs.szOsFile = int(sizeof(File)) + real->szOsFile;
        vfs.xOpen = [](sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags) {
            if (!(flags & SQLITE_OPEN_SUPER_JOURNAL))
                return real->xOpen(real, name, f, flags, outFlags);
            const int rc = real->xOpen(real, name, file(f)->inner(), flags, outFlags);
            f->pMethods = rc == SQLITE_OK ? &methods : nullptr;
            return rc;
        };
        sqlite3_vfs_register(&vfs, 1);
    }
};

} // namespace

class TestTransferSafety : public QObject {
    Q_OBJECT
private slots:
    void saveIntoAReplacedFileIsRefused();
    void saveInAWindowWhileAnotherProgramDownloads();
    void killedDownloadFinishedOnlyOverItsBackup_data();
    void killedDownloadFinishedOnlyOverItsBackup();
    void killedFirstDownloadLeavesNoBase();
    void killedDownloadFinishedUnderTheFolderLock_data();
    void killedDownloadFinishedUnderTheFolderLock();
    void startDuringAnotherProgramsDownload();
    void restoredBackupGetsTheQuestion_data();
    void restoredBackupGetsTheQuestion();
    void copyMadeBeforeTheBaseChangedGetsTheQuestion_data();
    void copyMadeBeforeTheBaseChangedGetsTheQuestion();
    void putBackCopyWithNothingToAskTakesItsBase_data();
    void putBackCopyWithNothingToAskTakesItsBase();
    void restoredCopyWritesOnlyTheChosenPlaces_data();
    void restoredCopyWritesOnlyTheChosenPlaces();
    void copyPutBackWithNothingQueuedIsItsOwnBase_data();
    void copyPutBackWithNothingQueuedIsItsOwnBase();
    void examCreatedOfflineTravelsWithItsColumn();
    void backupJustMadeOutlivesAClockSetBack();
    void downloadKilledWhileBackingUpLeavesNoShortBackup();
    void twoSchoolsRefused();
    void serverWithoutIdentityTakesOursOnlyWithOurStudents_data();
    void serverWithoutIdentityTakesOursOnlyWithOurStudents();
    void serverThatCannotBeWrittenStillDownloads();
    void fullDiskInTheUpload();
    void fullDiskInTheDownload();
    void superJournalTidiedAfterTheUpload();
    void uploadKilledAtItsSuperJournalLeavesNoneAfterTheStart();
};

// A connection whose file was replaced under its name writes nothing there and says so.
void TestTransferSafety::saveIntoAReplacedFileIsRefused()
{
    Road road;
    db::Connection c(road.here.dbPath());
    QVERIFY(c.ok());
    const QString other = road.here.file(u"other.mdb"_s);
    QVERIFY(QFile::copy(road.here.dbPath(), other));
    QVERIFY(QFile::remove(road.here.dbPath()));
    QVERIFY(QFile::rename(other, road.here.dbPath()));
    QVERIFY(!c.transaction([&] { return c.exec(uR"(UPDATE "初中" SET "备注" = '甲' WHERE "学籍号" = '20250101')"_s); }));
    QCOMPARE(c.error().text, db::replacedFileSentence(road.here.dbPath()));
    c.close();
    QCOMPARE(road.local(uR"(SELECT "备注" FROM "初中" WHERE "学籍号" = '20250101')"_s), u"原"_s);
}

// 学籍管理 saves while another program on the same folder replaces data.mdb:
// the value ends in data.mdb, or the save is refused and the typed value stays
// in the grid — never "saved" and only in the download's backup.
void TestTransferSafety::saveInAWindowWhileAnotherProgramDownloads()
{
    Road road;
    WindowHarness h(road.here, {.signedIn = u"王老师"_s, .today = kToday});
    auto *w = h.open<RegisterWindow>(kRegisterWindow);
    QVERIFY(w);
    choose(control<QComboBox>(w, "Combo1"), u"初一年级组"_s);
    choose(control<QComboBox>(w, "Combo2"), u"一班"_s);
    auto *grid = control<FlexGrid>(w, "Grid1");
    QCOMPARE(grid->TextMatrix(1, reg::kColName), u"张一"_s);
    clickCell(grid, 1, reg::kColName);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->end(false);
    for (int i = editor->text().size(); i > 0; --i)
        QTest::keyClick(editor, Qt::Key_Backspace);
    commitText(editor, u"张一新"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(grid->TextMatrix(1, reg::kColName), u"张一新"_s);

    // The other program holds data.mdb's lock while it renames, then lets go.
    QProcess *other = startDownload(this, road.here.folder(), DownloadStep::BaseInPlace, u"--download-pausing"_s, 1500);
    QVERIFY(waitForLine(other, "paused"));
    h.responder.clear();
    control<QPushButton>(w, "Command4")->click();
    QVERIFY(other->waitForFinished(30000));
    QCOMPARE(other->exitCode(), 0);

    const QString saved = road.local(uR"(SELECT "姓名" FROM "初中" WHERE "学籍号" = '20250101')"_s);
    if (saved != u"张一新"_s) {
        QCOMPARE(h.responder.texts().size(), 1);
        QVERIFY2(h.responder.texts().first().contains(db::replacedFileSentence(road.here.dbPath())),
                 qPrintable(h.responder.texts().first()));
        QCOMPARE(grid->TextMatrix(1, reg::kColName), u"张一新"_s);
    }
}

void TestTransferSafety::killedDownloadFinishedOnlyOverItsBackup_data()
{
    QTest::addColumn<bool>("savedSince");
    QTest::newRow("data.mdb as backed up: the copy takes its name") << false;
    QTest::newRow("data.mdb saved since: it stays, with its base") << true;
}

// A download killed between its renames, then perhaps a save, then the next
// start and an upload: the save is neither lost nor undone.
void TestTransferSafety::killedDownloadFinishedOnlyOverItsBackup()
{
    QFETCH(bool, savedSince);
    Road road;
    QVERIFY(road.serverDoes(uR"(UPDATE "初中" SET "联系电话" = '222' WHERE "学籍号" = '20250102')"_s));
    QProcess *killed = startDownload(this, road.here.folder(), DownloadStep::BaseInPlace, u"--download-and-die"_s);
    QVERIFY(killed->waitForFinished(30000));
    QCOMPARE(killed->exitStatus(), QProcess::CrashExit);
    if (savedSince)
        QVERIFY(programDoes(road.here.dbPath(), {uR"(UPDATE "初中" SET "备注" = '甲' WHERE "学籍号" = '20250101')"_s}));

    const QString note = removeTransferLeftovers(road.here.folder());   // as the next start does
    QCOMPARE(note.isEmpty(), !savedSince);
    const QStringList left = QDir(road.here.folder()).entryList({u"data.mdb.*"_s}, QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList{u"data.mdb.base"_s});
    QCOMPARE(road.local(uR"(SELECT "联系电话" FROM "初中" WHERE "学籍号" = '20250102')"_s), savedSince ? QString() : u"222"_s);
    const UploadOutcome r = UploadLocalChanges(road.here.dbPath(), road.serverPath);
    QVERIFY2(r.ok, qPrintable(r.error.text));
    QVERIFY(!r.needsBase);
    QCOMPARE(r.uploaded, savedSince ? 1 : 0);
    QCOMPARE(road.onServer(uR"(SELECT "备注" FROM "初中" WHERE "学籍号" = '20250101')"_s), savedSince ? u"甲"_s : u"原"_s);
    QCOMPARE(road.onServer(uR"(SELECT "联系电话" FROM "初中" WHERE "学籍号" = '20250102')"_s), u"222"_s);
}

// A first download (data.mdb never had a base) killed between its renames,
// then a save: data.mdb stays without a base, so the upload asks as for a file
// never downloaded, not as for one replaced since its download.
void TestTransferSafety::killedFirstDownloadLeavesNoBase()
{
    Road road;
    const QString base = uploadBasePath(road.here.dbPath());
    QVERIFY(QFile::remove(base));
    QVERIFY(road.serverDoes(uR"(UPDATE "初中" SET "联系电话" = '222' WHERE "学籍号" = '20250102')"_s));
    QProcess *killed = startDownload(this, road.here.folder(), DownloadStep::BaseInPlace, u"--download-and-die"_s);
    QVERIFY(killed->waitForFinished(30000));
    QCOMPARE(killed->exitStatus(), QProcess::CrashExit);
    QVERIFY(programDoes(road.here.dbPath(), {uR"(UPDATE "初中" SET "备注" = '甲' WHERE "学籍号" = '20250101')"_s}));

    QVERIFY(!removeTransferLeftovers(road.here.folder()).isEmpty());
    QCOMPARE(QDir(road.here.folder()).entryList({u"data.mdb.*"_s}, QDir::Files | QDir::Hidden), QStringList());
    const UploadOutcome r = UploadLocalChanges(road.here.dbPath(), road.serverPath);
    QVERIFY(r.needsBase);
    QVERIFY(!r.foreignBase);
    QCOMPARE(road.onServer(uR"(SELECT "备注" FROM "初中" WHERE "学籍号" = '20250101')"_s), u"原"_s);
}

void TestTransferSafety::killedDownloadFinishedUnderTheFolderLock_data()
{
    QTest::addColumn<int>("cut");
    QTest::newRow("its copy under the number of a running process") << 0;
    QTest::newRow("a start killed while finishing it") << 1;
    QTest::newRow("an older start killed after renaming the copy") << 2;
}

// A download killed between its renames is finished by the next start, which
// holds the folder's lock: whichever process has the copy's number now, and
// after a start killed while it finished the download.
void TestTransferSafety::killedDownloadFinishedUnderTheFolderLock()
{
    QFETCH(int, cut);
    Road road;
    const QString folder = road.here.folder();
    QVERIFY(road.serverDoes(uR"(UPDATE "初中" SET "联系电话" = '222' WHERE "学籍号" = '20250102')"_s));
    QProcess *killed = startDownload(this, folder, DownloadStep::BaseInPlace, u"--download-and-die"_s);
    QVERIFY(killed->waitForFinished(30000));
    QCOMPARE(killed->exitStatus(), QProcess::CrashExit);
    const QString dead = QDir(folder).entryList({u"data.mdb.copy.*"_s}, QDir::Files | QDir::Hidden).value(0).section(u'.', 3, 3);
    QVERIFY(!dead.isEmpty());
    // After a power cut the number is given again: here to a process that runs.
    const QString running = QString::number(::getppid());
    if (cut == 0) {
        for (const QString &name : {u"data.mdb.copy.%1"_s, u"data.mdb.copy.%1.replaces"_s, u"data.mdb.base.old.%1"_s})
            QVERIFY(QFile::rename(road.here.file(name.arg(dead)), road.here.file(name.arg(running))));
    } else if (cut == 2) {
        // An older program's start renamed the copy to its own number first.
        QVERIFY(QFile::rename(road.here.file(u"data.mdb.copy."_s + dead), road.here.file(u"data.mdb.copy."_s + running)));
    } else {
        // The next start waits for data.mdb's write lock while a reader holds
        // it, and is killed there.
        QFile file(road.here.dbPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        db::Connection reader(road.here.dbPath(), db::Connection::Access::ReadOnly);
        QVERIFY(reader.exec(u"BEGIN"_s));
        QVERIFY(reader.scalar(u"SELECT count(*) FROM sqlite_master"_s).isValid());
        QProcess start;
        start.start(QCoreApplication::applicationFilePath(), {u"--start"_s, folder});
        QVERIFY(waitForWriterWaiting(file));
        start.kill();
        QVERIFY(start.waitForFinished(30000));
        reader.close();
    }
    // The next start takes the folder's lock (a killed start's left behind is
    // not this program's) and tidies under it.
    QVERIFY(!holdsProgramFolderLock(folder));
    QString refusal;
    const auto lock = lockProgramFolder(folder, &refusal);
    QVERIFY2(lock, qPrintable(refusal));
    QVERIFY(holdsProgramFolderLock(folder));
    QCOMPARE(removeTransferLeftovers(folder, FolderLock::Held), QString());
    QCOMPARE(QDir(folder).entryList({u"data.mdb.*"_s}, QDir::Files | QDir::Hidden), QStringList{u"data.mdb.base"_s});
    road.holdsTheDownloadAndUploadsASave();
}

// A program started while another downloads into the same folder leaves that
// download's copy alone: the download ends with the new file and its base.
void TestTransferSafety::startDuringAnotherProgramsDownload()
{
    Road road;
    QVERIFY(road.serverDoes(uR"(UPDATE "初中" SET "联系电话" = '222' WHERE "学籍号" = '20250102')"_s));
    QProcess *other = startDownload(this, road.here.folder(), DownloadStep::Copied, u"--download-pausing"_s, 800);
    QVERIFY(waitForLine(other, "paused"));
    QCOMPARE(removeTransferLeftovers(road.here.folder()), QString());   // this program's start
    QVERIFY(other->waitForFinished(30000));
    QCOMPARE(other->exitCode(), 0);
    road.holdsTheDownloadAndUploadsASave();
}

void TestTransferSafety::restoredBackupGetsTheQuestion_data()
{
    QTest::addColumn<bool>("removedFirst");
    QTest::newRow("cp over data.mdb") << false;
    QTest::newRow("rm, then cp") << true;
}

// A backup of an earlier download copied back over data.mdb keeps its own
// token: the upload asks before it writes anything, however the file was put back.
void TestTransferSafety::restoredBackupGetsTheQuestion()
{
    QFETCH(bool, removedFirst);
    Road road;
    QVERIFY(road.serverDoes(uR"(UPDATE "初中" SET "%1" = 99, "备注" = '乙改' WHERE "学籍号" = '20250101')"_s.arg(kExam)));
    const DownloadOutcome second = DownloadServerDatabase(road.here.folder());
    QVERIFY2(second.ok, qPrintable(second.errorText));
    if (removedFirst) {
        QVERIFY(QFile::remove(road.here.dbPath()));
        QVERIFY(QFile::copy(second.backupFile, road.here.dbPath()));
    } else {
        overwriteInPlace(second.backupFile, road.here.dbPath());
    }
    QVERIFY(programDoes(road.here.dbPath(), {uR"(UPDATE "初中" SET "联系电话" = '111' WHERE "学籍号" = '20250101')"_s}));

    const UploadOutcome r = UploadLocalChanges(road.here.dbPath(), road.serverPath);
    QVERIFY(r.needsBase);
    QVERIFY(r.foreignBase);
    QCOMPARE(road.onServer(uR"(SELECT "%1" || '|' || "备注" || '|' || ifnull("联系电话", '') FROM "初中" WHERE "学籍号" = '20250101')"_s.arg(kExam)),
             u"99.0|乙改|"_s);
}

void TestTransferSafety::copyMadeBeforeTheBaseChangedGetsTheQuestion_data()
{
    QTest::addColumn<int>("since");
    QTest::newRow("own copy, then an upload") << 0;
    QTest::newRow("own copy, then a conflict kept as the server's") << 1;
    QTest::newRow("download backup put back and overwritten from") << 2;
}

// A copy of data.mdb made before the base was last written (the teacher's own
// backup, or a download backup already put back once and each of its places
// decided for this computer) put back over data.mdb: its base is gone, and the
// upload asks before it writes.
void TestTransferSafety::copyMadeBeforeTheBaseChangedGetsTheQuestion()
{
    QFETCH(int, since);
    Road road;
    const QString local = road.here.dbPath();
    const QString setScore = uR"(UPDATE "初中" SET "%1" = %2 WHERE "学籍号" = '20250101')"_s.arg(kExam);
    QString copy = road.here.file(u"我的备份.mdb"_s);
    if (since != 2) {
        db::Connection c(local);
        db::Error error;
        QVERIFY2(db::backupDatabase(c, copy, error), qPrintable(error.text));
    }
    if (since == 0) {
        QVERIFY(programDoes(local, {setScore.arg(60)}));
        QVERIFY(UploadLocalChanges(local, road.serverPath).ok);
    } else if (since == 1) {
        // Another computer's 99 against this one's 60: the 99 is kept.
        QVERIFY(road.serverDoes(setScore.arg(99)));
        QVERIFY(programDoes(local, {setScore.arg(60)}));
        const UploadOutcome r = UploadLocalChanges(local, road.serverPath);
        QCOMPARE(r.conflicts.size(), 1);
        const UploadOutcome decided = decideConflicts(local, road.serverPath, {{r.conflicts.first(), true}});
        QVERIFY2(decided.ok, qPrintable(decided.error.text));
        QCOMPARE(road.local(uR"(SELECT "%1" FROM "初中" WHERE "学籍号" = '20250101')"_s.arg(kExam)).toDouble(), 99.0);
    } else {
        QVERIFY(road.serverDoes(setScore.arg(99)));
        const DownloadOutcome second = DownloadServerDatabase(road.here.folder());
        QVERIFY2(second.ok, qPrintable(second.errorText));
        copy = second.backupFile;
        overwriteInPlace(copy, local);
        QVERIFY(programDoes(local, {uR"(UPDATE "初中" SET "联系电话" = '111' WHERE "学籍号" = '20250101')"_s}));
        const UploadOutcome asked = UploadLocalChanges(local, road.serverPath);
        QVERIFY(asked.foreignBase);
        QList<ConflictDecision> mine;
        for (const UploadConflict &c : asked.conflicts)
            mine.append({c, false});
        const UploadOutcome overwritten = decideConflicts(local, road.serverPath, mine);
        QVERIFY2(overwritten.ok, qPrintable(overwritten.error.text));
        QVERIFY(road.serverDoes(setScore.arg(150)));   // another computer, since
    }
    const QString row = uR"(SELECT "%1" || '|' || "备注" || '|' || ifnull("联系电话", '') FROM "初中" WHERE "学籍号" = '20250101')"_s.arg(kExam);
    const QString onServer = road.onServer(row);

    overwriteInPlace(copy, local);
    QVERIFY(programDoes(local, {uR"(UPDATE "初中" SET "备注" = '丙' WHERE "学籍号" = '20250101')"_s}));
    const UploadOutcome r = UploadLocalChanges(local, road.serverPath);
    QVERIFY(r.needsBase);
    QVERIFY(r.foreignBase);
    QCOMPARE(road.onServer(row), onServer);
}

void TestTransferSafety::putBackCopyWithNothingToAskTakesItsBase_data()
{
    QTest::addColumn<bool>("killedBeforeItsBase");
    QTest::newRow("upload of a new student cut before its base") << true;
    QTest::newRow("upload with nothing queued") << false;
}

// A download backup put back, whose first upload has nothing to ask (a new
// student, or nothing at all): the file takes its own base then, even when
// that upload is cut off after its rows and run again. A later save merges
// against it: another computer's 备注 stays, with no question.
void TestTransferSafety::putBackCopyWithNothingToAskTakesItsBase()
{
    QFETCH(bool, killedBeforeItsBase);
    Road road;
    const QString local = road.here.dbPath();
    QVERIFY(road.serverDoes(uR"(UPDATE "初中" SET "备注" = '乙改' WHERE "学籍号" = '20250101')"_s));
    const DownloadOutcome second = DownloadServerDatabase(road.here.folder());
    QVERIFY2(second.ok, qPrintable(second.errorText));
    overwriteInPlace(second.backupFile, local);
    if (killedBeforeItsBase) {
        QVERIFY(programDoes(local, {uR"(INSERT INTO "初中" ("学籍号", "姓名") VALUES ('20250103', '张三'))"_s}));
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {u"--upload-killed-at-its-base"_s, local, road.serverPath});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(road.students(), 3);
    }
    const UploadOutcome nothing = UploadLocalChanges(local, road.serverPath);
    QVERIFY2(nothing.ok, qPrintable(nothing.error.text));
    QCOMPARE(nothing.uploaded, 0);

    QVERIFY(programDoes(local, {uR"(UPDATE "初中" SET "联系电话" = '111' WHERE "学籍号" = '20250101')"_s}));
    const UploadOutcome r = UploadLocalChanges(local, road.serverPath);
    QVERIFY(!r.needsBase);
    QVERIFY2(r.ok, qPrintable(r.error.text));
    QCOMPARE(road.onServer(uR"(SELECT "备注" || '|' || "联系电话" FROM "初中" WHERE "学籍号" = '20250101')"_s), u"乙改|111"_s);
}

namespace {
const QString kChinese = u"Z25S语文250915"_s;

// A restored copy's road: 张一 holds 语文 71 and 数学 78.5 on the server and
// here; the teacher's own copy of data.mdb is made, a change of 张二 uploaded,
// another computer sets 张一's 语文 to 75, and the copy is put back (the
// program ended). Returns the copy's path.
QString putBackOwnCopy(Road &road)
{
    [&] {
        QVERIFY(road.serverDoes(uR"(ALTER TABLE "初中" ADD COLUMN "%1" REAL)"_s.arg(kChinese)));
        QVERIFY(road.serverDoes(uR"(UPDATE "初中" SET "%1" = 71 WHERE "学籍号" = '20250101')"_s.arg(kChinese)));
        road.download();
    }();
    const QString local = road.here.dbPath();
    const QString copy = road.here.file(u"我的备份.mdb"_s);
    {
        db::Connection c(local);
        db::Error error;
        if (!db::backupDatabase(c, copy, error))
            return QString();
    }
    if (!programDoes(local, {uR"(UPDATE "初中" SET "备注" = '甲' WHERE "学籍号" = '20250102')"_s})
        || !UploadLocalChanges(local, road.serverPath).ok
        || !road.serverDoes(uR"(UPDATE "初中" SET "%1" = 75 WHERE "学籍号" = '20250101')"_s.arg(kChinese)))
        return QString();
    overwriteInPlace(copy, local);
    return copy;
}

// 张一's 语文|数学 on a database.
const QString kScores = uR"(SELECT "%1" || '|' || "%2" FROM "初中" WHERE "学籍号" = '20250101')"_s.arg(kChinese, kExam);
} // namespace

void TestTransferSafety::restoredCopyWritesOnlyTheChosenPlaces_data()
{
    QTest::addColumn<QStringList>("ticked");     // the places chosen for this computer's value
    QTest::addColumn<bool>("changedAgain");      // the server's 语文 changed again after the list
    QTest::addColumn<QString>("serverAfter");    // 张一's 语文|数学
    QTest::addColumn<QString>("localAfter");
    QTest::addColumn<int>("changed");            // rows the decided upload counts as changed
    QTest::newRow("nothing ticked: the other computer's 语文 stays")
        << QStringList{} << false << u"75.0|78.5"_s << u"75.0|78.5"_s << 0;
    QTest::newRow("数学 ticked: it alone is written") << QStringList{kExam} << false << u"75.0|88.0"_s << u"75.0|88.0"_s << 1;
    QTest::newRow("both ticked: this computer's 语文 too")
        << QStringList{kExam, kChinese} << false << u"71.0|88.0"_s << u"71.0|88.0"_s << 1;
    QTest::newRow("语文 changed again since the list: nothing written")
        << QStringList{kExam, kChinese} << true << u"80.0|78.5"_s << u"71.0|88.0"_s << 0;
}

// The teacher's own copy put back, then 张一's 数学 typed: the upload lists
// both places where the copy differs from the server and writes nothing until
// the teacher chooses; then only the chosen places, each while the server and
// this computer still hold the values listed.
void TestTransferSafety::restoredCopyWritesOnlyTheChosenPlaces()
{
    QFETCH(QStringList, ticked);
    QFETCH(bool, changedAgain);
    QFETCH(QString, serverAfter);
    QFETCH(QString, localAfter);
    QFETCH(int, changed);
    Road road;
    const QString local = road.here.dbPath();
    QVERIFY(!putBackOwnCopy(road).isEmpty());
    QVERIFY(programDoes(local, {uR"(UPDATE "初中" SET "%1" = 88 WHERE "学籍号" = '20250101')"_s.arg(kExam)}));

    const UploadOutcome asked = UploadLocalChanges(local, road.serverPath);
    QVERIFY(asked.needsBase);
    QVERIFY(asked.foreignBase);
    QCOMPARE(asked.differingRows, 1);
    QCOMPARE(asked.differingFields, 2);
    QStringList listed;
    for (const UploadConflict &c : asked.conflicts)
        listed << u"%1|%2|%3|%4"_s.arg(c.row, c.field, c.serverValue.toString(), c.localValue.toString());
    QCOMPARE(listed, (QStringList{u"初中2025级一班学生张一（学籍号20250101）|%1|78.5|88"_s.arg(kExam),
                                  u"初中2025级一班学生张一（学籍号20250101）|%1|75|71"_s.arg(kChinese)}));
    QCOMPARE(road.onServer(kScores), u"75.0|78.5"_s);   // nothing written before the choice

    if (changedAgain)
        QVERIFY(road.serverDoes(uR"(UPDATE "初中" SET "%1" = 80 WHERE "学籍号" = '20250101')"_s.arg(kChinese)));
    QList<ConflictDecision> decisions;
    for (const UploadConflict &c : asked.conflicts)
        decisions.append({c, !ticked.contains(c.field)});
    const UploadOutcome decided = decideConflicts(local, road.serverPath, decisions);
    QCOMPARE(decided.changed, changed);
    QCOMPARE(decided.alreadyThere, changed == 0 && !changedAgain ? 1 : 0);
    QCOMPARE(decided.failed.size(), changedAgain ? 1 : 0);
    QCOMPARE(road.onServer(kScores), serverAfter);
    QCOMPARE(road.local(kScores), localAfter);
    QCOMPARE(road.local(uR"(SELECT count(*) FROM "上传表")"_s).toInt(), changedAgain ? 1 : 0);

    const UploadOutcome next = UploadLocalChanges(local, road.serverPath);
    if (changedAgain) {
        // Listed again, with the server's new value.
        QVERIFY(next.needsBase);
        QCOMPARE(next.conflicts.size(), 2);
        QCOMPARE(next.conflicts[1].serverValue.toDouble(), 80.0);
        return;
    }
    // The file is its own base now: a later save is merged, with no question.
    QVERIFY(programDoes(local, {uR"(UPDATE "初中" SET "联系电话" = '111' WHERE "学籍号" = '20250101')"_s}));
    const UploadOutcome later = UploadLocalChanges(local, road.serverPath);
    QVERIFY(!later.needsBase);
    QCOMPARE(later.changed, 1);
    QCOMPARE(road.onServer(kScores), serverAfter);
}

void TestTransferSafety::copyPutBackWithNothingQueuedIsItsOwnBase_data()
{
    QTest::addColumn<bool>("window");   // found by the upload window, else by the program's start
    QTest::newRow("the start") << false;
    QTest::newRow("the upload window") << true;
}

// The teacher's own copy, its queue empty, put back: the start (or the upload
// window) takes it as its own base. 张一's 数学 typed then is uploaded
// without a question and the other computer's 语文 stays.
void TestTransferSafety::copyPutBackWithNothingQueuedIsItsOwnBase()
{
    QFETCH(bool, window);
    Road road;
    const QString local = road.here.dbPath();
    QVERIFY(!putBackOwnCopy(road).isEmpty());
    if (window) {
        WindowHarness h(road.here, {.shown = false});
        h.session().openpath = road.serverPath;
        auto *w = h.open<UploadWindow>(kUploadWindow);
        QVERIFY(!server_transfer::startButton(w)->isEnabled());
    } else {
        QCOMPARE(removeTransferLeftovers(road.here.folder(), FolderLock::Held), QString());
    }
    QVERIFY(programDoes(local, {uR"(UPDATE "初中" SET "%1" = 88 WHERE "学籍号" = '20250101')"_s.arg(kExam)}));
    const UploadOutcome r = UploadLocalChanges(local, road.serverPath);
    QVERIFY(!r.needsBase);
    QVERIFY2(r.ok, qPrintable(r.error.text));
    QCOMPARE(r.changed, 1);
    QCOMPARE(road.onServer(kScores), u"75.0|88.0"_s);
}

// An exam created here without a score reaches the server with its column;
// creating it there again finds the class's registry row.
void TestTransferSafety::examCreatedOfflineTravelsWithItsColumn()
{
    Road road;
    const QString quiz = u"Z25S语文250920"_s;
    const score::NewExam exam{u"初中"_s, quiz, u"初一年级组"_s, u"一班"_s, u"王老师"_s, u"王老师"_s, u"100"_s};
    {
        db::setChangeQueueFile(road.here.dbPath());
        const auto stop = qScopeGuard([] { db::setChangeQueueFile(QString()); });
        db::Connection c(road.here.dbPath());
        const score::CreateExamOutcome created = score::CreateExam(c, exam);
        QVERIFY2(created.ok, qPrintable(created.error.text));
    }
    const UploadOutcome r = UploadLocalChanges(road.here.dbPath(), road.serverPath);
    QVERIFY2(r.ok, qPrintable(r.error.text));
    QCOMPARE(r.added, 1);
    db::Connection server(road.serverPath);
    QVERIFY(db::tableColumns(server, u"初中"_s).contains(quiz));
    const QString rows = uR"(SELECT count(*) FROM "初中考试结果" WHERE "班级名" = '一班' AND "考试名" = ?)"_s;
    QCOMPARE(server.scalar(rows, {quiz}).toInt(), 1);

    // Another computer, on a server that got the row but not the column (an
    // older program's upload), creates the exam: one row, with its full mark.
    QVERIFY(server.exec(uR"(ALTER TABLE "初中" DROP COLUMN "%1")"_s.arg(quiz)));
    score::NewExam again = exam;
    again.fullMark = u"120"_s;
    const score::CreateExamOutcome there = score::CreateExam(server, again);
    QVERIFY2(there.ok, qPrintable(there.error.text));
    QCOMPARE(server.scalar(rows, {quiz}).toInt(), 1);
    QCOMPARE(server.scalar(uR"(SELECT "满分" FROM "初中考试结果" WHERE "考试名" = ?)"_s, {quiz}).toString(), u"120"_s);
}

// Ten backups named and written after today (a clock set back since): the
// download keeps the backup it has just made and the one made before it (since
// the clock moved back), and removes those made first.
void TestTransferSafety::backupJustMadeOutlivesAClockSetBack()
{
    Road road;
    const QStringList madeSince = QDir(road.here.folder()).entryList({kDownloadBackupPrefix + u"*.mdb"_s}, QDir::Files);
    QCOMPARE(madeSince.size(), 1);   // the road's download
    QStringList later;
    for (int day = 10; day < 10 + kDownloadBackupsKept; ++day) {
        later << kDownloadBackupPrefix + u"209901"_s + QString::number(day) + u"080000.mdb"_s;
        putFile(road.here.file(later.last()), QByteArray("later"));
        QFile made(road.here.file(later.last()));
        QVERIFY(made.open(QIODevice::ReadOnly));
        QVERIFY(made.setFileTime(QDateTime::currentDateTimeUtc().addDays(day), QFileDevice::FileModificationTime));
    }
    const DownloadOutcome r = DownloadServerDatabase(road.here.folder());
    QVERIFY2(r.ok, qPrintable(r.errorText));
    QVERIFY(QFileInfo::exists(r.backupFile));
    const QStringList backups = QDir(road.here.folder()).entryList({kDownloadBackupPrefix + u"*.mdb"_s}, QDir::Files);
    QCOMPARE(backups.size(), kDownloadBackupsKept);
    QVERIFY(!backups.contains(later.first()));
    QVERIFY(backups.contains(madeSince.first()));
}

// A download killed while it writes its backup (a file-size limit that kills
// the second program: the local file is larger than the server's, so the copy
// and its base are whole and the backup is cut): the next start leaves the
// backups made before and data.mdb as they were, and no short backup.
void TestTransferSafety::downloadKilledWhileBackingUpLeavesNoShortBackup()
{
    Road road;
    QVERIFY(road.addLongStudents());
    const QStringList backupsBefore = QDir(road.here.folder()).entryList({kDownloadBackupPrefix + u"*"_s}, QDir::Files);
    QCOMPARE(backupsBefore.size(), 1);
    const QByteArray before = fileBytes(road.here.dbPath());
    const qint64 serverSize = QFileInfo(db::resolvePath(road.serverPath)).size();
    QVERIFY(before.size() > serverSize + 200000);

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {u"--download-killed-past"_s, road.here.folder(), QString::number((serverSize + before.size()) / 2)});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    QCOMPARE(removeTransferLeftovers(road.here.folder()), QString());   // as the next start does
    QCOMPARE(QDir(road.here.folder()).entryList({kDownloadBackupPrefix + u"*"_s}, QDir::Files | QDir::Hidden), backupsBefore);
    QCOMPARE(fileBytes(road.here.dbPath()), before);
}

// A file of another school put where the server's was: neither the upload nor
// the download goes through, and the message names both files.
// A server file without the school's identity that the download cannot write
// (here another computer holds its write lock) is still downloaded; the copy
// carries no identity, and the next upload gives both files one.
void TestTransferSafety::serverThatCannotBeWrittenStillDownloads()
{
    TestSchool serverSchool;
    serverSchool.addStudent(u"初中"_s, u"20250101"_s, u"张一"_s);
    serverSchool.closeDb();
    ServerShare server;
    const QString serverPath = server.publish(serverSchool);
    TestSchool here;
    QVERIFY(writeLineGbk(here.file(u"PATH.DLL"_s), ServerShare::installerPath()));
    here.closeDb();
    const BusyTimeoutScope shortWait(200);
    {
        db::Connection writer(db::resolvePath(serverPath));
        QVERIFY(writer.exec(u"BEGIN IMMEDIATE"_s));
        const DownloadOutcome r = DownloadServerDatabase(here.folder());
        QVERIFY2(r.ok, qPrintable(r.errorText));
        QVERIFY(writer.exec(u"ROLLBACK"_s));
    }
    QCOMPARE(cell(here.dbPath(), uR"(SELECT "姓名" FROM "初中" WHERE "学籍号" = '20250101')"_s), u"张一"_s);
    QCOMPARE(cell(here.dbPath(), u"PRAGMA application_id"_s), u"0"_s);
    QVERIFY(programDoes(here.dbPath(), {uR"(INSERT INTO "初中" ("学籍号", "姓名") VALUES ('20250103', '新生'))"_s}));
    QVERIFY(UploadLocalChanges(here.dbPath(), serverPath).ok);
    const QString shared = cell(here.dbPath(), u"PRAGMA application_id"_s);
    QVERIFY(shared != u"0"_s);
    QCOMPARE(cell(db::resolvePath(serverPath), u"PRAGMA application_id"_s), shared);
}

void TestTransferSafety::twoSchoolsRefused()
{
    Road road;
    QVERIFY(programDoes(road.here.dbPath(), {uR"(INSERT INTO "初中" ("学籍号", "姓名") VALUES ('20250103', '新生'))"_s}));
    const QByteArray ours = fileBytes(road.here.dbPath());
    const QString shared = db::resolvePath(road.serverPath);
    {
        // Another school's computer downloads from its own server file.
        TestSchool otherSchool;
        otherSchool.addStudent(u"初中"_s, u"20250101"_s, u"别校一"_s);
        otherSchool.closeDb();
        ServerShare otherServer;
        otherServer.publish(otherSchool, u"PC9"_s);
        TestSchool otherComputer;
        QVERIFY(writeLineGbk(otherComputer.file(u"PATH.DLL"_s), ServerShare::installerPath(u"PC9"_s)));
        otherComputer.closeDb();
        QVERIFY(DownloadServerDatabase(otherComputer.folder()).ok);
        // That school's file is put on this school's share.
        putFile(shared, fileBytes(otherComputer.dbPath()));
    }
    const QString serverFile = QDir::toNativeSeparators(road.serverPath);
    const UploadOutcome up = UploadLocalChanges(road.here.dbPath(), road.serverPath);
    QVERIFY(!up.ok);
    QVERIFY2(up.error.text.contains(u"两所不同学校"_s) && up.error.text.contains(serverFile)
                 && up.error.text.contains(QDir::toNativeSeparators(road.here.dbPath())),
             qPrintable(up.error.text));
    QCOMPARE(road.students(), 1);   // the other school's one student
    QCOMPARE(road.local(uR"(SELECT count(*) FROM "上传表")"_s), u"1"_s);

    const DownloadOutcome down = DownloadServerDatabase(road.here.folder());
    QVERIFY(!down.ok);
    QVERIFY2(down.errorText.contains(u"两所不同学校"_s), qPrintable(down.errorText));
    QCOMPARE(fileBytes(road.here.dbPath()), ours);
}

void TestTransferSafety::serverWithoutIdentityTakesOursOnlyWithOurStudents_data()
{
    QTest::addColumn<bool>("ours");
    QTest::newRow("another school's file, its numbers alike") << false;
    QTest::newRow("this school's file without its identity") << true;
}

// A server file without an identity (one no program of this version opened)
// put on the share: it takes this computer's identity and new student only
// when it holds the students this computer downloaded.
void TestTransferSafety::serverWithoutIdentityTakesOursOnlyWithOurStudents()
{
    QFETCH(bool, ours);
    Road road;
    QVERIFY(programDoes(road.here.dbPath(), {uR"(INSERT INTO "初中" ("学籍号", "姓名") VALUES ('20250103', '新生'))"_s}));
    const QByteArray before = fileBytes(road.here.dbPath());
    const QString shared = db::resolvePath(road.serverPath);
    if (ours) {
        db::Connection server(shared);
        QVERIFY(server.exec(u"PRAGMA application_id = 0"_s));
    } else {
        TestSchool otherSchool;
        otherSchool.addStudent(u"初中"_s, u"20250101"_s, u"别校一"_s);
        otherSchool.addStudent(u"初中"_s, u"20250102"_s, u"别校二"_s);
        otherSchool.closeDb();
        putFile(shared, fileBytes(otherSchool.dbPath()));
    }
    QCOMPARE(cell(shared, u"PRAGMA application_id"_s), u"0"_s);

    const UploadOutcome up = UploadLocalChanges(road.here.dbPath(), road.serverPath);
    if (ours) {
        QVERIFY2(up.ok, qPrintable(up.error.text));
        QCOMPARE(road.students(), 3);
        QCOMPARE(cell(shared, u"PRAGMA application_id"_s), road.local(u"PRAGMA application_id"_s));
        return;
    }
    QVERIFY(!up.ok);
    for (const QString &named : {u"另一所学校"_s, QDir::toNativeSeparators(road.serverPath), QDir::toNativeSeparators(road.here.dbPath())})
        QVERIFY2(up.error.text.contains(named), qPrintable(up.error.text));
    QCOMPARE(road.students(), 2);
    QCOMPARE(cell(shared, u"PRAGMA application_id"_s), u"0"_s);
    const DownloadOutcome down = DownloadServerDatabase(road.here.folder());
    QVERIFY(!down.ok);
    QVERIFY2(down.errorText.contains(u"另一所学校"_s), qPrintable(down.errorText));
    QCOMPARE(fileBytes(road.here.dbPath()), before);
    QCOMPARE(cell(shared, u"PRAGMA application_id"_s), u"0"_s);
}

// The server's file can grow no further: the upload tells the engine's own
// error, not the savepoint's the engine's rollback took away, and keeps the queue.
void TestTransferSafety::fullDiskInTheUpload()
{
    Road road;
    QVERIFY(road.addLongStudents());
    // A second program whose files may grow little past the server's size,
    // with a page cache so small that the rows go to the file before the commit.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {u"--upload-limited"_s, road.here.dbPath(), road.serverPath,
                 QString::number(QFileInfo(db::resolvePath(road.serverPath)).size() + 16384)});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 1);
    // The engine's first error, however it rolled back: the limit gives a
    // short write (disk full) or a refused one (an I/O error).
    const QString told = QString::fromUtf8(child.readAllStandardOutput());
    const int kFull = 13, kIoError = 10;
    QVERIFY2(told == db::failureSentence(kFull) || told == db::failureSentence(kIoError), qPrintable(told));
    // A read-write opening rolls back what the refused writes left.
    db::Connection server(road.serverPath);
    QCOMPARE(server.scalar(uR"(SELECT count(*) FROM "初中")"_s).toInt(), 2);
    QCOMPARE(road.local(uR"(SELECT count(*) FROM "上传表")"_s), u"40"_s);
}

// The program folder cannot take the download's files (a file-size limit in
// the second program stands in for a full disk): the download names the lack
// of space and the folder, and data.mdb stays as it was.
void TestTransferSafety::fullDiskInTheDownload()
{
    Road road;
    const QByteArray before = fileBytes(road.here.dbPath());
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {u"--download-limited"_s, road.here.folder(), QString::number(QFileInfo(road.here.dbPath()).size() / 2)});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), db::diskFullSentence(road.here.folder()));
    QCOMPARE(fileBytes(road.here.dbPath()), before);
    QCOMPARE(QDir(road.here.folder()).entryList({u"data.mdb.*"_s}, QDir::Files | QDir::Hidden), QStringList{u"data.mdb.base"_s});
}

// A super-journal whose journal is settled only by the upload's own writes is
// gone when the upload ends.
void TestTransferSafety::superJournalTidiedAfterTheUpload()
{
    Road road;
    QVERIFY(programDoes(road.here.dbPath(), {uR"(UPDATE "初中" SET "备注" = '甲' WHERE "学籍号" = '20250101')"_s}));
    const QString journal = road.here.dbPath() + u"-journal"_s;
    putFile(journal, QByteArray());   // no rollback waits in it; the next write replaces it
    const QString superJournal = road.here.dbPath() + u"-mj1A2B3C4D"_s;
    putFile(superJournal, QFile::encodeName(journal) + '\0');
    const UploadOutcome r = UploadLocalChanges(road.here.dbPath(), road.serverPath);
    QVERIFY2(r.ok, qPrintable(r.error.text));
    QVERIFY(!QFileInfo::exists(journal));
    QVERIFY(!QFileInfo::exists(superJournal));
}

// An upload killed once its super-journal is written, before the journals of
// data.mdb and its base are flushed: the next start removes the super-journal,
// and the upload then goes through.
void TestTransferSafety::uploadKilledAtItsSuperJournalLeavesNoneAfterTheStart()
{
    Road road;
    QVERIFY(programDoes(road.here.dbPath(), {uR"(UPDATE "初中" SET "备注" = '甲' WHERE "学籍号" = '20250101')"_s}));
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {u"--upload-killed-at-super-journal"_s, road.here.dbPath(), road.serverPath});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    const QStringList superJournals{u"data.mdb-mj*"_s};
    QCOMPARE(QDir(road.here.folder()).entryList(superJournals, QDir::Files | QDir::Hidden).size(), 1);

    QCOMPARE(removeTransferLeftovers(road.here.folder()), QString());   // as the next start does
    QCOMPARE(QDir(road.here.folder()).entryList(superJournals, QDir::Files | QDir::Hidden), QStringList());
    const UploadOutcome r = UploadLocalChanges(road.here.dbPath(), road.serverPath);
    QVERIFY2(r.ok, qPrintable(r.error.text));
    QCOMPARE(road.onServer(uR"(SELECT "备注" FROM "初中" WHERE "学籍号" = '20250101')"_s), u"甲"_s);
}

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--upload-killed-at-its-base") == 0) {
        // Killed as the upload starts writing the base, its rows sent.
        QCoreApplication app(argc, argv);
        static sqlite3_vfs *real = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs vfs = *real;
        vfs.zName = "killed-at-the-base";
        vfs.xOpen = [](sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags) {
            if (name && QByteArray(name).contains(".base.new."))
                ::raise(SIGKILL);
            return real->xOpen(real, name, f, flags, outFlags);
        };
        sqlite3_vfs_register(&vfs, 1);
        const UploadOutcome r = UploadLocalChanges(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        return r.ok ? 0 : 1;
    }
    if (argc == 4 && qstrcmp(argv[1], "--upload-killed-at-super-journal") == 0) {
        QCoreApplication app(argc, argv);
        KilledAtSuperJournal::install();
        const UploadOutcome r = UploadLocalChanges(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        return r.ok ? 0 : 1;
    }
    if (argc == 5 && (qstrcmp(argv[1], "--download-pausing") == 0 || qstrcmp(argv[1], "--download-and-die") == 0)) {
        QCoreApplication app(argc, argv);
        const bool die = qstrcmp(argv[1], "--download-and-die") == 0;
        const int step = atoi(argv[3]);
        const int ms = atoi(argv[4]);
        const DownloadOutcome r = DownloadServerDatabase(QString::fromLocal8Bit(argv[2]), [&](DownloadStep reached) {
            if (int(reached) != step)
                return;
            if (die)
                ::raise(SIGKILL);
            fputs("paused\n", stdout);
            fflush(stdout);
            QThread::msleep(ms);
        });
        return r.ok ? 0 : 1;
    }
    if (argc == 3 && qstrcmp(argv[1], "--start") == 0) {
        QCoreApplication app(argc, argv);
        const QString folder = QString::fromLocal8Bit(argv[2]);
        QString refusal;
        const auto lock = lockProgramFolder(folder, &refusal);
        if (!lock)
            return 2;
        removeTransferLeftovers(folder, FolderLock::Held);
        return 0;
    }
    if (argc == 4 && (qstrcmp(argv[1], "--download-limited") == 0 || qstrcmp(argv[1], "--download-killed-past") == 0)) {
        QCoreApplication app(argc, argv);
        // Ignored, a write past the limit fails; else the signal kills the program.
        if (qstrcmp(argv[1], "--download-limited") == 0)
            ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(atoll(argv[3])), rlim_t(atoll(argv[3]))};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const DownloadOutcome r = DownloadServerDatabase(QString::fromLocal8Bit(argv[2]));
        fputs(r.errorText.toUtf8().constData(), stdout);
        return r.ok ? 0 : 1;
    }
    if (argc == 5 && qstrcmp(argv[1], "--upload-limited") == 0) {
        QCoreApplication app(argc, argv);
        db::Connection local(QString::fromLocal8Bit(argv[2]));
        db::Connection server(QString::fromLocal8Bit(argv[3]));
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(atoll(argv[4])), rlim_t(atoll(argv[4]))};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        server.exec(u"PRAGMA cache_size = 2"_s);
        const UploadOutcome r = uploadQueue(local, server);
        fputs(db::saveErrorText(r.error).toUtf8().constData(), stdout);
        return r.ok ? 0 : 1;
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestTransferSafety tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_transfer_safety.moc"
