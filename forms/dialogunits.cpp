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
    // Convert both corners so that neighbouring controls stay flush.
    const int left = toPixelsX(units.x());
    const int top = toPixelsY(units.y());
    return QRect(left, top, toPixelsX(units.x() + units.width()) - left,
                 toPixelsY(units.y() + units.height()) - top);
}

QSize DialogUnits::toPixels(const QSize &units) const
{
    return QSize(toPixelsX(units.width()), toPixelsY(units.height()));
}
