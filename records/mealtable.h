#pragma once

#include "meal.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

// The item names of one meal, in the order of entry; duplicates allowed.
using ItemList = QStringList;

// Orders keys by their UTF-16 code units taken as unsigned numbers. A key
// ends at its first U+0000, so keys that differ only after it are equal.
int compareMealKeys(QStringView a, QStringView b);

// One meal's records: date key to item list, one entry per key, always held
// in ascending key order. Entries live in a sorted array, which keeps a
// century of days compact and makes lookups a binary search.
class MealTable
{
public:
    struct Entry
    {
        QString key;
        ItemList items;
        bool operator==(const Entry &) const = default;
    };
    using const_iterator = std::vector<Entry>::const_iterator;

    MealTable() = default;
    // Builds the table that AddMealList would give for these entries in this
    // order: the first entry of each key wins, later equal keys are dropped.
    static MealTable fromEntriesInReadOrder(std::vector<Entry> entries);

    // Get-or-create: inserts an empty list when the key has none. The
    // reference stays valid until the table next gains or loses an entry.
    ItemList &GetMealList(const QString &key);
    // Never creates: nullptr when the key has no entry.
    const ItemList *FindMealList(QStringView key) const;
    // Removes the key's entry if any, then inserts a copy of the list, also
    // when it is empty.
    void ReplaceMealList(const QString &key, const ItemList &items);
    // Inserts only when the key has no entry; returns whether it did.
    bool AddMealList(const QString &key, const ItemList &items);
    // Removes the key's entry if any; returns whether there was one.
    bool RemoveMealList(QStringView key);
    void RemoveAllMealLists();

    qsizetype GetCount() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    const Entry &at(qsizetype index) const { return m_entries[size_t(index)]; }
    // Position of the key's entry, or -1 when it has none.
    qsizetype indexOf(QStringView key) const;

    bool operator==(const MealTable &) const = default;

private:
    std::vector<Entry>::iterator lowerBound(QStringView key);
    std::vector<Entry>::const_iterator lowerBound(QStringView key) const;

    std::vector<Entry> m_entries;
};

// One day's three lists.
using DayLists = PerMeal<ItemList>;
// One day as the tables hold it: each meal's list, or nullopt where that
// meal's table has no entry for the day. An empty list and no entry differ:
// the empty list is saved.
using DayEntries = PerMeal<std::optional<ItemList>>;

// The entries that replace a day by these three lists.
DayEntries entriesOf(const DayLists &lists);

// The day's entries with other's lists appended, meal by meal. A meal that
// other holds no item for keeps its entry (or its lack of one) as it is.
DayEntries appendedDay(const DayEntries &day, const DayEntries &other);
// Whether any meal of the day holds at least one item.
bool hasItems(const DayEntries &day);

// The three tables of one meal log, always taken breakfast, lunch, dinner.
struct MealLog
{
    MealTable m_breakfast;
    MealTable m_lunch;
    MealTable m_dinner;

    MealTable &table(Meal meal);
    const MealTable &table(Meal meal) const;

    DayEntries day(QStringView key) const;
    // Gives each meal's table exactly the entry of day for key: a list
    // replaces the entry, nullopt removes it.
    void setDay(const QString &key, const DayEntries &day);

    void clear();
    bool operator==(const MealLog &) const = default;
};
