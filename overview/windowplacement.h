#pragma once

#include <QRect>
#include <QSize>

// Where a window of the wanted size (frame included) opens next to the main
// window's frame, on a screen whose free area is screen: beside it on the
// right, else on the left, when the screen has room there; otherwise over
// the main window's right part. Top edge with the main window's, always on
// the screen and never larger than it.
QRect placeBeside(const QRect &screen, const QRect &main, QSize wanted);

// rect moved onto screen, and made smaller where it is larger than screen.
QRect fittedOnScreen(const QRect &screen, const QRect &rect);
