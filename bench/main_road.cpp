/*
 * Helpers for the road benchmarks, in two kinds. The first kind drives the program's own windows.
 * It opens the register and score-entry windows on the road's grade group and class, runs a roster
 * import through the register window's controls, and writes the roster workbook that import reads.
 * The second kind is a set of bare routines that do comparable database and workbook work straight
 * on SQLite and libxlsxwriter, with no program layers in between. SqliteFile gives them a
 * connection with the program's page cache and, when the file is the change queue's, the queue's
 * triggers. bareDoubles feeds bareRanks, bareTrend, bareGradeExam and bareSubjectExams, which
 * compute their figures only for the time it takes and discard them.
 */
#include "main_road.h"
#include "fixtures/controls/register.h"

#include "kit/window_names.h"
#include "os/clock.h"
#include "db/database.h"
#include "workbook/export_workbook.h"
#include "widgets/file_chooser.h"
#include "workbook/import_workbook.h"
#include "register/register_import.h"
#include "register/register_window.h"
#include "school/exam_columns.h"
#include "school/exam_registry.h"
#include "score_entry/score_entry_window.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <xlsxwriter.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace tessaly::bench {

QString roadClassCode()
{
    // The class code is resolved against kRoadToday rather than the real date, so it stays the
    // same on every run.
    return school::ResolveClassCode(kRoadGrade, kRoadClass, kRoadToday).classCode;
}

int comparableClassCount(const QWidget *w)
{
    // The window must have a list named List2, because the result of findChild is used without a
    // check.
    return w->findChild<QListWidget *>(QStringLiteral("List2"))->count();
}

int subjectCount(const QWidget *w)
{
    return w->findChild<QListWidget *>(QStringLiteral("List1"))->count();
}

void choose(QComboBox *combo, const QString &text)
{
    // If the text is not in the combo, findText gives -1, which clears the selection, and
    // activated(-1) is still emitted.
    combo->setCurrentIndex(combo->findText(text));
    // setCurrentIndex does not emit activated, because Qt emits it only on user interaction.
    // Emitting it here runs the window's handler as a user's pick would.
    emit combo->activated(combo->currentIndex());
}

RegisterOnClass::RegisterOnClass(const QString &dbPath) : main(QFileInfo(dbPath).absolutePath())
{
    w = openOnRoad<RegisterWindow>(main, dbPath, kRegisterWindow);
    choose(test::gradeGroupCombo(w), kRoadGrade);
    choose(test::classCombo(w), kRoadClass);
    // The class is chosen a second time after the session's denglu has been set to the class's
    // head teacher, so the window handles the choice again with that login in place.
    main.session().denglu = w->chosenClass().headTeacher;
    choose(test::classCombo(w), kRoadClass);
}

ScoreEntryOnClass::ScoreEntryOnClass(const QString &dbPath) : main(QFileInfo(dbPath).absolutePath())
{
    w = openOnRoad<ScoreEntryWindow>(main, dbPath, kScoreEntryWindow);
    subjectCombo = w->findChild<QComboBox *>(QStringLiteral("Combo3"));
    examCombo = w->findChild<QComboBox *>(QStringLiteral("Combo5"));
    statisticsLabel = w->findChild<QLabel *>(QStringLiteral("Label3_0"));
    choose(w->findChild<QComboBox *>(QStringLiteral("Combo1")), kRoadGrade);
    choose(w->findChild<QComboBox *>(QStringLiteral("Combo2")), kRoadClass);
    choose(subjectCombo, kRoadSubject);
    // This is the index of the last exam in Combo5, kept for callers. It is -1 when the combo is
    // empty.
    lastExam = examCombo->count() - 1;
    examCombo->setCurrentIndex(lastExam);
    // examChosen is called directly because setCurrentIndex emits no activated signal for the
    // window to react to.
    w->examChosen();
}

bool freshImportAndSave(RegisterWindow *w, ScriptedFileChooser &chooser, const QString &roster)
{
    test::importButton(w)->click();
    // The chooser's answer is queued before browse is clicked, so the path is ready when the
    // window asks for a file.
    chooser.answer(roster);
    // The header list is taken before the sheet is chosen. Choosing the sheet fills it.
    QListWidget *headers = test::sheetHeaderList(w);
    test::browseButton(w)->click();
    choose(test::sheetCombo(w), QStringLiteral("花名册"));
    // Field k is paired with header row k, which relies on writeRoster putting the headers in the
    // same order as the import fields.
    for (int field = 0; field < reg::kImportFieldCount; ++field) {
        test::fieldOption(w, field)->setChecked(true);
        headers->setCurrentRow(field);
        emit headers->itemClicked(headers->currentItem());
    }
    test::importModeOption(w, 0)->setChecked(true);
    w->startImportClicked();
    w->closeReportClicked();
    // The result is whatever SaveRegister reports. A failure in the import steps above is not
    // checked separately.
    return w->SaveRegister();
}

const QStringList &rosterHeaders()
{
    // A single list shared by writeRoster and bareFreshImport, so the workbook's columns and the
    // bare insert's columns match in number and order (16).
    static const QStringList headers{
        QStringLiteral("姓名"),     QStringLiteral("性别"),     QStringLiteral("民族"),     QStringLiteral("出生日期"),
        QStringLiteral("原毕业学校"), QStringLiteral("联系电话"), QStringLiteral("家庭住址"), QStringLiteral("家长姓名"),
        QStringLiteral("家长单位"), QStringLiteral("住宿"),     QStringLiteral("备注"),     QStringLiteral("特长"),
        QStringLiteral("政治面貌"), QStringLiteral("户口性质"), QStringLiteral("籍贯"),     QStringLiteral("与生关系")};
    return headers;
}

// Headers go on row 1 and student k on row k+1, with 1-based cells. For example, students = 3
// fills rows 2 to 4 with 学生1 to 学生3, and row 2 gets birth day 2 % 28 + 1 = 03. If saving fails,
// the error is printed, but the path is still returned.
QString writeRoster(const QString &folder, int students)
{
    ExportWorkbook book;
    ExportSheet &s = book.addSheet(QStringLiteral("花名册"));
    const QStringList &headers = rosterHeaders();
    for (int c = 0; c < headers.size(); ++c)
        s.setText(1, c + 1, headers[c]);
    for (int r = 2; r <= students + 1; ++r) {
        const QStringList row{QStringLiteral("学生%1").arg(r - 1), r % 2 ? QStringLiteral("男") : QStringLiteral("女"),
                              QStringLiteral("汉族"), QStringLiteral("2016-03-%1").arg(r % 28 + 1, 2, 10, QLatin1Char('0')),
                              QStringLiteral("实验幼儿园"), QString::number(13800000000LL + r),
                              QStringLiteral("人民路%1号").arg(r), QStringLiteral("家长%1").arg(r),
                              QStringLiteral("县医院"), QStringLiteral("是"), QString(), QStringLiteral("书法"),
                              QStringLiteral("少先队员"), QStringLiteral("城镇"), QStringLiteral("河北"),
                              QStringLiteral("父子")};
        for (int c = 0; c < row.size(); ++c)
            s.setValue(r, c + 1, row[c]);
    }
    const QString path = QDir(folder).filePath(QStringLiteral("roster-%1.xlsx").arg(students));
    QString error;
    if (!book.saveAs(path, &error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return path;
}

// The key of the first column that starts with Z is its first four characters plus its last six.
// Only Z columns with the same key are kept, in their original order. For example, two Z columns
// that differ only in the middle are both kept. When there is no Z column, the result is empty.
QStringList firstMidTerm(const QStringList &columns)
{
    QStringList out;
    QString stamp;
    for (const QString &column : columns) {
        if (!column.startsWith(QLatin1Char('Z')))
            continue;
        if (stamp.isEmpty())
            stamp = column.left(4) + QLatin1Char('|') + column.right(6);
        if (column.left(4) + QLatin1Char('|') + column.right(6) == stamp)
            out << column;
    }
    return out;
}

SqliteFile::SqliteFile(const QString &path)
{
    // Without SQLITE_OPEN_CREATE, a missing file fails to open rather than being created.
    // sqlite3_open_v2 can hand back a handle even when it fails, so that handle is closed and m_db
    // is left null.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    // The program's page cache.
    const QByteArray cache = QByteArray("PRAGMA cache_size = -") + QByteArray::number(db::kPageCacheKiB);
    if (sqlite3_exec(m_db, cache.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "bare connection: %s\n", sqlite3_errmsg(m_db));
    const QString queue = db::changeQueueFile();
    // canonicalFilePath resolves links and relative paths, so the queue triggers are added only
    // when both names point to the same existing file.
    if (queue.isEmpty() || QFileInfo(queue).canonicalFilePath() != QFileInfo(path).canonicalFilePath())
        return;
    // The queue's triggers on the road's table, as the program's connections create them.
    const QByteArray triggers = QStringLiteral(
        R"(CREATE TEMP TRIGGER "bare queue insert" AFTER INSERT ON "%1" BEGIN
             INSERT INTO "上传表" ("表名", "ID", "新增") SELECT '%1', NEW."ID", 1
               WHERE NOT EXISTS (SELECT 1 FROM "上传表" WHERE "表名" = '%1' AND "ID" = NEW."ID");
           END;
           CREATE TEMP TRIGGER "bare queue update" AFTER UPDATE ON "%1" BEGIN
             INSERT INTO "上传表" ("表名", "ID", "新增") SELECT '%1', NEW."ID", 0
               WHERE NOT EXISTS (SELECT 1 FROM "上传表" WHERE "表名" = '%1' AND "ID" = NEW."ID");
           END;
           CREATE TEMP TRIGGER "bare queue delete" AFTER DELETE ON "%1" BEGIN
             INSERT INTO "上传表" ("表名", "ID", "新增") SELECT '%1', OLD."ID", 0
               WHERE NOT EXISTS (SELECT 1 FROM "上传表" WHERE "表名" = '%1' AND "ID" = OLD."ID");
             DELETE FROM "上传表" WHERE "表名" = '%1' AND "ID" = OLD."ID" AND "新增" = 1;
           END;)").arg(kRoadTable).toUtf8();
    char *error = nullptr;
    if (sqlite3_exec(m_db, triggers.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "no queue triggers on the bare connection: %s\n", error);
        sqlite3_free(error);
    }
}

SqliteFile::~SqliteFile()
{
    // sqlite3_close accepts a null handle and does nothing, which covers a failed open.
    sqlite3_close(m_db);
}

namespace {

void bindTexts(sqlite3_stmt *st, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QByteArray v = params[i].toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because v is destroyed at the end of each
        // loop turn. Every parameter is bound as UTF-8 text at its 1-based position.
        sqlite3_bind_text(st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
}

} // namespace

int bareSelect(sqlite3 *db, const school::Statement &q)
{
    const QByteArray sql = q.sql.toUtf8();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    bindTexts(st, q.params);
    int rows = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i)
            sqlite3_column_text(st, i);
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

void bareSaveScores(const QString &path, const QString &table, const QString &column, const QList<qint64> &ids,
                    int round)
{
    const QByteArray sql = QStringLiteral(R"(UPDATE "%1" SET "%2" = ? WHERE "ID" = ?)").arg(table, column).toUtf8();
    SqliteFile file(path);
    sqlite3 *db = file.db();
    // All updates share one IMMEDIATE transaction and one prepared statement, which is reset
    // between rows.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    for (int i = 0; i < ids.size(); ++i) {
        // The score runs from 40 to 99, and round shifts the values. For example, with round = 59,
        // i = 0 writes 99 and i = 1 writes 40.
        sqlite3_bind_double(st, 1, 40 + (i + round) % 60);
        sqlite3_bind_int64(st, 2, ids[i]);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void bareCreateExam(sqlite3 *db, const QString &table, const QStringList &registryRow)
{
    const QByteArray insert =
        QStringLiteral(R"(INSERT INTO "%1" ("年级组","班级名","班主任","考试名","任课教师","满分") VALUES (?,?,?,?,?,?))")
            .arg(school::registryTable(table))
            .toUtf8();
    const QByteArray alter =
        QStringLiteral(R"(ALTER TABLE "%1" ADD COLUMN "%2" REAL)").arg(table, registryRow.value(3)).toUtf8();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, insert.constData(), int(insert.size()), &st, nullptr);
    for (int i = 0; i < registryRow.size(); ++i) {
        const QByteArray value = registryRow[i].toUtf8();
        sqlite3_bind_text(st, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_exec(db, alter.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

int bareStatistics(sqlite3 *db, const QString &table, const QString &classCode, const QString &exam)
{
    const school::Statement members = school::classMembersQuery(table, classCode, {QStringLiteral("ID"), exam});
    // The class members query becomes a subquery, and only members with a score in the exam are
    // kept. Both statements reuse members.params, because they contain the same placeholders.
    const QString cls = QStringLiteral("(%1) AS m WHERE m.\"%2\" IS NOT NULL").arg(members.sql, exam);
    const school::Statement levels{
        QStringLiteral("SELECT count(*), sum(s >= 90), sum(s >= 85), sum(s >= 60), sum(s) FROM "
                       "(SELECT m.\"%1\" AS s FROM %2)")
            .arg(exam, cls),
        members.params};
    const school::Statement ranks{
        QStringLiteral("SELECT m.ID, rank() OVER (ORDER BY m.\"%1\" DESC) FROM %2").arg(exam, cls), members.params};
    bareSelect(db, levels);
    return bareSelect(db, ranks);
}

std::vector<std::vector<double>> bareDoubles(sqlite3 *db, const school::Statement &q)
{
    const QByteArray sql = q.sql.toUtf8();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    bindTexts(st, q.params);
    std::vector<std::vector<double>> rows;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Each row starts as `columns` zeros and is then filled.
        std::vector<double> &row = rows.emplace_back(std::size_t(columns));
        for (int i = 0; i < columns; ++i)
            row[i] = sqlite3_column_type(st, i) == SQLITE_NULL ? NAN : sqlite3_column_double(st, i);
    }
    sqlite3_finalize(st);
    return rows;
}

// Competition ranking, highest value first, where NaN gets rank 0. For example, {90, NaN, 95, 90}
// sorts to the indices 2, 0, 3 and gives {2, 0, 1, 2}. Because tied values get the rank of their
// equal predecessor, the unstable sort cannot change the result.
std::vector<int> bareRanks(const std::vector<double> &values)
{
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!std::isnan(values[i]))
            order.push_back(i);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values[a] > values[b]; });
    std::vector<int> ranks(values.size(), 0);
    for (std::size_t k = 0; k < order.size(); ++k)
        ranks[order[k]] = k > 0 && values[order[k]] == values[order[k - 1]] ? ranks[order[k - 1]] : int(k + 1);
    return ranks;
}

namespace {

// Per column, the values of every row.
std::vector<double> columnOf(const std::vector<std::vector<double>> &rows, std::size_t c)
{
    std::vector<double> out;
    out.reserve(rows.size());
    for (const auto &row : rows)
        out.push_back(row[c]);
    return out;
}

} // namespace

int bareTrend(sqlite3 *db, const QString &table, const QString &classCode, const QStringList &columns)
{
    const auto rows = bareDoubles(db, school::classMembersQuery(table, classCode, columns));
    // The exams: columns of the same name as the trend shows it, in column order.
    std::unordered_map<QString, std::size_t> examOf;
    std::vector<std::vector<int>> exams;
    for (int c = 0; c < columns.size(); ++c) {
        const auto [it, added] =
            examOf.try_emplace(school::DecodeExamName(columns[c], school::kTrendNames), exams.size());
        if (added)
            exams.emplace_back();
        exams[it->second].push_back(c);
    }
    for (const auto &exam : exams) {
        // A student with no score in any of the exam's columns keeps NaN and is left unranked.
        // Otherwise, missing scores simply add nothing.
        std::vector<double> totals(rows.size(), NAN);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (const int c : exam)
                if (!std::isnan(rows[r][c]))
                    totals[r] = (std::isnan(totals[r]) ? 0 : totals[r]) + rows[r][c];
        bareRanks(totals);
    }
    return int(exams.size());
}

int bareGradeExam(sqlite3 *db, const QString &table, const QString &cohort, const QStringList &exam)
{
    // The first selected value is characters 5 and 6 of 学籍号, read as the class number. For
    // example, "20230207" gives class 2.
    QStringList quoted{QStringLiteral("CAST(substr(\"学籍号\", 5, 2) AS INTEGER)")};
    for (const QString &column : exam)
        quoted << db::quoteIdentifier(column);
    const school::Statement q{QStringLiteral(R"(SELECT %1 FROM "%2" WHERE "学籍号" >= ? AND "学籍号" < ? ORDER BY "学籍号")")
                               .arg(quoted.join(QLatin1Char(',')), table),
                           {cohort, QString::number(cohort.toInt() + 1)}};
    const auto rows = bareDoubles(db, q);
    struct Figures {
        int participants = 0, passes = 0, excellent = 0;
        // high and low start at the infinities, so the first score a class gets sets both of them.
        double sum = 0, high = -INFINITY, low = INFINITY;
    };
    std::unordered_map<int, std::vector<Figures>> classes;   // class number -> per subject
    // Unlike in bareTrend, a missing score adds 0 here, so every student gets a total and a rank.
    std::vector<double> totals(rows.size(), 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        auto &figures = classes[int(rows[r][0])];
        figures.resize(exam.size());
        for (int s = 0; s < exam.size(); ++s) {
            const double v = rows[r][s + 1];
            if (std::isnan(v))
                continue;
            Figures &f = figures[s];
            ++f.participants;
            f.sum += v;
            f.high = std::max(f.high, v);
            f.low = std::min(f.low, v);
            f.passes += v >= 60;
            f.excellent += v >= 85;
            totals[r] += v;
        }
    }
    bareRanks(totals);
    std::unordered_map<int, std::vector<double>> classTotals;
    for (std::size_t r = 0; r < rows.size(); ++r)
        classTotals[int(rows[r][0])].push_back(totals[r]);
    // The totals are ranked once across the whole grade and then again within each class.
    for (const auto &[number, values] : classTotals)
        bareRanks(values);
    return int(rows.size());
}

int bareSubjectExams(sqlite3 *db, const QString &table, const QString &classCode, const QStringList &exams)
{
    const auto rows = bareDoubles(db, school::classMembersQuery(table, classCode, exams));
    // The stored full marks are read only when the query is valid for these exams.
    if (const school::Statement fullMarks = school::storedFullMarksQuery(table, exams); fullMarks.isValid())
        bareSelect(db, fullMarks);
    for (int c = 0; c < exams.size(); ++c) {
        const std::vector<double> values = columnOf(rows, std::size_t(c));
        double sum = 0;
        int n = 0;
        for (const double v : values)
            if (!std::isnan(v)) {
                sum += v;
                ++n;
            }
        // The volatile store keeps the average from being optimised away. A column with no scores
        // averages to 0.
        volatile double average = n ? sum / n : 0;
        (void)average;
        bareRanks(values);
    }
    return int(exams.size());
}

void bareOpen(const QString &path, const QString &table)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray sql = QStringLiteral(R"(SELECT * FROM "%1" LIMIT 0)").arg(table).toUtf8();
    sqlite3_stmt *st = nullptr;
    // Preparing SELECT * … LIMIT 0 makes SQLite read the schema and resolve the table's columns
    // without returning any rows.
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

bool bareFreshImport(sqlite3 *db, const QString &roster, const QString &table, const QString &classCode)
{
    QString error;
    auto book = ImportWorkbook::open(roster, &error);
    if (!book || !book->selectSheet(0))
        return false;
    std::vector<QList<QByteArray>> rows;
    for (int r = 2; r <= book->usedRows(); ++r) {
        // Each roster row r gets the 学籍号 classCode followed by r − 1 in two digits, so row 2
        // becomes classCode + "01". The row's cells follow, trimmed.
        QList<QByteArray> row{(classCode + QStringLiteral("%1").arg(r - 1, 2, 10, QLatin1Char('0'))).toUtf8()};
        for (int c = 1; c <= book->usedCols(); ++c)
            row << book->cell(r, c).trimmed().toUtf8();
        rows.push_back(row);
    }
    // The statement has 17 placeholders: 学籍号 plus the 16 roster headers. Each row binds as many
    // values as it holds.
    QStringList columns{QStringLiteral("\"学籍号\"")};
    QStringList marks{QStringLiteral("?")};
    for (const QString &h : rosterHeaders()) {
        columns << QLatin1Char('"') + h + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    const school::Statement inClass = school::classCondition(classCode);
    const QByteArray remove = QStringLiteral("DELETE FROM \"%1\" WHERE %2").arg(table, inClass.sql).toUtf8();
    const QByteArray insert = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                  .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                                  .toUtf8();
    // Deleting the class's old rows and inserting the new ones happen in one transaction.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *del = nullptr;
    sqlite3_prepare_v2(db, remove.constData(), int(remove.size()), &del, nullptr);
    bindTexts(del, inClass.params);
    sqlite3_step(del);
    sqlite3_finalize(del);
    sqlite3_stmt *ins = nullptr;
    sqlite3_prepare_v2(db, insert.constData(), int(insert.size()), &ins, nullptr);
    for (const auto &row : rows) {
        for (int i = 0; i < row.size(); ++i)
            sqlite3_bind_text(ins, i + 1, row[i].constData(), int(row[i].size()), SQLITE_TRANSIENT);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Once the workbook has opened, true is returned whatever the statements did.
    return true;
}

bool bareExport(const QString &path, const QList<QList<QByteArray>> &cells)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    // libxlsxwriter counts rows and columns from 0. Row 0 holds "title", and cells[r] goes to row
    // r + 1.
    worksheet_write_string(sheet, 0, 0, "title", nullptr);
    for (int r = 0; r < cells.size(); ++r)
        for (int c = 0; c < cells[r].size(); ++c)
            worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), cells[r][c].constData(), nullptr);
    // The file is written at workbook_close, so its result is the export's result.
    return workbook_close(book) == LXW_NO_ERROR;
}

} // namespace tessaly::bench
