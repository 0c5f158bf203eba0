/*
 * Checks how the foods recorded for one day become nutrient totals, and how those totals become
 * percentages, range verdicts and display text. The summing tests push a log and a small catalog
 * through ComposeDaySummary and compare the sums, the counts of foods with unknown values and the
 * salt line. The later tests skip the log and build NutrientTotals by hand, so a failure there
 * points at the arithmetic or the wording and not at the summing. Amounts are held as whole tenths
 * of a gram throughout.
 */
#include "daysummary.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QDate kNutrientDate(2026, 12, 14);
// Must name the same day as kNutrientDate in yyyyMMdd form; if one is changed alone, the recorded
// foods fall outside the day being summed.
const QString kNutrientKey = QStringLiteral("20261214");

// Foods with all four values, with some unknown, and one with none.
FoodCatalog nutrientCatalog()
{
    FoodCatalog catalog;
    EXPECT_TRUE(catalog.loadFromContents({QByteArray("ごはん:234\n"), QByteArray("鮭の塩焼き:130\n"),
                                          QByteArray("おひたし:20\n漬物:10\n"),
                                          QByteArray("みそ汁:30\n")}));
    // The order is protein, fat, carbohydrate, salt, in tenths of a gram: 557 is 55.7 g.
    // std::nullopt means the value is unknown, which differs from a known 0 such as the salt here.
    catalog.m_calories[QStringLiteral("ごはん")].nutrients = {38, 5, 557, 0};
    catalog.m_calories[QStringLiteral("鮭の塩焼き")].nutrients = {224, 41, 1, 14};
    catalog.m_calories[QStringLiteral("おひたし")].nutrients = {19, std::nullopt, 30, std::nullopt};
    catalog.m_calories[QStringLiteral("みそ汁")].nutrients = {22, 7, 30, 15};
    return catalog;
}

struct DaySumCase
{
    const char *name;
    // Called inside the test body, so the log is built when the case runs and not while the
    // parameters are registered.
    std::function<MealLog()> log;
    std::array<qint64, 4> tenths;
    // Counted per nutrient, since one food may lack its fat and salt yet have the other two.
    std::array<int, 4> unknownFoods;
    const char *status;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const DaySumCase &c, std::ostream *os)
{
    *os << c.name;
}

class DayNutrientSums : public ::testing::TestWithParam<DaySumCase>
{
};

TEST_P(DayNutrientSums, AddTheDaysFoodsAndCountWhatIsUnknown)
{
    const DaySumCase &c = GetParam();
    const FoodCatalog catalog = nutrientCatalog();
    const DaySummary summary = ComposeDaySummary(CalendarCursor(kNutrientDate), c.log(), catalog);
    EXPECT_EQ(summary.m_nutrients.tenths, c.tenths);
    EXPECT_EQ(summary.m_nutrients.unknownFoods, c.unknownFoods);
    EXPECT_EQ(saltStatusText(summary.m_nutrients), QString::fromUtf8(c.status));
}

// An unknown value adds nothing to the sum but raises that nutrient's count: みそ汁 and おひたし give
// protein 22 + 19 = 41 with none unknown, and fat 7 with one unknown. A food missing from the
// catalog counts as unknown for all four, and one eaten twice counts twice. Once the salt count is
// above zero, the text turns the sum into a lower bound.
INSTANTIATE_TEST_SUITE_P(
    Days, DayNutrientSums,
    ::testing::Values(
        DaySumCase{"NothingRecorded", [] { return MealLog(); }, {0, 0, 0, 0}, {0, 0, 0, 0},
                   "塩分 0.0 g"},
        DaySumCase{"AllKnownOverThreeMeals",
                   [] {
                       // ごはん is eaten at two meals and is added both times: protein 38 + 22 + 224
                       // + 38 = 322, salt 0 + 15 + 14 + 0 = 29, shown as 2.9 g.
                       return makeLog({{kNutrientKey, {"ごはん", "みそ汁"}}}, {{kNutrientKey, {"鮭の塩焼き"}}},
                                      {{kNutrientKey, {"ごはん"}}});
                   },
                   {322, 58, 1145, 29}, {0, 0, 0, 0}, "塩分 2.9 g"},
        DaySumCase{"FoodWithoutSomeValues",
                   [] { return makeLog({{kNutrientKey, {"みそ汁", "おひたし"}}}, {}, {}); },
                   {41, 7, 60, 15}, {0, 1, 0, 1}, "塩分 1.5 g 以上（1 品は不明）"},
        DaySumCase{"FoodsTheCatalogDoesNotKnow",
                   [] { return makeLog({}, {{kNutrientKey, {"ケーキ", "みそ汁"}}}, {{kNutrientKey, {"謎の料理"}}}); },
                   {22, 7, 30, 15}, {2, 2, 2, 2}, "塩分 1.5 g 以上（2 品は不明）"},
        DaySumCase{"KnownFoodWithNoValues",
                   [] { return makeLog({{kNutrientKey, {"漬物", "漬物"}}}, {}, {}); }, {0, 0, 0, 0},
                   {2, 2, 2, 2}, "塩分 0.0 g 以上（2 品は不明）"},
        DaySumCase{"OtherDaysLeftOut",
                   [] {
                       // One neighbour on each side of the day, so a sum that ran over the edge in
                       // either direction would show.
                       return makeLog({{"20261213", {"みそ汁"}}, {kNutrientKey, {"ごはん"}}},
                                      {{"20261215", {"ケーキ"}}}, {});
                   },
                   {38, 5, 557, 0}, {0, 0, 0, 0}, "塩分 0.0 g"}),
    [](const ::testing::TestParamInfo<DaySumCase> &info) { return info.param.name; });

NutrientTotals totalsOf(qint64 protein, qint64 fat, qint64 carbohydrate)
{
    NutrientTotals totals;
    totals.tenths = {protein, fat, carbohydrate, 0};
    return totals;
}

TEST(EnergyShares, WeighFatNineAndTheOthersFourKcalAGram)
{
    // Worked through for EqualGrams: 10 g of each give 40, 90 and 40 kcal, so protein has 40 /
    // 170, which is 400 / 17 per cent. TypicalDay gives 300 + 540 + 1100 = 1940 kcal.
    const struct
    {
        const char *name;
        NutrientTotals totals;
        std::optional<EnergyShares> shares;
    } cases[] = {
        {"EqualGrams", totalsOf(100, 100, 100), EnergyShares{400.0 / 17, 900.0 / 17, 400.0 / 17}},
        {"TypicalDay", totalsOf(750, 600, 2750),
         EnergyShares{3000.0 / 194, 5400.0 / 194, 11000.0 / 194}},
        {"CarbohydrateOnly", totalsOf(0, 0, 557), EnergyShares{0, 0, 100}},
        {"NoEnergy", totalsOf(0, 0, 0), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<EnergyShares> shares = energyShares(c.totals);
        // Has to be fatal: the loop below dereferences both optionals. With no energy there is
        // nothing to divide by, so the expected result is no shares instead of three zeros.
        ASSERT_EQ(shares.has_value(), c.shares.has_value());
        if (!shares)
            continue;
        for (size_t i = 0; i < shares->size(); ++i)
            EXPECT_NEAR((*shares)[i], (*c.shares)[i], 1e-9);
    }
}

TEST(RangeMarks, JudgeTheWholePerCentShown)
{
    // The share is rounded before it is compared, so the mark agrees with the number on screen:
    // 12.5 shows as 13 and is within, while 20.5 shows as 21 and is above.
    const ShareRange protein{13, 20};
    const struct
    {
        const char *name;
        double share;
        RangeMark mark;
    } cases[] = {
        {"WellBelow", 5, RangeMark::Below},
        {"ShownAsOneBelowLowEnd", 12.49, RangeMark::Below},
        {"ShownAsLowEnd", 12.5, RangeMark::Within},
        {"Inside", 16.7, RangeMark::Within},
        {"ShownAsHighEnd", 20.49, RangeMark::Within},
        {"ShownAsOneAboveHighEnd", 20.5, RangeMark::Above},
        {"WellAbove", 45, RangeMark::Above},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(markOf(c.share, protein), c.mark);
    }
}

TEST(NutrientGoals, ClampedToTheAllowedLimits)
{
    // Salt is held to 30 to 150 tenths and shares to 0 to 100 per cent. When a low end exceeds its
    // high end, the high end is raised to meet it: 35 to 30 becomes 35 to 35.
    const struct
    {
        const char *name;
        NutrientGoals given;
        NutrientGoals expected;
    } cases[] = {
        {"DefaultsKept", {}, {}},
        {"SaltBelowMinimum", {10, NutrientGoals::kDefaultShares}, {30, NutrientGoals::kDefaultShares}},
        {"SaltAboveMaximum", {999, NutrientGoals::kDefaultShares}, {150, NutrientGoals::kDefaultShares}},
        {"SharesOutsidePerCent", {75, {{{-5, 20}, {20, 130}, {50, 65}}}}, {75, {{{0, 20}, {20, 100}, {50, 65}}}}},
        {"LowEndAboveHighEnd", {75, {{{13, 20}, {35, 30}, {50, 65}}}}, {75, {{{13, 20}, {35, 35}, {50, 65}}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.given.clamped(), c.expected);
    }
}

TEST(NutrientDetail, GramsAndSharesAgainstTheRanges)
{
    // Gives shares of about 15.5, 27.8 and 56.7 per cent, shown as 15, 28 and 57.
    NutrientTotals day = totalsOf(750, 600, 2750);
    day.tenths[size_t(Nutrient::Salt)] = 83;
    day.unknownFoods[size_t(Nutrient::Salt)] = 2;
    EXPECT_EQ(nutrientDetailText(day, {}),
              QStringLiteral("たんぱく質 75.0 g　エネルギーの 15 %　目標 13〜20 %　範囲内\n"
                             "脂質 60.0 g　エネルギーの 28 %　目標 20〜30 %　範囲内\n"
                             "炭水化物 275.0 g　エネルギーの 57 %　目標 50〜65 %　範囲内\n"
                             "食塩相当量 8.3 g 以上（2 品は不明）　目標 7.5 g 未満"));
    NutrientGoals strict;
    // The same day against tighter goals, so the verdicts alone move: 15 is under 16, 28 is over
    // 25, and 57 is under 60.
    strict.saltTenths = 65;
    strict.shares = {{{16, 20}, {20, 25}, {60, 65}}};
    EXPECT_EQ(nutrientDetailText(day, strict),
              QStringLiteral("たんぱく質 75.0 g　エネルギーの 15 %　目標 16〜20 %　低め\n"
                             "脂質 60.0 g　エネルギーの 28 %　目標 20〜25 %　高め\n"
                             "炭水化物 275.0 g　エネルギーの 57 %　目標 60〜65 %　低め\n"
                             "食塩相当量 8.3 g 以上（2 品は不明）　目標 6.5 g 未満"));
    // Without energy the share and the verdict drop out of the text, while the grams and the goals
    // stay.
    EXPECT_EQ(nutrientDetailText(NutrientTotals{}, {}),
              QStringLiteral("たんぱく質 0.0 g　目標 13〜20 %\n脂質 0.0 g　目標 20〜30 %\n"
                             "炭水化物 0.0 g　目標 50〜65 %\n食塩相当量 0.0 g　目標 7.5 g 未満"));
}

} // namespace
