// Overview benchmark: a 100-year log in memory (36,525 days from 2000-01-01,
// three meals a day, three foods per meal from a 120-name catalog, one food
// in ten unknown to it), aggregated month by month.
//
// Google Benchmark times one month in the middle of the century and all
// 1,200 months; then a summary times every month by hand and gives the
// slowest and median month, the whole pass and the century taken as one
// range split into months, against the targets of
// 1 ms for a month and 50 ms for all months.
//
//   overview_bench [--no-gbench] [--benchmark_... flags of Google Benchmark]

#include "overview.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDate>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kYears = 100;
constexpr int kNamesPerCategory = 30;

struct Fixture
{
    FoodCatalog catalog;
    MealLog log;
    std::vector<DateRange> months;
};

const Fixture &fixture()
{
    static const Fixture built = [] {
        Fixture f;
        std::array<QByteArray, FoodCatalog::kCategoryCount> contents;
        QStringList names;
        for (int category = 0; category < FoodCatalog::kCategoryCount; ++category) {
            for (int i = 0; i < kNamesPerCategory; ++i) {
                const QString name = FoodCatalog::categoryNames()[size_t(category)]
                                     + QStringLiteral("の品%1").arg(i);
                names.append(name);
                contents[size_t(category)] += name.toUtf8() + ':' + QByteArray::number(50 + i * 7) + '\n';
            }
        }
        f.catalog.loadFromContents(contents);
        std::mt19937 random(20261216);
        const QDate first(2000, 1, 1);
        const QDate last = first.addYears(kYears).addDays(-1);
        for (QDate date = first; date <= last; date = date.addDays(1)) {
            const QString key = date.toString(QStringLiteral("yyyyMMdd"));
            for (const Meal meal : kMeals) {
                ItemList items;
                for (int i = 0; i < 3; ++i) {
                    const unsigned pick = random() % unsigned(names.size() + names.size() / 9);
                    items.append(pick < unsigned(names.size())
                                     ? names[qsizetype(pick)]
                                     : QStringLiteral("未登録の品%1").arg(pick));
                }
                f.log.table(meal).ReplaceMealList(key, items);
            }
        }
        for (QDate month = first; month <= last; month = month.addMonths(1))
            f.months.push_back(monthOf(month));
        return f;
    }();
    return built;
}

void BM_OneMonth(benchmark::State &state)
{
    const Fixture &f = fixture();
    const DateRange month = f.months[f.months.size() / 2];
    for (auto _ : state)
        benchmark::DoNotOptimize(aggregate(f.log, f.catalog, month));
}
BENCHMARK(BM_OneMonth)->Unit(benchmark::kMicrosecond);

void BM_AllMonths(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state) {
        for (const DateRange &month : f.months)
            benchmark::DoNotOptimize(aggregate(f.log, f.catalog, month));
    }
}
BENCHMARK(BM_AllMonths)->Unit(benchmark::kMillisecond);

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void summary()
{
    const Fixture &f = fixture();
    std::vector<double> perMonth;
    const Clock::time_point start = Clock::now();
    for (const DateRange &month : f.months) {
        const Clock::time_point t = Clock::now();
        benchmark::DoNotOptimize(aggregate(f.log, f.catalog, month));
        perMonth.push_back(milliseconds(Clock::now() - t));
    }
    const double all = milliseconds(Clock::now() - start);
    const Clock::time_point century = Clock::now();
    benchmark::DoNotOptimize(
        aggregate(f.log, f.catalog, {f.months.front().first, f.months.back().last}).months());
    const double onePass = milliseconds(Clock::now() - century);
    std::sort(perMonth.begin(), perMonth.end());
    std::printf("\nOverview of a %d-year log (%zu months)\n", kYears, f.months.size());
    std::printf("  one month, median   %8.3f ms  (target < 1 ms)\n", perMonth[perMonth.size() / 2]);
    std::printf("  one month, slowest  %8.3f ms  (target < 1 ms)\n", perMonth.back());
    std::printf("  all months          %8.3f ms  (target < 50 ms)\n", all);
    std::printf("  the century as one range, by month  %8.3f ms\n", onePass);
}

} // namespace

int main(int argc, char **argv)
{
    bool gbench = true;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-gbench") == 0)
            gbench = false;
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    if (gbench) {
        benchmark::Initialize(&count, args.data());
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    summary();
    return 0;
}
