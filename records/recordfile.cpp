#include "recordfile.h"

#include "archive.h"

#include <QIODevice>

#include <algorithm>
#include <optional>

namespace {

// The fewest bytes an entry can take in a file: an empty key (a length
// byte) and an item count. No array is sized beyond what the rest of the
// file can hold.
constexpr qint64 kMinEntryBytes = 1 + 4;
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
        MealTable::Loader loader(reserve);
        for (int32_t i = 0; i < entryCount; ++i) {
            // The first entry of a key wins; a repeated one is dropped as it
            // is read, items and all, so memory follows the entries kept.
            QString longText;
            bool kept;
            if (const std::optional<QStringView> key = bufferedText())
                kept = loader.beginEntry(*key);
            else if (ReadArchiveString(m_archive, m_text, longText))
                kept = loader.beginEntry(m_text.view());
            else
                kept = loader.beginEntry(longText);
            const int32_t itemCount = m_archive.readInt32();
            for (int32_t j = 0; j < itemCount; ++j) {
                if (const std::optional<QStringView> name = bufferedText()) {
                    if (kept)
                        loader.addItem(*name);
                } else if (!ReadArchiveString(m_archive, m_text, longText)) {
                    if (kept)
                        loader.addItem(longText);
                } else if (kept) {
                    loader.addItem(m_text.view());
                }
            }
        }
        return loader.finish();
    }

private:
    // The usual text, short UTF-16 wholly in the read buffer (FF FE FF n and
    // its code units), seen where it lies and consumed; nullopt for any
    // other, which is then still unread. Texts of a file written in UTF-16
    // all start at even offsets, so they lie aligned in the buffer.
    std::optional<QStringView> bufferedText()
    {
        if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
            return std::nullopt;
        const unsigned char *tag = m_archive.peekBuffered(4);
        if (!tag || tag[0] != 0xFF || tag[1] != 0xFE || tag[2] != 0xFF || tag[3] == 0xFF)
            return std::nullopt;
        const qsizetype units = tag[3];
        const unsigned char *text = m_archive.peekBuffered(4 + units * 2);
        if (!text || (reinterpret_cast<quintptr>(text) & 1) != 0)
            return std::nullopt;
        m_archive.skipBuffered(4 + units * 2);
        return QStringView(reinterpret_cast<const char16_t *>(text + 4), units);
    }

    ArchiveReader m_archive;
    ShortArchiveText m_text;
};

// The bytes writeTable takes for table.
qsizetype tableSize(const MealTable &table)
{
    qsizetype size = 4;
    for (const MealTable::EntryRef entry : table) {
        size += archiveStringSize(entry.key) + 4;
        for (const QString &item : entry.items)
            size += archiveStringSize(item);
    }
    return size;
}

void writeTable(ArchiveWriter &ar, const MealTable &table)
{
    ar.writeInt32(int32_t(table.GetCount()));
    for (const MealTable::EntryRef entry : table) {
        WriteArchiveString(ar, entry.key);
        ar.writeInt32(int32_t(entry.items.size()));
        for (const QString &item : entry.items)
            WriteArchiveString(ar, item);
    }
}

} // namespace

RecordStatus writeRecords(QIODevice &device, const MealLog &log)
{
    try {
        // The whole layout is put together in memory first, so that the
        // device gets it in large writes rather than a call per item.
        qsizetype size = 0;
        for (const Meal meal : kMeals)
            size += tableSize(log.table(meal));
        ArchiveWriter ar(size);
        for (const Meal meal : kMeals)
            writeTable(ar, log.table(meal));
        ar.writeTo(device);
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
