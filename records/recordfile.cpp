#include "recordfile.h"

#include "archive.h"

#include <QHashFunctions>
#include <QIODevice>

#include <array>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace {

constexpr qsizetype kMaxItemReserve = 64;
// Item names repeat across a log, so short ones are read into shared texts.
constexpr qsizetype kMaxInternedLength = 64;
constexpr size_t kMaxInternedNames = 4096;
static_assert(kMaxInternedLength == ShortArchiveText::kCapacity);

// The shared texts of the item names read so far: an open-addressing
// table with a cheap hash, since the lookup runs once per item read.
class NamePool
{
public:
    QString intern(QStringView name)
    {
        const uint32_t hash = hashOf(name);
        size_t slot = hash & kMask;
        while (m_slots[slot].used) {
            Slot &candidate = m_slots[slot];
            if (candidate.hash == hash && sameUnits(candidate.text, name))
                return candidate.text;
            slot = (slot + 1) & kMask;
        }
        QString text = name.toString();
        if (m_count < kMaxInternedNames) {
            m_slots[slot] = Slot{text, hash, true};
            ++m_count;
        }
        return text;
    }

private:
    static uint32_t hashOf(QStringView text)
    {
        // Four code units at a time, multiplied and folded.
        const char *bytes = reinterpret_cast<const char *>(text.utf16());
        qsizetype left = text.size() * 2;
        uint64_t hash = uint64_t(left) * 0x9E3779B97F4A7C15ull;
        for (; left >= 8; bytes += 8, left -= 8) {
            uint64_t chunk;
            std::memcpy(&chunk, bytes, 8);
            hash = (hash ^ chunk) * 0xFF51AFD7ED558CCDull;
            hash ^= hash >> 29;
        }
        if (left > 0) {
            uint64_t chunk = 0;
            std::memcpy(&chunk, bytes, size_t(left));
            hash = (hash ^ chunk) * 0xFF51AFD7ED558CCDull;
        }
        hash ^= hash >> 32;
        return uint32_t(hash);
    }

    static bool sameUnits(const QString &text, QStringView name)
    {
        return text.size() == name.size()
               && std::memcmp(text.utf16(), name.utf16(), size_t(name.size()) * 2) == 0;
    }

    struct Slot
    {
        QString text;
        uint32_t hash = 0;
        bool used = false;
    };
    // Twice the most names ever held, so probes stay short.
    static constexpr size_t kSlots = 2 * kMaxInternedNames;
    static constexpr size_t kMask = kSlots - 1;
    static_assert((kSlots & kMask) == 0);
    std::vector<Slot> m_slots = std::vector<Slot>(kSlots);
    size_t m_count = 0;
};

// The keys of the entries kept so far. Files are written in key order, so
// while keys ascend a comparison with the last one is enough; the first key
// out of order starts a hash of every key kept.
class KeysSeen
{
public:
    // Whether key is new (and now seen), given the entries kept so far.
    bool add(const std::vector<MealTable::Entry> &kept, const QString &key)
    {
        if (!m_hashing) {
            if (kept.empty() || compareMealKeys(kept.back().key, key) < 0)
                return true;
            m_hashing = true;
            for (const MealTable::Entry &entry : kept)
                m_keys.insert(comparedPart(entry.key));
        }
        // A key repeated many times in a row is found without hashing.
        if (m_hasLast && compareMealKeys(m_last, key) == 0)
            return false;
        const auto [it, added] = m_keys.insert(comparedPart(key));
        m_last = *it;
        m_hasLast = true;
        return added;
    }

private:
    // Keys compare up to their first U+0000.
    static QStringView comparedPart(const QString &key)
    {
        const qsizetype nul = key.indexOf(QChar(u'\0'));
        return nul < 0 ? QStringView(key) : QStringView(key).first(nul);
    }

    struct Hash
    {
        size_t operator()(QStringView key) const noexcept { return qHash(key); }
    };
    bool m_hashing = false;
    QStringView m_last;
    bool m_hasLast = false;
    // Views into the keys of the entries kept, which outlive this set; their
    // texts stay where they are when the entries move.
    std::unordered_set<QStringView, Hash> m_keys;
};

class LogReader
{
public:
    explicit LogReader(QIODevice &device) : m_archive(device) {}

    MealTable readTable(const std::array<const MealTable *, 2> &earlierTables)
    {
        std::vector<MealTable::Entry> entries;
        KeysSeen seen;
        const int32_t entryCount = m_archive.readInt32();
        std::array<qsizetype, 2> sharedKeyHints{0, 0};
        for (int32_t i = 0; i < entryCount; ++i) {
            MealTable::Entry entry;
            entry.key = readKey(earlierTables, sharedKeyHints);
            // The first entry of a key wins; a repeated one is dropped as it
            // is read, items and all, so memory follows the entries kept.
            const bool kept = seen.add(entries, entry.key);
            const int32_t itemCount = m_archive.readInt32();
            if (itemCount > 0 && kept) {
                // Never reserve for the claimed count: a hostile file could
                // claim billions of items and hold none.
                entry.items.reserve(std::min<qsizetype>(itemCount, kMaxItemReserve));
                for (int32_t j = 0; j < itemCount; ++j)
                    entry.items.append(readName());
            } else {
                for (int32_t j = 0; j < itemCount; ++j)
                    skipName();
            }
            if (kept)
                entries.push_back(std::move(entry));
        }
        return MealTable::fromEntriesInReadOrder(std::move(entries));
    }

private:
    // The same date usually stands in all three tables; a key already held
    // by an earlier table shares its text instead of holding a copy. Short
    // keys are compared where they were read, without a text of their own.
    QString readKey(const std::array<const MealTable *, 2> &earlierTables,
                    std::array<qsizetype, 2> &hints)
    {
        QString longKey;
        if (!ReadArchiveString(m_archive, m_text, longKey))
            return shareKey(longKey, earlierTables, hints);
        const QStringView key = m_text.view();
        const QString *shared = findSharedKey(key, earlierTables, hints);
        return shared ? *shared : key.toString();
    }

    QString shareKey(const QString &key, const std::array<const MealTable *, 2> &earlierTables,
                     std::array<qsizetype, 2> &hints)
    {
        const QString *shared = findSharedKey(key, earlierTables, hints);
        return shared ? *shared : key;
    }

    const QString *findSharedKey(QStringView key,
                                 const std::array<const MealTable *, 2> &earlierTables,
                                 std::array<qsizetype, 2> &hints)
    {
        for (size_t t = 0; t < earlierTables.size(); ++t) {
            const MealTable *table = earlierTables[t];
            if (!table)
                continue;
            // Files are written in key order, so the next key usually sits
            // right after the last one matched.
            qsizetype &hint = hints[t];
            if (hint >= table->GetCount() || table->at(hint).key != key)
                hint = table->indexOf(key);
            if (hint >= 0 && table->at(hint).key == key)
                return &table->at(hint++).key;
            hint = 0;
        }
        return nullptr;
    }

    // Item names repeat across a log: a short name already seen is shared
    // without a text of its own ever being made.
    QString readName()
    {
        QString longName;
        if (!ReadArchiveString(m_archive, m_text, longName))
            return longName;   // longer than kMaxInternedLength: not shared
        return m_names.intern(m_text.view());
    }

    void skipName()
    {
        QString longName;
        ReadArchiveString(m_archive, m_text, longName);
    }

    ArchiveReader m_archive;
    ShortArchiveText m_text;
    NamePool m_names;
};

void writeTable(ArchiveWriter &ar, const MealTable &table)
{
    ar.writeInt32(int32_t(table.GetCount()));
    for (const MealTable::Entry &entry : table) {
        WriteArchiveString(ar, entry.key);
        ar.writeInt32(int32_t(entry.items.size()));
        for (const QString &item : entry.items)
            WriteArchiveString(ar, item);
    }
}

} // namespace

RecordStatus writeRecords(QIODevice &device, const MealLog &log)
{
    try {
        ArchiveWriter ar(device);
        for (const Meal meal : kMeals)
            writeTable(ar, log.table(meal));
        ar.flush();
    } catch (const ArchiveFailure &failure) {
        return {failure.error, {}};
    }
    return {};
}

RecordStatus readRecords(QIODevice &device, MealLog &log)
{
    try {
        LogReader reader(device);
        MealLog read;
        // Each table shares the keys of the tables read before it.
        std::array<const MealTable *, 2> earlier{nullptr, nullptr};
        size_t tablesRead = 0;
        for (const Meal meal : kMeals) {
            read.table(meal) = reader.readTable(earlier);
            if (tablesRead < earlier.size())
                earlier[tablesRead++] = &read.table(meal);
        }
        log = std::move(read);
    } catch (const ArchiveFailure &failure) {
        log.clear();
        return {failure.error, {}};
    } catch (const std::bad_alloc &) {
        log.clear();
        return {RecordError::BadFormat, {}};
    }
    return {};
}
