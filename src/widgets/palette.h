#pragma once
// Colours set through a widget's palette: a style sheet would put the widget
// (and its children) under a style of its own, parsed and polished apart.
class QColor;
class QWidget;

namespace tessaly {

// The dark red of a window's cautionary note.
QColor cautionNoteColour();

// The widget's text (a label's, a check box's caption) in `colour`, in every state.
void setTextColour(QWidget *widget, const QColor &colour);
// The widget's background filled with `colour`.
void fillBackground(QWidget *widget, const QColor &colour);

} // namespace tessaly
