#include "grade_analysis/key_students.h"


#include <QPoint>
#include <algorithm>

namespace tessaly::grades {

using namespace chart;

namespace {

const QString kPanels = QStringLiteral("Frame5");   // panels: rectangles and their captions
const QString kPanelNames = QStringLiteral("nam");
const QString kPanelBars = QStringLiteral("hai1");
const QString kPanelScores = QStringLiteral("fen");
const QString kPanelText = QStringLiteral("PanelText");   // fixed texts, 8 per panel
const QString kPanelLine = QStringLiteral("PanelLine");   // axes and average line, 3 per panel
const QString kSheetTexts = QStringLiteral("Label7");

constexpr int kKeyPanelWidth = 4335;
constexpr int kPanelHeight = 3015;
constexpr int kPanelBase = 2630;    // bars stand on it
constexpr int kPanelTop = 240;      // the vertical axis's top
constexpr int kPlaces = 15;

// Places a label relative to a panel origin and returns it so callers can add bold, colour or
// wrap. The height defaults to 255.
LabelElement &put(ChartFrame &f, const QString &array, int index, const QString &caption, QPoint at, int left,
                  int top, int width, int height = 255)
{
    LabelElement &l = f.label(array, index);
    l.caption = caption;
    l.left = at.x() + left;
    l.top = at.y() + top;
    l.width = width;
    l.height = height;
    l.wordWrap = false;
    return l;
}

// The caption sits 120 above the box's top edge and is opaque white, so it covers the border
// behind it.
void designPanel(ChartFrame &f, int p)
{
    const QPoint at = keyPanelOrigin(p);
    ShapeElement &box = f.shape(kPanels, p);
    box.kind = ShapeElement::Kind::Rectangle;
    box.left = at.x();
    box.top = at.y();
    box.width = kKeyPanelWidth;
    box.height = kPanelHeight;
    box.fill = kWhite;
    box.border = kBlack;
    LabelElement &caption = put(f, kPanels, p, QStringLiteral("各学科横向对比情况"), at, 120, -120, 2400, 240);
    caption.opaque = true;
    caption.back = kWhite;

    // The average line is drawn at a fixed height (1680), not at a computed average. The axes meet
    // near the bottom-left at x+360.
    LineElement &y = f.line(kPanelLine, 3 * p);
    y = {at.x() + 360, at.y() + kPanelTop, at.x() + 360, at.y() + 2640};
    y.width = 2;
    LineElement &x = f.line(kPanelLine, 3 * p + 1);
    x = {at.x() + 360, at.y() + 2655, at.x() + 4080, at.y() + 2655};
    x.width = 2;
    LineElement &avg = f.line(kPanelLine, 3 * p + 2);
    avg = {at.x() + 360, at.y() + 1680, at.x() + 4080, at.y() + 1680};
    avg.colour = kRed;
    avg.dotted = true;

    const int t = 8 * p;
    put(f, kPanelText, t, QStringLiteral("↑"), at, 270, 90, 180).bold = true;
    put(f, kPanelText, t + 1, QStringLiteral("0"), at, 240, 2640, 120);
    put(f, kPanelText, t + 2, QStringLiteral("→"), at, 3960, 2560, 255).bold = true;
    LabelElement &avgText = put(f, kPanelText, t + 3, QStringLiteral("平均线"), at, 120, 1320, 210, 720);
    avgText.fore = kRed;
    avgText.wordWrap = true;
    put(f, kPanelText, t + 4, QStringLiteral("分数"), at, 120, 360, 210, 495).wordWrap = true;
    put(f, kPanelText, t + 5, QStringLiteral("学科"), at, 3600, 2690, 375);
    put(f, kPanelText, t + 6, QStringLiteral("说明：红虚线是平均分数，顶端是学生分数"), at, 600, 240, 3495).fore = kRed;
    put(f, kPanelNames, p, QStringLiteral("显示学生名"), at, 600, 2715, 3135).fore = kRed;
    // showPanel only toggles texts 8p to 8p+6, so this spare slot stays hidden.
    f.label(kPanelText, t + 7).visible = false;   // spare place
    // Bar and score slots stay hidden until fillKeyPanel draws the subjects.
    for (int k = 0; k < kPlaces; ++k) {
        f.label(kPanelBars, kPlaces * p + k).visible = false;
        f.label(kPanelScores, kPlaces * p + k).visible = false;
    }
}

// Showing a panel leaves its bar and score slots alone, so fillKeyPanel chooses which ones appear.
// Hiding a panel hides all 15 slots.
void showPanel(ChartFrame &f, int p, bool on)
{
    f.shape(kPanels, p).visible = on;
    f.label(kPanels, p).visible = on;
    f.label(kPanelNames, p).visible = on;
    for (int i = 3 * p; i < 3 * p + 3; ++i)
        f.line(kPanelLine, i).visible = on;
    for (int i = 8 * p; i < 8 * p + 7; ++i)
        f.label(kPanelText, i).visible = on;
    if (!on) {
        for (int k = 0; k < kPlaces; ++k) {
            f.label(kPanelBars, kPlaces * p + k).visible = false;
            f.label(kPanelScores, kPlaces * p + k).visible = false;
        }
    }
}

} // namespace

// For each rank j from start to min(start+9, N), scans every student in class order. A student is
// taken when their rank parses to j, and the scan stops at ten. Ties are all kept: with start 1
// and ranks "1","1","2", students 0, 1 and 2 are picked. Ranks that are not numbers are skipped.
// Past the end (start > N), nothing is picked. The qint64 arithmetic keeps start+9 from
// overflowing.
KeyStudentPick pickKeyStudents(const QStringList &rawRanks, int start, const QString &className)
{
    KeyStudentPick pick;
    const int students = int(rawRanks.size());
    const qint64 end = std::min<qint64>(qint64(start) + kKeyPanels - 1, students);
    for (qint64 j = start; j <= end && pick.students.size() < kKeyPanels; ++j) {
        for (int l = 0; l < students && pick.students.size() < kKeyPanels; ++l) {
            bool ok = false;
            const qint64 rank = rawRanks[l].toLongLong(&ok);
            if (ok && rank == j)
                pick.students << l;
        }
    }
    // The end rank counts picked students, not ranks. With start 5 and three picked, the line
    // reads 显示 + class + "5—7名".
    pick.rangeLine = QStringLiteral("显示") + className + QString::number(start) + QStringLiteral("—")
                     + QString::number(qint64(start) + pick.students.size() - 1) + QStringLiteral("名");
    return pick;
}

// Even panels go in the left column (x 1080) and odd panels in the right (x 6120), with row
// panel/2. For example, panel 3 lands at (6120, 4560). Out-of-range indices clamp to the first or
// last row.
QPoint keyPanelOrigin(int panel)
{
    static const int tops[] = {1320, 4560, 7800, 11160, 14520};
    return {panel % 2 == 0 ? 1080 : 6120, tops[std::clamp(panel / 2, 0, 4)]};
}

ChartFrame designKeySheet()
{
    ChartFrame f(QString(), 50, 50, 11500, 18900);
    ShapeElement &page = f.shape(QStringLiteral("Picture3"), 0);
    page = {ShapeElement::Kind::Rectangle, 0, 0, 11500, 18900, kWhite, kWhite};
    LabelElement &title = f.label(QStringLiteral("Label1"), 0);
    title = {};
    title.left = 4080;
    title.top = 600;
    title.width = 3375;
    title.height = 375;
    title.caption = QStringLiteral("重点生薄弱学科对比分析");
    title.face = QStringLiteral("黑体");
    title.pointSize = 15;
    title.wordWrap = false;
    f.line(QStringLiteral("Line5"), 0) = {1080, 1035, 10440, 1035};
    f.line(QStringLiteral("Line4"), 0) = {1080, 1080, 10440, 1080};
    // The sheet texts use a zero origin, so their offsets are absolute page positions.
    const QPoint origin(0, 0);
    put(f, kSheetTexts, 77, QStringLiteral("制表时间:"), origin, 1320, 840, 1935).fore = kBlue;
    put(f, kSheetTexts, 75, QStringLiteral("显示10名学生"), origin, 8160, 840, 2175).fore = kBlue;
    for (int p = 0; p < kKeyPanels; ++p)
        designPanel(f, p);
    // Everything stands over the white page (layer 0).
    for (const QString &array : f.labels().keys())
        for (int i = 0; i < f.labelCount(array); ++i)
            f.label(array, i).z = 1;
    for (const QString &array : f.lines().keys())
        for (int i = 0; i < f.lineCount(array); ++i)
            f.line(array, i).z = 1;
    for (int p = 0; p < kKeyPanels; ++p)
        f.shape(kPanels, p).z = 1;
    // Panels open hidden; only fillKeyPanel reveals them.
    hideKeyPanels(f);
    return f;
}

void setKeySheetDate(ChartFrame &sheet, const QString &date)
{
    sheet.label(kSheetTexts, 77).caption = QStringLiteral("制表时间:") + date;
}

void setKeySheetRange(ChartFrame &sheet, const QString &rangeLine)
{
    sheet.label(kSheetTexts, 75).caption = rangeLine;
}

void hideKeyPanels(ChartFrame &sheet)
{
    for (int p = 0; p < kKeyPanels; ++p)
        showPanel(sheet, p, false);
}

void fillKeyPanel(ChartFrame &f, int p, const KeyStudent &student, const QVector<SubjectScores> &matrix,
                  const QVector<int> &selected, const QString &className)
{
    const QPoint at = keyPanelOrigin(p);
    showPanel(f, p, true);
    f.label(kPanels, p).caption = QStringLiteral("第") + student.rankText + QStringLiteral("名(") + student.name
                                  + QLatin1Char(')');
    f.label(kPanelNames, p).caption = student.name + QStringLiteral(" 全班第(") + student.rankText + QStringLiteral(")名");
    // At most 15 subjects get bars; any further selected subjects are dropped. k counts from 1,
    // and the bar slot is 15p+k-1.
    const int n = int(std::min<qsizetype>(selected.size(), kPlaces));
    for (int k = 1; k <= n; ++k) {
        const SubjectScores &s = matrix[selected[k - 1]];
        // A student index beyond a subject's score list counts as having no score.
        const std::optional<float> x = student.student < s.scores.size() ? s.scores[student.student] : std::nullopt;
        const int index = kPlaces * p + k - 1;
        // Bars stand on y+2630 and can rise 2390 (2630 minus 240) up to the top of the vertical
        // axis.
        drawStudentBar(f, {kPanelBars, index, kPanelScores, index, at.x() + 360, at.y() + kPanelBase, kPanelBase - kPanelTop}, k, n,
                       s, x, className);
    }
    // Hides the slots left over from an earlier fill of this panel that had more subjects.
    for (int k = n + 1; k <= kPlaces; ++k) {
        f.label(kPanelBars, kPlaces * p + k - 1).visible = false;
        f.label(kPanelScores, kPlaces * p + k - 1).visible = false;
    }
}

} // namespace tessaly::grades
