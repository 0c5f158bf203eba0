#pragma once

#include "overview.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the overview window, the print and the PDF show of an Overview: the
// table's texts and the chart's bars, one per day or, for ranges longer than
// kMaxDailyBars days, one per month, or for ranges touching more than
// kMaxMonthlyBars months, one per year. The widgets only lay these out.

// What one row and one bar stand for.
enum class SheetStep { Day, Month, Year };

// A row of the table: a day, or a month or a year as averages per recorded day.
struct OverviewRow
{
    QDate date; // the day; a month's or a year's first day inside the range
    bool recorded = false;
    QStringList cells; // one per column of OverviewSheet::columns
};

// A bar of the chart: a day's calories per meal, or a month's or a year's
// average per recorded day.
struct OverviewBar
{
    QString label; // the day ("14") in a range within one month, else 12/14; a month 2026/12; a year 2026
    QDate date; // as OverviewRow::date
    PerMeal<double> calories{};
    double salt = 0; // grams, as calories are counted
    std::optional<EnergyShares> shares; // of the day or of the month's days together
};

// How many 未登録 names the short note lists; the rest are counted.
constexpr int kShortUnknownFoods = 10;

struct OverviewSheet
{
    QString title; // the range, as rangeTitle gives it
    SheetStep step = SheetStep::Day;
    int target = 0;
    NutrientGoals goals;
    double average = 0; // kcal per recorded day of the whole range
    double averageSalt = 0; // grams per recorded day of the whole range
    QStringList columns;
    std::vector<OverviewRow> rows;
    QStringList totalRow;
    QStringList averageRow;
    std::vector<OverviewBar> bars;
    QString completeMeals; // the number of ◎ meals in the range
    QString unknownFoods;  // 未登録 names with their counts, all of them; empty when none
    // unknownFoods cut where a line may break: the lead, then each name
    // with its count and the separator after it.
    QStringList unknownFoodsPieces;
    // The kShortUnknownFoods most frequent of unknownFoods and how many more.
    QString unknownFoodsShort;
    QString saltSummary;   // the average against the target, the days at or above it
    QString balanceSummary; // the energy shares of the range, each marked against its range
};

// 2026年12月 for a whole calendar month, one date for a single day,
// otherwise both ends joined by 〜.
QString rangeTitle(const DateRange &range);
// The signed difference of kcal to the target: +230, -146, ±0.
QString targetDifference(qint64 kcal, int target);
OverviewSheet overviewSheet(const Overview &overview, int target, const NutrientGoals &goals = {});
