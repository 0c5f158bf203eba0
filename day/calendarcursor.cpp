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
    // Digit by digit rather than through QString::arg: a key is composed
    // for every day a summary or the overview looks up. The range keeps the
    // year within four digits.
    char16_t key[8];
    int value = m_year * 10000 + m_month * 100 + m_day;
    for (int i = 7; i >= 0; --i, value /= 10)
        key[i] = char16_t(u'0' + value % 10);
    return QString(reinterpret_cast<const QChar *>(key), 8);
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
