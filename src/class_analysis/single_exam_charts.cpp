#include "class_analysis/single_exam_charts.h"

#include "widgets/chart_parts.h"
#include "base/format.h"

#include <algorithm>

namespace tessaly::analysis {

using namespace chart;

namespace {

const QString kLevelBars = QStringLiteral("Label2");
const QString kLevelCaptions = QStringLiteral("Label3");
const QString kBandCaptions = QStringLiteral("Label8");     // the score bands' counts
const QString kNumberCover = QStringLiteral("Label9");      // hides the axis numbers beyond the class
const QString kSummaryBars = QStringLiteral("Label10");     // item 0: the block of field titles
const QString kSummaryValues = QStringLiteral("Label11");   // the block's values

LabelElement &bar(ChartFrame &f, const QString &array, int index, int left, int width, QRgb colour)
{
    LabelElement &l = f.label(array, index);
    l.left = left;
    l.width = width;
    l.back = colour;
    l.opaque = true;
    l.border = true;
    l.alignment = Qt::AlignHCenter;
    return l;
}

LabelElement &valueCaption(ChartFrame &f, const QString &array, int index, int left, int width)
{
    LabelElement &l = f.label(array, index);
    l.left = left;
    l.width = width;
    l.height = 400;
    l.fore = kBlue;
    l.pointSize = kSmallPoints;
    l.alignment = Qt::AlignHCenter;
    return l;
}

void setBar(LabelElement &l, int baseline, int height)
{
    l.height = height;
    l.top = baseline - height;
}

// Axes of a chart: the y axis (Line1) with its arrow, the x axis (Line2 item)
// with its arrow.
void axes(ChartFrame &f, int yTop, int yBottom, int xAxisItem, int x1, int y1, int x2, int y2)
{
    LineElement &y = f.line(kYAxis, 0);
    y = {240, yTop, 240, yBottom};
    LineElement &x = f.line(kXAxis, xAxisItem);
    x = {x1, y1, x2, y2};
    x.width = 2;
    LabelElement &up = chartText(f, kArrowHeads, 1, QStringLiteral("↑"), 150, yTop - 150, 180);
    up.bold = true;
    up.alignment = Qt::AlignHCenter;
    up.axisMark = true;
    LabelElement &right = chartText(f, kArrowHeads, 0, QStringLiteral("→"), x2 - 200, y2 - 130, 240);
    right.bold = true;
    right.axisMark = true;
}

LabelElement &yTitle(ChartFrame &f, int index, const QString &caption, int left, int top)
{
    // Two ideographs in a narrow label stand one above the other.
    return chartText(f, kCaptions, index, caption, left, top, 210, 480);
}

// A band bar reaches this far under its right neighbour.
constexpr int kBandOverlap = 40;

// The band bar captions: "00 ｜10" … "140 ｜150", "70 ｜ 80" as designed.
QString bandCaption(int k)
{
    if (k == 8)
        return QStringLiteral("70 ｜ 80");
    return QStringLiteral("%1 ｜%2").arg((k - 1) * 10, 2, 10, QLatin1Char('0')).arg(k * 10);
}

int curveX(int position) { return 360 + 120 * position; }

void curveTick(ChartFrame &f, int p)
{
    LineElement &t = f.line(kTicks, p);
    const bool fifth = p % 5 == 4;
    t = {curveX(p), fifth ? 1920 : 1965, curveX(p), fifth ? 2040 : 2035};
}

void curveMarker(ChartFrame &f, int p, int total)
{
    ShapeElement &m = f.shape(kMarkers, p);
    m.kind = ShapeElement::Kind::Circle;
    m.width = m.height = p >= total - 2 ? 75 : 70;
    m.left = curveX(p) - 30;
    m.fill = kOrange;
    m.border = kOrange;
}

void axisNumber(ChartFrame &f, int i)
{
    LabelElement &l = chartText(f, kBarsAndNumbers, 15 + i, QString::number(5 * i), 720 + 600 * (i - 1), 2040, 240, 200);
    l.pointSize = kSmallPoints;
    l.alignment = Qt::AlignHCenter;
}

constexpr int kDesignPositions = 90;   // markers and ticks as designed
// "平均线" stands this far above its line's height: its text ends above the line.
constexpr int kAverageTitleAbove = 260;
constexpr int kPlotTop = 480;   // the y axis's top

// Where "平均线" stands above the average line at y: the place nearest the
// line, then nearest the left, a student's step at a time along the line up to
// `last`, that the curve's first `n` markers and segments and the texts beside
// it leave free; below the line when there is none above; its designed place
// when there is none at all.
QPoint averageTitlePlace(const ChartFrame &f, int n, int y, int last)
{
    const LabelElement &title = *f.findLabel(kCaptions, 8);
    const QPoint designed(300, y - kAverageTitleAbove);
    QList<QRect> texts;
    for (const int index : {9, 15})   // "分数" and the average's value
        if (const LabelElement *l = f.findLabel(kCaptions, index))
            texts.append(QRect(l->left, l->top, l->width, l->height));
    const auto clearAt = [&](int left, int top) {
        // The text's ink, give or take a pixel.
        const QRect ink(left, top + 30, title.width, 210);
        for (const QRect &r : texts)
            if (r.intersects(ink))
                return false;
        for (int p = 0; p < n; ++p) {
            const ShapeElement *m = f.findShape(kMarkers, p);
            if (m && m->visible && ink.intersects(QRect(m->left, m->top, m->width, m->height)))
                return false;
            const LineElement *s = f.findLine(kSegments, p);
            if (!s || !s->visible || std::max(s->x1, s->x2) < ink.left() || std::min(s->x1, s->x2) > ink.right())
                continue;
            // The segment's heights over the part of the text's span it crosses.
            const int lo = std::max(ink.left(), std::min(s->x1, s->x2));
            const int hi = std::min(ink.right(), std::max(s->x1, s->x2));
            const auto at = [&](int x) {
                return s->x1 == s->x2 ? double(s->y1) : s->y1 + double(s->y2 - s->y1) * (x - s->x1) / (s->x2 - s->x1);
            };
            const double y1 = s->x1 == s->x2 ? std::min(s->y1, s->y2) : at(lo);
            const double y2 = s->x1 == s->x2 ? std::max(s->y1, s->y2) : at(hi);
            if (std::min(y1, y2) < ink.bottom() + 15 && std::max(y1, y2) > ink.top() - 15)
                return false;
        }
        return true;
    };
    for (int top = designed.y(); top >= kPlotTop - 240; top -= 60)
        for (int left = designed.x(); left <= last; left += 120)
            if (clearAt(left, top))
                return {left, top};
    // Below the line where the curve leaves no room above it.
    for (int top = y; top <= 2040 - 300; top += 60)
        for (int left = designed.x(); left <= last; left += 120)
            if (clearAt(left, top))
                return {left, top};
    return designed;
}

// A title above its bar stands within the full-mark or participant bar behind
// (Top 600), clear of that bar's top and of its own bar's: a bar whose top is
// higher than this leaves it no room there.
constexpr int kHighestTopWithTitleAbove = 800;

// "place": the bar on the baseline, its title above it and its value caption
// inside its top; a low bar keeps both at fixed heights. A bar reaching near
// the top of the bar behind it leaves no room above it: its title stands
// inside its top, above the value. A text on its bar is white, one beside it
// black.
void place(ChartFrame &f, int barIndex, int titleIndex, int captionIndex, int height)
{
    LabelElement &b = f.label(kSummaryBars, barIndex);
    setBar(b, 2880, height);
    LabelElement &title = f.label(kCaptions, titleIndex);
    LabelElement &caption = f.label(kCaptions, captionIndex);
    title.top = b.top - 150;
    caption.top = b.top + 200;
    if (title.top > 2280) {
        title.top = 2280;
        caption.top = 2630;
    }
    const bool titleOnBar = b.top < kHighestTopWithTitleAbove;
    if (titleOnBar)
        title.top = b.top + 15;
    title.fore = titleOnBar ? kWhite : kBlack;
    caption.fore = caption.top >= b.top ? kWhite : kBlack;
}

// A selected student without a score or rank: a zero bar, labels at fixed heights.
void placeMissing(ChartFrame &f, int barIndex, int titleIndex, int captionIndex, const QString &caption)
{
    LabelElement &b = f.label(kSummaryBars, barIndex);
    b.height = 0;
    b.top = 2380;
    LabelElement &title = f.label(kCaptions, titleIndex);
    title.top = 2230;
    title.fore = kBlack;
    LabelElement &c = f.label(kCaptions, captionIndex);
    c.top = 2580;
    c.caption = caption;
    c.fore = kBlack;
}

} // namespace

// ---- Design-time frames -------------------------------------------------------

ChartFrame designBandChart()
{
    ChartFrame f(QStringLiteral("本试各分数段分布图"), 120, 480, 4095, 3255);
    axes(f, 360, 2880, 0, 240, 2895, 3960, 2880);
    yTitle(f, 11, QStringLiteral("人数"), 45, 360);
    chartText(f, kCaptions, 1, QStringLiteral("0"), 120, 2880, 120);
    chartText(f, kCaptions, 14, QStringLiteral("低——→高　　　　　　分数段值"), 1320, 2955, 2700).wordWrap = false;
    chartText(f, kCaptions, 2, QStringLiteral("图例：有色框内是分数段，顶端是人数"), 480, 240, 3500).wordWrap = false;
    const int w = 243;
    for (int k = 1; k <= 15; ++k) {
        LabelElement &b = bar(f, kBarsAndNumbers, k, 240 + (k - 1) * w, w + 40, kCyan);
        b.caption = bandCaption(k);
        b.pointSize = kSmallPoints;
        b.pointer = true;
        setBar(b, 2880, 400 + 120 * ((k * 7) % 12));
        LabelElement &c = valueCaption(f, kBandCaptions, k - 1, b.left, b.width);
        c.caption = QStringLiteral("人");
        c.height = 200;
        c.top = b.top - 200;
        c.wordWrap = false;   // one line, smaller rather than broken
    }
    return f;
}

ChartFrame designLevelChart()
{
    ChartFrame f(QStringLiteral("总体级别分布图"), 4320, 480, 2295, 3255);
    axes(f, 360, 2880, 1, 240, 2895, 2160, 2880);
    yTitle(f, 12, QStringLiteral("人数"), 45, 360);
    chartText(f, kCaptions, 13, QStringLiteral("级别"), 1800, 2955, 420);
    chartText(f, kCaptions, 5, QStringLiteral("优、良、合格、差"), 240, 2955, 1560).wordWrap = false;
    const int lefts[] = {255, 720, 1200, 1680};
    // Each value over the part of its bar the next bar leaves open, a pixel in
    // from either side, so that values of bars level with each other keep apart.
    const int openEnds[] = {720, 1200, 1680, 2160};
    const char16_t *names[] = {u"优秀", u"良好", u"合格", u"较差"};
    const int sample[] = {1200, 1800, 1400, 600};
    for (int k = 0; k < 4; ++k) {
        LabelElement &b = bar(f, kLevelBars, k, lefts[k], 480, k < 3 ? kRed : kGreen);
        b.caption = QString::fromUtf16(names[k]);
        setBar(b, 2880, sample[k]);
        LabelElement &c = valueCaption(f, kLevelCaptions, k, lefts[k] + 15, openEnds[k] - lefts[k] - 30);
        c.caption = QStringLiteral("无");
        c.top = b.top - 400;
    }
    return f;
}

ChartFrame designSingleStudentChart()
{
    ChartFrame f(QStringLiteral("单生分析图"), 6720, 480, 1815, 4575);
    axes(f, 360, 2880, 3, 240, 2880, 1680, 2880);
    chartText(f, kCaptions, 3, QStringLiteral("0"), 120, 2880, 120);
    struct Bar {
        int item, left, width;
        QRgb colour;
        int title, caption;   // Label7 items; caption -1: none
        const char16_t *titleText;
    };
    // Bars wide enough for a value such as "90.05" at the smallest caption size;
    // a value with its unit ("99.5分") breaks before the unit.
    const Bar bars[] = {
        {4, 240, 600, kGreen, 21, -1, u"满分100"},
        {2, 240, 300, kBlue, 20, 22, u"平均"},
        {3, 540, 300, kRed, 16, 23, u"本人"},
        {1, 960, 600, kGreen, 4, -1, u"参试60人"},
        {5, 960, 300, kBlue, 25, 24, u"及格"},
        {6, 1260, 300, kRed, 27, 26, u"本人"},
    };
    for (const Bar &b : bars) {
        LabelElement &l = bar(f, kSummaryBars, b.item, b.left, b.width, b.colour);
        const bool fixed = b.caption < 0;
        // The full-mark and participant bars stand behind the bars drawn over them.
        const int layer = fixed ? 0 : 1;
        l.z = layer;
        setBar(l, 2880, fixed ? 2295 : 1200);
        LabelElement &t = chartText(f, kCaptions, b.title, QString::fromUtf16(b.titleText), b.left,
                                    fixed ? 240 : l.top - 150, b.width, 180);
        t.pointSize = kSmallPoints;
        t.alignment = Qt::AlignHCenter;
        t.wordWrap = false;
        t.z = layer;
        if (!fixed) {
            LabelElement &c = valueCaption(f, kCaptions, b.caption, b.left, b.width);
            c.top = l.top + 200;
            c.height = 360;
            c.fore = kWhite;
            c.z = layer;
        }
    }
    LabelElement &name = chartText(f, kCaptions, 19, QStringLiteral("显示学生名"), 480, 2955, 1200);
    name.fore = kBlue;
    // One field title a line, level with the values of Label11.
    LabelElement &block = chartText(f, kSummaryBars, 0,
                                    QStringLiteral("点击右侧学生名即可\n满    分：\n平 均 分：\n本人得分：\n"
                                                   "参试人数：\n上有人数：\n下有人数："),
                                    75, 3195, 1695, 1320);
    block.pointSize = kSmallPoints;
    block.lineHeight = 180;
    block.wordWrap = false;
    block.border = true;
    const char16_t *values[] = {u"100分", u"0.00分", u"00000分", u"60人", u"00000分", u"00000分"};
    for (int i = 0; i < 6; ++i) {
        LabelElement &v = chartText(f, kSummaryValues, i, QString::fromUtf16(values[i]), 960, 3375 + 180 * i, 780, 180);
        v.pointSize = kSmallPoints;
        v.fore = kBlue;
    }
    return f;
}

ChartFrame designScoreCurveChart()
{
    ChartFrame f(QStringLiteral("每生成绩总体分布图"), 120, 5040, 8415, 2295);
    const int xe = curveX(kDesignPositions - 1);
    hatchedBack(f, 300, 420, xe - 360, 1635);
    axes(f, 480, 2040, 2, 240, 2040, xe + 200, 2040);
    chartText(f, kCaptions, 9, QStringLiteral("分数"), 360, 240, 480);
    chartText(f, kCaptions, 7, QStringLiteral("0"), 120, 2040, 120);
    chartText(f, kCaptions, 10, QStringLiteral("学号"), xe - 100, 2070, 480);
    chartText(f, kCaptions, 28, QStringLiteral("图例：横座标轴是学号，细实线标明本生缺考。"), 3360, 170, 4800).wordWrap = false;
    LabelElement &blank = f.label(kNumberCover, 0);
    blank.opaque = true;
    blank.back = kFrameBack;
    blank.top = 1965;
    blank.height = 255;
    blank.left = xe - 200;
    blank.width = std::max(0, f.width - blank.left - 120);
    blank.z = 1;   // over the axis numbers beyond the class
    for (LabelElement *over : {&f.label(kArrowHeads, 0), &f.label(kCaptions, 10)})
        over->z = 2;
    f.line(kXAxis, 2).z = 2;
    for (int i = 1; i <= kDesignPositions / 5; ++i)
        axisNumber(f, i);
    for (int p = 0; p < kDesignPositions; ++p) {
        curveTick(f, p);
        curveMarker(f, p, kDesignPositions);
        f.shape(kMarkers, p).top = 1200;
        LineElement &s = f.line(kSegments, p);
        s.colour = kOrange;
        s.visible = false;
    }
    f.hideLinesFrom(kSegments, 0);
    LineElement &average = f.line(kAverageLine, 0);
    average = {240, 1200, xe - 100, 1200, kBlue};
    average.dotted = true;
    LabelElement &avgTitle = chartText(f, kCaptions, 8, QStringLiteral("平均线"), 300, 1200 - kAverageTitleAbove, 600);
    avgTitle.fore = kBlue;
    avgTitle.wordWrap = false;
    LabelElement &avgCaption = chartText(f, kCaptions, 15, QStringLiteral("平均分"), xe - 200, 1050, 1200, 180);
    avgCaption.fore = kBlue;
    avgCaption.pointSize = kSmallPoints;
    avgCaption.wordWrap = false;
    avgCaption.z = 2;
    return f;
}

// ---- Drawing -------------------------------------------------------------------

void drawLevelChart(ChartFrame &f, const ExamStatistics &s)
{
    const int max = std::max(1, *std::max_element(s.levels.begin(), s.levels.end()));
    const int unit = roundEven(2000.0 / max);
    for (int k = 0; k < 4; ++k) {
        const int count = s.levels[size_t(k)];
        LabelElement &b = f.label(kLevelBars, k);
        setBar(b, 2880, count * unit);
        b.visible = true;
        LabelElement &c = f.label(kLevelCaptions, k);
        c.top = b.top - 400;
        c.caption = QStringLiteral("%1人%2%").arg(count).arg(FormatFixed(100.0 * count / s.participants, 2));
        c.visible = true;
    }
}

void drawBandChart(ChartFrame &f, const ExamStatistics &s, const QString &tipHead)
{
    const int nb = s.bands;
    const int w = roundEven(3650.0 / nb);
    int maxb = 0;
    for (int k = 1; k <= nb; ++k)
        maxb = std::max(maxb, s.band[size_t(k)]);
    if (maxb == 0)
        maxb = 200;
    const int unit = roundEven(2000.0 / maxb);
    const QString tipMiddle = QStringLiteral("总人数:%1 参考人数:%2 满分:%3 平均分:%4本分数段:")
                                  .arg(s.students)
                                  .arg(s.participants)
                                  .arg(formatSingle(s.fullMark), FormatFixed(s.average, 2));
    for (int k = 1; k <= nb; ++k) {
        const int count = s.band[size_t(k)];
        LabelElement &b = f.label(kBarsAndNumbers, k);
        b.width = w + kBandOverlap;
        b.left = 240 + (k - 1) * w;
        b.visible = true;
        setBar(b, 2880, count * unit);
        b.toolTip = tipHead + tipMiddle + QString::number(count) + QStringLiteral("人");
        b.back = 10.0 * k <= 0.6 * s.fullMark ? kBrightGreen : kRed;
        LabelElement &c = f.label(kBandCaptions, k - 1);
        c.top = b.top - 200;
        c.caption = QString::number(count) + QStringLiteral("人");
        // Over the part of the bar its right neighbour leaves open, so that a
        // count between two taller bars keeps off both.
        c.left = b.left + (k > 1 ? kBandOverlap : 0);
        c.width = w - (k > 1 ? kBandOverlap : 0);
        c.visible = true;
    }
    for (int k = nb + 1; k <= 15; ++k) {
        f.label(kBarsAndNumbers, k).visible = false;
        f.label(kBandCaptions, k - 1).visible = false;
    }
}

CurveLayout scoreCurveLayout(int students)
{
    if (students < 66)
        return {8415, 4455, 6960};
    // The x axis ends at x(N + 1) + 200, its arrow beyond it.
    const int axisEnd = curveX(students + 1) + 200;
    return {std::max(11655, axisEnd + 360), 2175, 4680};
}

void drawScoreCurve(ChartFrame &f, const QList<ExamRow> &rows, const ExamStatistics &s)
{
    const int n = int(rows.size());
    const int positions = std::max(kDesignPositions, n);
    const int unit = roundEven(1560.0 / roundEven(s.fullMark));
    f.width = scoreCurveLayout(n).frameWidth;

    const int y = roundEven(2040 - double(unit) * s.sum / s.participants);
    LineElement &average = f.line(kAverageLine, 0);
    average.y1 = average.y2 = y;
    LabelElement &avgTitle = f.label(kCaptions, 8);
    LabelElement &avgCaption = f.label(kCaptions, 15);
    avgCaption.top = y - 150;
    avgCaption.caption = QStringLiteral("平均分") + FormatFixed(s.average, 2);

    // Arrays as long as the class: a class past the designed 90 positions gets more.
    for (int p = kDesignPositions; p < positions; ++p) {
        curveTick(f, p);
        curveMarker(f, p, positions);
        f.line(kSegments, p - 1).colour = kOrange;
    }
    for (int i = kDesignPositions / 5 + 1; i <= (positions + 4) / 5; ++i)
        axisNumber(f, i);

    bool havePrevious = false;
    QPoint previous;
    for (int j = 1; j <= n; ++j) {
        const int p = j - 1;
        ShapeElement &marker = f.shape(kMarkers, p);
        LineElement &tick = f.line(kTicks, p);
        tick.visible = true;
        const std::optional<float> score = rows[p].score;
        if (score) {
            marker.top = roundEven(2010 - double(*score) * unit);
            marker.left = curveX(p) - 30;
            marker.visible = true;
            const QPoint here(curveX(p), marker.top + 30);
            if (j >= 2) {
                LineElement &segment = f.line(kSegments, p - 1);
                segment.x1 = previous.x();
                segment.y1 = previous.y();
                segment.x2 = here.x();
                segment.y2 = here.y();
                segment.visible = havePrevious;
            }
            previous = here;
            havePrevious = true;
            tick.width = 2;
        } else {
            if (j >= 2)
                f.line(kSegments, p - 1).visible = false;
            marker.visible = false;
            tick.width = 1;
        }
    }

    const int xe = curveX(n + 1);
    f.line(kXAxis, 2).x2 = xe + 200;
    f.label(kCaptions, 10).left = xe - 100;
    f.label(kArrowHeads, 0).left = xe;
    average.x2 = xe - 100;
    f.shape(kPlotBack, 0).width = xe - 360;
    LabelElement &blank = f.label(kNumberCover, 0);
    blank.left = xe - 200;
    blank.width = std::max(0, f.width - blank.left - 120);
    // Beside the curve's end, but inside the frame.
    avgCaption.left = std::min(xe - 200, f.width - avgCaption.width - 60);
    // The title starts over the line, at least a student's step before its end.
    const QPoint titleAt = averageTitlePlace(f, n, y, xe - 220);
    avgTitle.left = titleAt.x();
    avgTitle.top = titleAt.y();

    f.hideShapesFrom(kMarkers, n);
    f.hideLinesFrom(kTicks, n);
    f.hideLinesFrom(kSegments, std::max(n - 1, 0));
}

void drawSingleStudentChart(ChartFrame &f, const ExamStatistics &s, const QList<ExamRow> &rows,
                            const ExamRow *student)
{
    const int n = std::max(s.participants, 1);
    const int ur = roundEven(2295.0 / n);
    const int us = roundEven(2295.0 / roundEven(s.fullMark));
    const QString fullMark = formatSingle(s.fullMark);

    // 1. Reset the student's bars and texts.
    for (int title : {27, 16}) {
        LabelElement &t = f.label(kCaptions, title);
        t.top = 2280;
        t.fore = kBlack;
    }
    for (int caption : {26, 23}) {
        LabelElement &c = f.label(kCaptions, caption);
        c.top = 2630;
        c.caption.clear();
    }
    for (int item : {6, 3}) {
        LabelElement &b = f.label(kSummaryBars, item);
        b.top = 2880;
        b.height = 15;
    }
    for (int item : {2, 4, 5})
        f.label(kSummaryValues, item).caption = QStringLiteral("00000分");
    f.label(kCaptions, 19).caption = QStringLiteral("显示学生名");

    // 2. The fixed bars' titles and the values.
    f.label(kCaptions, 21).caption = QStringLiteral("满分") + fullMark;
    f.label(kCaptions, 4).caption = QStringLiteral("参试%1人").arg(s.participants);
    f.label(kSummaryValues, 0).caption = fullMark + QStringLiteral("分");
    f.label(kSummaryValues, 1).caption = FormatFixed(s.average, 2) + QStringLiteral("分");
    f.label(kSummaryValues, 3).caption = QStringLiteral("%1人").arg(s.participants);

    // 3. Passed.
    f.label(kCaptions, 24).caption = QStringLiteral("%1人").arg(s.passed());
    place(f, 5, 25, 24, s.passed() * ur);

    // 4. The student's standing.
    if (student) {
        f.label(kCaptions, 19).caption = student->name;
        if (!student->rank.isEmpty()) {
            const int rank = student->rank.toInt();
            f.label(kCaptions, 26).caption = student->rank + QStringLiteral("名");
            place(f, 6, 27, 26, (s.participants - rank) * ur);
        } else {
            placeMissing(f, 6, 27, 26, QStringLiteral("无次"));
        }
    }

    // 5. The average, as its two-decimal text; in its bar with one decimal from 100
    // on, so that it fits the bar (the info box keeps both).
    const QString average = FormatFixed(s.average, 2);
    f.label(kCaptions, 22).caption = average.size() > 5 ? FormatFixed(s.average, 1) : average;
    place(f, 2, 20, 22, roundEven(average.toDouble() * us));

    // 6. The student's score.
    if (student) {
        if (student->score) {
            const QString score = formatSingle(*student->score);
            f.label(kCaptions, 23).caption = score + QStringLiteral("分");
            f.label(kSummaryValues, 2).caption = score + QStringLiteral("分");
            place(f, 3, 16, 23, roundEven(double(*student->score) * us));
            const Standing standing = standingOf(*student, rows);
            f.label(kSummaryValues, 4).caption = QStringLiteral("%1人").arg(standing.above);
            f.label(kSummaryValues, 5).caption = QStringLiteral("%1人").arg(standing.below);
        } else {
            placeMissing(f, 3, 16, 23, QStringLiteral("无分"));
        }
    }
    f.line(kXAxis, 3).visible = true;
}

} // namespace tessaly::analysis
