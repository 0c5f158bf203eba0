/*
 * Keeps each meal's records in a vector sorted by key, so that lookups and changes share one
 * binary search followed by an equality check. Where the key is missing, the search result is also
 * the insertion point, which keeps the order without sorting again; only bulk loading may sort.
 * The day functions work on one optional list per meal, and MealLog spreads such a day over its
 * tables or gathers it from them.
 */
#include "mealtable.h"

#include <algorithm>

namespace {

bool keyLess(const MealTable::Entry &entry, QStringView key)
{
    return compareMealKeys(entry.key, key) < 0;
}

} // namespace

int compareMealKeys(QStringView a, QStringView b)
{
    // One pass over both keys; a key's end counts as the U+0000 that ends
    // it, so a key sorts before the longer keys it begins.
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    const qsizetype na = a.size();
    const qsizetype nb = b.size();
    // The loop needs no bound: both keys read as U+0000 past their ends, so it stops there at the
    // latest. For "2024" and "20240", index 4 compares U+0000 with '0' and gives -1.
    for (qsizetype i = 0;; ++i) {
        const char16_t ca = i < na ? pa[i] : u'\0';
        const char16_t cb = i < nb ? pb[i] : u'\0';
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == u'\0')
            return 0;
    }
}

MealTable MealTable::fromEntriesInReadOrder(std::vector<Entry> entries)
{
    const auto ascending = [](const Entry &a, const Entry &b) {
        return compareMealKeys(a.key, b.key) < 0;
    };
    // One pass: strictly ascending means sorted with no equal keys.
    if (std::adjacent_find(entries.begin(), entries.end(),
                           [](const Entry &a, const Entry &b) {
                               return compareMealKeys(a.key, b.key) >= 0;
                           })
        != entries.end()) {
        // Stable, so that among equal keys the first one read comes first
        // and is the one kept.
        std::stable_sort(entries.begin(), entries.end(), ascending);
        // std::unique drops only neighbours, so it relies on the sort above. Keys read as B1, A,
        // B2, with B1 equal to B2, sort to A, B1, B2 and leave A, B1.
        const auto last = std::unique(entries.begin(), entries.end(),
                                      [](const Entry &a, const Entry &b) {
                                          return compareMealKeys(a.key, b.key) == 0;
                                      });
        entries.erase(last, entries.end());
    }
    entries.shrink_to_fit();
    MealTable table;
    table.m_entries = std::move(entries);
    return table;
}

std::vector<MealTable::Entry>::iterator MealTable::lowerBound(QStringView key)
{
    return std::lower_bound(m_entries.begin(), m_entries.end(), key, keyLess);
}

std::vector<MealTable::Entry>::const_iterator MealTable::lowerBound(QStringView key) const
{
    return std::lower_bound(m_entries.begin(), m_entries.end(), key, keyLess);
}

ItemList &MealTable::GetMealList(const QString &key)
{
    auto it = lowerBound(key);
    // The end test must come first, as end() cannot be dereferenced. Inserting at the first key
    // not below this one keeps the order.
    if (it == m_entries.end() || compareMealKeys(it->key, key) != 0)
        it = m_entries.insert(it, Entry{key, {}});
    return it->items;
}

const ItemList *MealTable::FindMealList(QStringView key) const
{
    const auto it = lowerBound(key);
    if (it == m_entries.end() || compareMealKeys(it->key, key) != 0)
        return nullptr;
    // Points into the vector, so adding or removing an entry can leave it dangling.
    return &it->items;
}

qsizetype MealTable::indexOf(QStringView key) const
{
    const auto it = lowerBound(key);
    if (it == m_entries.end() || compareMealKeys(it->key, key) != 0)
        return -1;
    return it - m_entries.begin();
}

void MealTable::ReplaceMealList(const QString &key, const ItemList &items)
{
    auto it = lowerBound(key);
    // The stored key is overwritten too, since keys that compare equal can still differ after a
    // U+0000.
    if (it != m_entries.end() && compareMealKeys(it->key, key) == 0)
        *it = Entry{key, items};
    else
        m_entries.insert(it, Entry{key, items});
}

bool MealTable::AddMealList(const QString &key, const ItemList &items)
{
    auto it = lowerBound(key);
    if (it != m_entries.end() && compareMealKeys(it->key, key) == 0)
        return false;
    m_entries.insert(it, Entry{key, items});
    return true;
}

bool MealTable::RemoveMealList(QStringView key)
{
    const auto it = lowerBound(key);
    if (it == m_entries.end() || compareMealKeys(it->key, key) != 0)
        return false;
    m_entries.erase(it);
    return true;
}

void MealTable::RemoveAllMealLists()
{
    m_entries.clear();
    // clear() alone keeps the capacity; this asks for the memory back.
    m_entries.shrink_to_fit();
}

DayEntries entriesOf(const DayLists &lists)
{
    DayEntries entries;
    // Every meal gets a list here, even an empty one, so setDay stores empty lists for this result
    // instead of removing entries.
    for (const Meal meal : kMeals)
        entries[meal] = lists[meal];
    return entries;
}

DayEntries appendedDay(const DayEntries &day, const DayEntries &other)
{
    DayEntries result = day;
    for (const Meal meal : kMeals) {
        if (!other[meal] || other[meal]->isEmpty())
            continue;
        // A meal without an entry starts from an empty list. The day's own items stay in front and
        // duplicates are kept.
        result[meal] = result[meal].value_or(ItemList()) + *other[meal];
    }
    return result;
}

bool hasItems(const DayEntries &day)
{
    for (const Meal meal : kMeals) {
        if (day[meal] && !day[meal]->isEmpty())
            return true;
    }
    return false;
}

MealTable &MealLog::table(Meal meal)
{
    switch (meal) {
    case Meal::Breakfast: return m_breakfast;
    case Meal::Lunch: return m_lunch;
    case Meal::Dinner: break;
    }
    return m_dinner;
}

const MealTable &MealLog::table(Meal meal) const
{
    // The cast only shares the switch: the other overload picks a member and changes nothing.
    return const_cast<MealLog *>(this)->table(meal);
}

DayEntries MealLog::day(QStringView key) const
{
    DayEntries entries;
    for (const Meal meal : kMeals) {
        // A meal without an entry stays nullopt, so handing the result back to setDay removes that
        // entry again rather than creating an empty one.
        if (const ItemList *items = table(meal).FindMealList(key))
            entries[meal] = *items;
    }
    return entries;
}

void MealLog::setDay(const QString &key, const DayEntries &day)
{
    for (const Meal meal : kMeals) {
        if (day[meal])
            table(meal).ReplaceMealList(key, *day[meal]);
        else
            table(meal).RemoveMealList(key);
    }
}

void MealLog::clear()
{
    for (const Meal meal : kMeals)
        table(meal).RemoveAllMealLists();
}
