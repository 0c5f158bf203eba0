/*
 * Checks how logged meals become calories, meal marks, totals and averages over a range of dates,
 * and how a daily target with its nutrient goals is clamped, stored and signalled. A small log and
 * the catalog from overviewCatalog() go through aggregate(), and the resulting Overview is
 * compared day by day, then by its totals, then by its unknown foods. The range helpers are tested
 * apart from that, with their edges at the first and last supported years. The target tests work
 * on ini files in a temporary directory, where a value has to be written before a second object
 * can read it back.
 */
#include "dailytarget.h"
#include "overview.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <vector>

using namespace std::literals;

namespace {

// The four arrays hold staples, main dishes, side dishes and soups, in the order of
// CategoryCounts. ご飯:007 reads as 7 kcal. パン has no number: it still counts as a staple for the
// marks but adds 0 kcal.
FoodCatalog overviewCatalog()
{
    FoodCatalog catalog;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
    // be used in a function that returns a catalog.
    EXPECT_TRUE(catalog.loadFromContents(
        {QByteArray("ごはん:252\nご飯:007\nパン:\n"), QByteArray("鮭の塩焼き:130\n卵焼き:100\n"),
         QByteArray("おひたし:20\nサラダ:50\n"), QByteArray("みそ汁:30\n")}));
    return catalog;
}

// --- 一汁三菜 ----------------------------------------------------------------------------

TEST(Overview, BalanceOfCategoryCounts)
{
    // The counts are minimums. ◎ needs a staple, a main dish, two side dishes and a soup; ○ needs
    // the first two and one side dish, so either the second side dish or the soup may be missing.
    // Without a staple, a main dish or a side dish the mark is —, whatever else was eaten.
    const struct
    {
        const char *name;
        CategoryCounts counts; // 主食, 主菜, 副菜, 汁物
        const char *mark;
    } cases[] = {
        {"Nothing", {0, 0, 0, 0}, "—"},
        {"Complete", {1, 1, 2, 1}, "◎"},
        {"MoreThanEnough", {2, 3, 4, 2}, "◎"},
        {"OneSideDishOnly", {1, 1, 1, 1}, "○"},
        {"NoSoup", {1, 1, 2, 0}, "○"},
        {"NoStaple", {0, 1, 2, 1}, "—"},
        {"NoMainDish", {1, 0, 2, 1}, "—"},
        {"NoSideDish", {1, 1, 0, 1}, "—"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(balanceMark(balanceOf(c.counts)), q(c.mark));
    }
}

// --- Ranges ------------------------------------------------------------------------------

TEST(Overview, RangesOfADay)
{
    // Weeks run from Sunday to Saturday and are cut at the ends of the calendar: 1 January of year
    // 1 is a Monday, so that week has six days. A shift is different: if the whole target range
    // does not fit, the old range comes back unchanged. Three days back from 3 January of year 1
    // would need a day before the first, so nothing moves.
    const struct
    {
        const char *name;
        // Held as a function so that the range is computed inside the loop, where a failure
        // carries the name of its case.
        std::function<DateRange()> range;
        DateRange expected;
    } cases[] = {
        {"WeekOfWednesday", [] { return weekOf(QDate(2026, 12, 16)); },
         {QDate(2026, 12, 13), QDate(2026, 12, 19)}},
        {"WeekOfSunday", [] { return weekOf(QDate(2026, 12, 13)); },
         {QDate(2026, 12, 13), QDate(2026, 12, 19)}},
        {"WeekOfSaturday", [] { return weekOf(QDate(2026, 12, 19)); },
         {QDate(2026, 12, 13), QDate(2026, 12, 19)}},
        {"WeekAcrossTheYear", [] { return weekOf(QDate(2027, 1, 1)); },
         {QDate(2026, 12, 27), QDate(2027, 1, 2)}},
        {"FirstWeekClamped", [] { return weekOf(QDate(1, 1, 2)); },
         {QDate(1, 1, 1), QDate(1, 1, 6)}},
        {"LastWeekClamped", [] { return weekOf(QDate(9999, 12, 31)); },
         {QDate(9999, 12, 26), QDate(9999, 12, 31)}},
        {"LeapFebruary", [] { return monthOf(QDate(2024, 2, 10)); },
         {QDate(2024, 2, 1), QDate(2024, 2, 29)}},
        {"NextMonthFromThe31st",
         [] { return shiftedRange(monthOf(QDate(2025, 1, 31)), RangeKind::Month, 1); },
         {QDate(2025, 2, 1), QDate(2025, 2, 28)}},
        {"PreviousMonthAcrossTheYear",
         [] { return shiftedRange(monthOf(QDate(2025, 1, 5)), RangeKind::Month, -1); },
         {QDate(2024, 12, 1), QDate(2024, 12, 31)}},
        {"PreviousWeek",
         [] { return shiftedRange(weekOf(QDate(2026, 12, 16)), RangeKind::Week, -1); },
         {QDate(2026, 12, 6), QDate(2026, 12, 12)}},
        {"PeriodMovesByItsLength",
         [] {
             // Ten days, both ends included, so one step forward starts on the 11th and ends on
             // the 20th, with no gap and no overlap.
             return shiftedRange({QDate(2026, 1, 1), QDate(2026, 1, 10)}, RangeKind::Period, 1);
         },
         {QDate(2026, 1, 11), QDate(2026, 1, 20)}},
        {"NoMonthAfterTheLast",
         [] { return shiftedRange(monthOf(QDate(9999, 12, 1)), RangeKind::Month, 1); },
         {QDate(9999, 12, 1), QDate(9999, 12, 31)}},
        {"NoPeriodBeforeTheFirst",
         [] { return shiftedRange({QDate(1, 1, 3), QDate(1, 1, 5)}, RangeKind::Period, -1); },
         {QDate(1, 1, 3), QDate(1, 1, 5)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DateRange range = c.range();
        EXPECT_EQ(range.first, c.expected.first);
        EXPECT_EQ(range.last, c.expected.last);
    }
}

// --- Aggregation -------------------------------------------------------------------------

struct ExpectedDay
{
    QDate date;
    // Calories in kcal for each meal, already summed over its foods.
    qint64 breakfast, lunch, dinner;
    const char *marks; // one per meal; empty for an unrecorded day
};

// One log and range with the expected outcome. The day fields describe only recorded days; the
// test body derives the expectation for the others, which is unrecorded with a total of 0.
struct AggregateCase
{
    const char *name;
    // A function, so that the log is built when the test body calls it and not while the parameter
    // list is set up.
    std::function<MealLog()> log;
    DateRange range;
    // Must be in ascending date order, because the test walks the list once alongside the days of
    // the overview.
    std::vector<ExpectedDay> recordedDays; // the days of the range with a food
    qint64 dayCount;
    qint64 total;
    // Total divided by the recorded days, not by dayCount; 0.0 when nothing is recorded.
    double average;
    int completeMeals;
    // In the expected order: the more frequent food first, equal counts by name.
    std::vector<UnknownFood> unknown;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AggregateCase. Without it the parameter would be printed as raw bytes.
void PrintTo(const AggregateCase &c, std::ostream *os)
{
    *os << c.name;
}

class OverviewAggregate : public ::testing::TestWithParam<AggregateCase>
{
};

TEST_P(OverviewAggregate, TotalsMarksAndUnknownFoods)
{
    const AggregateCase &c = GetParam();
    const FoodCatalog catalog = overviewCatalog();
    // Taken before aggregating, to show at the end that looking up unknown foods did not insert
    // entries for them.
    const qsizetype catalogEntries = catalog.calorieEntryCount();
    const Overview overview = aggregate(c.log(), catalog, c.range);

    ASSERT_EQ(qint64(overview.days.size()), c.dayCount);
    // Index of the next expected recorded day. It advances only on a matching date, so an expected
    // day that is out of order or outside the range stops it there.
    size_t next = 0;
    for (const DayOverview &day : overview.days) {
        SCOPED_TRACE(day.date.toString(Qt::ISODate).toStdString());
        // The bound comes first: after the last expected day there is nothing left to compare a
        // date with, and the remaining days must be unrecorded.
        if (next < c.recordedDays.size() && c.recordedDays[next].date == day.date) {
            const ExpectedDay &expected = c.recordedDays[next++];
            EXPECT_TRUE(day.recorded);
            EXPECT_EQ(day.calories[Meal::Breakfast], expected.breakfast);
            EXPECT_EQ(day.calories[Meal::Lunch], expected.lunch);
            EXPECT_EQ(day.calories[Meal::Dinner], expected.dinner);
            QString marks;
            // Joined in the order of kMeals, so "—○◎" means breakfast —, lunch ○ and dinner ◎.
            for (const Meal meal : kMeals)
                marks += balanceMark(day.balance[meal]);
            EXPECT_EQ(marks, q(expected.marks));
        } else {
            EXPECT_FALSE(day.recorded);
            EXPECT_EQ(day.total(), 0);
        }
    }
    // The loop alone would not notice an expected day that the overview lacks; this does, since
    // the index then stays short of the end.
    EXPECT_EQ(next, c.recordedDays.size()) << "recorded days missing from the overview";
    EXPECT_EQ(overview.totals.recordedDays, int(c.recordedDays.size()));
    EXPECT_EQ(overview.totals.total(), c.total);
    EXPECT_DOUBLE_EQ(overview.totals.average(), c.average);
    EXPECT_EQ(overview.totals.completeMeals, c.completeMeals);
    EXPECT_EQ(overview.unknownFoods.size(), c.unknown.size());
    // The size check above is not fatal, so the loop stops at the shorter list to keep both
    // indexes valid.
    for (size_t i = 0; i < std::min(overview.unknownFoods.size(), c.unknown.size()); ++i) {
        EXPECT_EQ(overview.unknownFoods[i].name, c.unknown[i].name);
        EXPECT_EQ(overview.unknownFoods[i].count, c.unknown[i].count);
    }
    EXPECT_EQ(catalog.calorieEntryCount(), catalogEntries) << "aggregating added to the catalog";
}

// Sunday to Saturday, both included: the 7 days that the cases using it expect.
const DateRange kDecemberWeek{QDate(2026, 12, 13), QDate(2026, 12, 19)};

// Gives each mark its sum. On the 14th, breakfast is 252 + 30 = 282 without a main dish (—), lunch
// 0 + 100 + 50 = 150 without a soup (○), and dinner 252 + 130 + 20 + 50 + 30 = 482 with everything
// (◎). On the 16th, dinner is 7 + 100 + 20 = 127 (○).
MealLog completeDinnerLog()
{
    return makeLog({{"20261214", {q("ごはん"), q("みそ汁")}}},
                   {{"20261214", {q("パン"), q("卵焼き"), q("サラダ")}}},
                   {{"20261214", {q("ごはん"), q("鮭の塩焼き"), q("おひたし"), q("サラダ"),
                                  q("みそ汁")}},
                    {"20261216", {q("ご飯"), q("卵焼き"), q("おひたし")}}});
}

// The last argument names each test after its case, so the names must be unique and made of
// characters GoogleTest accepts in a test name. A range whose last day lies before its first
// counts as empty, with no days at all.
INSTANTIATE_TEST_SUITE_P(
    Logs, OverviewAggregate,
    ::testing::Values(
        AggregateCase{"EmptyRange", completeDinnerLog, {QDate(2026, 12, 19), QDate(2026, 12, 13)},
                      {}, 0, 0, 0.0, 0, {}},
        AggregateCase{"EmptyLog", [] { return MealLog(); }, kDecemberWeek, {}, 7, 0, 0.0, 0, {}},
        AggregateCase{"MarksAndAveragesOverRecordedDays",
                      completeDinnerLog,
                      kDecemberWeek,
                      {{QDate(2026, 12, 14), 282, 150, 482, "—○◎"},
                       {QDate(2026, 12, 16), 0, 0, 127, "——○"}},
                      7,
                      282 + 150 + 482 + 127,
                      (282 + 150 + 482 + 127) / 2.0,
                      1,
                      {}},
        AggregateCase{"UnknownFoodCountsNothing",
                      [] {
                          // 漬物 is not in the catalog, so it is no second side dish and the dinner
                          // stays at ○. The 19th holds nothing else, yet it is a recorded day with
                          // 0 kcal and halves the average: 684 / 2 = 342.
                          return makeLog({{"20261213", {q("ケーキ"), q("ごはん"), q("ケーキ")}}},
                                         {},
                                         {{"20261213", {q("ごはん"), q("鮭の塩焼き"),
                                                        q("おひたし"), q("みそ汁"), q("漬物")}},
                                          {"20261219", {q("漬物")}}});
                      },
                      kDecemberWeek,
                      {{QDate(2026, 12, 13), 252, 0, 432, "——○"},
                       {QDate(2026, 12, 19), 0, 0, 0, "———"}},
                      7,
                      684,
                      342.0,
                      0,
                      {{q("ケーキ"), 2}, {q("漬物"), 2}}},
        // ×N is N servings of a food the catalog knows, in its category.
        AggregateCase{"PortionsCountTheirServings",
                      [] {
                          // Breakfast is 1.5 × 252 = 378. Dinner is 126 + 260 + 30 + 20 + 30 =
                          // 466. An unknown food keeps its portion suffix in its name and counts
                          // once, as ケーキ×2 with count 1.
                          return makeLog({{"20261213", {q("ごはん×1.5"), q("ケーキ×2")}}}, {},
                                         {{"20261213", {q("ごはん×0.5"), q("鮭の塩焼き×2"),
                                                        q("おひたし×1.5"), q("おひたし"),
                                                        q("みそ汁")}}});
                      },
                      kDecemberWeek,
                      {{QDate(2026, 12, 13), 378, 0, 466, "——◎"}},
                      7,
                      844,
                      844.0,
                      1,
                      {{q("ケーキ×2"), 1}}},
        AggregateCase{"EmptyListsAndOtherDaysLeftOut",
                      [] {
                          // The 12th and the 20th lie one day outside the range on either side.
                          // The 15th has lists in two meals but no food in them, which does not
                          // make it recorded.
                          return makeLog({{"20261212", {q("ごはん")}}, {"20261215", {}}},
                                         {{"20261220", {q("ごはん")}}}, {{"20261215", {}}});
                      },
                      kDecemberWeek, {}, 7, 0, 0.0, 0, {}},
        AggregateCase{"KeysThatNameNoDate",
                      [] {
                          // Rejected are a key with seven digits, one with a trailing letter, a
                          // 99th of December and full-width digits. The key with a NUL after its
                          // eight digits counts for the 17th, so its soup is the only food in the
                          // result.
                          return makeLog({{"2026121", {q("ごはん")}},
                                          {"20261231x", {q("ごはん")}},
                                          {units(u"20261217\0x"sv), {q("みそ汁")}},
                                          {"20261299", {q("ごはん")}},
                                          {"２０２６１２１８", {q("ごはん")}}},
                                         {}, {});
                      },
                      {QDate(2026, 12, 1), QDate(2026, 12, 31)},
                      {{QDate(2026, 12, 17), 30, 0, 0, "———"}},
                      31,
                      30,
                      30.0,
                      0,
                      {}},
        AggregateCase{"LastDaysOfTheCalendar",
                      [] { return makeLog({}, {{"99991231", {q("ごはん")}}}, {}); },
                      {QDate(9999, 12, 25), QDate(9999, 12, 31)},
                      {{QDate(9999, 12, 31), 0, 252, 0, "———"}},
                      7,
                      252,
                      252.0,
                      0,
                      {}}),
    [](const ::testing::TestParamInfo<AggregateCase> &info) { return info.param.name; });

// Months cut by the range still get an entry, and so do months without a record, with an average
// of 0.0.
TEST(Overview, MonthsAverageOverTheirRecordedDays)
{
    const MealLog log = makeLog({{"20260131", {q("ごはん")}}, {"20260201", {q("ごはん")}},
                                 {"20260202", {q("パン")}}, {"20260203", {q("ご飯")}}},
                                {{"20260201", {q("鮭の塩焼き")}}}, {});
    // The range takes two days of December and two of March, so four months are expected from 63
    // days.
    const Overview overview =
        aggregate(log, overviewCatalog(), {QDate(2025, 12, 30), QDate(2026, 3, 2)});
    const std::vector<MonthOverview> months = overview.months();
    // Fatal, because the loop indexes the four expected entries and months[2] is read after it.
    ASSERT_EQ(months.size(), 4u);
    const struct
    {
        int year, month, recordedDays;
        qint64 total;
        double average;
    } expected[] = {{2025, 12, 0, 0, 0.0},
                    {2026, 1, 1, 252, 252.0},
                    {2026, 2, 3, 252 + 130 + 0 + 7, (252 + 130 + 7) / 3.0},
                    {2026, 3, 0, 0, 0.0}};
    for (size_t i = 0; i < months.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(months[i].year, expected[i].year);
        EXPECT_EQ(months[i].month, expected[i].month);
        EXPECT_EQ(months[i].totals.recordedDays, expected[i].recordedDays);
        EXPECT_EQ(months[i].totals.total(), expected[i].total);
        EXPECT_DOUBLE_EQ(months[i].totals.average(), expected[i].average);
    }
    // The divisor is the number of recorded days of the month, not of days with a lunch: only one
    // of the three February days has one.
    EXPECT_DOUBLE_EQ(months[2].totals.average(Meal::Lunch), 130 / 3.0);
    // Shows that the range is too long for daily bars, the situation in which monthly averages are
    // needed.
    EXPECT_GT(overview.range.dayCount(), kMaxDailyBars);
}

TEST(DailyTarget, NutrientGoalsStoredBesideTheCalorieTarget)
{
    // Declared before the settings, so it is destroyed after them: QSettings can still write its
    // file before the directory is removed.
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings settings(dir.filePath(QStringLiteral("goals.ini")), QSettings::IniFormat);
    DailyTarget target;
    EXPECT_EQ(target.nutrientGoals(), NutrientGoals());
    int signalled = 0;
    QObject::connect(&target, &DailyTarget::changed, [&] { ++signalled; });
    NutrientGoals goals;
    // Tenths of a gram: 65 is 6.5 g.
    goals.saltTenths = 65;
    // Percent ranges, low and high, for protein, fat and carbohydrate in this order.
    goals.shares = {{{15, 20}, {20, 25}, {55, 65}}};
    target.setNutrientGoals(goals);
    target.setNutrientGoals(goals); // no change, no signal
    EXPECT_EQ(signalled, 1);
    target.write(settings);
    DailyTarget readBack;
    readBack.read(settings);
    EXPECT_EQ(readBack.nutrientGoals(), goals);

    // A hand-edited store reads within the limits; what is missing or not a
    // number reads as the default.
    settings.setValue(QStringLiteral("Settings/DailySaltTargetTenths"), 500);
    settings.setValue(QStringLiteral("Settings/FatShareLow"), 40);
    settings.setValue(QStringLiteral("Settings/CarbohydrateShareHigh"), QStringLiteral("多め"));
    settings.remove(QStringLiteral("Settings/ProteinShareLow"));
    readBack.read(settings);
    EXPECT_EQ(readBack.nutrientGoals().saltTenths, NutrientGoals::kMaximumSaltTenths);
    // Protein lost its low end and gets the default 13, keeping the stored 20. Fat has a low end
    // of 40 above its stored high end of 25, so the high end is raised to 40. The text stored for
    // carbohydrate gives the default 65.
    EXPECT_EQ(readBack.nutrientGoals().shares,
              (std::array<ShareRange, 3>{{{13, 20}, {40, 40}, {55, 65}}}));
}

} // namespace

// --- 目標カロリー -----------------------------------------------------------------------------

TEST(DailyTarget, StatusTextAgainstTheTarget)
{
    // Reaching the target exactly still reads as 0 kcal left; the text for exceeding it starts
    // above the target.
    const struct
    {
        const char *name;
        qint64 total;
        int target;
        const char *text;
    } cases[] = {
        {"Below", 1854, 2000, "目標まで 146 kcal"},
        {"Exactly", 2000, 2000, "目標まで 0 kcal"},
        {"Above", 2230, 2000, "目標を 230 kcal 超過"},
        {"EmptyDay", 0, 1800, "目標まで 1800 kcal"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(targetStatusText(c.total, c.target), q(c.text));
    }
}

TEST(DailyTarget, StoredValueReadsWithinTheAllowedRange)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char *name;
        // A value outside the limits moves to the nearer limit, while a missing or non-numeric one
        // gives the default.
        QVariant stored; // invalid: nothing stored
        int kcal;
    } cases[] = {
        {"NothingStored", QVariant(), DailyTarget::kDefault},
        {"Stored", 1650, 1650},
        {"Lowest", 800, 800},
        {"BelowRange", 100, DailyTarget::kMinimum},
        {"AboveRange", 99999, DailyTarget::kMaximum},
        {"NotANumber", QStringLiteral("たくさん"), DailyTarget::kDefault},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // One file per case, so that no case sees a value stored by another, above all the one
        // that expects nothing stored.
        QSettings settings(dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".ini")),
                           QSettings::IniFormat);
        if (c.stored.isValid())
            settings.setValue(DailyTarget::kSettingsKey, c.stored);
        // Starts from a value that no case expects, so a read() that left the old value in place
        // would fail.
        DailyTarget target(1234);
        target.read(settings);
        EXPECT_EQ(target.kcal(), c.kcal);
    }
}

TEST(DailyTarget, WrittenValueReadsBackAndChangesAreSignalled)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings settings(dir.filePath(QStringLiteral("target.ini")), QSettings::IniFormat);
    DailyTarget target;
    std::vector<int> signalled;
    QObject::connect(&target, &DailyTarget::changed, [&](int kcal) { signalled.push_back(kcal); });
    target.setKcal(1800);
    target.setKcal(1800); // no change, no signal
    // Above the maximum, so the signal carries the clamped value and not 9000.
    target.setKcal(9000);
    target.setKcal(12000); // clamped to the same maximum: no change, no signal
    EXPECT_EQ(signalled, (std::vector<int>{1800, DailyTarget::kMaximum}));
    target.write(settings);
    // A fresh object, so the value can only come from the settings.
    DailyTarget readBack;
    readBack.read(settings);
    EXPECT_EQ(readBack.kcal(), DailyTarget::kMaximum);
}
