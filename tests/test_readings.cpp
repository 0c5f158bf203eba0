/*
 * Checks how food names become kana readings, how typed Latin letters become kana, and how the
 * food search uses both. Names go through a ReadingMaker, which returns the normalised name itself
 * when it cannot read it, so a search still has text to match. Romaji conversion needs no
 * dictionary, and the last test relies on this: with an empty dictionary folder, Latin input still
 * finds names written in kana.
 */
#include "foodsearch.h"
#include "readings.h"

#include "test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <optional>

namespace {

TEST(ShippedReadings, EveryFoodReadsInKana)
{
    FoodCatalog catalog;
    // The call returns an optional that holds a value on failure, so an empty one means the
    // catalog was loaded.
    ASSERT_FALSE(catalog.LoadFoodCatalog(QStringLiteral(POMARI_SOURCE_CATALOG_DIR)).has_value());
    const FoodSearch search(catalog);
    ASSERT_TRUE(search.hasReadings());
    // Without a lower bound, an almost empty catalog would pass, since the loop below would have
    // little or nothing to check.
    ASSERT_GT(search.size(), 400);
    for (qsizetype i = 0; i < search.size(); ++i) {
        const FoodSearch::Item &item = search.item(i);
        EXPECT_FALSE(item.reading.text.isEmpty()) << item.name.toStdString();
        EXPECT_FALSE(containsKanji(item.reading.text))
            << item.name.toStdString() << " reads " << item.reading.text.toStdString();
    }
}

// The name becomes part of the gtest test name, so it has to be unique within the suite and made
// of letters, digits and underscores.
struct ReadingCase
{
    const char *name;
    QString text;
    QString expected;
};

// gtest finds this overload by argument type. Without it a failure would print the struct as raw
// bytes.
void PrintTo(const ReadingCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReadingOf : public ::testing::TestWithParam<ReadingCase>
{};

// Names the dictionary cannot read come back as written (normalised), at
// once, and never take the reader down.
TEST_P(ReadingOf, ReadsOrFallsBackToTheName)
{
    const ReadingCase &c = GetParam();
    const Reading reading = ReadingMaker::shared().read(c.text);
    EXPECT_EQ(reading.text, c.expected);
    // The bound is strict, so a start at the very end fails, and an empty reading cannot have any
    // word start.
    for (const qsizetype start : reading.wordStarts)
        EXPECT_LT(start, reading.text.size());
}

// One unusable character makes the whole name fall back: ご飯 followed by U+FFFD keeps its kanji. A
// character outside the basic plane does not; 𠮷 stays and the rest is read around it. The strings
// with a NUL or a lone surrogate are built with an explicit length, as in 2 + 1 + 2 = 5 units,
// because fromUtf16() would otherwise stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Names, ReadingOf,
    ::testing::Values(
        ReadingCase{"Kanji", QStringLiteral("鮭の塩焼き"), QStringLiteral("さけのしおやき")},
        ReadingCase{"FoodWordTheDictionaryReadsOtherwise", QStringLiteral("鶏の唐揚げ"),
                    QStringLiteral("とりのからあげ")},
        ReadingCase{"KatakanaLatinAndDigits", QStringLiteral("ＢＬＴサンド２個"),
                    QStringLiteral("bltさんど2こ")},
        ReadingCase{"Empty", QString(), QString()},
        ReadingCase{"OnlySpaces", QStringLiteral("   "), QStringLiteral("   ")},
        ReadingCase{"ReplacementCharacter", QStringLiteral("ご飯\uFFFD"),
                    QStringLiteral("ご飯\uFFFD")},
        ReadingCase{"ControlCharacters", QStringLiteral("ご飯\t\x01\n"),
                    QStringLiteral("ご飯\t\x01\n")},
        ReadingCase{"NulInside", QString::fromUtf16(u"ご飯\0納豆", 5),
                    QString::fromUtf16(u"ご飯\0納豆", 5)},
        ReadingCase{"LoneSurrogate", QString::fromUtf16(u"納豆\xD800", 3),
                    QString::fromUtf16(u"納豆\xD800", 3)},
        ReadingCase{"VeryLong", QString(100000, QChar(u'飯')), QString(100000, QChar(u'飯'))},
        ReadingCase{"LongestAnalysed", QString(256, QChar(u'あ')), QString(256, QChar(u'あ'))},
        ReadingCase{"CharacterBeyondTheBasicPlane", QStringLiteral("𠮷野家の牛丼"),
                    QStringLiteral("𠮷のやのぎゅうどん")}),
    [](const ::testing::TestParamInfo<ReadingCase> &info) { return std::string(info.param.name); });

struct RomajiCase
{
    const char *name;
    QString latin;
    QString expected;
};

void PrintTo(const RomajiCase &c, std::ostream *os)
{
    *os << c.name;
}

class Romaji : public ::testing::TestWithParam<RomajiCase>
{};

TEST_P(Romaji, SpellsKanaAsAnInputMethodWould)
{
    // An empty result stands for input that cannot be spelled in kana, not for an error.
    EXPECT_EQ(romajiToKana(GetParam().latin), GetParam().expected);
}

// Some traces: konnnichiha splits into ko, nn, ni, chi, ha, so the third n belongs to に. The
// apostrophe in kin'iro keeps n and i from joining into に. The last k of sakek is dropped as a
// syllable still being typed, whereas blt, digits and text already in kana give an empty string.
INSTANTIATE_TEST_SUITE_P(
    Spellings, Romaji,
    ::testing::Values(
        RomajiCase{"Vowels", QStringLiteral("aiueo"), QStringLiteral("あいうえお")},
        RomajiCase{"HepburnShiChiTsuFuJi", QStringLiteral("shichitsufuji"),
                   QStringLiteral("しちつふじ")},
        RomajiCase{"InputMethodSiTiTuHuZi", QStringLiteral("sitituhuzi"),
                   QStringLiteral("しちつふじ")},
        RomajiCase{"Contracted", QStringLiteral("kyashachajagyu"),
                   QStringLiteral("きゃしゃちゃじゃぎゅ")},
        RomajiCase{"DoubleN", QStringLiteral("konnnichiha"), QStringLiteral("こんにちは")},
        RomajiCase{"NBeforeConsonant", QStringLiteral("kinpira"), QStringLiteral("きんぴら")},
        RomajiCase{"NAtTheEnd", QStringLiteral("gohan"), QStringLiteral("ごはん")},
        RomajiCase{"NApostropheBeforeVowel", QStringLiteral("kin'iro"), QStringLiteral("きんいろ")},
        RomajiCase{"HepburnMBeforeP", QStringLiteral("tempura"), QStringLiteral("てんぷら")},
        RomajiCase{"DoubledConsonant", QStringLiteral("natto"), QStringLiteral("なっと")},
        RomajiCase{"TchIsSmallTsu", QStringLiteral("matcha"), QStringLiteral("まっちゃ")},
        RomajiCase{"SmallKana", QStringLiteral("xtuwalyo"), QStringLiteral("っわょ")},
        RomajiCase{"LongVowelMark", QStringLiteral("ra-men"), QStringLiteral("らーめん")},
        RomajiCase{"UpperAndFullWidth", QStringLiteral("ＧＯＨＡＮ"), QStringLiteral("ごはん")},
        RomajiCase{"TrailingConsonantBeingTyped", QStringLiteral("sakek"), QStringLiteral("さけ")},
        RomajiCase{"NotKana", QStringLiteral("blt"), QString()},
        RomajiCase{"Digits", QStringLiteral("100g"), QString()},
        RomajiCase{"Kana", QStringLiteral("ごはん"), QString()},
        RomajiCase{"Empty", QString(), QString()}),
    [](const ::testing::TestParamInfo<RomajiCase> &info) { return std::string(info.param.name); });

TEST(LongVowels, LeftOutAsHepburnWritesThem)
{
    // A う after an o or u sound only lengthens it and is left out, as is the mark ー, so that input
    // typed without long vowels can match.
    EXPECT_EQ(withoutLongVowels(u"とうふ"), QStringLiteral("とふ"));
    EXPECT_EQ(withoutLongVowels(u"ぎゅうどん"), QStringLiteral("ぎゅどん"));
    EXPECT_EQ(withoutLongVowels(u"らーめん"), QStringLiteral("らめん"));
    // う after an a, i or e sound is a vowel of its own.
    EXPECT_EQ(withoutLongVowels(u"かうい"), QStringLiteral("かうい"));
    // At the start of a word there is no sound to lengthen, so う stays.
    EXPECT_EQ(withoutLongVowels(u"うめ"), QStringLiteral("うめ"));
}

// Without the dictionary the search goes by the names as written.
TEST(MissingDictionary, SearchGoesByNames)
{
    const QTemporaryDir empty;
    // The folder holds no dictionary, so this maker reports itself unavailable. It is handed to
    // the search explicitly, since the shared maker may well have a dictionary.
    const ReadingMaker readings(empty.path());
    EXPECT_FALSE(readings.isAvailable());
    EXPECT_EQ(readings.read(u"鮭の塩焼き").text, QStringLiteral("鮭の塩焼き"));

    FoodCatalog catalog;
    ASSERT_TRUE(catalog.loadFromContents({QStringLiteral("ごはん（茶碗1杯）:252\n").toUtf8(),
                                          QStringLiteral("鮭の塩焼き:130\n").toUtf8(),
                                          QByteArray(), QByteArray()}));
    const FoodSearch search(catalog, readings);
    EXPECT_FALSE(search.hasReadings());
    // Turns the returned indexes into names and keeps their order, so the checks compare readable
    // text.
    const auto find = [&search](const char16_t *query) {
        QStringList names;
        for (const qsizetype index : search.find(QString::fromUtf16(query), {}, 10))
            names.append(search.item(index).name);
        return names;
    };
    EXPECT_EQ(find(u"ごはん"), QStringList{QStringLiteral("ごはん（茶碗1杯）")});
    // The letters are converted to ごはん, which is how the name itself is written, so no reading is
    // needed.
    EXPECT_EQ(find(u"gohan"), QStringList{QStringLiteral("ごはん（茶碗1杯）")});
    EXPECT_EQ(find(u"塩焼"), QStringList{QStringLiteral("鮭の塩焼き")});
    // さけ occurs only in the reading of 鮭, which the dictionary would have to supply.
    EXPECT_TRUE(find(u"さけ").isEmpty());
}

} // namespace
