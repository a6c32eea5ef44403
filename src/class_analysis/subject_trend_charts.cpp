/*
 * Builds the design-time frames of the class-average trend chart and the single-student trend
 * chart, then redraws them from a ScoreMatrix. Elements are addressed by a kind name and an index.
 * The design hides every curve part, shows only the axes and the first tick, and spaces points 120
 * apart. The draw functions put point k at x = 360 + k × h, with h from trendStep, reposition its
 * marker, tick and joining segment, and hide leftover slots so a shorter series shows nothing of a
 * longer one. The class chart uses indexes starting at 65; the student chart uses 0 upward.
 */
#include "class_analysis/subject_trend_charts.h"

#include "widgets/chart_parts.h"
#include "class_analysis/trend_axis.h"
#include "base/format.h"

namespace tessaly::analysis {

using namespace chart;

namespace {

const QString kPointMarkers = QStringLiteral("Label1");
const QString kRankSegments = QStringLiteral("Line5");
const QString kTopLine = QStringLiteral("Line6");

constexpr int kTrendFirstX = 360;         // x of point 0
constexpr int kDesignStep = 120;     // the points as designed, before the first drawing
constexpr int kClassBase = 65;       // the class chart's point k is element 65 + k
constexpr int kClassSlots = 1;       // its number labels: Label4 1 .. 12
constexpr int kStudentSlots = 16;    // the student chart's: Label4 16 .. 27
// Twelve number labels per chart, designed as "5" to "60".
constexpr int kSlots = 12;
constexpr int kTrendMarkerSize = 105;

// A caption whose characters stand one above the other.
LabelElement &vertical(ChartFrame &f, int index, const QString &caption, int left, int top)
{
    // Each character gets 240 of height in a 210-wide box, so the caption stacks downward.
    LabelElement &l = chartText(f, kCaptions, index, caption, left, top, 210, 240 * int(caption.size()));
    l.fore = kBlue;
    return l;
}

// The rectangle behind the plot, from x 300, 7815 wide.
ShapeElement &plotBack(ChartFrame &f, int index, int top, int height, QRgb fill)
{
    ShapeElement &back = f.shape(kPlotBack, index);
    back.kind = ShapeElement::Kind::Rectangle;
    back.left = 300;
    back.top = top;
    back.width = 7815;
    back.height = height;
    back.fill = back.border = fill;
    return back;
}

// The explanation below the plot, in a bordered box, below the exam numbers
// and "考试次数" where the numbers leave it no room beside them.
constexpr int kExplanationTop = 2420;
void explanation(ChartFrame &f, int index, const QString &text, int top, int height)
{
    // Spans x 120 to 8295 and is drawn opaque over anything behind it.
    LabelElement &note = chartText(f, kCaptions, index, text, 120, top, 8175, height);
    note.opaque = true;
    note.border = true;
}

// The fixed parts of both charts: y axis x 240 from 480 to 2040, x axis y 2040
// from 240 to 8160, their arrows and titles, the number "1" under point 0 and
// the blue dotted average line at y 1200.
void frameAxes(ChartFrame &f, int axisItem, int oneItem, int averageItem)
{
    LineElement &y = f.line(kYAxis, axisItem);
    y = {240, 480, 240, 2040};
    y.width = 2;
    LineElement &x = f.line(kXAxis, axisItem);
    x = {240, 2040, 8160, 2040};
    x.width = 2;
    LabelElement &up = chartText(f, kCaptions, 2, QStringLiteral("↑"), 150, 330, 180);
    up.bold = true;
    up.alignment = Qt::AlignHCenter;
    up.axisMark = true;
    LabelElement &right = chartText(f, kArrowHeads, 0, QStringLiteral("→"), 8040, 1920, 240);
    right.bold = true;
    right.axisMark = true;
    chartText(f, kCaptions, 5, QStringLiteral("分数"), 360, 240, 600);
    LabelElement &title = chartText(f, kCaptions, 0, QStringLiteral("考试次数"), 7600, 2075, 720);
    title.pointSize = kSmallPoints;   // clear of the number under the last point
    title.wordWrap = false;
    // Width 255 from x 240 centres the "1" at about x 367, under point 0 at x 360.
    LabelElement &one = chartText(f, kCaptions, oneItem, QStringLiteral("1"), 240, 2040, 255, 255);
    one.alignment = Qt::AlignHCenter;
    one.pointSize = kSmallPoints;
    LineElement &average = f.line(kAverageLine, averageItem);
    average = {240, 1200, 8160, 1200, kBlue};
    average.dotted = true;
}

// Tick `index` at x, as point k's.
void tick(ChartFrame &f, int index, int x, int k)
{
    LineElement &t = f.line(kTicks, index);
    t = {x, 0, x, 0};
    setTickExtent(t, k);
}

// The number labels as designed: "5", "10", … "60" under every fifth point.
void designNumbers(ChartFrame &f, int firstSlot)
{
    for (int i = 1; i <= kSlots; ++i) {
        // Label i sits at 720 + 600(i - 1), so "5" is centred at about x 847, under design point 4
        // at 840.
        LabelElement &l = chartText(f, kBarsAndNumbers, firstSlot + i - 1, QString::number(5 * i), 720 + 600 * (i - 1), 2040,
                                    255, 150);
        l.alignment = Qt::AlignHCenter;
        l.pointSize = kSmallPoints;
        l.wordWrap = false;
    }
}

// The exam numbers of `count` points at step h: slots hidden, then set afresh.
void placeNumbers(ChartFrame &f, int firstSlot, int count, int h)
{
    // All twelve are hidden first, so a series with fewer labels than before shows none of the old
    // ones.
    for (int i = 0; i < kSlots; ++i)
        f.label(kBarsAndNumbers, firstSlot + i).visible = false;
    int slot = firstSlot;
    for (const AxisLabel &a : thinAxisLabels(count)) {
        LabelElement &l = f.label(kBarsAndNumbers, slot++);
        l.caption = QString::number(a.number);
        // x - 120 with width 255 centres the number under point a.point, as in the design.
        l.left = kTrendFirstX + a.point * h - 120;
        l.visible = true;
    }
}

LabelElement &marker(ChartFrame &f, int index)
{
    LabelElement &m = f.label(kPointMarkers, index);
    // A 105-square marker; segments join markers at top + 50, near its centre.
    m.width = m.height = kTrendMarkerSize;
    m.back = kRed;
    m.opaque = true;
    m.pointer = true;
    return m;
}

LabelElement &tag(ChartFrame &f, int index, const QString &caption, QRgb back, QRgb fore)
{
    LabelElement &t = chartText(f, kCaptions, index, caption, 0, 0, 570, 210);
    t.back = back;
    t.fore = fore;
    t.opaque = true;
    t.pointSize = kSmallPoints;
    t.alignment = Qt::AlignCenter;
    t.wordWrap = false;
    // z of 1 keeps the tag above the curves it sits on.
    t.z = 1;
    return t;
}

// The tags' places before the first drawing and after one without a point.
constexpr QPoint kRankTagRest(7485, 960);
constexpr QPoint kScoreTagRest(7480, 1270);

void tagsAtRest(ChartFrame &f)
{
    // Indexes 12 and 15 are the tags made in designStudentTrendChart.
    LabelElement &rank = f.label(kCaptions, 12);
    rank.left = kRankTagRest.x();
    rank.top = kRankTagRest.y();
    LabelElement &score = f.label(kCaptions, 15);
    score.left = kScoreTagRest.x();
    score.top = kScoreTagRest.y();
}

} // namespace

// ---- Design-time frames ----------------------------------------------------------

ChartFrame designClassTrendChart()
{
    ChartFrame f(QStringLiteral("总体成绩发展趋势图"), 120, 480, 8415, 3135);
    plotBack(f, 1, 435, 1635, kWhite);
    frameAxes(f, 0, 3, 1);
    vertical(f, 4, QStringLiteral("平均线"), 30, 960);
    LabelElement &average = chartText(f, kCaptions, 1, QStringLiteral("平均分"), 7920, 1320, 480, 200);
    average.fore = kBlue;
    average.pointSize = kSmallPoints;
    average.wordWrap = false;
    // Hidden until drawClassTrend finds chosen exams with different full marks.
    LabelElement &note = chartText(f, QStringLiteral("Label8"), 0, kFullMarksDifferNote, 1200, 240, 4800, 200);
    note.fore = kRed;
    note.pointSize = kSmallPoints;
    note.wordWrap = false;
    note.visible = false;
    explanation(f, 6,
                QStringLiteral("上图说明：\n    1、上图中黑色曲线是多次成绩变化曲线，将鼠标指针放在每个结点上面，"
                               "会显示本次考试的详细情况（如本次考试的平均分、参考人数）。你可以了解全部学生发展的变化趋势。"),
                kExplanationTop, 810 - (kExplanationTop - 2250));
    for (int i = 0; i < kTrendPoints; ++i) {
        const int x = kTrendFirstX + kDesignStep * i;
        const int index = kClassBase + i;
        // Nothing of the curve shows before it is drawn: an axis, its first tick.
        LabelElement &m = marker(f, index);
        m.left = x;
        m.top = 1155;
        m.toolTip = QStringLiteral("还没分析内容");
        m.visible = false;
        tick(f, index, x, i);
        f.line(kTicks, index).visible = i == 0;
        if (i > 0) {
            LineElement &segment = f.line(kSegments, index - 1);
            segment = {x - kDesignStep, 1200, x, 1200};
            segment.visible = false;
        }
    }
    designNumbers(f, kClassSlots);
    return f;
}

ChartFrame designStudentTrendChart()
{
    ChartFrame f(QStringLiteral("           成绩发展趋势图"), 120, 3720, 8415, 3615);
    // A grey, hatched background behind the student plot.
    plotBack(f, 0, 420, 1650, bgr(0xE0E0E0)).hatched = true;
    frameAxes(f, 2, 7, 0);
    vertical(f, 4, QStringLiteral("平均分"), 30, 840);
    LineElement &top = f.line(kTopLine, 0);
    top = {240, 410, 8160, 410};
    top.dotted = true;
    LabelElement &name = chartText(f, kCaptions, 11, QStringLiteral("显示学生名"), 120, 0, 1275);
    name.fore = kRed;
    name.wordWrap = false;
    tag(f, 12, QStringLiteral("名次线"), kRed, bgr(0x00FFFF));
    tag(f, 15, QStringLiteral("分数线"), kBlack, kWhite);
    tagsAtRest(f);
    explanation(f, 8,
                QStringLiteral("上图说明：\n    1、上图中红色曲线是本生的名次曲线，将鼠标指针放在每个结点上面，"
                               "会显示本次考试的平均分、参考人数及本生的得分和名次。\n"
                               "    2、黑色曲线是本生的分数曲线；蓝色虚线是平均分线。"),
                kExplanationTop, 1230 - (kExplanationTop - 2300));
    for (int k = 0; k < kTrendPoints; ++k) {
        const int x = kTrendFirstX + kDesignStep * k;
        // The rank marker is a label and the score marker a black shape, both per point k.
        LabelElement &rank = marker(f, k);
        rank.left = x - 50;
        rank.visible = false;
        ShapeElement &score = f.shape(kMarkers, k);
        score.width = score.height = kTrendMarkerSize;
        score.fill = score.border = kBlack;
        score.left = x - 30;
        score.visible = false;
        tick(f, k, x, k);
        LineElement &scoreSegment = f.line(kSegments, k);
        scoreSegment.visible = false;
        // One rank segment fewer than points, since segment k joins k to k + 1.
        if (k < kTrendPoints - 1) {
            LineElement &rankSegment = f.line(kRankSegments, k);
            rankSegment.colour = kRed;
            rankSegment.visible = false;
        }
    }
    designNumbers(f, kStudentSlots);
    return f;
}

// ---- Drawing -----------------------------------------------------------------------

void drawClassTrend(ChartFrame &f, const ScoreMatrix &matrix, const QList<int> &chosen, const QStringList &examNames,
                    const QList<float> &fullMarks)
{
    const int z = int(chosen.size());
    // Twips of height per mark on the class chart.
    const int u = 15;
    const int h = trendStep(z);
    placeNumbers(f, kClassSlots, z, h);
    bool shares = false;
    // A missing full mark counts as 100. The note shows if any chosen exam's full mark differs
    // from the first's.
    for (const int exam : chosen)
        shares = shares || fullMarks.value(exam, 100) != fullMarks.value(chosen.value(0), 100);
    f.label(QStringLiteral("Label8"), 0).visible = shares;
    for (int k = 0; k < z; ++k) {
        const int exam = chosen[k];
        const float a = matrix.average(exam);
        const float full = fullMarks.value(exam, 100);
        // When full marks differ, the average becomes a percentage so the exams compare; for
        // example, 90 of 150 gives 60. A full mark of 0 or less keeps the raw average.
        const float height = shares && full > 0 ? a * 100.0f / full : a;
        const int x = kTrendFirstX + k * h;
        LabelElement &m = f.label(kPointMarkers, kClassBase + k);
        // For example, a height of 60 gives a top of 2010 - 900 = 1110.
        m.top = roundEven(2010.0f - float(u) * height);
        m.left = x - 50;
        m.visible = true;
        m.toolTip = examNames.value(exam) + QStringLiteral(" 平均分(") + FormatFixed(a, 2) + QStringLiteral(") ")
                    + QString::number(matrix.participants(exam)) + QStringLiteral("人参考");
        if (shares)
            m.toolTip += QStringLiteral(" 满分%1 占满分%2%").arg(formatSingle(full), FormatFixed(height, 1));
        if (k == 0)
            continue;   // tick 65 stays at x 360
        LineElement &t = f.line(kTicks, kClassBase + k);
        t.x1 = t.x2 = x;
        t.visible = true;
        LineElement &segment = f.line(kSegments, kClassBase + k - 1);
        // The segment runs from the previous point, h to the left.
        segment.x1 = x - h;
        segment.x2 = x;
        segment.y1 = f.label(kPointMarkers, kClassBase + k - 1).top + 50;
        segment.y2 = m.top + 50;
        segment.visible = true;
    }
    // For j = z, segment 65 + z - 1 would join the last drawn point to a hidden one; segments 65
    // to 65 + z - 2 stay drawn.
    for (int j = z; j < kTrendPoints; ++j) {
        f.line(kTicks, kClassBase + j).visible = false;
        f.label(kPointMarkers, kClassBase + j).visible = false;
        f.line(kSegments, kClassBase + j - 1).visible = false;
    }
}

void drawStudentTrend(ChartFrame &f, const ScoreMatrix &matrix, int student, const QString &itemText,
                      const QList<int> &chosen, const QStringList &examNames)
{
    QList<StudentTrendPoint> points;
    for (const int exam : chosen) {
        // Every chosen exam gets a point at its x slot; one without a score stays undrawn.
        StudentTrendPoint &point = points.emplace_back();
        const float s = matrix.score(student, exam);
        if (s == kNoScore)
            continue;
        const float a = matrix.average(exam);
        const int p = matrix.participants(exam);
        const int r = matrix.rankOf(student, exam);
        // The 1560-high plot is split into p steps. For p = 40, u = 39: rank 1 is at 1960 - 40 ×
        // 39 = 400 and rank 40 at 1921.
        const int u = roundEven(1560.0 / p);
        point.drawn = true;
        point.rankTop = 1960 - (p - r + 1) * u;
        // A class average of 0 (everybody scored 0): the score equals the
        // average, so its marker stands on the average line.
        point.valueTop = a > 0 ? roundEven(1990.0f - s * 860.0f / a) : 1130;
        point.toolTip = examNames.value(exam) + QStringLiteral(":平均分(") + FormatFixed(a, 2) + QStringLiteral(") ")
                        + QString::number(p) + QStringLiteral("人参考 本生得分(") + formatSingle(s)
                        + QStringLiteral(") 排第(") + QString::number(r) + QStringLiteral(")名");
    }
    // The name is cut from the student box entry; the tags return to these rest places when there
    // is no point.
    drawStudentCurves(f, nameOfStudentItem(itemText), points, kRankTagRest, kScoreTagRest);
}

} // namespace tessaly::analysis
