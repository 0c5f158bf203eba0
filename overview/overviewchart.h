#pragma once

class QChart;
struct OverviewSheet;

// A new chart of the sheet (the caller owns it): one bar per day or month,
// stacked 朝食, 昼食, 夕食 ("mealBars"), the daily target ("targetLine") and
// the range's average per recorded day ("averageLine") across it.
QChart *overviewChart(const OverviewSheet &sheet);
