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
    // Throws EndOfFile unless size more bytes can still come: those of a
    // sized device, or up to kUnsizedInputCap in all from one without a
    // size, which is never read further.
    void requireRoom(qint64 size) const
    {
        if (size > m_end - m_pos && size > remainingAtMost())
            throw ArchiveFailure{RecordError::EndOfFile};
    }
    // The bytes the buffer holds beyond those consumed.
    struct Window
    {
        const unsigned char *begin;
        const unsigned char *end;
    };
    Window bufferedWindow() const
    {
        const auto *data = reinterpret_cast<const unsigned char *>(m_data);
        return {data + m_pos, data + m_end};
    }
    // Consumes the window's bytes before at.
    void consumeUpTo(const unsigned char *at)
    {
        m_pos = at - reinterpret_cast<const unsigned char *>(m_data);
    }
    // Consumes size bytes, or throws EndOfFile.
    void skip(qint64 size);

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
    qint64 remainingAtMost() const;
    // How many bytes this reader has consumed.
    qint64 consumed() const { return m_bufferStart + m_pos; }
    bool refill();
    void readExact(void *out, qsizetype size);

    QIODevice &m_device;
    QByteArray m_buffer;
    const char *m_data = nullptr;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    // How many bytes this reader took from the device before its buffer's.
    qint64 m_bufferStart = 0;
    // The device's size, asked once: QFileDevice::size() stats the file.
    mutable qint64 m_deviceSize = -1;
};

// Little-endian writing through a buffer of its own, which goes to the
// device in large writes as it fills.
class ArchiveWriter
{
public:
    static constexpr qsizetype kCapacity = 256 * 1024;

    explicit ArchiveWriter(QIODevice &device);

    void writeUInt32(uint32_t value)
    {
        unsigned char *out = reserve(4);
        out[0] = uint8_t(value);
        out[1] = uint8_t(value >> 8);
        out[2] = uint8_t(value >> 16);
        out[3] = uint8_t(value >> 24);
    }
    void writeInt32(int32_t value) { writeUInt32(uint32_t(value)); }
    // The next size bytes (at most kCapacity), for the caller to fill.
    unsigned char *reserve(qsizetype size)
    {
        if (size > kCapacity - m_used)
            flush();
        unsigned char *out = m_bytes.get() + m_used;
        m_used += size;
        return out;
    }
    void writeBytes(const void *data, qsizetype size)
    {
        if (size > kCapacity - m_used) {
            writeLarge(data, size);
            return;
        }
        std::memcpy(m_bytes.get() + m_used, data, size_t(size));
        m_used += size;
    }
    // Writes size bytes of data, at most kShortCopy, in a copy of fixed
    // size: data must be readable for kShortCopy bytes.
    static constexpr qsizetype kShortCopy = 32;
    void writeShort(const unsigned char *data, qsizetype size)
    {
        if (kShortCopy > kCapacity - m_used)
            flush();
        std::memcpy(m_bytes.get() + m_used, data, size_t(kShortCopy));
        m_used += size;
    }
    // Hands what is buffered to the device; a device that takes fewer
    // bytes than given makes it throw.
    void flush();

private:
    void writeLarge(const void *data, qsizetype size);

    QIODevice &m_device;
    std::unique_ptr<unsigned char[]> m_bytes;
    qsizetype m_used = 0;
};

// One text in the record file's string form: FF FE FF, the length in code
// units in its 1-, 3- or 7-byte form, then the UTF-16LE code units.
void WriteArchiveString(ArchiveWriter &ar, QStringView text);
// The bytes WriteArchiveString takes for text.
qsizetype archiveStringSize(QStringView text);
// Puts text's string form at out, which has room for archiveStringSize
// bytes; returns the end of what it put there.
unsigned char *encodeArchiveString(unsigned char *out, QStringView text);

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
// Reads past a text in any form, failing where ReadArchiveString would.
void SkipArchiveString(ArchiveReader &ar);
