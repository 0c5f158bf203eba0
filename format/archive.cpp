#include "archive.h"

#include "readablefile.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype kReadBlockSize = 64 * 1024;
// Texts longer than this are read in steps of this size, so that memory
// grows with the bytes that really arrive rather than with a claimed length.
constexpr qsizetype kTextStep = 1024 * 1024;

[[noreturn]] void fail(RecordError error)
{
    throw ArchiveFailure{error};
}

// A device may take part of a block (a disk filling up does); writing the
// rest then either goes through or fails with the device's real error.
void writeAll(QIODevice &device, const char *data, qsizetype size)
{
    while (size > 0) {
        const qint64 written = device.write(data, size);
        if (written <= 0)
            fail(RecordError::FileGeneric);
        data += written;
        size -= qsizetype(written);
    }
}

} // namespace

ArchiveReader::ArchiveReader(QIODevice &device)
    : m_device(device)
{
}

bool ArchiveReader::refill()
{
    if (m_buffer.size() < kReadBlockSize)
        m_buffer.resize(kReadBlockSize);
    m_data = m_buffer.constData();
    const qint64 got = m_device.read(m_buffer.data(), kReadBlockSize);
    if (got < 0)
        fail(RecordError::FileGeneric);
    m_bufferStart += m_end;
    m_pos = 0;
    m_end = qsizetype(got);
    return got > 0;
}

void ArchiveReader::readExact(void *out, qsizetype size)
{
    auto *dest = static_cast<char *>(out);
    while (size > 0) {
        if (m_pos == m_end && !refill())
            fail(RecordError::EndOfFile);
        const qsizetype chunk = std::min(size, m_end - m_pos);
        std::memcpy(dest, m_data + m_pos, size_t(chunk));
        m_pos += chunk;
        dest += chunk;
        size -= chunk;
    }
}

void ArchiveReader::skip(qint64 size)
{
    while (size > 0) {
        if (m_pos == m_end && !refill())
            fail(RecordError::EndOfFile);
        const qsizetype chunk = qsizetype(std::min<qint64>(size, m_end - m_pos));
        m_pos += chunk;
        size -= chunk;
    }
}

uint64_t ArchiveReader::readUInt64()
{
    const uint64_t low = readUInt32();
    return low | uint64_t(readUInt32()) << 32;
}

qint64 ArchiveReader::knownRemaining() const
{
    if (m_device.isSequential())
        return -1;
    if (m_deviceSize < 0)
        m_deviceSize = m_device.size();
    return (m_end - m_pos) + std::max<qint64>(0, m_deviceSize - m_device.pos());
}

qint64 ArchiveReader::remainingAtMost() const
{
    const qint64 known = knownRemaining();
    return known >= 0 ? known : std::max<qint64>(0, kUnsizedInputCap - consumed());
}

ArchiveWriter::ArchiveWriter(QIODevice &device)
    : m_device(device)
    , m_bytes(std::make_unique_for_overwrite<unsigned char[]>(size_t(kCapacity)))
{
}

void ArchiveWriter::flush()
{
    writeAll(m_device, reinterpret_cast<const char *>(m_bytes.get()), m_used);
    m_used = 0;
}

void ArchiveWriter::writeLarge(const void *data, qsizetype size)
{
    flush();
    if (size > kCapacity) {
        writeAll(m_device, static_cast<const char *>(data), size);
        return;
    }
    std::memcpy(m_bytes.get(), data, size_t(size));
    m_used = size;
}

namespace {

// The length after the tag takes 1, 3 or 7 bytes.
qsizetype lengthFormSize(qsizetype length)
{
    return length < 0xFF ? 1 : length < 0xFFFE ? 3 : 7;
}

} // namespace

qsizetype archiveStringSize(QStringView text)
{
    return 3 + lengthFormSize(text.size()) + text.size() * 2;
}

namespace {

unsigned char *encodeArchiveLength(unsigned char *out, qsizetype length)
{
    *out++ = 0xFF;
    *out++ = 0xFE;
    *out++ = 0xFF;
    if (length < 0xFF) {
        *out++ = uint8_t(length);
    } else if (length < 0xFFFE) {
        *out++ = 0xFF;
        *out++ = uint8_t(length);
        *out++ = uint8_t(length >> 8);
    } else {
        // No text the program holds comes near 2^32 code units.
        *out++ = 0xFF;
        *out++ = 0xFF;
        *out++ = 0xFF;
        for (int shift = 0; shift < 32; shift += 8)
            *out++ = uint8_t(uint32_t(length) >> shift);
    }
    return out;
}

} // namespace

unsigned char *encodeArchiveString(unsigned char *out, QStringView text)
{
    out = encodeArchiveLength(out, text.size());
    if (text.isEmpty())
        return out;  // an empty text may have no storage to copy from
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        std::memcpy(out, text.utf16(), size_t(text.size()) * 2);
        return out + text.size() * 2;
    }
    for (const QChar unit : text) {
        *out++ = uint8_t(unit.unicode());
        *out++ = uint8_t(unit.unicode() >> 8);
    }
    return out;
}

void WriteArchiveString(ArchiveWriter &ar, QStringView text)
{
    const qsizetype size = archiveStringSize(text);
    if (size <= ArchiveWriter::kCapacity) {
        encodeArchiveString(ar.reserve(size), text);
        return;
    }
    unsigned char length[10];
    ar.writeBytes(length, encodeArchiveLength(length, text.size()) - length);
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        ar.writeBytes(text.utf16(), text.size() * 2);
    } else {
        for (const QChar unit : text) {
            unsigned char *out = ar.reserve(2);
            out[0] = uint8_t(unit.unicode());
            out[1] = uint8_t(unit.unicode() >> 8);
        }
    }
}

namespace {

// Reads the length that follows the tag or the first byte; returns it with
// the width of a character (1 or 2 bytes).
struct TextLength
{
    uint64_t units;
    int charSize;
};

TextLength readTextLength(ArchiveReader &ar)
{
    int charSize = 1;
    uint8_t byte = ar.readUInt8();
    if (byte < 0xFF)
        return {byte, charSize};
    uint16_t word = ar.readUInt16();
    if (word == 0xFFFE) {
        charSize = 2;
        byte = ar.readUInt8();
        if (byte < 0xFF)
            return {byte, charSize};
        word = ar.readUInt16();
    }
    if (word < 0xFFFF)
        return {word, charSize};
    const uint32_t dword = ar.readUInt32();
    if (dword < 0xFFFFFFFFu)
        return {dword, charSize};
    const uint64_t qword = ar.readUInt64();
    if (qword > 2147483647u)
        fail(RecordError::BadFormat);
    return {qword, charSize};
}

// Reads count elements of Text (bytes or UTF-16 code units). A count the
// rest of the input cannot hold fails before anything is allocated; where
// the device cannot tell its size, the text grows in steps, so memory
// follows the bytes that really arrive.
template <typename Text>
Text readInSteps(ArchiveReader &ar, qsizetype count)
{
    constexpr qsizetype elementSize = sizeof(typename Text::value_type);
    ar.requireRoom(qint64(count) * elementSize);
    Text text;
    for (qsizetype done = 0; done < count;) {
        const qsizetype step = std::min<qsizetype>(count - done, kTextStep / elementSize);
        text.resize(done + step);
        ar.readBlock(reinterpret_cast<char *>(text.data() + done), step * elementSize);
        done += step;
    }
    return text;
}

// A UTF-16 text's byte count that does not fit in 32 bits is refused as
// the format's limit, not as a short file.
void checkUtf16Length(uint64_t units)
{
    if (units >= (uint64_t(1) << 31))
        fail(RecordError::BadFormat);
}

QString readUtf16Text(ArchiveReader &ar, uint64_t units)
{
    checkUtf16Length(units);
    QString text = readInSteps<QString>(ar, qsizetype(units));
    if (units == 0)
        text = QString(0, Qt::Uninitialized);
    if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN) {
        for (QChar &unit : text)
            unit = QChar(qFromLittleEndian<quint16>(unit.unicode()));
    }
    return text;
}

QString readEightBitText(ArchiveReader &ar, uint64_t units)
{
    if (units == 0)
        return {};
    const QByteArray bytes = readInSteps<QByteArray>(ar, qsizetype(units));
    // The 8-bit form is text in the Japanese ANSI code page. Making a
    // decoder costs more than a short text's decoding, so each thread keeps
    // one; its state is cleared first, as a text may end mid-character.
    thread_local QStringDecoder decoder("Shift_JIS");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    decoder.resetState();
    return decoder.decode(bytes);
}

} // namespace

bool ReadArchiveString(ArchiveReader &ar, ShortArchiveText &shortText, QString &longText)
{
    const TextLength length = readTextLength(ar);
    if (length.charSize == 2 && length.units <= uint64_t(ShortArchiveText::kCapacity)) {
        ar.readBlock(reinterpret_cast<char *>(shortText.units), qsizetype(length.units) * 2);
        shortText.size = qsizetype(length.units);
        if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN) {
            for (qsizetype i = 0; i < shortText.size; ++i)
                shortText.units[i] = char16_t(qFromLittleEndian<quint16>(quint16(shortText.units[i])));
        }
        return true;
    }
    longText = length.charSize == 2 ? readUtf16Text(ar, length.units)
                                    : readEightBitText(ar, length.units);
    return false;
}

void SkipArchiveString(ArchiveReader &ar)
{
    const TextLength length = readTextLength(ar);
    if (length.charSize == 2)
        checkUtf16Length(length.units);
    ar.requireRoom(qint64(length.units) * length.charSize);
    ar.skip(qint64(length.units) * length.charSize);
}
