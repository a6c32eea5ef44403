// offline_road [--ops N] [--seed S]: the offline road of three computers on one
// school. A and B work on downloaded copies, C on the server itself. Each
// operation, chosen at random, is a save of one field, a new student, a new
// exam (with its first score, or none yet), or a download or an upload of A or
// B; half the downloads and uploads run in a child process killed at a random
// point (a killed upload is run again, as the user would). A or B's saves of
// fields are half of them the program's own saves (SaveScores, SaveRegister) in
// a child process, half of those killed. Off the single road: a second program
// started on A's or B's folder (refused while the first runs), a second program
// downloading into the folder while a window of the first saves, and a backup
// restored with cp over data.mdb (its upload must ask; the user answers 否 and
// downloads again). Each conflict an upload lists is decided at random. The
// server's file is the first day's: the school was set up on one computer and
// its file, its upload queue full, copied to the server. A model of every
// cell, kept apart from the program, follows the road; after each download
// and upload the cells of the server and of the computer are compared with it,
// and each wrong cell is named once (the model then takes the file's value):
//   lost      a change the upload should have brought that the server lacks,
//             a save reported done that the file lacks, an exam column missing,
//             or a cell of the computer's file without the model's value
//   undone    a server cell the upload should have left that no longer holds
//             the model's value (another computer's change written over)
//   doubled   a student or an exam on the server more than once
//   torn      a killed download that left neither the old file nor the new one,
//             or a killed save that left its value without its queue row
//   asked     an upload that found no base (and would ask before writing)
//             without a restore that gives it a reason
//   unlisted  conflicts listed otherwise than the model's
//   second    a second program that started on a folder in use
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
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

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

struct Computer {
    QString name;
    QString folder;
    int classNumber = 0;   // its new students' class
    Model local;
    Model base;
    QSet<QString> queuedStudents;
    QSet<QString> queuedExams;
    int seats = 0;
    // The last download's backup of the file it replaced, as the model held it.
    QString backupFile;
    Model backup;
    QSet<QString> backupStudents, backupExams;
    QString localPath() const { return QDir(folder).filePath(QStringLiteral("data.mdb")); }
    QSet<QString> &queued(const QString &table) { return table == kStudents ? queuedStudents : queuedExams; }
};

struct Counts {
    int edits = 0, newStudents = 0, newExams = 0, examsWithoutScore = 0, downloads = 0, downloadsKilled = 0, uploads = 0,
        uploadsKilled = 0;
    int downloadsKilledWithCopy = 0;   // killed while the copy lay beside data.mdb
    int programSaves = 0, programSavesKilled = 0;
    int secondStarts = 0, savesDuringDownloads = 0, savesRefused = 0, restores = 0, restoresAsked = 0;
    int decided = 0, cells = 0;
    int lost = 0, undone = 0, doubled = 0, torn = 0, asked = 0, unlisted = 0, second = 0;
};

QRandomGenerator g_random;
Counts g_counts;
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
        const score::ScoreSaveOutcome r = score::SaveScores(c, kStudents, column, {row});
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
bool runKilledChild(const QStringList &args);

// A save of the program on x's file in a child process, killed at a random
// point half the time: the value is in the file with its queue row, or neither.
void programSave(Computer &x, const QString &key, const QString &column, const QString &value)
{
    ++g_counts.programSaves;
    const QStringList args{QStringLiteral("--save"), x.localPath(), key, column, value};
    if (g_random.bounded(2u) == 0) {
        g_counts.programSavesKilled += runKilledChild(args) ? 1 : 0;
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
void edit(Computer *x, const QString &only = QString())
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
    const QString key = pool[int(g_random.bounded(quint32(pool.size())))];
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

// Runs the program's download or upload in a child, killed at a random point
// (or not, when it ends first).
bool runKilledChild(const QStringList &args)
{
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForStarted())
        return false;
    QThread::msleep(g_random.bounded(quint32(g_childTime) + 1));
    const bool killed = child.state() != QProcess::NotRunning;
    if (killed)
        child.kill();
    child.waitForFinished();
    if (!killed)
        g_childTime = std::max(g_childTime, timer.elapsed());
    return killed;
}

// The names of the download backups in x's folder.
QSet<QString> backupNames(const Computer &x)
{
    const QStringList names = QDir(x.folder).entryList({kDownloadBackupPrefix + QStringLiteral("*.mdb")}, QDir::Files);
    return QSet<QString>(names.begin(), names.end());
}

// After a download of x ran (or was killed): the model follows the file, and
// keeps what the backup the download made holds.
void downloaded(Computer &x, const QSet<QString> &backupsBefore, const Model &before)
{
    Model file;
    int doubled = 0;
    if (!readModel(x.localPath(), &file, &doubled))
        return;
    if (sameModel(file, g_server)) {
        const QSet<QString> made = backupNames(x) - backupsBefore;
        if (made.size() == 1) {
            x.backupFile = QDir(x.folder).filePath(*made.begin());
            x.backup = before;
            x.backupStudents = x.queuedStudents;
            x.backupExams = x.queuedExams;
        }
        x.local = normalized(g_server);
        x.base = x.local;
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

void download(Computer &x, bool mayKill = true)
{
    ++g_counts.downloads;
    const QSet<QString> backupsBefore = backupNames(x);
    const Model before = x.local;
    if (mayKill && g_random.bounded(2u) == 0) {
        g_counts.downloadsKilled += runKilledChild({QStringLiteral("--download"), x.folder}) ? 1 : 0;
        if (!QDir(x.folder).entryList({QStringLiteral("data.mdb.copy*")}, QDir::Files).isEmpty())
            ++g_counts.downloadsKilledWithCopy;
        const QString note = removeTransferLeftovers(x.folder);   // as the program's next start does
        if (!note.isEmpty())
            std::fprintf(stderr, "offline_road: %s: %s\n", qPrintable(x.name), qPrintable(note));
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
    const Model before = x.local;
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

void upload(Computer &x)
{
    ++g_counts.uploads;
    g_arrived.clear();
    if (g_random.bounded(2u) == 0)
        g_counts.uploadsKilled += runKilledChild({QStringLiteral("--upload"), x.localPath(), kServerPath}) ? 1 : 0;
    UploadOutcome r = UploadLocalChanges(x.localPath(), kServerPath);
    if (r.needsBase) {
        ++g_counts.asked;
        r = UploadLocalChanges(x.localPath(), kServerPath, {}, {.overwriteWithoutBase = true});
    }
    if (r.error.isSet() && r.failed.isEmpty())
        std::fprintf(stderr, "offline_road: upload: %s\n", qPrintable(r.error.text));
    const QSet<QString> expected = modelUpload(x);
    const QHash<QString, QHash<qint64, QString>> keys = serverKeys();
    QSet<QString> listed;
    for (const UploadConflict &c : r.conflicts)
        listed.insert(cellKey(c.table, keys.value(c.table).value(c.id), c.field));
    if (listed != expected)
        g_counts.unlisted += int((listed - expected).size() + (expected - listed).size());
    if (!r.conflicts.isEmpty()) {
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
        modelUpload(x);
    }
    checkFiles(x);
}

// The last download's backup copied back over data.mdb with cp (the file
// keeps its identity). The upload must ask before it writes: the user answers
// 否 and downloads again.
void restore(Computer &x)
{
    if (x.backupFile.isEmpty() || !QFileInfo::exists(x.backupFile))
        return;
    ++g_counts.restores;
    {
        QFile in(x.backupFile), out(x.localPath());
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(in.readAll()) != in.size()) {
            std::fprintf(stderr, "offline_road: the restore of %s failed\n", qPrintable(x.name));
            return;
        }
    }
    x.local = x.backup;
    x.queuedStudents = x.backupStudents;
    x.queuedExams = x.backupExams;
    x.backupFile.clear();
    ++g_counts.uploads;
    g_arrived.clear();
    const UploadOutcome r = UploadLocalChanges(x.localPath(), kServerPath);
    if (r.needsBase) {
        ++g_counts.restoresAsked;
    } else if (r.ok) {
        // No field it would write differs from the server's: it went on
        // without asking, adding the restored file's new rows.
        for (const QString &table : {kStudents, kExams}) {
            for (const QString &key : std::as_const(x.queued(table))) {
                const QMap<QString, QString> row = x.local.rows(table).value(key);
                for (auto cell = row.begin(); cell != row.end(); ++cell)
                    uploadWrites(table, key, cell.key(), cell.value());
            }
            x.queued(table).clear();
        }
        g_server.examColumns.unite(x.local.examColumns);
        x.base = x.local;
    } else {
        std::fprintf(stderr, "offline_road: upload after a restore: %s\n", qPrintable(r.error.text));
    }
    // Whatever it did, the server must hold the model's cells: nothing of the
    // restored file may have been written over them.
    checkFiles(x);
    download(x, false);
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
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--ops"))
            ops = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--seed"))
            seed = args[i + 1].toUInt();
    }
    g_random.seed(seed);
    QTemporaryDir temp;
    Computer a{QStringLiteral("A"), QDir(temp.path()).filePath(QStringLiteral("A")), 11};
    Computer b{QStringLiteral("B"), QDir(temp.path()).filePath(QStringLiteral("B")), 12};
    if (!setUp(temp.path(), &a, &b))
        return 1;
    // This process is the program running on A's folder and on B's.
    QString refusal;
    const auto lockA = lockProgramFolder(a.folder, &refusal);
    const auto lockB = lockProgramFolder(b.folder, &refusal);
    if (!lockA || !lockB) {
        std::fprintf(stderr, "offline_road: %s\n", qPrintable(refusal));
        return 1;
    }
    int seatsC = 0;
    QElapsedTimer timer;
    timer.start();
    for (int op = 0; op < ops; ++op) {
        const quint32 roll = g_random.bounded(100u);
        Computer *x = g_random.bounded(2u) == 0 ? &a : &b;
        const bool onServer = g_random.bounded(3u) == 0;   // C's turn
        if (roll < 48)
            edit(onServer ? nullptr : x);
        else if (roll < 57)
            onServer ? newStudent(nullptr, 13, &seatsC, QStringLiteral("C")) : newStudent(x, x->classNumber, &x->seats, x->name);
        else if (roll < 63)
            newExam(onServer ? nullptr : x);
        else if (roll < 74)
            download(*x);
        else if (roll < 93)
            upload(*x);
        else if (roll < 96)
            secondProgram(*x);
        else
            restore(*x);
    }
    const Counts &n = g_counts;
    std::printf("seed %u, %d operations in %.1f s: %d saves (%d the program's own in a child, %d of them killed), %d new students, "
                "%d new exams (%d without a score), %d downloads (%d killed, %d of them with the copy made), "
                "%d uploads (%d killed), %d conflicts decided; %d second programs on a folder, %d saves during another "
                "program's download (%d refused), %d backups restored by cp (%d asked); %d cells compared\n"
                "lost %d, undone %d, doubled %d, torn %d, asked without a reason %d, conflicts listed otherwise %d, "
                "second programs started %d\n",
                seed, ops, timer.elapsed() / 1000.0, n.edits, n.programSaves, n.programSavesKilled, n.newStudents, n.newExams,
                n.examsWithoutScore, n.downloads, n.downloadsKilled, n.downloadsKilledWithCopy, n.uploads, n.uploadsKilled,
                n.decided, n.secondStarts, n.savesDuringDownloads, n.savesRefused, n.restores, n.restoresAsked, n.cells, n.lost,
                n.undone, n.doubled, n.torn, n.asked, n.unlisted, n.second);
    return n.lost + n.undone + n.doubled + n.torn + n.asked + n.unlisted + n.second == 0 ? 0 : 1;
}
