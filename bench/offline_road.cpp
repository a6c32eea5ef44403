// offline_road [--ops N] [--seed S] [--until-fault]: the offline road of
// three computers on one school. A and B work on downloaded copies, C on the
// server itself. Each operation, chosen at random, is a save of one field, a
// new student (on A or B now and then a few in a row), a new exam (with its
// first score, or none yet), or a download or an upload of A or B; half the
// downloads and uploads run in a child process killed at a random point (a
// killed upload is run again, as the user would), a third of the
// killed downloads just as their backup of data.mdb is being written, a third
// between their two renames (data.mdb's and its base's). After a killed
// download the program starts again on the folder (its start tidies
// what the download left), now and then itself killed while it tidies, once or
// twice; now and then the download's leftovers first take the number of a
// process that is running (numbers start again after a power cut), or its
// copy alone is renamed to the number of an older program's start cut off
// while it finished the copy. Now and then the server's path reaches another
// school's file without a school mark: the download or upload tried then
// must be refused. A or B's
// saves of fields are half of them the program's own saves (SaveScores,
// SaveRegister) in a child process, half of those killed. Off the single road:
// a second program started on A's or B's folder (refused while the first runs),
// a second program downloading into the folder while a window of the first
// saves, the teacher's own copy of data.mdb (the engine's consistent backup, as
// "sqlite3 data.mdb .backup" makes it) taken at random moments (half of them
// followed by a change of a row they hold queued, an upload and the copy put
// back), and one of
// these copies or of the download backups (下载前备份*.mdb) put back over
// data.mdb by hand (cp, or rm and cp; a journal of a save cut off half-way
// first undone, as the README says), any of them again and again. The upload
// after a restore must ask when the base the copy was made against is not the
// base the last download, upload or decision wrote and a value it would write
// differs from the server's; the user answers 是 (the places listed are each
// decided at random: this computer's value written, or the server's kept and
// taken here, by the user's choice) or 否 (nothing is written: the user
// downloads again, or works on and is asked again at the next upload); with
// nothing queued it asks nothing, and the file put back becomes its own base.
// Most of the teacher's own copies put back are followed by the program's start
// (which takes a copy with nothing queued as its own base) and one change (a
// field, or a roster's new students) before the upload; a quarter of the copies
// put back are put back again at once. Each conflict an upload lists is
// decided at random; mostly the teacher copies data.mdb while they are
// listed, and then mostly the program is cut off while it records decisions
// keeping the server's values and uploads again; the copy is then put back,
// as it is half the time after decisions that ran to their end. The server's
// file is the first day's: the school was set up on one computer and its file,
// its upload queue full, copied to the server. A model of every cell, kept
// apart from the program, follows the road; after each download and upload the
// cells of the server and of the computer are compared with it, and each wrong
// cell is named once (the model then takes the file's value):
//   lost      a change the upload should have brought that the server lacks
//             (a row an upload left unsent among them),
//             a save reported done that the file lacks, an exam column missing,
//             a cell of the computer's file without the model's value, or a
//             download or upload that went on with another school's file
//   undone    a server cell the upload should have left that no longer holds
//             the model's value (another computer's change, or a conflict's
//             decision, written over with an older value)
//   doubled   a student or an exam on the server more than once
//   torn      a killed download that left neither the old file nor the new one,
//             a killed save that left its value without its queue row, or a
//             download backup that is not a whole database
//   asked     an upload that found no base, or a foreign one (and would ask
//             before writing), without a restore that gives it a reason
//   not asked an upload after a restore that wrote without asking, although its
//             copy was made against another base and a value differs
//   kept      a killed download's copy the next start neither finished nor
//             dropped
//   unlisted  conflicts listed otherwise than the model's
//   second    a second program that started on a folder in use, or a lock
//             that a program's end removed although it was another's
//   stuck     a start refused on a folder no program runs on, once this
//             computer saw its lock go unrenewed for the takeover time
// Share steps: a second administrator's computer on the share that holds A's
// or B's folder, its file locks not reaching this computer's and its clock
// 12 minutes ahead, starts its program there (refused while the folder's
// program runs, now and then killed just at its start's lock), saves, renews
// while a start here watches, and ends closed or cut off; the folder's program
// then starts again, now and then first killed at its lock.
// The summary names the operation after which a fault was first counted and
// its kind; --until-fault ends the road there.
#include "db/database.h"
#include "db/schema.h"
#include "os/program_folder.h"
#include "register/register_rows.h"
#include "register/register_save.h"
#include "score_entry/score_save.h"
#include "transfer/server_location.h"
#include "transfer/download.h"
#include "transfer/upload.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QLockFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>

using namespace tessaly;

namespace {

const QString kStudents = QStringLiteral("初中");
const QString kExams = QStringLiteral("初中考试结果");
const QStringList kTextFields{QStringLiteral("备注"), QStringLiteral("联系电话"), QStringLiteral("家庭住址")};
const QString kServerPath = QStringLiteral("\\\\PC1\\shuju$\\data.mdb");
constexpr int kFirstStudents = 8;

// A database as the model holds it: per table, each row's cells by column
// ("" for null); students by 学籍号, exams by 考试名.
struct Model {
    QMap<QString, QMap<QString, QString>> students;
    QMap<QString, QMap<QString, QString>> exams;
    QSet<QString> examColumns;   // exam columns 初中 has

    QMap<QString, QMap<QString, QString>> &rows(const QString &table) { return table == kStudents ? students : exams; }
};

// What a computer's data.mdb holds: its cells, the base its changes were made
// against (the server's cells as this file last knew them) and its queue.
struct FileState {
    Model local;
    Model base;
    QSet<QString> queuedStudents;
    QSet<QString> queuedExams;
};

// A copy of data.mdb that may be put back: a download's backup or the
// teacher's own, with what the file held when it was made.
struct Copy {
    QString file;
    bool download = false;
    FileState state;
};

struct Computer {
    QString name;
    QString folder;
    int classNumber = 0;   // its new students' class
    Model local;
    Model base;
    QSet<QString> queuedStudents;
    QSet<QString> queuedExams;
    int seats = 0;
    // The base as the last download, upload or decision wrote it beside
    // data.mdb; base differs from it only after a restore.
    Model synced;
    bool replaced = false;   // data.mdb put back by hand since it was last in step with its base
    QString restoredFrom;    // what was put back last, for the messages
    QList<Copy> copies;
    // This process as the program running on the folder.
    decltype(lockProgramFolder(QString(), nullptr)) lock;
    QString localPath() const { return QDir(folder).filePath(QStringLiteral("data.mdb")); }
    QSet<QString> &queued(const QString &table) { return table == kStudents ? queuedStudents : queuedExams; }
    FileState state() const { return {local, base, queuedStudents, queuedExams}; }
    void take(const FileState &s)
    {
        local = s.local;
        base = s.base;
        queuedStudents = s.queuedStudents;
        queuedExams = s.queuedExams;
    }
    bool anythingQueued() const { return !queuedStudents.isEmpty() || !queuedExams.isEmpty(); }
};

struct Counts {
    int edits = 0, newStudents = 0, newExams = 0, examsWithoutScore = 0, downloads = 0, downloadsKilled = 0, uploads = 0,
        uploadsKilled = 0;
    int downloadsKilledWithCopy = 0;   // killed while the copy lay beside data.mdb
    int programSaves = 0, programSavesKilled = 0;
    int backupWritesKilled = 0;        // killed downloads aimed at their backup's write
    int startsKilled = 0, copiesUnderUsedNumber = 0, copiesRenamed = 0, foreignServers = 0;
    int secondStarts = 0, savesDuringDownloads = 0, savesRefused = 0;
    int journalsSettled = 0;   // journals of cut-off saves undone before a restore
    int copiesTaken = 0, copiesWhileDeciding = 0, decisionsCutOff = 0, copiesPutBackAfterUpload = 0, restoresAgain = 0, restoresOfBackups = 0, restoresOfCopies = 0, restoresAsked = 0, answeredYes = 0, answeredNo = 0;
    int decided = 0, cells = 0;
    int restoresThenChanged = 0, restoresTakenAtStart = 0, placesChosenHere = 0, placesKeptFromServer = 0;
    int lost = 0, undone = 0, doubled = 0, torn = 0, asked = 0, notAsked = 0, kept = 0, unlisted = 0, second = 0;
    int shareSteps = 0, shareSaves = 0, shareStartsKilled = 0, shareLocksLeft = 0, sharesCutOff = 0, takenAfterWatching = 0, stuck = 0;
};

QRandomGenerator g_random;
Counts g_counts;
QString g_copiesFolder;   // where the teacher keeps own copies of data.mdb

// The faults counted so far, by kind, as the summary names them.
QList<std::pair<const char *, int>> faultCounts(const Counts &n)
{
    return {{"lost", n.lost}, {"undone", n.undone}, {"doubled", n.doubled}, {"torn", n.torn}, {"asked", n.asked},
            {"not asked", n.notAsked}, {"kept", n.kept}, {"unlisted", n.unlisted}, {"second", n.second}, {"stuck", n.stuck}};
}
int g_value = 0;   // every value written is new
Model g_server;
QSet<QString> g_arrived;
// The school set up on one computer whose file, its queue full, became the server's.
bool g_firstDay = false;   // "table|key|column": cells the model's last upload wrote on the server

QString cellKey(const QString &table, const QString &key, const QString &column)
{
    return table + QLatin1Char('|') + key + QLatin1Char('|') + column;
}

void serverHolds(const QString &table, const QString &key, const QString &column, const QString &value)
{
    g_server.rows(table)[key][column] = value;
}

// An upload of the model writes the cell.
void uploadWrites(const QString &table, const QString &key, const QString &column, const QString &value)
{
    serverHolds(table, key, column, value);
    g_arrived.insert(cellKey(table, key, column));
}

QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// The cells of the database at path, as the model holds them; the number of
// students and exams held more than once in *doubled.
bool readModel(const QString &path, Model *m, int *doubled)
{
    db::Connection c(path, db::Connection::Access::ReadOnly);
    if (!c.ok())
        return false;
    *doubled = 0;
    const QStringList columns = db::tableColumns(c, kStudents);
    for (const QString &column : columns) {
        if (column.startsWith(QStringLiteral("Z25S")))
            m->examColumns.insert(column);
    }
    QSqlQuery q = c.query(QStringLiteral("SELECT * FROM %1").arg(db::quoteIdentifier(kStudents)));
    while (q.next()) {
        const QString key = text(q.value(QStringLiteral("学籍号")));
        if (m->students.contains(key))
            ++*doubled;
        QMap<QString, QString> &row = m->students[key];
        row[QStringLiteral("姓名")] = text(q.value(QStringLiteral("姓名")));
        for (const QString &f : kTextFields)
            row[f] = text(q.value(f));
        for (const QString &e : std::as_const(m->examColumns))
            row[e] = text(q.value(e));
    }
    q = c.query(QStringLiteral(R"(SELECT "考试名", "满分" FROM %1)").arg(db::quoteIdentifier(kExams)));
    while (q.next()) {
        const QString key = text(q.value(0));
        if (m->exams.contains(key))
            ++*doubled;
        m->exams[key][QStringLiteral("满分")] = text(q.value(1));
    }
    return !c.error().isSet();
}

// Compares a file's cells with the model's; adds to lost and undone, naming
// each wrong cell, which the model then takes from the file (so it is counted once).
void compare(Model &model, const Model &file, bool server, const QString &where)
{
    for (const QString &column : std::as_const(model.examColumns)) {
        if (!file.examColumns.contains(column)) {
            ++g_counts.lost;
            std::fprintf(stderr, "offline_road: %s lacks the exam column %s\n", qPrintable(where), qPrintable(column));
        }
    }
    model.examColumns = file.examColumns;
    for (const QString &table : {kStudents, kExams}) {
        auto &modelRows = model.rows(table);
        const auto &fileRows = table == kStudents ? file.students : file.exams;
        for (auto row = modelRows.begin(); row != modelRows.end(); ++row) {
            for (auto cell = row->begin(); cell != row->end(); ++cell) {
                ++g_counts.cells;
                const QString held = fileRows.value(row.key()).value(cell.key());
                if (held == cell.value())
                    continue;
                const bool undone = server && !g_arrived.contains(cellKey(table, row.key(), cell.key()));
                ++(undone ? g_counts.undone : g_counts.lost);
                std::fprintf(stderr, "offline_road: %s %s: %s %s holds \"%s\", not \"%s\"\n", undone ? "undone" : "lost",
                             qPrintable(where), qPrintable(row.key()), qPrintable(cell.key()), qPrintable(held),
                             qPrintable(cell.value()));
                cell.value() = held;
            }
        }
    }
}

// The model with every cell a file has: a column added later is null in every row.
Model normalized(Model m)
{
    const QStringList columns = QStringList(kTextFields) << QStringLiteral("姓名") << m.examColumns.values();
    for (auto &row : m.students) {
        for (const QString &column : columns) {
            if (!row.contains(column))
                row[column] = QString();
        }
    }
    return m;
}

bool sameModel(const Model &a, const Model &b)
{
    const Model x = normalized(a);
    const Model y = normalized(b);
    return x.students == y.students && x.exams == y.exams;
}

// Whether two models hold the same value in every cell either has (a cell one
// lacks counts as empty): two bases a file's changes may be merged against alike.
bool sameCells(Model &a, Model &b)
{
    for (const QString &table : {kStudents, kExams}) {
        for (const auto *one : {&a, &b}) {
            const Model &other = one == &a ? b : a;
            const auto &rows = table == kStudents ? one->students : one->exams;
            const auto &otherRows = table == kStudents ? other.students : other.exams;
            for (auto row = rows.begin(); row != rows.end(); ++row) {
                for (auto cell = row->begin(); cell != row->end(); ++cell) {
                    if (otherRows.value(row.key()).value(cell.key()) != cell.value())
                        return false;
                }
            }
        }
    }
    return true;
}

// Whether a queued row of x that the server holds too has a value the server
// does not (in a column both have): what an upload without a base would write.
bool differsFromServer(Computer &x)
{
    for (const QString &table : {kStudents, kExams}) {
        const auto &serverRows = g_server.rows(table);
        for (const QString &key : std::as_const(x.queued(table))) {
            if (!serverRows.contains(key))
                continue;
            const QMap<QString, QString> mine = x.local.rows(table).value(key);
            const QMap<QString, QString> &theirs = serverRows[key];
            for (auto cell = mine.begin(); cell != mine.end(); ++cell) {
                const bool serverHasColumn = table != kStudents || !cell.key().startsWith(QStringLiteral("Z25S"))
                                             || g_server.examColumns.contains(cell.key());
                if (serverHasColumn && theirs.value(cell.key()) != cell.value())
                    return true;
            }
        }
    }
    return false;
}

// Runs statements on a database; on a computer's file its saves are queued.
bool run(const QString &path, bool queued, const std::function<bool(db::Connection &)> &work)
{
    db::setChangeQueueFile(queued ? path : QString());
    db::Connection c(path);
    db::setChangeQueueFile(QString());
    const bool ok = c.ok() && c.transaction([&] { return work(c); });
    if (!ok)
        std::fprintf(stderr, "offline_road: %s\n", qPrintable(c.error().text));
    return ok;
}

QString serverFile()
{
    return db::resolvePath(kServerPath);
}

// The register's grid column of a text field the road saves.
int registerColumn(const QString &field)
{
    return field == QStringLiteral("备注") ? reg::kColRemarks : field == QStringLiteral("联系电话") ? reg::kColPhone : 12;
}

// The program's own save of one field in this process: SaveScores for a score,
// SaveRegister for a register field, on a connection opened as a window's.
bool saveAsTheProgram(db::Connection &c, const QString &key, const QString &column, const QString &value)
{
    if (column.startsWith(QStringLiteral("Z25S"))) {
        school::ScoreRow row;
        row.id = c.scalar(QStringLiteral(R"(SELECT "ID" FROM %1 WHERE "学籍号" = ?)").arg(db::quoteIdentifier(kStudents)), {key}).toLongLong();
        row.studentNumber = key;
        row.loaded = c.scalar(QStringLiteral(R"(SELECT %1 FROM %2 WHERE "学籍号" = ?)").arg(db::quoteIdentifier(column), db::quoteIdentifier(kStudents)),
                              {key});
        row.score = value.toDouble();
        row.state = score::kUnsavedRow;
        const score::ScoreSaveOutcome r = score::SaveScores(c, kStudents, key.left(6), column, {row});
        return r.ok && r.saved == 1;
    }
    const school::ClassIdentity klass{kStudents, key.left(4).toInt(), key.mid(4, 2).toInt(), key.left(6)};
    const std::optional<QList<reg::RegisterRow>> rows = reg::readRegisterRows(c, klass);
    if (!rows)
        return false;
    for (reg::RegisterRow row : *rows) {
        if (row.stored.value(1).toString() != key)
            continue;
        row.field(registerColumn(column)) = value;
        row.state = reg::RowState::Changed;
        return reg::SaveRegister(c, kStudents, klass.classCode, {row}).ok;
    }
    return false;
}

// How long a child's whole download or upload took at most, for the kill points.
qint64 g_childTime = 300;
bool runKilledChild(const QStringList &args, qint64 *pid);

// A save of the program on x's file in a child process, killed at a random
// point half the time: the value is in the file with its queue row, or neither.
void programSave(Computer &x, const QString &key, const QString &column, const QString &value)
{
    ++g_counts.programSaves;
    const QStringList args{QStringLiteral("--save"), x.localPath(), key, column, value};
    if (g_random.bounded(2u) == 0) {
        g_counts.programSavesKilled += runKilledChild(args, nullptr) ? 1 : 0;
    } else if (QProcess::execute(QCoreApplication::applicationFilePath(), args) != 0) {
        std::fprintf(stderr, "offline_road: the save of %s %s failed\n", qPrintable(key), qPrintable(column));
    }
    db::Connection c(x.localPath(), db::Connection::Access::ReadOnly);
    const QString held = text(c.scalar(
        QStringLiteral(R"(SELECT %1 FROM %2 WHERE "学籍号" = ?)").arg(db::quoteIdentifier(column), db::quoteIdentifier(kStudents)), {key}));
    const bool queued = c.scalar(QStringLiteral(R"(SELECT count(*) FROM "上传表" WHERE "表名" = ? AND "ID" = (SELECT "ID" FROM %1 WHERE "学籍号" = ?))")
                                     .arg(db::quoteIdentifier(kStudents)),
                                 {kStudents, key})
                            .toInt() > 0;
    const bool saved = held == value || (column.startsWith(QStringLiteral("Z25S")) && held.toDouble() == value.toDouble());
    if (!saved)
        return;
    if (!queued) {
        ++g_counts.torn;
        std::fprintf(stderr, "offline_road: torn: %s %s saved on %s without its queue row\n", qPrintable(key), qPrintable(column),
                     qPrintable(x.name));
    }
    ++g_counts.edits;
    x.local.students[key][column] = value;
    x.queuedStudents.insert(key);
}

// A save of one field of a student (the given column, else one at random) on
// x's file, or on the server for C (x null).
void edit(Computer *x, const QString &only = QString(), const QString &onlyKey = QString())
{
    Model &m = x ? x->local : g_server;
    if (m.students.isEmpty())
        return;
    // Half the saves go to the text fields of the first day's students, whom
    // every computer has: there the computers meet.
    const QStringList keys = m.students.keys();
    const QStringList shared = keys.filter(QRegularExpression(QStringLiteral("^202501")));
    const bool meet = only.isEmpty() && !shared.isEmpty() && g_random.bounded(2u) == 0;
    const QStringList &pool = meet ? shared : keys;
    const QString key = onlyKey.isEmpty() ? pool[int(g_random.bounded(quint32(pool.size())))] : onlyKey;
    QStringList fields = kTextFields;
    for (const QString &e : std::as_const(m.examColumns)) {
        if (!meet)
            fields << e;
    }
    const QString column = only.isEmpty() ? fields[int(g_random.bounded(quint32(fields.size())))] : only;
    const bool score = column.startsWith(QStringLiteral("Z25S"));
    const QString value = score ? QString::number(++g_value) : QStringLiteral("%1%2").arg(x ? x->name : QStringLiteral("C")).arg(++g_value);
    if (x && g_random.bounded(2u) == 0) {
        programSave(*x, key, column, value);
        return;
    }
    if (!run(x ? x->localPath() : serverFile(), x != nullptr, [&](db::Connection &c) {
            return c.exec(QStringLiteral(R"(UPDATE %1 SET %2 = ? WHERE "学籍号" = ?)").arg(db::quoteIdentifier(kStudents), db::quoteIdentifier(column)),
                          {score ? QVariant(value.toInt()) : QVariant(value), key});
        }))
        return;
    ++g_counts.edits;
    if (x) {
        x->local.students[key][column] = value;
        x->queuedStudents.insert(key);
    } else {
        serverHolds(kStudents, key, column, value);
    }
}

void newStudent(Computer *x, int classNumber, int *seats, const QString &name)
{
    if (*seats >= 99)
        return;
    const QString number = QStringLiteral("2025%1%2").arg(classNumber, 2, 10, QLatin1Char('0')).arg(++*seats, 2, 10, QLatin1Char('0'));
    const QString student = QStringLiteral("%1新%2").arg(name).arg(*seats);
    if (!run(x ? x->localPath() : serverFile(), x != nullptr || g_firstDay, [&](db::Connection &c) {
            return c.exec(QStringLiteral(R"(INSERT INTO %1 ("学籍号", "姓名") VALUES (?, ?))").arg(db::quoteIdentifier(kStudents)), {number, student});
        }))
        return;
    ++g_counts.newStudents;
    Model &m = x ? x->local : g_server;
    QMap<QString, QString> row{{QStringLiteral("姓名"), student}};
    for (const QString &f : kTextFields)
        row[f] = QString();
    for (const QString &e : std::as_const(m.examColumns))
        row[e] = QString();
    if (x) {
        x->local.students[number] = row;
        x->queuedStudents.insert(number);
    } else {
        for (auto cell = row.begin(); cell != row.end(); ++cell)
            serverHolds(kStudents, number, cell.key(), cell.value());
    }
}

// New students of x's class: one, now and then a few in a row (a list typed
// in one sitting), so that an upload sends several added rows, or with
// `roster` up to a class's roster imported at once.
void newStudents(Computer &x, bool roster = false)
{
    const int n = roster ? 3 + int(g_random.bounded(28u)) : g_random.bounded(3u) == 0 ? 2 + int(g_random.bounded(4u)) : 1;
    for (int i = 0; i < n; ++i) {
        if (x.seats >= 99 && x.classNumber + 10 < 100) {   // a full class: the next one of x's
            x.classNumber += 10;
            x.seats = 0;
        }
        newStudent(&x, x.classNumber, &x.seats, x.name);
    }
}

// A new exam: its column and registry row, then its first score. Both
// computers may create the same exam, now and then with another full mark.
void newExam(Computer *x)
{
    static const QStringList subjects{QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语")};
    const QString column = QStringLiteral("Z25S%12509%2")
                               .arg(subjects[int(g_random.bounded(3u))])
                               .arg(int(g_random.bounded(1u, 29u)), 2, 10, QLatin1Char('0'));
    Model &m = x ? x->local : g_server;
    if (m.exams.contains(column) || m.examColumns.contains(column))
        return;
    const QString fullMark = g_random.bounded(5u) == 0 ? QStringLiteral("120") : QStringLiteral("100");
    if (!run(x ? x->localPath() : serverFile(), x != nullptr, [&](db::Connection &c) {
            return db::addColumn(c, kStudents, column, db::ColumnType::Real)
                   && c.exec(QStringLiteral(R"(INSERT INTO %1 ("年级组", "班级名", "考试名", "满分") VALUES ('初一年级组', '一班', ?, ?))")
                                 .arg(db::quoteIdentifier(kExams)),
                             {column, fullMark});
        }))
        return;
    ++g_counts.newExams;
    m.examColumns.insert(column);
    for (auto &row : m.students)
        row[column] = QString();
    if (x) {
        x->local.exams[column][QStringLiteral("满分")] = fullMark;
        x->queuedExams.insert(column);
    } else {
        serverHolds(kExams, column, QStringLiteral("满分"), fullMark);
    }
    // Half the exams are created here and uploaded before any score.
    if (x && g_random.bounded(2u) == 0) {
        ++g_counts.examsWithoutScore;
        return;
    }
    edit(x, column);
}

// Kills the child unless it ended; true when it was still running.
bool killNow(QProcess &child)
{
    const bool running = child.state() != QProcess::NotRunning;
    if (running)
        child.kill();
    child.waitForFinished();
    return running;
}

// Runs the program's download or upload in a child, killed at a random point
// (or not, when it ends first). *pid, when given, takes the child's number.
bool runKilledChild(const QStringList &args, qint64 *pid = nullptr)
{
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForStarted())
        return false;
    if (pid)
        *pid = child.processId();
    QThread::msleep(g_random.bounded(quint32(g_childTime) + 1));
    const bool killed = killNow(child);
    if (!killed)
        g_childTime = std::max(g_childTime, timer.elapsed());
    return killed;
}

// Reads the child's lines until one is line; false when it ended first.
bool waitForLine(QProcess &child, const QByteArray &line)
{
    while (child.waitForReadyRead(20000)) {
        while (child.canReadLine()) {
            if (child.readLine().trimmed() == line)
                return true;
        }
    }
    return false;
}

// The names of the download backups in x's folder.
QSet<QString> backupNames(const Computer &x)
{
    const QStringList names = QDir(x.folder).entryList({kDownloadBackupPrefix + QStringLiteral("*.mdb")}, QDir::Files);
    return QSet<QString>(names.begin(), names.end());
}

// A download of x in a child killed at one of its steps: while it writes its
// backup of data.mdb (or just before or after: once its copy has its base, as
// soon as a new backup appears, after a random fraction of a millisecond or
// two), or between its two renames (once its base took its place).
enum class Aim { Backup, BetweenRenames };
bool runKilledAt(Computer &x, Aim aim, qint64 *pid)
{
    const QSet<QString> before = backupNames(x);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--download-watched"), x.folder});
    if (!child.waitForStarted())
        return false;
    *pid = child.processId();
    if (aim == Aim::Backup && waitForLine(child, "made")) {
        ++g_counts.backupWritesKilled;
        QElapsedTimer timer;
        timer.start();
        while (backupNames(x) == before && child.state() != QProcess::NotRunning && timer.elapsed() < 500)
            QThread::usleep(50);
        QThread::usleep(g_random.bounded(1500u));
    } else if (aim == Aim::BetweenRenames && waitForLine(child, "in place")) {
        QThread::usleep(g_random.bounded(500u));
    }
    const bool killed = killNow(child);
    return killed;
}

// How long the start's tidying took at most, in microseconds, for the kill points.
qint64 g_startTime = 20000;

// The program started on x's folder in a child, killed at a random point of
// its tidying (or not, when it ends first).
bool runKilledStart(const Computer &x)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start-tidy"), x.folder});
    if (!child.waitForStarted())
        return false;
    if (!waitForLine(child, "locked")) {
        child.waitForFinished();
        std::fprintf(stderr, "offline_road: the start on %s's folder did not take its lock: %s\n", qPrintable(x.name),
                     child.readAllStandardError().constData());
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    QThread::usleep(g_random.bounded(quint32(g_startTime) + 1));
    const bool killed = killNow(child);
    if (!killed)
        g_startTime = std::max(g_startTime, timer.nsecsElapsed() / 1000);
    return killed;
}

// A process of this computer that runs all along: the number a killed
// download's leftovers take after a power cut, when numbers start again.
QProcess *g_squatter = nullptr;

// Gives what the killed process pid left in x's folder the squatter's number.
bool leaveUnderUsedNumber(const Computer &x, qint64 pid)
{
    static const QRegularExpression numbered(QStringLiteral("^(data\\.mdb\\.(?:copy|base\\.old|base\\.new)\\.)(\\d+)((?:-journal|\\.replaces)?)$"));
    const QDir folder(x.folder);
    const QString squatter = QString::number(g_squatter->processId());
    bool moved = false;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = numbered.match(name);
        if (!m.hasMatch() || m.captured(2) != QString::number(pid))
            continue;
        moved = QFile::rename(folder.filePath(name), folder.filePath(m.captured(1) + squatter + m.captured(3))) || moved;
    }
    return moved;
}

// The number of a process of this computer that ran and ended.
qint64 endedNumber()
{
    QProcess ended;
    ended.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--idle")});
    if (!ended.waitForStarted())
        return 0;
    const qint64 pid = ended.processId();
    ended.closeWriteChannel();
    ended.waitForFinished();
    return pid;
}

// As an older program's start cut off while it finished a killed download:
// the copy renamed to that start's number, its state and kept base left
// under the download's.
bool renameCopyAsACutStart(const Computer &x, qint64 pid)
{
    const QDir folder(x.folder);
    const QString copy = QStringLiteral("data.mdb.copy.%1").arg(pid);
    const qint64 start = endedNumber();
    return start > 0 && QFileInfo::exists(folder.filePath(copy))
           && QFile::rename(folder.filePath(copy), folder.filePath(QStringLiteral("data.mdb.copy.%1").arg(start)));
}

QStringList leftCopies(const Computer &x)
{
    return QDir(x.folder).entryList({QStringLiteral("data.mdb.copy*")}, QDir::Files | QDir::Hidden);
}

// Whether the file at path is a whole database: the size its header gives,
// and the engine's quick check passes.
bool wholeDatabase(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith("SQLite format 3"))
        return false;
    const quint32 pageSize = qFromBigEndian<quint16>(header.constData() + 16) == 1 ? 65536 : qFromBigEndian<quint16>(header.constData() + 16);
    const bool sizeValid = qFromBigEndian<quint32>(header.constData() + 24) == qFromBigEndian<quint32>(header.constData() + 92);
    if (sizeValid && qint64(pageSize) * qFromBigEndian<quint32>(header.constData() + 28) != file.size())
        return false;
    file.close();
    sqlite3 *db = nullptr;
    bool whole = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    sqlite3_stmt *check = nullptr;
    whole = whole && sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK && sqlite3_step(check) == SQLITE_ROW
            && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)), "ok") == 0;
    sqlite3_finalize(check);
    sqlite3_close(db);
    return whole;
}

// The download backups of x's folder each checked once (by name, size and last
// write): a torn one is counted; the whole ones made since before are returned.
QSet<QString> checkBackups(const Computer &x, const QSet<QString> &before)
{
    static QSet<QString> checked;
    QSet<QString> made;
    for (const QString &name : backupNames(x)) {
        const QFileInfo file(QDir(x.folder).filePath(name));
        const QString key = QStringLiteral("%1|%2|%3").arg(file.absoluteFilePath()).arg(file.size()).arg(file.lastModified().toMSecsSinceEpoch());
        const bool seen = checked.contains(key);
        checked.insert(key);
        if (!wholeDatabase(file.absoluteFilePath())) {
            if (!seen) {
                ++g_counts.torn;
                std::fprintf(stderr, "offline_road: torn: %s's download backup %s is not a whole database (%lld bytes)\n",
                             qPrintable(x.name), qPrintable(name), file.size());
            }
        } else if (!before.contains(name)) {
            made.insert(file.absoluteFilePath());
        }
    }
    return made;
}

// After a download of x ran (or was killed): the model follows the file, and
// keeps what each whole backup the download made holds.
void downloaded(Computer &x, const QSet<QString> &backupsBefore, const FileState &before)
{
    const QSet<QString> made = checkBackups(x, backupsBefore);
    Model file;
    int doubled = 0;
    if (!readModel(x.localPath(), &file, &doubled))
        return;
    const bool done = sameModel(file, g_server);
    if (done || sameModel(file, x.local)) {
        for (const QString &backup : made) {
            x.copies.erase(std::remove_if(x.copies.begin(), x.copies.end(), [&](const Copy &c) { return c.file == backup; }),
                           x.copies.end());
            x.copies.append({backup, true, before});
        }
    }
    if (done) {
        x.local = normalized(g_server);
        x.base = x.local;
        x.synced = x.base;
        x.replaced = false;
        x.queuedStudents.clear();
        x.queuedExams.clear();
    } else if (!sameModel(file, x.local)) {
        ++g_counts.torn;
        std::fprintf(stderr, "offline_road: torn: %s's download left neither file\n", qPrintable(x.name));
        const Model f = normalized(file), m = normalized(g_server);
        for (auto row = f.students.begin(); row != f.students.end(); ++row)
            if (m.students.value(row.key()) != *row)
                for (auto c = row->begin(); c != row->end(); ++c)
                    if (m.students.value(row.key()).value(c.key(), QStringLiteral("<none>")) != *c)
                        std::fprintf(stderr, "  %s %s file \"%s\" server model \"%s\"\n", qPrintable(row.key()), qPrintable(c.key()),
                                     qPrintable(*c), qPrintable(m.students.value(row.key()).value(c.key(), QStringLiteral("<none>"))));
        for (auto row = m.students.begin(); row != m.students.end(); ++row)
            if (!f.students.contains(row.key()))
                std::fprintf(stderr, "  %s only in the model\n", qPrintable(row.key()));
        if (f.exams != m.exams)
            std::fprintf(stderr, "  exams differ\n");
        // Counted once: the model takes the server's file when the download brought it.
        Model server;
        int serverDoubled = 0;
        if (readModel(serverFile(), &server, &serverDoubled) && sameModel(file, server))
            g_server = normalized(server);
        x.local = file;
    }
}

// What the program's start does on its folder once it holds the folder's lock.
QString tidyAtStart(const QString &folder)
{
    return removeTransferLeftovers(folder, FolderLock::Held);
}

// The start's tidying takes a file put back with nothing queued as its own base.
void tookItsOwnBase(Computer &x)
{
    if (!x.replaced || x.anythingQueued())
        return;
    x.base = x.local;
    x.synced = x.base;
    x.replaced = false;
}

// The program started again on x's folder after a kill: now and then itself
// killed while it tidies what a killed download left, once or twice, before a
// start that ends (this process taking the folder again).
void startAgain(Computer &x)
{
    if (!leftCopies(x).isEmpty() && g_random.bounded(2u) == 0) {
        x.lock.reset();
        for (int i = 0, n = 1 + int(g_random.bounded(2u)); i < n; ++i)
            g_counts.startsKilled += runKilledStart(x) ? 1 : 0;
        QString refusal;
        x.lock = lockProgramFolder(x.folder, &refusal);
        if (!x.lock)
            std::fprintf(stderr, "offline_road: %s's folder cannot be taken again: %s\n", qPrintable(x.name), qPrintable(refusal));
    }
    const QString note = tidyAtStart(x.folder);
    if (!note.isEmpty())
        std::fprintf(stderr, "offline_road: %s: %s\n", qPrintable(x.name), qPrintable(note));
    tookItsOwnBase(x);
    // Every download that made a copy was killed: a copy the start keeps is a
    // dead program's, whatever process has its number now.
    static QSet<QString> kept;
    static const QRegularExpression copyName(QStringLiteral("^data\\.mdb\\.copy(?:\\.\\d+)?$"));
    for (const QString &name : leftCopies(x).filter(copyName)) {
        const QString file = db::fileIdentityKey(QDir(x.folder).filePath(name)) + name;
        if (!kept.contains(file)) {
            kept.insert(file);
            ++g_counts.kept;
            std::fprintf(stderr, "offline_road: kept: the start on %s's folder kept %s\n", qPrintable(x.name), qPrintable(name));
        }
    }
}

void download(Computer &x, bool mayKill = true)
{
    ++g_counts.downloads;
    const QSet<QString> backupsBefore = backupNames(x);
    const FileState before = x.state();
    if (mayKill && g_random.bounded(2u) == 0) {
        qint64 pid = 0;
        const quint32 kind = g_random.bounded(3u);
        const bool killed = kind == 0   ? runKilledAt(x, Aim::Backup, &pid)
                            : kind == 1 ? runKilledAt(x, Aim::BetweenRenames, &pid)
                                        : runKilledChild({QStringLiteral("--download"), x.folder}, &pid);
        g_counts.downloadsKilled += killed ? 1 : 0;
        if (!leftCopies(x).isEmpty()) {
            ++g_counts.downloadsKilledWithCopy;
            const quint32 how = g_random.bounded(3u);
            if (how == 0 && leaveUnderUsedNumber(x, pid))
                ++g_counts.copiesUnderUsedNumber;
            else if (how == 1 && renameCopyAsACutStart(x, pid))
                ++g_counts.copiesRenamed;
        }
        startAgain(x);
    } else {
        const DownloadOutcome r = DownloadServerDatabase(x.folder);
        if (!r.ok)
            std::fprintf(stderr, "offline_road: download: %s\n", qPrintable(r.errorText));
    }
    downloaded(x, backupsBefore, before);
}

// A second program on x's folder. Its start is refused while this one runs; one
// that got past (an older program, a folder reached by another path) downloads
// into the folder while a window of this program saves: the save lands in
// data.mdb or is refused, never reported done into the file the download replaced.
void secondProgram(Computer &x)
{
    ++g_counts.secondStarts;
    if (QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--start"), x.folder}) == 0) {
        ++g_counts.second;
        std::fprintf(stderr, "offline_road: a second program started on %s's folder\n", qPrintable(x.name));
    }
    if (x.local.students.isEmpty())
        return;
    ++g_counts.savesDuringDownloads;
    ++g_counts.downloads;
    const QStringList keys = x.local.students.keys();
    const QString key = keys[int(g_random.bounded(quint32(keys.size())))];
    const QString column = kTextFields[int(g_random.bounded(quint32(kTextFields.size())))];
    const QString value = QStringLiteral("%1窗口%2").arg(x.name).arg(++g_value);
    db::setChangeQueueFile(x.localPath());
    db::Connection window(x.localPath());   // the window's connection, opened before the download
    db::setChangeQueueFile(QString());
    const QSet<QString> backupsBefore = backupNames(x);
    const FileState before = x.state();
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--download-pausing"), x.folder, QString::number(g_random.bounded(300u))});
    bool paused = false;
    while (!paused && other.waitForReadyRead(20000)) {
        while (other.canReadLine())
            paused = paused || other.readLine().trimmed() == "paused";
    }
    const bool saved = saveAsTheProgram(window, key, column, value);
    window.close();
    other.waitForFinished(60000);
    downloaded(x, backupsBefore, before);
    if (!saved) {
        ++g_counts.savesRefused;
        return;
    }
    db::Connection c(x.localPath(), db::Connection::Access::ReadOnly);
    const QString held = text(c.scalar(
        QStringLiteral(R"(SELECT %1 FROM %2 WHERE "学籍号" = ?)").arg(db::quoteIdentifier(column), db::quoteIdentifier(kStudents)), {key}));
    if (held != value) {
        ++g_counts.lost;
        std::fprintf(stderr, "offline_road: lost: %s %s saved on %s during a download, not in data.mdb\n", qPrintable(key),
                     qPrintable(column), qPrintable(x.name));
        return;
    }
    ++g_counts.edits;
    x.local.students[key][column] = value;
    x.queuedStudents.insert(key);
}

// The road's minutes on the shares: each share step lets some pass (the
// machine's clock does not move with them). A computer's clock is the
// machine's moved by them; the second computer on a share runs ahead.
qint64 g_minutes = 0;
constexpr qint64 kSecondClockAhead = 12;

// The computer x's folder belongs to, or the second administrator's on its share.
LockComputer shareComputer(const Computer &x, bool second)
{
    if (!second)
        return {.clockOffsetSeconds = g_minutes * 60};
    return {QSysInfo::machineHostName() + QStringLiteral("-") + x.name + QStringLiteral("2"), (g_minutes + kSecondClockAhead) * 60};
}

// A share that takes its clients' times: the lock file's time by the clock of
// the computer that wrote it last.
void stampLock(const Computer &x, const LockComputer &writer)
{
    const timespec then{time(nullptr) + writer.clockOffsetSeconds, 0};
    const timespec times[2]{then, then};
    ::utimensat(AT_FDCWD, QFile::encodeName(QDir(x.folder).filePath(kProgramLockFile)).constData(), times, 0);
}

// How long a start took at most to take its lock, in microseconds, for the kill points.
qint64 g_lockTime = 5000;

// A program on x's folder in a child ("--share-start"), as computer runs it.
struct ShareProgram {
    QProcess child;
    ShareProgram(const Computer &x, const LockComputer &computer)
    {
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--share-start"), x.folder, computer.host, QString::number(computer.clockOffsetSeconds)});
    }
    ~ShareProgram() { killNow(child); }
    // Reads its lines until one is line; false when it ended first.
    bool until(const QByteArray &line)
    {
        for (bool more = true;; more = child.waitForReadyRead(300000)) {
            while (child.canReadLine()) {
                if (child.readLine().trimmed() == line)
                    return true;
            }
            if (!more)
                return false;
        }
    }
    // Until it took the folder's lock; false when it was refused.
    bool locked()
    {
        if (!until("starting"))
            return false;
        QElapsedTimer timer;
        timer.start();
        if (!until("locked"))
            return false;
        g_lockTime = std::max(g_lockTime, timer.nsecsElapsed() / 1000);
        return true;
    }
    // Killed at a random point of its start's lock; true when it still ran.
    // Counts the kills that left its lock file.
    bool killAtItsLock(const Computer &x)
    {
        if (!until("starting"))
            return false;
        const qint64 pid = child.processId();
        QThread::usleep(g_random.bounded(quint32(g_lockTime) + 1));
        if (!killNow(child))
            return false;
        QFile lock(QDir(x.folder).filePath(kProgramLockFile));
        if (lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed().toLongLong() == pid)
            ++g_counts.shareLocksLeft;
        return true;
    }
    QByteArray ask(const QString &line)
    {
        child.write(line.toUtf8() + '\n');
        while (!child.canReadLine() && child.waitForReadyRead(20000)) {
        }
        return child.readLine().trimmed();
    }
    void close()
    {
        child.closeWriteChannel();
        child.waitForFinished();
    }
};

// Takes x's folder again for this process, as its program's start does: a
// lock a program cut off left is taken over once this computer has seen it
// unrenewed for the takeover time (the minutes pass as the user waits between
// starts); a start refused after that is stuck, and the lock file goes by hand.
void startOnShare(Computer &x)
{
    const qint64 takeover = kForeignLockStaleSeconds / 60;
    qint64 firstRefused = -1;
    QString refusal;
    while (!(x.lock = lockProgramFolder(x.folder, &refusal, shareComputer(x, false)))) {
        if (firstRefused < 0)
            firstRefused = g_minutes;
        if (g_minutes - firstRefused >= takeover) {
            ++g_counts.stuck;
            std::fprintf(stderr, "offline_road: stuck: %s's start refused after watching %lld minutes: %s\n", qPrintable(x.name),
                         g_minutes - firstRefused, qPrintable(refusal));
            QFile::remove(QDir(x.folder).filePath(kProgramLockFile));
            continue;
        }
        g_minutes += 1 + g_random.bounded(4);
    }
    if (firstRefused >= 0)
        ++g_counts.takenAfterWatching;
    const QString note = tidyAtStart(x.folder);
    if (!note.isEmpty())
        std::fprintf(stderr, "offline_road: %s: %s\n", qPrintable(x.name), qPrintable(note));
}

// A round of the second administrator's computer on the share that holds x's
// folder (see the head of this file).
void shareRound(Computer &x)
{
    ++g_counts.shareSteps;
    const qint64 takeover = kForeignLockStaleSeconds / 60;
    // x's program ran some minutes, renewing its lock.
    g_minutes += 1 + g_random.bounded(15);
    if (x.lock)
        x.lock->renew();
    stampLock(x, shareComputer(x, false));
    {
        ShareProgram second(x, shareComputer(x, true));
        if (g_random.bounded(3u) == 0) {
            g_counts.shareStartsKilled += second.killAtItsLock(x) ? 1 : 0;
        } else if (second.locked()) {
            ++g_counts.second;
            std::fprintf(stderr, "offline_road: the second computer's program started on %s's folder in use\n", qPrintable(x.name));
        }
        second.close();
    }
    if (!holdsProgramFolderLock(x.folder)) {
        ++g_counts.second;
        std::fprintf(stderr, "offline_road: %s's lock is gone after the second computer's start\n", qPrintable(x.name));
    }
    // x's program closes; the second computer's starts on the folder.
    x.lock.reset();
    {
        ShareProgram second(x, shareComputer(x, true));
        if (g_random.bounded(3u) == 0) {
            g_counts.shareStartsKilled += second.killAtItsLock(x) ? 1 : 0;
        } else if (!second.locked()) {
            ++g_counts.stuck;
            second.close();
            std::fprintf(stderr, "offline_road: stuck: the second computer's start on %s's free folder was refused (%d): %s\n",
                         qPrintable(x.name), second.child.exitCode(), second.child.readAllStandardError().constData());
        } else {
            stampLock(x, shareComputer(x, true));
            // Its administrator saves a field of x's data.mdb.
            const QStringList keys = x.local.students.keys();
            if (!keys.isEmpty()) {
                const QString key = keys[int(g_random.bounded(quint32(keys.size())))];
                const QString column = kTextFields[int(g_random.bounded(quint32(kTextFields.size())))];
                const QString value = QStringLiteral("%12窗口%2").arg(x.name).arg(++g_value);
                if (second.ask(QStringLiteral("save %1 %2 %3").arg(key, column, value)) == "saved") {
                    ++g_counts.shareSaves;
                    ++g_counts.edits;
                    x.local.students[key][column] = value;
                    x.queuedStudents.insert(key);
                }
            }
            // Minutes pass, it renews; a start here watches and is refused.
            for (int look = 0, n = 1 + int(g_random.bounded(3u)); look < n; ++look) {
                g_minutes += 1 + g_random.bounded(takeover + 2);
                if (second.ask(QStringLiteral("renew")) != "renewed")
                    break;
                stampLock(x, shareComputer(x, true));
                QString refusal;
                if (auto taken = lockProgramFolder(x.folder, &refusal, shareComputer(x, false))) {
                    ++g_counts.second;
                    std::fprintf(stderr, "offline_road: %s's start took its folder from the second computer's running program\n",
                                 qPrintable(x.name));
                }
            }
            // Closed, or its computer lost power.
            if (g_random.bounded(2u) == 0) {
                second.close();
            } else {
                ++g_counts.sharesCutOff;
                killNow(second.child);
            }
        }
    }
    // x's program starts again, now and then first killed at its lock.
    if (g_random.bounded(3u) == 0) {
        ShareProgram own(x, shareComputer(x, false));
        g_counts.shareStartsKilled += own.killAtItsLock(x) ? 1 : 0;
    }
    startOnShare(x);
}

// The share step: one to three rounds.
void shareProgram(Computer &x)
{
    for (int round = 0, n = 1 + int(g_random.bounded(3u)); round < n; ++round)
        shareRound(x);
}

// The server's path reaching another school's file that has no school mark
// yet (a server set up anew, a share of another school): x's download or
// upload must be refused, leaving x's file as it was. One that went on counts
// as lost (x's file or its changes went to the wrong school); x's file is then
// put back as it was, and so is the server.
void foreignServer(Computer &x)
{
    ++g_counts.foreignServers;
    const QString server = serverFile();
    const QString aside = server + QStringLiteral(".aside");
    const QString mine = x.localPath() + QStringLiteral(".before");
    QFile::remove(mine);
    if (!QFile::rename(server, aside) || !QFile::copy(x.localPath(), mine))
        return;
    QString error;
    const bool made = db::createDeliveredDatabase(server, &error) && run(server, false, [](db::Connection &c) {
        for (int i = 1; i <= kFirstStudents; ++i) {
            if (!c.exec(QStringLiteral(R"(INSERT INTO %1 ("学籍号", "姓名") VALUES (?, ?))").arg(db::quoteIdentifier(kStudents)),
                        {QStringLiteral("20240%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("他校学生%1").arg(i)}))
                return false;
        }
        return true;
    });
    if (made) {
        const bool download = g_random.bounded(2u) == 0;
        const bool went = download ? DownloadServerDatabase(x.folder).ok : UploadLocalChanges(x.localPath(), kServerPath).ok;
        if (went) {
            ++g_counts.lost;
            std::fprintf(stderr, "offline_road: lost: %s's %s went on with another school's server file without a school mark\n",
                         qPrintable(x.name), download ? "download" : "upload");
            QFile::remove(x.localPath());
            QFile::copy(mine, x.localPath());
        }
    } else {
        std::fprintf(stderr, "offline_road: another school's file cannot be made: %s\n", qPrintable(error));
    }
    QFile::remove(mine);
    QFile::remove(server);
    QFile::rename(aside, server);
}

// The model's upload of x: the merge of every queued row; the conflicts as "table|key|column".
QSet<QString> modelUpload(Computer &x)
{
    QSet<QString> conflicts;
    // An upload with anything queued brings every exam column the server lacks.
    if (!x.queuedStudents.isEmpty() || !x.queuedExams.isEmpty())
        g_server.examColumns.unite(x.local.examColumns);
    for (const QString &table : {kStudents, kExams}) {
        const QSet<QString> queued = x.queued(table);
        for (const QString &key : queued) {
            const QMap<QString, QString> mine = x.local.rows(table).value(key);
            auto &serverRows = g_server.rows(table);
            if (!x.base.rows(table).contains(key) && !serverRows.contains(key)) {
                for (auto cell = mine.begin(); cell != mine.end(); ++cell)
                    uploadWrites(table, key, cell.key(), cell.value());
                x.base.rows(table)[key] = mine;
                x.queued(table).remove(key);
                continue;
            }
            QMap<QString, QString> &base = x.base.rows(table)[key];
            bool conflicted = false;
            for (auto cell = mine.begin(); cell != mine.end(); ++cell) {
                const QString &a = cell.value();
                const QString b = base.value(cell.key());
                const QString s = serverRows.value(key).value(cell.key());
                if (a == b || a == s) {
                    base[cell.key()] = a;
                } else if (s == b) {
                    uploadWrites(table, key, cell.key(), a);
                    base[cell.key()] = a;
                } else {
                    conflicts.insert(cellKey(table, key, cell.key()));
                    conflicted = true;
                }
            }
            if (!conflicted)
                x.queued(table).remove(key);
        }
    }
    return conflicts;
}

// The server's keys by ID, per table.
QHash<QString, QHash<qint64, QString>> serverKeys()
{
    QHash<QString, QHash<qint64, QString>> keys;
    db::Connection c(serverFile(), db::Connection::Access::ReadOnly);
    for (const auto &[table, column] : {std::pair{kStudents, QStringLiteral("学籍号")}, std::pair{kExams, QStringLiteral("考试名")}}) {
        QSqlQuery q = c.query(QStringLiteral(R"(SELECT "ID", %1 FROM %2)").arg(db::quoteIdentifier(column), db::quoteIdentifier(table)));
        while (q.next())
            keys[table].insert(q.value(0).toLongLong(), text(q.value(1)));
    }
    return keys;
}

void checkFiles(Computer &x)
{
    Model server, local;
    int doubled = 0, localDoubled = 0;
    if (!readModel(serverFile(), &server, &doubled) || !readModel(x.localPath(), &local, &localDoubled)) {
        std::fprintf(stderr, "offline_road: a file cannot be read\n");
        return;
    }
    g_counts.doubled += doubled;
    compare(g_server, server, true, QStringLiteral("server"));
    compare(x.local, local, false, x.name);
}

// The user's decisions on the places an upload without a base listed, at
// random: a place kept for the server's value is taken into x's file; the model
// follows with modelOverwrite.
QList<ConflictDecision> chooseAtRandom(Computer &x, const QList<UploadConflict> &listed)
{
    const QHash<QString, QHash<qint64, QString>> keys = serverKeys();
    QList<ConflictDecision> decisions;
    for (const UploadConflict &c : listed) {
        const bool keepServer = g_random.bounded(2u) == 0;
        decisions.append({c, keepServer});
        ++(keepServer ? g_counts.placesKeptFromServer : g_counts.placesChosenHere);
        if (keepServer && c.kind == UploadConflict::Kind::Field) {
            const QString key = keys.value(c.table).value(c.id);
            x.local.rows(c.table)[key][c.field] = g_server.rows(c.table).value(key).value(c.field);
        }
    }
    return decisions;
}

// The model's upload of x without a base, the user having decided each place:
// the local values of every queued row (the server's where kept) go over the
// server's, new rows are added, and the base becomes the local file as it is.
void modelOverwrite(Computer &x)
{
    if (x.anythingQueued())
        g_server.examColumns.unite(x.local.examColumns);
    for (const QString &table : {kStudents, kExams}) {
        for (const QString &key : std::as_const(x.queued(table))) {
            const QMap<QString, QString> row = x.local.rows(table).value(key);
            for (auto cell = row.begin(); cell != row.end(); ++cell)
                uploadWrites(table, key, cell.key(), cell.value());
        }
        x.queued(table).clear();
    }
    x.base = x.local;
}

// Counts the queue rows an upload or a decision left unsent as lost: every
// row the road queues can be sent.
void countUnsent(const Computer &x, const UploadOutcome &r)
{
    for (const UploadFailure &f : r.failed) {
        ++g_counts.lost;
        std::fprintf(stderr, "offline_road: lost: %s's upload left %s unsent: %s\n", qPrintable(x.name), qPrintable(f.row),
                     qPrintable(f.text));
    }
}

// x's base written beside data.mdb by an upload that went on: data.mdb is in
// step with it again.
void inStep(Computer &x)
{
    x.synced = x.base;
    x.replaced = false;
}

bool takeCopy(Computer &x, const QString &folder);
void cutOffWhileDeciding(Computer &x, const QString &copy, const QList<UploadConflict> &listed);
// Puts a copy back over x's data.mdb, the copy at path again when given.
void restore(Computer &x, const QString &again = QString());

void upload(Computer &x)
{
    ++g_counts.uploads;
    g_arrived.clear();
    // Put back by hand, the file's changes were made against another base than
    // the one beside it: an upload that would write a value the server does
    // not hold must ask first.
    const bool mustAsk = x.replaced && !sameCells(x.base, x.synced) && differsFromServer(x);
    if (g_random.bounded(2u) == 0)
        g_counts.uploadsKilled += runKilledChild({QStringLiteral("--upload"), x.localPath(), kServerPath}) ? 1 : 0;
    UploadOutcome r = UploadLocalChanges(x.localPath(), kServerPath);
    if (r.needsBase && !x.replaced) {
        ++g_counts.asked;
        std::fprintf(stderr, "offline_road: %s's upload asks%s without a restore behind it (%d rows differ)\n", qPrintable(x.name),
                     r.foreignBase ? " about a foreign base" : " about a missing base", r.differingRows);
        // Every place decided for this computer: what it writes over other
        // computers' values shows as undone.
        QList<ConflictDecision> mine;
        for (const UploadConflict &c : std::as_const(r.conflicts))
            mine.append({c, false});
        r = decideConflicts(x.localPath(), kServerPath, mine);
        if (!r.ok)
            std::fprintf(stderr, "offline_road: upload: %s\n", qPrintable(r.error.text));
        countUnsent(x, r);
        modelUpload(x);
        x.queuedStudents.clear();
        x.queuedExams.clear();
        x.base = x.local;
        inStep(x);
        checkFiles(x);
        return;
    }
    if (r.needsBase) {
        ++g_counts.restoresAsked;
        if (g_random.bounded(2u) == 0) {
            ++g_counts.answeredYes;
            r = decideConflicts(x.localPath(), kServerPath, chooseAtRandom(x, r.conflicts));
            countUnsent(x, r);
            if (!r.ok)
                std::fprintf(stderr, "offline_road: upload after 是: %s%s\n", qPrintable(r.error.text),
                             r.failed.isEmpty() ? ""
                                                : qPrintable(QStringLiteral(" (%1: %2)").arg(r.failed.first().row, r.failed.first().text)));
            modelOverwrite(x);
            inStep(x);
            checkFiles(x);
            return;
        }
        // 否: nothing is written. The user downloads again, or works on and is
        // asked again at the next upload.
        ++g_counts.answeredNo;
        checkFiles(x);
        if (g_random.bounded(2u) == 0)
            download(x, false);
        return;
    }
    if (mustAsk) {
        ++g_counts.notAsked;
        std::fprintf(stderr, "offline_road: not asked: %s's upload after a restore (%s) wrote without asking\n", qPrintable(x.name),
                     qPrintable(x.restoredFrom));
    }
    if (r.error.isSet() && r.failed.isEmpty())
        std::fprintf(stderr, "offline_road: upload: %s\n", qPrintable(r.error.text));
    else if (!r.failed.isEmpty())
        std::fprintf(stderr, "offline_road: upload: %s (%s: %s)\n", qPrintable(r.error.text), qPrintable(r.failed.first().row),
                     qPrintable(r.failed.first().text));
    countUnsent(x, r);
    const bool merged = x.anythingQueued();
    QString takenWhileDeciding;
    const QSet<QString> expected = modelUpload(x);
    const QHash<QString, QHash<qint64, QString>> keys = serverKeys();
    QSet<QString> listed;
    for (const UploadConflict &c : r.conflicts)
        listed.insert(cellKey(c.table, keys.value(c.table).value(c.id), c.field));
    if (listed != expected && !mustAsk) {
        g_counts.unlisted += int((listed - expected).size() + (expected - listed).size());
        std::fprintf(stderr, "offline_road: %s's upload listed %lld conflicts, the model %lld\n", qPrintable(x.name),
                     qlonglong(listed.size()), qlonglong(expected.size()));
    }
    if (!r.conflicts.isEmpty()) {
        // Now and then the teacher copies data.mdb while the conflicts are listed.
        if (g_random.bounded(4u) != 0) {
            ++g_counts.copiesWhileDeciding;
            if (takeCopy(x, g_copiesFolder))
                takenWhileDeciding = x.copies.last().file;
        }
        if (!takenWhileDeciding.isEmpty() && g_random.bounded(4u) != 0) {
            cutOffWhileDeciding(x, takenWhileDeciding, r.conflicts);
            return;
        }
        QList<ConflictDecision> decisions;
        for (const UploadConflict &c : r.conflicts) {
            const bool keepServer = g_random.bounded(2u) == 0;
            decisions.append({c, keepServer});
            const QString key = keys.value(c.table).value(c.id);
            const QString server = g_server.rows(c.table).value(key).value(c.field);
            x.base.rows(c.table)[key][c.field] = server;
            if (keepServer)
                x.local.rows(c.table)[key][c.field] = server;
        }
        g_counts.decided += int(decisions.size());
        const UploadOutcome decided = decideConflicts(x.localPath(), kServerPath, decisions);
        if (decided.error.isSet())
            std::fprintf(stderr, "offline_road: decisions: %s\n", qPrintable(decided.error.text));
        countUnsent(x, decided);
        modelUpload(x);
    }
    // With nothing queued the upload has nothing to ask: a file put back takes
    // its own base as it is.
    if (!merged && x.replaced)
        x.base = x.local;
    inStep(x);
    checkFiles(x);
    // Having decided, the teacher now and then puts the copy made meanwhile back.
    if (!takenWhileDeciding.isEmpty() && g_random.bounded(2u) == 0)
        restore(x, takenWhileDeciding);
}

// The teacher's own copy of x's data.mdb, made at a random moment as
// "sqlite3 data.mdb .backup COPY" makes it: the engine's consistent copy.
bool takeCopy(Computer &x, const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("%1-%2.mdb").arg(x.name).arg(++g_counts.copiesTaken));
    sqlite3 *from = nullptr, *to = nullptr;
    bool made = sqlite3_open_v2(QFile::encodeName(x.localPath()).constData(), &from, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
                && sqlite3_open(QFile::encodeName(path).constData(), &to) == SQLITE_OK;
    if (made) {
        sqlite3_backup *copy = sqlite3_backup_init(to, "main", from, "main");
        made = copy && sqlite3_backup_step(copy, -1) == SQLITE_DONE;
        made = sqlite3_backup_finish(copy) == SQLITE_OK && made;
    }
    sqlite3_close(to);
    sqlite3_close(from);
    if (!made) {
        std::fprintf(stderr, "offline_road: the copy of %s's data.mdb failed\n", qPrintable(x.name));
        QFile::remove(path);
        return false;
    }
    x.copies.append({path, false, x.state()});
    return true;
}

// A copy of x's data.mdb, the teacher's own or a download backup, put back
// over data.mdb by hand: cp (the file keeps its identity) or rm and cp. Then
// the upload, which must ask where the copy's base is not the one beside it.
void restore(Computer &x, const QString &again)
{
    QList<Copy> copies;
    for (const Copy &c : std::as_const(x.copies)) {
        if (QFileInfo::exists(c.file))
            copies << c;
    }
    x.copies = copies;
    if (copies.isEmpty())
        return;
    // Half the time one of the teacher's own copies, when there is one: the
    // download backups outnumber them.
    QList<Copy> own;
    for (const Copy &c : std::as_const(copies)) {
        if (!c.download)
            own << c;
    }
    const QList<Copy> &from = !own.isEmpty() && g_random.bounded(2u) == 0 ? own : copies;
    Copy copy = from[int(g_random.bounded(quint32(from.size())))];
    for (const Copy &c : std::as_const(copies)) {
        if (c.file == again) {
            copy = c;
            ++g_counts.restoresAgain;
        }
    }
    ++(copy.download ? g_counts.restoresOfBackups : g_counts.restoresOfCopies);
    // A save cut off half-way (a killed child) left its journal beside
    // data.mdb: the teacher first lets the engine undo it, as
    // sqlite3 data.mdb "PRAGMA quick_check" does. Left there, the journal would
    // be played into the copy at its next opening, mixing the two files.
    if (QFileInfo::exists(x.localPath() + QStringLiteral("-journal"))) {
        ++g_counts.journalsSettled;
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(x.localPath()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || sqlite3_exec(db, "PRAGMA quick_check", nullptr, nullptr, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "offline_road: %s's journal cannot be settled: %s\n", qPrintable(x.name), sqlite3_errmsg(db));
        sqlite3_close(db);
    }
    const bool removed = g_random.bounded(4u) == 0;
    if (removed)
        QFile::remove(x.localPath());
    x.restoredFrom = QStringLiteral("%1 %2 by %3").arg(copy.download ? QStringLiteral("download backup") : QStringLiteral("own copy"),
                                                        QFileInfo(copy.file).fileName(), removed ? QStringLiteral("rm and cp") : QStringLiteral("cp"));
    {
        QFile in(copy.file), out(x.localPath());
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(in.readAll()) != in.size()) {
            std::fprintf(stderr, "offline_road: the restore of %s failed\n", qPrintable(x.name));
            return;
        }
    }
    x.take(copy.state);
    x.replaced = true;
    // An own copy put back with the program ended: the program starts, and the
    // teacher makes one change before the upload: a save of a field, or new
    // students of a roster (numbered after the copy's rows, as the server may
    // number rows the copy holds too).
    if (!copy.download && g_random.bounded(4u) != 0) {
        ++g_counts.restoresThenChanged;
        tidyAtStart(x.folder);
        g_counts.restoresTakenAtStart += x.replaced && !x.anythingQueued() ? 1 : 0;
        tookItsOwnBase(x);
        if (g_random.bounded(2u) == 0)
            newStudents(x, true);
        else
            edit(&x);
    }
    upload(x);
    // Now and then the teacher, unsure it took, puts the same copy back again at once.
    if (g_random.bounded(4u) == 0)
        restore(x, copy.file);
}

// Lets the engine settle what a process cut off left beside the database at
// path (a hot journal rolled back or dropped), as its next opening would.
void settle(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_exec(db, "PRAGMA quick_check", nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "offline_road: %s cannot be settled: %s\n", qPrintable(path), sqlite3_errmsg(db));
    sqlite3_close(db);
}

// The program cut off at a random point while it records the teacher's
// decisions on the conflicts an upload listed (each kept as the server's, so
// the server stays as it was) and uploads again; then the copy made while the
// conflicts were listed is put back: its upload must ask where the decisions
// changed the base since that copy was made.
// How long the decisions and the upload after them took at most, in microseconds.
qint64 g_decideTime = 20000;

void cutOffWhileDeciding(Computer &x, const QString &copy, const QList<UploadConflict> &listed)
{
    ++g_counts.decisionsCutOff;
    // Each conflict as "kind table id field".
    QStringList args{QStringLiteral("--decide-keeping-server"), x.localPath(), kServerPath};
    for (const UploadConflict &c : listed)
        args << QStringLiteral("%1 %2 %3 %4").arg(int(c.kind)).arg(c.table).arg(c.id).arg(c.field);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), args);
    if (child.waitForStarted() && waitForLine(child, "listed")) {
        QElapsedTimer timer;
        timer.start();
        QThread::usleep(g_random.bounded(quint32(g_decideTime) + 1));
        if (!killNow(child))
            g_decideTime = std::max(g_decideTime, timer.nsecsElapsed() / 1000);
    }
    killNow(child);
    // The base as the cut-off left it is the one in step with the file now.
    const QString base = uploadBasePath(x.localPath());
    settle(x.localPath());
    settle(base);
    Model synced;
    int doubled = 0;
    if (readModel(base, &synced, &doubled))
        x.synced = normalized(synced);
    restore(x, copy);
}

// The teacher copies data.mdb, changes a field of a student the copy holds
// queued, uploads, and puts the copy back: its upload must ask, the base
// having moved on since the copy.
void copyUploadRestore(Computer &x)
{
    ++g_counts.copiesPutBackAfterUpload;
    if (!x.anythingQueued())
        edit(&x);
    if (!takeCopy(x, g_copiesFolder))
        return;
    const QString copy = x.copies.last().file;
    QStringList queued;
    for (const QString &key : std::as_const(x.queuedStudents)) {
        if (x.local.students.contains(key))
            queued << key;
    }
    if (!queued.isEmpty())
        edit(&x, kTextFields[int(g_random.bounded(quint32(kTextFields.size())))],
             queued[int(g_random.bounded(quint32(queued.size())))]);
    upload(x);
    restore(x, copy);
}

bool setUp(const QString &folder, Computer *a, Computer *b)
{
    qputenv("TESSALY_SHARES", QFile::encodeName(QDir(folder).filePath(QStringLiteral("shares"))));
    QDir().mkpath(QFileInfo(serverFile()).absolutePath());
    QString error;
    if (!db::createDeliveredDatabase(serverFile(), &error)) {
        std::fprintf(stderr, "offline_road: %s\n", qPrintable(error));
        return false;
    }
    int seats = 0;
    g_firstDay = true;
    for (int i = 0; i < kFirstStudents; ++i)
        newStudent(nullptr, 1, &seats, QStringLiteral("学生"));
    g_firstDay = false;
    for (Computer *x : {a, b}) {
        QDir().mkpath(x->folder);
        if (!saveServerInstallerPath(x->folder, QStringLiteral("\\\\PC1\\Tessaly安装\\setup.exe")))
            return false;
        const DownloadOutcome r = DownloadServerDatabase(x->folder);
        if (!r.ok) {
            std::fprintf(stderr, "offline_road: %s\n", qPrintable(r.errorText));
            return false;
        }
        x->local = normalized(g_server);
        x->base = x->local;
        x->synced = x->base;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--download"))
        return DownloadServerDatabase(args[2]).ok ? 0 : 1;
    if (args.size() == 4 && args[1] == QLatin1String("--upload"))
        return UploadLocalChanges(args[2], args[3]).ok ? 0 : 1;
    if (args.size() == 3 && args[1] == QLatin1String("--start")) {
        QString refusal;
        return lockProgramFolder(args[2], &refusal) ? 0 : 3;
    }
    if (args.size() == 3 && args[1] == QLatin1String("--download-watched")) {
        return DownloadServerDatabase(args[2], [](DownloadStep reached) {
                   if (reached != DownloadStep::BaseMade && reached != DownloadStep::BaseInPlace)
                       return;
                   std::fputs(reached == DownloadStep::BaseMade ? "made\n" : "in place\n", stdout);
                   std::fflush(stdout);
               }).ok
                   ? 0
                   : 1;
    }
    if (args.size() == 3 && args[1] == QLatin1String("--start-tidy")) {
        // The program's start: the folder's lock, then what killed runs left.
        QString refusal;
        const auto lock = lockProgramFolder(args[2], &refusal);
        if (!lock) {
            std::fputs(qPrintable(refusal), stderr);
            return 3;
        }
        std::fputs("locked\n", stdout);
        std::fflush(stdout);
        tidyAtStart(args[2]);
        return 0;
    }
    if (args.size() == 5 && args[1] == QLatin1String("--share-start")) {
        // A program on a folder as another computer runs it: renews its lock at
        // each "renew", saves at each "save KEY COLUMN VALUE", ends with its input.
        std::fputs("starting\n", stdout);
        std::fflush(stdout);
        QString refusal;
        const auto lock = lockProgramFolder(args[2], &refusal, {args[3], args[4].toLongLong()});
        if (!lock) {
            std::fputs(qPrintable(refusal), stderr);
            return 3;
        }
        std::fputs("locked\n", stdout);
        std::fflush(stdout);
        const QString local = QDir(args[2]).filePath(QStringLiteral("data.mdb"));
        char line[1024];
        while (std::fgets(line, sizeof line, stdin)) {
            const QStringList words = QString::fromUtf8(line).trimmed().split(QLatin1Char(' '));
            if (words.value(0) == QLatin1String("renew")) {
                lock->renew();
                std::fputs("renewed\n", stdout);
            } else if (words.size() == 4 && words[0] == QLatin1String("save")) {
                db::setChangeQueueFile(local);
                db::Connection c(local);
                std::fputs(saveAsTheProgram(c, words[1], words[2], words[3]) ? "saved\n" : "failed\n", stdout);
            }
            std::fflush(stdout);
        }
        return 0;
    }
    if (args.size() >= 4 && args[1] == QLatin1String("--decide-keeping-server")) {
        // Decides each conflict given for the server's value.
        QList<ConflictDecision> decisions;
        for (const QString &given : args.mid(4)) {
            const QStringList words = given.split(QLatin1Char(' '));
            UploadConflict c;
            c.kind = UploadConflict::Kind(words.value(0).toInt());
            c.table = words.value(1);
            c.id = words.value(2).toLongLong();
            c.field = words.value(3);
            decisions.append({c, true});
        }
        std::fputs("listed\n", stdout);
        std::fflush(stdout);
        return decideConflicts(args[2], args[3], decisions).ok ? 0 : 1;
    }
    if (args.size() == 2 && args[1] == QLatin1String("--idle")) {
        std::getchar();   // until the bench closes its end
        return 0;
    }
    if (args.size() == 4 && args[1] == QLatin1String("--download-pausing")) {
        const int ms = args[3].toInt();
        return DownloadServerDatabase(args[2], [ms](DownloadStep reached) {
                   if (reached != DownloadStep::BaseInPlace)
                       return;
                   std::fputs("paused\n", stdout);
                   std::fflush(stdout);
                   QThread::msleep(ms);
               }).ok
                   ? 0
                   : 1;
    }
    if (args.size() == 6 && args[1] == QLatin1String("--save")) {
        db::setChangeQueueFile(args[2]);   // as the program's main window does
        db::Connection c(args[2]);
        return saveAsTheProgram(c, args[3], args[4], args[5]) ? 0 : 1;
    }
    int ops = 400;
    quint32 seed = QRandomGenerator::global()->generate();
    bool untilFault = false;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--until-fault"))
            untilFault = true;
        else if (args[i] == QLatin1String("--ops") && i + 1 < args.size())
            ops = args[++i].toInt();
        else if (args[i] == QLatin1String("--seed") && i + 1 < args.size())
            seed = args[++i].toUInt();
    }
    g_random.seed(seed);
    QTemporaryDir temp;
    Computer a{QStringLiteral("A"), QDir(temp.path()).filePath(QStringLiteral("A")), 11};
    Computer b{QStringLiteral("B"), QDir(temp.path()).filePath(QStringLiteral("B")), 12};
    if (!setUp(temp.path(), &a, &b))
        return 1;
    // This process is the program running on A's folder and on B's.
    QString refusal;
    a.lock = lockProgramFolder(a.folder, &refusal, shareComputer(a, false));
    b.lock = lockProgramFolder(b.folder, &refusal, shareComputer(b, false));
    if (!a.lock || !b.lock) {
        std::fprintf(stderr, "offline_road: %s\n", qPrintable(refusal));
        return 1;
    }
    const QString copies = QDir(temp.path()).filePath(QStringLiteral("copies"));
    QDir().mkpath(copies);
    g_copiesFolder = copies;
    QProcess squatter;
    squatter.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--idle")});
    if (!squatter.waitForStarted())
        return 1;
    g_squatter = &squatter;
    int seatsC = 0;
    QElapsedTimer timer;
    timer.start();
    int firstFault = 0;   // the operation after which a fault was first counted
    QStringList firstKinds;
    int done = 0;
    for (int op = 0; op < ops; ++op) {
        done = op + 1;
        const quint32 roll = g_random.bounded(100u);
        Computer *x = g_random.bounded(2u) == 0 ? &a : &b;
        const bool onServer = g_random.bounded(3u) == 0;   // C's turn
        if (roll < 45)
            edit(onServer ? nullptr : x);
        else if (roll < 46)
            foreignServer(*x);
        else if (roll < 55)
            onServer ? newStudent(nullptr, 13, &seatsC, QStringLiteral("C")) : newStudents(*x);
        else if (roll < 61)
            newExam(onServer ? nullptr : x);
        else if (roll < 72)
            download(*x);
        else if (roll < 90)
            upload(*x);
        else if (roll < 93)
            g_random.bounded(2u) == 0 ? secondProgram(*x) : shareProgram(*x);
        else if (roll < 96)
            g_random.bounded(2u) == 0 ? void(takeCopy(*x, copies)) : copyUploadRestore(*x);
        else
            restore(*x);
        if (firstFault == 0) {
            for (const auto &[kind, count] : faultCounts(g_counts)) {
                if (count > 0)
                    firstKinds << QString::fromLatin1(kind);
            }
            if (!firstKinds.isEmpty())
                firstFault = done;
        }
        if (untilFault && firstFault > 0)
            break;
    }
    squatter.closeWriteChannel();
    squatter.waitForFinished();
    const Counts &n = g_counts;
    std::printf("seed %u, %d operations in %.1f s: %d saves (%d the program's own in a child, %d of them killed), %d new students, "
                "%d new exams (%d without a score), %d downloads (%d killed, %d of them aimed at their backup's write; %d with the "
                "copy made, %d of those left under a number in use, %d renamed by a cut start; %d starts killed while tidying), "
                "%d downloads or uploads on another school's server file, "
                "%d uploads (%d killed), %d conflicts decided; %d second programs on a folder, %d share steps (%d saves there, "
                "%d starts killed at their lock, %d of them leaving it, %d programs there cut off, %d locks taken over after watching, %lld minutes "
                "passed), %d saves during another "
                "program's download (%d refused); %d copies of data.mdb taken (%d while conflicts were listed, %d programs then cut off deciding), %d followed by a change, an upload and their putting back, %d of them and %d download backups put back (%d put back again at once) "
                "(%d asked: %d answered 是, %d 否; %d journals of cut-off saves undone first); %d cells compared\n"
                "lost %d, undone %d, doubled %d, torn %d, asked without a reason %d, restores not asked %d, "
                "killed downloads' copies kept %d, conflicts listed otherwise %d, second programs started %d, stuck starts %d\n",
                seed, done, timer.elapsed() / 1000.0, n.edits, n.programSaves, n.programSavesKilled, n.newStudents, n.newExams,
                n.examsWithoutScore, n.downloads, n.downloadsKilled, n.backupWritesKilled, n.downloadsKilledWithCopy,
                n.copiesUnderUsedNumber, n.copiesRenamed, n.startsKilled, n.foreignServers, n.uploads, n.uploadsKilled, n.decided, n.secondStarts, n.shareSteps,
                n.shareSaves, n.shareStartsKilled, n.shareLocksLeft, n.sharesCutOff, n.takenAfterWatching, g_minutes, n.savesDuringDownloads, n.savesRefused, n.copiesTaken, n.copiesWhileDeciding, n.decisionsCutOff, n.copiesPutBackAfterUpload, n.restoresOfCopies, n.restoresOfBackups, n.restoresAgain, n.restoresAsked,
                n.answeredYes, n.answeredNo, n.journalsSettled, n.cells, n.lost, n.undone, n.doubled, n.torn, n.asked, n.notAsked, n.kept, n.unlisted, n.second, n.stuck);
    if (firstFault > 0)
        std::printf("first fault after operation %d: %s\n", firstFault, qPrintable(firstKinds.join(QStringLiteral(", "))));
    else
        std::printf("no fault in %d operations\n", done);
    std::printf("%d own copies put back and changed once after a start (%d taken as their own base there); places "
                "listed without a base: %d chosen for this computer, %d kept as the server's\n",
                n.restoresThenChanged, n.restoresTakenAtStart, n.placesChosenHere, n.placesKeptFromServer);
    return n.lost + n.undone + n.doubled + n.torn + n.asked + n.notAsked + n.kept + n.unlisted + n.second + n.stuck == 0 ? 0 : 1;
}
