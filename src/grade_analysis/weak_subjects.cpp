/*
 * Turns a class's exam scores into the weak-subject analysis and draws its two bar charts.
 * summariseSubject builds each SubjectScores entry of the matrix: mean and population standard
 * deviation over those who have a score. analyseWeakSubjects reads the chosen matrix indices and
 * gives each student raw and standard cells, both totals, competition ranks and the statistics
 * text. design*Chart builds a frame with every bar hidden. drawAverageBars or drawStudentBars then
 * fills bars 1..n and their captions, scaled onto the shared baseline, and hides whatever an
 * earlier, longer draw left showing.
 */
#include "grade_analysis/weak_subjects.h"

#include "widgets/chart_parts.h"
#include "school/standard_score.h"
#include "text/format.h"
#include "school/exam_columns.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace tessaly::grades {

using namespace chart;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kBarCaptions = QStringLiteral("Label8");
const QString kStudentBars = QStringLiteral("Label9");
const QString kAverageDashLine = QStringLiteral("Line6");
const QString kNoScores = QStringLiteral("无成绩");

constexpr int kBaseline = 2880;
constexpr int kChartWidth = 3650;
constexpr QRgb kAverageBar = bgr(0x8080FF);   // RGB 255,128,128

// A number as a shown text reads back: "-0.30" -> -0.3.
double shownValue(const QString &text)
{
    return text.trimmed().toDouble();
}

// yTop is the top of the y axis and sets the up arrow 150 above it. The average chart passes 600,
// so its arrow sits at 450. The x axis runs 10 below the baseline.
void axes(ChartFrame &f, int yTop)
{
    LineElement &y = f.line(kYAxis, 1);
    y = {240, yTop, 240, kBaseline};
    y.width = 2;
    LineElement &x = f.line(kXAxis, 1);
    x = {240, 2890, 3960, 2890};
    x.width = 2;
    LabelElement &up = chartText(f, kCaptions, 4, QStringLiteral("↑"), 150, yTop - 150, 180, 255);
    up.bold = true;
    up.alignment = Qt::AlignHCenter;
    up.wordWrap = false;
    up.axisMark = true;
    chartText(f, kCaptions, 5, QStringLiteral("0"), 120, kBaseline, 120, 255);
    LabelElement &right = chartText(f, kArrowHeads, 1, QStringLiteral("→"), 3840, 2805, 255, 255);
    right.bold = true;
    right.wordWrap = false;
    right.axisMark = true;
}

// Sets only the horizontal place, width and look of a bar. Height and top depend on the chart's
// scale, so the caller sets them through the returned reference.
LabelElement &subjectBar(ChartFrame &f, const QString &array, int index, int left, int width, QRgb colour)
{
    LabelElement &b = f.label(array, index);
    b.left = left;
    b.width = width;
    b.back = colour;
    b.opaque = true;
    b.border = true;
    b.pointer = true;
    b.alignment = Qt::AlignHCenter;
    b.pointSize = 7.5;
    b.visible = true;
    return b;
}

// The caption sits in a 200-high strip just above the bar, so the bar's top must be set before
// this call.
LabelElement &barCaption(ChartFrame &f, const QString &array, int index, const LabelElement &b)
{
    LabelElement &c = f.label(array, index);
    c.left = b.left;
    c.width = b.width;
    c.top = b.top - 200;
    c.height = 200;
    c.fore = kBlue;
    c.pointSize = 7.5;
    c.alignment = Qt::AlignHCenter;
    c.wordWrap = false;
    c.visible = true;
    return c;
}

} // namespace

// ---- Subjects and matrix ------------------------------------------------------------

SubjectScores summariseSubject(const school::ExamSubject &subject, const QVector<std::optional<float>> &scores)
{
    SubjectScores s;
    s.column = subject.column;
    s.subject = subject.subject;
    s.scores = scores;
    // The mean adds in float. The deviation adds in double, with squares, to limit loss in the sum
    // of squares.
    float sum = 0;
    double exactSum = 0, squares = 0;
    for (const std::optional<float> &x : scores) {
        // A missing score counts neither in the sums nor as a participant.
        if (!x)
            continue;
        sum += *x;
        exactSum += *x;
        squares += double(*x) * double(*x);
        ++s.participants;
    }
    // With no participant, average and stdDev keep the values SubjectScores starts with.
    if (s.participants > 0) {
        s.average = sum / float(s.participants);
        s.stdDev = float(school::populationStdDev(s.participants, exactSum, squares));
    }
    return s;
}

QString participantText(int students, int participants)
{
    // For example, (40, 0) gives "(共40人,没有成绩)" and (40, 38) gives "(共40人,38人参考)".
    if (participants == 0)
        return QStringLiteral("(共%1人,没有成绩)").arg(students);
    return QStringLiteral("(共%1人,%2人参考)").arg(students).arg(participants);
}

QString subjectOfListItem(const QString &item)
{
    // Cuts at the first ASCII '(', so "数学(120)" gives "数学". An item without one is returned whole.
    const qsizetype bracket = item.indexOf(QLatin1Char('('));
    return bracket < 0 ? item : item.left(bracket);
}

SubjectCountCheck checkSubjectCount(int count, OverLimitText overLimit)
{
    // The checks run in order. A count of zero or less fails. A count above kMaxSubjects fails,
    // with the wording chosen by overLimit. A count of exactly one passes but carries a continue
    // question. Any other count passes with empty text.
    if (count <= 0)
        return {false, QStringLiteral("你还没有在(已有的考试)中选出哪些考试科目需要分析。")};
    if (count > kMaxSubjects)
        return {false, overLimit == OverLimitText::Analysis ? QStringLiteral("本程序最多不能超过15科考试。")
                                                            : QStringLiteral("本程序最大分析次数不能超过15科考试。")};
    if (count == 1)
        return {true, QStringLiteral("只选择一次考试进行分析，是看不出什么结果的。继续吗？")};
    return {true, QString()};
}

bool isWeakStandardScore(const QString &standardText)
{
    // An empty cell means no score, so a student without a score is never listed as weak.
    return !standardText.isEmpty() && isWeakStandardValue(shownValue(standardText));
}

bool isWeakStandardValue(double shown)
{
    // Strictly below: a value equal to kWeakThreshold is not weak.
    return shown < kWeakThreshold;
}

// ---- Analysis -----------------------------------------------------------------------

QStringList ranksOfShown(const QStringList &totals)
{
    QVector<std::optional<double>> values;
    values.reserve(totals.size());
    for (const QString &t : totals)
        values << (t.isEmpty() ? std::nullopt : std::optional<double>(shownValue(t)));
    return ranksOfValues(values);
}

QStringList ranksOfValues(const QVector<std::optional<double>> &totals)
{
    // From the highest down: a value's rank is one plus the place of the first of its equals.
    std::vector<std::pair<double, int>> order;
    order.reserve(size_t(totals.size()));
    for (int i = 0; i < totals.size(); ++i)
        if (totals[i])
            order.push_back({*totals[i], i});
    // The sort is not stable, but equals get one rank, so their order among themselves does not
    // matter. Values compare exactly, so callers pass values already rounded as shown.
    std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    // Entries without a value stay empty strings.
    QStringList ranks(totals.size());
    int rank = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        // Trace for 90, 85, 90 and none: sorted 90(0), 90(2), 85(1) gives ranks "1", "3", "1" and
        // "".
        if (k == 0 || order[k - 1].first != order[k].first)
            rank = int(k) + 1;
        ranks[order[k].second] = QString::number(rank);
    }
    return ranks;
}

// Each index in selected must be valid in matrix. names fixes the student count, and a student
// beyond a subject's score list counts as having no score.
WeakAnalysis analyseWeakSubjects(const QVector<SubjectScores> &matrix, const QVector<int> &selected,
                                 const QStringList &names)
{
    WeakAnalysis a;
    a.selected = selected;
    const int students = int(names.size());
    a.students.resize(students);
    for (StudentCells &cells : a.students) {
        cells.raw.reserve(selected.size());
        cells.standard.reserve(selected.size());
    }
    // Totals add the cells as shown: each cell's value is kept beside its text.
    QVector<float> rawTotals(students, 0), standardTotals(students, 0);
    QVector<bool> scored(students, false);
    a.statistics = QStringLiteral("     薄弱学科统计") + kCrLf;
    for (int k : selected) {
        const SubjectScores &s = matrix[k];
        a.headers << s.subject;
        // Each subject opens its own section of the statistics, followed by its weak students'
        // names and standard scores.
        a.statistics += kCrLf + QStringLiteral("科目:") + s.subject + kCrLf + QStringLiteral("………………………") + kCrLf;
        float standardSum = 0;
        for (int r = 0; r < students; ++r) {
            StudentCells &cells = a.students[r];
            // Empty raw and standard cells keep every student's cell lists one entry per selected
            // subject.
            const std::optional<float> x = r < s.scores.size() ? s.scores[r] : std::nullopt;
            if (!x) {
                cells.raw << QString();
                cells.standard << QString();
                continue;
            }
            // The text fills the cell. The value feeds the totals, the subject's standard sum and
            // the weak test.
            const QString standard = school::standardScoreText(*x, s.average, s.stdDev);
            const double standardValue = school::standardScoreValue(*x, s.average, s.stdDev);
            cells.raw << FormatFixed(*x, 1);
            cells.standard << standard;
            rawTotals[r] += float(roundedFixed(*x, 1));
            standardTotals[r] += float(standardValue);
            standardSum += float(standardValue);
            // A student with no score in any chosen subject keeps empty totals and ranks instead
            // of showing 0.
            scored[r] = true;
            if (isWeakStandardValue(standardValue))
                a.statistics += names[r] + QLatin1Char('(') + standard + QLatin1Char(')') + kCrLf;
        }
        a.averageCells << FormatFixed(s.average, 1);
        // Adds the standard scores of the participants only.
        a.standardSums << FormatFixed(standardSum, 2);
    }
    QVector<std::optional<double>> rawShown(students), standardShown(students);
    for (int r = 0; r < students; ++r) {
        StudentCells &cells = a.students[r];
        if (!scored[r])
            continue;
        cells.rawTotal = FormatFixed(rawTotals[r], 1);
        cells.standardTotal = FormatFixed(standardTotals[r], 2);
        // Ranking the rounded totals lets two students whose shown totals match share a rank
        // despite float residue.
        rawShown[r] = roundedFixed(rawTotals[r], 1);
        standardShown[r] = roundedFixed(standardTotals[r], 2);
    }
    const QStringList rawRanks = ranksOfValues(rawShown);
    const QStringList standardRanks = ranksOfValues(standardShown);
    for (int r = 0; r < students; ++r) {
        a.students[r].rawRank = rawRanks[r];
        a.students[r].standardRank = standardRanks[r];
    }
    return a;
}

// Counts the scores strictly above, both sides rounded to one decimal, so tied scores share a
// rank. A missing score ranks as 0, behind everyone with a score above 0.
int subjectRank(const SubjectScores &subject, std::optional<float> score)
{
    const double x = roundedFixed(score.value_or(0), 1);
    int above = 0;
    for (const std::optional<float> &other : subject.scores) {
        if (other && roundedFixed(*other, 1) > x)
            ++above;
    }
    return 1 + above;
}

QString studentBarTip(const QString &className, int students, const SubjectScores &subject,
                      std::optional<float> score)
{
    return className + QString::number(students) + QStringLiteral("人 参考") + QString::number(subject.participants)
           + QStringLiteral("人 ") + subject.subject + QStringLiteral("平均") + FormatFixed(subject.average, 2)
           + QStringLiteral("分 得") + formatSingle(score.value_or(0)) + QStringLiteral("分全班第")
           + QString::number(subjectRank(subject, score)) + QStringLiteral("名");
}

int barStep(int subjects)
{
    // For example, 5 subjects give 730 and 7 give 521. Bars are drawn w + 40 wide, so neighbours
    // overlap by 40. Zero subjects return the full width instead of dividing by zero.
    return subjects > 0 ? roundEven(double(kChartWidth) / subjects) : kChartWidth;
}

// ---- Subject-average chart ------------------------------------------------------------

ChartFrame designAverageChart()
{
    // Bars and captions stay hidden from index 0 until drawAverageBars fills them.
    ChartFrame f(QStringLiteral("各 学 科 情 况"), 120, 480, 4095, 3255);
    axes(f, 600);
    chartText(f, kCaptions, 16, QStringLiteral("平均分"), 30, 840, 210, 720);
    chartText(f, kCaptions, 17, QStringLiteral("学科"), 3600, 2955, 375, 255);
    LabelElement &note = chartText(f, kCaptions, 13, QStringLiteral("说明：顶端是相应学科平均分数"), 480, 300, 3495, 255);
    note.fore = kRed;
    note.wordWrap = false;
    chartText(f, kCaptions, 18, QStringLiteral("鼠标停于框内会显示其它信息"), 480, 2955, 3000, 255).wordWrap = false;
    f.hideLabelsFrom(kBarsAndNumbers, 0);
    f.hideLabelsFrom(kBarCaptions, 0);
    return f;
}

void drawAverageBars(ChartFrame &f, const QVector<SubjectScores> &matrix, const QVector<int> &selected,
                     const QString &className, int students)
{
    const int n = int(selected.size());
    const int w = barStep(n);
    int m = 0;
    // m becomes the highest average, rounded. If every average is 0, or none is chosen, it falls
    // back to 200 so the division cannot fail.
    for (int k : selected) {
        if (matrix[k].average > m)
            m = roundEven(matrix[k].average);
    }
    if (m == 0)
        m = 200;
    // The tallest bar comes out near 2200. Trace: a top average of 110 gives m = 110 and scale 20,
    // so the bar is 2200 high with its top at 680.
    const int scale = roundEven(2200.0 / m);
    for (int j = 1; j <= n; ++j) {
        const SubjectScores &s = matrix[selected[j - 1]];
        // Bars use indices 1..n and captions 0..n-1. Bar j starts at the y axis (240) plus (j - 1)
        // steps.
        LabelElement &b = subjectBar(f, kBarsAndNumbers, j, 240 + (j - 1) * w, w + 40, kAverageBar);
        b.height = int(std::lround(float(scale) * s.average));
        b.top = kBaseline - b.height;
        b.caption = s.subject;
        b.toolTip = className + QString::number(students) + QStringLiteral("人 参考")
                    + QString::number(s.participants) + QStringLiteral("人 平均") + FormatFixed(s.average, 2)
                    + QStringLiteral("分");
        LabelElement &c = barCaption(f, kBarCaptions, j - 1, b);
        // A subject without participants is captioned with its name and 无成绩. The unit 分 is added
        // only when there are 7 bars or fewer, where it fits.
        if (s.participants == 0)
            c.caption = s.subject + kNoScores;
        else
            c.caption = FormatFixed(s.average, 2) + (n <= 7 ? QStringLiteral("分") : QString());
    }
    // This hides bars and captions left by an earlier draw with more subjects. Bar 0 is never
    // shown.
    f.hideLabelsFrom(kBarsAndNumbers, n + 1);
    f.hideLabelsFrom(kBarCaptions, n);
    f.label(kBarsAndNumbers, 0).visible = false;
}

// ---- One student's subject chart --------------------------------------------------------

ChartFrame designStudentChart()
{
    // Same size as the average chart, placed to its right at 4440.
    ChartFrame f(QString(), 4440, 480, 4095, 3255);
    axes(f, 480);
    LabelElement &title = chartText(f, QStringLiteral("Label3"), 2, QStringLiteral("各学科横向对比情况"), 1680, 120, 2055, 330);
    title.bold = true;
    title.wordWrap = false;
    chartText(f, kCaptions, 6, QStringLiteral("学生姓名"), 720, 120, 975, 255).fore = kRed;
    LabelElement &note = chartText(f, kCaptions, 13, QStringLiteral("说明：红虚线是平均分数，顶端是学生分数"), 480, 480, 3495, 255);
    note.fore = kRed;
    note.wordWrap = false;
    LineElement &average = f.line(kAverageDashLine, 0);
    average = {240, 1920, 3960, 1920};
    average.colour = kRed;
    average.dotted = true;
    chartText(f, kCaptions, 19, QStringLiteral("平均分线"), 30, 1560, 210, 855).fore = kRed;
    chartText(f, kCaptions, 16, QStringLiteral("分数"), 50, 600, 210, 495);
    chartText(f, kCaptions, 17, QStringLiteral("学科"), 3600, 2955, 375, 255);
    LabelElement &name = chartText(f, kCaptions, 20, QStringLiteral("显示学生名"), 480, 2955, 3135, 255);
    name.fore = kRed;
    name.wordWrap = false;
    f.hideLabelsFrom(kStudentBars, 0);
    f.hideLabelsFrom(kBarCaptions, 0);
    return f;
}

double studentBarScale(float average)
{
    return average > 0 ? double(roundEven(970.0 / average)) : 0;
}

int studentBarHeight(double scale, float score, int room)
{
    const double h = scale * double(score);
    // Non-positive heights become 0, and heights are capped at room. With room 2880, scale 13 and
    // score 240, the height 3120 is capped at 2880.
    return h <= 0 ? 0 : int(std::lround(std::min<double>(h, room)));
}

QString nameOfStudentLabel(const QString &label)
{
    const qsizetype blank = label.indexOf(QLatin1Char(' '));
    // Takes up to 5 characters after the first blank, so "0312 张三" gives "张三". Without a blank,
    // the first 5 characters are taken.
    return blank < 0 ? label.left(5) : label.mid(blank + 1, 5);
}

void drawStudentBar(ChartFrame &f, const StudentBarPlace &place, int k, int n, const SubjectScores &s,
                    std::optional<float> x, const QString &className)
{
    const int w = barStep(n);
    // k is 1-based, so the first bar starts at place.left.
    LabelElement &b = subjectBar(f, place.barArray, place.barIndex, place.left + w * (k - 1), w + 40, kBrightGreen);
    b.caption = s.subject;
    b.height = studentBarHeight(studentBarScale(s.average), x.value_or(0), place.room);
    b.top = place.baseline - b.height;
    // The student count in the tip is the length of the subject's score list.
    b.toolTip = studentBarTip(className, int(s.scores.size()), s, x);
    LabelElement &c = barCaption(f, place.captionArray, place.captionIndex, b);
    // A missing score draws a flat bar captioned with the subject and 无成绩. Its tip shows 0 and the
    // rank subjectRank gives 0. The unit 分 follows the same seven-bar limit as the average chart.
    c.caption = x ? FormatFixed(*x, 1) + (n < 8 ? QStringLiteral("分") : QString()) : s.subject + kNoScores;
}

void drawStudentBars(ChartFrame &f, const QVector<SubjectScores> &matrix, const QVector<int> &selected, int student,
                     const QString &label, const QString &rawRank, const QString &className)
{
    const QString name = nameOfStudentLabel(label);
    // The name goes both into the top caption and into the line under the axis, together with the
    // raw-total rank.
    f.label(kCaptions, 6).caption = name;
    f.label(kCaptions, 20).caption = name + QStringLiteral(" 全班第(") + rawRank + QStringLiteral(")名");
    const int n = int(selected.size());
    for (int j = 1; j <= n; ++j) {
        const SubjectScores &s = matrix[selected[j - 1]];
        const std::optional<float> x = student < s.scores.size() ? s.scores[student] : std::nullopt;
        // Captions for this chart use indices 15 to n + 14, one for each bar.
        drawStudentBar(f, {kStudentBars, j, kBarCaptions, j + 14, 240, kBaseline, kBaseline}, j, n, s, x, className);
    }
    // This hides what an earlier student or subject choice left past n. Bar 0 stays hidden.
    f.hideLabelsFrom(kStudentBars, n + 1);
    f.hideLabelsFrom(kBarCaptions, n + 15);
    f.label(kStudentBars, 0).visible = false;
}

} // namespace tessaly::grades
