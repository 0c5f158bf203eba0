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
    if (const qsizetype nul = key.indexOf(u'\0'); nul >= 0)
        key = key.first(nul);
    if (key.size() != 8)
        return false;
    for (const QChar c : key) {
        if (c < u'0' || c > u'9')
            return false;
    }
    const QDate date(key.first(4).toInt(), key.sliced(4, 2).toInt(), key.sliced(6, 2).toInt());
    return date.isValid() && date >= firstDate();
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
