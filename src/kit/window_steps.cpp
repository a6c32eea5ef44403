/*
 * Applies a window's designed sizes and positions, given in twips, to its frame in pixels.
 * windowFrame finds that frame: the QMdiSubWindow around the window when it sits in an MDI area,
 * else its top-level window, and sizing, closing, centring and moving all act on it. Every
 * conversion goes through twipsToPixels and pixelsToTwips.
 */
#include "kit/window_steps.h"

#include "widgets/flex_grid.h"
#include "widgets/units.h"

#include <QHeaderView>
#include <QLayout>
#include <algorithm>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace tessaly {

QWidget *windowFrame(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        return sub;
    return window->window();
}

void SetWindowSize(QWidget *window, int widthTwips, int heightTwips)
{
    QWidget *frame = windowFrame(window);
    // A designed size smaller than the frame's layout needs is grown to the minimum size hint, in
    // each direction on its own.
    frame->resize(QSize(twipsToPixels(widthTwips), twipsToPixels(heightTwips))
                      .expandedTo(frame->minimumSizeHint()));
}

bool CloseWindow(QWidget *window)
{
    // Closing the frame rather than the widget takes the sub-window with it; close() gives false
    // when the close is refused.
    return windowFrame(window)->close();
}

void CentreOnMainWindow(QWidget *window, const QWidget *mainWindow, int offsetTwips)
{
    if (!window || !mainWindow)
        return;
    QWidget *target = window;
    QPoint origin;
    // An MDI child moves in its area's coordinates, so origin stays (0, 0); a top-level window
    // moves in screen coordinates, so the main window's position is added.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
        target = sub;
    } else {
        target = window->window();
        origin = mainWindow->pos();
    }
    const int mainW = pixelsToTwips(mainWindow->width());
    const int mainH = pixelsToTwips(mainWindow->height());
    const int ownW = pixelsToTwips(target->width());
    const int ownH = pixelsToTwips(target->height());
    // The halving happens in twips. Example: main 9000 twips high, window 4425, offset 800: (9000
    // - 4425) / 2 = 2287 by integer division, minus 800 gives 1487.
    const int left = twipsToPixels((mainW - ownW) / 2);
    const int top = twipsToPixels((mainH - ownH) / 2 - offsetTwips);
    // A window larger than the main window gives a negative left or top, which is clamped to 0.
    target->move(origin + QPoint(qMax(0, left), qMax(0, top)));
}

void MoveToTopLeft(QWidget *window, Arrangement arrangement)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
        if (QMdiArea *area = sub->mdiArea()) {
            const QSize room = area->viewport()->size();
            // Never below what the window needs: a window laid out by position
            // keeps its size, the area scrolls to what does not fit.
            const QSize least = arrangement == Arrangement::OnResize ? QSize()
                                : window->layout()                    ? sub->minimumSizeHint()
                                                                      : sub->size();
            // An area of 200 pixels or less in either direction leaves the size as it is; the move
            // below still happens.
            if (room.width() > 200 && room.height() > 200)
                sub->resize(sub->size().boundedTo(room).expandedTo(least));
        }
        sub->move(0, 0);
    } else if (window->isWindow()) {
        window->move(0, 0);
    }
}

int RowHeightForFont(const FlexGrid &grid, int designedTwips)
{
    // The grid's default row height in pixels, converted to twips, is the least the font needs.
    return std::max(designedTwips, pixelsToTwips(grid.verticalHeader()->defaultSectionSize()));
}

QRect twipsRect(int left, int top, int width, int height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

void placeTwips(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(twipsRect(left, top, width, height));
}

} // namespace tessaly
