#pragma once

#include <QString>
#include <QWidget>
#include <QWindow>

// The title the window system is given for window: its title with the
// "[*]" mark resolved by Qt, "*" while the window is marked modified.
inline QString shownTitle(QWidget *window)
{
    window->winId(); // the native window, which carries the shown title
    return window->windowHandle()->title();
}
