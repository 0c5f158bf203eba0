/*
 * Tests for food search and its neighbours: a catalog and a meal log are built, a FoodSearch is
 * made over the catalog, and the names it returns are compared in order with a table of expected
 * names. Eaten counts are worked out from the log by the search object and handed back to it with
 * the query, so match quality and eating history can be varied separately. The small sample
 * catalog pins down matching and ranking rules, while the shipped catalog shows that readings and
 * romaji work on real data. The last tests cover the meal chosen for a quick add and the adding
 * itself.
 */
#include "foodsearch.h"

#include "test_support.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace {

// A small catalog whose names show each thing a typed query must get past:
// a name stored in half-width katakana, Latin letters, full-width digits in
// a bracket, and 玄米ごはん listed before ごはん（茶碗1杯）.
FoodCatalog sampleCatalog()
{
    FoodCatalog catalog;
    // The four contents are the four categories in index order. Each line is a name, a colon and
    // the calories, and ほうれん草のおひたし has nothing after its colon, so a food of unknown calories is
    // in the catalog too.
    const bool loaded = catalog.loadFromContents({
        QStringLiteral("玄米ごはん:248\nごはん（茶碗1杯）:252\nトースト:160\n"
                       "ｶﾚｰﾗｲｽ:700\nヨーグルト（１００ｇ）:60\n")
            .toUtf8(),
        QStringLiteral("さばの味噌煮:250\nハンバーグ:400\nチーズハンバーグ:480\nBLTサンド:350\n")
            .toUtf8(),
        QStringLiteral("わかめの酢の物:30\nほうれん草のおひたし:\n").toUtf8(),
        QStringLiteral("わかめの味噌汁:30\n豆腐の味噌汁:50\nヴィシソワーズ:180\n").toUtf8(),
    });
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
    // stand in a function that returns the catalog.
    EXPECT_TRUE(loaded);
    return catalog;
}

// Comparing names instead of indices keeps the expectations independent of catalog positions and
// makes a failure readable. Order and repeats are kept, so a wrong rank or a food returned twice
// still shows.
QStringList namesOf(const FoodSearch &search, const QList<qsizetype> &indices)
{
    QStringList names;
    for (const qsizetype index : indices)
        names.append(search.item(index).name);
    return names;
}

// Each literal is read up to its terminating null, so a name with an embedded U+0000 would be cut
// short here.
QStringList names(std::initializer_list<const char16_t *> list)
{
    QStringList result;
    for (const char16_t *name : list)
        result.append(QString::fromUtf16(name));
    return result;
}

struct FindCase
{
    // Becomes the suffix of the generated test name, so it must be unique in the suite and hold
    // only letters, digits or underscores.
    const char *name;
    QString query;
    // A name listed twice is eaten twice, which is how the cases set up different counts.
    QStringList eaten; // eaten once each, at lunch on one day
    // Every matching name, not just the first few: the test also uses the list as the full set of
    // names that match.
    QStringList expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct. It has to stay in the namespace of the type.
void PrintTo(const FindCase &c, std::ostream *os)
{
    *os << c.name;
}

class FoodFind : public ::testing::TestWithParam<FindCase>
{};

TEST_P(FoodFind, FindsTheNamesInRankOrder)
{
    const FindCase &c = GetParam();
    const FoodCatalog catalog = sampleCatalog();
    const FoodSearch search(catalog);
    MealLog log;
    log.table(Meal::Lunch).ReplaceMealList(QStringLiteral("20261201"), c.eaten);

    // The limit of 100 is well above the 14 sample names, so nothing is cut and a surplus match
    // would fail the comparison.
    EXPECT_EQ(namesOf(search, search.find(c.query, search.countEaten(log), 100)), c.expected);

    // The filter the food editor uses agrees with the search on every name.
    const QString normalised = normaliseForSearch(c.query);
    // The query is normalised once outside the loop, while the name goes in as stored. Only
    // membership is compared here, since the filter has no notion of rank.
    for (qsizetype i = 0; i < search.size(); ++i) {
        const QString &name = search.item(i).name;
        EXPECT_EQ(matchesFood(normalised, name), c.expected.contains(name)) << name.toStdString();
    }
}

// With 味噌 and nothing eaten, the two six-character names come before the seven-character わかめの味噌汁,
// and さばの味噌煮 leads 豆腐の味噌汁 by catalog order. With 豆腐の味噌汁 eaten twice and わかめの味噌汁 once, the counts
// 2, 1 and 0 decide instead. ハンバーグ still stays ahead of a チーズハンバーグ eaten twice, because a match at
// the start of the name is weighed before the counts. In the portions case, わかめの味噌汁 would lead if
// the ×1.5 and ×2 entries were not credited to 豆腐の味噌汁.
INSTANTIATE_TEST_SUITE_P(
    Queries, FoodFind,
    ::testing::Values(
        FindCase{"StartOfNameBeforeCatalogOrder", QStringLiteral("ごはん"), {},
                 names({u"ごはん（茶碗1杯）", u"玄米ごはん"})},
        FindCase{"HiraganaFindsKatakana", QStringLiteral("はんばーぐ"), {},
                 names({u"ハンバーグ", u"チーズハンバーグ"})},
        FindCase{"KatakanaFindsHiragana", QStringLiteral("ワカメ"), {},
                 names({u"わかめの酢の物", u"わかめの味噌汁"})},
        // ヴ is the last katakana but two with a hiragana of its own.
        FindCase{"HiraganaFindsKatakanaVu", QStringLiteral("ゔぃしそわーず"), {},
                 names({u"ヴィシソワーズ"})},
        FindCase{"HalfWidthKatakanaQuery", QStringLiteral("ﾊﾝﾊﾞｰｸﾞ"), {},
                 names({u"ハンバーグ", u"チーズハンバーグ"})},
        FindCase{"HalfWidthKatakanaName", QStringLiteral("かれー"), {}, names({u"ｶﾚｰﾗｲｽ"})},
        FindCase{"LatinWithoutCase", QStringLiteral("blt"), {}, names({u"BLTサンド"})},
        FindCase{"FullWidthLetters", QStringLiteral("ｂＬｔ"), {}, names({u"BLTサンド"})},
        FindCase{"HalfWidthDigitsFindFullWidth", QStringLiteral("100g"), {},
                 names({u"ヨーグルト（１００ｇ）"})},
        FindCase{"FullWidthBracketAndDigits", QStringLiteral("（１"), {},
                 names({u"ヨーグルト（１００ｇ）"})},
        // Words inside the names alike: the shorter name first.
        FindCase{"PartOfTheName", QStringLiteral("味噌"), {},
                 names({u"さばの味噌煮", u"豆腐の味噌汁", u"わかめの味噌汁"})},
        FindCase{"MostEatenFirstAmongTheRest", QStringLiteral("味噌"),
                 names({u"豆腐の味噌汁", u"豆腐の味噌汁", u"わかめの味噌汁"}),
                 names({u"豆腐の味噌汁", u"わかめの味噌汁", u"さばの味噌煮"})},
        FindCase{"StartOfNameBeforeMostEaten", QStringLiteral("ハンバーグ"),
                 names({u"チーズハンバーグ", u"チーズハンバーグ"}),
                 names({u"ハンバーグ", u"チーズハンバーグ"})},
        // A portion recorded as ×N counts as eaten of its food.
        FindCase{"PortionsCountAsTheirFood", QStringLiteral("味噌"),
                 names({u"豆腐の味噌汁×1.5", u"豆腐の味噌汁×2", u"わかめの味噌汁"}),
                 names({u"豆腐の味噌汁", u"わかめの味噌汁", u"さばの味噌煮"})},
        FindCase{"NoMatch", QStringLiteral("ぴざ"), {}, {}}),
    [](const ::testing::TestParamInfo<FindCase> &info) { return std::string(info.param.name); });

// Loaded on the first call and then shared by all cases in the process. The static object lives
// until the program exits, so the returned reference stays valid for each FoodSearch built on it.
const FoodCatalog &shippedCatalog()
{
    static const FoodCatalog catalog = [] {
        FoodCatalog loaded;
        const std::optional<CatalogError> error =
            loaded.LoadFoodCatalog(QStringLiteral(POMARI_SOURCE_CATALOG_DIR));
        // The lambda runs once per process, so a failed load is reported only in the test that
        // called first. Later tests then work on whatever was loaded.
        EXPECT_FALSE(error.has_value());
        return loaded;
    }();
    return catalog;
}

// The day the search is for, and the history before it.
const QDate kSearchDay(2026, 12, 15);

struct ShippedCase
{
    const char *name;
    QString query;
    // Falls on 2026-12-09, recent enough to count.
    QStringList eatenLastWeek;  // once each, at dinner, six days before
    // Falls on 2026-08-17, too old to affect the order.
    QStringList eatenLongAgo;   // once each, 120 days before
    QStringList expectedFirst;  // the first three names, or all when fewer
};

void PrintTo(const ShippedCase &c, std::ostream *os)
{
    *os << c.name;
}

class ShippedCatalogFind : public ::testing::TestWithParam<ShippedCase>
{};

TEST_P(ShippedCatalogFind, FirstThreeNames)
{
    const ShippedCase &c = GetParam();
    const FoodSearch search(shippedCatalog());
    // Kana and romaji queries for kanji names, such as さけ for 鮭の塩焼き, depend on readings. Stopping
    // here tells missing readings apart from a wrong ranking.
    ASSERT_TRUE(search.hasReadings());
    MealLog log;
    const auto key = [](QDate day) { return day.toString(QStringLiteral("yyyyMMdd")); };
    // The two lists go under different day keys, so the second call does not overwrite the first.
    // A case without history leaves two days with empty lists, which add nothing to the counts.
    log.table(Meal::Dinner).ReplaceMealList(key(kSearchDay.addDays(-6)), c.eatenLastWeek);
    log.table(Meal::Dinner).ReplaceMealList(key(kSearchDay.addDays(-120)), c.eatenLongAgo);

    // The limit of 3 is what lets expectedFirst stop at three names. The counts are taken relative
    // to the fixed search day, so the result does not depend on when the test runs.
    EXPECT_EQ(namesOf(search, search.find(c.query, search.countEatenRecently(log, kSearchDay), 3)),
              c.expectedFirst);
}

// These expectations rest on the contents of the shipped catalog, so adding a food or changing a
// reading can alter the first three names. For みそしる, one recent じゃがいもの味噌汁 lifts it over the other
// soups, which match equally well. For 納豆, having eaten the other two does not lift either over
// 納豆（1パック）, whose name without the note is the whole query.
INSTANTIATE_TEST_SUITE_P(
    Queries, ShippedCatalogFind,
    ::testing::Values(
        // The name without its serving note is the query; 納豆ごはん, a staple,
        // only starts with it.
        ShippedCase{"WholeNameBeforeStapleThatStartsWithIt", QStringLiteral("納豆"), {}, {},
                    names({u"納豆（1パック）", u"納豆汁", u"納豆ごはん"})},
        ShippedCase{"KanjiQueryForKanaName", QStringLiteral("ご飯"), {}, {},
                    names({u"ごはん（茶碗1杯）", u"ごはん（丼1杯）", u"ごはん（茶碗小盛り）"})},
        ShippedCase{"KatakanaQueryForKanaName", QStringLiteral("ゴハン"), {}, {},
                    names({u"ごはん（茶碗1杯）", u"ごはん（丼1杯）", u"ごはん（茶碗小盛り）"})},
        ShippedCase{"HalfWidthKatakana", QStringLiteral("ｺﾞﾊﾝ"), {}, {},
                    names({u"ごはん（茶碗1杯）", u"ごはん（丼1杯）", u"ごはん（茶碗小盛り）"})},
        ShippedCase{"KanaQueryForKanjiName", QStringLiteral("さけ"), {}, {},
                    names({u"鮭の塩焼き（1切れ）", u"鮭のムニエル（1切れ）", u"鮭のホイル焼き（1切れ）"})},
        ShippedCase{"KanaQueryForWordInsideKanjiName", QStringLiteral("みそしる"), {}, {},
                    names({u"麩の味噌汁", u"豆腐の味噌汁", u"大根の味噌汁"})},
        ShippedCase{"MisoSoupEatenBeforeFirst", QStringLiteral("みそしる"),
                    names({u"じゃがいもの味噌汁"}), {},
                    names({u"じゃがいもの味噌汁", u"麩の味噌汁", u"豆腐の味噌汁"})},
        ShippedCase{"EatenLongAgoDoesNotCount", QStringLiteral("みそしる"), {},
                    names({u"じゃがいもの味噌汁"}),
                    names({u"麩の味噌汁", u"豆腐の味噌汁", u"大根の味噌汁"})},
        ShippedCase{"EatenNeverOutranksABetterMatch", QStringLiteral("納豆"),
                    names({u"納豆ごはん", u"納豆汁"}), {},
                    names({u"納豆（1パック）", u"納豆汁", u"納豆ごはん"})},
        ShippedCase{"RomajiGohan", QStringLiteral("gohan"), {}, {},
                    names({u"ごはん（茶碗1杯）", u"ごはん（丼1杯）", u"ごはん（茶碗小盛り）"})},
        ShippedCase{"RomajiMisoshiru", QStringLiteral("misoshiru"), {}, {},
                    names({u"麩の味噌汁", u"豆腐の味噌汁", u"大根の味噌汁"})},
        ShippedCase{"RomajiSake", QStringLiteral("sake"), {}, {},
                    names({u"鮭の塩焼き（1切れ）", u"鮭のムニエル（1切れ）", u"鮭のホイル焼き（1切れ）"})},
        ShippedCase{"RomajiNattou", QStringLiteral("nattou"), {}, {},
                    names({u"納豆（1パック）", u"納豆汁", u"納豆ごはん"})},
        ShippedCase{"RomajiNattoWithoutLongVowel", QStringLiteral("natto"), {}, {},
                    names({u"納豆（1パック）", u"納豆汁", u"納豆ごはん"})},
        ShippedCase{"RomajiInputMethodSpelling", QStringLiteral("SIO"), {}, {},
                    names({u"塩おにぎり（1個）", u"塩ラーメン", u"鮭の塩焼き（1切れ）"})},
        ShippedCase{"RomajiHepburnWithoutMacron", QStringLiteral("gyudon"), {}, {},
                    names({u"牛丼"})},
        ShippedCase{"WordInServingNote", QStringLiteral("茶碗"), {}, {},
                    names({u"茶碗蒸し", u"赤飯（茶碗1杯）", u"ごはん（茶碗1杯）"})},
        ShippedCase{"LatinNotRomaji", QStringLiteral("ml"), {}, {},
                    names({u"コーンフレーク（40g・牛乳200ml）"})},
        ShippedCase{"NothingMatches", QStringLiteral("ぴざまん"), {}, {}, {}}),
    [](const ::testing::TestParamInfo<ShippedCase> &info) { return std::string(info.param.name); });

// ごはん stands in the first and third contents with 252 and 999. Only the first may survive, so the
// search holds two items, not three, and a query for ごはん returns it once.
TEST(FoodSearchItems, EachNameOnceUnderItsFirstCategoryWithItsCalories)
{
    FoodCatalog catalog;
    ASSERT_TRUE(catalog.loadFromContents({QByteArray("ごはん:252\n"), QByteArray(),
                                          QByteArray("ごはん:999\nサラダ:\n"), QByteArray()}));
    const FoodSearch search(catalog);
    ASSERT_EQ(search.size(), 2);
    EXPECT_EQ(search.item(0).name, QStringLiteral("ごはん"));
    EXPECT_EQ(search.item(0).category, 0);
    EXPECT_EQ(search.item(0).calories, 252);
    EXPECT_EQ(search.item(1).category, 2);
    // An empty text is how a food without calories is told apart from one recorded with a number.
    EXPECT_TRUE(search.item(1).calorieText.isEmpty());
    // Empty counts mean that nothing has been eaten, and the query must still find its match.
    EXPECT_EQ(namesOf(search, search.find(QStringLiteral("ごはん"), {}, 10)),
              QStringList{QStringLiteral("ごはん")});
}

// Breakfasts before 2026-12-15 (a Tuesday): トースト every day of the first
// half of November, ending the day before the 30-day window opens; in the
// window ごはん three times, わかめの味噌汁 twice and ヨーグルト once on its
// first day; lunches of ハンバーグ; the day itself is not part of its window.
MealLog suggestionLog()
{
    MealLog log;
    // This must be a reference: the entries below have to land in the log's own table, not in a
    // copy of it.
    MealTable &breakfast = log.table(Meal::Breakfast);
    // The day is padded to two digits, so day 1 gives 20261101. Fourteen entries make トースト the
    // most eaten food overall while it stays outside the window.
    for (int day = 1; day <= 14; ++day)
        breakfast.ReplaceMealList(QStringLiteral("202611%1").arg(day, 2, 10, QChar(u'0')),
                                  {QStringLiteral("トースト")});
    breakfast.ReplaceMealList(QStringLiteral("20261115"), {QStringLiteral("ヨーグルト（１００ｇ）")});
    breakfast.ReplaceMealList(QStringLiteral("20261201"),
                              {QStringLiteral("ごはん（茶碗1杯）"), QStringLiteral("わかめの味噌汁")});
    breakfast.ReplaceMealList(QStringLiteral("20261210"),
                              {QStringLiteral("ごはん（茶碗1杯）"), QStringLiteral("わかめの味噌汁")});
    // ピザ is not in the sample catalog, so it has no item to suggest and must not appear in a
    // result.
    breakfast.ReplaceMealList(QStringLiteral("20261214"),
                              {QStringLiteral("ごはん（茶碗1杯）"), QStringLiteral("ピザ")});
    breakfast.ReplaceMealList(QStringLiteral("20261215"), {QStringLiteral("豆腐の味噌汁")});
    for (int day = 1; day <= 5; ++day)
        log.table(Meal::Lunch).ReplaceMealList(QStringLiteral("202612%1").arg(day, 2, 10, QChar(u'0')),
                                               {QStringLiteral("ハンバーグ")});
    return log;
}

struct SuggestCase
{
    const char *name;
    Meal meal;
    qsizetype limit;
    QStringList expected;
};

void PrintTo(const SuggestCase &c, std::ostream *os)
{
    *os << c.name;
}

class FoodSuggest : public ::testing::TestWithParam<SuggestCase>
{};

TEST_P(FoodSuggest, RecentAtTheMealThenMostEaten)
{
    const SuggestCase &c = GetParam();
    const FoodCatalog catalog = sampleCatalog();
    const FoodSearch search(catalog);
    const MealLog log = suggestionLog();
    // The log supplies what was eaten recently at this meal, and the counts over the whole log
    // supply the order of the foods that fill up the rest.
    EXPECT_EQ(namesOf(search, search.suggest(log, c.meal, QDate(2026, 12, 15),
                                             search.countEaten(log), c.limit)),
              c.expected);
}

// Breakfast first takes the window's counts, ごはん 3, わかめの味噌汁 2 and ヨーグルト 1, then fills up by total:
// トースト 14, ハンバーグ 5, 豆腐の味噌汁 1. No food is offered twice. Dinner has no history, so its three names
// come from the totals alone: 14, 5 and 3.
INSTANTIATE_TEST_SUITE_P(
    Meals, FoodSuggest,
    ::testing::Values(
        SuggestCase{"Breakfast", Meal::Breakfast, 10,
                    names({u"ごはん（茶碗1杯）", u"わかめの味噌汁", u"ヨーグルト（１００ｇ）",
                           u"トースト", u"ハンバーグ", u"豆腐の味噌汁"})},
        SuggestCase{"BreakfastCut", Meal::Breakfast, 2,
                    names({u"ごはん（茶碗1杯）", u"わかめの味噌汁"})},
        SuggestCase{"Lunch", Meal::Lunch, 10,
                    names({u"ハンバーグ", u"トースト", u"ごはん（茶碗1杯）", u"わかめの味噌汁",
                           u"ヨーグルト（１００ｇ）", u"豆腐の味噌汁"})},
        SuggestCase{"DinnerNeverEaten", Meal::Dinner, 3,
                    names({u"トースト", u"ハンバーグ", u"ごはん（茶碗1杯）"})}),
    [](const ::testing::TestParamInfo<SuggestCase> &info) { return std::string(info.param.name); });

// With no history the catalog itself is not used as a filler. The date is 3 January of year 1, so
// a window reaching 30 days back starts before the first year, and that must not upset the result.
TEST(FoodSuggestEmpty, NothingEatenNothingOffered)
{
    const FoodCatalog catalog = sampleCatalog();
    const FoodSearch search(catalog);
    const MealLog log;
    EXPECT_TRUE(search.suggest(log, Meal::Breakfast, QDate(1, 1, 3), search.countEaten(log), 10)
                    .isEmpty());
}

struct MealCase
{
    const char *name;
    QDate shown;
    QTime now;
    Meal expected;
};

void PrintTo(const MealCase &c, std::ostream *os)
{
    *os << c.name;
}

class QuickAddMeal : public ::testing::TestWithParam<MealCase>
{};

TEST_P(QuickAddMeal, FollowsTheTimeOfDayOnlyToday)
{
    const MealCase &c = GetParam();
    // The current day is fixed at 2026-12-15 and only the time comes from the case, so the shown
    // date alone decides whether it is today.
    EXPECT_EQ(defaultQuickAddMeal(c.shown, QDateTime(QDate(2026, 12, 15), c.now)), c.expected);
}

// Each limit belongs to the later meal: 10:29:59.999 is still breakfast and 10:30 is lunch, and
// likewise at 16:00 for dinner. On another day the clock is ignored, so 20:00 with yesterday shown
// gives breakfast.
INSTANTIATE_TEST_SUITE_P(
    Times, QuickAddMeal,
    ::testing::Values(
        MealCase{"Midnight", QDate(2026, 12, 15), QTime(0, 0), Meal::Breakfast},
        MealCase{"JustBefore1030", QDate(2026, 12, 15), QTime(10, 29, 59, 999), Meal::Breakfast},
        MealCase{"At1030", QDate(2026, 12, 15), QTime(10, 30), Meal::Lunch},
        MealCase{"JustBefore1600", QDate(2026, 12, 15), QTime(15, 59, 59, 999), Meal::Lunch},
        MealCase{"At1600", QDate(2026, 12, 15), QTime(16, 0), Meal::Dinner},
        MealCase{"LateEvening", QDate(2026, 12, 15), QTime(23, 59), Meal::Dinner},
        MealCase{"YesterdayEvening", QDate(2026, 12, 14), QTime(20, 0), Meal::Breakfast},
        MealCase{"TomorrowNoon", QDate(2026, 12, 16), QTime(12, 0), Meal::Breakfast}),
    [](const ::testing::TestParamInfo<MealCase> &info) { return std::string(info.param.name); });

TEST(QuickAddDay, AppendsToTheMealAndLeavesTheOthers)
{
    // The day covers all three states of a meal: breakfast has no entry, lunch has one food, and
    // dinner has an entry with an empty list.
    DayEntries day;
    day[Meal::Lunch] = QStringList{QStringLiteral("ごはん")};
    day[Meal::Dinner] = QStringList{};

    const DayEntries lunch = withFoodAdded(day, Meal::Lunch, QStringLiteral("さばの味噌煮"));
    EXPECT_EQ(lunch[Meal::Lunch], (QStringList{QStringLiteral("ごはん"), QStringLiteral("さばの味噌煮")}));
    EXPECT_FALSE(lunch[Meal::Breakfast].has_value());
    // Dinner must still hold an empty list. If it had lost its entry, the comparison with a list
    // would be false.
    EXPECT_EQ(lunch[Meal::Dinner], QStringList{});

    // Starts again from the unchanged day, so the food added to lunch above must not show up here.
    // Adding to a meal without an entry creates one.
    const DayEntries breakfast = withFoodAdded(day, Meal::Breakfast, QStringLiteral("トースト"));
    EXPECT_EQ(breakfast[Meal::Breakfast], QStringList{QStringLiteral("トースト")});
    EXPECT_EQ(breakfast[Meal::Lunch], day[Meal::Lunch]);
}

} // namespace
