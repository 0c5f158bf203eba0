/*
 * Checks the functions that look at a meal log day by day: which dates hold records, what span
 * they cover, which days another log lacks, and which day changes a food's new name calls for. The
 * logs are built in memory by makeLog, from one list of entries for each of the three meals. A day
 * counts when its key is a real date and at least one meal has an item on it, so the cases mix in
 * empty lists and keys that are no dates. The rename tests also apply the changes and take them
 * back.
 */
#include "recordeddays.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace std::literals;

namespace {

// --- Which dates hold records ------------------------------------------------------------

struct RecordedCase
{
    // GoogleTest makes this part of the test's name, so it has to be unique within the suite and
    // may hold only letters, digits and underscores.
    const char *name;
    MealLog log;
    QList<QDate> dates;
};

// GoogleTest finds this overload through the argument's namespace and shows a case by its name;
// without it the parameter would be printed as raw bytes.
void PrintTo(const RecordedCase &c, std::ostream *os)
{
    *os << c.name;
}

class RecordedDates : public ::testing::TestWithParam<RecordedCase>
{
};

TEST_P(RecordedDates, AreTheDaysWithItemsInOrderEachOnce)
{
    const RecordedCase &c = GetParam();
    // The lists are compared element by element, so a wrong order or a repeated date fails just as
    // a missing one does.
    EXPECT_EQ(recordedDates(c.log), c.dates);
}

// In MergedFromAllMealsInDateOrder breakfast has the latest day and lunch the earliest, so joining
// the tables meal by meal would put 2024 before 2019. 20240230 has the shape of a date but names
// no day, while the years 1 and 9999 still count.
INSTANTIATE_TEST_SUITE_P(
    Logs, RecordedDates,
    ::testing::Values(
        RecordedCase{"EmptyLog", {}, {}},
        RecordedCase{"EmptyListsAreNoRecord",
                     makeLog({{"20240105", {}}}, {{"20240105", {}}}, {{"20240106", {}}}), {}},
        RecordedCase{"ADayInEveryMealCountsOnce",
                     makeLog({{"20240105", {"a"}}}, {{"20240105", {"b"}}}, {{"20240105", {"c"}}}),
                     {QDate(2024, 1, 5)}},
        RecordedCase{"MergedFromAllMealsInDateOrder",
                     makeLog({{"20240301", {"a"}}}, {{"20190401", {"b"}}, {"20240301", {}}},
                             {{"20200229", {"c"}}}),
                     {QDate(2019, 4, 1), QDate(2020, 2, 29), QDate(2024, 3, 1)}},
        RecordedCase{"KeysNoDateShowsAreLeftOut",
                     makeLog({{"2024010", {"short"}}, {"20240230", {"no such day"}},
                              {"00000101", {"year zero"}}, {"abcdefgh", {"letters"}}},
                             {{"99991231", {"last"}}}, {{"00010101", {"first"}}}),
                     {QDate(1, 1, 1), QDate(9999, 12, 31)}},
        RecordedCase{"TextAfterNulIsIgnoredAsTheTablesDo",
                     makeLog({{units(u"20240105\0x"sv), {"a"}}}, {{"20240105", {"b"}}}, {}),
                     {QDate(2024, 1, 5)}}),
    [](const ::testing::TestParamInfo<RecordedCase> &info) { return info.param.name; });

// --- The note on where the records are ---------------------------------------------------

TEST(RecordRangeNote, SaysTheFirstAndLastDayUnlessTheShownDayHasRecords)
{
    // Each day sits in another meal, so the first and last are found only by looking through all
    // three tables.
    const MealLog spread = makeLog({{"20190401", {"a"}}}, {{"20200229", {"b"}}}, {{"20240331", {"c"}}});
    // The tables' ends hold keys no date shows and empty lists, which are
    // no records; so is the shown day's empty list.
    const MealLog ragged =
        makeLog({{"00000101", {"year zero"}}, {"20190301", {}}, {"20190401", {"a"}}, {"20261215", {}},
                 {"20240230", {"no such day"}}, {"abcdefgh", {"letters"}}},
                {{"2019040", {"short"}}, {"20200229", {"b"}}},
                {{"20240331", {"c"}}, {"20250101", {}}, {"99991231x", {"long"}}});
    const QString note = QStringLiteral("記録: 2019年04月01日〜2024年03月31日 (Ctrl+G で移動)");
    const struct
    {
        const char *name;
        // A reference, so the log it names has to outlive the array; both logs are locals declared
        // before it.
        const MealLog &log;
        QDate shown;
        QString note;
    } cases[] = {
        {"AfterTheRecords", spread, QDate(2026, 12, 15), note},
        {"BetweenRecords", spread, QDate(2020, 3, 1), note},
        {"BeforeTheRecords", spread, QDate(2019, 3, 31), note},
        {"OnARecordedDay", spread, QDate(2020, 2, 29), QString()},
        {"OnTheLastRecordedDay", spread, QDate(2024, 3, 31), QString()},
        {"EndsThatAreNoRecords", ragged, QDate(2026, 12, 15), note},
        {"OnARecordedDayOfARaggedLog", ragged, QDate(2019, 4, 1), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recordRangeNote(c.log, c.shown), c.note);
    }
    EXPECT_EQ(recordRangeNote(MealLog(), QDate(2026, 12, 15)), QString());
    // A single recorded day is both ends of the range, and its year is padded to four digits.
    EXPECT_EQ(recordRangeNote(makeLog({}, {{"00050607", {"a"}}}, {}), QDate(2026, 12, 15)),
              QStringLiteral("記録: 0005年06月07日〜0005年06月07日 (Ctrl+G で移動)"));
}

// --- What replacing one log by another would lose ---------------------------------------

TEST(RecordedSpan, CountsTheDaysWithItemsAndTheirEnds)
{
    // 1 January has items in two meals but counts once, 2 January has only an empty list and the
    // letters are no date, which leaves two days.
    const MealLog log = makeLog({{"20240101", {"a"}}, {"20240102", {}}}, {{"20240101", {"b"}}},
                                {{"20261216", {"c"}}, {"abcdefgh", {"letters"}}});
    const RecordedSpan span = recordedSpan(log);
    EXPECT_EQ(span.days, 2);
    EXPECT_EQ(span.first, QDate(2024, 1, 1));
    EXPECT_EQ(span.last, QDate(2026, 12, 16));
    EXPECT_EQ(recordedSpanSentence(QStringLiteral("/home/a/食事記録.pmr"), span),
              QStringLiteral("/home/a/食事記録.pmr には 2 日分の記録があります（2024年01月01日〜2026年12月16日）。"));
    EXPECT_EQ(recordedSpan(MealLog()).days, 0);
}

// The question goes one way only: days that just the second log has do not matter. Against a diary
// of 1 and 2 January, a log of 1 to 3 January lacks nothing, and one of 1 January alone lacks the
// 2nd. Meals and foods play no part, as TheSameDays shows by changing both.
TEST(HasDaysMissingFrom, IsWhetherTheOlderLogHasADayTheOtherLacks)
{
    const MealLog diary = makeLog({{"20240101", {"a"}}}, {{"20240102", {"b"}}}, {});
    const struct
    {
        const char *name;
        MealLog log;
        bool missing;
    } cases[] = {
        {"TheSameDays", makeLog({}, {}, {{"20240101", {"x"}}, {"20240102", {"y"}}}), false},
        {"MoreDays", makeLog({{"20240101", {"a"}}, {"20240102", {"b"}}, {"20240103", {"c"}}}, {}, {}), false},
        {"ADayLess", makeLog({{"20240101", {"a"}}}, {}, {}), true},
        {"AnEmptyListIsNoRecord", makeLog({{"20240101", {"a"}}, {"20240102", {}}}, {}, {}), true},
        {"OtherDaysOnly", makeLog({{"20261217", {"a"}}}, {}, {}), true},
        {"Empty", MealLog(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasDaysMissingFrom(diary, c.log), c.missing);
    }
    EXPECT_FALSE(hasDaysMissingFrom(MealLog(), MealLog()));
}

// --- A food renamed in the catalog, and in the log --------------------------------------

TEST(DaysWithFood, CountsEachDayOnceWhateverTheMealsAndRepeats)
{
    const QString salmon = QStringLiteral("鮭の塩焼き（1切れ）");
    const MealLog log = makeLog({{"20241201", {salmon, salmon}}, {"20241202", {salmon}}},
                                {{"20241201", {salmon}}, {"20241203", {"ごはん"}}},
                                {{"20241204", {"ごはん", salmon}}, {"20241205", {}}});
    // The salmon is on the 1st, 2nd and 4th; its three uses on the 1st, over two meals, add one
    // day.
    EXPECT_EQ(daysWithFood(log, salmon), 3);
    EXPECT_EQ(daysWithFood(log, QStringLiteral("ごはん")), 2);
    // Names are matched whole: this one only begins the salmon's name, so it is found on no day.
    EXPECT_EQ(daysWithFood(log, QStringLiteral("鮭")), 0);
}

TEST(FoodRenameChanges, RenameEveryUseAndGiveBackTheDaysExactly)
{
    const MealLog log = makeLog({{"20241201", {"a", "b", "a"}}, {"20241202", {"b"}}},
                                {{"20241201", {}}, {"20241203", {"a"}}}, {{"20241203", {"c"}}});
    const struct
    {
        const char *name;
        // Applied in list order, each to the result of the one before: with a to b and then b to
        // d, both the old a and the old b end as d.
        QList<FoodRename> renames;
        MealLog renamed;
    } cases[] = {
        {"EveryUseOnEveryDay", {{"a", "x"}},
         makeLog({{"20241201", {"x", "b", "x"}}, {"20241202", {"b"}}},
                 {{"20241201", {}}, {"20241203", {"x"}}}, {{"20241203", {"c"}}})},
        {"ANameNoDayHolds", {{"z", "x"}}, log},
        {"OneAfterTheOther", {{"a", "b"}, {"b", "d"}},
         makeLog({{"20241201", {"d", "d", "d"}}, {"20241202", {"d"}}},
                 {{"20241201", {}}, {"20241203", {"d"}}}, {{"20241203", {"c"}}})},
        {"ToANameInUse", {{"c", "a"}},
         makeLog({{"20241201", {"a", "b", "a"}}, {"20241202", {"b"}}},
                 {{"20241201", {}}, {"20241203", {"a"}}}, {{"20241203", {"a"}}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<DayChange> changes = foodRenameChanges(log, c.renames);
        MealLog changed = log;
        for (const DayChange &change : changes) {
            // The state before the change has to be the log's own day, since taking a rename back
            // relies on nothing else.
            EXPECT_EQ(change.before, log.day(change.key));
            changed.setDay(change.key, change.after);
        }
        EXPECT_EQ(changed, c.renamed);
        for (const DayChange &change : changes)
            changed.setDay(change.key, change.before);
        // The comparison covers the empty lunch list of 1 December too, which must come back as a
        // list and not vanish.
        EXPECT_EQ(changed, log);
    }
    // Only 1 and 3 December hold a, so 2 December gets no change at all.
    EXPECT_EQ(foodRenameChanges(log, {{"a", "x"}}).size(), 2);
}

} // namespace
