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
