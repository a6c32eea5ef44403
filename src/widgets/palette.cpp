/*
 * Colours widgets by editing a copy of their palette and setting it back: text roles for captions
 * and inputs, the Window role for backgrounds.
 */
#include "widgets/palette.h"

#include <QPalette>
#include <QWidget>

namespace tessaly {

QColor cautionNoteColour()
{
    return QColor(0x80, 0x00, 0x00);
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

void fillBackground(QWidget *widget, const QColor &colour)
{
    // Without auto-fill the Window colour would not be painted.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

} // namespace tessaly
