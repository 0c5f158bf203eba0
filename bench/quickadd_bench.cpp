// Quick add's search as you type: one keystroke's search over a catalog of
// 10,000 foods with their readings (the recent counts of the log and the
// search, as the dialog does per key), and the suggestions for an empty
// field over a 100-year log. Also times what the dialog does once when it
// opens (index and read the catalog, count the log), which the keystrokes
// then reuse. Prints the load average, as other processes skew the times.

#include "foodsearch.h"

#include <QByteArray>
#include <QFile>
#include <QDate>
#include <QString>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>

namespace {

constexpr int kFoodCount = 10000;
constexpr qsizetype kRows = 100; // what the dialog shows at most

const char16_t *const kBases[] = {
    u"ごはん", u"ハンバーグ", u"さばの味噌煮", u"わかめの味噌汁", u"カレーライス",
    u"ｶﾚｰうどん", u"ラーメン", u"鮭の塩焼き", u"豚の生姜焼き", u"肉じゃが",
    u"ほうれん草のおひたし", u"ポテトサラダ", u"豆腐の味噌汁", u"コーンスープ", u"トースト",
    u"BLTサンド", u"オムライス", u"親子丼", u"天ぷらそば", u"焼き魚定食",
    u"きんぴらごぼう", u"ひじきの煮物", u"冷奴", u"納豆", u"卵焼き"};
const char16_t *const kPrefixes[] = {u"", u"特製", u"自家製", u"和風", u"減塩", u"大盛り",
                                     u"小盛り", u"冷凍", u"手作り", u"具だくさん"};
const char16_t *const kSuffixes[] = {u"", u"（小）", u"（大）", u"（１人前）", u"（2人前）",
                                     u"セット", u"弁当", u"定食", u"風", u"（ハーフ）"};
constexpr int kVariants = int(std::size(kPrefixes) * std::size(kSuffixes));

QString foodName(int index)
{
    const int base = index % int(std::size(kBases));
    const int variant = (index / int(std::size(kBases))) % kVariants;
    QString name = QString::fromUtf16(kPrefixes[variant / int(std::size(kSuffixes))])
                   + QString::fromUtf16(kBases[base])
                   + QString::fromUtf16(kSuffixes[variant % int(std::size(kSuffixes))]);
    // Past every prefix and suffix pair, a number keeps the names distinct.
    const int round = index / (int(std::size(kBases)) * kVariants);
    return round == 0 ? name : name + QString::number(round);
}

const FoodCatalog &bigCatalog()
{
    static const FoodCatalog catalog = [] {
        std::array<QByteArray, FoodCatalog::kCategoryCount> contents;
        for (int i = 0; i < kFoodCount; ++i)
            contents[size_t(i % FoodCatalog::kCategoryCount)] +=
                (foodName(i) + u':' + QString::number(50 + i % 700) + u'\n').toUtf8();
        FoodCatalog built;
        if (!built.loadFromContents(contents))
            qFatal("catalog refused");
        return built;
    }();
    return catalog;
}

const QDate kFirstDay(1926, 1, 1);
const QDate kLastDay(2025, 12, 31);

// Three foods at each meal of every day of a century, drawn from the first
// few hundred foods so that counts and ties are realistic.
const MealLog &centuryLog()
{
    static const MealLog log = [] {
        MealLog built;
        int step = 0;
        for (QDate day = kFirstDay; day <= kLastDay; day = day.addDays(1)) {
            const QString key = day.toString(QStringLiteral("yyyyMMdd"));
            for (const Meal meal : kMeals) {
                ItemList items;
                for (int i = 0; i < 3; ++i)
                    items.append(foodName((step++ * 7919) % 400));
                built.table(meal).ReplaceMealList(key, items);
            }
        }
        return built;
    }();
    return log;
}

const FoodSearch &bigSearch()
{
    static const FoodSearch search(bigCatalog());
    return search;
}

const FoodSearch::EatenCounts &centuryCounts()
{
    static const FoodSearch::EatenCounts counts = bigSearch().countEaten(centuryLog());
    return counts;
}

void BM_QuickAdd_Keystroke(benchmark::State &state, const char16_t *query)
{
    const FoodSearch &search = bigSearch();
    const MealLog &log = centuryLog();
    const QString text = QString::fromUtf16(query);
    qsizetype found = 0;
    for (auto _ : state) {
        found = search.find(text, search.countEatenRecently(log, kLastDay), kRows).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["shown"] = double(found);
}
BENCHMARK_CAPTURE(BM_QuickAdd_Keystroke, one_kana, u"は")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuickAdd_Keystroke, hiragana_for_katakana, u"はんば")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuickAdd_Keystroke, half_width, u"ｶﾚｰ")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuickAdd_Keystroke, no_match, u"ぴざまん")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuickAdd_Keystroke, kanji_read, u"ご飯")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuickAdd_Keystroke, romaji, u"misoshiru")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_QuickAdd_Suggestions(benchmark::State &state)
{
    const FoodSearch &search = bigSearch();
    const MealLog &log = centuryLog();
    const FoodSearch::EatenCounts &eaten = centuryCounts();
    qsizetype shown = 0;
    for (auto _ : state) {
        shown = search.suggest(log, Meal::Breakfast, kLastDay, eaten, kRows).size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_QuickAdd_Suggestions)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Once per dialog: counting a century of meals.
void BM_QuickAdd_OpenCountLog(benchmark::State &state)
{
    const FoodSearch &search = bigSearch();
    const MealLog &log = centuryLog();
    for (auto _ : state)
        benchmark::DoNotOptimize(search.countEaten(log));
}
BENCHMARK(BM_QuickAdd_OpenCountLog)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Once per dialog: normalising the 10,000 names and reading them with MeCab.
void BM_QuickAdd_OpenIndexCatalog(benchmark::State &state)
{
    const FoodCatalog &catalog = bigCatalog();
    for (auto _ : state) {
        const FoodSearch search(catalog);
        benchmark::DoNotOptimize(search.size());
    }
}
BENCHMARK(BM_QuickAdd_OpenIndexCatalog)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void printLoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (file.open(QIODevice::ReadOnly))
        std::printf("load average: %s", file.readLine().constData());
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printLoadAverage();
    return 0;
}
