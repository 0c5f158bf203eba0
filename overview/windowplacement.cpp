/*
 * Computes window rectangles: a spot beside the main window is picked first, then shrunk and moved
 * onto the screen.
 */
#include "windowplacement.h"

#include <algorithm>

QRect fittedOnScreen(const QRect &screen, const QRect &rect)
{
    const QSize size = rect.size().boundedTo(screen.size());
    // QRect's right() is the last column inside, hence the + 1. Shrinking first keeps clamp's
    // upper bound from dropping below its lower one.
    const int x = std::clamp(rect.x(), screen.left(), screen.right() + 1 - size.width());
    const int y = std::clamp(rect.y(), screen.top(), screen.bottom() + 1 - size.height());
    return {QPoint(x, y), size};
}

QRect placeBeside(const QRect &screen, const QRect &main, QSize wanted)
{
    const QSize size = wanted.boundedTo(screen.size());
    int x = main.right() + 1;
    if (x + size.width() > screen.right() + 1) {
        x = main.left() - size.width();
        if (x < screen.left())
            x = main.right() + 1 - size.width();
    }
    return fittedOnScreen(screen, QRect(QPoint(x, main.top()), size));
}
