#include "recordfile.h"

#include "archive.h"

#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace {

// The fewest bytes an entry can take in a file: an empty key (a length
// byte) and an item count. No array is sized beyond what the rest of the
// file can hold.
constexpr qint64 kMinEntryBytes = 1 + 4;
// An item takes at least a text's tag and length.
constexpr qint64 kMinItemBytes = 4;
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
    explicit LogReader(QIODevice &device) : m_archive(device) {}

    MealTable readTable()
    {
        const int32_t entryCount = m_archive.readInt32();
        qsizetype reserve = std::max<int32_t>(entryCount, 0);
        const qint64 remaining = m_archive.knownRemaining();
        reserve = std::min<qint64>(reserve, remaining >= 0 ? remaining / kMinEntryBytes
                                                           : kUnsizedEntryReserve);
        const qint64 itemRoom = remaining >= 0 ? remaining / kMinItemBytes
                                               : kUnsizedEntryReserve * kUsualItemsPerEntry;
        MealTable::Loader loader(reserve, std::min<qint64>(reserve * kUsualItemsPerEntry, itemRoom));
        const auto keepItem = [&](const auto &name) { loader.addItem(name); };
        for (int32_t i = 0; i < entryCount; ++i) {
            // The first entry of a key wins; a repeated one is dropped as it
            // is read, items and all, so memory follows the entries kept.
            bool kept = false;
            const auto beginEntry = [&](const auto &key) { kept = loader.beginEntry(key); };
            readTexts(1, beginEntry, [&] { readLongText(beginEntry); });
            const int32_t itemCount = m_archive.readInt32();
            if (kept)
                readTexts(itemCount, keepItem, [&] { readLongText(keepItem); });
            else
                readTexts(itemCount, ignore, [this] { skipLongText(); });
        }
        return loader.finish();
    }

    // Reads past a table as readTable would, keeping nothing.
    void skipTable()
    {
        const int32_t entryCount = m_archive.readInt32();
        for (int32_t i = 0; i < entryCount; ++i) {
            readTexts(1, ignore, [this] { skipLongText(); });
            readTexts(m_archive.readInt32(), ignore, [this] { skipLongText(); });
        }
    }

    qint64 consumed() const { return m_archive.consumed(); }

private:
    static void ignore(QStringView) {}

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
    ShortArchiveText m_text;
};

// A file's bytes from an offset on, read with pread: readers at different
// offsets share one descriptor without moving each other's position.
class FileTail : public QIODevice
{
public:
    FileTail(int fd, qint64 from, qint64 fileSize)
        : m_fd(fd), m_from(from), m_size(std::max<qint64>(fileSize - from, 0))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    // The system's error of a failed read, 0 if none failed.
    int systemError() const { return m_systemError; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 wanted = std::min(maxSize, m_size - pos());
        if (wanted <= 0)
            return 0;
        for (;;) {
            const ssize_t got = ::pread(m_fd, data, size_t(wanted), off_t(m_from + pos()));
            if (got >= 0)
                return got;
            if (errno != EINTR) {
                m_systemError = errno;
                return -1;
            }
        }
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    int m_fd;
    qint64 m_from;
    qint64 m_size;
    int m_systemError = 0;
};

RecordError withSystemCause(RecordError error, const FileTail &tail)
{
    return error == RecordError::FileGeneric && tail.systemError() != 0
               ? recordErrorFromSystem(tail.systemError())
               : error;
}

// One table read from where it was found to start.
struct PlacedTable
{
    qint64 from = -1;  // -1: its start was not found
    qint64 end = -1;
    MealTable table;
    RecordError error = RecordError::None;
};

PlacedTable readTableAt(int fd, qint64 from, qint64 fileSize)
{
    PlacedTable placed;
    placed.from = from;
    if (from < 0)
        return placed;
    FileTail tail(fd, from, fileSize);
    LogReader reader(tail);
    try {
        placed.table = reader.readTable();
        placed.end = from + reader.consumed();
    } catch (const ArchiveFailure &failure) {
        placed.error = withSystemCause(failure.error, tail);
    }
    return placed;
}

// Where the table at from ends, or -1 where it cannot be read past.
qint64 tableEnd(int fd, qint64 from, qint64 fileSize) noexcept
{
    if (from < 0)
        return -1;
    try {
        FileTail tail(fd, from, fileSize);
        LogReader reader(tail);
        reader.skipTable();
        return from + reader.consumed();
    } catch (...) {
        return -1;
    }
}

// A new thread often began on its creator's CPU and shared it for several
// milliseconds before the system moved it, which cost about a third of the
// read. The helper is kept off the caller's CPU where there is another to
// use; it lives only as long as the read.
void keepOffCallersCpu(std::jthread &helper)
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    const int here = sched_getcpu();
    if (here < 0 || here >= CPU_SETSIZE || !CPU_ISSET(here, &allowed) || CPU_COUNT(&allowed) < 2)
        return;
    CPU_CLR(here, &allowed);
    pthread_setaffinity_np(helper.native_handle(), sizeof allowed, &allowed);
}

RecordStatus readWholeFile(int fd, qint64 fileSize, MealLog &log)
{
    FileTail whole(fd, 0, fileSize);
    RecordStatus status = readRecords(whole, log);
    status.error = withSystemCause(status.error, whole);
    return status;
}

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

RecordStatus readRecords(QIODevice &device, MealLog &log)
{
    try {
        LogReader reader(device);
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

RecordStatus readRecordsAtOnce(int fd, qint64 fileSize, MealLog &log)
{
    try {
        // Each later table is found by reading past the one before it
        // without keeping anything, which is quick beside reading it. One
        // more thread finds both and reads lunch while this one reads
        // breakfast, then dinner.
        std::promise<qint64> dinnerFound;
        std::future<qint64> dinnerStart = dinnerFound.get_future();
        std::packaged_task<PlacedTable()> readLunch([&] {
            const qint64 from = tableEnd(fd, 0, fileSize);
            dinnerFound.set_value(tableEnd(fd, from, fileSize));
            return readTableAt(fd, from, fileSize);
        });
        std::future<PlacedTable> lunch = readLunch.get_future();
        std::jthread helper(std::move(readLunch));
        keepOffCallersCpu(helper);
        PerMeal<PlacedTable> tables;
        tables[Meal::Breakfast] = readTableAt(fd, 0, fileSize);
        // Where breakfast fails, so does the whole read.
        if (tables[Meal::Breakfast].error == RecordError::None)
            tables[Meal::Dinner] = readTableAt(fd, dinnerStart.get(), fileSize);
        tables[Meal::Lunch] = lunch.get();

        // The first failure in the file is the read's, as when reading it
        // straight through. Each table must have been read from where the
        // one before it really ended; if not (the file changed meanwhile),
        // it is read again straight through.
        for (std::size_t i = 0; i < tables.values.size(); ++i) {
            if (tables.values[i].error != RecordError::None) {
                log.clear();
                return {tables.values[i].error, {}};
            }
            if (i + 1 < tables.values.size() && tables.values[i + 1].from != tables.values[i].end)
                return readWholeFile(fd, fileSize, log);
        }
        MealLog read;
        for (const Meal meal : kMeals)
            read.table(meal) = std::move(tables[meal].table);
        log = std::move(read);
        return {};
    } catch (const std::exception &) {
        // No thread to spare, or no memory for three tables at once.
        return readWholeFile(fd, fileSize, log);
    }
}
