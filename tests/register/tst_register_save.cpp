// Rows of the register, their rules and their save to the section table, without windows.
#include "fixtures/test_school.h"
#include "db/row_update.h"
#include "school/class_code.h"
#include "register/register_rows.h"
#include "register/register_save.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::reg;
using tessaly::test::TestSchool;

// Tests the register's rows, their editing rules and their save to the 初中 table, with no window
// involved. loadClass reads a class the way the grid does. School seeds a database with three
// students in class 200403, one in 200413 and a look-alike number. Each slot edits rows, calls
// SaveRegister, then compares counts, single fields or a dump of the whole table before and after.
// Every slot builds its own School, so no database state passes between slots. Q_DECLARE_METATYPE
// lets RowState travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(tessaly::reg::RowState)

namespace {

// kJunior is both the section passed to SaveRegister and the table name written literally into the
// raw SQL below, so the two must stay the same text.
const QString kJunior = QStringLiteral("初中");
// The class code is the first six characters of each member's 学籍号, followed by a two-digit seat;
// 20040302 is seat 02.
const QString kCode = QStringLiteral("200403");        // 初二年级组 三班 in the school year 2005/06
const QString kOtherCode = QStringLiteral("200413");   // 初二年级组 十三班
// The exam and evaluation columns hold data the register grid does not show; saves of register
// fields must leave them as they are.
const QString kExam = QStringLiteral("Z05S语文051015");
const QString kEvaluation = QStringLiteral("P05S操行");

// The rows of a class as the window fills them.
QList<RegisterRow> loadClass(TestSchool &school, const QString &code)
{
    // classMembersQuery returns the SQL and its bound parameters together; the rows come back in
    // the query's order, which is why tests find students with rowOf instead of fixed indexes.
    const school::Statement s = school::classMembersQuery(kJunior, code);
    QList<RegisterRow> rows;
    QSqlQuery q = school.db().query(s.sql, s.params);
    // n is pre-incremented into loadedRow, so the first record gets 编号 1, the second 2, and so on;
    // 编号 comes from this count, not from the record.
    int n = 0;
    while (q.next()) {
        QVector<QVariant> record;
        // Each record copies every column of the result, in query order, which is the layout
        // loadedRow reads by index.
        for (int i = 0; i < q.record().count(); ++i)
            record << q.value(i);
        rows << loadedRow(record, code, ++n);
    }
    return rows;
}

// Reads one field of one student by ID. The column name cannot be bound as a parameter, so it is
// spliced into the SQL through db::quoteIdentifier, while the ID is bound.
QVariant column(TestSchool &school, int id, const QString &name)
{
    return school.value(QStringLiteral("select %1 from \"初中\" where \"ID\"=?").arg(db::quoteIdentifier(name)), {id});
}

// 三班 with seats 01, 02, 04 (scores and evaluations on each), 十三班 with one student,
// and 20200304, whose number contains 200403 without beginning with it.
struct School {
    // Each int holds the ID that addStudent returned, so tests can check stored rows by ID even
    // after names or numbers change.
    TestSchool school;
    int zhang = 0, li = 0, wang = 0, other = 0, lookAlike = 0;
    School()
    {
        // The score columns are added before any student, so every row created below has them.
        school.addExamColumn(kJunior, kExam);
        school.addEvaluationColumn(kJunior, kEvaluation);
        zhang = school.addStudent(kJunior, QStringLiteral("20040301"), QStringLiteral("张三"),
                                  {{QStringLiteral("住宿"), true}, {QStringLiteral("民族"), QStringLiteral("汉")}});
        li = school.addStudent(kJunior, QStringLiteral("20040302"), QStringLiteral("李四"), {{QStringLiteral("住宿"), false}});
        wang = school.addStudent(kJunior, QStringLiteral("20040304"), QStringLiteral("王五"));
        other = school.addStudent(kJunior, QStringLiteral("20041301"), QStringLiteral("钱七"));
        // 20200304 contains 200403 from its third character onward. The tests expect this row
        // never to count as a member of 三班, so class membership must be matched by prefix, not by
        // substring.
        lookAlike = school.addStudent(kJunior, QStringLiteral("20200304"), QStringLiteral("冒名"));
        // Scores are derived from the ID, 80 + ID and 评语 + ID; student ID 1 gets 81 and 评语1. Tests
        // can therefore check after a save that a given student's values survived.
        for (int id : {zhang, li, wang, other, lookAlike}) {
            school.setScore(kJunior, id, kExam, 80 + id);
            school.setScore(kJunior, id, kEvaluation, QStringLiteral("评语%1").arg(id));
        }
    }
};

// A new student's row with a name typed in.
RegisterRow namedNewRow(const QString &number)
{
    // A new row starts with an empty 姓名, and the save refuses rows without a name, so tests that
    // only need an insert use this helper.
    RegisterRow row = reg::newStudentRow(number);
    row.field(kColName) = QStringLiteral("新生");
    return row;
}

// Returns -1 when no row has that name; callers index the list with the result directly, so they
// only pass names the loaded class contains.
int rowOf(const QList<RegisterRow> &rows, const QString &name)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].name() == name)
            return i;
    }
    return -1;
}

} // namespace

// QtTest runs the private slots in declaration order; each slot ending in _data fills the table
// that its namesake reads with QFETCH, once per newRow.
class TestRegisterSave : public QObject {
    Q_OBJECT
private slots:
    void loadedRowShowsTheRecord();
    void newStudentRow();
    void addAndDeleteFollowTheFreeSeats();
    void editMarksTheRow_data();
    void editMarksTheRow();
    void oneRowPerState_data();
    void oneRowPerState();
    void landsExactlyTheIntendedRows();
    void savingTheReloadedClassChangesNothing();
    void boardingStored_data();
    void boardingStored();
    void lockedDatabaseWritesNothing();
    void twoComputersEditOneStudent_data();
    void twoComputersEditOneStudent();
    void failureHalfWayRollsEverythingBack();
    void newNumberOutsideTheClassIsRefused();
    void takenNumberIsRefused_data();
    void takenNumberIsRefused();
    void wholeClassReplacedInOneSave();
    void rowsOfAnotherClassAreLeftAlone();
    void noClassNoSave();
    void rowWithoutNameRefusesTheSave_data();
    void rowWithoutNameRefusesTheSave();
};

void TestRegisterSave::loadedRowShowsTheRecord()
{
    // The record has kRegisterColumnCount values but the row shows kRegisterGridCols cells; index
    // 0 holds the ID, which goes to loaded.id and not into any cell.
    QVector<QVariant> record(school::kRegisterColumnCount);
    record[0] = 17;
    record[1] = QStringLiteral("20040305");
    record[2] = QStringLiteral("张三");
    record[3] = QStringLiteral("女");
    // A stored boarding value of 1 shows as 是; a null shows as 否, as the second half checks.
    record[9] = 1;
    // A null phone shows as an empty cell, not as text.
    record[10] = QVariant();   // null: an empty cell
    record[17] = QStringLiteral("备注");
    // The third argument, 4, becomes 编号, whatever the record holds.
    const RegisterRow loaded = loadedRow(record, QStringLiteral("200403"), 4);
    const QStringList row = loaded.cells();
    QCOMPARE(row.size(), int(kRegisterGridCols));
    QCOMPARE(row[kColNumber], QStringLiteral("4"));
    QCOMPARE(row[kColStudentNumber], QStringLiteral("20040305"));
    QCOMPARE(row[kColName], QStringLiteral("张三"));
    QCOMPARE(row[kColSex], QStringLiteral("女"));
    QCOMPARE(row[kColBoarding], QStringLiteral("是"));
    QCOMPARE(row[kColPhone], QString());
    QCOMPARE(row[kColRemarks], QStringLiteral("备注"));
    QCOMPARE(loaded.id, std::optional<qint64>(17));
    QCOMPARE(loaded.state, RowState::Unchanged);

    record[1] = QVariant();   // no number: no shown ID
    record[9] = QVariant();   // no boarding value: 否
    const QStringList bare = loadedRow(record, QStringLiteral("200403"), 1).cells();
    QCOMPARE(bare[kColStudentNumber], QString());
    QCOMPARE(bare[kColBoarding], QStringLiteral("否"));
}

void TestRegisterSave::newStudentRow()
{
    // 编号 is taken from the seat digits without the leading zero, so 20040306 shows "6". A new row
    // defaults to 男 and 是, has no ID and is in state New.
    const RegisterRow added = reg::newStudentRow(QStringLiteral("20040306"));
    const QStringList row = added.cells();
    QCOMPARE(row[kColNumber], QStringLiteral("6"));
    QCOMPARE(row[kColStudentNumber], QStringLiteral("20040306"));
    QCOMPARE(row[kColSex], QStringLiteral("男"));
    QCOMPARE(row[kColBoarding], QStringLiteral("是"));
    QCOMPARE(row[kColName], QString());
    QVERIFY(!added.id);
    QCOMPARE(added.state, RowState::New);
}

void TestRegisterSave::addAndDeleteFollowTheFreeSeats()
{
    School s;
    QList<RegisterRow> rows = loadClass(s.school, kCode);   // seats 01, 02, 04
    QCOMPARE(takenNumbers(rows), QStringList({"20040301", "20040302", "20040304"}));
    // addStudent takes the lowest free seat. With 01, 02 and 04 taken it appends a row for
    // 20040303, equal to a fresh newStudentRow for that number.
    QVERIFY(addStudent(rows, kCode));
    QCOMPARE(rows.last(), reg::newStudentRow(QStringLiteral("20040303")));

    // Deleting 02 frees its number at once; the row stays, marked, and is deleted once only.
    QVERIFY(deleteStudent(rows, 1));
    QCOMPARE(rows[1].state, RowState::Deleted);
    // Deleting an already deleted row fails, and so does any index outside 0 to size-1; none of
    // these calls changes the list.
    QVERIFY(!deleteStudent(rows, 1));
    QVERIFY(!deleteStudent(rows, -1));
    QVERIFY(!deleteStudent(rows, int(rows.size())));
    // The deleted row stays in the list, but its number no longer counts as taken, so the next add
    // reuses 02 and the list grows to five rows.
    QCOMPARE(takenNumbers(rows), QStringList({"20040301", "20040304", "20040303"}));
    QVERIFY(addStudent(rows, kCode));
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows.last().studentNumber(), QStringLiteral("20040302"));

    // A new row deleted before any save has nothing to write; a stored one has.
    QVERIFY(deleteStudent(rows, 4));
    // Index 4 is the row just added. Having no ID, it has nothing in the table to delete, while
    // rows[1] is stored and must be removed by the save.
    QVERIFY(!needsWrite(rows[4]));
    QVERIFY(needsWrite(rows[1]));

    // A row without 学籍号 takes no number; a class with seats 01 … 99 takes no student.
    rows[0].field(kColStudentNumber).clear();
    // A row whose 学籍号 is cleared drops out of takenNumbers, just as a deleted row does.
    QCOMPARE(takenNumbers(rows), QStringList({"20040304", "20040303"}));
    QList<RegisterRow> full;
    // Seats are built as the class code plus two zero-padded digits, so seat 7 gives 20040307.
    // With all 99 taken, addStudent returns false and appends nothing.
    for (int seat = 1; seat <= 99; ++seat)
        full << reg::newStudentRow(kCode + QStringLiteral("%1").arg(seat, 2, 10, QLatin1Char('0')));
    QVERIFY(!addStudent(full, kCode));
    QCOMPARE(full.size(), 99);
}

void TestRegisterSave::editMarksTheRow_data()
{
    QTest::addColumn<RowState>("before");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("written");
    QTest::addColumn<RowState>("after");
    // The cases show the editing rules. An unchanged row becomes Changed only when the text really
    // differs. New and Changed rows keep their state. The 学籍号 column refuses edits. A column index
    // equal to kRegisterGridCols lies past the last cell and is refused.
    QTest::newRow("unchanged row, new text") << RowState::Unchanged << int(kColName) << QStringLiteral("李四改") << true
                                             << RowState::Changed;
    QTest::newRow("unchanged row, same text") << RowState::Unchanged << int(kColName) << QStringLiteral("李四") << false
                                              << RowState::Unchanged;
    QTest::newRow("changed row stays changed") << RowState::Changed << int(kColRemarks) << QStringLiteral("备注") << true
                                               << RowState::Changed;
    QTest::newRow("new row stays new") << RowState::New << int(kColPhone) << QStringLiteral("1234") << true
                                       << RowState::New;
    QTest::newRow("学籍号 is not edited") << RowState::Unchanged << int(kColStudentNumber) << QStringLiteral("20040309")
                                       << false << RowState::Unchanged;
    QTest::newRow("no column past 备注") << RowState::Unchanged << int(kRegisterGridCols) << QStringLiteral("1") << false
                                      << RowState::Unchanged;
}

void TestRegisterSave::editMarksTheRow()
{
    QFETCH(RowState, before);
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(bool, written);
    QFETCH(RowState, after);
    QVector<QVariant> record(school::kRegisterColumnCount);
    record[0] = 5;
    record[1] = QStringLiteral("20040302");
    record[2] = QStringLiteral("李四");
    // The row is loaded as stored student 5 and then forced into the case's starting state.
    RegisterRow row = loadedRow(record, kCode, 2);
    row.state = before;
    // A copy is kept to prove that a refused edit leaves every field untouched, not only the
    // edited one.
    const RegisterRow original = row;
    QCOMPARE(editField(row, col, text), written);
    QCOMPARE(row.state, after);
    if (written)
        QCOMPARE(row.field(col), text);
    else
        QCOMPARE(row.fields, original.fields);
}

void TestRegisterSave::oneRowPerState_data()
{
    QTest::addColumn<RowState>("state");
    // When stored is false, the test turns 李四's row into an unsaved row with no ID on the free
    // seat 20040303.
    QTest::addColumn<bool>("stored");   // the row has an ID
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("updated");
    QTest::addColumn<int>("deleted");
    // Five rows exist before the save: the three of 三班, the 十三班 student and the look-alike. That
    // is why the total afterwards is 5 + inserted - deleted.
    QTest::addColumn<int>("students");  // rows of 三班 afterwards (three before)
    QTest::addColumn<QString>("name");  // 姓名 of the grid row afterwards in the table ("" when gone)

    QTest::newRow("unchanged") << RowState::Unchanged << true << 0 << 0 << 0 << 3 << QStringLiteral("李四");
    QTest::newRow("changed") << RowState::Changed << true << 0 << 1 << 0 << 3 << QStringLiteral("李四改");
    QTest::newRow("deleted") << RowState::Deleted << true << 0 << 0 << 1 << 2 << QString();
    QTest::newRow("new") << RowState::New << false << 1 << 0 << 0 << 4 << QStringLiteral("李四改");
    // A deleted row without an ID writes nothing, so no row with 20040303 exists and the expected
    // name is empty.
    QTest::newRow("new, then deleted") << RowState::Deleted << false << 0 << 0 << 0 << 3 << QString();
}

void TestRegisterSave::oneRowPerState()
{
    QFETCH(RowState, state);
    QFETCH(bool, stored);
    QFETCH(int, inserted);
    QFETCH(int, updated);
    QFETCH(int, deleted);
    QFETCH(int, students);
    QFETCH(QString, name);
    School s;
    QList<RegisterRow> rows = loadClass(s.school, kCode);
    QCOMPARE(rows.size(), 3);
    RegisterRow &row = rows[rowOf(rows, QStringLiteral("李四"))];
    row.field(kColName) = QStringLiteral("李四改");
    row.state = state;
    if (!stored) {
        row.id.reset();
        row.field(kColStudentNumber) = QStringLiteral("20040303");
    }

    const RegisterSaveOutcome out = SaveRegister(s.school.db(), kJunior, kCode, rows);
    QVERIFY2(out.ok, qPrintable(out.error.text));
    QCOMPARE(out.inserted, inserted);
    QCOMPARE(out.updated, updated);
    QCOMPARE(out.deleted, deleted);
    QVERIFY(out.vanished.isEmpty());
    const QString number = stored ? QStringLiteral("20040302") : QStringLiteral("20040303");
    // Membership is counted by the first six characters of 学籍号, so the look-alike 20200304 is not
    // counted.
    QCOMPARE(s.school.count(QStringLiteral("select count(*) from \"初中\" where substr(\"学籍号\",1,6)=?"), {kCode}),
             students);
    const QVariant stored_name = s.school.value(QStringLiteral("select \"姓名\" from \"初中\" where \"学籍号\"=?"), {number});
    // A null result means no row holds that number; it is compared as an empty name.
    QCOMPARE(stored_name.isNull() ? QString() : stored_name.toString(), name);
    QCOMPARE(s.school.count(QStringLiteral("select count(*) from \"初中\"")), 5 + inserted - deleted);
}

void TestRegisterSave::landsExactlyTheIntendedRows()
{
    School s;
    const QStringList before = s.school.dump(kJunior);
    QList<RegisterRow> rows = loadClass(s.school, kCode);

    // 张三's 民族 and 联系电话 changed; 李四 deleted; a new student takes the freed seat 02.
    RegisterRow &zhang = rows[rowOf(rows, QStringLiteral("张三"))];
    // Field index 4 is the cell saved to 民族, as the check further down reads back.
    zhang.field(4) = QStringLiteral("回");
    zhang.field(kColPhone) = QStringLiteral("0571-1234");
    zhang.state = RowState::Changed;
    rows[rowOf(rows, QStringLiteral("李四"))].state = RowState::Deleted;
    // The new row reuses seat 02 although 李四 still holds it in the table when the save starts; the
    // test expects the combined save to succeed.
    RegisterRow added = reg::newStudentRow(QStringLiteral("20040302"));
    added.field(kColName) = QStringLiteral("新生");
    added.field(kColBirthDate) = QStringLiteral("1992-03-04");
    rows << added;

    const RegisterSaveOutcome out = SaveRegister(s.school.db(), kJunior, kCode, rows);
    QVERIFY2(out.ok, qPrintable(out.error.text));
    QCOMPARE(out.inserted, 1);
    QCOMPARE(out.updated, 1);
    QCOMPARE(out.deleted, 1);

    // 张三: the two cells changed, 学籍号, score and evaluation kept.
    QCOMPARE(column(s.school, s.zhang, QStringLiteral("民族")).toString(), QStringLiteral("回"));
    QCOMPARE(column(s.school, s.zhang, QStringLiteral("联系电话")).toString(), QStringLiteral("0571-1234"));
    QCOMPARE(column(s.school, s.zhang, QStringLiteral("学籍号")).toString(), QStringLiteral("20040301"));
    // 住宿 stays 1 because the loaded cell 是 is written back unchanged with the other fields of the
    // updated row.
    QCOMPARE(column(s.school, s.zhang, QStringLiteral("住宿")).toInt(), 1);
    QCOMPARE(column(s.school, s.zhang, kExam).toDouble(), 80.0 + s.zhang);
    QCOMPARE(column(s.school, s.zhang, kEvaluation).toString(), QStringLiteral("评语%1").arg(s.zhang));
    // 李四 is gone, with his score.
    QCOMPARE(s.school.count(QStringLiteral("select count(*) from \"初中\" where \"ID\"=?"), {s.li}), 0);
    // The new student holds seat 02, 性别 男, 住宿 1, the typed texts.
    QCOMPARE(s.school.count(QStringLiteral("select count(*) from \"初中\" where \"学籍号\"='20040302' and \"姓名\"='新生' "
                                           "and \"性别\"='男' and \"住宿\"=1 and \"出生日期\"='1992-03-04'")),
             1);
    // Nothing else changed: every other stored row is as it was.
    QStringList after = s.school.dump(kJunior);
    // Dump lines begin with the ID and a '|'. Only the lines of 张三 and 李四 are expected to differ.
    // Every other line must reappear unchanged, and the equal sizes show that one deletion and one
    // insert balance out.
    QStringList untouched = before;
    for (const QString &line : before) {
        if (line.startsWith(QString::number(s.zhang) + QLatin1Char('|'))
            || line.startsWith(QString::number(s.li) + QLatin1Char('|')))
            untouched.removeOne(line);
    }
    for (const QString &line : untouched)
        QVERIFY2(after.contains(line), qPrintable(line));
    QCOMPARE(after.size(), before.size());
}

void TestRegisterSave::savingTheReloadedClassChangesNothing()
{
    School s;
    QList<RegisterRow> rows = loadClass(s.school, kCode);
    rows[0].field(kColName) = QStringLiteral("改名");
    rows[0].state = RowState::Changed;
    // Seat 03 is free, so this insert succeeds alongside the rename.
    RegisterRow added = reg::newStudentRow(QStringLiteral("20040303"));
    added.field(kColName) = QStringLiteral("新生");
    rows << added;
    QVERIFY(SaveRegister(s.school.db(), kJunior, kCode, rows).ok);
    const QStringList saved = s.school.dump(kJunior);

    const QList<RegisterRow> reloaded = loadClass(s.school, kCode);
    // Four rows: the three original students plus the new one.
    QCOMPARE(reloaded.size(), 4);
    // Rows freshly loaded after a save are all Unchanged. A second save then writes nothing, and
    // the identical dump shows that loaded values and saved values use the same form, 是 being
    // stored as 1.
    QVERIFY(!hasRegisterChanges(reloaded));
    const RegisterSaveOutcome again = SaveRegister(s.school.db(), kJunior, kCode, reloaded);
    QVERIFY(again.ok);
    QCOMPARE(again.inserted + again.updated + again.deleted, 0);
    QCOMPARE(s.school.dump(kJunior), saved);
}

void TestRegisterSave::boardingStored_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("stored");
    // Only the exact text 是 stores 1. Empty text, other words and even the digit 1 store 0, both
    // when updating 李四 and when inserting a new row.
    QTest::newRow("是") << QStringLiteral("是") << 1;
    QTest::newRow("否") << QStringLiteral("否") << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("other text") << QStringLiteral("走读") << 0;
    QTest::newRow("a digit") << QStringLiteral("1") << 0;
}

void TestRegisterSave::boardingStored()
{
    QFETCH(QString, shown);
    QFETCH(int, stored);
    School s;
    QList<RegisterRow> rows = loadClass(s.school, kCode);
    RegisterRow &li = rows[rowOf(rows, QStringLiteral("李四"))];   // stored 0
    li.field(kColBoarding) = shown;
    li.state = RowState::Changed;
    RegisterRow added = reg::newStudentRow(QStringLiteral("20040303"));
    added.field(kColName) = QStringLiteral("新生");
    added.field(kColBoarding) = shown;
    rows << added;
    QVERIFY(SaveRegister(s.school.db(), kJunior, kCode, rows).ok);
    QCOMPARE(column(s.school, s.li, QStringLiteral("住宿")).toInt(), stored);
    QCOMPARE(s.school.value(QStringLiteral("select \"住宿\" from \"初中\" where \"学籍号\"='20040303'")).toInt(), stored);
}

void TestRegisterSave::lockedDatabaseWritesNothing()
{
    School s;
    const QStringList before = s.school.dump(kJunior);
    QList<RegisterRow> rows = loadClass(s.school, kCode);
    rows[0].field(kColName) = QStringLiteral("改名");
    rows[0].state = RowState::Changed;
    rows[1].state = RowState::Deleted;
    rows << namedNewRow(QStringLiteral("20040303"));

    // Another user holds the write lock.
    db::Connection other(s.school.dbPath());
    // BEGIN IMMEDIATE takes SQLite's write lock on the other connection and holds it until the
    // ROLLBACK below.
    QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
    db::Connection mine(s.school.dbPath());
    // A short busy timeout makes the save give up quickly with kErrLocked instead of waiting for
    // the lock.
    QVERIFY(mine.setBusyTimeout(50));
    const RegisterSaveOutcome out = SaveRegister(mine, kJunior, kCode, rows);
    QVERIFY(!out.ok);
    QCOMPARE(out.error.number, db::kErrLocked);
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    // The identical dump shows that none of the rename, deletion or insert was written while the
    // lock was held.
    QCOMPARE(s.school.dump(kJunior), before);

    // Once the lock is gone the same rows save.
    QVERIFY(SaveRegister(mine, kJunior, kCode, rows).ok);
    QCOMPARE(column(s.school, s.zhang, QStringLiteral("姓名")).toString(), QStringLiteral("改名"));
}

void TestRegisterSave::twoComputersEditOneStudent_data()
{
    QTest::addColumn<int>("otherCol");   // the field the other computer saved first
    QTest::addColumn<QString>("otherText");
    QTest::addColumn<int>("myCol");      // the field this computer then saves
    QTest::addColumn<QString>("myText");
    QTest::addColumn<bool>("saved");
    // The save is refused only when both computers changed the same field of the same student. The
    // last case sets the same value, 否, on both sides and is still refused, so the conflict is
    // judged per field, not per value.
    QTest::newRow("different fields: both kept") << int(kColPhone) << QStringLiteral("111") << int(kColRemarks)
                                                 << QStringLiteral("我的备注") << true;
    // 张三 was loaded with 住宿 true, shown as 是, so setting 否 counts as an edit.
    QTest::newRow("boarding changed there, name here") << int(kColBoarding) << QStringLiteral("否") << int(kColName)
                                                       << QStringLiteral("张叁") << true;
    QTest::newRow("same field: the second refused") << int(kColPhone) << QStringLiteral("111") << int(kColPhone)
                                                    << QStringLiteral("222") << false;
    QTest::newRow("same field, boarding") << int(kColBoarding) << QStringLiteral("否") << int(kColBoarding)
                                          << QStringLiteral("否") << false;
}

// Both computers load the class; the other saves a change of 张三 first.
void TestRegisterSave::twoComputersEditOneStudent()
{
    QFETCH(int, otherCol);
    QFETCH(QString, otherText);
    QFETCH(int, myCol);
    QFETCH(QString, myText);
    QFETCH(bool, saved);
    School s;
    QList<RegisterRow> other = loadClass(s.school, kCode);
    QList<RegisterRow> mine = loadClass(s.school, kCode);
    // Both lists come from the same query on the same data, so one index finds a student in either
    // list.
    const int zhang = rowOf(mine, QStringLiteral("张三"));
    const int li = rowOf(mine, QStringLiteral("李四"));
    QVERIFY(editField(other[zhang], otherCol, otherText));
    // Both saves go through this second connection, while loading and dumping use the school's own
    // connection.
    db::Connection c(s.school.dbPath());
    QVERIFY(SaveRegister(c, kJunior, kCode, other).ok);
    const QStringList afterOther = s.school.dump(kJunior);

    QVERIFY(editField(mine[zhang], myCol, myText));
    // 李四 is changed as well. In a refused save this shows that one conflicting row stops every
    // row, and that the message names only the conflicting student.
    QVERIFY(editField(mine[li], kColRemarks, QStringLiteral("李四的备注")));
    const RegisterSaveOutcome out = SaveRegister(c, kJunior, kCode, mine);
    QCOMPARE(out.ok, saved);
    if (!saved) {
        QCOMPARE(out.error.number, db::kErrRowChanged);
        QVERIFY2(out.error.text.contains(QStringLiteral("张三")), qPrintable(out.error.text));
        QVERIFY(!out.error.text.contains(QStringLiteral("李四")));
        QCOMPARE(s.school.dump(kJunior), afterOther);   // nothing of this save written
        return;
    }
    // Reloading keeps 张三 at the same index, since no row was added or removed.
    const RegisterRow stored = loadClass(s.school, kCode)[zhang];
    QCOMPARE(stored.field(otherCol), otherText);   // the other computer's change kept
    QCOMPARE(stored.field(myCol), myText);
    // 民族, which neither computer edited, still holds 汉, so an update writes only what it changed.
    QCOMPARE(column(s.school, s.zhang, QStringLiteral("民族")).toString(), QStringLiteral("汉"));
    QCOMPARE(column(s.school, s.li, QStringLiteral("备注")).toString(), QStringLiteral("李四的备注"));
}

void TestRegisterSave::failureHalfWayRollsEverythingBack()
{
    // The deletion and the update run first; then a new number that another student
    // holds (stored meanwhile, say from another computer) fails the save: all of it.
    School s;
    QList<RegisterRow> rows = loadClass(s.school, kCode);
    RegisterRow &zhang = rows[rowOf(rows, QStringLiteral("张三"))];
    zhang.field(kColName) = QStringLiteral("改名");
    zhang.state = RowState::Changed;
    rows[rowOf(rows, QStringLiteral("王五"))].state = RowState::Deleted;
    rows << namedNewRow(QStringLiteral("20040303"));
    // The student is added after the class was loaded, so the grid still sees seat 03 as free.
    s.school.addStudent(kJunior, QStringLiteral("20040303"), QStringLiteral("别的电脑"));
    const QStringList before = s.school.dump(kJunior);

    const RegisterSaveOutcome out = SaveRegister(s.school.db(), kJunior, kCode, rows);
    QVERIFY(!out.ok);
    QVERIFY2(out.error.text.contains(QStringLiteral("20040303")), qPrintable(out.error.text));
    // The unchanged dump shows that the deletion of 王五 and the rename of 张三 were undone along with
    // the failed insert.
    QCOMPARE(s.school.dump(kJunior), before);
}

void TestRegisterSave::newNumberOutsideTheClassIsRefused()
{
    School s;
    const QStringList before = s.school.dump(kJunior);
    // Each number breaks a rule. 20041303 belongs to another class. 200403100 has nine characters
    // and 2004030 has seven. 20040300 has seat 00. 200403ab has a seat that is not digits. The
    // class is reloaded for each number, and every dump must match the first.
    for (const QString &number : {QStringLiteral("20041303"), QStringLiteral("200403100"), QStringLiteral("2004030"),
                                  QStringLiteral("20040300"), QStringLiteral("200403ab")}) {
        QList<RegisterRow> rows = loadClass(s.school, kCode);
        rows << namedNewRow(number);
        const RegisterSaveOutcome out = SaveRegister(s.school.db(), kJunior, kCode, rows);
        QVERIFY2(!out.ok, qPrintable(number));
        QCOMPARE(s.school.dump(kJunior), before);
    }
}

void TestRegisterSave::takenNumberIsRefused_data()
{
    QTest::addColumn<bool>("takenElsewhere");   // stored by another computer after the class was read
    QTest::addColumn<int>("newRows");           // new rows with the number in this save
    // A number can be taken in two ways: stored elsewhere after loading, or used by two new rows
    // of the same save.
    QTest::newRow("taken meanwhile") << true << 1;
    QTest::newRow("twice in one save") << false << 2;
}

// A new row whose number is stored by the time of the save, by another computer or
// by an earlier row of the same save, refuses the whole save.
void TestRegisterSave::takenNumberIsRefused()
{
    QFETCH(bool, takenElsewhere);
    QFETCH(int, newRows);
    School s;
    QList<RegisterRow> rows = loadClass(s.school, kCode);
    if (takenElsewhere)
        s.school.addStudent(kJunior, QStringLiteral("20040303"), QStringLiteral("别处"));
    // The snapshot is taken after the outside insert, so an equal dump shows that the refused save
    // wrote nothing.
    const QStringList before = s.school.dump(kJunior);
    for (int i = 0; i < newRows; ++i)
        rows << namedNewRow(QStringLiteral("20040303"));
    const RegisterSaveOutcome out = SaveRegister(s.school.db(), kJunior, kCode, rows);
    QVERIFY(!out.ok);
    QVERIFY2(out.error.text.startsWith(QStringLiteral("学籍号20040303已经有学生使用")), qPrintable(out.error.text));
    QCOMPARE(s.school.dump(kJunior), before);
}

// Every stored row of the class deleted and new ones on the freed numbers, as a
// fresh import saves: only the class's rows go, the new ones take their seats.
void TestRegisterSave::wholeClassReplacedInOneSave()
{
    School s;
    QList<RegisterRow> rows = loadClass(s.school, kCode);
    for (RegisterRow &row : rows)
        row.state = RowState::Deleted;
    rows << namedNewRow(QStringLiteral("20040301")) << namedNewRow(QStringLiteral("20040302"));
    const RegisterSaveOutcome out = SaveRegister(s.school.db(), kJunior, kCode, rows);
    QVERIFY2(out.ok, qPrintable(out.error.text));
    // Three deletions and two inserts: seat 04 is freed but not reused.
    QCOMPARE(out.deleted, 3);
    QCOMPARE(out.inserted, 2);
    QCOMPARE(s.school.count(QStringLiteral("select count(*) from \"初中\" where \"ID\" in (?,?,?)"),
                            {s.zhang, s.li, s.wang}),
             0);
    // Neither the 十三班 student nor the look-alike is deleted, even though every row of the class
    // was marked Deleted.
    QCOMPARE(s.school.count(QStringLiteral("select count(*) from \"初中\" where \"ID\" in (?,?)"),
                            {s.other, s.lookAlike}),
             2);
    QCOMPARE(s.school.count(QStringLiteral("select count(*) from \"初中\" where \"学籍号\" in ('20040301','20040302') "
                                           "and \"姓名\"='新生'")),
             2);
}

void TestRegisterSave::rowsOfAnotherClassAreLeftAlone()
{
    // Rows that left the class since the grid was filled (moved to 十三班, or deleted)
    // are neither updated nor deleted; the changed ones are reported.
    School s;
    QList<RegisterRow> rows = loadClass(s.school, kCode);
    // These changes happen behind the grid after loading: 张三 and 李四 move to 十三班 and 王五 is removed.
    QVERIFY(s.school.db().exec(QStringLiteral("update \"初中\" set \"学籍号\"='20041302' where \"ID\"=?"), {s.zhang}));
    QVERIFY(s.school.db().exec(QStringLiteral("update \"初中\" set \"学籍号\"='20041303' where \"ID\"=?"), {s.li}));
    QVERIFY(s.school.db().exec(QStringLiteral("delete from \"初中\" where \"ID\"=?"), {s.wang}));
    const QStringList before = s.school.dump(kJunior);
    RegisterRow &zhang = rows[rowOf(rows, QStringLiteral("张三"))];
    zhang.field(kColName) = QStringLiteral("改名");
    zhang.state = RowState::Changed;
    rows[rowOf(rows, QStringLiteral("李四"))].state = RowState::Deleted;
    // 王五 is marked Changed without any edit, and his stored row no longer exists.
    rows[rowOf(rows, QStringLiteral("王五"))].state = RowState::Changed;

    const RegisterSaveOutcome out = SaveRegister(s.school.db(), kJunior, kCode, rows);
    // The save still succeeds, but with no writes at all.
    QVERIFY(out.ok);
    QCOMPARE(out.updated, 0);
    QCOMPARE(out.deleted, 0);
    // vanished lists the rows meant for update that no longer belong to the class, in grid order,
    // carrying the grid's own values such as the new name 改名. 李四's skipped deletion is not
    // reported.
    QCOMPARE(out.vanished.size(), 2);
    QCOMPARE(out.vanished[0].name(), QStringLiteral("改名"));
    QCOMPARE(out.vanished[1].name(), QStringLiteral("王五"));
    QCOMPARE(s.school.dump(kJunior), before);
}

void TestRegisterSave::noClassNoSave()
{
    School s;
    const QStringList before = s.school.dump(kJunior);
    QList<RegisterRow> rows = {namedNewRow(QStringLiteral("20040303"))};
    // An empty class code is refused, and so is a section name other than the one the table was
    // seeded under; neither call writes anything.
    QVERIFY(!SaveRegister(s.school.db(), kJunior, QString(), rows).ok);
    QVERIFY(!SaveRegister(s.school.db(), QStringLiteral("教导处"), kCode, rows).ok);
    QCOMPARE(s.school.dump(kJunior), before);
}

void TestRegisterSave::rowWithoutNameRefusesTheSave_data()
{
    QTest::addColumn<QString>("cleared");      // loaded student whose 姓名 is emptied ("" for none)
    QTest::addColumn<RowState>("clearedState");
    QTest::addColumn<bool>("noNumber");        // and whose 学籍号 is empty too
    QTest::addColumn<QString>("added");        // 姓名 of a new student 20040303 (null for none)
    QTest::addColumn<bool>("addedDeleted");
    QTest::addColumn<QString>("message");      // the refusal; empty when the save goes through

    // none is a null QString, while QStringLiteral("") is empty but not null. The test therefore
    // adds a nameless new student for "" and no new student at all for none.
    const QString none;
    const auto refusal = [](const QString &number) {
        return QStringLiteral("学号为%1的学生没有填写姓名，请填写后再保存。").arg(number);
    };
    QTest::newRow("new student without a name") << none << RowState::Changed << false << QStringLiteral("") << false
                                                << refusal(QStringLiteral("20040303"));
    // A name of a normal space and an ideographic space counts as missing.
    QTest::newRow("a name of blanks only") << none << RowState::Changed << false << QStringLiteral(" 　") << false
                                           << refusal(QStringLiteral("20040303"));
    QTest::newRow("name cleared") << QStringLiteral("李四") << RowState::Changed << false << none << false
                                  << refusal(QStringLiteral("20040302"));
    // Both 李四 and the new row have no name; the message names 李四, the earlier row in the list.
    QTest::newRow("the first in row order") << QStringLiteral("李四") << RowState::Changed << false
                                            << QStringLiteral("") << false << refusal(QStringLiteral("20040302"));
    // With 学籍号 cleared as well, the message names the row by its 编号, 3 for 王五.
    QTest::newRow("without 学籍号: named by 编号") << QStringLiteral("王五") << RowState::Changed << true << none << false
                                               << QStringLiteral("编号为3的学生没有填写姓名，请填写后再保存。");
    // A new row that was deleted is never written, so its missing name does not stop the save.
    QTest::newRow("deleted new student") << none << RowState::Changed << false << QStringLiteral("") << true
                                         << QString();
    // 王五 loses his name but stays Unchanged, so he is not written and not checked, and the named
    // new student is inserted.
    QTest::newRow("a row the save does not write") << QStringLiteral("王五") << RowState::Unchanged << false
                                                   << QStringLiteral("新生") << false << QString();
}

void TestRegisterSave::rowWithoutNameRefusesTheSave()
{
    QFETCH(QString, cleared);
    QFETCH(RowState, clearedState);
    QFETCH(bool, noNumber);
    QFETCH(QString, added);
    QFETCH(bool, addedDeleted);
    QFETCH(QString, message);
    School s;
    QList<RegisterRow> rows = loadClass(s.school, kCode);
    // 张三 is always changed, so there is at least one write that a refusal must also hold back.
    rows[rowOf(rows, QStringLiteral("张三"))].field(kColPhone) = QStringLiteral("1234");
    rows[rowOf(rows, QStringLiteral("张三"))].state = RowState::Changed;
    if (!cleared.isEmpty()) {
        RegisterRow &row = rows[rowOf(rows, cleared)];
        row.field(kColName).clear();
        row.state = clearedState;
        if (noNumber)
            row.field(kColStudentNumber).clear();
    }
    if (!added.isNull()) {
        RegisterRow row = reg::newStudentRow(QStringLiteral("20040303"));
        row.field(kColName) = added;
        if (addedDeleted)
            row.state = RowState::Deleted;
        rows << row;
    }
    // missingNameMessage gives the same text that SaveRegister returns, and an empty string when
    // every row to be written has a name.
    QCOMPARE(missingNameMessage(rows), message);
    const QStringList before = s.school.dump(kJunior);

    const RegisterSaveOutcome out = SaveRegister(s.school.db(), kJunior, kCode, rows);
    if (!message.isEmpty()) {
        QVERIFY(!out.ok);
        QCOMPARE(out.error.text, message);
        QCOMPARE(s.school.dump(kJunior), before);   // not even the other changes
        return;
    }
    QVERIFY2(out.ok, qPrintable(out.error.text));
    QCOMPARE(out.updated, 1);
    // One insert happens only when the added row carried the name 新生; the deleted nameless row of
    // another case inserts nothing.
    QCOMPARE(out.inserted, added == QStringLiteral("新生") ? 1 : 0);
}

// Runs the slots without a GUI application. The moc include is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestRegisterSave)
#include "tst_register_save.moc"
