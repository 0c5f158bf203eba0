/*
 * Checks the path from catalog bytes to foods: readCatalogLines cuts UTF-8 or marked UTF-16 text
 * into lines, parseCatalogLine accepts or skips a line, and FoodCatalog puts the accepted ones
 * into a list per category and one calorie table keyed by name. The first accepted line for a name
 * decides its calories and nutrients, with the files taken in category order. A load that fails
 * leaves the lists and the table empty. The last tests cover the order in which findCatalogDir
 * tries folders; they switch the current folder and HOME for the whole process, so they need to
 * run one at a time.
 */
#include "foodcatalog.h"

#include "test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string_view>

using namespace std::literals;

namespace {

// --- One line ---------------------------------------------------------------------

struct LineCase
{
    const char *name;
    QString line;
    std::optional<CatalogLine> expected; // nullopt: the line is skipped
};

// Amounts are whole tenths of a gram, so 3.8 g is 38 and 12 g is 120. An empty optional means the
// amount is unknown, which differs from 0.
Nutrients grams(std::optional<int> protein, std::optional<int> fat,
               std::optional<int> carbohydrate, std::optional<int> salt)
{
    return {protein, fat, carbohydrate, salt};
}

// Adds the line's text to the name, so that a failure shows the input that was judged.
void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << c.name << ' ';
    PrintTo(c.line, os);
}

class CatalogLineParse : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(CatalogLineParse, AcceptsOrSkips)
{
    const LineCase &c = GetParam();
    const std::optional<CatalogLine> parsed = parseCatalogLine(c.line);
    // Must be fatal: the comparisons below dereference c.expected, which is only allowed when both
    // sides hold a line.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value());
    if (parsed) {
        EXPECT_EQ(parsed->name, c.expected->name);
        EXPECT_EQ(parsed->calorieText, c.expected->calorieText);
        // Compared one by one, so that a failure names the nutrient that differs.
        const Nutrients &got = parsed->nutrients;
        const Nutrients &want = c.expected->nutrients;
        EXPECT_EQ(got.protein, want.protein);
        EXPECT_EQ(got.fat, want.fat);
        EXPECT_EQ(got.carbohydrate, want.carbohydrate);
        EXPECT_EQ(got.salt, want.salt);
    }
}

// Leaving out the nutrients expects all four to be unknown, so the cases without them also check
// that nothing is read into those fields by mistake.
LineCase accepted(const char *name, QString line, QString itemName, QString calories,
                  Nutrients nutrients = {})
{
    return {name, std::move(line),
            CatalogLine{std::move(itemName), std::move(calories), nutrients}};
}

LineCase skipped(const char *name, QString line)
{
    return {name, std::move(line), std::nullopt};
}

const QString kRice = QStringLiteral("ご飯");

// Colons before the calorie text collapse, while after it each colon marks a place. In
// ":ご飯:::234:3.8::55.7:0" the name is ご飯, the calories 234, protein 38, fat unknown, carbohydrate
// 557 and salt 0. A blank run is not an empty one, so "ご飯: :3.8" has empty calories and then
// protein. A bad calorie text skips the whole line, but a bad nutrient only becomes unknown, as
// does one with two decimals or one above 999.9, or 99.9 for salt.
INSTANTIATE_TEST_SUITE_P(
    Lines, CatalogLineParse,
    ::testing::Values(
        accepted("NameAndCalories", QStringLiteral("ご飯:252"), kRice, "252"),
        accepted("BlanksAroundColon", QStringLiteral("ご飯 : 252 "), QStringLiteral("ご飯 "), "252"),
        accepted("ThirdFieldIgnored", QStringLiteral("ご飯:252:大盛り"), kRice, "252"),
        accepted("LeadingColon", QStringLiteral(":ご飯:252"), kRice, "252"),
        accepted("DoubleColon", QStringLiteral("ご飯::252"), kRice, "252"),
        accepted("NoCalories", QStringLiteral("みそ汁:"), QStringLiteral("みそ汁"), ""),
        accepted("BlankCalories", QStringLiteral("みそ汁:   "), QStringLiteral("みそ汁"), ""),
        accepted("OnlyCaloriesBecomeTheName", QStringLiteral(":252"), QStringLiteral("252"), ""),
        accepted("LeadingZerosKept", QStringLiteral("ご飯:007"), kRice, "007"),
        accepted("IdeographicSpace", units(u"ご飯:\u3000252"), kRice, "252"),
        accepted("Tabs", QStringLiteral("ご飯:\t252\t"), kRice, "252"),
        accepted("TrailingCarriageReturn", QStringLiteral("ご飯:252\r"), kRice, "252"),
        accepted("NextLine", units(u"ご飯:\u0085252\u0085"), kRice, "252"),
        accepted("NoBreakSpace", units(u"ご飯:\u00A0252"), kRice, "252"),
        accepted("MemoWithoutCalories", QStringLiteral("メモ:"), QStringLiteral("メモ"), ""),
        accepted("ColonThenColonsAfterName", QStringLiteral("パン:::150"), QStringLiteral("パン"), "150"),
        // Protein, fat, carbohydrate and salt after the calorie text.
        accepted("AllFourFields", QStringLiteral("ご飯:234:3.8:0.5:55.7:0"), kRice, "234",
                 grams(38, 5, 557, 0)),
        accepted("WholeGrams", QStringLiteral("ご飯:234:12:0:07:1"), kRice, "234",
                 grams(120, 0, 70, 10)),
        accepted("EmptyFieldKeepsItsPlace", QStringLiteral("ご飯:234::0.5:55.7:0"), kRice, "234",
                 grams({}, 5, 557, 0)),
        accepted("DashIsUnknown", QStringLiteral("ご飯:234:-:0.5:-:1.2"), kRice, "234",
                 grams({}, 5, {}, 12)),
        accepted("FewerFields", QStringLiteral("ご飯:234:3.8"), kRice, "234", grams(38, {}, {}, {})),
        accepted("ColonAfterCaloriesOnly", QStringLiteral("ご飯:234:"), kRice, "234"),
        accepted("FieldsAfterTheFourthIgnored", QStringLiteral("ご飯:234:1:2:3:4:5:大盛り"), kRice,
                 "234", grams(10, 20, 30, 40)),
        accepted("BlanksAroundFieldsTrimmed", units(u"ご飯:234: 3.8 :\u30000.5:55.7\t:0\r"), kRice,
                 "234", grams(38, 5, 557, 0)),
        accepted("ColonsBeforeCaloriesThenFields", QStringLiteral(":ご飯:::234:3.8::55.7:0"), kRice,
                 "234", grams(38, {}, 557, 0)),
        accepted("FieldsWithoutCalories", QStringLiteral("ご飯: :3.8:0.5:55.7:0"), kRice, "",
                 grams(38, 5, 557, 0)),
        accepted("LargestAmounts", QStringLiteral("ご飯:9:999.9:999.9:999.9:99.9"), kRice, "9",
                 grams(9999, 9999, 9999, 999)),
        accepted("AboveLargestAmounts", QStringLiteral("ご飯:9:1000:1000.0:99999999999999999999:100"),
                 kRice, "9"),
        accepted("TwoDecimals", QStringLiteral("ご飯:234:3.85:0.5:55.7:0"), kRice, "234",
                 grams({}, 5, 557, 0)),
        accepted("MalformedNumbers", QStringLiteral("ご飯:234:-1:1e3:+2:1,5"), kRice, "234"),
        accepted("PointWithoutDigits", QStringLiteral("ご飯:234:.5:5.:.:0..5"), kRice, "234"),
        accepted("BlankInsideField", QStringLiteral("ご飯:234:3 .8:1 2:0.5:0"), kRice, "234",
                 grams({}, {}, 5, 0)),
        accepted("FullWidthDigitField", QStringLiteral("ご飯:234:３.8:0.5:55.７:0"), kRice, "234",
                 grams({}, 5, {}, 0)),
        accepted("FullWidthPointAndUnit", QStringLiteral("ご飯:234:3．8:0.5g:55.7:0"), kRice, "234",
                 grams({}, {}, 557, 0)),
        skipped("FieldNamesComment",
                QStringLiteral("# 名前:kcal:たんぱく質(g):脂質(g):炭水化物(g):食塩相当量(g)")),
        skipped("FullWidthColon", QStringLiteral("ご飯：252")),
        skipped("FullWidthDigits", QStringLiteral("ご飯:２５２")),
        skipped("Unit", QStringLiteral("ご飯:252kcal")),
        skipped("Negative", QStringLiteral("ご飯:-5")),
        skipped("Plus", QStringLiteral("ご飯:+5")),
        skipped("ThousandsSeparator", QStringLiteral("ご飯:1,000")),
        skipped("BlankInsideNumber", QStringLiteral("ご飯:25 2")),
        skipped("Decimal", QStringLiteral("ご飯:25.2")),
        skipped("Comment", QStringLiteral("# 単位:kcal")),
        skipped("EmptyLine", QString()),
        skipped("BlankLine", QStringLiteral("   ")),
        skipped("NoColon", QStringLiteral("no colon")),
        skipped("OnlyColon", QStringLiteral(":")),
        skipped("OnlyColons", QStringLiteral(":::")),
        skipped("FileSeparatorIsNotBlank", units(u"ご飯:\u001C252")),
        skipped("UnitSeparatorIsNotBlank", units(u"ご飯:252\u001F")),
        skipped("ReplacementCharacterInCalories", units(u"ご飯:25\uFFFD"))),
    [](const ::testing::TestParamInfo<LineCase> &info) { return info.param.name; });

// Whatever follows the calorie text, a line gives the name and calorie text
// of the plain token rule: split at ':' dropping empty runs, the name is the
// first token, the calorie text the trimmed second, which must be digits.
TEST(CatalogLineTokens, NameAndCaloriesFollowTheTokenRule)
{
    // A second, simpler statement of the rule to compare the parser with. It knows nothing of
    // nutrients and leaves them unknown, so only the name and calorie text can be compared.
    const auto byTokenRule = [](const QString &line) -> std::optional<CatalogLine> {
        const QStringList tokens = line.split(u':', Qt::SkipEmptyParts);
        // The colon has to be asked for separately: a line without one splits into a single token
        // and would pass as a name with no calories.
        if (!line.contains(u':') || tokens.isEmpty())
            return std::nullopt;
        // value(1) gives an empty string when there is no second token, so "みそ汁:" is accepted with
        // empty calories, and the digit loop then has nothing to reject.
        const QString calories = tokens.value(1).trimmed();
        for (const QChar c : calories) {
            // Compares with the ASCII digits because QChar::isDigit would also accept the
            // full-width １, which is among the pieces.
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        return CatalogLine{tokens[0], calories, {}};
    };
    // Pieces that meet at the rule's edges: colons, blanks, digits,
    // decimals, dashes, full-width digits and words.
    const QString pieces[] = {QStringLiteral(":"),   QStringLiteral("::"), QStringLiteral(" "),
                              units(u"\u3000"),      QStringLiteral("\t"), QStringLiteral("252"),
                              QStringLiteral("3.8"), QStringLiteral("0"),  QStringLiteral("-"),
                              QStringLiteral("."),   QStringLiteral("１"), QStringLiteral("ご飯"),
                              QStringLiteral("x"),   QStringLiteral("#")};
    // The fixed seed gives the same sequence on each run, so a failing line comes back when the
    // test is repeated with the same standard library.
    std::mt19937 random(28);
    std::uniform_int_distribution<int> pieceCount(0, 10);
    // The upper bound is inclusive, so it is one less than the number of pieces.
    std::uniform_int_distribution<size_t> pieceIndex(0, std::size(pieces) - 1);
    // Counts the accepted lines to show that the comparison meant something: if nearly every line
    // were skipped, or nearly every one accepted, the two sides could agree without much being
    // tested. The limits at the end are a tenth and nine tenths of the 20000 lines.
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        QString line;
        // Draws the count once, then appends that many pieces. A count of 0 leaves the empty line,
        // which both sides must skip.
        for (int n = pieceCount(random); n > 0; --n)
            line += pieces[pieceIndex(random)];
        const std::optional<CatalogLine> parsed = parseCatalogLine(line);
        const std::optional<CatalogLine> expected = byTokenRule(line);
        ASSERT_EQ(parsed.has_value(), expected.has_value()) << line.toStdString();
        if (parsed) {
            ++accepted;
            ASSERT_EQ(parsed->name, expected->name) << line.toStdString();
            ASSERT_EQ(parsed->calorieText, expected->calorieText) << line.toStdString();
        }
    }
    // Both kinds of line were tried often.
    EXPECT_GT(accepted, 2000);
    EXPECT_LT(accepted, 18000);
}

// --- Lines of a file --------------------------------------------------------------------

QByteArray utf16leWithMark(QStringView text)
{
    // The mark at the front is what makes the reader take the bytes as UTF-16; the texts without
    // one are read as UTF-8.
    return RecordBytes().u16(0xFEFF).utf16(text);
}

// Reads all lines from memory. A QStringView does not own its characters, so each line is copied
// inside the callback.
QStringList linesOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QStringList lines;
    // EXPECT is used because the fatal ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    EXPECT_EQ(readCatalogLines(buffer, [&lines](QStringView line) { lines.append(line.toString()); }),
              CatalogTextRead::Ok);
    return lines;
}

// A final newline ends the last line and does not start an empty one. Only the CR directly before
// LF belongs to the line end, so a, CR, CR, LF gives a followed by one CR. Ctrl+Z drops the rest
// of its line and everything after it, but the text before it still counts as a line: "b", Ctrl+Z,
// "c" gives b. With nothing before it, there is no line at all.
TEST(CatalogText, SplitsLines)
{
    const struct
    {
        const char *name;
        QString text;
        QStringList lines;
    } cases[] = {
        {"LF", QStringLiteral("a\nb\n"), {"a", "b"}},
        {"CRLF", QStringLiteral("a\r\nb\r\n"), {"a", "b"}},
        {"last line without newline", QStringLiteral("a\nb"), {"a", "b"}},
        {"lone CR is a character", QStringLiteral("a\rb\n"), {"a\rb"}},
        {"CR before CRLF", QStringLiteral("a\r\r\n"), {"a\r"}},
        {"empty lines kept", QStringLiteral("a\n\n\r\nb"), {"a", "", "", "b"}},
        {"Ctrl+Z ends the text", QStringLiteral("a\nb\x1A" "c\nd\n"), {"a", "b"}},
        {"Ctrl+Z first", QStringLiteral("\x1A" "a\n"), {}},
        {"empty", QString(), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each text goes through both encodings, which must give the same lines.
        EXPECT_EQ(linesOf(c.text.toUtf8()), c.lines);
        EXPECT_EQ(linesOf(utf16leWithMark(c.text)), c.lines);
    }
}

// Every character, written in UTF-8, reads back as itself.
TEST(CatalogText, EveryCharacterOfUtf8ReadsAsItself)
{
    // Collects the characters into lines that are later joined with LF and read back. U+FEFF is
    // among them, but the text starts with U+0000, so it cannot be taken for a mark at the start.
    QStringList expected;
    QString line;
    for (char32_t c = 0; c <= QChar::LastValidCodePoint; ++c) {
        // LF, CR and Ctrl+Z shape the lines; surrogates are not characters.
        if (c == u'\n' || c == u'\r' || c == 0x1A || QChar::isSurrogate(c))
            continue;
        // A character above U+FFFF becomes a surrogate pair here, so it adds two to the size
        // tested below.
        line += QString::fromUcs4(&c, 1);
        if (line.size() >= 1000) {
            expected.append(line);
            line.clear();
        }
    }
    // The characters left after the last full line still have to be tested.
    expected.append(line);
    EXPECT_EQ(linesOf(expected.join(u'\n').toUtf8()), expected);
}

// Bytes that are not well-formed UTF-8 read as decoding the whole text at
// once gives them, one replacement character per malformed sequence.
TEST(CatalogText, IllFormedUtf8ReadsAsTheWholeTextDecodes)
{
    const struct
    {
        const char *name;
        // Some literals are broken after a hex escape, because an escape takes in every hex digit
        // that follows: "\x80b" would be read as one escape, not as a byte and a letter.
        QByteArray bytes;
    } cases[] = {
        {"stray continuation byte", "a\x80" "b"},
        {"overlong two-byte form", "\xC0\x80" "a"},
        {"overlong three-byte form", "\xE0\x80\xAF"},
        {"overlong four-byte form", "\xF0\x8F\xBF\xBF"},
        {"surrogate", "\xED\xA0\x80" "a"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"lead byte F5", "\xF5\x80\x80\x80"},
        {"lead byte FF", "a\xFF"},
        {"lead byte before ASCII", "\xE3\x81" "a\xE3" "b"},
        {"character cut by the end of a line", "\xE3\x81\n\xE3\x81\x82"},
        {"character cut by the end of the text", "\xE3\x81\x82\xE3\x81"},
        {"well-formed after ill-formed", "\xC1\xBF\xE3\x81\x82:1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Stateless makes the decoder treat a sequence cut off at the end as malformed. Otherwise
        // it would hold those bytes back for a next call, and the expected text would lack its
        // last replacement character.
        const QString whole = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless)
                                  .decode(c.bytes);
        // Splitting at LF gives the right lines because no case ends in LF or holds a CR or
        // Ctrl+Z, which the reader treats specially.
        EXPECT_EQ(linesOf(c.bytes), whole.split(u'\n'));
    }
}

// An odd byte after the last whole UTF-16 code unit is one malformed
// character, whatever comes before it.
TEST(CatalogText, OddTrailingByteOfUtf16IsMalformed)
{
    // In the first case the line a is complete, so the odd byte forms a line of its own; in the
    // second there is nothing but the mark before it; in the third it joins the open line b. 0x2A
    // would be an asterisk in UTF-8, but here it is only half a code unit.
    const QString malformed(QChar::ReplacementCharacter);
    EXPECT_EQ(linesOf(utf16leWithMark(u"a\n") + '\xFE'), (QStringList{"a", malformed}));
    EXPECT_EQ(linesOf(utf16leWithMark(u"") + '\xFE'), QStringList{malformed});
    EXPECT_EQ(linesOf(utf16leWithMark(u"a\nb") + '\x2A'), (QStringList{"a", "b" + malformed}));
}

// A line much longer than a read's chunk is searched for its end once, not
// again from its start with every chunk that arrives.
TEST(CatalogText, LongLinesAreSearchedOnce)
{
    // Six characters repeated 200000 times make a line of 1.2 million code units, about 2.8 MB in
    // UTF-8. The text holds it twice, once closed by a newline and once at the very end without
    // one.
    const QString longLine = QStringLiteral("長い名前:1").repeated(200'000);
    const QString text = QStringLiteral("ご飯:252\n") + longLine + QStringLiteral("\n汁:30\n")
                         + longLine;
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", text.toUtf8()},
        {"UTF-16", utf16leWithMark(text)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        QStringList lines;
        qint64 searched = -1;
        EXPECT_EQ(readCatalogLines(
                      buffer, [&lines](QStringView line) { lines.append(line.toString()); },
                      &searched),
                  CatalogTextRead::Ok);
        EXPECT_EQ(lines, (QStringList{QStringLiteral("ご飯:252"), longLine, QStringLiteral("汁:30"),
                                      longLine}));
        // Looking at the input once cannot exceed its size. Starting again from the beginning of
        // the line with each new chunk would add up to many times that.
        EXPECT_LE(searched, c.bytes.size());
    }
}

// The refusal has to come before the first line is handed out, so the callback itself reports a
// failure. In the catalog the refused text is the third, after a good first one, and the ご飯 of
// that first text must not stay behind.
TEST(CatalogText, RefusesBigEndianMark)
{
    QBuffer buffer;
    buffer.setData(QByteArray("\xFE\xFF\x30\x6F", 4));
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(readCatalogLines(buffer, [](QStringView) { ADD_FAILURE() << "a line was read"; }),
              CatalogTextRead::Refused);

    FoodCatalog catalog;
    EXPECT_FALSE(catalog.loadFromContents({QByteArray("ご飯:252\n"), QByteArray(),
                                           QByteArray("\xFE\xFF", 2), QByteArray()}));
    for (int category = 0; category < FoodCatalog::kCategoryCount; ++category)
        EXPECT_TRUE(catalog.GetCategoryItems(category).isEmpty());
    EXPECT_EQ(catalog.calorieEntryCount(), 0);
}

// --- Whole files ---------------------------------------------------------------------------

class CatalogFiles : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the folder
    // without checking it again.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Writes the bytes unchanged, with no text mode that could alter line ends. The file closes
    // when the function returns, so its content is complete before a load. A failed ASSERT here
    // ends this helper, not the calling test.
    void write(int category, const QByteArray &bytes) const
    {
        QFile file(m_dir.filePath(FoodCatalog::fileNames()[size_t(category)]));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Creates all the files, even empty ones, because a missing file makes the whole load fail.
    void writeAll(const std::array<QByteArray, FoodCatalog::kCategoryCount> &contents) const
    {
        for (int category = 0; category < FoodCatalog::kCategoryCount; ++category)
            write(category, contents[size_t(category)]);
    }

    // An empty result means that the load succeeded.
    std::optional<CatalogError> load(FoodCatalog &catalog) const
    {
        return catalog.LoadFoodCatalog(m_dir.path());
    }

    // The calorie table is checked along with the lists, since entries left there would still
    // answer lookups for names that no list shows.
    static void expectNothingLoaded(const FoodCatalog &catalog)
    {
        for (int category = 0; category < FoodCatalog::kCategoryCount; ++category)
            EXPECT_TRUE(catalog.GetCategoryItems(category).isEmpty()) << category;
        EXPECT_EQ(catalog.calorieEntryCount(), 0);
    }

    QTemporaryDir m_dir;
};

struct FileCase
{
    const char *name;
    QByteArray bytes;
    // Names in file order, duplicates included. The calories below run parallel to them by index.
    QStringList items;
    QStringList calories; // the calorie text of each item
};

void PrintTo(const FileCase &c, std::ostream *os)
{
    *os << c.name;
}

// CatalogFiles already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CatalogFileContent : public CatalogFiles, public ::testing::WithParamInterface<FileCase>
{
};

TEST_P(CatalogFileContent, LoadsTheLinesItHolds)
{
    const FileCase &c = GetParam();
    // Only the first file has content, so anything found in another category has come from the
    // wrong file.
    writeAll({c.bytes, QByteArray(), QByteArray(), QByteArray()});
    FoodCatalog catalog;
    ASSERT_FALSE(load(catalog).has_value());

    EXPECT_EQ(catalog.GetCategoryItems(0), c.items);
    // Checked first because the loop uses one index for both lists.
    ASSERT_EQ(c.items.size(), c.calories.size());
    for (qsizetype i = 0; i < c.items.size(); ++i) {
        SCOPED_TRACE(i);
        // value() gives a default entry for a missing name, which could pass for an accepted line
        // with empty calories, so presence is checked first.
        ASSERT_TRUE(catalog.m_calories.contains(c.items[i]));
        EXPECT_EQ(catalog.m_calories.value(c.items[i]).calorieText, c.calories[i]);
    }
    for (int category = 1; category < FoodCatalog::kCategoryCount; ++category)
        EXPECT_TRUE(catalog.GetCategoryItems(category).isEmpty());
}

// The character takes three bytes in UTF-8, which makes a name of 15000 bytes that has to arrive
// whole.
const QString kLongName = QString(5000, QChar(u'飯'));

// A lone CR does not end a line: "ご飯:252", CR, "パン:150" is one line whose calorie text is not all
// digits, so it is skipped and only the next line counts. Just one mark at the start is dropped; a
// further U+FEFF belongs to the name. A skipped line does not claim its name, so ご飯:abc leaves the
// 252 of the following line in force, while an accepted line with empty calories does claim it and
// wins over a later 252. A repeated name is listed twice with the first calories.
INSTANTIATE_TEST_SUITE_P(
    Files, CatalogFileContent,
    ::testing::Values(
        FileCase{"Utf8", "ご飯:252\nパン:150\n", {"ご飯", "パン"}, {"252", "150"}},
        FileCase{"Utf8WithMark", "\xEF\xBB\xBFご飯:252\nパン:150\n", {"ご飯", "パン"}, {"252", "150"}},
        FileCase{"Utf16leWithMark", utf16leWithMark(u"ご飯:252\r\nパン:150\n"), {"ご飯", "パン"},
                 {"252", "150"}},
        FileCase{"Utf16leNonBmp", utf16leWithMark(u"\U0001F35A:1\n"), {units(u"\U0001F35A")}, {"1"}},
        FileCase{"CrLf", "ご飯:252\r\nパン:150\r\n", {"ご飯", "パン"}, {"252", "150"}},
        FileCase{"LoneCrJoinsLines", "ご飯:252\rパン:150", {}, {}},
        FileCase{"LoneCrThenLf", "ご飯:252\rパン:150\nうどん:300\n", {"うどん"}, {"300"}},
        FileCase{"CtrlZEndsTheFile", "ご飯:252\n\x1Aパン:150\n", {"ご飯"}, {"252"}},
        FileCase{"CtrlZInsideALine", "ご飯:252\x1A" "0\nパン:150\n", {"ご飯"}, {"252"}},
        FileCase{"LastLineWithoutNewline", "ご飯:252\nパン:150", {"ご飯", "パン"}, {"252", "150"}},
        FileCase{"LongName", kLongName.toUtf8() + ":1\n", {kLongName}, {"1"}},
        FileCase{"MalformedByteInName", "ご\xFF飯:252\n", {units(u"ご\uFFFD飯")}, {"252"}},
        FileCase{"MalformedByteInCalories", "ご飯:25\xFF\nパン:150\n", {"パン"}, {"150"}},
        FileCase{"TruncatedSequenceAtEnd", "パン:150\nご\xE9\xA3", {"パン"}, {"150"}},
        FileCase{"EmptyFile", "", {}, {}},
        FileCase{"OnlyTheMark", "\xEF\xBB\xBF", {}, {}},
        FileCase{"Utf8SecondMarkBeginsTheName", "\xEF\xBB\xBF\xEF\xBB\xBF" "A:1\n",
                 {units(u"\uFEFFA")}, {"1"}},
        FileCase{"Utf16leSecondMarkBeginsTheName", utf16leWithMark(u"\uFEFFA:1\n"),
                 {units(u"\uFEFFA")}, {"1"}},
        FileCase{"Utf8MarkStartingALaterLineIsKept", "A:1\n\xEF\xBB\xBF" "B:2\n",
                 {"A", units(u"\uFEFFB")}, {"1", "2"}},
        FileCase{"Utf16leMarkOnlyAtTheStart", utf16leWithMark(u"A:1\n\uFEFFB:2"),
                 {"A", units(u"\uFEFFB")}, {"1", "2"}},
        FileCase{"CommentsAndBlanks", "# 主食\n\n   \nご飯:252\n# 単位:kcal\n", {"ご飯"}, {"252"}},
        FileCase{"SameNameTwice", "ご飯:252\nご飯:300\n", {"ご飯", "ご飯"}, {"252", "252"}},
        FileCase{"FirstAcceptedLineGivesCalories", "ご飯:abc\nご飯:252\n", {"ご飯"}, {"252"}},
        FileCase{"EmptyCaloriesWinWhenFirst", "ご飯:\nご飯:252\n", {"ご飯", "ご飯"}, {"", ""}}),
    [](const ::testing::TestParamInfo<FileCase> &info) { return info.param.name; });

// Compares the member lists directly, which ties the indices to them: 0 is staples, 1 main dishes,
// 2 side dishes and 3 soups. The order of the file names has to match.
TEST_F(CatalogFiles, FillsEachCategoryFromItsFile)
{
    writeAll({"ご飯:252\n", "鮭の塩焼き:130\nさばの味噌煮:250\n", "冷奴:80\n", "豆腐の味噌汁:50\n"});
    FoodCatalog catalog;
    ASSERT_FALSE(load(catalog).has_value());
    EXPECT_EQ(catalog.m_staples, QStringList{"ご飯"});
    EXPECT_EQ(catalog.m_mainDishes, (QStringList{"鮭の塩焼き", "さばの味噌煮"}));
    EXPECT_EQ(catalog.m_sideDishes, QStringList{"冷奴"});
    EXPECT_EQ(catalog.m_soups, QStringList{"豆腐の味噌汁"});
    EXPECT_EQ(catalog.GetCategoryItems(1), catalog.m_mainDishes);
    EXPECT_EQ(catalog.GetCategoryItems(3), catalog.m_soups);
}

// The lists are separate but the calorie table is shared, so the 100 from category 0 stands and
// the 200 from category 2 is ignored.
TEST_F(CatalogFiles, NameInTwoFilesIsInBothListsWithTheFirstCalories)
{
    writeAll({"ご飯:100\n", "", "ご飯:200\n", ""});
    FoodCatalog catalog;
    ASSERT_FALSE(load(catalog).has_value());
    EXPECT_EQ(catalog.GetCategoryItems(0), QStringList{kRice});
    EXPECT_EQ(catalog.GetCategoryItems(2), QStringList{kRice});
    EXPECT_EQ(catalog.GetCalorieText(kRice), QStringLiteral("100"));
}

// Leaves out each file in turn. Good files before the missing one must not leave their foods
// behind either.
TEST_F(CatalogFiles, MissingFileIsNamedAndNothingIsRead)
{
    for (int missing = 0; missing < FoodCatalog::kCategoryCount; ++missing) {
        SCOPED_TRACE(missing);
        for (int category = 0; category < FoodCatalog::kCategoryCount; ++category) {
            const QString file = m_dir.filePath(FoodCatalog::fileNames()[size_t(category)]);
            // Files from the previous round are still in the folder, so each is removed before
            // those of this round are written.
            QFile::remove(file);
            if (category != missing)
                write(category, "ご飯:252\n");
        }
        FoodCatalog catalog;
        const std::optional<CatalogError> error = load(catalog);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind, CatalogError::CannotOpen);
        // Cleaning both paths keeps a doubled or redundant separator from counting as a
        // difference.
        EXPECT_EQ(QDir::cleanPath(error->path),
                  QDir::cleanPath(m_dir.filePath(FoodCatalog::fileNames()[size_t(missing)])));
        expectNothingLoaded(catalog);
    }
}

// Spells the file name out. The loop over missing files takes its names from fileNames() itself
// and would not notice if an entry there changed.
TEST_F(CatalogFiles, MissingMainDishFileNamesSyusai)
{
    write(0, "ご飯:252\n");
    write(2, "冷奴:80\n");
    write(3, "豆腐の味噌汁:50\n");
    FoodCatalog catalog;
    const std::optional<CatalogError> error = load(catalog);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, CatalogError::CannotOpen);
    EXPECT_TRUE(error->path.endsWith(QStringLiteral("/syusai.txt"))) << error->path.toStdString();
    expectNothingLoaded(catalog);
}

TEST_F(CatalogFiles, BigEndianMarkCannotBeOpened)
{
    // The length is given because the bytes include zeros, at which a QByteArray made from a plain
    // C string would end. They are proper big-endian text, so the byte order alone causes the
    // refusal, and the file is reported as CannotOpen although it exists. Being the last file, it
    // also shows that three good ones before it are dropped.
    writeAll({"ご飯:252\n", "", "", QByteArray("\xFE\xFF\x30\x6F\x00\x3A\x00\x31", 8)});
    FoodCatalog catalog;
    const std::optional<CatalogError> error = load(catalog);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, CatalogError::CannotOpen);
    EXPECT_TRUE(error->path.endsWith(QStringLiteral("/sirumono.txt"))) << error->path.toStdString();
    expectNothingLoaded(catalog);
}

// GetCalorieText is not a pure lookup: an unknown name is added to the table with an empty text.
// The count rises by one the first time and stays there the second time, a known name adds
// nothing, and the category lists do not change.
TEST_F(CatalogFiles, UnknownNameGetsOneEmptyCalorieEntry)
{
    writeAll({"ご飯:252\n", "", "", ""});
    FoodCatalog catalog;
    ASSERT_FALSE(load(catalog).has_value());
    const qsizetype entries = catalog.calorieEntryCount();
    const QStringList staples = catalog.m_staples;

    EXPECT_EQ(catalog.GetCalorieText(kRice), QStringLiteral("252"));
    EXPECT_EQ(catalog.calorieEntryCount(), entries);

    EXPECT_EQ(catalog.GetCalorieText(QStringLiteral("ケーキ")), QString());
    EXPECT_EQ(catalog.calorieEntryCount(), entries + 1);
    EXPECT_EQ(catalog.GetCalorieText(QStringLiteral("ケーキ")), QString());
    EXPECT_EQ(catalog.calorieEntryCount(), entries + 1);

    EXPECT_EQ(catalog.m_staples, staples);
    for (int category = 1; category < FoodCatalog::kCategoryCount; ++category)
        EXPECT_TRUE(catalog.GetCategoryItems(category).isEmpty());
}

// Values above the largest int are held at 2147483647 instead of wrapping. Leading zeros do not
// count towards the limit, so 26 zeros and a 1 give 1; the number of digits alone cannot decide
// overflow.
TEST(CatalogLookup, CalorieValueOfDigitTexts)
{
    const struct
    {
        const char *text;
        int value;
    } cases[] = {
        {"", 0},
        {"0", 0},
        {"007", 7},
        {"252", 252},
        {"2147483646", 2147483646},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999", 2147483647},
        {"000000000000000000000000001", 1},
        {"99999999999999999999999999999999", 2147483647},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(calorieValue(QString::fromLatin1(c.text)), c.value);
    }
}

// In the line of 鮭の塩焼き the empty places leave protein and carbohydrate unknown, with fat 41 and
// salt 14. ご飯 keeps its text 007 beside the number 7. パン stays without calories, because its empty
// first line comes before the 150 of a later category. A name with a trailing blank is a different
// name and is not found.
TEST(CatalogLookup, FindFoodGivesNumbersAndCategoryWithoutAdding)
{
    FoodCatalog catalog;
    ASSERT_TRUE(catalog.loadFromContents({QByteArray("ご飯:007:3.8:0.5:55.7:0\nパン:\n"),
                                          QByteArray("鮭の塩焼き:130::4.1::1.4\nご飯:300:9:9:9:9\n"),
                                          QByteArray("パン:150:5:5:5:5\n"), QByteArray()}));
    const struct
    {
        const char *name;
        std::optional<Food> food;
    } cases[] = {
        // The first line naming a food gives its nutrients, as its calories.
        {"ご飯", Food{QStringLiteral("007"), 7, 0, {38, 5, 557, 0}}},
        {"パン", Food{QString(), 0, 0, {}}},
        {"鮭の塩焼き", Food{QStringLiteral("130"), 130, 1, {{}, 41, {}, 14}}},
        {"ケーキ", std::nullopt},
        {"ご飯 ", std::nullopt},
    };
    // Taken before the lookups and compared after them: findFood must leave the table as it was,
    // even for names it does not find.
    const qsizetype entries = catalog.calorieEntryCount();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(catalog.findFood(QString::fromUtf8(c.name)), c.food);
    }
    EXPECT_EQ(catalog.calorieEntryCount(), entries);

    // A name GetCalorieText remembered is still not a food of the catalog.
    EXPECT_EQ(catalog.GetCalorieText(QStringLiteral("ケーキ")), QString());
    // The table now holds an entry for this name, so being in the table is not enough for findFood
    // to report a food.
    EXPECT_EQ(catalog.findFood(QStringLiteral("ケーキ")), std::nullopt);
}

// --- Where the files are found ------------------------------------------------------------

// Switches the current folder and restores it.
class CurrentDirScope
{
public:
    // The old folder is stored before the switch. EXPECT is used because ASSERT returns from the
    // function, which a constructor does not allow.
    explicit CurrentDirScope(const QString &dir) : m_saved(QDir::currentPath())
    {
        EXPECT_TRUE(QDir::setCurrent(dir));
    }
    // A scope in a test body ends before the fixture's members are destroyed, so the process has
    // left the temporary folder by the time it is removed.
    ~CurrentDirScope() { QDir::setCurrent(m_saved); }

private:
    QString m_saved;
};

// Points HOME, and with it the test-mode data folder, at a folder of the
// test's own, and restores it.
class HomeScope
{
public:
    // Keeps whether HOME was set apart from its value, so that an unset variable is removed again
    // at the end and not left empty.
    explicit HomeScope(const QString &home)
        : m_hadHome(qEnvironmentVariableIsSet("HOME")), m_saved(qgetenv("HOME"))
    {
        // encodeName gives the path in the encoding used for file names, which is what readers of
        // HOME expect.
        qputenv("HOME", QFile::encodeName(home));
    }
    ~HomeScope()
    {
        if (m_hadHome)
            qputenv("HOME", m_saved);
        else
            qunsetenv("HOME");
    }

private:
    bool m_hadHome;
    QByteArray m_saved;
};

class CatalogDir : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid());
        ASSERT_TRUE(m_home.isValid());
    }

    // Creates an empty file, which is enough because these tests look only at whether the file is
    // there. mkpath also succeeds when the folder already exists.
    static void touch(const QString &dir, const QString &name)
    {
        ASSERT_TRUE(QDir().mkpath(dir));
        QFile file(QDir(dir).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QString userDataDir() const
    {
        // Worked out from HOME at each call, so it has to be called while a HomeScope is alive;
        // otherwise it names a folder outside the test's own.
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
               + QStringLiteral("/Pomari");
    }

    QTemporaryDir m_work;
    QTemporaryDir m_home;
};

// The given folder comes back unchanged although it need not exist, and although the current
// folder would qualify.
TEST_F(CatalogDir, ExplicitFolderWins)
{
    touch(m_work.path(), QStringLiteral("syupomari.txt"));
    const CurrentDirScope cwd(m_work.path());
    EXPECT_EQ(findCatalogDir(QStringLiteral("/somewhere/else")), QStringLiteral("/somewhere/else"));
}

// Both the user's data folder and the current folder hold the staples file here, so the result
// shows which of them comes first.
TEST_F(CatalogDir, CurrentFolderWhenItHoldsTheStaples)
{
    const HomeScope home(m_home.path());
    touch(userDataDir(), QStringLiteral("syupomari.txt"));
    touch(m_work.path(), QStringLiteral("syupomari.txt"));
    const CurrentDirScope cwd(m_work.path());
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link, and the result may be written differently from m_work.path().
    EXPECT_EQ(QDir(findCatalogDir()).canonicalPath(), QDir(m_work.path()).canonicalPath());
}

// Only the staples file marks a catalog folder. The test says just that the current folder is not
// chosen, not which one is.
TEST_F(CatalogDir, OtherCatalogFilesDoNotMakeTheCurrentFolderOne)
{
    const HomeScope home(m_home.path());
    touch(m_work.path(), QStringLiteral("syusai.txt"));
    const CurrentDirScope cwd(m_work.path());
    EXPECT_NE(QDir(findCatalogDir()).canonicalPath(), QDir(m_work.path()).canonicalPath());
}

TEST_F(CatalogDir, UserDataFolderWhenItHoldsTheStaples)
{
    const HomeScope home(m_home.path());
    // Makes sure that HOME really moved the data folder before touch writes into it; otherwise the
    // test would create a file outside its temporary folders.
    ASSERT_TRUE(userDataDir().startsWith(m_home.path()));
    touch(userDataDir(), QStringLiteral("syupomari.txt"));
    const CurrentDirScope cwd(m_work.path());
    EXPECT_EQ(findCatalogDir(), userDataDir());
}

TEST_F(CatalogDir, FallsBackToTheInstalledCatalog)
{
    const HomeScope home(m_home.path());
    QDir().mkpath(userDataDir()); // the folder alone does not count
    const CurrentDirScope cwd(m_work.path());
    const QString dir = findCatalogDir();
    // Only the end of the path is compared, because what comes before it depends on where the
    // program is built or installed.
    EXPECT_TRUE(dir.endsWith(QStringLiteral("share/pomari/catalog"))) << dir.toStdString();
}

} // namespace
