#pragma once

// Helpers shared by the model tests: readable failure output for Qt types,
// building logs and record bytes, and devices that misbehave on purpose.

#include "mealtable.h"
#include "recordfile.h"

#include <QBuffer>
#include <QByteArray>
#include <QDate>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

// --- Printing, so that a failed expectation shows the texts ---------------

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"';
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x20 && unit < 0x7F && unit != u'\\' && unit != u'"') {
            *os << char(unit);
        } else if (unit >= 0xA0 && !c.isSurrogate()) {
            *os << QString(c).toStdString();
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", unsigned(unit));
            *os << buffer;
        }
    }
    *os << '"';
}

inline void PrintTo(const QDate &date, std::ostream *os)
{
    *os << date.toString(Qt::ISODate).toStdString();
}

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i)
            *os << ", ";
        PrintTo(list[i], os);
    }
    *os << ']';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '[' << bytes.toHex(' ').toUpper().toStdString() << "] (" << bytes.size()
        << " bytes)";
}

inline void PrintTo(const MealTable &table, std::ostream *os)
{
    *os << '{';
    bool first = true;
    for (const MealTable::Entry &entry : table) {
        *os << (first ? "" : ", ");
        first = false;
        PrintTo(entry.key, os);
        *os << ": ";
        PrintTo(entry.items, os);
    }
    *os << '}';
}

inline void PrintTo(const MealLog &log, std::ostream *os)
{
    *os << "breakfast ";
    PrintTo(log.m_breakfast, os);
    *os << ", lunch ";
    PrintTo(log.m_lunch, os);
    *os << ", dinner ";
    PrintTo(log.m_dinner, os);
}

// --- Texts and logs -------------------------------------------------------

// A text written in the source as UTF-8.
inline QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A QString from a char16_t literal that may hold U+0000 or lone surrogates,
// e.g. units(u"2024\0X"sv).
inline QString units(std::u16string_view text)
{
    return QStringView(text.data(), qsizetype(text.size())).toString();
}

using TableEntries = std::initializer_list<std::pair<QString, QStringList>>;

// A table built with AddMealList in the given order.
inline MealTable makeTable(TableEntries entries)
{
    MealTable table;
    for (const auto &[key, items] : entries)
        table.AddMealList(key, items);
    return table;
}

inline MealLog makeLog(TableEntries breakfast, TableEntries lunch, TableEntries dinner)
{
    MealLog log;
    log.m_breakfast = makeTable(breakfast);
    log.m_lunch = makeTable(lunch);
    log.m_dinner = makeTable(dinner);
    return log;
}

inline bool isEmptyLog(const MealLog &log)
{
    return log.m_breakfast.isEmpty() && log.m_lunch.isEmpty() && log.m_dinner.isEmpty();
}

// A log of a few days with Japanese names, several items per meal and a day
// that has only some of its meals.
inline MealLog sampleLog()
{
    return makeLog(
        {{QStringLiteral("20240105"), {QStringLiteral("パン"), QStringLiteral("牛乳")}},
         {QStringLiteral("20240106"), {QStringLiteral("ごはん（茶碗1杯）")}},
         {QStringLiteral("20240107"), {}}},
        {{QStringLiteral("20240105"),
          {QStringLiteral("ざるそば"), QStringLiteral("天ぷら"), QStringLiteral("ざるそば")}}},
        {{QStringLiteral("20240105"), {QStringLiteral("鮭の塩焼き（1切れ）")}},
         {QStringLiteral("20240106"),
          {QStringLiteral("カレーライス"), QStringLiteral("わかめの味噌汁")}}});
}

// --- Record bytes ---------------------------------------------------------

// Builds record bytes piece by piece, little-endian, for the reader tests.
class RecordBytes
{
public:
    RecordBytes &u8(quint8 value)
    {
        m_data.append(char(value));
        return *this;
    }
    RecordBytes &u16(quint16 value) { return u8(quint8(value)).u8(quint8(value >> 8)); }
    RecordBytes &u32(quint32 value) { return u16(quint16(value)).u16(quint16(value >> 16)); }
    RecordBytes &i32(qint32 value) { return u32(quint32(value)); }
    RecordBytes &u64(quint64 value) { return u32(quint32(value)).u32(quint32(value >> 32)); }
    // Bytes given in hex, spaces allowed: "FF FE FF".
    RecordBytes &hex(const char *text)
    {
        m_data.append(QByteArray::fromHex(text));
        return *this;
    }
    RecordBytes &raw(const QByteArray &bytes)
    {
        m_data.append(bytes);
        return *this;
    }
    // A short text (under 255 units) in the UTF-16 form with a 1-byte length.
    RecordBytes &text(QStringView value)
    {
        u8(0xFF).u16(0xFFFE).u8(quint8(value.size()));
        return utf16(value);
    }
    RecordBytes &utf16(QStringView value)
    {
        for (const QChar unit : value)
            u16(unit.unicode());
        return *this;
    }

    const QByteArray &data() const { return m_data; }
    operator QByteArray() const { return m_data; }

private:
    QByteArray m_data;
};

// The bytes this program writes for log.
inline QByteArray recordBytes(const MealLog &log)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(writeRecords(buffer, log).ok());
    return buffer.data();
}

// --- Devices --------------------------------------------------------------

// A sequential read-only device: its size is unknown to the reader, as with
// a pipe. Reads stop with a device error once failAfter bytes were handed
// out (never, when failAfter is negative).
class SequentialReader : public QIODevice
{
public:
    explicit SequentialReader(QByteArray data, qint64 failAfter = -1)
        : m_data(std::move(data)), m_failAfter(failAfter)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return (m_data.size() - m_pos) + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *out, qint64 maxSize) override
    {
        if (m_failAfter >= 0 && m_pos >= m_failAfter)
            return -1;
        qint64 limit = m_data.size() - m_pos;
        if (m_failAfter >= 0)
            limit = std::min(limit, m_failAfter - m_pos);
        const qint64 count = std::min(maxSize, limit);
        std::memcpy(out, m_data.constData() + m_pos, size_t(count));
        m_pos += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_failAfter;
    qint64 m_pos = 0;
};

// A write-only device that takes acceptBytes bytes and then fails: a write
// that would pass the limit stores what fits and reports an error.
class FailingWriter : public QIODevice
{
public:
    explicit FailingWriter(qint64 acceptBytes) : m_accept(acceptBytes)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    const QByteArray &written() const { return m_written; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 room = m_accept - m_written.size();
        if (size > room) {
            m_written.append(data, qsizetype(std::max<qint64>(room, 0)));
            return -1;
        }
        m_written.append(data, qsizetype(size));
        return size;
    }

private:
    qint64 m_accept;
    QByteArray m_written;
};
