/*
 * Tests the population standard deviation, computed from a count, a sum and a sum of squares, and
 * the two-decimal text of a standard score, which is score minus average over deviation. The cases
 * cover one score, no scores, and a rounding that would make the variance negative. They also
 * cover both signs, a deviation that is zero or shows as zero, and a half that rounds from the
 * single-precision value's text.
 */
#include "school/standard_score.h"

#include <QTest>

using namespace tessaly::school;

class StandardScoreTest : public QObject {
    Q_OBJECT
private slots:
    void deviation()
    {
        // 60 and 80: mean 70, deviation 10.
        QCOMPARE(populationStdDev(2, 140, 60 * 60 + 80 * 80), 10.0);
        // One score has no spread: with n = 1, S = 85 and Q = 85², n·Q − S² is exactly 0.
        QCOMPARE(populationStdDev(1, 85, 85 * 85), 0.0);
        // With no scores at all, the result expected is 0.
        QCOMPARE(populationStdDev(0, 0, 0), 0.0);
        // Three equal scores whose sums round so that n·Q − S² falls just below 0.
        const double s = 0.1 + 0.2, q = 3 * (0.1 + 0.2) * (0.1 + 0.2) - 1e-15;
        // The result must be 0.0, so the slightly negative n·Q − S² has to come out as no
        // deviation, not as the NaN a square root of it would give.
        QCOMPARE(populationStdDev(3, 3 * s, q), 0.0);
    }
    void text_data()
    {
        QTest::addColumn<float>("score");
        QTest::addColumn<float>("average");
        QTest::addColumn<float>("deviation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("above") << 80.f << 70.f << 10.f << "1.00";
        QTest::newRow("below") << 67.f << 70.f << 10.f << "-0.30";
        QTest::newRow("zero deviation") << 85.f << 85.f << 0.f << "0.00";
        // One over 0.004 would be 250. The expected 0.00 shows that a deviation whose two-decimal
        // text is 0.00 counts as no deviation.
        QTest::newRow("deviation shown as 0.00") << 85.f << 84.f << 0.004f << "0.00";
        // 98 of 98, 59, 55, 55: 1.725 as a single (1.72499967 as a double).
        QTest::newRow("a half, rounded from the single's text") << 98.f << 66.75f << 18.115946f << "1.73";
        // The same half below zero rounds away from zero, to -1.73.
        QTest::newRow("a half below zero") << 50.f << 81.25f << 18.115946f << "-1.73";
    }
    void text()
    {
        QFETCH(float, score);
        QFETCH(float, average);
        QFETCH(float, deviation);
        QFETCH(QString, expected);
        QCOMPARE(standardScoreText(score, average, deviation), expected);
    }
};

QTEST_APPLESS_MAIN(StandardScoreTest)
#include "tst_standard_score.moc"
