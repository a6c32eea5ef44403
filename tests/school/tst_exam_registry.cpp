// A class's full mark in an exam column, as every window finds it: the registry
// rows are placed on their classes by grade group and the column's creation
// day, so a class keeps its rows when it moves up a grade and never takes
// another cohort's row of the same name; then the 100/150 rule. An exam most of
// a class wrote in a class of another cohort has the full mark that class set.
// And a class's own row written for it.
#include "fixtures/test_school.h"
#include "db/row_update.h"
#include "school/class_code.h"
#include "school/exam_registry.h"
#include "school/fixed_lists.h"

#include <QtTest>

using namespace tessaly;
using namespace tessaly::school;
using tessaly::test::TestSchool;
using namespace Qt::StringLiterals;

namespace {

const QString kJunior = u"初中"_s;
const QString kLastYear = u"Z24X数学250520"_s;   // created on 2025-05-20, school year 24-25
const QString kShared = u"Z25S数学251010"_s;     // created on 2025-10-10 by 初一, then 初二
const QString kQuiz = u"C一单元英语260320"_s;     // a quiz's stamp holds the calendar year
const QString kAugust = u"Z25S语文250825"_s;     // before the cohorts turn in September
const QString kNoDay = u"Z25S物理251340"_s;      // its stamp is no day
const QString kOldQuiz = u"C一单元英语250320"_s;  // before this year's 初一 came

ClassIdentity junior(int cohort, const QString &className)
{
    const int number = classNumber(className);
    return {kJunior, cohort, number, formatClassCode(cohort, number)};
}

bool insertRows(TestSchool &school, const QList<QStringList> &rows)
{
    for (const QStringList &r : rows) {
        if (!school.db().exec(uR"(INSERT INTO "初中考试结果" ("年级组","班级名","考试名","满分") VALUES (?,?,?,?))"_s,
                              {r[0], r[1], r[2], r[3]}))
            return false;
    }
    return true;
}

} // namespace

class TestExamRegistry : public QObject {
    Q_OBJECT
private slots:
    void fullMarkOfAClass_data();
    void fullMarkOfAClass();
    void classRowWrittenForTheExamsYear();
};

void TestExamRegistry::fullMarkOfAClass_data()
{
    QTest::addColumn<int>("cohort");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QList<std::optional<float>>>("scores");
    QTest::addColumn<float>("fullMark");
    // writtenExamFullMark: where neither the class nor its cohort has a row, the
    // oldest row placed on a class, that of the class that set the exam.
    QTest::addColumn<float>("written");
    using S = QList<std::optional<float>>;
    const S high{118.f, 95.f, std::nullopt};
    const S low{99.f, 60.f};
    // Last year's exam, read after the move up: 初一 一班 is 初二 一班 now (cohort 2024);
    // last year's 初二 一班 (cohort 2023, 初三 now) had its own row of 100.
    QTest::newRow("created in 初一, read in 初二") << 2024 << u"一班"_s << kLastYear << high << 120.f << 120.f;
    QTest::newRow("last year's 初二 keeps its 100") << 2023 << u"一班"_s << kLastYear << high << 100.f << 100.f;
    QTest::newRow("this year's 初一 一班 has no row: the rule") << 2025 << u"一班"_s << kLastYear << high << 150.f << 120.f;
    // One column shared by 初一 (100) and 初二 (120).
    QTest::newRow("初一 一班's own 100") << 2025 << u"一班"_s << kShared << low << 100.f << 100.f;
    QTest::newRow("初二 三班's own 120, newest valid row") << 2024 << u"三班"_s << kShared << high << 120.f << 120.f;
    QTest::newRow("初二 四班 takes its grade group's 120") << 2024 << u"四班"_s << kShared << high << 120.f << 120.f;
    QTest::newRow("初三 has no row: 150 above 100") << 2023 << u"一班"_s << kShared << high << 150.f << 100.f;
    QTest::newRow("初三 has no row: 100 within 100") << 2023 << u"一班"_s << kShared << low << 100.f << 100.f;
    QTest::newRow("a quiz of the calendar year") << 2025 << u"二班"_s << kQuiz << low << 50.f << 50.f;
    QTest::newRow("August: the class of the cohort then") << 2024 << u"一班"_s << kAugust << high << 120.f << 120.f;
    QTest::newRow("August: not the cohort that came after") << 2025 << u"一班"_s << kAugust << low << 100.f << 120.f;
    QTest::newRow("a stamp that is no day places no row") << 2025 << u"一班"_s << kNoDay << high << 150.f << 130.f;
    QTest::newRow("an exam without rows: the rule") << 2024 << u"一班"_s << u"Z25S化学251010"_s << high << 150.f << 150.f;
    // A row naming its cohort is that cohort's, whatever the column's day.
    QTest::newRow("a quiz name used again: the cohort's own row") << 2025 << u"二班"_s << kOldQuiz << low << 110.f << 110.f;
    QTest::newRow("a quiz name used again: its cohort's row") << 2025 << u"一班"_s << kOldQuiz << low << 110.f << 110.f;
    QTest::newRow("a quiz name used again: not the cohort it names") << 2024 << u"二班"_s << kOldQuiz << high << 150.f << 110.f;
    QTest::newRow("a cohort's name on a stamp that is no day") << 2024 << u"二班"_s << kNoDay << low << 130.f << 130.f;
}

void TestExamRegistry::fullMarkOfAClass()
{
    QFETCH(int, cohort);
    QFETCH(QString, className);
    QFETCH(QString, column);
    QFETCH(QList<std::optional<float>>, scores);
    QFETCH(float, fullMark);
    QFETCH(float, written);
    TestSchool school;
    // Oldest first.
    QVERIFY(insertRows(school, {
                                   {u"初一年级组"_s, u"一班"_s, kLastYear, u"120"_s},
                                   {u"初二年级组"_s, u"一班"_s, kLastYear, u"100"_s},
                                   {u"初一年级组"_s, u"一班"_s, kShared, u"100"_s},
                                   {u"初二年级组"_s, u"三班"_s, kShared, u"110"_s},
                                   {u"初二年级组"_s, u"三班"_s, kShared, u"120"_s},
                                   {u"初二年级组"_s, u"三班"_s, kShared, u"满分"_s},
                                   {u"初一年级组"_s, u"二班"_s, kQuiz, u"50"_s},
                                   {u"初一年级组"_s, u"一班"_s, kAugust, u"120"_s},
                                   {u"初一年级组"_s, u"一班"_s, kNoDay, u"120"_s},
                                   {u"2025级"_s, u"二班"_s, kOldQuiz, u"110"_s},
                                   {u"2024级"_s, u"二班"_s, kNoDay, u"130"_s},
                               }));
    const std::optional<StoredFullMarks> stored = readStoredFullMarks(school.db(), kJunior, {column});
    QVERIFY(stored);
    QCOMPARE(examFullMark(*stored, column, junior(cohort, className), scores), fullMark);
    QCOMPARE(writtenExamFullMark(*stored, column, junior(cohort, className), scores), written);
}

// The row a class writes names the grade group it had when the exam was created,
// so the reads find it again in any later year; a class that was in no grade
// group of the section then names its cohort.
void TestExamRegistry::classRowWrittenForTheExamsYear()
{
    QCOMPARE(registryGradeGroup(kJunior, 2024, kLastYear), u"初一年级组"_s);
    QCOMPARE(registryGradeGroup(kJunior, 2024, kShared), u"初二年级组"_s);
    QCOMPARE(registryGradeGroup(u"小学"_s, 2024, kShared), u"二年级组"_s);
    QCOMPARE(registryGradeGroup(kJunior, 2025, kLastYear), QString());   // not yet come
    QCOMPARE(registryGradeGroup(kJunior, 2021, kLastYear), QString());   // gone on

    TestSchool school;
    QVERIFY(insertRows(school, {{u"初二年级组"_s, u"一班"_s, kLastYear, u"100"_s}}));   // cohort 2023's
    const ClassIdentity klass = junior(2024, u"一班"_s);
    ClassExamRow row{kJunior, kLastYear, klass, u"一班"_s, u"王芳"_s, u"李明"_s, u"120"_s};
    const auto record = [&](bool keep) {
        const std::optional<FullMarkRecord> r = recordClassFullMark(school.db(), row, keep);
        return r ? int(*r) : -1;
    };
    const auto read = [&] {
        const std::optional<StoredFullMarks> stored = readStoredFullMarks(school.db(), kJunior, {kLastYear});
        return stored ? examFullMark(*stored, kLastYear, klass, {}) : -1.f;
    };
    QCOMPARE(read(), 100.f);   // the rule: cohort 2023's row is none of its own
    QCOMPARE(record(false), int(FullMarkRecord::Added));
    QCOMPARE(read(), 120.f);
    row.fullMark = u"130"_s;
    QCOMPARE(record(true), int(FullMarkRecord::Kept));
    QCOMPARE(read(), 120.f);
    QCOMPARE(record(false), -1);   // written only on the full mark read: none was
    QCOMPARE(school.db().error().number, db::kErrRowChanged);
    row.loadedFullMark = 120.f;
    QCOMPARE(record(false), int(FullMarkRecord::Changed));
    QCOMPARE(read(), 130.f);
    QCOMPARE(record(false), int(FullMarkRecord::Kept));
    QCOMPARE(school.dump(u"初中考试结果"_s),
             (QStringList{u"1|初二年级组|一班|<null>|Z24X数学250520|<null>|100"_s, u"2|初一年级组|一班|王芳|Z24X数学250520|李明|130"_s}));
    // This year's 初一 一班 was in no grade group when the column was created: its
    // row names its cohort, and the reads place it on the class, not on cohort 2024's.
    row.klass = junior(2025, u"一班"_s);
    row.fullMark = u"120"_s;
    QCOMPARE(record(false), -1);   // its read found no row of its own
    row.loadedFullMark.reset();
    QCOMPARE(record(false), int(FullMarkRecord::Added));
    QCOMPARE(read(), 130.f);
    QCOMPARE(record(false), int(FullMarkRecord::Kept));
    row.fullMark = u"110"_s;
    row.loadedFullMark = 120.f;
    QCOMPARE(record(false), int(FullMarkRecord::Changed));
    QCOMPARE(school.dump(u"初中考试结果"_s).last(), u"3|2025级|一班|王芳|Z24X数学250520|李明|110"_s);
    const std::optional<StoredFullMarks> stored = readStoredFullMarks(school.db(), kJunior, {kLastYear});
    QVERIFY(stored);
    QCOMPARE(examFullMark(*stored, kLastYear, junior(2025, u"一班"_s), {}), 110.f);
    QCOMPARE(examFullMark(*stored, kLastYear, junior(2025, u"二班"_s), {}), 110.f);   // its cohort's
    QCOMPARE(examFullMark(*stored, kLastYear, junior(2024, u"一班"_s), {}), 130.f);
    QCOMPARE(registryGroupOf(kJunior, 2025, kLastYear), u"2025级"_s);
    QCOMPARE(registryGroupOf(kJunior, 2024, kLastYear), u"初一年级组"_s);
}

QTEST_GUILESS_MAIN(TestExamRegistry)
#include "tst_exam_registry.moc"
