/*
 * Checks that a CalendarCursor moves one calendar day at a time, holds at 1 January of year 1 and
 * 31 December 9999, and agrees with its eight-digit date keys. The step tests build a cursor from
 * a QDate, push it with OnNextDay or OnPrevDay and compare the result with the date QDate
 * arithmetic gives. Where local time matters, a TimeZoneScope switches the TZ variable of the
 * whole process before the cursor is built and puts it back afterwards, so such tests must not run
 * beside other threads that read the environment or the local time.
 */
#include "calendarcursor.h"

#include "test_support.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <string>
#include <string_view>

using namespace std::literals;

namespace {

// Sets the process time zone and restores it.
class TimeZoneScope
{
public:
    // Both members are read before the body overwrites TZ. Whether it was set is kept apart from
    // its value, because qgetenv gives an empty array both for an unset and for an empty variable.
    explicit TimeZoneScope(const char *zone)
        : m_hadZone(qEnvironmentVariableIsSet("TZ")), m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // The C library may keep the zone it parsed earlier, so it is told to read TZ again after
        // each change.
        tzset();
    }
    ~TimeZoneScope()
    {
        // A variable that was unset must be removed, not set to empty: an empty TZ can mean UTC,
        // while an unset one means the system's own zone.
        if (m_hadZone)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    // A copy would restore the old zone from its own destructor, possibly while the first scope is
    // still in use.
    TimeZoneScope(const TimeZoneScope &) = delete;
    TimeZoneScope &operator=(const TimeZoneScope &) = delete;

private:
    bool m_hadZone;
    QByteArray m_saved;
};

// Reads the stored fields directly, so a step is checked on them as well as on what date() makes
// of them.
QDate cursorDate(const CalendarCursor &cursor)
{
    return QDate(cursor.m_year, cursor.m_month, cursor.m_day);
}

// --- Stepping ---------------------------------------------------------------------

enum class Step { Next, Prev };

struct StepCase
{
    const char *name;
    QDate from;
    Step step;
    QDate to;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure instead
// of a dump of its bytes.
void PrintTo(const StepCase &c, std::ostream *os)
{
    *os << c.name;
}

class CalendarStep : public ::testing::TestWithParam<StepCase>
{
};

TEST_P(CalendarStep, MovesOneCalendarDay)
{
    const StepCase &c = GetParam();
    CalendarCursor cursor(c.from);
    if (c.step == Step::Next)
        cursor.OnNextDay();
    else
        cursor.OnPrevDay();
    EXPECT_EQ(cursorDate(cursor), c.to);
    EXPECT_EQ(cursor.date(), c.to);
}

// 2000 divides by 400 and keeps 29 February, while 2100 divides by 100 only, so 28 February 2100
// steps to 1 March. At the two ends of the range a step outwards leaves the date as it is, and a
// step inwards still works. The case names become part of the test names, so they must be unique
// and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Days, CalendarStep,
    ::testing::Values(
        StepCase{"NewYear", QDate(2018, 12, 31), Step::Next, QDate(2019, 1, 1)},
        StepCase{"BackOverNewYear", QDate(2019, 1, 1), Step::Prev, QDate(2018, 12, 31)},
        StepCase{"LeapDay", QDate(2020, 2, 28), Step::Next, QDate(2020, 2, 29)},
        StepCase{"AfterLeapDay", QDate(2020, 2, 29), Step::Next, QDate(2020, 3, 1)},
        StepCase{"NoLeapDay", QDate(2019, 2, 28), Step::Next, QDate(2019, 3, 1)},
        StepCase{"LeapDayEvery400Years", QDate(2000, 2, 28), Step::Next, QDate(2000, 2, 29)},
        StepCase{"NoLeapDayEvery100Years", QDate(2100, 2, 28), Step::Next, QDate(2100, 3, 1)},
        StepCase{"BackToLeapDay", QDate(2020, 3, 1), Step::Prev, QDate(2020, 2, 29)},
        StepCase{"BackToFebruary28", QDate(2019, 3, 1), Step::Prev, QDate(2019, 2, 28)},
        StepCase{"BackTo30DayMonthEnd", QDate(2018, 5, 1), Step::Prev, QDate(2018, 4, 30)},
        StepCase{"After30DayMonthEnd", QDate(2018, 4, 30), Step::Next, QDate(2018, 5, 1)},
        StepCase{"After31DayMonthEnd", QDate(2018, 1, 31), Step::Next, QDate(2018, 2, 1)},
        StepCase{"BackTo31DayMonthEnd", QDate(2018, 2, 1), Step::Prev, QDate(2018, 1, 31)},
        StepCase{"MidMonth", QDate(2018, 7, 4), Step::Next, QDate(2018, 7, 5)},
        StepCase{"LastDayStays", QDate(9999, 12, 31), Step::Next, QDate(9999, 12, 31)},
        StepCase{"FirstDayStays", QDate(1, 1, 1), Step::Prev, QDate(1, 1, 1)},
        StepCase{"BackFromLastDay", QDate(9999, 12, 31), Step::Prev, QDate(9999, 12, 30)},
        StepCase{"ForwardFromFirstDay", QDate(1, 1, 1), Step::Next, QDate(1, 1, 2)}),
    [](const ::testing::TestParamInfo<StepCase> &info) { return info.param.name; });

// Pushes past each end several times, since a single push would not show a cursor that drifts or
// wraps on the second one.
TEST(CalendarCursor, RangeEndsHoldWhenPushed)
{
    CalendarCursor last(QDate(9999, 12, 31));
    for (int i = 0; i < 3; ++i)
        last.OnNextDay();
    EXPECT_EQ(last.GetDateKey(), QStringLiteral("99991231"));

    CalendarCursor first(QDate(1, 1, 1));
    for (int i = 0; i < 3; ++i)
        first.OnPrevDay();
    EXPECT_EQ(first.GetDateKey(), QStringLiteral("00010101"));
}

// An invalid QDate goes to the first day, like a date before it. QDate has no year 0, so 31
// December of year -1 is the day directly before 1 January of year 1.
TEST(CalendarCursor, DatesOutsideTheRangeAreClamped)
{
    const struct
    {
        const char *name;
        QDate given;
        QDate held;
    } cases[] = {
        {"invalid", QDate(), QDate(1, 1, 1)},
        {"year 0 or before", QDate(-1, 12, 31), QDate(1, 1, 1)},
        {"year 10000", QDate(10000, 1, 1), QDate(9999, 12, 31)},
        {"inside", QDate(2024, 1, 5), QDate(2024, 1, 5)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CalendarCursor(c.given).date(), c.held);
    }
}

// The year is padded to four digits: 9 October 999 gives 09991009. Every key therefore has eight
// digits, and keys sort as text in date order.
TEST(CalendarCursor, DateKeyHasFourYearDigits)
{
    const struct
    {
        QDate date;
        const char *key;
    } cases[] = {
        {QDate(2018, 7, 4), "20180704"},
        {QDate(1, 1, 1), "00010101"},
        {QDate(999, 10, 9), "09991009"},
        {QDate(9999, 12, 31), "99991231"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(CalendarCursor(c.date).GetDateKey(), QString::fromLatin1(c.key));
    }
}

// Which keys some day of the calendar shows: --import-json counts the others.
TEST(CalendarCursor, ShownKeysAreTheDateKeys)
{
    // The text before the first U+0000 decides: 20240105 followed by U+0000 and X is shown, while
    // 2024, U+0000, X0105 leaves just four digits and is not. The sv literals carry their length,
    // so the characters after U+0000 reach the check. Eight ASCII digits are not enough either;
    // they must name a day that exists.
    const struct
    {
        const char *name;
        QString key;
        bool shown;
    } cases[] = {
        {"a date", QStringLiteral("20240105"), true},
        {"the first day", QStringLiteral("00010101"), true},
        {"the last day", QStringLiteral("99991231"), true},
        {"a leap day", QStringLiteral("20000229"), true},
        {"a date, then U+0000 and more", units(u"20240105\0X"sv), true},
        {"empty", QString(), false},
        {"a word", QStringLiteral("hello"), false},
        {"with dashes", QStringLiteral("2024-01-05"), false},
        {"no such day", QStringLiteral("20240230"), false},
        {"no leap day", QStringLiteral("19000229"), false},
        {"month 13", QStringLiteral("20241301"), false},
        {"day 0", QStringLiteral("20240100"), false},
        {"year 0", QStringLiteral("00000101"), false},
        {"full-width digits", QStringLiteral("２０２４０１０５"), false},
        {"seven digits", QStringLiteral("2024010"), false},
        {"nine digits", QStringLiteral("202401050"), false},
        {"a sign", QStringLiteral("+2024010"), false},
        {"U+0000 inside", units(u"2024\0X0105"sv), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CalendarCursor::isShownKey(c.key), c.shown);
    }
}

// --- Today, from an instant --------------------------------------------------------------

struct InstantCase
{
    const char *name;
    const char *zone;
    QDateTime instant;
    QDate localDate;
};

void PrintTo(const InstantCase &c, std::ostream *os)
{
    *os << c.name;
}

class CalendarToday : public ::testing::TestWithParam<InstantCase>
{
};

// The zone has to be in force before the cursor is built, because the same instant falls on
// different dates in different zones.
TEST_P(CalendarToday, IsTheLocalDateOfTheInstant)
{
    const InstantCase &c = GetParam();
    const TimeZoneScope zone(c.zone);
    EXPECT_EQ(CalendarCursor(c.instant).date(), c.localDate);
    EXPECT_EQ(CalendarCursor(c.instant.toUTC()).date(), c.localDate);
}

// Fixes the instant in UTC, so it does not depend on the zone in force when the parameters are
// created, which happens before a test sets its own.
QDateTime utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

// Tokyo is nine hours ahead: 15:30 UTC is 00:30 on the next day, and 14:59 is 23:59 on the same
// day. Sao Paulo is three hours behind, so 01:30 UTC is 22:30 the day before. London in summer is
// one hour ahead, which takes 23:30 on 30 June to 1 July.
INSTANTIATE_TEST_SUITE_P(
    Zones, CalendarToday,
    ::testing::Values(
        InstantCase{"TokyoPastMidnightWhileUtcIsTheDayBefore", "Asia/Tokyo",
                    utc(2024, 1, 1, 15, 30), QDate(2024, 1, 2)},
        InstantCase{"TokyoBeforeMidnight", "Asia/Tokyo", utc(2024, 1, 1, 14, 59),
                    QDate(2024, 1, 1)},
        InstantCase{"SaoPauloStillTheDayBefore", "America/Sao_Paulo", utc(2024, 1, 2, 1, 30),
                    QDate(2024, 1, 1)},
        InstantCase{"LondonSummerTime", "Europe/London", utc(2024, 6, 30, 23, 30),
                    QDate(2024, 7, 1)},
        InstantCase{"Utc", "UTC", utc(2024, 2, 29, 23, 59), QDate(2024, 2, 29)}),
    [](const ::testing::TestParamInfo<InstantCase> &info) { return info.param.name; });

// --- Long walks across daylight-saving changes --------------------------------------------

class CalendarWalk : public ::testing::TestWithParam<const char *>
{
};

// The 800 steps run from 1 March 2019 to 9 May 2021, over a leap day and several London clock
// changes. Stepping by 24 hours of local time could repeat or miss a date on a day of 23 or 25
// hours.
TEST_P(CalendarWalk, VisitsEveryDayForwardAndBack)
{
    const TimeZoneScope zone(GetParam());
    const QDate start(2019, 3, 1);
    CalendarCursor cursor(start);
    for (int day = 1; day <= 800; ++day) {
        cursor.OnNextDay();
        ASSERT_EQ(cursor.date(), start.addDays(day)) << "step " << day;
        ASSERT_EQ(cursor.GetDateKey(), start.addDays(day).toString(QStringLiteral("yyyyMMdd")));
    }
    // The cursor stands on day 800 here, so the first step back lands on 799 and the last one on
    // the start date.
    for (int day = 799; day >= 0; --day) {
        cursor.OnPrevDay();
        ASSERT_EQ(cursor.date(), start.addDays(day)) << "back to step " << day;
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, CalendarWalk,
                         ::testing::Values("Europe/London", "America/Sao_Paulo", "Asia/Tokyo"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             // Test names may hold only letters, digits and underscores, so
                             // Europe/London becomes Europe_London.
                             std::string name = info.param;
                             for (char &c : name) {
                                 // The cast is needed because isalnum is undefined for negative
                                 // values, which a plain char can have.
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

} // namespace
