#include "recordfile.h"

#include "archive.h"

#include <QIODevice>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The fewest bytes an entry can take in a file: an empty key (a length
// byte) and an item count. No array is sized beyond what the rest of the
// file can hold.
constexpr qint64 kMinEntryBytes = 1 + 4;
// An item written by this program takes at least a text's tag and length.
constexpr qint64 kMinItemBytes = 4;
// Any text takes at least its length byte (an empty 8-bit text).
constexpr qint64 kMinTextBytes = 1;
// Room for this many items per entry is made up front: a day's meal
// rarely has more, and growing the array as items arrive would copy it
// again and again.
constexpr qsizetype kUsualItemsPerEntry = 4;
// Where the input cannot tell its size, the first allocation stays small
// and the array grows with the entries that really arrive.
constexpr qsizetype kUnsizedEntryReserve = 4096;

class LogReader
{
public:
    LogReader(QIODevice &device, const KeepEntry &keep) : m_archive(device), m_keep(keep) {}

    // A count the rest of the input cannot hold ends the read at once, and
    // no array gets room for more entries than the rest can hold.
    MealTable readTable()
    {
        const int32_t entryCount = m_archive.readInt32();
        m_archive.requireRoom(qint64(entryCount) * kMinEntryBytes);
        // A read that keeps some entries grows its arrays with them: room
        // for the whole table would cost the page faults it saves.
        qsizetype reserve = m_keep ? 0 : std::max<int32_t>(entryCount, 0);
        const qint64 remaining = m_archive.knownRemaining();
        reserve = std::min<qint64>(reserve, remaining >= 0 ? remaining / kMinEntryBytes
                                                           : kUnsizedEntryReserve);
        const qint64 itemRoom = m_keep ? 0
                                : remaining >= 0 ? remaining / kMinItemBytes
                                                 : kUnsizedEntryReserve * kUsualItemsPerEntry;
        MealTable::Loader loader(reserve, std::min<qint64>(reserve * kUsualItemsPerEntry, itemRoom));
        for (int32_t read = 0; read < entryCount; ++read)
            readEntry(loader);
        return loader.finish();
    }

private:
    static void ignore(QStringView) {}

    void readEntry(MealTable::Loader &loader)
    {
        // The first entry of a key wins; a repeated one is dropped as it is
        // read, items and all, so memory follows the entries kept.
        bool kept = false;
        const auto beginEntry = [&](const auto &key) {
            kept = (!m_keep || m_keep(key)) && loader.beginEntry(key);
        };
        readTexts(1, beginEntry, [&] { readLongText(beginEntry); });
        const int32_t itemCount = m_archive.readInt32();
        m_archive.requireRoom(qint64(itemCount) * kMinTextBytes);
        const auto keepItem = [&](const auto &name) { loader.addItem(name); };
        if (kept)
            readTexts(itemCount, keepItem, [&] { readLongText(keepItem); });
        else
            readTexts(itemCount, ignore, [this] { skipLongText(); });
    }

    // The usual text is short UTF-16 (FF FE FF n and n code units). Where
    // one lies wholly in [at, end), returns its end and sets text; else
    // returns nullptr. Texts of a file written in UTF-16 all start at even
    // offsets, so they lie aligned in the buffer.
    static const unsigned char *shortTextIn(const unsigned char *at, const unsigned char *end,
                                            QStringView &text)
    {
        if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
            return nullptr;
        if (end - at < 4 || (reinterpret_cast<quintptr>(at) & 1) != 0)
            return nullptr;
        uint32_t tag;
        std::memcpy(&tag, at, 4);
        if ((tag & 0xFFFFFF) != 0xFFFEFF || tag >> 24 == 0xFF)
            return nullptr;
        const qsizetype units = tag >> 24;
        if (end - at - 4 < units * 2)
            return nullptr;
        text = QStringView(reinterpret_cast<const char16_t *>(at + 4), units);
        return at + 4 + units * 2;
    }

    // Reads count texts. The short ones that lie wholly in the read buffer
    // are handed to takeView in one run; each other one is left to readLong.
    template <typename TakeView, typename ReadLong>
    void readTexts(int32_t count, TakeView takeView, ReadLong readLong)
    {
        while (count > 0) {
            const ArchiveReader::Window window = m_archive.bufferedWindow();
            const unsigned char *at = window.begin;
            QStringView text;
            for (const unsigned char *next; count > 0
                                            && (next = shortTextIn(at, window.end, text));
                 at = next, --count)
                takeView(text);
            m_archive.consumeUpTo(at);
            if (count == 0)
                break;
            readLong();
            --count;
        }
    }

    // Reads a text in any form and hands it to take: as a view where it is
    // short, else as a text of its own.
    template <typename Take>
    void readLongText(Take take)
    {
        QString longText;
        if (ReadArchiveString(m_archive, m_text, longText))
            take(m_text.view());
        else
            take(longText);
    }

    // Reads past a text in any form without decoding it.
    void skipLongText() { SkipArchiveString(m_archive); }

    ArchiveReader m_archive;
    const KeepEntry &m_keep;
    ShortArchiveText m_text;
};

// Every name of a table in its written form, so that writing an item is
// one copy.
class WrittenNames
{
public:
    explicit WrittenNames(const MealTable &table)
    {
        const qsizetype count = table.nameCount();
        m_offsets.resize(size_t(count) + 1);
        qsizetype size = 0;
        for (qsizetype id = 0; id < count; ++id) {
            m_offsets[size_t(id)] = size;
            size += archiveStringSize(table.nameAt(uint32_t(id)));
        }
        m_offsets[size_t(count)] = size;
        // Room to read a short copy's full width past the last name.
        m_bytes.resize(size_t(size + ArchiveWriter::kShortCopy));
        for (qsizetype id = 0; id < count; ++id)
            encodeArchiveString(m_bytes.data() + m_offsets[size_t(id)], table.nameAt(uint32_t(id)));
    }

    void write(ArchiveWriter &ar, uint32_t id) const
    {
        const qsizetype from = m_offsets[id];
        const qsizetype size = m_offsets[id + 1] - from;
        if (size <= ArchiveWriter::kShortCopy)
            ar.writeShort(m_bytes.data() + from, size);
        else
            ar.writeBytes(m_bytes.data() + from, size);
    }

private:
    std::vector<unsigned char> m_bytes;
    std::vector<qsizetype> m_offsets;
};

void writeTable(ArchiveWriter &ar, const MealTable &table)
{
    const WrittenNames names(table);
    ar.writeInt32(int32_t(table.GetCount()));
    for (const MealTable::EntryRef entry : table) {
        WriteArchiveString(ar, entry.key);
        ar.writeInt32(int32_t(entry.items.size()));
        const uint32_t *ids = entry.items.ids();
        for (qsizetype i = 0; i < entry.items.size(); ++i)
            names.write(ar, ids[i]);
    }
}

} // namespace

RecordStatus writeRecords(QIODevice &device, const MealLog &log)
{
    try {
        // The device gets the layout in large writes rather than a call per
        // item.
        ArchiveWriter ar(device);
        for (const Meal meal : kMeals)
            writeTable(ar, log.table(meal));
        ar.flush();
    } catch (const ArchiveFailure &failure) {
        return {failure.error, {}};
    }
    return {};
}

RecordStatus readRecords(QIODevice &device, MealLog &log, const KeepEntry &keep)
{
    try {
        LogReader reader(device, keep);
        MealLog read;
        for (const Meal meal : kMeals)
            read.table(meal) = reader.readTable();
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
