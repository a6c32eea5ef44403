/*
 * Sets up elements of a ChartFrame: chartText gives a label its caption and twip box, and
 * hatchedBack makes item 0 of kPlotBack a hatched grey rectangle; each returns the element for
 * further settings.
 */
#include "widgets/chart_parts.h"

namespace tessaly::chart {

chart::LabelElement &chartText(chart::ChartFrame &f, const QString &array, int index, const QString &caption,
                               int left, int top, int width, int height)
{
    // f.label grows the array to reach index, so a new element starts from its defaults.
    chart::LabelElement &l = f.label(array, index);
    l.caption = caption;
    l.left = left;
    l.top = top;
    l.width = width;
    l.height = height;
    return l;
}

chart::ShapeElement &hatchedBack(chart::ChartFrame &f, int left, int top, int width, int height)
{
    chart::ShapeElement &back = f.shape(kPlotBack, 0);
    back.kind = chart::ShapeElement::Kind::Rectangle;
    back.left = left;
    back.top = top;
    back.width = width;
    back.height = height;
    // Fill and border share one grey, so the rectangle's edge does not stand out from its fill.
    back.fill = chart::bgr(0xE0E0E0);
    back.border = chart::bgr(0xE0E0E0);
    back.hatched = true;
    return back;
}

} // namespace tessaly::chart
