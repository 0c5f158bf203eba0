#pragma once

#include "daynutrients.h"
#include "foodcatalog.h"
#include "meal.h"
#include "mealtable.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// A span of days, both ends included. Empty when last is before first.
struct DateRange
{
    QDate first;
    QDate last;

    bool isEmpty() const { return !first.isValid() || !last.isValid() || last < first; }
    qint64 dayCount() const { return isEmpty() ? 0 : first.daysTo(last) + 1; }
    bool operator==(const DateRange &) const = default;
};

enum class RangeKind { Week, Month, Period };

// The week of date, Sunday to Saturday, and its calendar month; both kept
// within the dates a key can name (0001-01-01 to 9999-12-31).
DateRange weekOf(QDate date);
DateRange monthOf(QDate date);
// The range moved by its own length, steps times (negative: back). A month
// moves to the whole next month; a week or a period by its number of days.
// A move that would leave the calendar's dates gives the range unchanged.
DateRange shiftedRange(const DateRange &range, RangeKind kind, int steps);

// How far a meal follows 一汁三菜.
enum class Balance {
    None,     // —: 主食, 主菜 or 副菜 missing
    Partial,  // ○: 主食, 主菜 and 副菜 present, not complete
    Complete, // ◎: at least one 主食, one 汁物, one 主菜 and two 副菜
};

// Foods counted by catalog category (主食, 主菜, 副菜, 汁物).
using CategoryCounts = std::array<int, FoodCatalog::kCategoryCount>;
Balance balanceOf(const CategoryCounts &counts);
// ◎, ○ or —.
QString balanceMark(Balance balance);
// The one-line explanation of the marks shown with them.
QString balanceLegend();

// One day of an overview. A day is recorded when any of its meals holds a
// food; an unrecorded day shows empty and is left out of averages.
struct DayOverview
{
    QDate date;
    bool recorded = false;
    PerMeal<qint64> calories{};
    PerMeal<Balance> balance{};
    NutrientTotals nutrients; // of all the day's meals

    qint64 total() const;
    bool operator==(const DayOverview &) const = default;
};

// A food no catalog list holds, with how often the range's meals list it.
struct UnknownFood
{
    QString name;
    int count = 0;
    bool operator==(const UnknownFood &) const = default;
};

// Totals of several days: per meal, and over the recorded days only.
struct OverviewTotals
{
    PerMeal<qint64> calories{};
    int recordedDays = 0;
    int completeMeals = 0;
    NutrientTotals nutrients;

    qint64 total() const;
    // Per recorded day; 0 when no day is recorded.
    double average(Meal meal) const;
    double average() const;
    double averageTenths(Nutrient nutrient) const;
    void add(const DayOverview &day);
    void add(const OverviewTotals &other);
    bool operator==(const OverviewTotals &) const = default;
};

// One calendar month of an overview (or the part of it inside the range).
struct MonthOverview
{
    int year = 0;
    int month = 0;
    OverviewTotals totals;
    bool operator==(const MonthOverview &) const = default;
};

struct Overview
{
    DateRange range;
    std::vector<DayOverview> days; // every day of the range, in date order
    OverviewTotals totals;
    std::vector<UnknownFood> unknownFoods; // most frequent first, then by name

    // The months the range touches, in order, each with its days' totals.
    std::vector<MonthOverview> months() const;
    // The day's row, or nullptr outside the range.
    const DayOverview *day(QDate date) const;
};

// Aggregates the log's days in range: calories and nutrients as the day
// view counts them (findFood's figures; a food the catalog does not know
// counts 0 calories, no category and unknown nutrients). Keys that name no date are ignored. Reads only: adds nothing to
// the log or the catalog.
Overview aggregate(const MealLog &log, const FoodCatalog &catalog, const DateRange &range);

// Ranges longer than this show one bar per month,
inline constexpr qint64 kMaxDailyBars = 62;
// and ranges touching more months than this one bar per year.
inline constexpr int kMaxMonthlyBars = 36;
