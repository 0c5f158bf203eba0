#pragma once

class QChart;
struct OverviewSheet;

// What the chart shows of the sheet's bars.
enum class ChartMode { Calories, Salt, Balance };

// A new chart of the sheet (the caller owns it), one bar per day or month:
// - Calories: stacked 朝食, 昼食, 夕食 ("mealBars"), the daily target
//   ("targetLine") and the range's average per recorded day ("averageLine");
// - Salt: the grams of salt ("saltBars"), the salt target ("saltTargetLine")
//   and the average ("saltAverageLine");
// - Balance: the energy shares of P, F and C stacked to 100 % ("shareBars"),
//   with the target bands of P from the bottom ("proteinBand") and of C
//   from the top ("carbohydrateBand"), between which F lies.
QChart *overviewChart(const OverviewSheet &sheet, ChartMode mode = ChartMode::Calories);
