/*
 * Checks placeBeside and fittedOnScreen against tables of rectangles given as x, y, width and
 * height; the case name is traced so that a failure shows its row.
 */
#include "windowplacement.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowPlacement, BesideTheMainWindowWhereTheScreenHasRoom)
{
    const QSize wanted(780, 640);
    // On the 1280 wide screen neither side has room, so the window ends at the main window's right
    // edge: 900 - 780 = 120. In the last case that gives 1820, which is raised to the screen's
    // left edge, 1920.
    const struct
    {
        const char *name;
        QRect screen;
        QRect main;
        QRect placed;
    } cases[] = {
        {"RightOfIt", {0, 0, 1920, 1050}, {100, 50, 800, 600}, {900, 50, 780, 640}},
        {"LeftOfItWhenTheRightIsFull", {0, 0, 1920, 1050}, {1000, 50, 800, 600}, {220, 50, 780, 640}},
        {"OverItsRightPartWhenNeitherFits", {0, 0, 1280, 870}, {100, 50, 800, 600}, {120, 50, 780, 640}},
        // 1280×900 at a scale factor of 2.
        {"NeverLargerThanTheScreen", {0, 0, 640, 426}, {0, 0, 600, 400}, {0, 0, 640, 426}},
        {"RaisedToEndOnTheScreen", {0, 0, 1920, 1050}, {100, 700, 800, 300}, {900, 410, 780, 640}},
        {"OnTheMainWindowsScreen", {1920, 30, 1280, 994}, {2000, 100, 600, 500}, {1920, 100, 780, 640}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placeBeside(c.screen, c.main, wanted), c.placed);
    }
}

TEST(WindowPlacement, SavedPlaceMovedOntoTheScreen)
{
    const QRect screen(0, 0, 1280, 870);
    // A saved size that fits is kept and only the position moves: 1280 - 700 = 580 and 870 - 560 =
    // 310. A larger one shrinks to the screen.
    const struct
    {
        const char *name;
        QRect saved;
        QRect fitted;
    } cases[] = {
        {"AlreadyOnIt", {120, 90, 700, 560}, {120, 90, 700, 560}},
        {"PastTheRightAndBottom", {1500, 800, 700, 560}, {580, 310, 700, 560}},
        {"AboveAndLeftOfIt", {-300, -40, 700, 560}, {0, 0, 700, 560}},
        {"LargerThanIt", {-50, -20, 1560, 1280}, {0, 0, 1280, 870}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fittedOnScreen(screen, c.saved), c.fitted);
    }
}

} // namespace
