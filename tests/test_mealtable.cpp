/*
 * Tests for the table that maps day keys to lists of food names, and for the operations on whole
 * days built upon it. The same entries are put in by different routes, such as adding, replacing,
 * creating on lookup and bulk building, and the results must agree in content and order. Two
 * distinctions run through the cases: a key with an empty list is not the same as a missing key,
 * and keys are equal when they agree up to their first U+0000. A long pseudo-random run checks the
 * operations together against a simple sorted vector.
 */
#include "mealtable.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

using namespace std::literals;

namespace {

// Lies between 20240104 and 20240106, which the replace test uses as neighbours on either side of
// it.
const QString kDay = QStringLiteral("20240105");

QStringList keysOf(const MealTable &table)
{
    QStringList keys;
    for (const MealTable::Entry &entry : table)
        keys.append(entry.key);
    return keys;
}

// --- Looking up, creating and replacing lists --------------------------------

TEST(MealTable, NewTableFindsNothing)
{
    const MealTable table;
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_TRUE(table.isEmpty());
    EXPECT_FALSE(table.FindMealList(kDay));
    EXPECT_EQ(table.indexOf(kDay), -1);
}

// Unlike FindMealList, this lookup changes the table: the count goes from 1 to 2 although nothing
// was written to the new entry.
TEST(MealTable, GetMealListOnMissingKeyInsertsAnEmptyList)
{
    MealTable table = makeTable({{QStringLiteral("20240101"), {QStringLiteral("パン")}}});

    EXPECT_TRUE(table.GetMealList(kDay).isEmpty());
    EXPECT_EQ(table.GetCount(), 2);
    const std::optional<MealTable::Items> found = table.FindMealList(kDay);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->isEmpty());

    // A second call finds the entry instead of adding one, and the list it
    // hands out is the stored one.
    table.ReplaceMealList(kDay, {QStringLiteral("ごはん")});
    EXPECT_EQ(table.GetMealList(kDay).toList(), QStringList{QStringLiteral("ごはん")});
    EXPECT_EQ(table.GetCount(), 2);
}

// The one key present has an empty list, so the table holds an entry without food while the lookup
// of another key still reports nothing found.
TEST(MealTable, FindMealListNeverCreates)
{
    const MealTable table = makeTable({{QStringLiteral("20240101"), {}}});
    EXPECT_FALSE(table.FindMealList(kDay));
    EXPECT_EQ(table.GetCount(), 1);
}

TEST(MealTable, ReplaceWithEmptyListKeepsTheKey)
{
    MealTable table = makeTable({{kDay, {QStringLiteral("パン")}}});
    table.ReplaceMealList(kDay, {});
    ASSERT_TRUE(table.FindMealList(kDay));
    EXPECT_TRUE(table.FindMealList(kDay)->isEmpty());
    EXPECT_EQ(table.GetCount(), 1);

    // The same must hold for a key that was never there: replacing with an empty list creates the
    // entry.
    MealTable fresh;
    fresh.ReplaceMealList(kDay, {});
    EXPECT_EQ(fresh.GetCount(), 1);
    ASSERT_TRUE(fresh.FindMealList(kDay));
}

// The middle list shrinks from three items to one, and the lists before and after it must come
// through untouched.
TEST(MealTable, ReplaceOnExistingKeyReplacesTheWholeList)
{
    MealTable table = makeTable(
        {{QStringLiteral("20240104"), {QStringLiteral("うどん")}},
         {kDay, {QStringLiteral("パン"), QStringLiteral("牛乳"), QStringLiteral("バナナ")}},
         {QStringLiteral("20240106"), {QStringLiteral("そば")}}});
    table.ReplaceMealList(kDay, {QStringLiteral("ごはん")});

    EXPECT_EQ(table.GetCount(), 3);
    EXPECT_EQ(table.FindMealList(kDay)->toList(), QStringList{QStringLiteral("ごはん")});
    EXPECT_EQ(table.FindMealList(u"20240104")->toList(), QStringList{QStringLiteral("うどん")});
    EXPECT_EQ(table.FindMealList(u"20240106")->toList(), QStringList{QStringLiteral("そば")});
}

TEST(MealTable, AddMealListNeverOverwrites)
{
    MealTable table;
    EXPECT_TRUE(table.AddMealList(kDay, {QStringLiteral("パン")}));
    EXPECT_FALSE(table.AddMealList(kDay, {QStringLiteral("ごはん"), QStringLiteral("みそ汁")}));
    // An empty list is refused as well, so adding cannot be used to clear an entry. The false
    // result is how a caller learns that its list was not stored.
    EXPECT_FALSE(table.AddMealList(kDay, {}));

    EXPECT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.FindMealList(kDay)->toList(), QStringList{QStringLiteral("パン")});
}

TEST(MealTable, ItemListKeepsOrderAndDuplicates)
{
    const ItemList items = {QStringLiteral("ごはん"), QStringLiteral("みそ汁"),
                            QStringLiteral("ごはん")};
    MealTable added;
    added.AddMealList(kDay, items);
    MealTable replaced;
    replaced.ReplaceMealList(kDay, items);
    MealTable appended;
    // Grows the list one item at a time. GetMealList creates the entry on the first round, and
    // toList gives a list of its own to append to before the table is changed.
    for (const QString &item : items)
        appended.ReplaceMealList(kDay, appended.GetMealList(kDay).toList() << item);

    for (const MealTable *table : {&added, &replaced, &appended})
        EXPECT_EQ(table->FindMealList(kDay)->toList(), items);
}

TEST(MealLog, ClearEmptiesAllThreeTables)
{
    MealLog log = sampleLog();
    // Without this check the test would also pass if the sample log had been empty from the start.
    ASSERT_FALSE(isEmptyLog(log));
    log.clear();
    EXPECT_TRUE(isEmptyLog(log));
}

// --- Key order ----------------------------------------------------------------

struct OrderCase
{
    const char *name;
    std::vector<QString> inserted;   // in insertion order
    QStringList expected;            // in traversal order
};

void PrintTo(const OrderCase &c, std::ostream *os)
{
    *os << c.name;
}

class MealTableOrder : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(MealTableOrder, TraversesInAscendingUnsignedCodeUnitOrder)
{
    const OrderCase &c = GetParam();
    MealTable added;
    MealTable created;
    MealTable replaced;
    for (const QString &key : c.inserted) {
        // Each key is stored with itself as its only item, so a list that ends up under the wrong
        // key is noticed further down.
        EXPECT_TRUE(added.AddMealList(key, {key}));
        // On this route the entry is created empty and filled by a second call, so the new key
        // must already be in its sorted place.
        EXPECT_TRUE(created.GetMealList(key).isEmpty());
        created.ReplaceMealList(key, {key});
        replaced.ReplaceMealList(key, {key});
    }
    for (const MealTable *table : {&added, &created, &replaced}) {
        EXPECT_EQ(keysOf(*table), c.expected);
        // Every key is found, at its traversal position, with its own list.
        for (qsizetype i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(i);
            // indexOf must agree with the traversal. A lookup that relied on a different order
            // from the one used for inserting could miss keys that are present.
            EXPECT_EQ(table->indexOf(c.expected[i]), i);
            ASSERT_TRUE(table->FindMealList(c.expected[i]));
            EXPECT_EQ(table->FindMealList(c.expected[i])->toList(), QStringList{c.expected[i]});
        }
    }
}

// Keys are compared by code unit, not by number or code point. 2024010A comes before 20240110
// because the seventh units are 0 and 1, and the shorter 202401 precedes both as a prefix. U+1F35A
// is stored as D83C DF5A, and since D83C is less than FF01 it sorts before the full-width
// exclamation mark, although its code point is higher.
INSTANTIATE_TEST_SUITE_P(
    Keys, MealTableOrder,
    ::testing::Values(
        OrderCase{"DatesInsertedOutOfOrder",
                  {QStringLiteral("20240201"), QStringLiteral("20240105"),
                   QStringLiteral("20240106")},
                  {QStringLiteral("20240105"), QStringLiteral("20240106"),
                   QStringLiteral("20240201")}},
        OrderCase{"PrefixSortsFirst",
                  {QStringLiteral("20240105"), QStringLiteral("2024010")},
                  {QStringLiteral("2024010"), QStringLiteral("20240105")}},
        OrderCase{"FullWidthAfterAscii",
                  {units(u"2024\uFF01"), QStringLiteral("2024A")},
                  {QStringLiteral("2024A"), units(u"2024\uFF01")}},
        // Units above U+7FFF would come first if compared as signed.
        OrderCase{"HighUnitsAreUnsigned",
                  {units(u"\u8000"), units(u"\u7FFF"), units(u"\uFFFF")},
                  {units(u"\u7FFF"), units(u"\u8000"), units(u"\uFFFF")}},
        OrderCase{"LoneSurrogateAfterCjk",
                  {units(u"\xD800"), units(u"\u7000")},
                  {units(u"\u7000"), units(u"\xD800")}},
        // Code point order would move surrogates above U+E000..U+FFFF.
        OrderCase{"SurrogateBeforePrivateUse",
                  {units(u"\uE000"), units(u"\xD800")},
                  {units(u"\xD800"), units(u"\uE000")}},
        OrderCase{"SupplementaryCharacterBeforeFullWidth",
                  {units(u"\uFF01"), units(u"\U0001F35A")},
                  {units(u"\U0001F35A"), units(u"\uFF01")}},
        OrderCase{"EmptyKeyFirst",
                  {QStringLiteral("20240105"), QString()},
                  {QString(), QStringLiteral("20240105")}},
        // Eight-digit dates and other keys sort together by their texts.
        OrderCase{"DatesAmongOtherKeys",
                  {QStringLiteral("99999999"), QStringLiteral("20240110"),
                   QStringLiteral("2024010A"), QStringLiteral("A"), QStringLiteral("20240109 "),
                   QStringLiteral("20240109"), QStringLiteral("202401"),
                   QStringLiteral("00000000")},
                  {QStringLiteral("00000000"), QStringLiteral("202401"),
                   QStringLiteral("20240109"), QStringLiteral("20240109 "),
                   QStringLiteral("2024010A"), QStringLiteral("20240110"),
                   QStringLiteral("99999999"), QStringLiteral("A")}}),
    [](const ::testing::TestParamInfo<OrderCase> &info) { return info.param.name; });

// --- Many changes against a plain model -----------------------------------------

// The table against a sorted list of (key, items) under a long run of
// changes: lists that grow, shrink and go, keys that are dates and keys that
// are not, names shorter and longer than a short text. Enough changes that
// the items no entry uses any more are dropped several times on the way.
TEST(MealTable, LongRunOfChangesMatchesAPlainModel)
{
    std::vector<QString> keys;
    for (int day = 1; day <= 31; ++day)
        keys.push_back(QStringLiteral("202401%1").arg(day, 2, 10, QChar(u'0')));
    // Gives 20250211 up to 20258440. All have eight digits, but many are no calendar date, such as
    // 20250633.
    for (int day = 1; day <= 40; ++day)
        keys.push_back(QStringLiteral("2025%1").arg(day * 211, 4, 10, QChar(u'0')));
    // The two spellings with U+0000 equal 20240105, which is among the January keys already. The
    // 77 spellings therefore stand for 75 different keys, and the run keeps meeting one entry
    // under several texts.
    for (const QString &other : {QStringLiteral("2024010"), QStringLiteral("2024010A"),
                                 units(u"20240105\0X"sv), units(u"20240105\0Y"sv), QString(),
                                 QStringLiteral("x")})
        keys.push_back(other);
    const ItemList names = {QStringLiteral("ごはん"), QStringLiteral("みそ汁"),
                            QStringLiteral("焼き魚"), QString(), QString(70, u'長'),
                            QStringLiteral("パン")};

    using Model = std::vector<std::pair<QString, ItemList>>;
    // Kept sorted by compareMealKeys with no two equal keys, which both the binary search below
    // and the comparison by position rely on.
    Model model;
    // Returns the first position whose key is not less than the given one, and whether that key is
    // equal. When it is not, the position is where the key must be inserted to keep the model
    // sorted.
    const auto find = [&model](const QString &key) {
        const auto it = std::lower_bound(model.begin(), model.end(), key,
                                         [](const auto &entry, const QString &k) {
                                             // The model uses the table's own comparison, so this
                                             // run cannot reveal a wrong order. The key order and
                                             // U+0000 tests cover that.
                                             return compareMealKeys(entry.first, k) < 0;
                                         });
        return std::pair{it, it != model.end() && compareMealKeys(it->first, key) == 0};
    };
    const auto expectSame = [&](const MealTable &table) {
        // Equal sizes must be established first, since the loop indexes the model by the table's
        // position. A fatal assertion only leaves this lambda, so the caller has to check for it.
        ASSERT_EQ(table.GetCount(), qsizetype(model.size()));
        qsizetype i = 0;
        for (const MealTable::EntryRef entry : table) {
            // Compares the full text, including anything after a U+0000, so it also checks which
            // spelling of a key the table keeps.
            ASSERT_EQ(entry.key.toString(), model[size_t(i)].first) << i;
            ASSERT_EQ(entry.items.toList(), model[size_t(i)].second) << i;
            ++i;
        }
    };

    // A fixed seed gives the same sequence of changes on each run, so a failure can be repeated.
    uint64_t state = 12345;
    const auto next = [&state](uint64_t n) {
        // The multiplication is meant to wrap around, which is well defined for unsigned 64-bit
        // values.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat with short periods, so the result is taken from
        // the high ones.
        return (state >> 33) % n;
    };
    MealTable table;
    for (int step = 0; step < 40000; ++step) {
        const QString &key = keys[next(keys.size())];
        ItemList items;
        // Draws 0 to 5 items, so empty lists and repeated names both occur.
        for (uint64_t n = next(6); n > 0; --n)
            items.append(names[next(names.size())]);
        // The iterator is valid only until the model changes, so each branch below changes the
        // model at most once through it.
        auto [it, found] = find(key);
        switch (next(4)) {
        case 0:
            // Replacing takes over the new spelling of the key along with the list, and the model
            // does the same. After a replace with 20240105, U+0000, X, the entry carries that
            // text, whereas adding and getting leave the stored spelling alone.
            table.ReplaceMealList(key, items);
            if (found)
                *it = {key, items};
            else
                model.insert(it, {key, items});
            break;
        case 1:
            EXPECT_EQ(table.AddMealList(key, items), !found);
            if (!found)
                model.insert(it, {key, items});
            break;
        case 2:
            EXPECT_EQ(table.RemoveMealList(key), found);
            if (found)
                model.erase(it);
            break;
        default:
            EXPECT_EQ(table.GetMealList(key).toList(), found ? it->second : ItemList());
            // A lookup of a missing key creates an entry in the table, so the model has to gain
            // one with an empty list, or the counts would drift apart.
            if (!found)
                model.insert(it, {key, {}});
            break;
        }
        // A full comparison after each of the 40000 steps would be slow. This makes 41 of them, at
        // step 0 and then every 997 steps.
        if (step % 997 == 0) {
            // Stops the test at the first mismatch. Otherwise the loop would go on and bury it
            // under failures that follow from it.
            ASSERT_NO_FATAL_FAILURE(expectSame(table));
        }
    }
    expectSame(table);
    // A copy holds the same entries, and equality sees a changed list.
    MealTable copy = table;
    EXPECT_EQ(copy, table);
    // Appending one item makes the list differ whatever the run left there. Taking the first key
    // requires that the model is not empty. The original must not change with its copy, or the two
    // would still be equal.
    copy.ReplaceMealList(model.front().first, model.front().second + ItemList{names[0]});
    EXPECT_NE(copy, table);
}

// --- Keys end at their first U+0000 ----------------------------------------------

struct KeyPairCase
{
    const char *name;
    QString first;
    QString second;
    int order; // sign of compareMealKeys(first, second)
};

void PrintTo(const KeyPairCase &c, std::ostream *os)
{
    *os << c.name;
}

class MealKeyPair : public ::testing::TestWithParam<KeyPairCase>
{
};

TEST_P(MealKeyPair, ComparesUpToTheFirstNul)
{
    const KeyPairCase &c = GetParam();
    // Only the sign of the comparison has a meaning, so its size is not tested.
    const auto sign = [](int value) { return (value > 0) - (value < 0); };
    EXPECT_EQ(sign(compareMealKeys(c.first, c.second)), c.order);
    // Swapping the keys must flip the sign. A comparison that was not symmetric in this way could
    // not serve for sorting.
    EXPECT_EQ(sign(compareMealKeys(c.second, c.first)), -c.order);

    MealTable table;
    ASSERT_TRUE(table.AddMealList(c.first, {QStringLiteral("first")}));
    // Adding the second key must succeed exactly when the comparison calls the two different.
    EXPECT_EQ(table.AddMealList(c.second, {QStringLiteral("second")}), c.order != 0);
    if (c.order == 0) {
        // One entry, which the second spelling finds, still with the text
        // and the list it was created with.
        EXPECT_EQ(table.GetCount(), 1);
        ASSERT_TRUE(table.FindMealList(c.second));
        EXPECT_EQ(table.FindMealList(c.second)->toList(), QStringList{QStringLiteral("first")});
        // QString equality looks past U+0000, so this proves that the whole first spelling was
        // kept, including the part that comparing keys ignores.
        EXPECT_EQ(table.at(0).key, c.first);
        // Would create an entry if the second spelling were taken for a new key, and the count
        // below would then be 2.
        table.GetMealList(c.second);
        EXPECT_EQ(table.GetCount(), 1);
    } else {
        EXPECT_EQ(table.GetCount(), 2);
        EXPECT_EQ(table.FindMealList(c.second)->toList(), QStringList{QStringLiteral("second")});
        EXPECT_EQ(table.at(0).key, c.order < 0 ? c.first : c.second);
    }
}

// The sv suffix carries the length of the literal, so the text after the U+0000 is not lost. In
// new cases, a digit from 0 to 7 right after \0 would become part of the escape. 2024, U+0000, ZZZ
// counts as 2024, a prefix of 20240, and so sorts before it although its full text is longer.
INSTANTIATE_TEST_SUITE_P(
    Keys, MealKeyPair,
    ::testing::Values(
        KeyPairCase{"DifferentTextsAfterNul", units(u"2024\0AAA"sv), units(u"2024\0BBB"sv), 0},
        KeyPairCase{"TextAfterNulIgnored", units(u"2024\0X"sv), QStringLiteral("2024"), 0},
        KeyPairCase{"TrailingNul", units(u"2024\0"sv), QStringLiteral("2024"), 0},
        KeyPairCase{"LeadingNulIsEmptyKey", units(u"\0abc"sv), QString(), 0},
        KeyPairCase{"NulEndsBeforeLongerKey", units(u"2024\0ZZZ"sv), QStringLiteral("20240"), -1},
        KeyPairCase{"DifferentBeforeNul", units(u"2025\0A"sv), units(u"2024\0B"sv), 1}),
    [](const ::testing::TestParamInfo<KeyPairCase> &info) { return info.param.name; });

// --- Building a table from entries in read order -----------------------------------

struct ReadOrderCase
{
    const char *name;
    std::vector<MealTable::Entry> read;
    std::vector<MealTable::Entry> expected;
};

void PrintTo(const ReadOrderCase &c, std::ostream *os)
{
    *os << c.name;
}

class FromEntriesInReadOrder : public ::testing::TestWithParam<ReadOrderCase>
{
};

TEST_P(FromEntriesInReadOrder, KeepsTheFirstEntryOfEachKeyAndSorts)
{
    const ReadOrderCase &c = GetParam();
    const MealTable table = MealTable::fromEntriesInReadOrder(c.read);
    // Fatal, because the loop reads the table at each expected position.
    ASSERT_EQ(table.GetCount(), qsizetype(c.expected.size()));
    for (size_t i = 0; i < c.expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table.at(qsizetype(i)).key, c.expected[i].key);
        EXPECT_EQ(table.at(qsizetype(i)).items, c.expected[i].items);
    }

    // The same table that adding the entries one by one gives.
    MealTable added;
    // Adding refuses a key that is already there, so going through the entries in read order keeps
    // the first of each. Bulk building has to give the same result.
    for (const MealTable::Entry &entry : c.read)
        added.AddMealList(entry.key, entry.items);
    EXPECT_EQ(table, added);
}

// Lets the cases below write an entry in one short expression. It takes its arguments by value and
// moves them into the entry.
MealTable::Entry entry(QString key, QStringList items)
{
    return {std::move(key), std::move(items)};
}

// 40 keys in descending order, then the same 40 again: enough entries that
// an unstable sort would keep some second lists.
std::vector<MealTable::Entry> fortyKeysTwice(bool withSecond)
{
    // With both lists wanted, the result is 40 down to 01 marked first, then the same keys marked
    // second. With only one, it is reversed to 01 up to 40, which is the table expected from the
    // other. Padding to two digits makes text order equal to number order.
    std::vector<MealTable::Entry> entries;
    for (const char *list : withSecond ? std::vector<const char *>{"first", "second"}
                                       : std::vector<const char *>{"first"}) {
        for (int day = 40; day >= 1; --day)
            entries.push_back(entry(QStringLiteral("%1").arg(day, 2, 10, QChar(u'0')),
                                    {QString::fromLatin1(list)}));
    }
    if (!withSecond)
        std::reverse(entries.begin(), entries.end());
    return entries;
}

// Reading B 1, A 2, B 3, A 4, B 5 leaves A with 2 and B with 1: position in the input decides
// which list survives, and the key decides the order. A duplicate in input that is already
// ascending must be dropped too, so skipping the sort must not skip that step. In the last case, 1
// followed by U+0000 and b is a repeat of 1.
INSTANTIATE_TEST_SUITE_P(
    Tables, FromEntriesInReadOrder,
    ::testing::Values(
        ReadOrderCase{"Empty", {}, {}},
        ReadOrderCase{"AlreadyAscending",
                      {entry("20240105", {"a"}), entry("20240106", {"b"})},
                      {entry("20240105", {"a"}), entry("20240106", {"b"})}},
        ReadOrderCase{"Descending",
                      {entry("20240201", {"c"}), entry("20240106", {"b"}),
                       entry("20240105", {"a"})},
                      {entry("20240105", {"a"}), entry("20240106", {"b"}),
                       entry("20240201", {"c"})}},
        ReadOrderCase{"AdjacentDuplicateInAscendingInput",
                      {entry("20240105", {"first"}), entry("20240105", {"second", "x"}),
                       entry("20240106", {"b"})},
                      {entry("20240105", {"first"}), entry("20240106", {"b"})}},
        ReadOrderCase{"DuplicatesApartAndUnsorted",
                      {entry("B", {"1"}), entry("A", {"2"}), entry("B", {"3"}),
                       entry("A", {"4"}), entry("B", {"5"})},
                      {entry("A", {"2"}), entry("B", {"1"})}},
        ReadOrderCase{"DuplicateSpelledWithNul",
                      {entry(units(u"2024\0X"sv), {"first"}), entry("2024", {"second"})},
                      {entry(units(u"2024\0X"sv), {"first"})}},
        ReadOrderCase{"FortyKeysTwiceInDescendingOrder", fortyKeysTwice(true),
                      fortyKeysTwice(false)},
        ReadOrderCase{"FirstOfThreeEqualKeysAfterALaterKey",
                      {entry("9", {}), entry("1", {"a"}), entry(units(u"1\0b"sv), {"b"}),
                       entry("1", {"c"})},
                      {entry("1", {"a"}), entry("9", {})}}),
    [](const ::testing::TestParamInfo<ReadOrderCase> &info) { return info.param.name; });


// --- Appending one day's lists to another ----------------------------------------------

struct AppendCase
{
    const char *name;
    DayEntries day;
    DayEntries other;
    // A meal without an entry and a meal with an empty list count as different here, so each case
    // states which one it expects.
    DayEntries expected;
    // False both for a day without entries and for one whose lists are all empty.
    bool otherHasItems;
};

void PrintTo(const AppendCase &c, std::ostream *os)
{
    *os << c.name;
}

class AppendedDay : public ::testing::TestWithParam<AppendCase>
{
};

TEST_P(AppendedDay, AppendsMealByMealAndCreatesEntriesOnlyForItems)
{
    const AppendCase &c = GetParam();
    EXPECT_EQ(appendedDay(c.day, c.other), c.expected);
    EXPECT_EQ(hasItems(c.other), c.otherHasItems);
}

// Pass std::nullopt for a meal without an entry and an empty ItemList for an entry that holds no
// food.
DayEntries day(std::optional<ItemList> breakfast, std::optional<ItemList> lunch,
               std::optional<ItemList> dinner)
{
    DayEntries entries;
    entries[Meal::Breakfast] = std::move(breakfast);
    entries[Meal::Lunch] = std::move(lunch);
    entries[Meal::Dinner] = std::move(dinner);
    return entries;
}

// Empty lists in the other day create nothing: lunch stays at a, and breakfast and dinner stay
// without entries. In the other direction, empty lists the day already has are kept, not removed.
// When both have breakfast, ごはん, 納豆 followed by ごはん gives three items, as a food that is already
// there is appended again.
INSTANTIATE_TEST_SUITE_P(
    Days, AppendedDay,
    ::testing::Values(
        AppendCase{"NoEntriesOnEitherDay", {}, {}, {}, false},
        AppendCase{"OtherHasOnlyEmptyLists", day(std::nullopt, ItemList{"a"}, std::nullopt),
                   day(ItemList{}, ItemList{}, ItemList{}),
                   day(std::nullopt, ItemList{"a"}, std::nullopt), false},
        AppendCase{"EmptyDayTakesOthersLists", {},
                   day(ItemList{"ごはん"}, std::nullopt, ItemList{"鮭", "みそ汁"}),
                   day(ItemList{"ごはん"}, std::nullopt, ItemList{"鮭", "みそ汁"}), true},
        AppendCase{"EmptyListsOfTheDayAreFilled", day(ItemList{}, ItemList{}, ItemList{}),
                   day(std::nullopt, ItemList{"パン"}, std::nullopt),
                   day(ItemList{}, ItemList{"パン"}, ItemList{}), true},
        AppendCase{"BothFilledKeepsOrderAndDuplicates",
                   day(ItemList{"ごはん", "納豆"}, ItemList{"パン"}, std::nullopt),
                   day(ItemList{"ごはん"}, ItemList{}, ItemList{"カレー"}),
                   day(ItemList{"ごはん", "納豆", "ごはん"}, ItemList{"パン"}, ItemList{"カレー"}),
                   true}),
    [](const ::testing::TestParamInfo<AppendCase> &info) { return info.param.name; });

} // namespace
