#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

// Converts dialog units to pixels for a dialog font the way the desktop's
// dialog manager does: a horizontal unit is a quarter of the font's average
// Latin character width, a vertical unit an eighth of its height.
class DialogUnits
{
public:
    explicit DialogUnits(const QFont &dialogFont);

    int toPixelsX(int units) const;
    int toPixelsY(int units) const;
    QRect toPixels(const QRect &units) const;
    QSize toPixels(const QSize &units) const;

private:
    double m_baseX;
    double m_baseY;
};
