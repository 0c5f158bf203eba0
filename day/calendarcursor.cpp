#include "calendarcursor.h"

CalendarCursor::CalendarCursor(const QDateTime &now)
{
    setDate(now.toLocalTime().date());
}

CalendarCursor::CalendarCursor(QDate date)
{
    setDate(date);
}

void CalendarCursor::setDate(QDate date)
{
    if (!date.isValid() || date < firstDate())
        date = firstDate();
    else if (date > lastDate())
        date = lastDate();
    m_year = date.year();
    m_month = date.month();
    m_day = date.day();
}

QString CalendarCursor::GetDateKey() const
{
    return QStringLiteral("%1%2%3")
        .arg(m_year, 4, 10, QChar(u'0'))
        .arg(m_month, 2, 10, QChar(u'0'))
        .arg(m_day, 2, 10, QChar(u'0'));
}

bool CalendarCursor::isShownKey(QStringView key)
{
    return dateOfKey(key).has_value();
}

std::optional<QDate> CalendarCursor::dateOfKey(QStringView key)
{
    if (const qsizetype nul = key.indexOf(u'\0'); nul >= 0)
        key = key.first(nul);
    if (key.size() != 8)
        return std::nullopt;
    int digits[8];
    for (int i = 0; i < 8; ++i) {
        const char16_t c = key[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        digits[i] = c - u'0';
    }
    const QDate date(digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3],
                     digits[4] * 10 + digits[5], digits[6] * 10 + digits[7]);
    if (!date.isValid() || date < firstDate())
        return std::nullopt;
    return date;
}

void CalendarCursor::OnNextDay()
{
    // Gregorian arithmetic, not clock arithmetic: a daylight-saving change
    // on a month's last day must not skip that day.
    if (date() < lastDate())
        setDate(date().addDays(1));
}

void CalendarCursor::OnPrevDay()
{
    if (date() > firstDate())
        setDate(date().addDays(-1));
}
