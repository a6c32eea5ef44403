// Saving teaching assignments: rows that stay keep their id and password,
// new ones are inserted, unticked ones deleted, all in one transaction.
#include "fixtures/test_school.h"
#include "organisation/teaching_save.h"
#include "db/row_update.h"

#include <QSqlQuery>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::organisation;
using tessaly::test::TestSchool;

namespace {

// Grade group that most rows use. row() defaults to it, and the checks below expect it wherever a
// grade is not passed.
const QString kGrade = QStringLiteral("初一年级组");

// The 任课 rows as "id 其它 其次 名称 密码", in id order.
QStringList stored(TestSchool &school)
{
    // The select returns six columns: id, 对应内容, 其它, 其次, 名称 and 密码. Each stored line therefore has
    // six space-separated fields, and line() builds the same shape, with the grade in the second
    // field.
    QStringList out;
    // The query filters on 类别='任课' so that other rows of 教导处 cannot appear. Ordering by id lets
    // the tests index rows in the order addTeaching created them.
    QSqlQuery q = school.db().query(QStringLiteral(
        R"(select "id","对应内容","其它","其次","名称","密码" from "教导处" where "类别"='任课' order by "id")"));
    while (q.next()) {
        QStringList cells;
        // The bound of 6 must match the number of selected columns. An empty cell still adds a
        // field, so an empty password leaves a trailing space.
        for (int i = 0; i < 6; ++i)
            cells << q.value(i).toString();
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

QString line(int id, const QString &grade, const QString &klass, const QString &subject, const QString &teacher,
             const QString &password)
{
    // After %1 takes the id, the multi-argument arg fills %2 to %6 in one pass. A name containing
    // a marker such as "%3" is therefore not substituted a second time.
    return QStringLiteral("%1 %2 %3 %4 %5 %6").arg(id).arg(grade, klass, subject, teacher, password);
}

TeachingAssignment row(const QString &klass, const QString &subject, const QString &teacher,
                       const QString &password = {}, const QString &grade = kGrade)
{
    // Brace order follows TeachingAssignment: grade, class, subject, teacher, password. The
    // password defaults to empty, as for an assignment newly ticked in the grid.
    return {grade, klass, subject, teacher, password};
}

// The assignments of the scope as the window reads them.
QVector<TeachingAssignment> loadedOf(TestSchool &school, const TeachingScope &scope)
{
    QVector<TeachingAssignment> loaded;
    // Only the assignment part of each StoredTeaching is kept, so the save receives the snapshot
    // without ids.
    for (const StoredTeaching &t : readTeachingAssignments(school.db(), scope))
        loaded << t.assignment;
    return loaded;
}

// Saves rows over the assignments of the scope as they are stored now (read, then saved).
TeachingSaveResult saveAsLoaded(TestSchool &school, const TeachingScope &scope, const QVector<TeachingAssignment> &rows)
{
    // The read and the save happen back to back with nothing written between them. The snapshot
    // therefore equals the table, and no row-changed conflict can occur.
    return SaveTeachingAssignments(school.db(), scope, loadedOf(school, scope), rows);
}

} // namespace

// Each slot that touches the database builds its own TestSchool, so no state passes between slots.
// QtTest runs each *_data slot to supply the rows of the slot of the same name.
class TestTeachingSave : public QObject {
    Q_OBJECT

private slots:
    void classSave();
    void storedPasswordWinsOverListed();
    void duplicatesKeepTheFirst();
    void gradeGroupSaveKeepsEachClassAndDeletesNothing();
    void namesWithApostrophes_data();
    void namesWithApostrophes();
    void failureChangesNothing();
    void twoComputersSetOneTeacher_data();
    void twoComputersSetOneTeacher();
    void assignmentAddedOrDeletedElsewhere_data();
    void assignmentAddedOrDeletedElsewhere();
    void pasteBySubject_data();
    void pasteBySubject();
};

void TestTeachingSave::classSave()
{
    // The scope is 初一年级组/三班, so the 一班 row and the 初二年级组 row must come through the save untouched.
    TestSchool school;
    const int yuwen = school.addTeaching(kGrade, QStringLiteral("三班"), QStringLiteral("语文"),
                                         QStringLiteral("张老师"), QStringLiteral("z1"));
    const int shuxue = school.addTeaching(kGrade, QStringLiteral("三班"), QStringLiteral("数学"),
                                          QStringLiteral("李老师"), QStringLiteral("l2"));
    school.addTeaching(kGrade, QStringLiteral("三班"), QStringLiteral("英语"), QStringLiteral("赵老师"),
                       QStringLiteral("e3"));
    const int otherClass = school.addTeaching(kGrade, QStringLiteral("一班"), QStringLiteral("英语"),
                                              QStringLiteral("钱老师"), QStringLiteral("q4"));
    const int otherGrade = school.addTeaching(QStringLiteral("初二年级组"), QStringLiteral("三班"),
                                              QStringLiteral("英语"), QStringLiteral("孙老师"), QStringLiteral("s5"));

    // 英语 unticked, 物理 ticked, 语文's teacher retyped.
    const TeachingSaveResult r = saveAsLoaded(school, {kGrade, QStringLiteral("三班")},
        {row(QStringLiteral("三班"), QStringLiteral("语文"), QStringLiteral("周老师"), QStringLiteral("z1")),
         row(QStringLiteral("三班"), QStringLiteral("数学"), QStringLiteral("李老师"), QStringLiteral("l2")),
         row(QStringLiteral("三班"), QStringLiteral("物理"), QStringLiteral("吴老师"))});
    // The counts work out as follows. 语文 and 数学 stay, giving updated 2, even though 数学 is resent
    // unchanged. 物理 is new, giving inserted 1. 英语 is missing, giving deleted 1. Five stored rows
    // minus one plus one leaves five.
    QVERIFY(r.ok);
    QCOMPARE(r.updated, 2);
    QCOMPARE(r.inserted, 1);
    QCOMPARE(r.deleted, 1);
    const QStringList rows = stored(school);
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows[0], line(yuwen, kGrade, QStringLiteral("三班"), QStringLiteral("语文"), QStringLiteral("周老师"),
                           QStringLiteral("z1")));
    QCOMPARE(rows[1], line(shuxue, kGrade, QStringLiteral("三班"), QStringLiteral("数学"), QStringLiteral("李老师"),
                           QStringLiteral("l2")));
    QCOMPARE(rows[2], line(otherClass, kGrade, QStringLiteral("一班"), QStringLiteral("英语"),
                           QStringLiteral("钱老师"), QStringLiteral("q4")));
    QCOMPARE(rows[3], line(otherGrade, QStringLiteral("初二年级组"), QStringLiteral("三班"), QStringLiteral("英语"),
                           QStringLiteral("孙老师"), QStringLiteral("s5")));
    // The new row's id is not known in advance. It is matched by suffix, where the trailing space
    // is its empty password, and then by position.
    QVERIFY(rows[4].endsWith(QStringLiteral(" 初一年级组 三班 物理 吴老师 ")));
    // otherGrade was the last id created before the save, so the inserted row must have a larger
    // id.
    QVERIFY(rows[4].section(QLatin1Char(' '), 0, 0).toInt() > otherGrade);
}

void TestTeachingSave::storedPasswordWinsOverListed()
{
    // The password was changed in the password window after the list was read.
    TestSchool school;
    const int id = school.addTeaching(kGrade, QStringLiteral("三班"), QStringLiteral("语文"),
                                      QStringLiteral("张老师"), QStringLiteral("new"));
    // The snapshot holds "new" while the grid row says "old". The stored line keeps "new", so the
    // password of a kept row is taken from the table, not from the listed row.
    const TeachingSaveResult r =
        saveAsLoaded(school, {kGrade, QStringLiteral("三班")},
                                {row(QStringLiteral("三班"), QStringLiteral("语文"), QStringLiteral("张老师"),
                                     QStringLiteral("old"))});
    QVERIFY(r.ok);
    QCOMPARE(stored(school), QStringList{line(id, kGrade, QStringLiteral("三班"), QStringLiteral("语文"),
                                              QStringLiteral("张老师"), QStringLiteral("new"))});
}

void TestTeachingSave::duplicatesKeepTheFirst()
{
    TestSchool school;
    const int first = school.addTeaching(kGrade, QStringLiteral("三班"), QStringLiteral("语文"),
                                         QStringLiteral("张老师"), QStringLiteral("a"));
    school.addTeaching(kGrade, QStringLiteral("三班"), QStringLiteral("语文"), QStringLiteral("李老师"),
                       QStringLiteral("b"));
    // Two stored rows share class and subject 语文, and the grid sends one 语文 row. The lower id,
    // first, takes the new teacher and the other row is deleted, which gives deleted 1.
    const TeachingSaveResult r = saveAsLoaded(school, {kGrade, QStringLiteral("三班")},
        {row(QStringLiteral("三班"), QStringLiteral("语文"), QStringLiteral("王老师"), QStringLiteral("a"))});
    QVERIFY(r.ok);
    QCOMPARE(r.deleted, 1);
    QCOMPARE(stored(school), QStringList{line(first, kGrade, QStringLiteral("三班"), QStringLiteral("语文"),
                                              QStringLiteral("王老师"), QStringLiteral("a"))});
}

void TestTeachingSave::gradeGroupSaveKeepsEachClassAndDeletesNothing()
{
    TestSchool school;
    const int a = school.addTeaching(kGrade, QStringLiteral("一班"), QStringLiteral("语文"),
                                     QStringLiteral("张老师"), QStringLiteral("a"));
    const int b = school.addTeaching(kGrade, QStringLiteral("三班"), QStringLiteral("语文"),
                                     QStringLiteral("李老师"), QStringLiteral("b"));
    const int c = school.addTeaching(kGrade, QStringLiteral("三班"), QStringLiteral("数学"),
                                     QStringLiteral("赵老师"), QStringLiteral("c"));
    // The grid of the grade group lists all three; two teachers were retyped.
    const TeachingSaveResult r = saveAsLoaded(school, {kGrade, QString()},
        {row(QStringLiteral("一班"), QStringLiteral("语文"), QStringLiteral("钱老师"), QStringLiteral("a")),
         row(QStringLiteral("三班"), QStringLiteral("数学"), QStringLiteral("孙老师"), QStringLiteral("c"))});
    QVERIFY(r.ok);
    QCOMPARE(r.updated, 2);
    QCOMPARE(r.inserted, 0);
    QCOMPARE(r.deleted, 0);
    QCOMPARE(stored(school),
             (QStringList{line(a, kGrade, QStringLiteral("一班"), QStringLiteral("语文"), QStringLiteral("钱老师"),
                               QStringLiteral("a")),
                          line(b, kGrade, QStringLiteral("三班"), QStringLiteral("语文"), QStringLiteral("李老师"),
                               QStringLiteral("b")),
                          line(c, kGrade, QStringLiteral("三班"), QStringLiteral("数学"), QStringLiteral("孙老师"),
                               QStringLiteral("c"))}));
}

void TestTeachingSave::namesWithApostrophes_data()
{
    QTest::addColumn<QString>("grade");
    QTest::addColumn<QString>("klass");
    QTest::addColumn<QString>("teacher");
    // Each row puts quotes into a different field. The last row mixes single and double quotes
    // with a comment marker, so every value must travel as data rather than as SQL text.
    QTest::newRow("teacher") << kGrade << QStringLiteral("三班") << QStringLiteral("O'Neil");
    QTest::newRow("class") << kGrade << QStringLiteral("三'班") << QStringLiteral("张老师");
    QTest::newRow("grade group") << QStringLiteral("初一'年级组") << QStringLiteral("三班") << QStringLiteral("张老师");
    QTest::newRow("quotes of every kind") << QStringLiteral("初'一\"年级组") << QStringLiteral("三班'; --")
                                          << QStringLiteral("张' or '1'='1");
}

void TestTeachingSave::namesWithApostrophes()
{
    QFETCH(QString, grade);
    QFETCH(QString, klass);
    QFETCH(QString, teacher);
    TestSchool school;
    const int kept = school.addTeaching(grade, klass, QStringLiteral("语文"), QStringLiteral("旧老师"),
                                        QStringLiteral("p"));
    // This row lies outside every tested scope and must survive unchanged, including its empty
    // password.
    const int elsewhere = school.addTeaching(kGrade, QStringLiteral("一班"), QStringLiteral("数学"),
                                             QStringLiteral("钱老师"));
    const TeachingSaveResult r = saveAsLoaded(school, {grade, klass},
        {row(klass, QStringLiteral("语文"), teacher, QStringLiteral("p"), grade),
         row(klass, QStringLiteral("数学"), teacher, QString(), grade)});
    // On failure, the database error text is printed with the test failure.
    QVERIFY2(r.ok, qPrintable(r.error.text));
    QCOMPARE(r.updated, 1);
    QCOMPARE(r.inserted, 1);
    QCOMPARE(r.deleted, 0);
    const QStringList rows = stored(school);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], line(kept, grade, klass, QStringLiteral("语文"), teacher, QStringLiteral("p")));
    QCOMPARE(rows[1], line(elsewhere, kGrade, QStringLiteral("一班"), QStringLiteral("数学"),
                           QStringLiteral("钱老师"), QString()));
    // The inserted 数学 row has an empty password, hence the trailing space after the teacher.
    QVERIFY(rows[2].endsWith(QStringLiteral(" %1 %2 数学 %3 ").arg(grade, klass, teacher)));
}

void TestTeachingSave::failureChangesNothing()
{
    TestSchool school;
    school.addTeaching(kGrade, QStringLiteral("三班"), QStringLiteral("语文"), QStringLiteral("张老师"),
                       QStringLiteral("a"));
    school.addTeaching(kGrade, QStringLiteral("三班"), QStringLiteral("英语"), QStringLiteral("赵老师"),
                       QStringLiteral("e"));
    // The database refuses one insert after an update and before the delete.
    QVERIFY(school.db().exec(QStringLiteral(
        R"(create trigger "refuse" before insert on "教导处" when new."名称"='坏' begin select raise(abort,'refused'); end)")));
    const QStringList before = stored(school);
    const TeachingSaveResult r = saveAsLoaded(school, {kGrade, QStringLiteral("三班")},
        {row(QStringLiteral("三班"), QStringLiteral("语文"), QStringLiteral("周老师"), QStringLiteral("a")),
         row(QStringLiteral("三班"), QStringLiteral("物理"), QStringLiteral("坏"))});
    QVERIFY(!r.ok);
    QVERIFY(r.error.text.contains(QStringLiteral("refused")));
    // The table matches the snapshot taken before the save, so the update already made and the
    // pending delete were both rolled back. r.error carries the trigger's message.
    QCOMPARE(stored(school), before);
}

void TestTeachingSave::twoComputersSetOneTeacher_data()
{
    QTest::addColumn<QString>("mySubject");   // whose teacher is retyped here
    QTest::addColumn<QString>("myTeacher");
    QTest::addColumn<bool>("saved");
    QTest::newRow("another subject: both kept") << QStringLiteral("数学") << QStringLiteral("周老师") << true;
    QTest::newRow("same subject: refused") << QStringLiteral("语文") << QStringLiteral("周老师") << false;
    // Even typing the same teacher the other computer stored is refused. The check compares the
    // stored row with the read snapshot, not with the value being written.
    QTest::newRow("same subject, same teacher: refused") << QStringLiteral("语文") << QStringLiteral("钱老师")
                                                         << false;
}

void TestTeachingSave::twoComputersSetOneTeacher()
{
    QFETCH(QString, mySubject);
    QFETCH(QString, myTeacher);
    QFETCH(bool, saved);
    TestSchool school;
    const TeachingScope scope{kGrade, QStringLiteral("三班")};
    const int yuwen = school.addTeaching(kGrade, QStringLiteral("三班"), QStringLiteral("语文"),
                                         QStringLiteral("张老师"), QStringLiteral("a"));
    const int shuxue = school.addTeaching(kGrade, QStringLiteral("三班"), QStringLiteral("数学"),
                                          QStringLiteral("李老师"), QStringLiteral("b"));
    // The slot relies on this read listing 语文 before 数学, the order in which they were added,
    // because indexes 0 and 1 are used below.
    const QVector<TeachingAssignment> loaded = loadedOf(school, scope);
    // The other computer read the same list and gave 语文 a new teacher.
    QVector<TeachingAssignment> other = loaded;
    other[0].teacher = QStringLiteral("钱老师");
    // The other computer's save passes because the table still matches loaded. Afterwards the 语文
    // row no longer does.
    QVERIFY(SaveTeachingAssignments(school.db(), scope, loaded, other).ok);

    QVector<TeachingAssignment> mine = loaded;
    mine[mySubject == QStringLiteral("语文") ? 0 : 1].teacher = myTeacher;
    // Both saves pass the same loaded snapshot. This second save therefore sees that 语文 has
    // changed since its read.
    const TeachingSaveResult r = SaveTeachingAssignments(school.db(), scope, loaded, mine);
    QCOMPARE(r.ok, saved);
    const QString yuwenLine = line(yuwen, kGrade, QStringLiteral("三班"), QStringLiteral("语文"),
                                   QStringLiteral("钱老师"), QStringLiteral("a"));
    // Take the case where mySubject is 数学. mine still lists 语文 as 张老师, yet the save succeeds and
    // 钱老师 stays stored. A row the user left unchanged is neither checked nor written back.
    const QString shuxueTeacher = saved ? myTeacher : QStringLiteral("李老师");
    QCOMPARE(stored(school), (QStringList{yuwenLine, line(shuxue, kGrade, QStringLiteral("三班"),
                                                          QStringLiteral("数学"), shuxueTeacher, QStringLiteral("b"))}));
    if (!saved) {
        QCOMPARE(r.error.number, db::kErrRowChanged);
        // The message begins with grade, class and subject joined without spaces, naming the row
        // that changed.
        QVERIFY2(r.error.text.startsWith(QStringLiteral("初一年级组三班语文的任课教师在您读出之后已被其他电脑修改")),
                 qPrintable(r.error.text));
    }
}

void TestTeachingSave::assignmentAddedOrDeletedElsewhere_data()
{
    // In both cases this computer changes only 数学.
    QTest::addColumn<bool>("added");   // another computer added 物理 since the read, or deleted 语文
    QTest::newRow("added there") << true;
    QTest::newRow("deleted there") << false;
}

void TestTeachingSave::assignmentAddedOrDeletedElsewhere()
{
    QFETCH(bool, added);
    TestSchool school;
    const TeachingScope scope{kGrade, QStringLiteral("三班")};
    const int yuwen = school.addTeaching(kGrade, QStringLiteral("三班"), QStringLiteral("语文"),
                                         QStringLiteral("张老师"), QStringLiteral("a"));
    school.addTeaching(kGrade, QStringLiteral("三班"), QStringLiteral("数学"), QStringLiteral("李老师"),
                       QStringLiteral("b"));
    const QVector<TeachingAssignment> loaded = loadedOf(school, scope);
    // The 物理 row lands inside the scope after the read, so the snapshot does not list it.
    if (added)
        school.addTeaching(kGrade, QStringLiteral("三班"), QStringLiteral("物理"), QStringLiteral("吴老师"));
    else
        QVERIFY(school.db().exec(QStringLiteral(R"(delete from "教导处" where "id"=?)"), {yuwen}));
    // This snapshot is taken after the other computer's change. It is the state the refused save
    // must leave behind.
    const QStringList before = stored(school);

    QVector<TeachingAssignment> mine = loaded;
    mine[1].teacher = QStringLiteral("周老师");
    const TeachingSaveResult r = SaveTeachingAssignments(school.db(), scope, loaded, mine);
    // A save is refused when a row appears in or disappears from the scope since the read, even if
    // the user never touched that row. This differs from a changed but untouched teacher, which
    // passes above.
    QVERIFY(!r.ok);
    QCOMPARE(r.error.number, db::kErrRowChanged);
    // The error names the row that was added (物理) or deleted (语文), not the 数学 row being saved.
    const QString named = added ? QStringLiteral("初一年级组三班物理") : QStringLiteral("初一年级组三班语文");
    QVERIFY2(r.error.text.startsWith(named + QStringLiteral("的任课教师在您读出之后已被其他电脑修改")),
             qPrintable(r.error.text));
    QCOMPARE(stored(school), before);
}

using Rows = QVector<TeachingAssignment>;

void TestTeachingSave::pasteBySubject_data()
{
    QTest::addColumn<Rows>("copied");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QStringList>("teachers");
    QTest::addColumn<int>("pasted");
    // The copied class leaves 英语 with an empty teacher, and that empty value is pasted like any
    // other.
    const Rows oneClass{row("一班", "语文", "赵"), row("一班", "数学", "钱"), row("一班", "英语", "")};
    // Take the first case. 英语 receives "" over 甲, and 语文 receives 赵 although the order differs.
    // Two subjects matched, so the count is 2.
    QTest::newRow("subjects in another order")
        << oneClass << Rows{row("二班", "英语", "甲"), row("二班", "语文", "乙")} << QStringList{"", "赵"} << 2;
    QTest::newRow("a subject the copy lacks keeps its teacher")
        << oneClass << Rows{row("二班", "数学", "甲"), row("二班", "物理", "乙")} << QStringList{"钱", "乙"} << 1;
    QTest::newRow("no subject in common")
        << oneClass << Rows{row("二班", "化学", "甲")} << QStringList{"甲"} << 0;
    // 语文 appears twice in this copy, for 一班 and for 二班, while 数学 appears once.
    const Rows gradeGroup{row("一班", "语文", "赵"), row("二班", "语文", "孙"), row("二班", "数学", "钱")};
    // For a target in 二班, the 语文 copy of that same class (孙) is chosen.
    QTest::newRow("a grade group's copy: the same class where a subject repeats")
        << gradeGroup << Rows{row("二班", "语文", ""), row("二班", "数学", "")} << QStringList{"孙", "钱"} << 2;
    // 三班 is not in the copy, so the repeated 语文 stays 甲 and is not counted. The single 数学 still
    // pastes 钱 across classes, so the count is 1.
    QTest::newRow("a grade group's copy: a repeated subject without the class keeps its teacher")
        << gradeGroup << Rows{row("三班", "语文", "甲"), row("三班", "数学", "乙")} << QStringList{"甲", "钱"} << 1;
}

void TestTeachingSave::pasteBySubject()
{
    QFETCH(Rows, copied);
    QFETCH(Rows, rows);
    QFETCH(QStringList, teachers);
    QFETCH(int, pasted);
    // The paste edits the vector in place and returns how many rows it filled. Working on a copy
    // keeps the originals for comparison.
    Rows pastedRows = rows;
    QCOMPARE(pasteTeachersBySubject(pastedRows, copied), pasted);
    QStringList got;
    for (int i = 0; i < pastedRows.size(); ++i) {
        got << pastedRows[i].teacher;
        QCOMPARE(pastedRows[i].subject, rows[i].subject);   // only the teacher changes
        QCOMPARE(pastedRows[i].password, rows[i].password);
    }
    QCOMPARE(got, teachers);
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestTeachingSave)
#include "tst_teaching_save.moc"
