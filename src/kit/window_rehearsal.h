#pragma once
// A window's usual parts built once and drawn into an image, never shown.

class QFont;

namespace tessaly {

namespace chart {
class ChartFrame;
}

// Builds a frame like a child window's (a bold title, a class tree, a grid with
// a bold fixed row, ticked lists, a group of figures, boxes and buttons), draws
// it into an image and drops it. The first window a teacher opens then finds
// the code of these parts loaded, the style's pictures drawn and the heap they
// take mapped, which it otherwise pays for in its opening. For an idle moment.
void rehearseWindowParts(const QFont &font);

// Draws a chart as its window shows it before any choice (its design frame)
// into an image and drops it: the faces at the sizes its captions are fitted
// to and their glyphs are made, which the window's first paint otherwise
// makes. For an idle moment.
void rehearseChart(const chart::ChartFrame &frame);

} // namespace tessaly
