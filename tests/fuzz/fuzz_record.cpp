// Reads arbitrary bytes as a record file. A read either fails and leaves an
// empty log, or succeeds; reading the same bytes from a file gives the same
// result, and from a stream that cannot tell its size the same log; a log read
// successfully writes back to bytes that read to the same tables and write
// to the same bytes again.
// The read never needs more memory than the input and the entries and items
// it keeps.

#include "fuzzsupport.h"
#include "recordfile.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// What a read may hold at its peak, in bytes asked of the allocator.
// Fixed: what reading an empty log takes (the read buffer and the name
// pool's slots, about 320 KiB), and 64 KiB more. Per input byte: a text holds
// at most 2 bytes per byte read, so 4 covers the texts and their headers.
// Per entry kept: its 48-byte slot three times over while the array grows
// (old and new) or is sorted (a buffer of half), the key's text header, the
// list header and the node and bucket that remember the key. Per item kept:
// its 24-byte slot three times over while the list grows, and a text header
// for a name, shared or not. A repeated key's entry is dropped as it is read
// and costs nothing, so a file of one key given millions of times stays at
// the fixed part.
constexpr size_t kFixedMargin = 64 * 1024;
constexpr size_t kBytesPerInputByte = 4;
constexpr size_t kBytesPerEntryKept = 320;
constexpr size_t kBytesPerItemKept = 96;
// A failed read leaves nothing to count, so it is held to a bound on the
// input alone: every entry kept costs at least 5 input bytes and every
// item at least 1.
constexpr size_t kBytesPerInputByteOnFailure = 64 + kBytesPerEntryKept / 5 + kBytesPerItemKept;

size_t itemsOf(const MealTable &table)
{
    size_t items = 0;
    for (const MealTable::Entry &entry : table)
        items += size_t(entry.items.size());
    return items;
}

QByteArray write(const MealLog &log)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    fuzzsupport::check(writeRecords(buffer, log).ok(), "writing to memory succeeds");
    return buffer.data();
}

RecordStatus read(const QByteArray &bytes, MealLog &log)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return readRecords(buffer, log);
}

// The bytes as a file in memory, whose size the reader asks the system.
RecordStatus readFromFile(const QByteArray &bytes, MealLog &log)
{
    const int fd = memfd_create("record", MFD_CLOEXEC);
    fuzzsupport::check(fd >= 0, "a file in memory can be made");
    fuzzsupport::check(::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size()
                           && ::lseek(fd, 0, SEEK_SET) == 0,
                       "the file in memory takes the bytes");
    RecordStatus status;
    {
        QFile file;
        fuzzsupport::check(file.open(fd, QIODevice::ReadOnly), "the file in memory opens");
        status = readRecords(file, log);
    }
    ::close(fd);
    return status;
}

// The bytes as a stream that cannot tell its size, as a pipe gives them.
class Stream : public QIODevice
{
public:
    explicit Stream(const QByteArray &bytes) : m_bytes(bytes) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *out, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, m_bytes.size() - m_pos);
        std::memcpy(out, m_bytes.constData() + m_pos, size_t(count));
        m_pos += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray &m_bytes;
    qint64 m_pos = 0;
};

RecordStatus readFromStream(const QByteArray &bytes, MealLog &log)
{
    Stream stream(bytes);
    return readRecords(stream, log);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    MealLog log;
    log.m_lunch.ReplaceMealList(QStringLiteral("stale"), {QStringLiteral("entry")});

    static const size_t fixedBytes = [] {
        MealLog empty;
        fuzzsupport::resetPeak();
        read(QByteArray(12, '\0'), empty);
        return fuzzsupport::peakSinceReset() + kFixedMargin;
    }();
    fuzzsupport::resetPeak();
    const RecordStatus status = read(input, log);
    if (fuzzsupport::heapTracked()) {
        const size_t peak = fuzzsupport::peakSinceReset();
        if (status.ok()) {
            const size_t entries = size_t(log.m_breakfast.GetCount() + log.m_lunch.GetCount()
                                          + log.m_dinner.GetCount());
            const size_t items = itemsOf(log.m_breakfast) + itemsOf(log.m_lunch)
                                 + itemsOf(log.m_dinner);
            fuzzsupport::check(peak <= fixedBytes + kBytesPerInputByte * size
                                           + kBytesPerEntryKept * entries
                                           + kBytesPerItemKept * items,
                               "reading needs memory for the input and what is kept, no more");
        } else {
            fuzzsupport::check(peak <= fixedBytes + kBytesPerInputByteOnFailure * size,
                               "a failed read needs at most a multiple of the input's size");
        }
    }

    MealLog stale;
    stale.m_dinner.ReplaceMealList(QStringLiteral("stale"), {QStringLiteral("entry")});
    MealLog fileLog = stale;
    fuzzsupport::check(readFromFile(input, fileLog) == status && fileLog == log,
                       "a file reads as memory does");
    // A stream cannot refuse a length beyond its end before reading up to
    // there, and may meet another failure first: only the outcome agrees.
    MealLog streamLog = stale;
    fuzzsupport::check(readFromStream(input, streamLog).ok() == status.ok() && streamLog == log,
                       "a stream reads as memory does");

    if (!status.ok()) {
        fuzzsupport::check(log == MealLog(), "a failed read leaves an empty log");
        fuzzsupport::check(status.error == RecordError::EndOfFile
                               || status.error == RecordError::BadFormat,
                           "a read from memory fails only as a short file or a refused length");
        return 0;
    }
    const QByteArray written = write(log);
    MealLog reread;
    fuzzsupport::check(read(written, reread).ok(), "written bytes read back");
    fuzzsupport::check(reread == log, "written bytes read back to the same tables");
    fuzzsupport::check(write(reread) == written, "writing is stable");
    return 0;
}
