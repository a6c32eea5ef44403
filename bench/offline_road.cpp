// offline_road [--ops N] [--seed S]: the offline road of three computers on one
// school. A and B work on downloaded copies, C on the server itself. Each
// operation, chosen at random, is a save of one field, a new student, a new
// exam with its first score, or a download or an upload of A or B; half the
// downloads and uploads run in a child process killed at a random point (a
// killed upload is run again, as the user would). Each conflict an upload lists
// is decided at random. The server's file is the first day's: the school was
// set up on one computer and its file, its upload queue full, copied to the
// server. A model of every cell, kept apart from the program,
// follows the road; after each download and upload the cells of the server and
// of the computer are compared with it:
//   lost      a change the upload should have brought that the server lacks,
//             or a cell of the computer's file without the model's value
//   undone    a server cell the upload should have left that no longer holds
//             the model's value (another computer's change written over)
//   doubled   a student or an exam on the server more than once
//   torn      a killed download that left neither the old file nor the new one
//   asked     an upload that found no base (and would ask before writing)
//   unlisted  conflicts listed otherwise than the model's
#include "db/database.h"
#include "db/schema.h"
#include "transfer/server_location.h"
#include "transfer/download.h"
#include "transfer/upload.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
    QString localPath() const { return QDir(folder).filePath(QStringLiteral("data.mdb")); }
    QSet<QString> &queued(const QString &table) { return table == kStudents ? queuedStudents : queuedExams; }
};

struct Counts {
    int edits = 0, newStudents = 0, newExams = 0, downloads = 0, downloadsKilled = 0, uploads = 0, uploadsKilled = 0;
    int downloadsKilledWithCopy = 0;   // killed while the copy lay beside data.mdb
    int decided = 0, cells = 0;
    int lost = 0, undone = 0, doubled = 0, torn = 0, asked = 0, unlisted = 0;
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

// Compares a file's cells with the model's; adds to lost and undone.
void compare(const Model &model, const Model &file, bool server)
{
    for (const QString &table : {kStudents, kExams}) {
        const auto &modelRows = table == kStudents ? model.students : model.exams;
        const auto &fileRows = table == kStudents ? file.students : file.exams;
        for (auto row = modelRows.begin(); row != modelRows.end(); ++row) {
            for (auto cell = row->begin(); cell != row->end(); ++cell) {
                ++g_counts.cells;
                const QString held = fileRows.value(row.key()).value(cell.key());
                if (held == cell.value())
                    continue;
                if (server && !g_arrived.contains(cellKey(table, row.key(), cell.key())))
                    ++g_counts.undone;
                else
                    ++g_counts.lost;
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
    edit(x, column);
}

// How long a child's whole download or upload took at most, for the kill points.
qint64 g_childTime = 300;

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

void download(Computer &x)
{
    ++g_counts.downloads;
    if (g_random.bounded(2u) == 0) {
        g_counts.downloadsKilled += runKilledChild({QStringLiteral("--download"), x.folder}) ? 1 : 0;
        if (QFileInfo::exists(db::copyInProgressPath(x.localPath())))
            ++g_counts.downloadsKilledWithCopy;
        removeTransferLeftovers(x.folder);   // as the program's next start does
    } else {
        const DownloadOutcome r = DownloadServerDatabase(x.folder);
        if (!r.ok)
            std::fprintf(stderr, "offline_road: download: %s\n", qPrintable(r.errorText));
    }
    Model file;
    int doubled = 0;
    if (!readModel(x.localPath(), &file, &doubled))
        return;
    if (sameModel(file, g_server)) {
        x.local = normalized(g_server);
        x.base = x.local;
        x.queuedStudents.clear();
        x.queuedExams.clear();
    } else if (!sameModel(file, x.local)) {
        ++g_counts.torn;
        x.local = file;
    }
}

// The model's upload of x: the merge of every queued row; the conflicts as "table|key|column".
QSet<QString> modelUpload(Computer &x)
{
    QSet<QString> conflicts;
    if (!x.queuedStudents.isEmpty())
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
    compare(g_server, server, true);
    compare(x.local, local, false);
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
    int seatsC = 0;
    QElapsedTimer timer;
    timer.start();
    for (int op = 0; op < ops; ++op) {
        const quint32 roll = g_random.bounded(100u);
        Computer *x = g_random.bounded(2u) == 0 ? &a : &b;
        const bool onServer = g_random.bounded(3u) == 0;   // C's turn
        if (roll < 50)
            edit(onServer ? nullptr : x);
        else if (roll < 60)
            onServer ? newStudent(nullptr, 13, &seatsC, QStringLiteral("C")) : newStudent(x, x->classNumber, &x->seats, x->name);
        else if (roll < 66)
            newExam(onServer ? nullptr : x);
        else if (roll < 78)
            download(*x);
        else
            upload(*x);
    }
    const Counts &n = g_counts;
    std::printf("seed %u, %d operations in %.1f s: %d saves, %d new students, %d new exams, %d downloads (%d killed, %d of them with the copy made), "
                "%d uploads (%d killed), %d conflicts decided; %d cells compared\n"
                "lost %d, undone %d, doubled %d, torn %d, asked without a base %d, conflicts listed otherwise %d\n",
                seed, ops, timer.elapsed() / 1000.0, n.edits, n.newStudents, n.newExams, n.downloads, n.downloadsKilled, n.downloadsKilledWithCopy, n.uploads,
                n.uploadsKilled, n.decided, n.cells, n.lost, n.undone, n.doubled, n.torn, n.asked, n.unlisted);
    return n.lost + n.undone + n.doubled + n.torn + n.asked + n.unlisted == 0 ? 0 : 1;
}
