#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// The date the day view shows. It starts at today's local date and moves one
// Gregorian calendar day at a time, within 0001-01-01 and 9999-12-31, so its
// date key always has four year digits.
class CalendarCursor
{
public:
    // Today in local time at the instant now (the system clock by default).
    explicit CalendarCursor(const QDateTime &now = QDateTime::currentDateTime());
    // A given date; an invalid or out-of-range one is clamped into range.
    explicit CalendarCursor(QDate date);

    // "%04d%02d%02d" of the shown date, e.g. 20180704.
    QString GetDateKey() const;
    // One day forward or back; at either end of the range the date stays.
    void OnNextDay();
    void OnPrevDay();

    QDate date() const { return QDate(m_year, m_month, m_day); }
    // Whether some date's key finds the entry under this key. A table
    // compares keys up to their first U+0000, so what follows it is ignored.
    static bool isShownKey(QStringView key);
    // The date whose key finds the entry under key; nullopt when none does.
    static std::optional<QDate> dateOfKey(QStringView key);

    static QDate firstDate() { return QDate(1, 1, 1); }
    static QDate lastDate() { return QDate(9999, 12, 31); }

    int m_year = 1;
    int m_month = 1;
    int m_day = 1;

private:
    void setDate(QDate date);
};
