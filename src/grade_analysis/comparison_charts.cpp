/*
 * Lays out and fills the grade comparison charts. designComparisonChart builds each frame's fixed
 * elements once, with every point slot hidden. The draw functions then fill up to kChartFrames
 * frames, two to a row, setting the caption, the reference caption and the points from
 * ComparisonData, and return how many frames they filled. ComparisonData holds its rows subject by
 * subject, in blocks of classItems.size() rows, which blockOf slices. Each point's height is its
 * difference from the reference value times a scale that puts the best value 200 above the
 * reference value's level.
 */
#include "grade_analysis/comparison_charts.h"

#include "widgets/chart_parts.h"
#include "base/format.h"

namespace tessaly::grades {

using namespace chart;

namespace {

// Names under which a frame's elements are looked up, each with a slot index. The design code and
// the draw code reach the same element through the same name and index.
const QString kPointMarkers = QStringLiteral("Label3");
const QString kPointNames = QStringLiteral("Label5");
const QString kAxisCaption = QStringLiteral("Label50");
const QString kReferenceCaption = QStringLiteral("Label100");
const QString kExplanationBox = QStringLiteral("Text2");
const QString kReferenceLine = QStringLiteral("Line5");

// Every frame has this size; placeFrame only moves it.
constexpr int kFrameWidth = 4695;
constexpr int kFrameHeight = 3135;
constexpr QRgb kSilver = bgr(0xC0C0C0);

const QString kExplanation = QStringLiteral(
    "    上图中黑色曲线是每个班级本科平均分对比曲线，将鼠标指针放在每个结点上，会显示本班的更详细情况（如本次考试的平均分、"
    "参考人数、最高分、最低分、及格率等）。");

// Even d goes to the left column (840) and odd d to the right (5760), and each pair sits 3360
// lower than the last. Example: d = 3 gives left 5760 and top 1680 + 3360 = 5040.
void placeFrame(ChartFrame &f, int d)
{
    f.left = d % 2 == 0 ? 840 : 5760;
    f.top = 1680 + 3360 * (d / 2);
}

// The chart's common settings: caption, axis caption, explanation box.
void startChart(ChartFrame &f, const QString &caption, const QString &axis)
{
    f.caption = caption;
    f.label(kAxisCaption, 0).caption = axis;
    // The box is put back to its designed top and height on each draw.
    LabelElement &box = f.label(kExplanationBox, 0);
    box.top = 2350;
    box.height = 730;
}

void setReference(ChartFrame &f, const QString &caption, float value)
{
    // The line itself stays at kReferenceY. The value shows only in its caption, and the markers
    // are placed relative to that value.
    LineElement &line = f.line(kReferenceLine, 0);
    line.y1 = line.y2 = kReferenceY;
    f.label(kReferenceCaption, 0).caption = caption + formatSingle(value);
}

// One slot of a chart: its marker, its name label and its tooltip.
struct Point {
    std::optional<float> value;   // none: no marker
    QString name;
    QString tip;                  // tooltip prefix, followed by the value
    QString details;              // or the whole tooltip
};

// Places points 1 .. P of a chart around the reference value and hides the slots after them.
void placePoints(ChartFrame &f, const QList<Point> &points, float reference, float scale, int nameWidth)
{
    // Example: with 5 points pointX steps by 870, so a requested 450 stays 450. With 20 points the
    // step is 183, which gives 153, raised to 240.
    const int count = int(points.size());
    // A name is no wider than the step between points, so that names side by
    // side keep apart, but wide enough for a character and the ellipsis.
    if (count > 1)
        nameWidth = std::max(240, std::min(nameWidth, pointX(2, count) - pointX(1, count) - 30));
    // Zero means no marker has been placed yet. A point without a value leaves these unchanged, so
    // the next marker's segment joins the last marker drawn, across the gap.
    float prevX = 0, prevY = 0;
    // Points beyond kChartPoints are not drawn.
    for (int m = 1; m <= count && m <= kChartPoints; ++m) {
        const Point &p = points[m - 1];
        const int x = pointX(m, count);
        LineElement &tick = f.line(kTicks, m);
        tick.visible = true;
        tick.x1 = tick.x2 = x;
        tick.width = 3;
        LabelElement &marker = f.label(kPointMarkers, m);
        LineElement &link = f.line(kSegments, m);
        if (p.value) {
            marker.visible = true;
            marker.left = x - 50;
            // Example: reference 70, scale 10 and value 75 give top = 1150 − 50 = 1100. The
            // segment meets the marker 50 below its top.
            marker.top = roundEven(1150 - double((*p.value - reference) * scale));
            // A tip prefix gets the value appended; without a prefix, the details text is the
            // whole tooltip.
            marker.toolTip = p.tip.isEmpty() ? p.details : p.tip + formatSingle(*p.value);
            const float y = float(marker.top + 50);
            link.visible = prevX != 0 && prevY != 0;
            if (link.visible) {
                link.x1 = roundEven(prevX);
                link.y1 = roundEven(prevY);
                link.x2 = x;
                link.y2 = marker.top + 50;
            }
            prevX = float(x);
            prevY = y;
        } else {
            marker.visible = false;
            link.visible = false;
        }
        // Only the first kNamedPoints slots have name labels.
        if (m <= kNamedPoints) {
            LabelElement &name = f.label(kPointNames, m);
            name.visible = true;
            name.caption = p.name;
            name.width = nameWidth;
            name.top = 2080;
            name.height = 170;
            name.left = x - nameWidth / 2;
        }
    }
    // Slots left shown by an earlier draw with more points are hidden here.
    for (int m = count + 1; m <= kChartPoints; ++m) {
        f.label(kPointMarkers, m).visible = false;
        f.line(kTicks, m).visible = false;
        f.line(kSegments, m).visible = false;
        if (m <= kNamedPoints)
            f.label(kPointNames, m).visible = false;
    }
}

// Returns 0 when no point has a positive value. chartScale then returns 0 as well, which puts
// every marker on the reference level.
float bestOf(const QList<Point> &points)
{
    float best = 0;
    for (const Point &p : points) {
        if (p.value && *p.value > best)
            best = *p.value;
    }
    return best;
}

// Participant-weighted average of the rows, rounded; none without participants.
std::optional<float> weightedAverage(const QList<const ChartRow *> &rows)
{
    // Rows without an average are skipped, and a row with 0 participants adds nothing. Example: 80
    // for 30 participants and 70 for 10 give 3100 / 40 = 77.5.
    float sum = 0;
    int count = 0;
    for (const ChartRow *r : rows) {
        if (!r->average)
            continue;
        sum += *r->average * float(r->participants);
        count += r->participants;
    }
    if (count == 0)
        return std::nullopt;
    return roundedTwo(sum / float(count));
}

QList<ChartRow> blockOf(const ComparisonData &data, int subject)
{
    // The rows must be in subject order with one row per class. Example: subject 1 with 4 classes
    // takes rows 4 to 7. A rows list that is too short gives a shorter or empty block.
    return data.rows.mid(subject * data.classItems.size(), data.classItems.size());
}

} // namespace

// The average is rounded through its two-place text, so chart values match what the grid shows.
// Only a row with an average gets a details tooltip.
ChartRow chartRowOf(const ClassStatisticsRow &row)
{
    ChartRow c;
    c.teacher = row.teacher;
    c.participants = row.participants;
    if (const std::optional<float> average = row.average())
        c.average = formatScore(*average, 2).toFloat();
    const QStringList t = statisticsRowTexts(row);
    if (c.average) {
        c.details = QStringLiteral("平均分:%1 参考人数:%2 最高分:%3 最低分:%4 及格率:%5%")
                        .arg(t[kStatAverage], t[kStatParticipants], t[kStatHighest], t[kStatLowest], t[kStatPassRate]);
    }
    return c;
}

// Fill rows without statistics are left out; the rest keep their fill order.
ComparisonData comparisonDataOf(const QStringList &subjects, const QStringList &classItems, const StatisticsFill &fill)
{
    ComparisonData data{subjects, classItems, {}};
    for (const std::optional<ClassStatisticsRow> &row : fill.rows) {
        if (row)
            data.rows.append(chartRowOf(*row));
    }
    return data;
}

// Rounds through the same two-place score text the grid uses.
float roundedTwo(float value)
{
    return formatScore(value, 2).toFloat();
}

// Uses the same weighting as weightedAverage. Without participants the sum is also 0, so 0 is
// returned.
float groupAverage(const QList<ChartRow> &rows)
{
    float sum = 0;
    int count = 0;
    for (const ChartRow &r : rows) {
        if (!r.average)
            continue;
        sum += *r.average * float(r.participants);
        count += r.participants;
    }
    return count == 0 ? sum : roundedTwo(sum / float(count));
}

// Example: best 85 and reference 75 give 200 / 10 = 20, so the best marker's top stands at 1150 −
// 200 = 950. When best is 0 or equals the reference, best itself is returned.
float chartScale(float best, float reference)
{
    if (best != 0 && best != reference)
        return roundedTwo(200 / (best - reference));
    return best;
}

// Spreads the points evenly from 360 to 3840, and a single point stands at 360. Example: 3 points
// sit at 360, 2100 and 3840.
int pointX(int m, int points)
{
    if (points <= 1)
        return 360;
    return roundEven(360 + double(m - 1) * 3480 / (points - 1));
}

// Builds frame d once, with the axes, the reference line, the captions and every point slot
// hidden. placePoints later shows and moves only the slots a chart uses.
ChartFrame designComparisonChart(int d)
{
    ChartFrame f(QString(), 0, 0, kFrameWidth, kFrameHeight);
    placeFrame(f, d);
    ShapeElement &plot = f.shape(kPlotBack, 0);
    plot.kind = ShapeElement::Kind::Rectangle;
    plot.left = 300;
    plot.top = 435;
    plot.width = 3855;
    plot.height = 1635;
    plot.fill = plot.border = kSilver;
    LineElement &yAxis = f.line(kYAxis, 0);
    yAxis = {240, 480, 240, 2040};
    yAxis.width = 2;
    LineElement &xAxis = f.line(kXAxis, 0);
    xAxis = {240, 2040, 4200, 2040};
    xAxis.width = 2;
    for (LabelElement *arrow : {&chartText(f, kCaptions, 0, QStringLiteral("↑"), 145, 360, 200, 240),
                                &chartText(f, kArrowHeads, 0, QStringLiteral("→"), 4080, 1920, 240, 240)}) {
        arrow->bold = true;
        arrow->axisMark = true;
    }
    chartText(f, kCaptions, 1, QStringLiteral("分数"), 360, 240, 600, 240);
    LabelElement &yTitle = chartText(f, kCaptions, 2, QStringLiteral("年级组平均分"), 30, 720, 210, 1260);
    yTitle.fore = kBlue;
    yTitle.pointSize = 7.5;
    yTitle.lineHeight = 200;

    LineElement &reference = f.line(kReferenceLine, 0);
    reference = {240, kReferenceY, 4560, kReferenceY};
    reference.colour = kBlue;
    // The reference caption ends short of the frame's border; the axis caption stands
    // above the x axis and ends where its arrow begins.
    LabelElement &refCaption = chartText(f, kReferenceCaption, 0, QString(), 3870, 1320, 735, 375);
    refCaption.fore = kBlue;
    refCaption.z = 1;
    LabelElement &axisCaption = chartText(f, kAxisCaption, 0, QString(), 3240, 1740, 780, 255);
    axisCaption.alignment = Qt::AlignRight;
    axisCaption.wordWrap = false;
    LabelElement &box = chartText(f, kExplanationBox, 0, kExplanation, 120, 2350, 4455, 730);
    box.opaque = true;
    box.border = true;
    box.back = kWhite;
    box.pointSize = 7.5;

    for (int m = 1; m <= kChartPoints; ++m) {
        LineElement &tick = f.line(kTicks, m);
        tick = {360, 1970, 360, 2040};
        tick.width = 3;
        tick.visible = false;
        LabelElement &marker = f.label(kPointMarkers, m);
        marker.left = 310;
        marker.width = marker.height = 105;
        marker.back = kRed;
        marker.opaque = true;
        marker.z = 2;
        marker.visible = false;
        LineElement &link = f.line(kSegments, m);
        link.z = 1;
        link.visible = false;
        if (m <= kNamedPoints) {
            LabelElement &name = chartText(f, kPointNames, m, QString(), 135, 2080, 450, 170);
            name.pointSize = 7.5;
            name.alignment = Qt::AlignHCenter;
            name.wordWrap = false;
            name.visible = false;
        }
    }
    return f;
}

// Draws one frame per subject, limited by kChartFrames and by the frames given. Each class becomes
// a point with its own average and its details as the tooltip, set against the subject's
// participant-weighted group average. The return value lets the caller hide the frames left
// unused.
int drawClassComparison(QList<ChartFrame *> frames, const ComparisonData &data)
{
    int d = 0;
    for (; d < data.subjects.size() && d < kChartFrames && d < frames.size(); ++d) {
        ChartFrame &f = *frames[d];
        placeFrame(f, d);
        startChart(f, QStringLiteral("各班(") + data.subjects[d] + QStringLiteral(")成绩对比分析图"),
                   QStringLiteral("班级"));
        const QList<ChartRow> block = blockOf(data, d);
        QList<Point> points;
        for (int k = 0; k < block.size(); ++k)
            points.append({block[k].average, data.classItems[k], {}, block[k].details});
        const float average = groupAverage(block);
        setReference(f, QStringLiteral("组平均分"), average);
        placePoints(f, points, average, chartScale(bestOf(points), average), 450);
    }
    return d;
}

// Teachers are taken in first-seen order, and empty names are left out. Each teacher's point is
// the weighted average over the rows of that subject they teach.
int drawTeacherComparison(QList<ChartFrame *> frames, const ComparisonData &data)
{
    int d = 0;
    for (; d < data.subjects.size() && d < kChartFrames && d < frames.size(); ++d) {
        ChartFrame &f = *frames[d];
        placeFrame(f, d);
        startChart(f, QStringLiteral("学科(") + data.subjects[d] + QStringLiteral(")任课教师成绩对比分析图"),
                   QStringLiteral("任课教师"));
        const QList<ChartRow> block = blockOf(data, d);
        QStringList teachers;
        for (const ChartRow &r : block) {
            if (!r.teacher.isEmpty() && !teachers.contains(r.teacher))
                teachers.append(r.teacher);
        }
        QList<Point> points;
        for (const QString &teacher : teachers) {
            QList<const ChartRow *> taught;
            for (const ChartRow &r : block) {
                if (r.teacher == teacher)
                    taught.append(&r);
            }
            const std::optional<float> value = weightedAverage(taught);
            // An average of exactly 0 is drawn as no marker.
            points.append({value && *value != 0 ? value : std::nullopt, teacher, QStringLiteral("所教全部学生平均分:"), {}});
        }
        const float average = groupAverage(block);
        setReference(f, QStringLiteral("科平均分"), average);
        placePoints(f, points, average, chartScale(bestOf(points), average), 550);
    }
    return d;
}

// Only the first frame is used, centred on the sheet. Each class's value pools its rows across all
// subjects by participants.
int drawWholeClassComparison(QList<ChartFrame *> frames, const ComparisonData &data, int sheetWidth)
{
    if (frames.isEmpty() || data.classItems.isEmpty())
        return 0;
    ChartFrame &f = *frames[0];
    f.caption = QStringLiteral("各班(整体)成绩对比分析图");
    f.left = (sheetWidth - f.width) / 2;
    f.top = 2000;
    f.label(kAxisCaption, 0).caption = QStringLiteral("班级");

    QList<Point> points;
    float total = 0;
    for (int k = 0; k < data.classItems.size(); ++k) {
        QList<const ChartRow *> ofClass;
        for (int s = 0; s < data.subjects.size(); ++s)
            ofClass.append(&data.row(s, k));
        const float value = weightedAverage(ofClass).value_or(0);
        total += value;
        points.append({value != 0 ? std::optional<float>(value) : std::nullopt, data.classItems[k],
                       QStringLiteral("本班整体平均分:"), {}});
    }
    // The reference is the plain mean of the class values. A class without participants counts as
    // 0 in it.
    const float line = total / float(data.classItems.size());
    setReference(f, QStringLiteral("组平均线"), line);
    placePoints(f, points, line, chartScale(bestOf(points), line), 450);
    return 1;
}

} // namespace tessaly::grades
