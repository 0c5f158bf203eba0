/*
 * Checks the texts and bar values an overview is shown with, and which bars of a chart get a
 * label. Logs and a small catalog go through aggregate(), and overviewSheet() turns the result,
 * together with a calorie target and optional nutrient goals, into rows, bars, a total row, an
 * average row and notes. The length of the range decides whether a row stands for a day, a month
 * or a year, and the longer steps show averages per recorded day. The expected texts are exact, so
 * a change in wording, rounding or column order has to be made here too.
 */
#include "overviewsheet.h"

#include "axislabels.h"

#include "test_support.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <span>

namespace {

QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Lets the expected rows be written as plain UTF-8 literals, one for each cell.
QStringList qs(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(q(text));
    return list;
}

// パン is listed without a number, so it is known and adds 0 kcal. 納豆 is left out on purpose: the
// tests use it as the food that ends up in the note on unknown foods.
FoodCatalog sheetCatalog()
{
    FoodCatalog catalog;
    EXPECT_TRUE(catalog.loadFromContents(
        {QByteArray("ごはん:252\nパン:\n"), QByteArray("鮭の塩焼き:130\n卵焼き:100\n"),
         QByteArray("おひたし:20\nサラダ:50\n"), QByteArray("みそ汁:30\n")}));
    return catalog;
}

// Monday: a complete dinner, a partial lunch; Wednesday: breakfast only,
// with a food the catalog does not know; the other days unrecorded.
MealLog weekLog()
{
    return makeLog({{"20261214", {q("ごはん"), q("みそ汁")}}, {"20261216", {q("納豆"), q("パン")}}},
                   {{"20261214", {q("ごはん"), q("卵焼き"), q("サラダ"), q("納豆")}}},
                   {{"20261214", {q("ごはん"), q("鮭の塩焼き"), q("おひたし"), q("サラダ"),
                                  q("みそ汁")}}});
}

// The columns of a sheet of averages per recorded day, after the first.
QStringList averageColumns(const char *first)
{
    // Eleven columns. Only the first differs between months and years; the last is a count of ◎
    // meals and therefore no average.
    return qs({first, "朝食 (1日平均)", "昼食 (1日平均)", "夕食 (1日平均)", "合計 (1日平均)", "目標との差",
               "塩分 (g) (1日平均)", "P (g) (1日平均)", "F (g) (1日平均)", "C (g) (1日平均)", "◎ の食事"});
}

// A month's or a year's row and bar in a sheet of averages per recorded day.
struct PeriodRow
{
    // First day of the period inside the range, which is not the first of the month or year when
    // the range starts later.
    QDate date;
    bool recorded;
    QStringList cells;
    // Unrounded averages, unlike the cells: 352 / 3 stays 117.33… here and reads "117" in the row.
    // All zero for an unrecorded period.
    PerMeal<double> bar;
    const char *label;
};

// Rows and bars are parallel: the same index means the same period in both.
void expectPeriodRows(const OverviewSheet &sheet, std::span<const PeriodRow> expected)
{
    // These size checks are fatal so that the loop cannot index past the end. They leave only this
    // helper; the calling test goes on with its remaining checks.
    ASSERT_EQ(sheet.rows.size(), expected.size());
    ASSERT_EQ(sheet.bars.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sheet.rows[i].date, expected[i].date);
        EXPECT_EQ(sheet.rows[i].recorded, expected[i].recorded);
        EXPECT_EQ(sheet.rows[i].cells, expected[i].cells);
        EXPECT_EQ(sheet.bars[i].date, expected[i].date);
        EXPECT_EQ(sheet.bars[i].label, q(expected[i].label));
        for (const Meal meal : kMeals)
            EXPECT_DOUBLE_EQ(sheet.bars[i].calories[meal], expected[i].bar[meal]);
    }
}

TEST(OverviewSheet, DailyRowsTotalsAndNotes)
{
    // Monday's sums are 252 + 30 = 282, 252 + 100 + 50 = 402 and 252 + 130 + 20 + 50 + 30 = 482,
    // together 1166 and so 834 below the target of 2000.
    const OverviewSheet sheet = overviewSheet(
        aggregate(weekLog(), sheetCatalog(), {QDate(2026, 12, 13), QDate(2026, 12, 19)}), 2000);

    EXPECT_EQ(sheet.step, SheetStep::Day);
    EXPECT_EQ(sheet.title, q("2026年12月13日〜2026年12月19日"));
    EXPECT_EQ(sheet.columns, qs({"日付", "朝食", "昼食", "夕食", "合計", "目標との差", "塩分 (g)", "P (g)", "F (g)",
                                 "C (g)", "一汁三菜"}));
    ASSERT_EQ(sheet.rows.size(), 7u);
    // One bar per day, also for days without a record, so that a row and its bar share their
    // index.
    ASSERT_EQ(sheet.bars.size(), 7u);

    const struct
    {
        // Offset from the first day of the range: 1 is the 14th, 3 the 16th.
        size_t index;
        QDate date;
        bool recorded;
        // An unrecorded day leaves all cells after the date blank. The 16th is recorded with foods
        // worth 0 kcal, so it shows zeros and a difference of -2000.
        QStringList cells;
        PerMeal<double> bar;
    } rows[] = {
        {0, QDate(2026, 12, 13), false, qs({"2026/12/13 (日)", "", "", "", "", "", "", "", "", "", ""}), {}},
        {1, QDate(2026, 12, 14), true,
         qs({"2026/12/14 (月)", "282", "402", "482", "1166", "-834", "0.0", "0.0", "0.0", "0.0",
             "— ○ ◎"}), {282, 402, 482}},
        {3, QDate(2026, 12, 16), true,
         qs({"2026/12/16 (水)", "0", "0", "0", "0", "-2000", "0.0", "0.0", "0.0", "0.0", "— — —"}), {0, 0, 0}},
        {6, QDate(2026, 12, 19), false, qs({"2026/12/19 (土)", "", "", "", "", "", "", "", "", "", ""}), {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.index);
        const OverviewRow &shown = sheet.rows[row.index];
        EXPECT_EQ(shown.date, row.date);
        EXPECT_EQ(shown.recorded, row.recorded);
        EXPECT_EQ(shown.cells, row.cells);
        EXPECT_EQ(sheet.bars[row.index].date, row.date);
        for (const Meal meal : kMeals)
            EXPECT_DOUBLE_EQ(sheet.bars[row.index].calories[meal], row.bar[meal]);
    }
    EXPECT_EQ(sheet.bars[1].label, q("14"));

    // Two recorded days: the averages leave the five empty days out.
    EXPECT_EQ(sheet.totalRow, qs({"合計", "282", "402", "482", "1166", "", "0.0", "0.0", "0.0", "0.0", "◎ 1"}));
    EXPECT_EQ(sheet.averageRow, qs({"平均 (記録 2 日)", "141", "201", "241", "583", "-1417", "0.0", "0.0",
                                  "0.0", "0.0", ""}));
    // Calories of all meals per recorded day: 1166 / 2.
    EXPECT_DOUBLE_EQ(sheet.average, 583.0);
    EXPECT_EQ(sheet.target, 2000);
    EXPECT_EQ(sheet.completeMeals, q("一汁三菜 (◎) の食事: 1 回"));
    EXPECT_EQ(sheet.unknownFoods, q("未登録: 納豆 ×2"));
}

TEST(OverviewSheet, EmptyRangeAndUnrecordedRange)
{
    // Both ranges miss the log. The total row then shows zeros, while the average row stays blank
    // because there is no recorded day to divide by; the number behind it is 0.0.
    const struct
    {
        const char *name;
        DateRange range;
        size_t rows;
        const char *title;
    } cases[] = {
        {"Empty", {QDate(2026, 12, 19), QDate(2026, 12, 13)}, 0, ""},
        {"NothingRecorded", {QDate(2026, 11, 1), QDate(2026, 11, 30)}, 30, "2026年11月"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const OverviewSheet sheet = overviewSheet(aggregate(weekLog(), sheetCatalog(), c.range), 1800);
        EXPECT_EQ(sheet.rows.size(), c.rows);
        EXPECT_EQ(sheet.title, q(c.title));
        EXPECT_EQ(sheet.totalRow, qs({"合計", "0", "0", "0", "0", "", "0.0", "0.0", "0.0", "0.0", "◎ 0"}));
        EXPECT_EQ(sheet.averageRow, qs({"平均 (記録 0 日)", "", "", "", "", "", "", "", "", "", ""}));
        EXPECT_DOUBLE_EQ(sheet.average, 0.0);
        EXPECT_EQ(sheet.unknownFoods, QString());
    }
}

TEST(OverviewSheet, LongRangesShowAveragesPerRecordedDay)
{
    // From 2026-01-31, 62 days (to 04-02) are still daily; 63 are not.
    const MealLog monthsLog = makeLog({{"20260131", {q("ごはん")}}, {"20260201", {q("ごはん")}},
                                       {"20260202", {q("パン")}}, {"20260210", {q("卵焼き")}}},
                                      {{"20260201", {q("鮭の塩焼き"), q("納豆")}}}, {});
    const FoodCatalog catalog = sheetCatalog();
    // One day in January, 28 in February, 31 in March and 2 in April make 62, the longest range
    // here that still has daily rows.
    EXPECT_EQ(overviewSheet(aggregate(monthsLog, catalog, {QDate(2026, 1, 31), QDate(2026, 4, 2)}), 2000).step,
              SheetStep::Day);
    const MealLog yearsLog = makeLog({{"20261216", {q("ごはん")}}, {"20270203", {q("パン"), q("卵焼き")}}},
                                     {{"20261216", {q("鮭の塩焼き")}}, {"20261217", {q("鮭の塩焼き")}}}, {});
    // The ten cells after the first in the row of a period without a record.
    const QStringList none = qs({"", "", "", "", "", "", "", "", "", ""});
    const struct
    {
        const char *name;
        // A reference, so both logs have to be declared before the table and outlive it.
        const MealLog &log;
        DateRange range;
        SheetStep step;
        const char *firstColumn;
        std::vector<PeriodRow> rows;
        QStringList totalRow;
        // Averages over all recorded days of the range, not over the averages of the periods. For
        // the months that is 734 / 4 = 183.5, shown as 184, and the difference follows as -1816.
        QStringList averageRow;
        const char *unknownFoods;
    } cases[] = {
        {"Months", monthsLog, {QDate(2026, 1, 31), QDate(2026, 4, 3)}, SheetStep::Month, "月",
         {
             // The range starts on the 31st: January's row is that one day.
             {QDate(2026, 1, 31), true, qs({"2026年1月", "252", "0", "0", "252", "-1748", "0.0", "0.0", "0.0", "0.0", "◎ 0"}),
              {252, 0, 0}, "2026/1"},
             // Three recorded days: (252 + 0 + 100) / 3 and 130 / 3.
             {QDate(2026, 2, 1), true, qs({"2026年2月", "117", "43", "0", "161", "-1839", "0.0", "0.0", "0.0", "0.0", "◎ 0"}),
              {352 / 3.0, 130 / 3.0, 0}, "2026/2"},
             {QDate(2026, 3, 1), false, qs({"2026年3月"}) + none, {}, "2026/3"},
             {QDate(2026, 4, 1), false, qs({"2026年4月"}) + none, {}, "2026/4"},
         },
         qs({"合計", "604", "130", "0", "734", "", "0.0", "0.0", "0.0", "0.0", "◎ 0"}),
         qs({"平均 (記録 4 日)", "151", "33", "0", "184", "-1816", "0.0", "0.0", "0.0", "0.0", ""}),
         "未登録: 納豆 ×1"},
        // From mid-2026: the first year is its part inside the range.
        {"Years", yearsLog, {QDate(2026, 6, 15), QDate(2029, 12, 31)}, SheetStep::Year, "年",
         {
             // Two recorded days: 252 / 2 and 260 / 2.
             {QDate(2026, 6, 15), true, qs({"2026年", "126", "130", "0", "256", "-1744", "0.0", "0.0", "0.0", "0.0", "◎ 0"}),
              {126, 130, 0}, "2026"},
             {QDate(2027, 1, 1), true, qs({"2027年", "100", "0", "0", "100", "-1900", "0.0", "0.0", "0.0", "0.0", "◎ 0"}),
              {100, 0, 0}, "2027"},
             {QDate(2028, 1, 1), false, qs({"2028年"}) + none, {}, "2028"},
             {QDate(2029, 1, 1), false, qs({"2029年"}) + none, {}, "2029"},
         },
         qs({"合計", "352", "260", "0", "612", "", "0.0", "0.0", "0.0", "0.0", "◎ 0"}),
         qs({"平均 (記録 3 日)", "117", "87", "0", "204", "-1796", "0.0", "0.0", "0.0", "0.0", ""}),
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const OverviewSheet sheet = overviewSheet(aggregate(c.log, catalog, c.range), 2000);
        ASSERT_EQ(sheet.step, c.step);
        EXPECT_EQ(sheet.columns, averageColumns(c.firstColumn));
        // Each number is rounded on its own. February shows 117 and 43 but a total of 161, since
        // 482 / 3 = 160.67 is rounded after adding and not before.
        expectPeriodRows(sheet, c.rows);
        EXPECT_EQ(sheet.totalRow, c.totalRow);
        EXPECT_EQ(sheet.averageRow, c.averageRow);
        EXPECT_EQ(sheet.unknownFoods, q(c.unknownFoods));
    }
}

TEST(OverviewSheet, StepOfRowsAndBarsByLength)
{
    // 2026-12-16 and 2027-02-03 recorded, for the averages of a year.
    const MealLog log = makeLog({{"20261216", {q("ごはん")}}, {"20270203", {q("パン"), q("卵焼き")}}},
                                {{"20261216", {q("鮭の塩焼き")}}}, {});
    // Months are counted by the calendar, not by length: 36 are still shown as months, and the
    // single day of January 2027 adds a 37th, which gives four rows of years.
    const struct
    {
        const char *name;
        DateRange range;
        SheetStep step;
        size_t rows; // as many bars
        const char *firstColumn;
        QStringList firstAndLastLabels;
    } cases[] = {
        {"ThirtyOneDays", {QDate(2026, 12, 1), QDate(2026, 12, 31)}, SheetStep::Day, 31, "日付", qs({"1", "31"})},
        {"ThirtySixMonths", {QDate(2024, 1, 1), QDate(2026, 12, 31)}, SheetStep::Month, 36, "月",
         qs({"2024/1", "2026/12"})},
        // One more month, even a single day of it, makes years.
        {"ThirtySevenMonths", {QDate(2024, 1, 1), QDate(2027, 1, 1)}, SheetStep::Year, 4, "年",
         qs({"2024", "2027"})},
        {"HundredYears", {QDate(2000, 1, 1), QDate(2099, 12, 31)}, SheetStep::Year, 100, "年",
         qs({"2000", "2099"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const OverviewSheet sheet = overviewSheet(aggregate(log, sheetCatalog(), c.range), 2000);
        EXPECT_EQ(sheet.step, c.step);
        ASSERT_EQ(sheet.rows.size(), c.rows);
        // Fatal, because front() and back() below need at least one bar.
        ASSERT_EQ(sheet.bars.size(), c.rows);
        EXPECT_EQ(sheet.columns.front(), q(c.firstColumn));
        EXPECT_EQ((QStringList{sheet.bars.front().label, sheet.bars.back().label}), c.firstAndLastLabels);
        // The first row is dated with the start of the range at every step, be it a day, a month
        // or a year.
        EXPECT_EQ(sheet.rows.front().date, c.range.first);
    }
}

TEST(OverviewSheet, BarLabels)
{
    // The labels carry just enough to tell the bars apart: the day within one month, month and day
    // across months, year and month for monthly bars. The last range has January at both ends,
    // which only the year separates.
    const struct
    {
        const char *name;
        DateRange range;
        QStringList labels; // the first and the last
    } cases[] = {
        {"DaysOfOneMonth", {QDate(2026, 12, 1), QDate(2026, 12, 31)}, qs({"1", "31"})},
        {"WeekAcrossTheYear", {QDate(2026, 12, 27), QDate(2027, 1, 2)}, qs({"12/27", "1/2"})},
        {"SameMonthOfAnotherYear", {QDate(2026, 1, 30), QDate(2027, 1, 2)}, qs({"2026/1", "2027/1"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const OverviewSheet sheet = overviewSheet(aggregate(MealLog(), sheetCatalog(), c.range), 2000);
        ASSERT_FALSE(sheet.bars.empty());
        EXPECT_EQ((QStringList{sheet.bars.front().label, sheet.bars.back().label}), c.labels);
    }
}

TEST(OverviewSheet, RangeTitlesAndTargetDifferences)
{
    // The short title needs the month from its first to its last day. In the leap year 2024 a
    // range ending on 28 February is therefore written out with both dates, and a single day is
    // written once.
    const struct
    {
        const char *name;
        DateRange range;
        const char *title;
    } titles[] = {
        {"WholeMonth", {QDate(2024, 2, 1), QDate(2024, 2, 29)}, "2024年2月"},
        {"MonthLessADay", {QDate(2024, 2, 1), QDate(2024, 2, 28)}, "2024年2月1日〜2024年2月28日"},
        {"OneDay", {QDate(2026, 12, 16), QDate(2026, 12, 16)}, "2026年12月16日"},
        {"AcrossTheYear", {QDate(2026, 12, 27), QDate(2027, 1, 2)}, "2026年12月27日〜2027年1月2日"},
        {"Empty", {QDate(2026, 12, 2), QDate(2026, 12, 1)}, ""},
    };
    for (const auto &c : titles) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rangeTitle(c.range), q(c.title));
    }
    // A surplus carries its plus sign, and meeting the target exactly is shown as ±0 and not as a
    // bare 0.
    const struct
    {
        qint64 kcal;
        int target;
        const char *text;
    } differences[] = {{2230, 2000, "+230"}, {1854, 2000, "-146"}, {2000, 2000, "±0"}, {0, 800, "-800"}};
    for (const auto &c : differences) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(targetDifference(c.kcal, c.target), q(c.text));
    }
}

// Foods with all four values, one without fat and carbohydrate; 納豆 is
// unknown to the catalog.
FoodCatalog nutrientSheetCatalog()
{
    FoodCatalog catalog = sheetCatalog();
    // Protein, fat, carbohydrate and salt in tenths of a gram, so 557 is 55.7 g. The entries exist
    // already, so only their nutrients change. A salt of 0 is a known value, unlike the nullopt of
    // おひたし, which says that the value is not known.
    catalog.m_calories[q("ごはん")].nutrients = {38, 5, 557, 0};
    catalog.m_calories[q("みそ汁")].nutrients = {22, 7, 30, 15};
    catalog.m_calories[q("おひたし")].nutrients = {3, std::nullopt, std::nullopt, 12};
    return catalog;
}

MealLog nutrientWeekLog()
{
    // The 14th has 0 + 1.5 + 1.2 + 0 = 2.7 g of salt and the 16th has 5 × 1.5 = 7.5 g, so the
    // goals tested below can fall on or between the two days.
    return makeLog({{"20261214", {q("ごはん"), q("みそ汁"), q("おひたし")}},
                    {"20261216", {q("みそ汁"), q("みそ汁"), q("みそ汁"), q("みそ汁"), q("みそ汁")}}},
                   {}, {{"20261214", {q("ごはん"), q("納豆")}}});
}

TEST(OverviewSheet, NutrientColumnsBarsAndSummaries)
{
    const DateRange week{QDate(2026, 12, 13), QDate(2026, 12, 19)};
    const Overview overview = aggregate(nutrientWeekLog(), nutrientSheetCatalog(), week);
    const OverviewSheet sheet = overviewSheet(overview, 2000);
    // 塩分, P, F, C before the marks; a lower bound where a food does not say.
    EXPECT_EQ(sheet.rows[1].cells.mid(6, 4), qs({"2.7", "10.1", "1.7", "114.4"}));
    // Five soups: 5 × 2.2 g of protein, 5 × 0.7 g of fat and 5 × 3.0 g of carbohydrate.
    EXPECT_EQ(sheet.rows[3].cells.mid(6, 4), qs({"7.5", "11.0", "3.5", "15.0"}));
    EXPECT_EQ(sheet.rows[0].cells.mid(6, 4), qs({"", "", "", ""}));
    // Sums of the two recorded days, for salt 2.7 + 7.5 = 10.2.
    EXPECT_EQ(sheet.totalRow.mid(6, 4), qs({"10.2", "21.1", "5.2", "129.4"}));
    // Per recorded day, rounded to a tenth: 105.5 tenths of protein is 10.6 g.
    EXPECT_EQ(sheet.averageRow.mid(6, 4), qs({"5.1", "10.6", "2.6", "64.7"}));

    EXPECT_DOUBLE_EQ(sheet.bars[1].salt, 2.7);
    EXPECT_DOUBLE_EQ(sheet.bars[3].salt, 7.5);
    EXPECT_DOUBLE_EQ(sheet.bars[0].salt, 0.0);
    // No grams means no shares at all, rather than three zeros, so an empty day is not taken for a
    // real balance.
    EXPECT_FALSE(sheet.bars[0].shares);
    ASSERT_TRUE(sheet.bars[3].shares);
    // Shares are of energy, not of weight: 4 kcal per gram for protein and carbohydrate, 9 for
    // fat. In tenths of a kcal, 110 × 4 = 440, 35 × 9 = 315 and 150 × 4 = 600 add up to 1355.
    EXPECT_NEAR((*sheet.bars[3].shares)[0], 100.0 * 440 / 1355, 1e-9);
    EXPECT_NEAR((*sheet.bars[3].shares)[1], 100.0 * 315 / 1355, 1e-9);
    EXPECT_NEAR((*sheet.bars[3].shares)[2], 100.0 * 600 / 1355, 1e-9);
    // 10.2 g over two recorded days; the five empty days do not lower it.
    EXPECT_DOUBLE_EQ(sheet.averageSalt, 5.1);

    // The shares of the whole week's grams: 844, 468 and 5176 kcal.
    EXPECT_EQ(sheet.balanceSummary,
              q("PFC バランス (エネルギー比):　P 13 %（目標 13〜20 %：範囲内）"
                "　F 7 %（目標 20〜30 %：低め）　C 80 %（目標 50〜65 %：高め）"));
    // A day counts once it reaches the goal, since the goal is to stay below it. With days of 27
    // and 75 tenths, a goal of 75 gives one day, 76 none and 27 both. The one food with unknown
    // salt is 納豆; おひたし lacks fat and carbohydrate but states its salt.
    const struct
    {
        const char *name;
        int saltTenths;
        const char *summary;
    } targets[] = {
        {"DayAtTheTargetCounts", 75,
         "塩分 (食塩相当量): 1日平均 5.1 g（目標 7.5 g 未満）　目標以上の日 1 日 (記録 2 日)"
         "　塩分の分からない食品 1 品"},
        {"BothDays", 27,
         "塩分 (食塩相当量): 1日平均 5.1 g（目標 2.7 g 未満）　目標以上の日 2 日 (記録 2 日)"
         "　塩分の分からない食品 1 品"},
        {"NoDay", 76,
         "塩分 (食塩相当量): 1日平均 5.1 g（目標 7.6 g 未満）　目標以上の日 0 日 (記録 2 日)"
         "　塩分の分からない食品 1 品"},
    };
    for (const auto &c : targets) {
        SCOPED_TRACE(c.name);
        NutrientGoals goals;
        goals.saltTenths = c.saltTenths;
        // The same overview serves all goals: they affect only the sheet, so nothing has to be
        // aggregated again.
        EXPECT_EQ(overviewSheet(overview, 2000, goals).saltSummary, q(c.summary));
    }
    NutrientGoals lowCarbohydrate;
    lowCarbohydrate.shares[2] = {60, 80};
    // The share of 5176 / 6488 is 79.8 % and shows as 80 %. It was too high for the default range
    // ending at 65 and lies inside this one.
    EXPECT_TRUE(overviewSheet(overview, 2000, lowCarbohydrate)
                    .balanceSummary.endsWith(q("C 80 %（目標 60〜80 %：範囲内）")));

    // Nothing recorded: no shares to mark.
    const OverviewSheet empty =
        overviewSheet(aggregate(MealLog(), nutrientSheetCatalog(), week), 2000);
    EXPECT_EQ(empty.balanceSummary, q("PFC バランス (エネルギー比): —"));
    // The part about foods with unknown salt is left out when there are none, and the default goal
    // of 7.5 g is used because no goals are passed.
    EXPECT_EQ(empty.saltSummary,
              q("塩分 (食塩相当量): 1日平均 0.0 g（目標 7.5 g 未満）　目標以上の日 0 日 (記録 0 日)"));
}

TEST(OverviewSheet, MonthBarsAverageNutrientsOverRecordedDays)
{
    // The 92 days are too many for daily rows, so December becomes one bar holding the same two
    // recorded days as the week above.
    const OverviewSheet sheet = overviewSheet(
        aggregate(nutrientWeekLog(), nutrientSheetCatalog(), {QDate(2026, 10, 1), QDate(2026, 12, 31)}),
        2000);
    ASSERT_EQ(sheet.step, SheetStep::Month);
    ASSERT_EQ(sheet.bars.size(), 3u);
    EXPECT_DOUBLE_EQ(sheet.bars[2].salt, 5.1);
    ASSERT_TRUE(sheet.bars[2].shares);
    // Taken from the grams of the whole month, 844 of 6488, and not as the mean of the two daily
    // shares.
    EXPECT_NEAR((*sheet.bars[2].shares)[0], 100.0 * 844 / 6488, 1e-9);
    EXPECT_FALSE(sheet.bars[0].shares);
    EXPECT_EQ(sheet.rows[2].cells.mid(6, 4), qs({"5.1", "10.6", "2.6", "64.7"}));
}

TEST(AxisLabels, OnlyAsManyAsStandApartWithTheFirstAndTheLast)
{
    // Bar indexes from one bound to the other, the upper one included if a step lands on it.
    const auto every = [](int from, int to, int step) {
        QList<int> bars;
        for (int bar = from; bar <= to; bar += step)
            bars.append(bar);
        return bars;
    };
    // Each bar takes axisLength / count. With 31 bars on 620 that is 20, so a label 20 wide fits
    // at every bar and one of 21 only at every second.
    const struct
    {
        const char *name;
        int count;
        double labelWidth;
        double axisLength;
        // The first bar is labelled whenever there is one, and the last if it has room. For 100
        // bars on 680 a label of 40 needs 6 bars: 96 would stand only 3 bars before 99 and is
        // dropped. If even two labels do not fit, the first one remains alone.
        QList<int> labelled;
    } cases[] = {
        {"NoBars", 0, 20, 600, {}},
        {"OneBar", 1, 20, 600, {0}},
        {"WeekWithRoom", 7, 20, 700, every(0, 6, 1)},
        {"ThirtyOneDaysJustFit", 31, 20, 620, every(0, 30, 1)},
        {"ThirtyOneDaysEverySecond", 31, 21, 620, every(0, 30, 2)},
        // 10 is too close before the last bar, 11, which takes its place.
        {"TwelveMonthsLastReplacesItsNeighbour", 12, 30, 240, QList<int>{0, 2, 4, 6, 8, 11}},
        {"EightyFourMonths", 84, 50, 600, every(0, 70, 7) + QList<int>{83}},
        {"HundredYears", 100, 40, 680, every(0, 90, 6) + QList<int>{99}},
        {"TwoDoNotFit", 3, 300, 300, {0}},
        {"NoLength", 5, 10, 0, {0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<int> labelled = labelledBars(c.count, c.labelWidth, c.axisLength);
        // The check below multiplies before it divides, so that 7 × 600 / 84 comes out as exactly
        // 50, the label width of that case. With fewer than two labels it does not run, so a count
        // of 0 is never a divisor.
        EXPECT_EQ(labelled, c.labelled);
        // Whatever the sizes: neighbours a label's width apart.
        for (qsizetype i = 1; i < labelled.size(); ++i)
            EXPECT_GE((labelled[i] - labelled[i - 1]) * c.axisLength / c.count, c.labelWidth);
    }
}

// A breakfast with n names unknown to the catalog, 食品001 … in order, each
// eaten once but the last, eaten three times: it must lead the notes, the
// others follow by name.
TEST(OverviewSheet, UnknownFoodsNoteKeepsTheTenMostFrequent)
{
    // Ten names fit into the short note. From eleven on, the rest is only counted: 120 names leave
    // 110 for the closing part.
    const struct
    {
        const char *name;
        int names;
        const char *shortNote;
    } cases[] = {
        {"None", 0, ""},
        {"One", 1, "未登録: 食品001 ×3"},
        {"Ten", 10,
         "未登録: 食品010 ×3、食品001 ×1、食品002 ×1、食品003 ×1、食品004 ×1、食品005 ×1、食品006 ×1、"
         "食品007 ×1、食品008 ×1、食品009 ×1"},
        {"Eleven", 11,
         "未登録: 食品011 ×3、食品001 ×1、食品002 ×1、食品003 ×1、食品004 ×1、食品005 ×1、食品006 ×1、"
         "食品007 ×1、食品008 ×1、食品009 ×1　ほか 1 品"},
        {"HundredTwenty", 120,
         "未登録: 食品120 ×3、食品001 ×1、食品002 ×1、食品003 ×1、食品004 ×1、食品005 ×1、食品006 ×1、"
         "食品007 ×1、食品008 ×1、食品009 ×1　ほか 110 品"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList eaten;
        // Padded to three digits, so that ordering by name equals ordering by number up to the 120
        // names used here.
        for (int i = 1; i <= c.names; ++i)
            eaten.append(QStringLiteral("食品%1").arg(i, 3, 10, QLatin1Char('0')));
        // Two more servings make the last name the most frequent, with three. An empty list has no
        // last element, hence the check.
        if (!eaten.isEmpty())
            eaten << eaten.last() << eaten.last();
        const OverviewSheet sheet =
            overviewSheet(aggregate(makeLog({{"20261214", eaten}}, {}, {}), sheetCatalog(),
                                    {QDate(2026, 12, 13), QDate(2026, 12, 19)}),
                          2000);

        EXPECT_EQ(sheet.unknownFoodsShort, q(c.shortNote));
        // The whole list: every name once, in pieces that make it up.
        EXPECT_EQ(sheet.unknownFoodsPieces.join(QString()), sheet.unknownFoods);
        // The heading is a piece of its own, which makes one more than there are names; without
        // names there is no heading either.
        EXPECT_EQ(sheet.unknownFoodsPieces.size(), c.names == 0 ? 0 : c.names + 1);
        // Repeated entries of the last name just repeat the check. The trailing " ×" ties the
        // match to a listed entry with its count.
        for (const QString &name : eaten)
            EXPECT_EQ(sheet.unknownFoods.count(name + QStringLiteral(" ×")), 1) << name.toStdString();
        // A line may break between pieces: each holds one whole name.
        for (qsizetype i = 1; i < sheet.unknownFoodsPieces.size(); ++i)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^食品\\d{3} ×\\d、?$"))
                            .match(sheet.unknownFoodsPieces[i])
                            .hasMatch())
                << sheet.unknownFoodsPieces[i].toStdString();
        // An ideographic space separates the names from the closing count of the others. Cut
        // there, the short note has to be the beginning of the full one, so both list the foods in
        // the same order.
        if (c.names > 0) {
            EXPECT_TRUE(sheet.unknownFoods.startsWith(sheet.unknownFoodsShort.section(u'　', 0, 0)));
        }
    }
}

} // namespace
