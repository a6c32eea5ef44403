/*
 * Lays out one student's trend chart on a chart frame whose elements already exist: the exam count
 * is checked, the points are spaced along the x axis, some point numbers are chosen for axis
 * labels, and the rank and value curves are drawn. drawStudentCurves takes its spacing from
 * trendStep and its axis numbers from thinAxisLabels. It places, shows or hides frame elements by
 * index and creates none, so it also has to hide whatever a longer curve drawn earlier left
 * visible.
 */
#include "class_analysis/trend_axis.h"

#include "widgets/chart_parts.h"

#include "widgets/messages.h"

#include <cstdlib>

namespace tessaly::analysis {

// Returns whether drawing may go ahead. Zero exams, or more than kMaxTrendExams, show a notice and
// refuse. Exactly one exam asks the user first. Two or more pass without asking.
bool confirmStudentTrendCount(QWidget *parent, int exams)
{
    if (exams == 0) {
        showNotice(parent, kNoExamChosen, kTitleHintDots);
        return false;
    }
    if (exams > kMaxTrendExams) {
        showNotice(parent, kTooManyExams, kTitleHintDots);
        return false;
    }
    return exams > 1 || askYesNo(parent, kOneExamQuestion, kTitleHintDots);
}

int trendStep(int points)
{
    // Spreads the points over 7080 units from the first to the last. For example, 5 points give
    // chart::roundEven(7080 / 4), that is roundEven(1770). With one point or none the step is 0,
    // which avoids dividing by zero and puts everything at the first x.
    return points > 1 ? chart::roundEven(7080.0 / (points - 1)) : 0;
}

void setTickExtent(chart::LineElement &tick, int k)
{
    // Ticks k = 4, 9, 14, … are the tallest, from 1920 to 2040. k = 0–3 and k = 15 run from 1970
    // to 2040, and all other ticks run from 1965 to 2035. k = 15 reaches the second branch because
    // 15 % 5 is 0.
    if (k % 5 == 4) {
        tick.y1 = 1920;
        tick.y2 = 2040;
    } else if (k <= 3 || k == 15) {
        tick.y1 = 1970;
        tick.y2 = 2040;
    } else {
        tick.y1 = 1965;
        tick.y2 = 2035;
    }
}

// Each label pairs a point index k with the number k + 1 shown under it, and point 0 never gets
// one. Up to 12 points, every other point is labelled; from 13 to 20 points, every second one;
// beyond that, every fifth.
QList<AxisLabel> thinAxisLabels(int pointCount)
{
    QList<AxisLabel> labels;
    if (pointCount <= 12) {
        for (int k = 1; k < pointCount; ++k)
            labels.append({k, k + 1});
        return labels;
    }
    const int interval = pointCount <= 20 ? 2 : 5;
    // The counter starts so that the first label falls on number 3 or 5.
    int counter = interval == 2 ? 0 : 1;
    for (int k = 1; k < pointCount; ++k) {
        // With 25 points the counter reaches 5 at k = 4, 9, 14, 19 and 24, which gives the numbers
        // 5, 10, 15, 20 and 25.
        if (++counter == interval) {
            labels.append({k, k + 1});
            counter = 0;
        }
    }
    return labels;
}

// A point whose drawn flag is false is skipped, and the next drawn point is joined straight to the
// last drawn one, across the gap. rankTagRest and valueTagRest are where the two tags go when no
// point is drawn.
void drawStudentCurves(chart::ChartFrame &f, const QString &name, const QList<StudentTrendPoint> &points,
                       QPoint rankTagRest, QPoint valueTagRest)
{
    const QString rankMarkers = QStringLiteral("Label1");
    const QString rankSegments = QStringLiteral("Line5");   // 0 .. 63, ending at point k + 1
    constexpr int kFirstX = 360;
    constexpr int kNameCaption = 11, kRankTag = 12, kValueTag = 15;   // Label7
    constexpr int kFirstNumber = 16, kNumbers = 12;                   // Label4
    const auto placeTag = [&f](int index, QPoint at) {
        chart::LabelElement &tag = f.label(chart::kCaptions, index);
        tag.left = at.x();
        tag.top = at.y();
    };

    // Points beyond kTrendPoints are ignored.
    const int n = int(std::min<qsizetype>(points.size(), kTrendPoints));
    const int step = trendStep(n);
    f.label(chart::kCaptions, kNameCaption).caption = name;

    bool drawn = false;   // a point drawn before the current one
    int previousX = 0, previousRankY = 0, previousValueY = 0;
    for (int k = 0; k < n; ++k) {
        const StudentTrendPoint &p = points[k];
        // With a step of 1770, point 2 sits at x = 360 + 3540 = 3900.
        const int x = kFirstX + k * step;
        chart::LineElement &tick = f.line(chart::kTicks, k);
        tick.x1 = tick.x2 = x;
        tick.visible = true;
        // A tick starts at width 1 and becomes width 2 only when its point is drawn.
        tick.width = 1;
        chart::LabelElement &rank = f.label(rankMarkers, k);
        chart::ShapeElement &value = f.shape(chart::kMarkers, k);
        // The segments ending at point k + 1 are set when that point is drawn.
        f.line(chart::kSegments, k).visible = false;
        // The guard keeps the index below kTrendPoints − 1, because there is one rank segment per
        // gap between points.
        if (k < kTrendPoints - 1)
            f.line(rankSegments, k).visible = false;
        if (!p.drawn) {
            rank.visible = false;
            value.visible = false;
            continue;
        }
        rank.top = p.rankTop;
        rank.left = x - 50;
        rank.visible = true;
        rank.toolTip = p.toolTip;
        value.top = p.valueTop;
        value.left = x - 30;
        value.visible = true;
        // Both segments attach 30 units below the marker's top.
        const int rankY = p.rankTop + 30;
        const int valueY = p.valueTop + 30;
        // The segment into point k is stored at index k − 1, even when the previous drawn point
        // lies further back.
        if (drawn) {
            f.line(chart::kSegments, k - 1) = {previousX, previousValueY, x, valueY};
            f.line(rankSegments, k - 1) = {previousX, previousRankY, x, rankY, chart::kRed};
        }
        // The tags are moved at every drawn point, so they end up beside the last drawn one.
        placeTag(kRankTag, {x + 60, p.rankTop - 60});
        placeTag(kValueTag, {x + 60, p.valueTop - 60});
        tick.width = 2;
        drawn = true;
        previousX = x;
        previousRankY = rankY;
        previousValueY = valueY;
    }
    if (!drawn) {
        // The tags go back instead of labelling another student's curve.
        placeTag(kRankTag, rankTagRest);
        placeTag(kValueTag, valueTagRest);
    } else {
        // Where the curves end close together, the value tag stands beside the rank
        // tag, below it (above it near the x axis), instead of covering or
        // touching it: a clear gap of 6 pixels, which antialiased edges do not bridge.
        const chart::LabelElement &rankTag = f.label(chart::kCaptions, kRankTag);
        chart::LabelElement &valueTag = f.label(chart::kCaptions, kValueTag);
        constexpr int kGap = 90;
        constexpr int kTitleStrip = 300;   // the frame's caption
        constexpr int kXAxisY = 2040;
        if (std::abs(valueTag.top - rankTag.top) < rankTag.height + kGap) {
            const int below = rankTag.top + rankTag.height + kGap;
            const int above = rankTag.top - valueTag.height - kGap;
            const bool fitsBelow = below + valueTag.height <= kXAxisY - kGap;
            // For example, a rank tag at top 1000 and height 150, with a value tag of height 150,
            // gives below = 1240 and above = 760. The tag goes below if it already sat at or under
            // the rank tag and 1390 ≤ 1950. Otherwise it goes above, unless 760 would fall inside
            // the title strip.
            valueTag.top = (valueTag.top >= rankTag.top && fitsBelow) || above < kTitleStrip ? below : above;
        }
    }

    // All number slots are hidden first, so numbers left by a longer curve drawn earlier do not
    // linger.
    for (int i = 0; i < kNumbers; ++i)
        f.label(chart::kBarsAndNumbers, kFirstNumber + i).visible = false;
    int slot = kFirstNumber;
    for (const AxisLabel &a : thinAxisLabels(n)) {
        chart::LabelElement &l = f.label(chart::kBarsAndNumbers, slot++);
        l.caption = QString::number(a.number);
        l.left = kFirstX + a.point * step - 120;
        l.visible = true;
    }

    // This hides every slot from n onwards. The j > 0 test avoids segment index −1 when n is 0.
    for (int j = n; j < kTrendPoints; ++j) {
        f.line(chart::kTicks, j).visible = false;
        f.label(rankMarkers, j).visible = false;
        f.shape(chart::kMarkers, j).visible = false;
        if (j > 0) {
            f.line(chart::kSegments, j - 1).visible = false;
            f.line(rankSegments, j - 1).visible = false;
        }
    }
}

} // namespace tessaly::analysis
