#include "recordfile.h"

#include "archive.h"

#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <cstdint>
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
    explicit LogReader(QIODevice &device) : m_archive(device) {}

    MealTable readTable()
    {
        const int32_t entryCount = readEntryCount();
        MealTable::Loader loader = loaderFor(entryCount);
        readEntries(loader, entryCount);
        return loader.finish();
    }

    // A table's entry count, and a loader with room for that many entries
    // where the rest of the input can hold them. A count the rest of the
    // input cannot hold ends the read at once.
    int32_t readEntryCount()
    {
        const int32_t count = m_archive.readInt32();
        m_archive.requireRoom(qint64(count) * kMinEntryBytes);
        return count;
    }
    MealTable::Loader loaderFor(int32_t entryCount)
    {
        qsizetype reserve = std::max<int32_t>(entryCount, 0);
        const qint64 remaining = m_archive.knownRemaining();
        reserve = std::min<qint64>(reserve, remaining >= 0 ? remaining / kMinEntryBytes
                                                           : kUnsizedEntryReserve);
        const qint64 itemRoom = remaining >= 0 ? remaining / kMinItemBytes
                                               : kUnsizedEntryReserve * kUsualItemsPerEntry;
        return MealTable::Loader(reserve,
                                 std::min<qint64>(reserve * kUsualItemsPerEntry, itemRoom));
    }

    // Reads count entries into loader, or fewer where the input's offset
    // stopAt comes between two of them; returns how many it read.
    qint64 readEntries(MealTable::Loader &loader, qint64 count, qint64 stopAt = -1)
    {
        for (qint64 read = 0; read < count; ++read) {
            if (m_archive.consumed() == stopAt)
                return read;
            readEntry(loader);
        }
        return count;
    }

    // Reads entries from somewhere inside a table whose count is unknown,
    // for as long as the next one's key is UTF-16 text; returns how many it
    // read. A table's end shows as the first place where no such key
    // begins: the next table's count starts with the tag FF FE FF only
    // where it is negative or above sixteen million.
    qint64 readEntriesWhileKeysBegin(MealTable::Loader &loader)
    {
        qint64 read = 0;
        for (;; ++read) {
            const ArchiveReader::Window window = m_archive.peek(3);
            if (window.end - window.begin < 3 || !isUtf16TextTag(window.begin))
                return read;
            readEntry(loader);
        }
    }

    bool atEnd() { return m_archive.atEnd(); }

private:
    static void ignore(QStringView) {}

    void readEntry(MealTable::Loader &loader)
    {
        // The first entry of a key wins; a repeated one is dropped as it is
        // read, items and all, so memory follows the entries kept.
        bool kept = false;
        const auto beginEntry = [&](const auto &key) { kept = loader.beginEntry(key); };
        readTexts(1, beginEntry, [&] { readLongText(beginEntry); });
        const int32_t itemCount = m_archive.readInt32();
        m_archive.requireRoom(qint64(itemCount) * kMinTextBytes);
        const auto keepItem = [&](const auto &name) { loader.addItem(name); };
        if (kept)
            readTexts(itemCount, keepItem, [&] { readLongText(keepItem); });
        else
            readTexts(itemCount, ignore, [this] { skipLongText(); });
    }

    static bool isUtf16TextTag(const unsigned char *at)
    {
        return at[0] == 0xFF && at[1] == 0xFE && at[2] == 0xFF;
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

// Where a second thread may start reading: the first entry from near
// offset from on whose key is a plain date, found by its bytes (FF FE FF 08
// and eight UTF-16 digits at an even offset); -1 where none is near. It is
// a guess that reading the file from its start confirms or not: the same
// bytes could lie inside an item's name.
qint64 likelyEntryStart(int fd, qint64 from, qint64 fileSize)
{
    constexpr qint64 kLookAhead = 64 * 1024;
    constexpr qsizetype kKeyBytes = 4 + 8 * 2;
    from = std::max<qint64>(from, 0) & ~qint64(1);
    std::vector<unsigned char> bytes(size_t(std::clamp<qint64>(fileSize - from, 0, kLookAhead)));
    FileTail tail(fd, from, fileSize);
    const qint64 got = tail.read(reinterpret_cast<char *>(bytes.data()), qint64(bytes.size()));
    const auto isDigit = [](const unsigned char *unit) {
        return unit[0] >= '0' && unit[0] <= '9' && unit[1] == 0;
    };
    for (qsizetype at = 0; at + kKeyBytes <= got; at += 2) {
        const unsigned char *key = bytes.data() + at;
        if (key[0] != 0xFF || key[1] != 0xFE || key[2] != 0xFF || key[3] != 8)
            continue;
        bool digits = true;
        for (int unit = 0; unit < 8 && digits; ++unit)
            digits = isDigit(key + 4 + unit * 2);
        if (digits)
            return from + at;
    }
    return -1;
}

// What the second thread reads from its start to the end of the file: the
// entries up to the first place where no key begins (if it started where an
// entry starts, the rest of that table), then up to two whole tables.
struct ReadFromEntry
{
    MealTable::Loader rest{0, 0};
    qint64 restEntries = -1; // -1: the rest failed to read
    std::vector<MealTable> tables;
};

ReadFromEntry readFromEntry(int fd, qint64 from, qint64 fileSize)
{
    ReadFromEntry read;
    FileTail tail(fd, from, fileSize);
    LogReader reader(tail);
    try {
        // The rest of a table is sized as a table of unknown count.
        read.rest = reader.loaderFor(INT32_MAX);
        read.restEntries = reader.readEntriesWhileKeysBegin(read.rest);
        while (read.tables.size() + 1 < kMeals.size() && !reader.atEnd())
            read.tables.push_back(reader.readTable());
    } catch (const ArchiveFailure &) {
        // Whatever failed here is found again by the read from the start,
        // where it lies in what the file really holds.
    }
    return read;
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

RecordStatus readRecordsAtOnce(int fd, qint64 fileSize, MealLog &log, qint64 secondFrom)
{
    const qint64 splitAt = likelyEntryStart(fd, secondFrom < 0 ? fileSize / 2 : secondFrom,
                                            fileSize);
    if (splitAt < 0)
        return readWholeFile(fd, fileSize, log);
    try {
        std::packaged_task<ReadFromEntry()> readSecondPart(
            [=] { return readFromEntry(fd, splitAt, fileSize); });
        std::future<ReadFromEntry> secondPart = readSecondPart.get_future();
        std::jthread helper(std::move(readSecondPart));
        keepOffCallersCpu(helper);

        FileTail whole(fd, 0, fileSize);
        LogReader reader(whole);
        MealLog read;
        try {
            for (std::size_t meal = 0; meal < kMeals.size(); ++meal) {
                const int32_t count = reader.readEntryCount();
                MealTable::Loader loader = reader.loaderFor(count);
                const qint64 done = reader.readEntries(loader, count, splitAt);
                bool laterTablesRead = false;
                if (done < count) {
                    // The second thread's start is an entry of this table.
                    // Where it read as many entries as the table has left,
                    // it found the table's real end, and the tables after
                    // it are the file's.
                    ReadFromEntry second = secondPart.get();
                    const std::size_t later = kMeals.size() - 1 - meal;
                    laterTablesRead = second.restEntries == count - done
                                      && second.tables.size() >= later;
                    if (!laterTablesRead || !loader.append(std::move(second.rest)))
                        reader.readEntries(loader, count - done);
                    for (std::size_t next = 1; laterTablesRead && next <= later; ++next)
                        read.table(kMeals[meal + next]) = std::move(second.tables[next - 1]);
                }
                read.table(kMeals[meal]) = loader.finish();
                if (laterTablesRead)
                    break;
            }
        } catch (const ArchiveFailure &failure) {
            log.clear();
            return {withSystemCause(failure.error, whole), {}};
        }
        log = std::move(read);
        return {};
    } catch (const std::exception &) {
        // No thread to spare, or no memory for both parts at once.
        return readWholeFile(fd, fileSize, log);
    }
}
