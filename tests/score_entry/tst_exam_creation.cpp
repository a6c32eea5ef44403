// Creating an exam: the typed full mark and quiz name, the same-exam test, and
// the one transaction of registry row and column.
#include "fixtures/test_school.h"
#include "school/class_code.h"
#include "score_entry/exam_creation.h"

#include <QtTest>

using namespace tessaly;
using namespace tessaly::score;
using tessaly::test::TestSchool;
using namespace Qt::StringLiterals;

// Registers NewExamCheck with Qt's meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(NewExamCheck)

namespace {

const QString kJunior = u"初中"_s;
const QString kRegistry = u"初中考试结果"_s;

// The first-half mid-term of 25-26 in 语文, stamped 251015 and created by 初二年级组 三班 with the full
// mark typed as 120. The two other text fields are the two person fields that end up in the
// registry row.
NewExam midTerm()
{
    return {kJunior, u"Z25S语文251015"_s, u"初二年级组"_s, u"三班"_s, u"王芳"_s, u"李明"_s, u"120"_s};
}

} // namespace

class TestExamCreation : public QObject {
    Q_OBJECT
private slots:
    void fullMark_data();
    void fullMark();
    void quizName_data();
    void quizName();
    void sameExam_data();
    void sameExam();
    void draftComposesTheExam_data();
    void draftComposesTheExam();
    void createsRowAndColumn();
    void createdExamFullMark_data();
    void createdExamFullMark();
    void refusesAnExamAddedMeanwhile();
    void checkReadsTheTableAsItIsNow();
    void failedColumnStepLeavesNothing_data();
    void failedColumnStepLeavesNothing();
    void columnLimit_data();
    void columnLimit();
};

void TestExamCreation::fullMark_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<float>("mark");
    QTest::newRow("100") << u"100"_s << true << 100.0f;
    QTest::newRow("blanks around") << u" 120 "_s << true << 120.0f;
    QTest::newRow("fraction") << u"0.5"_s << true << 0.5f;
    QTest::newRow("1000") << u"1000"_s << true << 1000.0f;
    // A mark is accepted above 0 and up to 1000, with blanks around it trimmed. Zero, negatives,
    // empty text, words, inf and nan are refused.
    QTest::newRow("above 1000") << u"1000.5"_s << false << 0.0f;
    QTest::newRow("zero") << u"0"_s << false << 0.0f;
    QTest::newRow("negative") << u"-5"_s << false << 0.0f;
    QTest::newRow("empty") << QString() << false << 0.0f;
    QTest::newRow("text") << u"一百"_s << false << 0.0f;
    QTest::newRow("infinite") << u"inf"_s << false << 0.0f;
    QTest::newRow("not a number") << u"nan"_s << false << 0.0f;
}

void TestExamCreation::fullMark()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(float, mark);
    const std::optional<float> parsed = school::parseFullMark(typed);
    QCOMPARE(parsed.has_value(), accepted);
    if (accepted)
        QCOMPARE(*parsed, mark);
}

void TestExamCreation::quizName_data()
{
    // found: what the refusal names; empty for an accepted name.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found");
    QTest::newRow("chinese") << u"一单元"_s << QString();
    QTest::newRow("latin, lower case and digits") << u"Unit1sxzmr"_s << QString();
    QTest::newRow("blank inside") << u"一 单元"_s << QString();
    // A refusal names each bad character in Chinese quotes, joined by 、.
    QTest::newRow("quote") << u"一'单元"_s << u"“'”"_s;
    QTest::newRow("double quote") << u"一\"单元"_s << u"“\"”"_s;
    QTest::newRow("brackets") << u"[一]"_s << u"“[”、“]”"_s;
    QTest::newRow("dot") << u"1.1"_s << u"“.”"_s;
    QTest::newRow("exclamation mark") << u"好!"_s << u"“!”"_s;
    QTest::newRow("control character") << u"一\t单元"_s << u"控制字符"_s;
    QTest::newRow("leading blank") << u" 一单元"_s << u"开头的空格"_s;
    // Capital S is refused, while lower-case Latin letters and digits pass.
    QTest::newRow("capital S") << u"单元S"_s << u"“S”"_s;
    // The capitals are named in the order they first appear, each once, so the second X adds
    // nothing.
    QTest::newRow("capitals X Z M R, each once") << u"XZMRX"_s << u"“X”、“Z”、“M”、“R”"_s;
}

void TestExamCreation::quizName()
{
    QFETCH(QString, name);
    QFETCH(QString, found);
    const QString refusal = quizNameRefusal(name);
    if (found.isEmpty()) {
        QCOMPARE(refusal, QString());
        return;
    }
    // Every refusal starts with what was found, and then gives the same general rule on capitals
    // and on quotes and brackets.
    QVERIFY2(refusal.startsWith(u"测验名称中不能有"_s + found + u"。"_s), qPrintable(refusal));
    QVERIFY(refusal.contains(u"大写字母S、X、Z、M、R"_s));
    QVERIFY(refusal.contains(u"引号、方括号"_s));
}

void TestExamCreation::sameExam_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("room");   // columns the table may hold beyond its present ones
    QTest::addColumn<NewExamCheck>("check");
    // The mid-term matches the stored Z25S语文250915 on kind, half and subject; the day in the stamp
    // does not matter.
    QTest::newRow("mid-term, same half, later day") << u"Z25S语文251120"_s << 10 << NewExamCheck::Exists;
    QTest::newRow("mid-term, other half") << u"Z25X语文260320"_s << 10 << NewExamCheck::Free;
    QTest::newRow("mid-term, other subject") << u"Z25S数学250915"_s << 10 << NewExamCheck::Free;
    QTest::newRow("quiz, same name and subject") << u"C一单元英语260401"_s << 10 << NewExamCheck::Exists;
    QTest::newRow("quiz, same name, other subject") << u"C一单元数学260320"_s << 10 << NewExamCheck::Free;
    // Quiz names are compared without case: Cunit matches the stored CUnit, though the days also
    // differ.
    QTest::newRow("quiz name differing in case") << u"Cunit英语260401"_s << 10 << NewExamCheck::Exists;
    // A register column is reported as Free.
    QTest::newRow("register column") << u"特长123456"_s << 10 << NewExamCheck::Free;
    // With room 0 the check is TableFull, while with room 1 the same column is Free.
    QTest::newRow("table full") << u"Z25X语文260320"_s << 0 << NewExamCheck::TableFull;
    QTest::newRow("one column left") << u"Z25X语文260320"_s << 1 << NewExamCheck::Free;
    // A point in the quiz name makes the column a BadName.
    QTest::newRow("unsafe name") << u"C一.单元英语260320"_s << 10 << NewExamCheck::BadName;
}

void TestExamCreation::sameExam()
{
    QFETCH(QString, column);
    QFETCH(int, room);
    QFETCH(NewExamCheck, check);
    const QStringList columns =
        school::registerColumns() + QStringList{u"Z25S语文250915"_s, u"P25S251015"_s, u"C一单元英语260320"_s, u"CUnit英语260320"_s};
    // The limit passed is the number of columns present plus room.
    QCOMPARE(checkNewExam(columns, int(columns.size()) + room, column), check);
}

// The creation panel's draft on 15 October 2025: what a creation asks for after
// the kind is chosen and the name typed.
void TestExamCreation::draftComposesTheExam_data()
{
    QTest::addColumn<int>("kind");   // 0 mid-term, 1 final, 2 quiz, 3 a quiz after a mid-term
    QTest::addColumn<QString>("typed");   // the quiz name
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("mid-term") << 0 << QString() << u"Z25S语文251015"_s << u"25-26(上)语文期中成绩"_s << QString();
    // On this date the final's column starts with M and shows the second half (下) of 25-26, while
    // the mid-term's starts with Z and shows the first half (上).
    QTest::newRow("final") << 1 << QString() << u"M25X语文251015"_s << u"25-26(下)语文期末成绩"_s << QString();
    QTest::newRow("quiz") << 2 << u"一单元"_s << u"C一单元语文251015"_s << u"一单元语文测验"_s << QString();
    // A quiz with no name composes no column. Its refusal is kQuizNameMessage, and the label shown
    // is just 语文测验.
    QTest::newRow("quiz without a name") << 2 << QString() << QString() << u"语文测验"_s << kQuizNameMessage;
    // The mid-term chosen first does not survive: the refused quiz name S1 leaves no column.
    QTest::newRow("refused quiz name after a mid-term: no column") << 3 << u"S1"_s << QString() << u"S1语文测验"_s
                                                   << u"测验名称中不能有“S”。测验名称里不能用大写字母S、X、Z、M、R"_s;
}

void TestExamCreation::draftComposesTheExam()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, column);
    QFETCH(QString, shown);
    QFETCH(QString, refusal);
    const QDate today(2025, 10, 15);
    NewExamDraft draft;
    // A new draft has no kind chosen.
    QVERIFY(!draft.kind);
    if (kind == 3)
        draft.chooseTerm(school::ExamKind::MidTerm, u"语文"_s, today);
    if (kind >= 2) {
        draft.chooseQuiz(u"语文"_s);
        QCOMPARE(draft.quizLabel, u"语文测验"_s);
        draft.name = typed;
    } else {
        draft.chooseTerm(kind == 0 ? school::ExamKind::MidTerm : school::ExamKind::Final, u"语文"_s, today);
        QCOMPARE(draft.name, shown);
        QCOMPARE(draft.quizLabel, QString());
    }
    const NewExamDraft::Request request = draft.compose(u"语文"_s, today);
    QCOMPARE(request.column, column);
    QCOMPARE(request.shown, shown);
    QVERIFY2(request.refusal.startsWith(refusal), qPrintable(request.refusal));
    QCOMPARE(request.refusal.isEmpty(), refusal.isEmpty());
    // compose also leaves its column on the draft. In the refused case that column is empty, even
    // though a mid-term was chosen first.
    QCOMPARE(draft.column, column);
}

void TestExamCreation::createsRowAndColumn()
{
    TestSchool school;
    const int id = school.addStudent(kJunior, u"20240301"_s, u"张三"_s);
    const QStringList before = school.columns(kJunior);
    // CreateExam adds the registry row and the exam column, and returns the table's columns as
    // they stand afterwards.
    const CreateExamOutcome outcome = CreateExam(school.db(), midTerm());
    QVERIFY2(outcome.ok, qPrintable(outcome.error.text));
    QCOMPARE(school.columns(kJunior), before + QStringList{u"Z25S语文251015"_s});
    QCOMPARE(outcome.columns, school.columns(kJunior));
    // The registry row holds the creating class's grade group and class name, the two person
    // fields, the column and the full mark as typed.
    QCOMPARE(school.dump(kRegistry), QStringList{u"1|初二年级组|三班|王芳|Z25S语文251015|李明|120"_s});
    // A REAL column without a value for the students already there.
    QVERIFY(school.setScore(kJunior, id, u"Z25S语文251015"_s, u"88.5"_s));
    // SQLite's typeof shows that the text 88.5 was stored as real, through the column's REAL
    // affinity.
    QCOMPARE(school.value(uR"(select typeof("Z25S语文251015") from "初中")"_s).toString(), u"real"_s);
}

// What the class reads back for the exam it just created, without reading.
void TestExamCreation::createdExamFullMark_data()
{
    QTest::addColumn<QString>("gradeGroup");   // of the registry row
    QTest::addColumn<QString>("typed");
    QTest::addColumn<float>("mark");
    QTest::newRow("the class's own row") << u"初二年级组"_s << u" 120 "_s << 120.0f;
    QTest::newRow("a row of no cohort: the rule on no scores") << u"其他"_s << u"120"_s << 100.0f;
}

void TestExamCreation::createdExamFullMark()
{
    QFETCH(QString, gradeGroup);
    QFETCH(QString, typed);
    QFETCH(float, mark);
    NewExam exam = midTerm();
    exam.gradeGroup = gradeGroup;
    exam.fullMark = typed;
    // The class is resolved as 初二 三班 on the creation day, the same class the registry row names.
    const school::ClassIdentity klass = school::ResolveClassCode(u"初二年级组"_s, u"三班"_s, QDate(2025, 10, 15));
    const school::ReadFullMark read = score::createdExamFullMark(exam, klass);
    // With its own row, the class gets the typed mark with its blanks trimmed. A row of 其他 belongs
    // to no cohort, so the mark falls to 100 from the rule on no scores, and own stays empty.
    QCOMPARE(read.mark, mark);
    QCOMPARE(read.own, gradeGroup == u"其他"_s ? std::nullopt : std::optional<float>(mark));   // what a later save is guarded on
}

void TestExamCreation::refusesAnExamAddedMeanwhile()
{
    // Another computer created the same mid-term after the window looked.
    TestSchool school;
    // The stored column is the same mid-term as midTerm()'s, differing only in its day, 250920
    // against 251015.
    school.addExamColumn(kJunior, u"Z25S语文250920"_s);
    const QStringList before = school.columns(kJunior);
    const CreateExamOutcome outcome = CreateExam(school.db(), midTerm());
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.check, NewExamCheck::Exists);
    QCOMPARE(school.columns(kJunior), before);
    // Neither a column nor a registry row is added.
    QCOMPARE(school.count(uR"(select count(*) from "初中考试结果")"_s), 0);
}

// The check the window makes before asking: the table's columns read now; a
// table that cannot be read refuses, and creation adds nothing to it.
void TestExamCreation::checkReadsTheTableAsItIsNow()
{
    TestSchool school;
    school.addExamColumn(kJunior, u"Z25S语文250920"_s);
    // ok only means the check could read the table; the check itself reports Exists.
    const CreateExamOutcome same = checkNewExam(school.db(), kJunior, u"Z25S语文251015"_s);
    QVERIFY(same.ok);
    QCOMPARE(same.check, NewExamCheck::Exists);
    QCOMPARE(same.columns, school.columns(kJunior));
    const CreateExamOutcome other = checkNewExam(school.db(), kJunior, u"M25X语文251015"_s);
    QVERIFY(other.ok);
    QCOMPARE(other.check, NewExamCheck::Free);

    // Once the table is dropped, the check fails with an error. CreateExam then fails with the
    // same text and writes no registry row.
    QVERIFY(school.db().exec(uR"(DROP TABLE "初中")"_s));
    const CreateExamOutcome gone = checkNewExam(school.db(), kJunior, u"M25X语文251015"_s);
    QVERIFY(!gone.ok);
    QVERIFY2(gone.error.isSet(), qPrintable(gone.error.text));
    const CreateExamOutcome created = CreateExam(school.db(), midTerm());
    QVERIFY(!created.ok);
    QCOMPARE(created.error.text, gone.error.text);
    QCOMPARE(school.count(uR"(select count(*) from "初中考试结果")"_s), 0);
}

void TestExamCreation::failedColumnStepLeavesNothing_data()
{
    QTest::addColumn<bool>("afterAdding");
    QTest::newRow("refused") << false;
    QTest::newRow("failed after the column was added") << true;
}

void TestExamCreation::failedColumnStepLeavesNothing()
{
    QFETCH(bool, afterAdding);
    TestSchool school;
    const QStringList before = school.columns(kJunior);
    bool ran = false;
    // This column step replaces the one CreateExam uses. It either fails at once, or adds the
    // column first and then fails, so both ways back are tested.
    const school::ColumnStep failing = [&](db::Connection &c, const QString &table, const QString &column,
                                   db::ColumnType type) {
        ran = true;
        if (afterAdding && !db::addColumn(c, table, column, type))
            return false;
        // c.fail sets the connection's error, which CreateExam passes on as the outcome's text.
        return c.fail(db::kErrSql, u"磁盘已满"_s);
    };
    const CreateExamOutcome outcome = CreateExam(school.db(), midTerm(), failing);
    QVERIFY(ran);
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.error.text, u"磁盘已满"_s);
    // Even when the column was added before the failure, it is gone again and no registry row
    // remains. The row and the column are written in one transaction.
    QCOMPARE(school.columns(kJunior), before);
    QCOMPARE(school.count(uR"(select count(*) from "初中考试结果")"_s), 0);
}

void TestExamCreation::columnLimit_data()
{
    QTest::addColumn<int>("missing");   // columns the table lacks to reach the limit
    QTest::addColumn<bool>("created");
    QTest::newRow("the last column") << 1 << true;
    QTest::newRow("past the limit") << 0 << false;
}

void TestExamCreation::columnLimit()
{
    QFETCH(int, missing);
    QFETCH(bool, created);
    TestSchool school;
    db::Connection &c = school.db();
    // The section table rebuilt with as many exam columns as leave `missing` free.
    const int limit = db::columnLimit(c);
    QStringList columns{uR"("ID" INTEGER PRIMARY KEY AUTOINCREMENT)"_s};
    for (const QString &name : school::registerColumns().mid(1))
        columns << db::quoteIdentifier(name) + u" TEXT"_s;
    // With missing 1, the mid-term takes the last place. With missing 0 it is refused as
    // TableFull, and the message names the full table.
    for (int i = 0; columns.size() < limit - missing; ++i)
        columns << uR"("C%1数学250101" REAL)"_s.arg(i);
    QVERIFY(c.exec(uR"(DROP TABLE "初中")"_s));
    QVERIFY(c.exec(uR"(CREATE TABLE "初中" (%1))"_s.arg(columns.join(u','))));
    const int id = school.addStudent(kJunior, u"20240301"_s, u"张三"_s);

    const CreateExamOutcome outcome = CreateExam(c, midTerm());
    QCOMPARE(outcome.ok, created);
    // Either way the table ends at the limit: a creation adds the last column, and a refusal adds
    // none.
    QCOMPARE(school.columns(kJunior).size(), limit);
    QCOMPARE(school.count(uR"(select count(*) from "初中考试结果")"_s), created ? 1 : 0);
    if (!created) {
        QCOMPARE(outcome.check, NewExamCheck::TableFull);
        QCOMPARE(outcome.error.text, tableFullMessage(kJunior));
        QVERIFY(outcome.error.text.contains(u"已满"_s));
    }
    // The table still works either way.
    QVERIFY(school.setScore(kJunior, id, u"C0数学250101"_s, 77));
}

QTEST_GUILESS_MAIN(TestExamCreation)
#include "tst_exam_creation.moc"
