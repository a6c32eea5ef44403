#pragma once
// What the charts of the analysis windows share: the names of the element
// arrays several charts use, a label element placed with its caption, and the
// hatched back of a plot.
#include "widgets/chart_surface.h"

namespace tessaly::chart {

// Each array keeps its design name as its string: tests and chart inspection
// find the elements by it.
inline const QString kBarsAndNumbers = QStringLiteral("Label4");   // bars, or the axis numbers
inline const QString kArrowHeads = QStringLiteral("Label6");       // the axes' arrow heads
inline const QString kCaptions = QStringLiteral("Label7");         // titles, notes and values
inline const QString kYAxis = QStringLiteral("Line1");
inline const QString kXAxis = QStringLiteral("Line2");
inline const QString kTicks = QStringLiteral("Line3");             // one a point
inline const QString kSegments = QStringLiteral("Line4");          // the curve, one a pair of points
inline const QString kAverageLine = QStringLiteral("Line22");
inline const QString kPlotBack = QStringLiteral("Shape1");
inline const QString kMarkers = QStringLiteral("Shape2");          // the curve's points

// Captions of 7.5 points: values, axis numbers.
inline constexpr qreal kSmallPoints = 7.5;

// Label `index` of `array`: caption, Left, Top, Width and Height (twips).
chart::LabelElement &chartText(chart::ChartFrame &f, const QString &array, int index, const QString &caption,
                               int left, int top, int width, int height = 240);

// The grey rectangle hatched in white behind a plot: Shape1 item 0.
chart::ShapeElement &hatchedBack(chart::ChartFrame &f, int left, int top, int width, int height);

} // namespace tessaly::chart
