/*
 * Turns an aggregated Overview into finished texts and bar values for display. The length of the
 * range picks the step first, and the step then decides the headings, the row labels and whether a
 * row holds one day's figures or averages per recorded day. Rows and bars are appended in pairs,
 * so the same index means the same day, month or year in both. The total row, the average row and
 * the notes are built from the whole range, whatever the step. Cells carry no column name, so each
 * list of them has to match the headings in number and order.
 */
#include "overviewsheet.h"

#include <algorithm>
#include <cmath>

namespace {

// The table's nutrient columns: salt first, as the one with a daily target.
constexpr std::array<Nutrient, 4> kDisplayOrder{Nutrient::Salt, Nutrient::Protein, Nutrient::Fat,
                                                Nutrient::Carbohydrate};
// Read with the same index as kEnergyNutrients in sharesSummary, so the order here has to follow
// that array.
const QString kShortNames[] = {QStringLiteral("P"), QStringLiteral("F"), QStringLiteral("C")};
// 日付, three meals, 合計, 目標との差, four nutrients, the marks.
constexpr int kColumnCount = 11;

// dayOfWeek counts from 1 for Monday, hence the minus one: Friday is 5 and reads index 4, 金. The
// date has to be valid, as an invalid one has the weekday 0.
QString weekdayName(QDate date)
{
    static const char16_t names[] = u"月火水木金土日";
    return QString(QChar(names[date.dayOfWeek() - 1]));
}

// Month and day are not padded here: 4 December 2026 gives 2026年12月4日, while the day cells of the
// table write 2026/12/04.
QString dateText(QDate date)
{
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

QString monthText(QDate date)
{
    return QStringLiteral("%1年%2月").arg(date.year()).arg(date.month());
}

QString kcalText(qint64 kcal)
{
    return QString::number(kcal);
}

// Halves go away from zero, so 1849.5 becomes 1850. Averages in tenths of a gram are rounded here
// too, before shownGrams gets them.
qint64 rounded(double kcal)
{
    return std::llround(kcal);
}

// One mark per meal in the order of kMeals, the same order the meal columns have.
QString balanceText(const PerMeal<Balance> &balance)
{
    QStringList marks;
    for (const Meal meal : kMeals)
        marks.append(balanceMark(balance[meal]));
    return marks.join(u' ');
}

QString completeCount(int meals)
{
    return QStringLiteral("◎ %1").arg(meals);
}

// Follows kDisplayOrder, which the heading names in overviewSheet repeat by hand: a new order has
// to be set in both places.
QStringList nutrientCells(const NutrientTotals &totals)
{
    QStringList cells;
    for (const Nutrient nutrient : kDisplayOrder)
        cells.append(shownGrams(totals.tenthsOf(nutrient)));
    return cells;
}

// 日付, the three meals, 合計, the difference to the target, the nutrients,
// the marks.
QStringList averageCells(const QString &label, const OverviewTotals &totals, int target)
{
    QStringList cells{label};
    // Without a recorded day there is no average to show. The label and ten empty cells keep the
    // row as long as the others.
    if (totals.recordedDays == 0) {
        for (int column = 1; column < kColumnCount; ++column)
            cells.append(QString());
        return cells;
    }
    for (const Meal meal : kMeals)
        cells.append(kcalText(rounded(totals.average(meal))));
    // The difference is taken from the rounded average, so that the two printed cells agree:
    // 1849.6 against a target of 1800 prints 1850 and +50.
    const qint64 average = rounded(totals.average());
    cells << kcalText(average) << targetDifference(average, target);
    for (const Nutrient nutrient : kDisplayOrder)
        cells.append(shownGrams(rounded(totals.averageTenths(nutrient))));
    // The average row keeps this last cell empty; overviewSheet replaces it with the number of
    // complete meals in the month and year rows.
    return cells << QString();
}

// A month or a year of the range with its days' totals; first is its first
// day inside the range.
struct PeriodTotals
{
    QDate first;
    QString rowLabel;
    QString barLabel;
    OverviewTotals totals;
};

// Walks the months once and relies on their being in date order: with the year step, a month is
// added to the last entry while the year stays the same and opens a new entry otherwise. The
// months from November 2025 to February 2026 give two entries by year and four by month.
std::vector<PeriodTotals> periodTotals(const Overview &overview, SheetStep step)
{
    std::vector<PeriodTotals> periods;
    for (const MonthOverview &month : overview.months()) {
        // A range starting on 15 March has that day as the first of its March entry, since the 1st
        // lies outside it. A year entry keeps the date of the month that opened it.
        const QDate first = std::max(QDate(month.year, month.month, 1), overview.range.first);
        if (step == SheetStep::Year && !periods.empty() && periods.back().first.year() == month.year)
            periods.back().totals.add(month.totals);
        else if (step == SheetStep::Year)
            periods.push_back({first, QStringLiteral("%1年").arg(month.year), QString::number(month.year),
                               month.totals});
        else
            periods.push_back({first, monthText(first),
                               QStringLiteral("%1/%2").arg(month.year).arg(month.month), month.totals});
    }
    return periods;
}

SheetStep stepOf(const DateRange &range)
{
    if (range.dayCount() <= kMaxDailyBars)
        return SheetStep::Day;
    // Counts the calendar months touched, both ends included: 30 November 2025 to 1 February 2026
    // gives 12 + 2 - 11 + 1 = 4, however few days of the outer months belong to the range.
    const int months = (range.last.year() - range.first.year()) * 12 + range.last.month()
                       - range.first.month() + 1;
    return months > kMaxMonthlyBars ? SheetStep::Year : SheetStep::Month;
}

QString sharesSummary(const std::optional<EnergyShares> &shares, const NutrientGoals &goals)
{
    QString text = QStringLiteral("PFC バランス (エネルギー比):");
    if (!shares)
        return text + QStringLiteral(" —");
    // Shares, goals and short names are read with one index, so all three have to keep the same
    // order.
    for (size_t i = 0; i < kEnergyNutrients.size(); ++i) {
        const ShareRange range = goals.shares[i];
        text += QStringLiteral("　%1 %2 %（目標 %3〜%4 %：%5）")
                    .arg(kShortNames[i])
                    .arg(std::lround((*shares)[i]))
                    .arg(range.low)
                    .arg(range.high)
                    .arg(rangeMarkText(markOf((*shares)[i], range)));
    }
    return text;
}

// The names come most frequent first, so the short note keeps the ones
// met most often.
void setUnknownFoods(OverviewSheet &sheet, const std::vector<UnknownFood> &foods)
{
    // With no unknown food the texts stay empty, without even the lead. OverviewWindow hides its
    // note on that condition.
    if (foods.empty())
        return;
    const QString lead = QStringLiteral("未登録: ");
    const QString separator = QStringLiteral("、");
    QStringList names;
    for (const UnknownFood &food : foods)
        names.append(QStringLiteral("%1 ×%2").arg(food.name).arg(food.count));
    sheet.unknownFoods = lead + names.join(separator);
    // The separator stays with the name before it, so that no line begins with one. Joined
    // together, the pieces give unknownFoods again.
    sheet.unknownFoodsPieces.append(lead);
    for (qsizetype i = 0; i < names.size(); ++i)
        sheet.unknownFoodsPieces.append(i + 1 < names.size() ? names[i] + separator : names[i]);
    // mid takes as many names as there are, so a list of up to ten appears in full with no count
    // after it. Thirteen names give the first ten and ほか 3 品.
    sheet.unknownFoodsShort = lead + names.mid(0, kShortUnknownFoods).join(separator);
    if (names.size() > kShortUnknownFoods)
        sheet.unknownFoodsShort += QStringLiteral("　ほか %1 品").arg(names.size() - kShortUnknownFoods);
}

} // namespace

QString rangeTitle(const DateRange &range)
{
    // An empty range is sorted out first, since the checks below read its dates. The month's name
    // needs the exact calendar month: 1 to 31 December 2026 is 2026年12月, while 1 to 30 December
    // shows both dates.
    if (range.isEmpty())
        return {};
    if (range == monthOf(range.first))
        return monthText(range.first);
    if (range.first == range.last)
        return dateText(range.first);
    return dateText(range.first) + QStringLiteral("〜") + dateText(range.last);
}

QString targetDifference(qint64 kcal, int target)
{
    // A negative number brings its own minus, so a sign is added for a surplus alone: against a
    // target of 1800, 2030 gives +230 and 1654 gives -146.
    const qint64 difference = kcal - target;
    if (difference == 0)
        return QStringLiteral("±0");
    return (difference > 0 ? QStringLiteral("+") : QString()) + QString::number(difference);
}

OverviewSheet overviewSheet(const Overview &overview, int target, const NutrientGoals &goals)
{
    OverviewSheet sheet;
    sheet.title = rangeTitle(overview.range);
    sheet.target = target;
    sheet.goals = goals;
    sheet.average = overview.totals.average();
    // Nutrients are summed in tenths of a gram, and the chart takes grams: 64 becomes 6.4.
    sheet.averageSalt = overview.totals.averageTenths(Nutrient::Salt) / 10.0;
    // Has to be known before the headings are written, and the number of headings in turn sets how
    // many empty cells a day without a record gets.
    sheet.step = stepOf(overview.range);
    const bool averages = sheet.step != SheetStep::Day;
    const QString perDay = averages ? QStringLiteral(" (1日平均)") : QString();
    sheet.columns = {sheet.step == SheetStep::Year    ? QStringLiteral("年")
                     : sheet.step == SheetStep::Month ? QStringLiteral("月")
                                                      : QStringLiteral("日付")};
    for (const Meal meal : kMeals)
        sheet.columns.append(mealLabel(meal) + perDay);
    sheet.columns << QStringLiteral("合計") + perDay << QStringLiteral("目標との差");
    for (const QString &name : {QStringLiteral("塩分"), QStringLiteral("P"), QStringLiteral("F"),
                                QStringLiteral("C")})
        sheet.columns.append(name + QStringLiteral(" (g)") + perDay);
    sheet.columns << (averages ? QStringLiteral("◎ の食事") : QStringLiteral("一汁三菜"));

    if (averages) {
        for (const PeriodTotals &period : periodTotals(overview, sheet.step)) {
            OverviewRow row{period.first, period.totals.recordedDays > 0,
                            averageCells(period.rowLabel, period.totals, target)};
            // This column holds a count over the whole period, not an average per day. A period
            // without a recorded day keeps the empty cell from averageCells.
            if (row.recorded)
                row.cells.last() = completeCount(period.totals.completeMeals);
            sheet.rows.push_back(row);
            OverviewBar bar{period.barLabel, period.first, {}, 0, {}};
            for (const Meal meal : kMeals)
                bar.calories[meal] = period.totals.average(meal);
            bar.salt = period.totals.averageTenths(Nutrient::Salt) / 10.0;
            // Taken from the period's summed nutrients, so a day with more energy weighs more than
            // it would in a mean of the daily shares.
            bar.shares = energyShares(period.totals.nutrients);
            sheet.bars.push_back(bar);
        }
    } else {
        const bool oneMonth = overview.range.first.year() == overview.range.last.year()
                              && overview.range.first.month() == overview.range.last.month();
        for (const DayOverview &day : overview.days) {
            OverviewRow row{day.date, day.recorded,
                            {QStringLiteral("%1/%2/%3 (%4)")
                                 .arg(day.date.year())
                                 .arg(day.date.month(), 2, 10, QLatin1Char('0'))
                                 .arg(day.date.day(), 2, 10, QLatin1Char('0'))
                                 .arg(weekdayName(day.date))}};
            // Within one month the day alone names a bar: short enough to stand
            // side by side even for 31 bars.
            OverviewBar bar{oneMonth ? QString::number(day.date.day())
                                     : QStringLiteral("%1/%2").arg(day.date.month()).arg(day.date.day()),
                            day.date, {}, 0, {}};
            // A day without a record keeps its place with empty cells and a bar of zeros without
            // shares, so the dates run on without gaps in both table and chart.
            if (day.recorded) {
                for (const Meal meal : kMeals) {
                    row.cells.append(kcalText(day.calories[meal]));
                    bar.calories[meal] = double(day.calories[meal]);
                }
                row.cells << kcalText(day.total()) << targetDifference(day.total(), target)
                          << nutrientCells(day.nutrients) << balanceText(day.balance);
                bar.salt = day.nutrients.tenthsOf(Nutrient::Salt) / 10.0;
                bar.shares = energyShares(day.nutrients);
            } else {
                for (int column = 1; column < sheet.columns.size(); ++column)
                    row.cells.append(QString());
            }
            sheet.rows.push_back(row);
            sheet.bars.push_back(bar);
        }
    }

    const OverviewTotals &totals = overview.totals;
    sheet.totalRow = {QStringLiteral("合計")};
    for (const Meal meal : kMeals)
        sheet.totalRow.append(kcalText(totals.calories[meal]));
    // A sum over several days has no daily target to be compared with, so the cell under the
    // difference is empty. Leaving it out would move the nutrients one column to the left.
    sheet.totalRow << kcalText(totals.total()) << QString() << nutrientCells(totals.nutrients)
                   << completeCount(totals.completeMeals);
    sheet.averageRow = averageCells(
        QStringLiteral("平均 (記録 %1 日)").arg(totals.recordedDays), totals, target);

    sheet.completeMeals = QStringLiteral("一汁三菜 (◎) の食事: %1 回").arg(totals.completeMeals);
    // A day exactly at the target counts, because the goal is to stay below it: with saltTenths at
    // 65, a day of 6.4 g is not counted and one of 6.5 g is. Days without a record are left out.
    const auto saltDays = std::count_if(overview.days.begin(), overview.days.end(),
                                        [&goals](const DayOverview &day) {
                                            return day.recorded
                                                   && day.nutrients.tenthsOf(Nutrient::Salt) >= goals.saltTenths;
                                        });
    sheet.saltSummary = QStringLiteral("塩分 (食塩相当量): 1日平均 %1 g（目標 %2 g 未満）　目標以上の日 %3 日 (記録 %4 日)")
                            .arg(shownGrams(rounded(totals.averageTenths(Nutrient::Salt))),
                                 shownGrams(goals.saltTenths), QString::number(saltDays),
                                 QString::number(totals.recordedDays));
    if (const int unknown = totals.nutrients.unknownOf(Nutrient::Salt))
        sheet.saltSummary += QStringLiteral("　塩分の分からない食品 %1 品").arg(unknown);
    sheet.balanceSummary = sharesSummary(energyShares(totals.nutrients), goals);
    setUnknownFoods(sheet, overview.unknownFoods);
    return sheet;
}
