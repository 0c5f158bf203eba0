/*
 * Tests turning a meal log into JSON bytes and back, and doing the same for a single day's
 * entries. Round-trip cases write a log, read it and compare it with the log they began with,
 * while Qt's own JSON parser serves as a second reader, so a mistake shared by writer and reader
 * would still show. Hand-written inputs then pin what the reader accepts and, for refused input,
 * the exact error text with its position. The last group feeds the day functions, which report
 * failure only by an empty optional. Tables of named cases drive the parameterised tests, and
 * makeLog, sampleLog and units come from the test support header.
 */
#include "recordjson.h"

#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

using namespace std::literals;

namespace {

// One log to write and read back, held as a function so that the log is built inside the running
// test and not while the tests are being registered.
struct JsonRoundTripCase
{
    // Becomes the last part of the test's name, so it has to be unique within the table and made
    // of letters, digits or underscores.
    const char *name;
    std::function<MealLog()> log;
};

// GoogleTest finds this by argument-dependent lookup, which is why it sits in the same namespace
// as the type. Without it a failing case would be printed as raw bytes.
void PrintTo(const JsonRoundTripCase &c, std::ostream *os)
{
    *os << c.name;
}

class JsonRoundTrip : public ::testing::TestWithParam<JsonRoundTripCase>
{
};

// The text is written and read before anything is compared. The read result is asserted because it
// is dereferenced on the next step; the parser's message and the JSON itself are printed if
// reading fails.
TEST_P(JsonRoundTrip, ReadsBackWhatWasWritten)
{
    const MealLog log = GetParam().log();
    const QByteArray json = mealLogToJson(log);
    QString error;
    const std::optional<MealLog> read = mealLogFromJson(json, error);
    ASSERT_TRUE(read.has_value()) << error.toStdString() << "\n" << json.toStdString();
    EXPECT_EQ(*read, log);
    // What is written is UTF-8 that other JSON readers take too.
    EXPECT_EQ(QString::fromUtf8(json).toUtf8(), json);
    // Only acceptance by Qt's parser is checked here, not the values it read.
    // StandardReadersSeeTheSameLog compares those for the sample log.
    QJsonParseError parseError;
    QJsonDocument::fromJson(json, &parseError);
    EXPECT_EQ(parseError.error, QJsonParseError::NoError) << json.toStdString();
}

// The cases lean on text that is easy to damage: an empty log, halves of surrogate pairs, U+0000
// inside a key and an item, characters JSON must escape, an empty item, and noncharacters that are
// legal in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Logs, JsonRoundTrip,
    ::testing::Values(
        JsonRoundTripCase{"Empty", [] { return MealLog(); }},
        JsonRoundTripCase{"Sample", sampleLog},
        JsonRoundTripCase{"LoneSurrogates",
                          [] {
                              return makeLog({{QStringLiteral("20240105"),
                                               {units(u"\xD800"), units(u"a\xDC00"),
                                                units(u"\xDBFF\xDBFF\xDFFF")}}},
                                             {{units(u"\xD800"), {}}}, {});
                          }},
        JsonRoundTripCase{"NulInKeyAndItem",
                          [] {
                              // The sv suffix keeps the length of the literal. A plain pointer
                              // would end at the U+0000 and the case would test only "2024" and
                              // "a".
                              return makeLog({}, {{units(u"2024\0X"sv), {units(u"a\0b"sv)}}},
                                             {});
                          }},
        JsonRoundTripCase{"QuotesBackslashesAndControls",
                          [] {
                              // The item text holds a backslash followed by u0041 as six ordinary
                              // characters. It must come back as those six and not as "A", which
                              // needs the backslash itself to be escaped on writing.
                              return makeLog({}, {},
                                             {{QStringLiteral("20240105"),
                                               {QStringLiteral("\"引用\" \\ / \\u0041"),
                                                units(u"\n\t\r\b\f\x01\x1F\x7F"), QString()}}});
                          }},
        JsonRoundTripCase{"SupplementaryAndNoncharacters",
                          [] {
                              return makeLog({{units(u"\U0001F35A"), {units(u"\uFFFE\uFFFF\uFEFF")}}},
                                             {}, {});
                          }}),
    [](const ::testing::TestParamInfo<JsonRoundTripCase> &info) { return info.param.name; });

// Checks the layout that programs other than this reader depend on: three named members, each an
// object from date key to an array of strings.
TEST(RecordJson, StandardReadersSeeTheSameLog)
{
    const QJsonDocument document = QJsonDocument::fromJson(mealLogToJson(sampleLog()));
    ASSERT_TRUE(document.isObject());
    const QJsonObject root = document.object();
    // QJsonObject gives its keys sorted, so dinner stands before lunch whatever order was written.
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(root.keys(), (QStringList{QStringLiteral("breakfast"), QStringLiteral("dinner"),
                                        QStringLiteral("lunch")}));
    const QJsonObject lunch = root.value(QStringLiteral("lunch")).toObject();
    EXPECT_EQ(lunch.keys(), QStringList{QStringLiteral("20240105")});
    // The same dish appears first and last, so this fails if items are sorted or repeats are
    // merged.
    EXPECT_EQ(lunch.value(QStringLiteral("20240105")).toArray().toVariantList(),
              (QVariantList{QStringLiteral("ざるそば"), QStringLiteral("天ぷら"),
                            QStringLiteral("ざるそば")}));
}

TEST(RecordJson, EscapesTextsThatAreNotUnicode)
{
    const QByteArray json =
        mealLogToJson(makeLog({{QStringLiteral("k"), {units(u"\xD800"), units(u"\0"sv)}}}, {}, {}));
    EXPECT_TRUE(json.contains("\\ud800")) << json.toStdString();
    EXPECT_TRUE(json.contains("\\u0000")) << json.toStdString();
}

TEST(RecordJson, ReadsAnyMemberOrderAndSpacing)
{
    QString error;
    const std::optional<MealLog> log = mealLogFromJson(
        "\r\n\t{\"dinner\":{},\"breakfast\" : { \"2024\\u0030105\" :[ \"\\u30d1\\u30f3\" ,"
        "\"\\/\"] } , \"lunch\":{\"20240106\":[]}}\n ",
        error);
    ASSERT_TRUE(log.has_value()) << error.toStdString();
    EXPECT_EQ(*log, makeLog({{QStringLiteral("20240105"), {QStringLiteral("パン"), QStringLiteral("/")}}},
                            {{QStringLiteral("20240106"), {}}}, {}));
}

// Keys in any order give the table in key order.
TEST(RecordJson, ReadsKeysInAnyOrder)
{
    // The edge keys are deliberate: the empty key sorts before all others in its table, and 2024
    // followed by U+FFFF sorts after 20240107, since "0" is smaller than U+FFFF at the fifth
    // place.
    const MealLog expected =
        makeLog({{QStringLiteral("20240105"), {QStringLiteral("a")}},
                 {QStringLiteral("20240106"), {QStringLiteral("b")}},
                 {QStringLiteral("20240107"), {}},
                 {units(u"2024\xFFFF"), {QStringLiteral("d")}}},
                {{QString(), {QStringLiteral("e")}}, {QStringLiteral("19991231"), {}}}, {});
    const struct
    {
        const char *name;
        QByteArray json;
    } orders[] = {
        {"descending", "{\"breakfast\": {\"2024\\uffff\": [\"d\"], \"20240107\": [], "
                       "\"20240106\": [\"b\"], \"20240105\": [\"a\"]}, \"lunch\": {\"19991231\": [], "
                       "\"\": [\"e\"]}, \"dinner\": {}}"},
        {"shuffled", "{\"dinner\": {}, \"lunch\": {\"\": [\"e\"], \"19991231\": []}, \"breakfast\": "
                     "{\"20240106\": [\"b\"], \"2024\\uffff\": [\"d\"], \"20240105\": [\"a\"], "
                     "\"20240107\": []}}"},
    };
    for (const auto &order : orders) {
        // Adds the order's name to a failure in this pass. A failed ASSERT leaves the whole test,
        // so a later order is then not tried.
        SCOPED_TRACE(order.name);
        QString error;
        const std::optional<MealLog> log = mealLogFromJson(order.json, error);
        ASSERT_TRUE(log.has_value()) << error.toStdString();
        EXPECT_EQ(*log, expected);
    }
}

// Well-formed UTF-8 at the edges of each sequence length is taken as it is.
TEST(RecordJson, ReadsEveryFormOfUtf8)
{
    // Lowest and highest code points of each length: C2 80 is U+0080 and DF BF is U+07FF; E0 A0 80
    // is U+0800; F0 90 80 80 is U+10000 and F4 8F BF BF is U+10FFFF. ED 9F BF and EE 80 80 stand
    // on either side of the surrogates. EF BF BD is a genuine U+FFFD, which must be accepted even
    // though malformed bytes are refused.
    const QByteArray items = "\"\x7F\", \"\xC2\x80\", \"\xDF\xBF\", \"\xE0\xA0\x80\", "
                             "\"\xED\x9F\xBF\", \"\xEE\x80\x80\", \"\xEF\xBF\xBD\", "
                             "\"\xF0\x90\x80\x80\", \"\xF4\x8F\xBF\xBF\"";
    QString error;
    const std::optional<MealLog> log = mealLogFromJson(
        "{\"breakfast\": {\"k\": [" + items + "]}, \"lunch\": {}, \"dinner\": {}}", error);
    ASSERT_TRUE(log.has_value()) << error.toStdString();
    EXPECT_EQ(*log, makeLog({{QStringLiteral("k"),
                              {units(u"\x7F"), units(u"\x80"), units(u"\x7FF"), units(u"\x800"),
                               units(u"\xD7FF"), units(u"\xE000"), units(u"\xFFFD"),
                               units(u"\U00010000"), units(u"\U0010FFFF")}}},
                            {}, {}));
}

// One input that must be refused, with the message it must give.
struct BadJsonCase
{
    const char *name;
    QByteArray json;
    QString message; // the whole message, position included
};

void PrintTo(const BadJsonCase &c, std::ostream *os)
{
    *os << c.name;
}

class JsonRefused : public ::testing::TestWithParam<BadJsonCase>
{
};

// Both checks are EXPECT, so the message is still compared when a log was wrongly returned. The
// comparison is exact: changing the wording or the reported position in the parser means changing
// this table.
TEST_P(JsonRefused, GivesNoLogAndSaysWhy)
{
    QString error;
    const std::optional<MealLog> log = mealLogFromJson(GetParam().json, error);
    EXPECT_FALSE(log.has_value());
    EXPECT_EQ(error, GetParam().message);
}

// Joins string literals around the three table texts, so the arguments must be literals
// themselves. The breakfast text starts at offset 14; with "{}" for all three, lunch starts at 27,
// dinner at 41, and the whole log is 44 characters long.
#define MEALS(b, l, d) "{\"breakfast\": " b ", \"lunch\": " l ", \"dinner\": " d "}"

// The position is turned into text by #n, so it has to be written as a plain number, not as an
// expression.
#define AT(n, text) "JSON error at character " #n ": " text

// Positions count from 0. An "expected" error points at the character found instead: in
// {"20240105": [1]} the brace is at 14, the key at 15 to 24, and the 1 at 28. Bad escapes and
// control characters are reported just past what was consumed, unknown or repeated members after
// their colon, a missing member after the closing brace, and a repeated date key after its array.
// Malformed UTF-8 is reported at the first byte of the sequence, as a byte offset.
INSTANTIATE_TEST_SUITE_P(
    Inputs, JsonRefused,
    ::testing::Values(
        BadJsonCase{"EmptyInput", "", AT(0, "expected '{'")},
        BadJsonCase{"NotJson", "パン", AT(0, "expected '{'")},
        BadJsonCase{"TopLevelArray", "[]", AT(0, "expected '{'")},
        BadJsonCase{"EmptyObject", "{}", AT(2, "member \"breakfast\" is missing")},
        BadJsonCase{"MissingMember", "{\"breakfast\": {}, \"lunch\": {}}",
                    AT(30, "member \"dinner\" is missing")},
        BadJsonCase{"UnknownMember",
                    "{\"breakfast\": {}, \"lunch\": {}, \"dinner\": {}, \"snack\": {}}",
                    AT(53, "unknown member \"snack\"")},
        BadJsonCase{"MemberTwice",
                    "{\"breakfast\": {}, \"lunch\": {}, \"dinner\": {}, \"lunch\": {}}",
                    AT(53, "member \"lunch\" given twice")},
        BadJsonCase{"MemberNameInOtherCase", "{\"Breakfast\": {}, \"lunch\": {}, \"dinner\": {}}",
                    AT(13, "unknown member \"Breakfast\"")},
        BadJsonCase{"NonStringItem", MEALS("{\"20240105\": [1]}", "{}", "{}"),
                    AT(28, "expected '\"'")},
        BadJsonCase{"NullItem", MEALS("{\"20240105\": [null]}", "{}", "{}"),
                    AT(28, "expected '\"'")},
        BadJsonCase{"ItemsNotAnArray", MEALS("{}", "{\"20240105\": \"パン\"}", "{}"),
                    AT(40, "expected '['")},
        BadJsonCase{"TableNotAnObject", MEALS("{}", "{}", "[]"), AT(41, "expected '{'")},
        BadJsonCase{"TableIsNull", MEALS("null", "{}", "{}"), AT(14, "expected '{'")},
        BadJsonCase{"TrailingGarbage", MEALS("{}", "{}", "{}") " x",
                    AT(45, "text after the end of the log")},
        BadJsonCase{"TwoLogs", MEALS("{}", "{}", "{}") MEALS("{}", "{}", "{}"),
                    AT(44, "text after the end of the log")},
        BadJsonCase{"DuplicateDateKey",
                    MEALS("{\"20240105\": [\"a\"], \"20240105\": [\"b\"]}", "{}", "{}"),
                    AT(51, "date key \"20240105\" given twice")},
        // Keys are sorted before repeats are looked for: the repeat read
        // first is the one named, wherever its twin stands.
        BadJsonCase{"FirstRepeatReadIsNamed",
                    MEALS("{\"b\": [], \"a\": [], \"c\": [], \"a\": [\"x\"], \"b\": []}", "{}",
                          "{}"),
                    AT(52, "date key \"a\" given twice")},
        // A key is shown escaped, never with a raw U+0000.
        BadJsonCase{"DuplicateDateKeySpelledWithNul",
                    MEALS("{}", "{\"2024\": [], \"2024\\u0000X\": []}", "{}"),
                    AT(57, "date key \"2024\\u0000X\" given twice")},
        BadJsonCase{"TrailingCommaInItems", MEALS("{\"20240105\": [\"a\",]}", "{}", "{}"),
                    AT(32, "expected '\"'")},
        BadJsonCase{"TrailingCommaInTable", MEALS("{\"20240105\": [],}", "{}", "{}"),
                    AT(30, "expected '\"'")},
        BadJsonCase{"TrailingCommaInLog", "{\"breakfast\": {}, \"lunch\": {}, \"dinner\": {},}",
                    AT(44, "expected '\"'")},
        BadJsonCase{"MissingColon", MEALS("{\"20240105\" []}", "{}", "{}"),
                    AT(26, "expected ':'")},
        BadJsonCase{"UnterminatedString", "{\"breakfast\": {\"20240105\": [\"a]}",
                    AT(32, "unterminated string")},
        BadJsonCase{"UnterminatedLog", "{\"breakfast\": {}, \"lunch\": {}, \"dinner\": {}",
                    AT(43, "expected '}'")},
        BadJsonCase{"BadEscape", MEALS("{\"20240105\": [\"\\x41\"]}", "{}", "{}"),
                    AT(31, "bad escape")},
        BadJsonCase{"ShortUnicodeEscape", MEALS("{\"20240105\": [\"\\u12\"]}", "{}", "{}"),
                    AT(35, "bad \\u escape")},
        BadJsonCase{"NonHexUnicodeEscape", MEALS("{\"20240105\": [\"\\u12G4\"]}", "{}", "{}"),
                    AT(35, "bad \\u escape")},
        BadJsonCase{"SignedUnicodeEscape", MEALS("{\"20240105\": [\"\\u+123\"]}", "{}", "{}"),
                    AT(35, "bad \\u escape")},
        BadJsonCase{"RawControlCharacter", MEALS("{\"20240105\": [\"a\tb\"]}", "{}", "{}"),
                    AT(31, "control character in a string")},
        BadJsonCase{"SingleQuotes", MEALS("{'20240105': []}", "{}", "{}"),
                    AT(15, "expected '\"'")},
        BadJsonCase{"NumberKey", MEALS("{20240105: []}", "{}", "{}"), AT(15, "expected '\"'")},
        // Malformed UTF-8 is refused, not read as U+FFFD; the position is a
        // byte offset.
        BadJsonCase{"LoneContinuationByte", MEALS("{\"k\": [\"\x80\"]}", "{}", "{}"),
                    "JSON error at byte 22: malformed UTF-8"},
        BadJsonCase{"Latin1Text", MEALS("{\"k\": [\"caf\xE9\"]}", "{}", "{}"),
                    "JSON error at byte 25: malformed UTF-8"},
        BadJsonCase{"SequenceCutByTheEnd", "{\"breakfast\": {\"k\": [\"\xE3\x81",
                    "JSON error at byte 22: malformed UTF-8"},
        BadJsonCase{"OverlongTwoBytes", MEALS("{\"k\": [\"\xC0\xAF\"]}", "{}", "{}"),
                    "JSON error at byte 22: malformed UTF-8"},
        BadJsonCase{"OverlongThreeBytes", MEALS("{\"k\": [\"\xE0\x80\xAF\"]}", "{}", "{}"),
                    "JSON error at byte 22: malformed UTF-8"},
        BadJsonCase{"OverlongFourBytes", MEALS("{\"k\": [\"\xF0\x8F\xBF\xBF\"]}", "{}", "{}"),
                    "JSON error at byte 22: malformed UTF-8"},
        BadJsonCase{"EncodedSurrogate", MEALS("{\"k\": [\"\xED\xA0\x80\"]}", "{}", "{}"),
                    "JSON error at byte 22: malformed UTF-8"},
        BadJsonCase{"AboveTheLastCodePoint", MEALS("{\"k\": [\"\xF4\x90\x80\x80\"]}", "{}", "{}"),
                    "JSON error at byte 22: malformed UTF-8"},
        BadJsonCase{"ByteNeverInUtf8", MEALS("{\"k\": [\"\xF8\x88\x80\x80\x80\"]}", "{}", "{}"),
                    "JSON error at byte 22: malformed UTF-8"},
        BadJsonCase{"MalformedKey", MEALS("{\"\xFE\": []}", "{}", "{}"),
                    "JSON error at byte 16: malformed UTF-8"},
        BadJsonCase{"MalformedAfterTheLog", MEALS("{}", "{}", "{}") "\xFF",
                    "JSON error at byte 44: malformed UTF-8"}),
    [](const ::testing::TestParamInfo<BadJsonCase> &info) { return info.param.name; });

#undef AT
#undef MEALS


// --- One day on the clipboard ----------------------------------------------------------

TEST(DayJson, RoundTripsEntriesAndTheirAbsence)
{
    // Dinner is left unset while lunch is set to an empty list. The comparison must keep these two
    // apart, and keep the repeated breakfast item. The date key passed to dayToJson is not part of
    // what dayFromJson returns.
    DayEntries day;
    day[Meal::Breakfast] = ItemList{QStringLiteral("ごはん"), QStringLiteral("ごはん")};
    day[Meal::Lunch] = ItemList{};
    const std::optional<DayEntries> read = dayFromJson(dayToJson(QStringLiteral("20261215"), day));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, day);
}

// One clipboard text and whether it should be taken as a day.
struct DayJsonCase
{
    const char *name;
    const char *json;
    bool accepted;
};

void PrintTo(const DayJsonCase &c, std::ostream *os)
{
    *os << c.name;
}

class DayFromJson : public ::testing::TestWithParam<DayJsonCase>
{
};

// Checks acceptance only; the entries themselves are compared in the round trip above.
TEST_P(DayFromJson, TakesOneDayOnly)
{
    const DayJsonCase &c = GetParam();
    EXPECT_EQ(dayFromJson(QByteArray(c.json)).has_value(), c.accepted);
}

// TwoDays is a well-formed log, refused only because its tables hold different date keys. The same
// key in two tables is one day, and a log with no keys at all is accepted as a day without
// entries.
INSTANTIATE_TEST_SUITE_P(
    Clipboard, DayFromJson,
    ::testing::Values(
        DayJsonCase{"NoEntries", R"({"breakfast":{},"lunch":{},"dinner":{}})", true},
        DayJsonCase{"OneDayInTwoTables",
                    R"({"breakfast":{"20261215":["a"]},"lunch":{},"dinner":{"20261215":[]}})",
                    true},
        DayJsonCase{"TwoDays",
                    R"({"breakfast":{"20261215":["a"]},"lunch":{"20261216":["b"]},"dinner":{}})",
                    false},
        DayJsonCase{"NotJson", "ごはん", false},
        DayJsonCase{"ItemNotText", R"({"breakfast":{"20261215":[1]},"lunch":{},"dinner":{}})",
                    false},
        DayJsonCase{"Empty", "", false}),
    [](const ::testing::TestParamInfo<DayJsonCase> &info) { return info.param.name; });

} // namespace
