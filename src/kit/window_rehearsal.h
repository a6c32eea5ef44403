#pragma once
// A window's usual parts built once and drawn into an image, never shown.

class QFont;

namespace tessaly {

// Builds a frame like a child window's (a bold title, a class tree, a grid with
// a bold fixed row, ticked lists, a group of figures, boxes and buttons), draws
// it into an image and drops it. The first window a teacher opens then finds
// the code of these parts loaded, the style's pictures drawn and the heap they
// take mapped, which it otherwise pays for in its opening. For an idle moment.
void rehearseWindowParts(const QFont &font);

} // namespace tessaly
