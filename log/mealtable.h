#pragma once

#include "meal.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <unordered_set>
#include <vector>

// The item names of one meal, in the order of entry; duplicates allowed.
using ItemList = QStringList;

// Orders keys by their UTF-16 code units taken as unsigned numbers. A key
// ends at its first U+0000, so keys that differ only after it are equal.
int compareMealKeys(QStringView a, QStringView b);

// The distinct item names of one table, each held once; an item is the
// number of its name here.
class NamePool
{
public:
    uint32_t intern(QStringView name)
    {
        const uint32_t hash = hashOf(name);
        const uint32_t id = find(name, hash);
        return id != kAbsent ? id : add(name.toString(), hash);
    }
    // Shares name's text when it is new.
    uint32_t intern(const QString &name)
    {
        const uint32_t hash = hashOf(name);
        const uint32_t id = find(name, hash);
        return id != kAbsent ? id : add(name, hash);
    }
    const QString *names() const { return m_names.data(); }
    qsizetype size() const { return qsizetype(m_names.size()); }

private:
    static constexpr uint32_t kAbsent = UINT32_MAX;

    static uint64_t load8(const char *bytes)
    {
        uint64_t value;
        std::memcpy(&value, bytes, 8);
        return value;
    }
    static uint32_t hashOf(QStringView name)
    {
        // Names are short: from 8 to 32 bytes four eight-byte loads (which
        // may overlap) cover the whole text without a branch on its length;
        // longer ones fold in the rest eight bytes at a time.
        const char *bytes = reinterpret_cast<const char *>(name.utf16());
        const size_t size = size_t(name.size()) * 2;
        uint64_t head = size;
        uint64_t tail = 0;
        if (size >= 8) {
            const size_t inner = size > 16 ? 8 : 0;
            head ^= load8(bytes) + load8(bytes + inner) * 0xC4CEB9FE1A85EC53ull;
            tail = load8(bytes + size - 8) + load8(bytes + size - 8 - inner) * 0xC4CEB9FE1A85EC53ull;
            for (size_t at = 16; at + 16 < size; at += 8)
                head = ((head ^ load8(bytes + at)) * 0xFF51AFD7ED558CCDull) ^ (head >> 29);
        } else if (size > 0) {
            std::memcpy(&tail, bytes, size);
        }
        uint64_t hash = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xFF51AFD7ED558CCDull);
        hash ^= hash >> 32;
        return uint32_t(hash * 0xFF51AFD7ED558CCDull >> 32);
    }
    static bool sameUnits(const QString &text, QStringView name)
    {
        if (text.size() != name.size())
            return false;
        const char *a = reinterpret_cast<const char *>(text.constData());
        const char *b = reinterpret_cast<const char *>(name.data());
        const size_t size = size_t(name.size()) * 2;
        // Short names without a call: the first and last eight bytes, and
        // up to 32 bytes the second and last but one too (all may overlap).
        if (size >= 8 && size <= 32) {
            const size_t inner = size > 16 ? 8 : 0;
            return ((load8(a) ^ load8(b)) | (load8(a + size - 8) ^ load8(b + size - 8))
                    | (load8(a + inner) ^ load8(b + inner))
                    | (load8(a + size - 8 - inner) ^ load8(b + size - 8 - inner)))
                   == 0;
        }
        // An empty name may have no storage to compare.
        return size == 0 || std::memcmp(a, b, size) == 0;
    }
    uint32_t find(QStringView name, uint32_t hash) const
    {
        if (m_slots.empty())
            return kAbsent;
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const uint64_t held = m_slots[slot];
            if (held == 0)
                return kAbsent;
            if (uint32_t(held >> 32) == hash && sameUnits(m_names[uint32_t(held) - 1], name))
                return uint32_t(held) - 1;
        }
    }
    uint32_t add(QString name, uint32_t hash);
    void place(uint64_t held);

    std::vector<QString> m_names;
    // Open addressing: a name's hash in the high half, its number plus one
    // in the low half; 0 for a free slot.
    std::vector<uint64_t> m_slots;
};

// One meal's records: date key to item list, one entry per key, always held
// in ascending key order.
//
// A century of days is held without a heap block per entry: each entry is
// its key and a run of item numbers in one array shared by the table, the
// names are held once in the table's pool, and a plain "YYYYMMDD" key is
// held as its number (other keys keep their text in a side list).
class MealTable
{
public:
    // One entry as a value of its own, for building tables and comparing.
    struct Entry
    {
        QString key;
        ItemList items;
        bool operator==(const Entry &) const = default;
    };

    // The items of one entry, as held by the table; valid until the table
    // next changes.
    class Items
    {
    public:
        class const_iterator
        {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = QString;
            using difference_type = std::ptrdiff_t;
            using pointer = const QString *;
            using reference = const QString &;

            const_iterator() = default;
            const_iterator(const uint32_t *id, const QString *names) : m_id(id), m_names(names) {}
            const QString &operator*() const { return m_names[*m_id]; }
            const QString *operator->() const { return &m_names[*m_id]; }
            const_iterator &operator++()
            {
                ++m_id;
                return *this;
            }
            const_iterator operator++(int)
            {
                const_iterator before = *this;
                ++m_id;
                return before;
            }
            bool operator==(const const_iterator &other) const { return m_id == other.m_id; }

        private:
            const uint32_t *m_id = nullptr;
            const QString *m_names = nullptr;
        };

        Items() = default;
        Items(const uint32_t *ids, qsizetype count, const QString *names)
            : m_ids(ids), m_count(count), m_names(names)
        {
        }

        qsizetype size() const { return m_count; }
        bool isEmpty() const { return m_count == 0; }
        const QString &operator[](qsizetype index) const { return m_names[m_ids[index]]; }
        const QString &at(qsizetype index) const { return (*this)[index]; }
        const_iterator begin() const { return {m_ids, m_names}; }
        const_iterator end() const { return {m_ids + m_count, m_names}; }
        ItemList toList() const;
        // The numbers of the items' names, as MealTable::nameAt takes them.
        const uint32_t *ids() const { return m_ids; }

        friend bool operator==(const Items &a, const ItemList &b);
        friend bool operator==(const Items &a, const Items &b);

    private:
        const uint32_t *m_ids = nullptr;
        qsizetype m_count = 0;
        const QString *m_names = nullptr;
    };

    // An entry's key as held: its text, kept in the value itself for a
    // plain date key.
    class Key
    {
    public:
        QStringView view() const
        {
            return m_text ? QStringView(*m_text) : QStringView(m_digits, kPlainLength);
        }
        operator QStringView() const { return view(); }
        QString toString() const { return view().toString(); }

    private:
        friend class MealTable;
        static constexpr qsizetype kPlainLength = 8;
        char16_t m_digits[kPlainLength] = {};
        const QString *m_text = nullptr;
    };

    // One entry as the table holds it; valid until the table next changes.
    struct EntryRef
    {
        Key key;
        Items items;
        operator Entry() const { return {key.toString(), items.toList()}; }
    };

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = EntryRef;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = EntryRef;

        const_iterator() = default;
        const_iterator(const MealTable *table, qsizetype index) : m_table(table), m_index(index) {}
        EntryRef operator*() const { return m_table->entry(m_index); }
        const_iterator &operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_index;
            return before;
        }
        bool operator==(const const_iterator &other) const { return m_index == other.m_index; }
        qsizetype index() const { return m_index; }

    private:
        const MealTable *m_table = nullptr;
        qsizetype m_index = 0;
    };

    MealTable() = default;
    // Builds the table that AddMealList would give for these entries in this
    // order: the first entry of each key wins, later equal keys are dropped.
    static MealTable fromEntriesInReadOrder(std::vector<Entry> entries);

    // Get-or-create: inserts an empty list when the key has none.
    Items GetMealList(const QString &key);
    // Never creates: nullopt when the key has no entry.
    std::optional<Items> FindMealList(QStringView key) const;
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
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, GetCount()}; }
    // The first entry whose key is not before key.
    const_iterator lowerBound(QStringView key) const { return {this, lowerIndex(key)}; }
    EntryRef entry(qsizetype index) const;
    Entry at(qsizetype index) const { return entry(index); }
    // Position of the key's entry, or -1 when it has none.
    qsizetype indexOf(QStringView key) const;
    // The distinct item names the table has held, by number.
    qsizetype nameCount() const { return m_names.size(); }
    const QString &nameAt(uint32_t id) const { return m_names.names()[id]; }

    bool operator==(const MealTable &other) const;

    // Builds a table from entries in the order a file gives them.
    class Loader;

private:
    struct Slot
    {
        uint32_t key;     // a plain key's number, or kOtherKey | its index in m_otherKeys
        uint32_t first;   // its first item in m_items
        uint32_t count;
    };
    static constexpr uint32_t kOtherKey = 0x80000000u;

    template <typename Text>
    uint32_t encodeKey(QStringView key, const Text &text);
    void releaseKey(uint32_t code);
    Key keyOf(uint32_t code) const;
    int compareKey(uint32_t code, QStringView key, int64_t plain) const;
    bool keyLess(uint32_t a, uint32_t b) const;
    qsizetype lowerIndex(QStringView key) const;
    // The position for key and whether an entry with an equal key is there.
    std::pair<qsizetype, bool> locate(QStringView key) const;
    Items itemsOf(const Slot &slot) const
    {
        return {m_items.data() + slot.first, qsizetype(slot.count), m_names.names()};
    }
    void insertAt(qsizetype index, const QString &key, const ItemList &items);
    void setItems(Slot &slot, const ItemList &items);
    void compactItems();

    std::vector<Slot> m_entries;
    std::vector<uint32_t> m_items;
    // Items no entry refers to any more, dropped when they grow many.
    size_t m_unusedItems = 0;
    std::vector<QString> m_otherKeys;
    // Places in m_otherKeys that no entry uses, taken again first.
    std::vector<uint32_t> m_freeOtherKeys;
    NamePool m_names;
};

// Builds a table from entries in the order a file gives them, with the rule
// of fromEntriesInReadOrder, holding only the entries kept.
class MealTable::Loader
{
public:
    // The expected counts only size the first allocations.
    Loader(qsizetype expectedEntries, qsizetype expectedItems);
    // Starts an entry; false when an earlier one has an equal key, and
    // then the entry's items are not to be added.
    bool beginEntry(QStringView key);
    bool beginEntry(const QString &key);
    // Adds an item to the entry begun last.
    void addItem(QStringView name) { add(m_table.m_names.intern(name)); }
    void addItem(const QString &name) { add(m_table.m_names.intern(name)); }
    MealTable finish();

private:
    template <typename Text>
    bool begin(QStringView key, const Text &text);
    bool seenBefore(QStringView key);
    void add(uint32_t id)
    {
        m_table.m_items.push_back(id);
        ++m_table.m_entries.back().count;
    }

    MealTable m_table;
    bool m_ascending = true;
    std::unordered_set<uint32_t> m_plainSeen;
    std::unordered_set<QString> m_otherSeen;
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
