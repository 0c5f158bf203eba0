/*
 * Pins the CSV export to exact bytes. A small catalog and a meal log are run through exportCsv and
 * compared with literal rows, then a ten-year log goes through writeCsv, whose blocks, joined in
 * order, must equal what exportCsv returns for the same arguments. Field quoting is checked
 * separately, by calling csvField directly.
 */
#include "csvexport.h"

#include "test_support.h"

#include <gtest/gtest.h>

using namespace std::literals;

namespace {

FoodCatalog csvCatalog()
{
    // The position of a list decides the category its foods get in the expected rows: 主食, 主菜, 副菜,
    // then 汁物. ご飯:007 comes out as 7 and パン, with nothing after the colon, as 0.
    FoodCatalog catalog;
    // 鮭の塩焼き is in two lists: the first one names its category.
    EXPECT_TRUE(catalog.loadFromContents(
        {QByteArray("ごはん:252\nご飯:007\nパン:\n"), QByteArray("鮭の塩焼き:130\n"),
         QByteArray("おひたし:20\n鮭の塩焼き:99\n"), QByteArray("みそ汁:30\n")}));
    return catalog;
}

// The first three bytes are the UTF-8 byte order mark. The header is expected even when no rows
// follow.
const QByteArray kHeader = "\xEF\xBB\xBF" "日付,食事,品名,カテゴリ,kcal\r\n";

MealLog csvLog()
{
    // Breakfast, lunch and dinner, with days deliberately out of order so that the export has to
    // sort them. The sv literal keeps the characters after the embedded NUL in the key; that entry
    // is still expected under 2026-12-17.
    return makeLog(
        {{"20261216", {q("パン"), q("ご飯")}},
         {"20261215", {q("ごはん"), q("みそ汁")}},
         {"2026121", {q("ごはん")}},
         {units(u"20261217\0x"sv), {q("ごはん")}},
         {"20260230", {q("ごはん"), q("みそ汁")}},
         {"20261218", {}}},
        {{"20261215", {q("鮭, \"塩\"\n焼き"), q("鮭の塩焼き")}}},
        {{"20261215", {q("ケーキ"), q("おひたし"), q("ケーキ")}}, {"20261216", {q("鮭の塩焼き")}}});
}

// Both ends of a range are included, and a range that ends before it starts yields no rows. A food
// the catalog lacks, such as ケーキ, keeps its row with category and kcal empty, and repeats within a
// meal are kept.
TEST(CsvExport, WritesEveryDatedFoodInOrder)
{
    const struct
    {
        const char *name;
        std::optional<DateRange> range;
        QByteArray rows;
    } cases[] = {
        {"AllDays", std::nullopt,
         "2026-12-15,朝食,ごはん,主食,252\r\n"
         "2026-12-15,朝食,みそ汁,汁物,30\r\n"
         "2026-12-15,昼食,\"鮭, \"\"塩\"\"\n焼き\",,\r\n"
         "2026-12-15,昼食,鮭の塩焼き,主菜,130\r\n"
         "2026-12-15,夕食,ケーキ,,\r\n"
         "2026-12-15,夕食,おひたし,副菜,20\r\n"
         "2026-12-15,夕食,ケーキ,,\r\n"
         "2026-12-16,朝食,パン,主食,0\r\n"
         "2026-12-16,朝食,ご飯,主食,7\r\n"
         "2026-12-16,夕食,鮭の塩焼き,主菜,130\r\n"
         "2026-12-17,朝食,ごはん,主食,252\r\n"},
        {"OneDay", DateRange{QDate(2026, 12, 16), QDate(2026, 12, 16)},
         "2026-12-16,朝食,パン,主食,0\r\n"
         "2026-12-16,朝食,ご飯,主食,7\r\n"
         "2026-12-16,夕食,鮭の塩焼き,主菜,130\r\n"},
        {"DaysWithEmptyListsOnly", DateRange{QDate(2026, 12, 18), QDate(2026, 12, 31)}, ""},
        {"EmptyRange", DateRange{QDate(2026, 12, 16), QDate(2026, 12, 15)}, ""},
    };
    const FoodCatalog catalog = csvCatalog();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CsvExport csv = exportCsv(csvLog(), catalog, c.range);
        EXPECT_EQ(csv.bytes, kHeader + c.rows);
        // 2026121 and 20260230 name no date: three foods no row can date.
        EXPECT_EQ(csv.leftOutFoods, 3);
    }
}

// Ten years of three meals: far more than one block of the file.
MealLog decadeLog()
{
    MealLog log;
    for (QDate day(2016, 1, 1); day.year() < 2026; day = day.addDays(1)) {
        const QString key = day.toString(QStringLiteral("yyyyMMdd"));
        log.m_breakfast.ReplaceMealList(key, {q("ごはん"), q("みそ汁")});
        log.m_lunch.ReplaceMealList(key, {q("鮭の塩焼き")});
        log.m_dinner.ReplaceMealList(key, {q("おひたし"), q("ケーキ"), q("パン")});
    }
    return log;
}

// However long the log, the file goes to the sink in blocks of a bounded
// size that together are exportCsv's file; a sink that fails a block is
// handed nothing more.
TEST(CsvExport, WritesALongLogInBoundedBlocks)
{
    const MealLog log = decadeLog();
    const FoodCatalog catalog = csvCatalog();
    const CsvExport whole = exportCsv(log, catalog, std::nullopt, true);
    // The bound is 66560 bytes, so a file over four times that needs at least five blocks, enough
    // for the refusals at blocks 1 to 3 below.
    constexpr qsizetype kBlockBound = 64 * 1024 + 1024;
    ASSERT_GT(whole.bytes.size(), 4 * kBlockBound);

    QByteArray joined;
    qsizetype largest = 0;
    const CsvWritten written = writeCsv(
        [&](QByteArrayView block) {
            largest = std::max(largest, block.size());
            joined += block;
            return true;
        },
        log, catalog, std::nullopt, true);
    EXPECT_TRUE(written.ok);
    EXPECT_LE(largest, kBlockBound);
    EXPECT_EQ(joined, whole.bytes);

    for (const int refused : {1, 2, 3}) {
        SCOPED_TRACE(refused);
        int handed = 0;
        // With refused at 2, the first call returns true (1 < 2) and the second false (2 < 2);
        // handed would reach 3 if writing went on.
        const CsvWritten failed = writeCsv([&](QByteArrayView) { return ++handed < refused; },
                                           log, catalog, std::nullopt, true);
        EXPECT_FALSE(failed.ok);
        EXPECT_EQ(handed, refused);
    }
}

// A leading =, +, -, @, tab or CR gets an apostrophe inside the quotes, while a=b stays bare
// because its sign is not first. Inner quotes are doubled, and an outer blank forces quoting, the
// full-width U+3000 included.
TEST(CsvExport, QuotesWhatSpreadsheetsWouldSplitOrRun)
{
    const struct
    {
        const char *text;
        const char *field;
    } cases[] = {
        {"ごはん", "ごはん"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line\r\nbreak", "\"line\r\nbreak\""},
        {"cr\ronly", "\"cr\ronly\""},
        {"lf\nonly", "\"lf\nonly\""},
        {"semi;colon", "\"semi;colon\""},
        {"tab\tinside", "\"tab\tinside\""},
        {" leading blank", "\" leading blank\""},
        {"trailing blank ", "\"trailing blank \""},
        {"全角空白\u3000", "\"全角空白\u3000\""},
        {"in between", "in between"},
        {"=1+1", "\"'=1+1\""},
        {"+81", "\"'+81\""},
        {"-5", "\"'-5\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"\tHYPERLINK", "\"'\tHYPERLINK\""},
        {"\rcr first", "\"'\rcr first\""},
        {"=\"quoted\"", "\"'=\"\"quoted\"\"\""},
        {"a=b", "a=b"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(csvField(q(c.text)), QByteArray(c.field));
    }
}

} // namespace
