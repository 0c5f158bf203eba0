#include "recordfile.h"

#include "archive.h"

#include <QIODevice>

#include <array>
#include <unordered_set>

namespace {

constexpr qsizetype kMaxItemReserve = 64;
// Item names repeat across a log, so short ones are read into shared texts.
constexpr qsizetype kMaxInternedLength = 64;
constexpr size_t kMaxInternedNames = 4096;

struct ViewHash
{
    using is_transparent = void;
    size_t operator()(QStringView text) const { return qHash(text); }
};
struct ViewEqual
{
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const { return a == b; }
};

class LogReader
{
public:
    explicit LogReader(QIODevice &device) : m_archive(device) {}

    MealTable readTable(const std::array<const MealTable *, 2> &earlierTables)
    {
        std::vector<MealTable::Entry> entries;
        const int32_t entryCount = m_archive.readInt32();
        std::array<qsizetype, 2> sharedKeyHints{0, 0};
        for (int32_t i = 0; i < entryCount; ++i) {
            MealTable::Entry entry;
            entry.key = shareKey(ReadArchiveString(m_archive), earlierTables, sharedKeyHints);
            const int32_t itemCount = m_archive.readInt32();
            if (itemCount > 0) {
                // Never reserve for the claimed count: a hostile file could
                // claim billions of items and hold none.
                entry.items.reserve(std::min<qsizetype>(itemCount, kMaxItemReserve));
                for (int32_t j = 0; j < itemCount; ++j)
                    entry.items.append(internName(ReadArchiveString(m_archive)));
            }
            entries.push_back(std::move(entry));
        }
        return MealTable::fromEntriesInReadOrder(std::move(entries));
    }

private:
    // The same date usually stands in all three tables; a key already held
    // by an earlier table shares its text instead of holding a copy.
    QString shareKey(QString key, const std::array<const MealTable *, 2> &earlierTables,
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
                return table->at(hint++).key;
            hint = 0;
        }
        return key;
    }

    QString internName(QString name)
    {
        if (name.size() > kMaxInternedLength)
            return name;
        if (const auto it = m_names.find(QStringView(name)); it != m_names.end())
            return *it;
        if (m_names.size() < kMaxInternedNames)
            m_names.insert(name);
        return name;
    }

    ArchiveReader m_archive;
    std::unordered_set<QString, ViewHash, ViewEqual> m_names;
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
        writeTable(ar, log.m_breakfast);
        writeTable(ar, log.m_lunch);
        writeTable(ar, log.m_dinner);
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
        read.m_breakfast = reader.readTable({nullptr, nullptr});
        read.m_lunch = reader.readTable({&read.m_breakfast, nullptr});
        read.m_dinner = reader.readTable({&read.m_breakfast, &read.m_lunch});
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
