// Overview benchmark: the 100-year log of centurylog.h in memory, against its
// catalog with nutrients and one food in ten left out, aggregated month by
// month.
//
// Google Benchmark times one month in the middle of the century and all
// 1,200 months; then a summary times every month by hand and gives the
// slowest and median month, the whole pass and the century taken as one
// range split into months, against the targets of
// 1 ms for a month and 50 ms for all months.
//
//   overview_bench [--no-gbench] [--benchmark_... flags of Google Benchmark]

#include "benchstats.h"
#include "centurylog.h"
#include "overview.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDate>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchstats::median;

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
        const centurylog::CatalogFoods foods = centurylog::makeCatalogFoods();
        // Every tenth food stays out of the catalog, so that the months also
        // hold names it does not know.
        std::array<QByteArray, FoodCatalog::kCategoryCount> contents;
        for (size_t category = 0; category < contents.size(); ++category) {
            for (size_t i = 0; i < foods[category].size(); ++i) {
                const centurylog::Food &food = foods[category][i];
                if (i % 10 != 9)
                    contents[category] +=
                        (food.name + u':' + food.kcal + centurylog::nutrientFields(food) + u'\n')
                            .toUtf8();
            }
        }
        f.catalog.loadFromContents(contents);
        centurylog::fillCentury(f.log, foods);
        const QDate first = centurylog::firstDay();
        const QDate last = first.addDays(centurylog::kDays - 1);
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
    std::printf("\nOverview of a 100-year log (%zu months)\n", f.months.size());
    std::printf("  one month, median   %8.3f ms  (target < 1 ms)\n", median(perMonth));
    std::printf("  one month, slowest  %8.3f ms  (target < 1 ms)\n",
                *std::max_element(perMonth.begin(), perMonth.end()));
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
