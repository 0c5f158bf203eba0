#pragma once

#include "recordstatus.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstring>
#include <memory>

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

    uint8_t readUInt8()
    {
        if (m_pos < m_end)
            return uint8_t(m_data[m_pos++]);
        uint8_t value;
        readExact(&value, 1);
        return value;
    }
    uint16_t readUInt16()
    {
        unsigned char bytes[2];
        take(bytes, 2);
        return uint16_t(bytes[0] | bytes[1] << 8);
    }
    uint32_t readUInt32()
    {
        unsigned char bytes[4];
        take(bytes, 4);
        return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16
               | uint32_t(bytes[3]) << 24;
    }
    int32_t readInt32() { return int32_t(readUInt32()); }
    uint64_t readUInt64();
    // Copies exactly size bytes to out, or throws EndOfFile.
    void readBlock(char *out, qsizetype size) { take(out, size); }
    // Bytes known to be left, or -1 when the device cannot tell.
    qint64 knownRemaining() const;
    // The next size bytes when the buffer already holds them, else nullptr;
    // nothing is consumed.
    const unsigned char *peekBuffered(qsizetype size) const
    {
        return m_end - m_pos >= size ? reinterpret_cast<const unsigned char *>(m_data + m_pos)
                                     : nullptr;
    }
    // Consumes size bytes that peekBuffered has shown.
    void skipBuffered(qsizetype size) { m_pos += size; }

private:
    // Copies from the buffer when it holds the bytes, else goes the long way.
    void take(void *out, qsizetype size)
    {
        if (m_end - m_pos >= size) {
            std::memcpy(out, m_data + m_pos, size_t(size));
            m_pos += size;
            return;
        }
        readExact(out, size);
    }
    bool refill();
    void readExact(void *out, qsizetype size);

    QIODevice &m_device;
    QByteArray m_buffer;
    const char *m_data = nullptr;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    // The device's size, asked once: QFileDevice::size() stats the file.
    mutable qint64 m_deviceSize = -1;
};

// Little-endian writing into memory sized up front for the whole layout,
// which then goes to the device in as few writes as it takes.
class ArchiveWriter
{
public:
    // Room for exactly size bytes, the layout's size counted beforehand.
    explicit ArchiveWriter(qsizetype size);

    void writeUInt32(uint32_t value)
    {
        unsigned char *out = reserve(4);
        out[0] = uint8_t(value);
        out[1] = uint8_t(value >> 8);
        out[2] = uint8_t(value >> 16);
        out[3] = uint8_t(value >> 24);
    }
    void writeInt32(int32_t value) { writeUInt32(uint32_t(value)); }
    // The next size bytes, for the caller to fill. A layout counted short
    // throws rather than writing past the room.
    unsigned char *reserve(qsizetype size)
    {
        if (size > m_size - m_used)
            throw ArchiveFailure{RecordError::FileGeneric};
        unsigned char *out = m_bytes.get() + m_used;
        m_used += size;
        return out;
    }
    // Hands the bytes to the device; a device that takes fewer than given
    // makes it throw. Every byte counted must have been written.
    void writeTo(QIODevice &device) const;

private:
    std::unique_ptr<unsigned char[]> m_bytes;
    qsizetype m_size;
    qsizetype m_used = 0;
};

// One text in the record file's string form: FF FE FF, the length in code
// units in its 1-, 3- or 7-byte form, then the UTF-16LE code units.
void WriteArchiveString(ArchiveWriter &ar, QStringView text);
// The bytes WriteArchiveString takes for text.
qsizetype archiveStringSize(QStringView text);

// Room for a short text read without allocating.
struct ShortArchiveText
{
    static constexpr qsizetype kCapacity = 64;
    char16_t units[kCapacity];
    qsizetype size = 0;
    QStringView view() const { return QStringView(units, size); }
};
// Reads a text in any form the format allows: UTF-16 or 8-bit (read as
// Shift_JIS), with 1-, 3-, 7- or 15-byte lengths. A UTF-16 text of at most
// ShortArchiveText::kCapacity units goes to shortText and true is returned;
// any other text goes to longText and false is returned.
bool ReadArchiveString(ArchiveReader &ar, ShortArchiveText &shortText, QString &longText);
