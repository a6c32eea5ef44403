/*
 * Computes a population standard deviation from running sums, and standard scores from it. Both
 * the shown text and the numeric value of a standard score go through one shared helper, which
 * refuses a deviation that shows as 0.00.
 */
#include "school/standard_score.h"

#include "base/format.h"

#include <cmath>
#include <optional>

namespace tessaly::school {

double populationStdDev(int n, double sum, double sumOfSquares)
{
    if (n <= 0)
        return 0;
    // For example, the scores 3 and 5 give S = 8 and Q = 34, so 2·34 − 64 = 4, and √4 / 2 = 1.
    const double radicand = n * sumOfSquares - sum * sum;
    return radicand <= 0 ? 0 : std::sqrt(radicand) / n;
}

namespace {

// The standard score before rounding, in single precision; none where a
// deviation shown as 0.00 gives 0.00.
std::optional<float> standardScore(float score, float average, float stdDev)
{
    // A deviation that rounds to 0 at two places, such as 0.004, or one that is not finite, gives
    // none, so no division by a tiny or zero value happens.
    if (!std::isfinite(stdDev) || roundedFixed(std::fabs(stdDev), 2) == 0)
        return std::nullopt;
    return (score - average) / stdDev;
}

} // namespace

QString standardScoreText(float score, float average, float stdDev)
{
    const std::optional<float> z = standardScore(score, average, stdDev);
    return z ? FormatFixed(*z, 2) : QStringLiteral("0.00");
}

double standardScoreValue(float score, float average, float stdDev)
{
    const std::optional<float> z = standardScore(score, average, stdDev);
    return z ? roundedFixed(*z, 2) : 0.0;
}

} // namespace tessaly::school
