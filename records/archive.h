#pragma once

#include "recordstatus.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>

class QIODevice;

// Raised inside the record reader and writer; recordfile.cpp turns it into
// a RecordStatus so that nothing escapes to the caller.
struct ArchiveFailure
{
    RecordError error;
};

// Little-endian reading over a device, with its own buffer. It never
// allocates for a length before the bytes behind it have arrived.
class ArchiveReader
{
public:
    explicit ArchiveReader(QIODevice &device);

    uint8_t readUInt8();
    uint16_t readUInt16();
    uint32_t readUInt32();
    int32_t readInt32() { return int32_t(readUInt32()); }
    uint64_t readUInt64();
    // Copies exactly size bytes to out, or throws EndOfFile.
    void readBlock(char *out, qsizetype size);
    // Bytes known to be left, or -1 when the device cannot tell.
    qint64 knownRemaining() const;

private:
    bool refill();
    void readExact(void *out, qsizetype size);

    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
};

// Little-endian writing into a buffer that goes to the device in large
// blocks; a device that takes fewer bytes than given makes it throw.
class ArchiveWriter
{
public:
    explicit ArchiveWriter(QIODevice &device);

    void writeUInt8(uint8_t value) { append(&value, 1); }
    void writeUInt16(uint16_t value);
    void writeUInt32(uint32_t value);
    void writeInt32(int32_t value) { writeUInt32(uint32_t(value)); }
    void writeBlock(const void *data, qsizetype size) { append(data, size); }
    // Hands every buffered byte to the device.
    void flush();

private:
    void append(const void *data, qsizetype size);

    QIODevice &m_device;
    QByteArray m_buffer;
};

// One text in the record file's string form: FF FE FF, the length in code
// units in its 1-, 3- or 7-byte form, then the UTF-16LE code units.
void WriteArchiveString(ArchiveWriter &ar, QStringView text);
// Reads a text in any form the format allows: UTF-16 or 8-bit (read as
// Shift_JIS), with 1-, 3-, 7- or 15-byte lengths.
QString ReadArchiveString(ArchiveReader &ar);
