// Reads arbitrary bytes as a record file. A read either fails and leaves an
// empty log, or succeeds; a log read successfully writes back to bytes that
// read to the same tables and write to the same bytes again. The read never
// needs much more memory than the input's size.

#include "fuzzsupport.h"
#include "recordfile.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>

namespace {

// The reader's fixed buffers, then a bounded cost per input byte: a
// one-byte item costs one QString in a list.
constexpr size_t kFixedBytes = 512 * 1024;
constexpr size_t kBytesPerInputByte = 64;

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    MealLog log;
    log.m_lunch.ReplaceMealList(QStringLiteral("stale"), {QStringLiteral("entry")});

    fuzzsupport::resetPeak();
    const RecordStatus status = read(input, log);
    if (fuzzsupport::heapTracked()) {
        fuzzsupport::check(fuzzsupport::peakSinceReset() <= kFixedBytes + kBytesPerInputByte * size,
                           "reading needs at most a small multiple of the input's size");
    }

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
