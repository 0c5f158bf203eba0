#include "mealtable.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace {

constexpr qsizetype kPlainKeyLength = 8;

// The number of a plain "YYYYMMDD" key (eight ASCII digits), else -1. Such
// keys all have the same length, so their numbers sort as their texts do.
int64_t plainKeyValue(QStringView key)
{
    if (key.size() != kPlainKeyLength)
        return -1;
    // Four code units at a time: each digit becomes 0..9 in its unit.
    uint64_t halves[2];
    std::memcpy(halves, key.utf16(), sizeof halves);
    constexpr uint64_t zeros = 0x0030003000300030ull;
    const uint64_t high = halves[0] ^ zeros;
    const uint64_t low = halves[1] ^ zeros;
    // Any unit outside '0'..'?' leaves a bit above the lowest four ...
    if (((high | low) & 0xFFF0FFF0FFF0FFF0ull) != 0)
        return -1;
    // ... and ':'..'?' (10..15) carry into the fifth when six is added.
    constexpr uint64_t sixes = 0x0006000600060006ull;
    if ((((high + sixes) | (low + sixes)) & 0x0010001000100010ull) != 0)
        return -1;
    // Units d0 d1 d2 d3, first in the lowest bits: 10 * d0 + d1 and
    // 10 * d2 + d3 land in the first and third unit.
    const auto fourDigits = [](uint64_t units) {
        const uint64_t pairs = (units * 10 + (units >> 16)) & 0x0000FFFF0000FFFFull;
        return int64_t((pairs & 0xFFFF) * 100 + (pairs >> 32));
    };
    return fourDigits(high) * 10000 + fourDigits(low);
}

void plainKeyDigits(uint32_t value, char16_t *out)
{
    // In halves and pairs, so that the divisions do not wait on each other
    // one digit at a time.
    const uint32_t high = value / 10000;
    const uint32_t low = value % 10000;
    const uint32_t pairs[4] = {high / 100, high % 100, low / 100, low % 100};
    for (int pair = 0; pair < 4; ++pair) {
        out[pair * 2] = char16_t(u'0' + pairs[pair] / 10);
        out[pair * 2 + 1] = char16_t(u'0' + pairs[pair] % 10);
    }
}

// The part of a key that takes part in comparisons: up to its first U+0000.
QStringView comparedPart(QStringView key)
{
    const qsizetype nul = key.indexOf(QChar(u'\0'));
    return nul < 0 ? key : key.first(nul);
}

QString textOf(QStringView name, QStringView)
{
    return name.toString();
}

QString textOf(QStringView, const QString &text)
{
    return text;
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
    for (qsizetype i = 0;; ++i) {
        const char16_t ca = i < na ? pa[i] : u'\0';
        const char16_t cb = i < nb ? pb[i] : u'\0';
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == u'\0')
            return 0;
    }
}

// --- NamePool -----------------------------------------------------------------

uint32_t NamePool::add(QString name, uint32_t hash)
{
    // At most a quarter full: a name read is then almost always found in
    // its first slot.
    if ((m_names.size() + 1) * 4 > m_slots.size()) {
        std::vector<uint64_t> held = std::exchange(m_slots, {});
        m_slots.assign(std::max<size_t>(64, held.size() * 2), 0);
        for (const uint64_t slot : held) {
            if (slot != 0)
                place(slot);
        }
    }
    const auto id = uint32_t(m_names.size());
    m_names.push_back(std::move(name));
    place(uint64_t(hash) << 32 | (id + 1));
    return id;
}

void NamePool::place(uint64_t held)
{
    const size_t mask = m_slots.size() - 1;
    size_t slot = (held >> 32) & mask;
    while (m_slots[slot] != 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = held;
}

// --- MealTable::Items -----------------------------------------------------------

ItemList MealTable::Items::toList() const
{
    ItemList list;
    list.reserve(m_count);
    for (const QString &name : *this)
        list.append(name);
    return list;
}

bool operator==(const MealTable::Items &a, const ItemList &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const MealTable::Items &a, const MealTable::Items &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// --- MealTable --------------------------------------------------------------------

template <typename Text>
uint32_t MealTable::encodeKey(QStringView key, const Text &text)
{
    if (const int64_t plain = plainKeyValue(key); plain >= 0)
        return uint32_t(plain);
    if (!m_freeOtherKeys.empty()) {
        const uint32_t index = m_freeOtherKeys.back();
        m_freeOtherKeys.pop_back();
        m_otherKeys[index] = textOf(key, text);
        return kOtherKey | index;
    }
    m_otherKeys.push_back(textOf(key, text));
    return kOtherKey | uint32_t(m_otherKeys.size() - 1);
}

void MealTable::releaseKey(uint32_t code)
{
    if (!(code & kOtherKey))
        return;
    const uint32_t index = code & ~kOtherKey;
    m_otherKeys[index] = QString();
    m_freeOtherKeys.push_back(index);
}

MealTable::Key MealTable::keyOf(uint32_t code) const
{
    Key key;
    if (code & kOtherKey)
        key.m_text = &m_otherKeys[code & ~kOtherKey];
    else
        plainKeyDigits(code, key.m_digits);
    return key;
}

int MealTable::compareKey(uint32_t code, QStringView key, int64_t plain) const
{
    if (!(code & kOtherKey) && plain >= 0)
        return code < plain ? -1 : (code > plain ? 1 : 0);
    const Key held = keyOf(code);
    return compareMealKeys(held.view(), key);
}

bool MealTable::keyLess(uint32_t a, uint32_t b) const
{
    if (!((a | b) & kOtherKey))
        return a < b;
    const Key ka = keyOf(a);
    const Key kb = keyOf(b);
    return compareMealKeys(ka.view(), kb.view()) < 0;
}

qsizetype MealTable::lowerIndex(QStringView key) const
{
    const int64_t plain = plainKeyValue(key);
    const auto it = std::partition_point(m_entries.begin(), m_entries.end(), [&](const Slot &slot) {
        return compareKey(slot.key, key, plain) < 0;
    });
    return it - m_entries.begin();
}

std::pair<qsizetype, bool> MealTable::locate(QStringView key) const
{
    const qsizetype index = lowerIndex(key);
    const bool found = index < GetCount()
                       && compareKey(m_entries[size_t(index)].key, key, plainKeyValue(key)) == 0;
    return {index, found};
}

MealTable::EntryRef MealTable::entry(qsizetype index) const
{
    const Slot &slot = m_entries[size_t(index)];
    return {keyOf(slot.key), itemsOf(slot)};
}

qsizetype MealTable::indexOf(QStringView key) const
{
    const auto [index, found] = locate(key);
    return found ? index : -1;
}

void MealTable::insertAt(qsizetype index, const QString &key, const ItemList &items)
{
    const uint32_t code = encodeKey(QStringView(key), key);
    auto it = m_entries.insert(m_entries.begin() + index,
                               Slot{code, uint32_t(m_items.size()), 0});
    setItems(*it, items);
}

void MealTable::setItems(Slot &slot, const ItemList &items)
{
    const auto count = uint32_t(items.size());
    if (count > slot.count) {
        // Does not fit where the old items were: the new ones go at the end.
        m_unusedItems += slot.count;
        slot.first = uint32_t(m_items.size());
        for (const QString &name : items)
            m_items.push_back(m_names.intern(name));
    } else {
        m_unusedItems += slot.count - count;
        for (uint32_t i = 0; i < count; ++i)
            m_items[slot.first + i] = m_names.intern(items[i]);
    }
    slot.count = count;
    if (m_unusedItems > 4096 && m_unusedItems * 2 > m_items.size())
        compactItems();
}

void MealTable::compactItems()
{
    std::vector<uint32_t> items;
    items.reserve(m_items.size() - m_unusedItems);
    for (Slot &slot : m_entries) {
        const auto first = uint32_t(items.size());
        items.insert(items.end(), m_items.begin() + slot.first,
                     m_items.begin() + slot.first + slot.count);
        slot.first = first;
    }
    m_items = std::move(items);
    m_unusedItems = 0;
}

MealTable MealTable::fromEntriesInReadOrder(std::vector<Entry> entries)
{
    qsizetype items = 0;
    for (const Entry &entry : entries)
        items += entry.items.size();
    Loader loader(qsizetype(entries.size()), items);
    for (const Entry &entry : entries) {
        if (!loader.beginEntry(entry.key))
            continue;
        for (const QString &name : entry.items)
            loader.addItem(name);
    }
    return loader.finish();
}

MealTable::Items MealTable::GetMealList(const QString &key)
{
    const auto [index, found] = locate(key);
    if (!found)
        insertAt(index, key, {});
    return itemsOf(m_entries[size_t(index)]);
}

std::optional<MealTable::Items> MealTable::FindMealList(QStringView key) const
{
    const auto [index, found] = locate(key);
    if (!found)
        return std::nullopt;
    return itemsOf(m_entries[size_t(index)]);
}

void MealTable::ReplaceMealList(const QString &key, const ItemList &items)
{
    const auto [index, found] = locate(key);
    if (!found) {
        insertAt(index, key, items);
        return;
    }
    // The entry takes the new key's text, which may differ after a U+0000.
    Slot &slot = m_entries[size_t(index)];
    releaseKey(slot.key);
    slot.key = encodeKey(QStringView(key), key);
    setItems(slot, items);
}

bool MealTable::AddMealList(const QString &key, const ItemList &items)
{
    const auto [index, found] = locate(key);
    if (found)
        return false;
    insertAt(index, key, items);
    return true;
}

bool MealTable::RemoveMealList(QStringView key)
{
    const auto [index, found] = locate(key);
    if (!found)
        return false;
    const Slot slot = m_entries[size_t(index)];
    m_entries.erase(m_entries.begin() + index);
    releaseKey(slot.key);
    m_unusedItems += slot.count;
    if (m_entries.empty())
        RemoveAllMealLists();
    else if (m_unusedItems > 4096 && m_unusedItems * 2 > m_items.size())
        compactItems();
    return true;
}

void MealTable::RemoveAllMealLists()
{
    *this = MealTable();
}

bool MealTable::operator==(const MealTable &other) const
{
    if (GetCount() != other.GetCount())
        return false;
    for (qsizetype i = 0; i < GetCount(); ++i) {
        const EntryRef a = entry(i);
        const EntryRef b = other.entry(i);
        if (a.key.view() != b.key.view() || !(a.items == b.items))
            return false;
    }
    return true;
}

// --- MealTable::Loader ---------------------------------------------------------

MealTable::Loader::Loader(qsizetype expectedEntries, qsizetype expectedItems)
{
    m_table.m_entries.reserve(size_t(expectedEntries));
    m_table.m_items.reserve(size_t(expectedItems));
}

template <typename Text>
bool MealTable::Loader::begin(QStringView key, const Text &text)
{
    std::vector<Slot> &entries = m_table.m_entries;
    const int64_t plain = plainKeyValue(key);
    // The usual case: a date after the last one kept.
    if (plain >= 0 && m_ascending
        && (entries.empty()
            || (!(entries.back().key & kOtherKey) && entries.back().key < plain))) {
        entries.push_back(Slot{uint32_t(plain), uint32_t(m_table.m_items.size()), 0});
        return true;
    }
    if (!entries.empty()) {
        const int order = m_table.compareKey(entries.back().key, key, plain);
        // A key repeated many times in a row is dropped without hashing.
        if (order == 0)
            return false;
        if (order > 0 && m_ascending) {
            // Files are written in key order; the first key out of order
            // starts a record of every key kept.
            m_ascending = false;
            for (const Slot &slot : entries) {
                const Key held = m_table.keyOf(slot.key);
                seenBefore(held.view());
            }
        }
    }
    if (!m_ascending && seenBefore(key))
        return false;
    entries.push_back(Slot{m_table.encodeKey(key, text), uint32_t(m_table.m_items.size()), 0});
    return true;
}

bool MealTable::Loader::seenBefore(QStringView key)
{
    const QStringView compared = comparedPart(key);
    if (const int64_t plain = plainKeyValue(compared); plain >= 0)
        return !m_plainSeen.insert(uint32_t(plain)).second;
    return !m_otherSeen.insert(compared.toString()).second;
}

bool MealTable::Loader::beginEntry(QStringView key)
{
    return begin(key, key);
}

bool MealTable::Loader::beginEntry(const QString &key)
{
    return begin(QStringView(key), key);
}

MealTable MealTable::Loader::finish()
{
    std::vector<Slot> &entries = m_table.m_entries;
    if (!m_ascending) {
        // Stable, so that equal keys could never swap; there are none left.
        std::stable_sort(entries.begin(), entries.end(), [this](const Slot &a, const Slot &b) {
            return m_table.keyLess(a.key, b.key);
        });
    }
    // Room left over from the expected counts is given back only when most
    // of it went unused: giving it back copies the array into new pages,
    // which costs a large log more than the room is worth.
    const auto trim = [](auto &array) {
        if (array.capacity() / 2 > array.size())
            array.shrink_to_fit();
    };
    trim(entries);
    trim(m_table.m_items);
    m_plainSeen = {};
    m_otherSeen = {};
    return std::move(m_table);
}

// --- Days and logs ----------------------------------------------------------------

DayEntries entriesOf(const DayLists &lists)
{
    DayEntries entries;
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
    return const_cast<MealLog *>(this)->table(meal);
}

DayEntries MealLog::day(QStringView key) const
{
    DayEntries entries;
    for (const Meal meal : kMeals) {
        if (const std::optional<MealTable::Items> items = table(meal).FindMealList(key))
            entries[meal] = items->toList();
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
