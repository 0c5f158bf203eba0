#include "dialogunits.h"

#include <QFontMetricsF>

#include <cmath>

DialogUnits::DialogUnits(const QFont &dialogFont)
{
    const QFontMetricsF metrics(dialogFont);
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_baseX = metrics.horizontalAdvance(alphabet) / alphabet.size();
    m_baseY = std::ceil(metrics.height());
}

int DialogUnits::toPixelsX(int units) const
{
    return int(std::lround(units * m_baseX / 4));
}

int DialogUnits::toPixelsY(int units) const
{
    return int(std::lround(units * m_baseY / 8));
}

QRect DialogUnits::toPixels(const QRect &units) const
{
    // Position and size are converted each on its own, as the dialog manager
    // does when it creates a form's controls: controls of equal size in
    // dialog units come out equal in pixels wherever they stand.
    return QRect(toPixelsX(units.x()), toPixelsY(units.y()), toPixelsX(units.width()),
                 toPixelsY(units.height()));
}

QSize DialogUnits::toPixels(const QSize &units) const
{
    return QSize(toPixelsX(units.width()), toPixelsY(units.height()));
}
