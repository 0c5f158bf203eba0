/*
 * Checks the text and calorie total composed for one day out of a meal log and a food catalog.
 * ComposeDaySummary takes the date from a CalendarCursor, looks that day up in the three meal
 * tables and prices each food through the catalog; the tests compare the header, the entry lines,
 * the sum and its text. Two further tests cover that composing leaves the log as it was, even
 * after a save and reload, and that summaryText lays the pieces out line by line.
 */
#include "daysummary.h"
#include "recordfile.h"

#include "test_support.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>

namespace {

FoodCatalog testCatalog()
{
    // One byte array per category, the third of them empty. The odd staples serve single cases:
    // leading zeros, the largest 32-bit int, a number too big for that type, and a name with
    // nothing after its colon.
    FoodCatalog catalog;
    EXPECT_TRUE(catalog.loadFromContents({QByteArray("ごはん:252\nご飯:007\n大盛り:2147483647\n"
                                                     "特盛り:99999999999\nパン:\n"),
                                          QByteArray("鮭の塩焼き:130\n"), QByteArray(),
                                          QByteArray("みそ汁:30\n")}));
    return catalog;
}

// --- The header -------------------------------------------------------------------------

TEST(DaySummary, HeaderNamesDateAndWeekday)
{
    // The dates cover all seven weekdays, a leap day, and years 1 and 9999, where the year must
    // still be padded to four digits.
    const struct
    {
        QDate date;
        const char *header;
    } cases[] = {
        {QDate(2020, 2, 29), "2020年02月29日(土) の食事内容"},
        {QDate(2019, 1, 5), "2019年01月05日(土) の食事内容"},
        {QDate(2019, 3, 31), "2019年03月31日(日) の食事内容"},
        {QDate(2018, 7, 4), "2018年07月04日(水) の食事内容"},
        {QDate(2024, 1, 1), "2024年01月01日(月) の食事内容"},
        {QDate(2024, 1, 2), "2024年01月02日(火) の食事内容"},
        {QDate(2024, 1, 4), "2024年01月04日(木) の食事内容"},
        {QDate(2024, 1, 5), "2024年01月05日(金) の食事内容"},
        {QDate(1, 1, 1), "0001年01月01日(月) の食事内容"},
        {QDate(9999, 12, 31), "9999年12月31日(金) の食事内容"},
    };
    FoodCatalog catalog = testCatalog();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(ComposeDaySummary(CalendarCursor(c.date), MealLog(), catalog).m_header,
                  QString::fromUtf8(c.header));
    }
}

// --- Entries and totals --------------------------------------------------------------------

struct ComposeCase
{
    const char *name;
    std::function<MealLog()> log;
    // Expected lines in the order eaten, each as the name followed by its calorie text in
    // brackets.
    QStringList breakfast;
    QStringList lunch;
    QStringList dinner;
    // Needs 64 bits: two helpings at 2147483647 kcal come to 4294967294.
    qint64 total;
    const char *totalText;
};

void PrintTo(const ComposeCase &c, std::ostream *os)
{
    *os << c.name;
}

class DaySummaryCompose : public ::testing::TestWithParam<ComposeCase>
{
};

const QDate kDate(2020, 2, 29);
// The table key for kDate; the two have to change together.
const QString kKey = QStringLiteral("20200229");

TEST_P(DaySummaryCompose, ListsEntriesAndAddsCalories)
{
    const ComposeCase &c = GetParam();
    FoodCatalog catalog = testCatalog();
    const DaySummary summary = ComposeDaySummary(CalendarCursor(kDate), c.log(), catalog);
    EXPECT_EQ(summary.m_breakfastEntries, c.breakfast);
    EXPECT_EQ(summary.m_lunchEntries, c.lunch);
    EXPECT_EQ(summary.m_dinnerEntries, c.dinner);
    EXPECT_EQ(summary.m_total, c.total);
    EXPECT_EQ(summary.m_totalText, QString::fromUtf8(c.totalText));
}

// The bracketed text is the catalog's own, while the sum uses its numeric value: 007 is shown as
// written and adds 7. Empty brackets mark a food that is unknown or has no figure, and it adds 0.
// A figure too large for an int is shown in full but added as 2147483647, so with ごはん the total is
// 2147483647 + 252 = 2147483899.
INSTANTIATE_TEST_SUITE_P(
    Days, DaySummaryCompose,
    ::testing::Values(
        ComposeCase{"EmptyLog", [] { return MealLog(); }, {}, {}, {}, 0, "合計カロリー：0 kcal"},
        ComposeCase{"EntriesWithEmptyLists",
                    [] { return makeLog({{kKey, {}}}, {{kKey, {}}}, {{kKey, {}}}); },
                    {}, {}, {}, 0, "合計カロリー：0 kcal"},
        ComposeCase{"OneItem", [] { return makeLog({{kKey, {"ごはん"}}}, {}, {}); },
                    {"ごはん(252kcal)"}, {}, {}, 252, "合計カロリー：252 kcal"},
        ComposeCase{"UnknownItemCountsZero",
                    [] { return makeLog({}, {}, {{kKey, {"ケーキ", "みそ汁"}}}); },
                    {}, {}, {"ケーキ(kcal)", "みそ汁(30kcal)"}, 30, "合計カロリー：30 kcal"},
        ComposeCase{"KnownItemWithoutCalories",
                    [] { return makeLog({{kKey, {"パン"}}}, {}, {}); },
                    {"パン(kcal)"}, {}, {}, 0, "合計カロリー：0 kcal"},
        ComposeCase{"DuplicatesCountTwice",
                    [] { return makeLog({{kKey, {"ごはん", "みそ汁", "ごはん"}}}, {}, {}); },
                    {"ごはん(252kcal)", "みそ汁(30kcal)", "ごはん(252kcal)"}, {}, {}, 534,
                    "合計カロリー：534 kcal"},
        ComposeCase{"OnlyLunch", [] { return makeLog({}, {{kKey, {"鮭の塩焼き"}}}, {}); },
                    {}, {"鮭の塩焼き(130kcal)"}, {}, 130, "合計カロリー：130 kcal"},
        ComposeCase{"AllThreeMeals",
                    [] {
                        return makeLog({{kKey, {"ごはん"}}}, {{kKey, {"鮭の塩焼き"}}},
                                       {{kKey, {"みそ汁"}}});
                    },
                    {"ごはん(252kcal)"}, {"鮭の塩焼き(130kcal)"}, {"みそ汁(30kcal)"}, 412,
                    "合計カロリー：412 kcal"},
        ComposeCase{"LeadingZerosShownAndCounted",
                    [] { return makeLog({{kKey, {"ご飯"}}}, {}, {}); },
                    {"ご飯(007kcal)"}, {}, {}, 7, "合計カロリー：7 kcal"},
        ComposeCase{"OtherDaysLeftOut",
                    [] {
                        // The neighbours lie on both sides of the leap day. The seven-character
                        // key 2020022 is a prefix of the day's key, so matching by prefix instead
                        // of by the whole key would add a dinner.
                        return makeLog({{"20200228", {"ごはん"}}, {kKey, {"みそ汁"}},
                                        {"20200301", {"ごはん"}}},
                                       {{"20200228", {"ごはん"}}}, {{"2020022", {"ごはん"}}});
                    },
                    {"みそ汁(30kcal)"}, {}, {}, 30, "合計カロリー：30 kcal"},
        ComposeCase{"TotalBeyond32Bits",
                    [] { return makeLog({{kKey, {"大盛り"}}}, {}, {{kKey, {"大盛り"}}}); },
                    {"大盛り(2147483647kcal)"}, {}, {"大盛り(2147483647kcal)"}, 4294967294,
                    "合計カロリー：4294967294 kcal"},
        ComposeCase{"HugeCalorieTextIsCapped",
                    [] { return makeLog({{kKey, {"特盛り", "ごはん"}}}, {}, {}); },
                    {"特盛り(99999999999kcal)", "ごはん(252kcal)"}, {}, {}, 2147483647LL + 252,
                    "合計カロリー：2147483899 kcal"}),
    [](const ::testing::TestParamInfo<ComposeCase> &info) { return info.param.name; });

TEST(DaySummary, ComposingAddsNoTableEntry)
{
    FoodCatalog catalog = testCatalog();
    // Neither neighbour is the day shown, so a lookup that inserted an empty list for a missing
    // key would make the log differ.
    const MealLog log = makeLog({{"20200228", {"ごはん"}}}, {{"20200301", {}}}, {});
    // A copy is composed and the original is kept for comparison; using one log for both would
    // compare it with itself.
    MealLog composed = log;
    ComposeDaySummary(CalendarCursor(kDate), composed, catalog);
    EXPECT_EQ(composed, log);

    // Saving afterwards writes nothing for the day shown.
    QBuffer buffer;
    // Open both ways because the same buffer is written and then read.
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(writeRecords(buffer, composed).ok());
    // Writing leaves the position at the end; without rewinding, the reader would find no data.
    buffer.seek(0);
    MealLog saved;
    ASSERT_TRUE(readRecords(buffer, saved).ok());
    // Asked of each table separately, since an entry added to one meal is enough to put an empty
    // day into the saved file.
    EXPECT_FALSE(saved.m_breakfast.FindMealList(kKey));
    EXPECT_FALSE(saved.m_lunch.FindMealList(kKey));
    EXPECT_FALSE(saved.m_dinner.FindMealList(kKey));
    EXPECT_EQ(saved, log);
}

TEST(DaySummary, PlainTextHasOneLinePerShownText)
{
    const FoodCatalog catalog = testCatalog();
    // Lunch has no entry for the day and dinner has an empty one. Both come out as a bare heading,
    // so the text does not tell the two apart.
    const MealLog log = makeLog({{"20200229", {"ごはん", "謎の料理"}}}, {}, {{"20200229", {}}});
    const DaySummary summary = ComposeDaySummary(CalendarCursor(QDate(2020, 2, 29)), log, catalog);
    EXPECT_EQ(summaryText(summary),
              QStringLiteral("2020年02月29日(土) の食事内容\n朝食\n  ごはん(252kcal)\n"
                             "  謎の料理(kcal)\n昼食\n夕食\n合計カロリー：252 kcal\n"));
}

} // namespace
