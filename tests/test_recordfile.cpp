/*
 * Pins down the record file format from both sides: the exact bytes the writer gives, and what the
 * reader makes of good, odd, damaged and cut-off input. A file is three meal tables in a row, each
 * a 32-bit entry count followed by entries of key, item count and items. RecordBytes puts such
 * bytes together by hand, so the reader is also tested on input the writer would not produce. The
 * central tests read the same bytes from a buffer, a sequential device and a file, and
 * expectPartialReadsAgree repeats the read with one key kept. A failed read has to leave the log
 * empty, whatever it held before.
 */
#include "archive.h"
#include "loadlog.h"
#include "readablefile.h"
#include "recordfile.h"

#include "test_support.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <functional>
#include <string_view>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#endif

using namespace std::literals;

namespace {

// --- Helpers --------------------------------------------------------------------

QByteArray archiveString(QStringView text)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ArchiveWriter writer(buffer);
    WriteArchiveString(writer, text);
    // The writer collects bytes in a buffer of its own, so they have to be flushed before the
    // QBuffer's data is taken.
    writer.flush();
    return buffer.data();
}

// Reads bytes through a QBuffer, whose size the reader knows.
RecordStatus readFromBuffer(const QByteArray &bytes, MealLog &log)
{
    QBuffer buffer;
    // QBuffer ignores setData once it is open, so the bytes go in first.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readRecords(buffer, log);
}

// Reads bytes through a sequential device, whose size the reader cannot know.
RecordStatus readFromSequential(const QByteArray &bytes, MealLog &log)
{
    SequentialReader device(bytes);
    return readRecords(device, log);
}

// Reads bytes from a file, whose size the reader asks the system.
RecordStatus readFromFile(const QByteArray &bytes, MealLog &log)
{
    QTemporaryFile file;
    // The write leaves the position at the end, so the file is wound back for the read. If any of
    // these steps fails, the test is marked as failed and nothing is read.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush() || !file.seek(0)) {
        ADD_FAILURE() << "cannot write " << file.fileName().toStdString();
        return {RecordError::FileGeneric, {}};
    }
    return readRecords(file, log);
}

// A key up to its first U+0000, the part a table compares.
QStringView comparedPart(QStringView key)
{
    const qsizetype nul = key.indexOf(QChar(u'\0'));
    // The result points into the caller's characters and must not outlive them. "20240106",
    // U+0000, "Y" gives "20240106"; a key without U+0000 comes back whole.
    return nul < 0 ? key : key.first(nul);
}

// A read that keeps one key's entries, from memory and from a stream,
// fails exactly where the full read fails, and otherwise gives the full
// read's entries for that key and nothing else. Asked for the keys the
// file holds (a spread of them in a long file), each key of the sample log
// and a key no fixture has.
void expectPartialReadsAgree(const QByteArray &bytes)
{
    MealLog full;
    // When this read fails, full is empty, so the expected log is empty for each key and the
    // partial reads have to empty theirs too.
    const RecordError fullError = readFromBuffer(bytes, full).error;
    QStringList keys{QStringLiteral("29991231")};
    const MealLog sample = sampleLog();
    constexpr qsizetype kKeysPerTable = 16;
    for (const MealLog *log : {static_cast<const MealLog *>(&full), &sample}) {
        for (const Meal meal : kMeals) {
            const MealTable &table = log->table(meal);
            // A table of 5000 entries gives a step of 312 and so 17 keys, while one of fewer than
            // 32 entries is asked for in full. The lower bound of 1 keeps the loop moving in
            // tables with fewer than 16 entries.
            const qsizetype step = std::max<qsizetype>(1, table.GetCount() / kKeysPerTable);
            for (qsizetype index = 0; index < table.GetCount(); index += step)
                keys << table.entry(index).key.toString();
        }
    }
    // The same date often stands in several meals and in both logs; each key needs asking for only
    // once.
    keys.removeDuplicates();
    for (const QString &key : keys) {
        SCOPED_TRACE("kept key " + key.toStdString());
        // Has to compare as the tables do, up to the first U+0000. Comparing whole keys would tell
        // apart two spellings that a table holds to be one key.
        const auto sameKey = [&key](QStringView other) {
            return comparedPart(other) == comparedPart(key);
        };
        MealLog expected;
        for (const Meal meal : kMeals) {
            for (const MealTable::EntryRef entry : full.table(meal)) {
                if (sameKey(entry.key.view()))
                    expected.table(meal).ReplaceMealList(entry.key.toString(), entry.items.toList());
            }
        }
        // Both devices are made anew for each key, since a read uses up its input.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        SequentialReader stream(bytes);
        for (QIODevice *device : {static_cast<QIODevice *>(&buffer), static_cast<QIODevice *>(&stream)}) {
            // Starts with entries in it, so that any the read fails to clear show up in the
            // comparison.
            MealLog partial = sampleLog();
            EXPECT_EQ(readRecords(*device, partial, sameKey).error, fullError);
            EXPECT_EQ(partial, expected);
        }
    }
}

using ReadFunction = RecordStatus (*)(const QByteArray &, MealLog &);
// One way of handing bytes to the reader. The tests loop over these because the reader learns the
// size of its input differently in each, and that decides how early it can reject a claimed count
// or length.
struct ReadPath
{
    const char *name;
    ReadFunction read;
};
const ReadPath kReadPaths[] = {{"buffer", readFromBuffer},
                               {"sequential device", readFromSequential},
                               {"file", readFromFile}};

// A record with one breakfast entry whose key is given as raw bytes, with
// the single item "x" after it: a key read with the wrong length leaves the
// item count and the item misread.
QByteArray recordWithKeyBytes(const QByteArray &keyBytes)
{
    // The two zeros at the end are the entry counts of empty lunch and dinner tables; without them
    // the read would end in EndOfFile.
    return RecordBytes().i32(1).raw(keyBytes).i32(1).text(u"x").i32(0).i32(0);
}

// Gives units from U+3000 to U+31FF, starting over after 512. Neighbouring units differ, so text
// that is shifted, doubled or dropped at a block's edge shows, unless it is off by a multiple of
// 512. No unit is zero or a surrogate.
QString unitPattern(qsizetype length)
{
    // The string starts with undefined contents, so the loop has to set each unit.
    QString text(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        text[i] = QChar(char16_t(0x3000 + i % 0x200));
    return text;
}

// The bare units, low byte first, without tag or length.
QByteArray utf16le(QStringView text)
{
    return RecordBytes().utf16(text);
}

// Caps the address space of the process for its lifetime, some hundred
// megabytes above what it uses now: a reader that allocates for a claimed
// length instead of for the bytes that arrive then fails to allocate and
// the test sees it (under AddressSanitizer, the run stops with a report).
class AddressSpaceCap
{
public:
    // Takes the present size from the process status, adds the headroom and sets that as the soft
    // limit. With 200000 KiB in use the cap is 204800000 + 536870912 = 741670912 bytes. If the
    // size or the limit cannot be read, or the cap cannot be set, the constructor gives up
    // silently and the test runs without a cap.
    AddressSpaceCap()
    {
#if defined(Q_OS_LINUX)
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return;
        qint64 usedKiB = 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            // The line reads like "VmSize:   200000 kB": the label is 7 characters long, and the
            // first word after the blanks is the number.
            if (line.startsWith("VmSize:"))
                usedKiB = line.mid(7).trimmed().split(' ').value(0).toLongLong();
        }
        if (usedKiB <= 0 || getrlimit(RLIMIT_AS, &m_saved) != 0)
            return;
        rlimit capped = m_saved;
        const rlim_t cap = rlim_t(usedKiB) * 1024 + kHeadroom;
        // A soft limit may not exceed the hard one, so with a hard limit this low there is no room
        // for the cap.
        if (capped.rlim_max != RLIM_INFINITY && capped.rlim_max < cap)
            return;
        // Only the soft limit is lowered. An ordinary process may raise that again up to the hard
        // limit, but could not undo a lowered hard limit.
        capped.rlim_cur = cap;
        m_active = setrlimit(RLIMIT_AS, &capped) == 0;
#endif
    }
    ~AddressSpaceCap()
    {
#if defined(Q_OS_LINUX)
        // Without this check an object that never set the cap could put back the zeros m_saved
        // starts with, and leave the process unable to allocate.
        if (m_active)
            setrlimit(RLIMIT_AS, &m_saved);
#endif
    }
    // A copy would restore the limit a second time, possibly while another cap is still meant to
    // hold.
    AddressSpaceCap(const AddressSpaceCap &) = delete;
    AddressSpaceCap &operator=(const AddressSpaceCap &) = delete;

private:
#if defined(Q_OS_LINUX)
    // Enough for an ordinary read of the small inputs used here, yet well below the 2 GB and more
    // that a buffer for a length near 2^31 would take.
    static constexpr rlim_t kHeadroom = rlim_t(512) * 1024 * 1024;
    rlimit m_saved{};
#endif
    // Stays false on systems other than Linux, where the class does nothing.
    bool m_active = false;
};

// --- The bytes written ------------------------------------------------------------

struct StringFormCase
{
    const char *name;
    // Counted in UTF-16 units, as the file counts them, so the text takes twice as many bytes.
    qsizetype length;
    const char *header; // tag and length, in hex
};

void PrintTo(const StringFormCase &c, std::ostream *os)
{
    *os << c.name;
}

class ArchiveStringForm : public ::testing::TestWithParam<StringFormCase>
{
};

TEST_P(ArchiveStringForm, WritesTagLengthAndUtf16le)
{
    const StringFormCase &c = GetParam();
    const QString text = unitPattern(c.length);
    const QByteArray header = QByteArray::fromHex(c.header);
    const QByteArray written = archiveString(text);

    // An ASSERT, because first() and sliced() below may only be called when the bytes are really
    // there.
    ASSERT_EQ(written.size(), header.size() + 2 * c.length);
    EXPECT_EQ(written.first(header.size()), header);
    // Compared inside EXPECT_TRUE so that a mismatch does not print both texts, which run to
    // 400000 bytes in the longest case.
    EXPECT_TRUE(written.sliced(header.size()) == utf16le(text));

    // And the reader takes the same bytes back.
    MealLog log;
    // The written string goes in as the key of a record made by hand; if the reader took its
    // length wrongly, the item behind it would not come out as "x".
    ASSERT_EQ(readFromBuffer(recordWithKeyBytes(written), log).error, RecordError::None);
    ASSERT_EQ(log.m_breakfast.GetCount(), 1);
    EXPECT_TRUE(log.m_breakfast.at(0).key == text);
    EXPECT_EQ(log.m_breakfast.at(0).items, QStringList{QStringLiteral("x")});
}

// The lengths lie on both sides of each change of form. One byte holds up to 254, because FF
// announces a two-byte length; two bytes hold up to 65533, because FFFE there is the UTF-16 tag
// and FFFF announces four bytes. 100000 is 0x000186A0 and is written low byte first as A0 86 01
// 00.
INSTANTIATE_TEST_SUITE_P(
    Lengths, ArchiveStringForm,
    ::testing::Values(StringFormCase{"Empty", 0, "FF FE FF 00"},
                      StringFormCase{"OneUnit", 1, "FF FE FF 01"},
                      StringFormCase{"Longest1ByteLength", 254, "FF FE FF FE"},
                      StringFormCase{"Shortest3ByteLength", 255, "FF FE FF FF FF 00"},
                      StringFormCase{"Longest3ByteLength", 65533, "FF FE FF FF FD FF"},
                      StringFormCase{"Shortest7ByteLength", 65534, "FF FE FF FF FF FF FE FF 00 00"},
                      StringFormCase{"Length65535", 65535, "FF FE FF FF FF FF FF FF 00 00"},
                      StringFormCase{"Length100000", 100000, "FF FE FF FF FF FF A0 86 01 00"},
                      // Larger than the writer's own buffer.
                      StringFormCase{"Length200000", 200000, "FF FE FF FF FF FF 40 0D 03 00"}),
    [](const ::testing::TestParamInfo<StringFormCase> &info) { return info.param.name; });

TEST(ArchiveString, DateKeyBytes)
{
    EXPECT_EQ(archiveString(u"20240105"),
              QByteArray::fromHex("FF FE FF 08 32 00 30 00 32 00 34 00 30 00 31 00 30 00 35 00"));
}

TEST(ArchiveString, WritesLoneSurrogatesAndNulUnchanged)
{
    // The length 3 counts the U+0000 as a unit like any other, and the lone surrogate D800 is
    // written as it is, not replaced.
    EXPECT_EQ(archiveString(units(u"a\0\xD800"sv)),
              QByteArray::fromHex("FF FE FF 03 61 00 00 00 00 D8"));
}

// The sizes add up to 44: entry count 4, key 4 + 16, item count 4, item 4 + 4, and 4 each for the
// counts of the two empty tables. D1 30 is U+30D1 with its low byte first.
const QByteArray kBreadLogBytes = QByteArray::fromHex(
    "01 00 00 00 FF FE FF 08 32 00 30 00 32 00 34 00 30 00 31 00 30 00 35 00 01 00 00 00 "
    "FF FE FF 02 D1 30 F3 30 00 00 00 00 00 00 00 00");

MealLog breadLog()
{
    return makeLog({{QStringLiteral("20240105"), {units(u"\u30D1\u30F3")}}}, {}, {});
}

TEST(RecordFile, OneEntryLogIsExactly44Bytes)
{
    ASSERT_EQ(kBreadLogBytes.size(), 44);
    EXPECT_EQ(recordBytes(breadLog()), kBreadLogBytes);

    MealLog read;
    ASSERT_EQ(readFromBuffer(kBreadLogBytes, read).error, RecordError::None);
    EXPECT_EQ(read, breadLog());
    // Writing again what was read shows that reading loses nothing the file needs.
    EXPECT_EQ(recordBytes(read), kBreadLogBytes);
}

TEST(RecordFile, EmptyLogIsTwelveZeroBytes)
{
    // Each of the three tables is just its 4-byte count of zero.
    EXPECT_EQ(recordBytes(MealLog()), QByteArray(12, '\0'));

    // Filled beforehand, so that a successful read of an empty file is seen to clear the log.
    MealLog read = sampleLog();
    ASSERT_EQ(readFromBuffer(QByteArray(12, '\0'), read).error, RecordError::None);
    EXPECT_TRUE(isEmptyLog(read));
}

TEST(RecordFile, EmptyKeyAndEmptyItem)
{
    const MealLog log = makeLog({}, {}, {{QString(), {QString()}}});
    // An empty text is still written, as the tag and a length of 0, and an entry with an empty key
    // is an entry like others. The two empty tables take 8 bytes and the third 16.
    EXPECT_EQ(recordBytes(log),
              QByteArray::fromHex("00000000 00000000 01000000 FFFEFF00 01000000 FFFEFF00"));
}

// --- Files kept with the tests ------------------------------------------------------

QByteArray dataFile(const char *name)
{
    // The directory macro is a string literal, which the compiler joins with the slash.
    QFile file(QStringLiteral(POMARI_TEST_DATA_DIR "/") + QLatin1String(name));
    // A file that does not open fails the test but does not stop it; the bytes returned are then
    // empty, and the caller's own checks fail in turn.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return file.readAll();
}

// sample.pmr holds sampleLog(), written independently of this program.
TEST(RecordDataFile, SampleFileIsWhatTheWriterWrites)
{
    const QByteArray bytes = dataFile("sample.pmr");
    // Checked first, so that a damaged fixture is told from a change in the writer.
    ASSERT_EQ(bytes.size(), 286);
    EXPECT_EQ(recordBytes(sampleLog()), bytes);

    MealLog log;
    ASSERT_EQ(readFromBuffer(bytes, log).error, RecordError::None);
    EXPECT_EQ(log, sampleLog());
    expectPartialReadsAgree(bytes);
}

// legacy-sjis.pmr holds every text in the 8-bit form, in Shift_JIS, as files
// from before the UTF-16 form have them.
TEST(RecordDataFile, EightBitFileReadsAsShiftJisAndSavesAsUtf16)
{
    // The expected texts are given as Unicode, so the comparison covers both the decoding of the
    // 8-bit bytes and the way they are divided into entries.
    const MealLog expected = makeLog(
        {{QStringLiteral("20231231"), {QStringLiteral("ごはん（茶碗1杯）"), QStringLiteral("豆腐の味噌汁")}},
         {QStringLiteral("20240101"), {QStringLiteral("雑煮"), QStringLiteral("おせち")}}},
        {{QStringLiteral("20231231"), {QStringLiteral("年越しそば")}}}, {});
    MealLog log;
    ASSERT_EQ(readFromBuffer(dataFile("legacy-sjis.pmr"), log).error, RecordError::None);
    EXPECT_EQ(log, expected);
    expectPartialReadsAgree(dataFile("legacy-sjis.pmr"));

    const QByteArray saved = recordBytes(log);
    // Bytes 0 to 3 are the breakfast count, so the first key's header starts at byte 4: the UTF-16
    // tag and length 8. The 8-bit form is thus read but not kept on saving.
    EXPECT_EQ(saved.mid(4, 4), QByteArray::fromHex("FF FE FF 08"));
    MealLog reread;
    ASSERT_EQ(readFromBuffer(saved, reread).error, RecordError::None);
    EXPECT_EQ(reread, expected);
}

// --- Round trips ---------------------------------------------------------------------

struct RoundTripCase
{
    const char *name;
    // A function instead of a log, so that the long texts and the 5000 entries are built only when
    // their test runs.
    std::function<MealLog()> log;
};

void PrintTo(const RoundTripCase &c, std::ostream *os)
{
    *os << c.name;
}

class RecordRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(RecordRoundTrip, ReadsBackWhatWasWritten)
{
    const MealLog log = GetParam().log();
    const QByteArray bytes = recordBytes(log);
    for (const ReadPath &path : kReadPaths) {
        SCOPED_TRACE(path.name);
        // What the log held before is replaced, not merged.
        MealLog read = makeLog({{QStringLiteral("19990101"), {QStringLiteral("old")}}},
                               {{QStringLiteral("20240105"), {QStringLiteral("old")}}}, {});
        // An ASSERT, since after a failed read the log is empty and comparing it would only add
        // noise.
        ASSERT_EQ(path.read(bytes, read).error, RecordError::None);
        EXPECT_EQ(read, log);
    }
    expectPartialReadsAgree(bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, RecordRoundTrip,
    ::testing::Values(
        RoundTripCase{"Empty", [] { return MealLog(); }},
        RoundTripCase{"Sample", sampleLog},
        RoundTripCase{"UnusualTexts",
                      [] {
                          // Lone surrogates, U+FFFE, U+FFFF and U+0000 inside a text would not all
                          // survive a detour through UTF-8 or a C string. The key with U+0000 also
                          // has to keep its full spelling, although only "2024" counts in
                          // comparisons.
                          return makeLog(
                              {{units(u"2024\0X"sv), {units(u"\xD800"), units(u"a\0b"sv)}},
                               {units(u"\xDC00\U0001F35A"), {QString(), QStringLiteral("\"\\")}}},
                              {{QString(), {units(u"\uFFFE\uFFFF")}}}, {});
                      }},
        RoundTripCase{"LongTexts",
                      [] {
                          // Lengths on both sides of the one-byte and two-byte limits, plus one of
                          // 200000 units, so that the following item has to be found right after
                          // each form.
                          return makeLog({{QStringLiteral("20240105"),
                                           {unitPattern(254), unitPattern(255),
                                            unitPattern(65533), unitPattern(65534),
                                            unitPattern(200000)}}},
                                         {}, {{unitPattern(300), {}}});
                      }},
        RoundTripCase{"ManyEntries",
                      [] {
                          MealLog log;
                          QDate day(1990, 1, 1);
                          // The keys are 5000 different dates in ascending order. The number in
                          // each dinner ties the list to its key, so lists swapped between days
                          // would be noticed, which the equal breakfasts could not show.
                          for (int i = 0; i < 5000; ++i, day = day.addDays(1)) {
                              const QString key = day.toString(QStringLiteral("yyyyMMdd"));
                              log.m_breakfast.ReplaceMealList(key, {QStringLiteral("パン")});
                              log.m_dinner.ReplaceMealList(
                                  key, {QStringLiteral("ごはん"), QString::number(i)});
                          }
                          return log;
                      }}),
    [](const ::testing::TestParamInfo<RoundTripCase> &info) { return info.param.name; });

// --- Every length form the reader takes ---------------------------------------------------

struct ReadFormCase
{
    const char *name;
    // The whole stored string: header and text together.
    QByteArray keyBytes;
    QString expected;
};

void PrintTo(const ReadFormCase &c, std::ostream *os)
{
    *os << c.name;
}

class ArchiveStringRead : public ::testing::TestWithParam<ReadFormCase>
{
};

TEST_P(ArchiveStringRead, ReadsTheText)
{
    const ReadFormCase &c = GetParam();
    for (const ReadPath &path : kReadPaths) {
        SCOPED_TRACE(path.name);
        MealLog log;
        ASSERT_EQ(path.read(recordWithKeyBytes(c.keyBytes), log).error, RecordError::None);
        ASSERT_EQ(log.m_breakfast.GetCount(), 1);
        // The key is printed by hand because EXPECT_TRUE would otherwise report only that the
        // comparison was false.
        EXPECT_TRUE(log.m_breakfast.at(0).key == c.expected)
            << ::testing::PrintToString(log.m_breakfast.at(0).key);
        // The item follows the key directly, so it comes out right only if the reader used up
        // exactly the key's bytes.
        EXPECT_EQ(log.m_breakfast.at(0).items, QStringList{QStringLiteral("x")});
    }
}

// A length field of all ones passes on to the next wider one, from 1 to 2, 4 and 8 bytes; the
// names count all of them, so 1 + 2 + 4 + 8 gives the 15-byte form. The reader accepts a wider
// form than the value needs, as with 3 in 15 bytes. An 8-bit length counts bytes, not characters:
// 82 A0 has length 2 and is one character.
INSTANTIATE_TEST_SUITE_P(
    Forms, ArchiveStringRead,
    ::testing::Values(
        ReadFormCase{"EightBit1ByteLength", QByteArray::fromHex("03 61 62 63"),
                     QStringLiteral("abc")},
        ReadFormCase{"EightBitEmpty", QByteArray::fromHex("00"), QString()},
        ReadFormCase{"EightBitShiftJis", QByteArray::fromHex("02 82 A0"), QStringLiteral("あ")},
        ReadFormCase{"EightBitShiftJisMixed", QByteArray::fromHex("07 82 B2 94 D1 31 B1 B2"),
                     QStringLiteral("ご飯1ｱｲ")},
        ReadFormCase{"EightBit3ByteLength", QByteArray::fromHex("FF 03 00 61 62 63"),
                     QStringLiteral("abc")},
        ReadFormCase{"EightBit7ByteLength", QByteArray::fromHex("FF FF FF 03 00 00 00 61 62 63"),
                     QStringLiteral("abc")},
        ReadFormCase{"EightBit15ByteLength",
                     QByteArray::fromHex("FF FF FF FF FF FF FF 03 00 00 00 00 00 00 00 61 62 63"),
                     QStringLiteral("abc")},
        ReadFormCase{"Utf16Empty", QByteArray::fromHex("FF FE FF 00"), QString()},
        ReadFormCase{"Utf16_1ByteLength", QByteArray::fromHex("FF FE FF 02 42 30 44 30"),
                     QStringLiteral("あい")},
        ReadFormCase{"Utf16_3ByteLength", QByteArray::fromHex("FF FE FF FF 02 00 42 30 44 30"),
                     QStringLiteral("あい")},
        ReadFormCase{"Utf16_7ByteLength",
                     QByteArray::fromHex("FF FE FF FF FF FF 02 00 00 00 42 30 44 30"),
                     QStringLiteral("あい")},
        ReadFormCase{"Utf16_15ByteLength",
                     QByteArray::fromHex(
                         "FF FE FF FF FF FF FF FF FF FF 02 00 00 00 00 00 00 00 42 30 44 30"),
                     QStringLiteral("あい")},
        // Behind the tag, FFFE is a length, not a second tag.
        ReadFormCase{"Utf16LengthFFFEAfterTag",
                     RecordBytes().hex("FF FE FF FF FE FF").utf16(unitPattern(65534)),
                     unitPattern(65534)},
        ReadFormCase{"Utf16LongerThanBlock",
                     RecordBytes().hex("FF FE FF FF FF FF").u32(70000).utf16(unitPattern(70000)),
                     unitPattern(70000)},
        ReadFormCase{"Utf16LoneSurrogateAndNul", QByteArray::fromHex("FF FE FF 02 00 D8 00 00"),
                     units(u"\xD800\0"sv)}),
    [](const ::testing::TestParamInfo<ReadFormCase> &info) { return info.param.name; });

// --- Lengths the reader refuses ------------------------------------------------------

struct BadLengthCase
{
    const char *name;
    // A complete input from its first entry count on, not only the string with the bad length.
    QByteArray file;
    RecordError error;
};

void PrintTo(const BadLengthCase &c, std::ostream *os)
{
    *os << c.name;
}

class RecordBadLength : public ::testing::TestWithParam<BadLengthCase>
{
};

TEST_P(RecordBadLength, FailsWithoutAllocatingForTheLength)
{
    const BadLengthCase &c = GetParam();
    for (const ReadPath &path : kReadPaths) {
        SCOPED_TRACE(path.name);
        MealLog log = sampleLog();
        RecordStatus status;
        {
            // The cap holds for the read alone. It is lifted at the end of this block, so that the
            // checks and any failure messages can allocate freely.
            const AddressSpaceCap cap;
            status = path.read(c.file, log);
        }
        EXPECT_EQ(status.error, c.error);
        EXPECT_TRUE(isEmptyLog(log));
    }
    // The reads that keep one key have to stop at the same error, also when the bad length belongs
    // to an entry they pass over.
    expectPartialReadsAgree(c.file);
}

// Builds a file of one entry whose key claims the given length. keyHex must end where the wide
// length field begins, and lengthBytes must be the width it announces: 4 writes 32 bits, any other
// value 64.
QByteArray withKey(const char *keyHex, quint64 length, int lengthBytes)
{
    RecordBytes bytes;
    bytes.i32(1).hex(keyHex);
    if (lengthBytes == 4)
        bytes.u32(quint32(length));
    else
        bytes.u64(length);
    // A few bytes of text, far fewer than the length claims.
    return bytes.hex("61 00 62 00 63 00 64 00");
}

// FF FE FF is the tag, then FF and FF FF pass over the one-byte and two-byte lengths, so a 4-byte
// length has to follow.
const char kUtf16Tag32[] = "FF FE FF FF FF FF";
// Four more bytes of FF pass over the 4-byte length too, which leaves the 8-byte one.
const char kUtf16Tag64[] = "FF FE FF FF FF FF FF FF FF FF";
// The same steps without the tag, which makes it an 8-bit text.
const char kEightBit32[] = "FF FF FF";
const char kEightBit64[] = "FF FF FF FF FF FF FF";

// BadFormat is for lengths the format rules out, EndOfFile for lengths it allows but the input
// cannot fill. UTF-16 lengths from 2^31 on are ruled out in either width. For 8-bit texts that is
// so in the 8-byte field, while 0xFFFFFFF0 in the 4-byte field only runs past the end. The dropped
// items sit under a repeated key: their texts are not kept, but their lengths are judged alike.
INSTANTIATE_TEST_SUITE_P(
    Lengths, RecordBadLength,
    ::testing::Values(
        BadLengthCase{"Utf16Length2Pow31", withKey(kUtf16Tag32, 0x80000000u, 4),
                      RecordError::BadFormat},
        BadLengthCase{"Utf16LengthFFFFFFFE", withKey(kUtf16Tag32, 0xFFFFFFFEu, 4),
                      RecordError::BadFormat},
        BadLengthCase{"Utf16Length64Bit2Pow31", withKey(kUtf16Tag64, 0x80000000u, 8),
                      RecordError::BadFormat},
        BadLengthCase{"Utf16Length64BitAllOnes", withKey(kUtf16Tag64, ~quint64(0), 8),
                      RecordError::BadFormat},
        BadLengthCase{"EightBitLength64Bit2Pow31", withKey(kEightBit64, 0x80000000u, 8),
                      RecordError::BadFormat},
        BadLengthCase{"EightBitLength64Bit2Pow32", withKey(kEightBit64, 0x100000000u, 8),
                      RecordError::BadFormat},
        // Lengths the format allows, in a file too short for them.
        BadLengthCase{"Utf16Length64BitIntMax", withKey(kUtf16Tag64, 0x7FFFFFFFu, 8),
                      RecordError::EndOfFile},
        BadLengthCase{"EightBitLength64BitIntMax", withKey(kEightBit64, 0x7FFFFFFFu, 8),
                      RecordError::EndOfFile},
        // 30 bytes that claim a text of almost 4 GB.
        BadLengthCase{"Utf16Length7FFFFFF0In30Bytes",
                      RecordBytes().i32(1).hex(kUtf16Tag32).u32(0x7FFFFFF0u).raw(QByteArray(16, 'a')),
                      RecordError::EndOfFile},
        BadLengthCase{"EightBitLengthFFFFFFF0", withKey(kEightBit32, 0xFFFFFFF0u, 4),
                      RecordError::EndOfFile},
        BadLengthCase{"Utf16Length3ByteFormShort", RecordBytes().i32(1).hex("FF FE FF FF FD FF 61 00"),
                      RecordError::EndOfFile},
        // The same limits hold for the items of an entry that is dropped.
        BadLengthCase{"DroppedItemLength2Pow31",
                      RecordBytes().i32(2).text(u"20240105").i32(0).text(u"20240105").i32(1)
                          .hex(kUtf16Tag32).u32(0x80000000u).hex("61 00"),
                      RecordError::BadFormat},
        BadLengthCase{"DroppedItemLength7FFFFFF0",
                      RecordBytes().i32(2).text(u"20240105").i32(0).text(u"20240105").i32(1)
                          .hex(kUtf16Tag32).u32(0x7FFFFFF0u).hex("61 00"),
                      RecordError::EndOfFile},
        BadLengthCase{"DroppedEightBitItemBeyondTheFile",
                      RecordBytes().i32(2).text(u"20240105").i32(0).text(u"20240105").i32(1)
                          .hex(kEightBit32).u32(0x10).hex("61 62"),
                      RecordError::EndOfFile},
        BadLengthCase{"ItemLength7FFFFFF0",
                      RecordBytes().i32(1).text(u"20240105").i32(1).hex(kUtf16Tag32).u32(0x7FFFFFF0u)
                          .hex("61 00"),
                      RecordError::EndOfFile}),
    [](const ::testing::TestParamInfo<BadLengthCase> &info) { return info.param.name; });

// A pipe is read up to kUnsizedInputCap bytes: a count or a length that
// more than the rest of that can hold ends the read where it stands,
// instead of after reading and holding what follows.
TEST(RecordFile, ClaimsBeyondWhatAPipeMayHoldEndTheReadAtOnce)
{
    const struct
    {
        const char *name;
        QByteArray start;
        // Chosen so that the bytes after the claim make sense to a reader that goes on: zeros read
        // as empty keys, counts and items, and 'a' as text. Nothing but the claim itself can then
        // end the read early.
        char fill;
    } cases[] = {
        {"entry count", RecordBytes().i32(0x7FFFFFFF), '\0'},
        {"item count", RecordBytes().i32(1).text(u"20240105").i32(0x7FFFFFFF), '\0'},
        {"text length", RecordBytes().i32(1).hex(kEightBit32).u32(0x50000000u), 'a'},
        {"length of a dropped item",
         RecordBytes().i32(2).text(u"20240105").i32(0).text(u"20240105").i32(1).hex(kEightBit32)
             .u32(0x50000000u),
         'a'},
    };
    // 16 MB of a pipe that would go on: reading past them fails.
    constexpr qsizetype kGiven = 16 * 1024 * 1024;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The input is filled up to exactly kGiven bytes and the device fails after as many, so a
        // reader that goes on past them reports FileGeneric instead of EndOfFile.
        SequentialReader input(c.start + QByteArray(kGiven - c.start.size(), c.fill), kGiven);
        MealLog log = sampleLog();
        EXPECT_EQ(readRecords(input, log).error, RecordError::EndOfFile);
        EXPECT_TRUE(isEmptyLog(log));
        // Bytes left over show that the read stopped at the claim and did not first take in what
        // follows.
        EXPECT_GT(input.bytesAvailable(), 0);
    }
}

// What an open that failed is shown as. The system's own errors are real
// only on a failing disk (EIO) or with another program holding the file,
// so they are given here as the open would report them.
TEST(OpenFailure, EachCauseHasTheNearestMessage)
{
    // The kind alone does not settle the message: AccessDenied covers four system errors here, of
    // which EIO and EBUSY get messages of their own and the other two stay AccessDenied. The
    // remaining kinds carry no system error and are told apart by kind.
    const struct
    {
        const char *name;
        ReadableFile::Kind kind;
        int systemError;
        RecordError shown;
    } cases[] = {
        {"disk failing", ReadableFile::AccessDenied, EIO, RecordError::HardwareIO},
        {"permission", ReadableFile::AccessDenied, EACCES, RecordError::AccessDenied},
        {"busy", ReadableFile::AccessDenied, EBUSY, RecordError::SharingViolation},
        {"too many open files", ReadableFile::AccessDenied, EMFILE, RecordError::AccessDenied},
        {"deleted folder", ReadableFile::Deleted, 0, RecordError::FileNotFound},
        {"folder", ReadableFile::BadPath, 0, RecordError::BadPath},
        {"device", ReadableFile::Refused, 0, RecordError::AccessDenied},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the two fields set here describe the failure; no file is opened, and the path is
        // merely passed along.
        ReadableFile opened;
        opened.kind = c.kind;
        opened.systemError = c.systemError;
        EXPECT_EQ(openFailureCause(opened, QStringLiteral("/tmp/log.pmr")), c.shown);
    }
}

// --- Counts and entries ----------------------------------------------------------------

struct ReadLogCase
{
    const char *name;
    QByteArray file;
    std::function<MealLog()> expected;
};

void PrintTo(const ReadLogCase &c, std::ostream *os)
{
    *os << c.name;
}

class RecordReadLog : public ::testing::TestWithParam<ReadLogCase>
{
};

// Covers input that is unusual but still valid, so each case has to succeed and give the stated
// log.
TEST_P(RecordReadLog, ReadsTheLog)
{
    const ReadLogCase &c = GetParam();
    for (const ReadPath &path : kReadPaths) {
        SCOPED_TRACE(path.name);
        MealLog log;
        ASSERT_EQ(path.read(c.file, log).error, RecordError::None);
        EXPECT_EQ(log, c.expected());
    }
    expectPartialReadsAgree(c.file);
}

// The three keys ascend as text just as they do as dates; the cases with keys out of order rely on
// that.
const QString kDay1 = QStringLiteral("20240105");
const QString kDay2 = QStringLiteral("20240106");
const QString kDay3 = QStringLiteral("20240201");

// 40 keys in descending order, then the same 40 again: each key's first
// list must win whatever order the entries are put in.
QByteArray fortyKeysTwiceDescending()
{
    RecordBytes bytes;
    // The count covers both passes, 40 keys with the list "first" and the same 40 with "second".
    bytes.i32(80);
    for (const char *list : {"first", "second"}) {
        // The days run past 31, so some keys are no real dates. That does not matter here, since
        // the reader takes a key as plain text. The padding to two digits makes the order of the
        // texts that of the numbers.
        for (int day = 40; day >= 1; --day)
            bytes.text(QStringLiteral("202401%1").arg(day, 2, 10, QChar(u'0'))).i32(1).text(
                QString::fromLatin1(list));
    }
    return bytes.i32(0).i32(0);
}

// Puts the keys in one by one in ascending order, so the expected log does not depend on how the
// reader sorts or drops entries.
MealLog fortyKeysFirstLists()
{
    MealLog log;
    for (int day = 1; day <= 40; ++day)
        log.m_breakfast.ReplaceMealList(QStringLiteral("202401%1").arg(day, 2, 10, QChar(u'0')),
                                        {QStringLiteral("first")});
    return log;
}

// A negative count is taken as zero, and the next field follows at once: after a breakfast count
// of -1 the next number is already lunch's count. A repeated key keeps its first list, but the
// later items still have to be stepped over to reach the next entry. In
// EightBitTextEndingMidCharacter the bytes 82 and B1 would form one character if the first were
// carried over into the second text.
INSTANTIATE_TEST_SUITE_P(
    Logs, RecordReadLog,
    ::testing::Values(
        ReadLogCase{"NegativeEntryCountIsEmptyTable",
                    RecordBytes().i32(-1).i32(1).text(kDay1).i32(1).text(u"パン").i32(0),
                    [] { return makeLog({}, {{kDay1, {QStringLiteral("パン")}}}, {}); }},
        ReadLogCase{"MostNegativeEntryCount",
                    RecordBytes().i32(0).i32(0).i32(INT_MIN),
                    [] { return MealLog(); }},
        ReadLogCase{"NegativeItemCountIsEmptyList",
                    RecordBytes().i32(2).text(kDay1).i32(-5).text(kDay2).i32(1).text(u"パン")
                        .i32(0).i32(0),
                    [] { return makeLog({{kDay1, {}}, {kDay2, {QStringLiteral("パン")}}}, {}, {}); }},
        ReadLogCase{"ZeroItemCountKeepsTheKey",
                    RecordBytes().i32(0).i32(1).text(kDay1).i32(0).i32(0),
                    [] { return makeLog({}, {{kDay1, {}}}, {}); }},
        ReadLogCase{"DuplicateKeyKeepsFirstList",
                    RecordBytes().i32(3).text(kDay1).i32(1).text(u"a").text(kDay1).i32(2).text(u"b")
                        .text(u"c").text(kDay2).i32(1).text(u"d")
                        .i32(1).text(kDay1).i32(1).text(u"e").i32(0),
                    [] {
                        // Only the list with b and c is dropped. The same key in lunch keeps its
                        // e, because repeats are judged within one table.
                        return makeLog({{kDay1, {"a"}}, {kDay2, {"d"}}}, {{kDay1, {"e"}}}, {});
                    }},
        // A dropped entry's items are passed over in every form the format
        // has, an odd-length 8-bit one first so that the rest lie unaligned.
        ReadLogCase{"RepeatedKeysItemsInEveryFormArePassedOver",
                    RecordBytes().i32(3).text(kDay1).i32(1).text(u"a").text(kDay1).i32(5)
                        .hex("03 61 62 63").hex("FF 02 00 61 62")
                        .hex("FF FE FF FF 02 00 42 30 44 30").hex("FF FE FF FF 2C 01").utf16(unitPattern(300))
                        .hex("FF FF FF 01 00 00 00 61")
                        .text(kDay2).i32(1).text(u"d").i32(0).i32(0),
                    [] { return makeLog({{kDay1, {"a"}}, {kDay2, {"d"}}}, {}, {}); }},
        // An 8-bit text that ends inside a character leaves nothing behind
        // for the next one: its lone lead byte is dropped.
        ReadLogCase{"EightBitTextEndingMidCharacter",
                    RecordBytes().i32(1).hex("01 82").i32(1).hex("01 B1").i32(0).i32(0),
                    [] { return makeLog({{QString(), {QStringLiteral("ｱ")}}}, {}, {}); }},
        ReadLogCase{"FortyKeysTwiceInDescendingOrder", fortyKeysTwiceDescending(),
                    fortyKeysFirstLists},
        ReadLogCase{"RepeatedKeySpelledWithNulKeepsFirstList",
                    RecordBytes().i32(3).text(kDay2).i32(0).text(units(u"20240105\0X"sv)).i32(1)
                        .text(u"a").text(kDay1).i32(1).text(u"b").i32(0).i32(0),
                    [] {
                        // The spelling with U+0000 comes first in the file, so both that spelling
                        // and its list stay, and the plain 20240105 after it is dropped.
                        return makeLog({{units(u"20240105\0X"sv), {"a"}}, {kDay2, {}}}, {}, {});
                    }},
        ReadLogCase{"SameKeyInEachTable",
                    RecordBytes().i32(1).text(kDay1).i32(1).text(u"a").i32(1).text(kDay1).i32(1)
                        .text(u"b").i32(1).text(kDay1).i32(2).text(u"c").text(u"c"),
                    [] {
                        // Repeats count for keys only: the two equal items of one list both stay.
                        return makeLog({{kDay1, {"a"}}}, {{kDay1, {"b"}}}, {{kDay1, {"c", "c"}}});
                    }},
        ReadLogCase{"DescendingKeys",
                    RecordBytes().i32(3).text(kDay3).i32(1).text(u"3").text(kDay2).i32(1).text(u"2")
                        .text(kDay1).i32(1).text(u"1").i32(0).i32(0),
                    [] {
                        return makeLog({{kDay1, {"1"}}, {kDay2, {"2"}}, {kDay3, {"3"}}}, {}, {});
                    }},
        // A key that repeats a date's text up to a U+0000, or another key's,
        // is dropped also when the keys came out of order.
        ReadLogCase{"OtherKeysAmongDatesOutOfOrder",
                    RecordBytes().i32(6).text(u"2024010A").i32(1).text(u"a").text(kDay2).i32(1)
                        .text(u"b").text(u"202401").i32(1).text(u"c")
                        .text(units(u"20240106\0Y"sv)).i32(1).text(u"d").text(kDay1).i32(1)
                        .text(u"e").text(units(u"2024010A\0Z"sv)).i32(1).text(u"f")
                        .i32(0).i32(0),
                    [] {
                        // Of six entries four remain. The key ending in Y compares as 20240106 and
                        // the one ending in Z as 2024010A, both already present, so d and f are
                        // dropped. The rest is sorted as text, which puts 202401 before the dates
                        // and 2024010A after them.
                        return makeLog({{QStringLiteral("202401"), {"c"}}, {kDay1, {"e"}},
                                        {kDay2, {"b"}}, {QStringLiteral("2024010A"), {"a"}}},
                                       {}, {});
                    }},
        // An 8-bit key of odd length puts every later text at an odd offset.
        ReadLogCase{"LaterTablesAtOddOffsets",
                    RecordBytes().i32(1).hex("03 61 62 63").i32(1).text(u"パン").i32(1).text(kDay1)
                        .i32(2).text(u"ごはん").text(u"みそ汁").i32(1).text(kDay2).i32(0),
                    [] {
                        return makeLog({{QStringLiteral("abc"), {QStringLiteral("パン")}}},
                                       {{kDay1, {QStringLiteral("ごはん"), QStringLiteral("みそ汁")}}},
                                       {{kDay2, {}}});
                    }},
        ReadLogCase{"TrailingBytesIgnored",
                    RecordBytes().raw(kBreadLogBytes).hex("01 00 00 00 FF FE FF 08 DE AD"),
                    breadLog},
        ReadLogCase{"TrailingBytesAfterEmptyLog",
                    RecordBytes().i32(0).i32(0).i32(0).i32(-1).i32(7),
                    [] { return MealLog(); }}),
    [](const ::testing::TestParamInfo<ReadLogCase> &info) { return info.param.name; });

TEST(RecordFile, DescendingKeysAreSavedAscending)
{
    // Two tables have their keys in descending order, with an empty one between them. The item "2"
    // belongs to the later day, so a sort that moved keys without their lists would show in the
    // saved bytes.
    const QByteArray descending = RecordBytes()
                                      .i32(2).text(kDay2).i32(1).text(u"2").text(kDay1).i32(0)
                                      .i32(0).i32(2).text(kDay3).i32(0).text(kDay1).i32(0);
    const QByteArray ascending = RecordBytes()
                                     .i32(2).text(kDay1).i32(0).text(kDay2).i32(1).text(u"2")
                                     .i32(0).i32(2).text(kDay1).i32(0).text(kDay3).i32(0);
    MealLog log;
    ASSERT_TRUE(readFromBuffer(descending, log).ok());
    EXPECT_EQ(recordBytes(log), ascending);
}

TEST(RecordFile, HugeCountsWithFewEntriesEndTheFile)
{
    // 0x7FFFFFFF is positive and so not taken as an empty table or list. The third case swaps the
    // last 4 bytes of the bread log, the dinner count, for it, so the failure comes after two
    // tables were read well and still has to empty the log.
    const struct
    {
        const char *name;
        QByteArray file;
    } cases[] = {
        {"entry count", RecordBytes().i32(0x7FFFFFFF).text(kDay1).i32(0).text(kDay2).i32(0)},
        {"item count", RecordBytes().i32(1).text(kDay1).i32(0x7FFFFFFF).text(u"a").text(u"b")},
        {"entry count of a later table",
         RecordBytes().raw(kBreadLogBytes.first(kBreadLogBytes.size() - 4)).i32(0x7FFFFFFF)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const ReadPath &path : kReadPaths) {
            SCOPED_TRACE(path.name);
            MealLog log = sampleLog();
            RecordStatus status;
            {
                // Under the cap, setting aside room for two thousand million entries or items
                // would fail instead of passing unnoticed.
                const AddressSpaceCap cap;
                status = path.read(c.file, log);
            }
            EXPECT_EQ(status.error, RecordError::EndOfFile);
            EXPECT_TRUE(isEmptyLog(log));
        }
        expectPartialReadsAgree(c.file);
    }
}

// --- Failures leave nothing behind -------------------------------------------------------

TEST(RecordFile, EveryTruncationEndsTheFileAndEmptiesTheLog)
{
    const QByteArray whole = recordBytes(sampleLog());
    // Makes sure the sample is long enough for the cuts to fall in many different fields.
    ASSERT_GT(whole.size(), 100);
    for (const ReadPath &path : kReadPaths) {
        SCOPED_TRACE(path.name);
        // Starts at 0, so a file without a single byte is an error too; an empty log takes its
        // twelve zero bytes. The full length is left out, as it has to succeed and is read after
        // the loop.
        for (qsizetype size = 0; size < whole.size(); ++size) {
            SCOPED_TRACE(size);
            MealLog log = sampleLog();
            EXPECT_EQ(path.read(whole.first(size), log).error, RecordError::EndOfFile);
            EXPECT_TRUE(isEmptyLog(log));
        }
        MealLog log;
        EXPECT_EQ(path.read(whole, log).error, RecordError::None);
        EXPECT_EQ(log, sampleLog());
    }
    // Here the full length is included, because both outcomes only have to match those of the full
    // read.
    for (qsizetype size = 0; size <= whole.size(); ++size) {
        SCOPED_TRACE(size);
        expectPartialReadsAgree(whole.first(size));
    }
}

TEST(RecordFile, DeviceReadErrorIsNotEndOfFile)
{
    const QByteArray whole = recordBytes(sampleLog());
    // The device fails before the first byte, inside the first entry count, right behind it,
    // further on, halfway, and with only the last byte outstanding.
    for (const qint64 failAfter : {qint64(0), qint64(1), qint64(4), qint64(13),
                                   qint64(whole.size() / 2), qint64(whole.size() - 1)}) {
        SCOPED_TRACE(failAfter);
        SequentialReader device(whole, failAfter);
        MealLog log = sampleLog();
        // A cut-off file gives EndOfFile; a device that reports an error must not be mistaken for
        // one, even though the bytes stop at the same place.
        EXPECT_EQ(readRecords(device, log).error, RecordError::FileGeneric);
        EXPECT_TRUE(isEmptyLog(log));
    }
}

TEST(RecordFile, DeviceWriteErrorIsReported)
{
    const struct
    {
        const char *name;
        MealLog log;
    } cases[] = {
        {"empty log", MealLog()},
        {"sample", sampleLog()},
        {"text longer than a block",
         makeLog({{kDay1, {QStringLiteral("a"), unitPattern(40000), QStringLiteral("b")}}}, {}, {})},
        {"many small entries",
         [] {
             // The lambda is called on the spot, so the case holds the finished log. Starting at
             // 10000000 makes each of the 4000 keys a different one of eight digits.
             MealLog log;
             for (int i = 0; i < 4000; ++i)
                 log.m_lunch.ReplaceMealList(QString::number(10000000 + i), {QStringLiteral("ごはん")});
             return log;
         }()},
        {"several of the writer's buffers",
         [] {
             MealLog log;
             for (int i = 0; i < 30000; ++i)
                 log.m_dinner.ReplaceMealList(QString::number(20000000 + i),
                                              {QStringLiteral("焼き魚"), QString::number(i)});
             // One text of 600000 bytes, three times as many as a 100000-unit text takes, next to
             // 30000 small entries: both ways of filling the writer's buffer occur in one log.
             log.m_breakfast.ReplaceMealList(kDay1, {unitPattern(300000)});
             return log;
         }()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray whole = recordBytes(c.log);
        for (const qint64 accept : {qint64(0), qint64(3), qint64(whole.size() / 2),
                                    qint64(65536), qint64(whole.size() - 1)}) {
            // A device that takes at least the whole log would not fail. For the empty log of 12
            // bytes this leaves out 65536, and the limits 0, 3, 6 and 11 remain.
            if (accept >= whole.size())
                continue;
            SCOPED_TRACE(accept);
            FailingWriter device(accept);
            // When the bytes still fit in the writer's buffer, the device refuses them only at the
            // final flush, so that result has to reach the returned status as well.
            EXPECT_FALSE(writeRecords(device, c.log).ok());
        }
        // With room for every byte, the same device takes the whole log.
        FailingWriter roomy(whole.size());
        EXPECT_TRUE(writeRecords(roomy, c.log).ok());
        // Shows that the pieces the writer hands over join without gaps or repeats, and that the
        // failures above came from the limit alone.
        EXPECT_EQ(roomy.written(), whole);
    }
}

} // namespace
