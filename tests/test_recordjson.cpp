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

struct JsonRoundTripCase
{
    const char *name;
    std::function<MealLog()> log;
};

void PrintTo(const JsonRoundTripCase &c, std::ostream *os)
{
    *os << c.name;
}

class JsonRoundTrip : public ::testing::TestWithParam<JsonRoundTripCase>
{
};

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
    QJsonParseError parseError;
    QJsonDocument::fromJson(json, &parseError);
    EXPECT_EQ(parseError.error, QJsonParseError::NoError) << json.toStdString();
}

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
                              return makeLog({}, {{units(u"2024\0X"sv), {units(u"a\0b"sv)}}},
                                             {});
                          }},
        JsonRoundTripCase{"QuotesBackslashesAndControls",
                          [] {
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

TEST(RecordJson, StandardReadersSeeTheSameLog)
{
    const QJsonDocument document = QJsonDocument::fromJson(mealLogToJson(sampleLog()));
    ASSERT_TRUE(document.isObject());
    const QJsonObject root = document.object();
    EXPECT_EQ(root.keys(), (QStringList{QStringLiteral("breakfast"), QStringLiteral("dinner"),
                                        QStringLiteral("lunch")}));
    const QJsonObject lunch = root.value(QStringLiteral("lunch")).toObject();
    EXPECT_EQ(lunch.keys(), QStringList{QStringLiteral("20240105")});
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

struct BadJsonCase
{
    const char *name;
    QByteArray json;
};

void PrintTo(const BadJsonCase &c, std::ostream *os)
{
    *os << c.name;
}

class JsonRefused : public ::testing::TestWithParam<BadJsonCase>
{
};

TEST_P(JsonRefused, GivesNoLogAndAMessage)
{
    QString error;
    const std::optional<MealLog> log = mealLogFromJson(GetParam().json, error);
    EXPECT_FALSE(log.has_value());
    EXPECT_FALSE(error.isEmpty());
}

#define MEALS(b, l, d) "{\"breakfast\": " b ", \"lunch\": " l ", \"dinner\": " d "}"

INSTANTIATE_TEST_SUITE_P(
    Inputs, JsonRefused,
    ::testing::Values(
        BadJsonCase{"EmptyInput", ""},
        BadJsonCase{"NotJson", "パン"},
        BadJsonCase{"TopLevelArray", "[]"},
        BadJsonCase{"EmptyObject", "{}"},
        BadJsonCase{"MissingMember", "{\"breakfast\": {}, \"lunch\": {}}"},
        BadJsonCase{"UnknownMember", "{\"breakfast\": {}, \"lunch\": {}, \"dinner\": {}, \"snack\": {}}"},
        BadJsonCase{"MemberTwice", "{\"breakfast\": {}, \"lunch\": {}, \"dinner\": {}, \"lunch\": {}}"},
        BadJsonCase{"MemberNameInOtherCase", "{\"Breakfast\": {}, \"lunch\": {}, \"dinner\": {}}"},
        BadJsonCase{"NonStringItem", MEALS("{\"20240105\": [1]}", "{}", "{}")},
        BadJsonCase{"NullItem", MEALS("{\"20240105\": [null]}", "{}", "{}")},
        BadJsonCase{"ItemsNotAnArray", MEALS("{}", "{\"20240105\": \"パン\"}", "{}")},
        BadJsonCase{"TableNotAnObject", MEALS("{}", "{}", "[]")},
        BadJsonCase{"TableIsNull", MEALS("null", "{}", "{}")},
        BadJsonCase{"TrailingGarbage", MEALS("{}", "{}", "{}") " x"},
        BadJsonCase{"TwoLogs", MEALS("{}", "{}", "{}") MEALS("{}", "{}", "{}")},
        BadJsonCase{"DuplicateDateKey",
                    MEALS("{\"20240105\": [\"a\"], \"20240105\": [\"b\"]}", "{}", "{}")},
        BadJsonCase{"DuplicateDateKeySpelledWithNul",
                    MEALS("{}", "{\"2024\": [], \"2024\\u0000X\": []}", "{}")},
        BadJsonCase{"TrailingCommaInItems", MEALS("{\"20240105\": [\"a\",]}", "{}", "{}")},
        BadJsonCase{"TrailingCommaInTable", MEALS("{\"20240105\": [],}", "{}", "{}")},
        BadJsonCase{"TrailingCommaInLog", "{\"breakfast\": {}, \"lunch\": {}, \"dinner\": {},}"},
        BadJsonCase{"MissingColon", MEALS("{\"20240105\" []}", "{}", "{}")},
        BadJsonCase{"UnterminatedString", MEALS("{\"20240105\": [\"a]}", "{}", "{}")},
        BadJsonCase{"UnterminatedLog", "{\"breakfast\": {}, \"lunch\": {}, \"dinner\": {}"},
        BadJsonCase{"BadEscape", MEALS("{\"20240105\": [\"\\x41\"]}", "{}", "{}")},
        BadJsonCase{"ShortUnicodeEscape", MEALS("{\"20240105\": [\"\\u12\"]}", "{}", "{}")},
        BadJsonCase{"NonHexUnicodeEscape", MEALS("{\"20240105\": [\"\\u12G4\"]}", "{}", "{}")},
        BadJsonCase{"SignedUnicodeEscape", MEALS("{\"20240105\": [\"\\u+123\"]}", "{}", "{}")},
        BadJsonCase{"RawControlCharacter", MEALS("{\"20240105\": [\"a\tb\"]}", "{}", "{}")},
        BadJsonCase{"SingleQuotes", MEALS("{'20240105': []}", "{}", "{}")},
        BadJsonCase{"NumberKey", MEALS("{20240105: []}", "{}", "{}")}),
    [](const ::testing::TestParamInfo<BadJsonCase> &info) { return info.param.name; });

#undef MEALS

} // namespace
