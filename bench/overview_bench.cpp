// Overview benchmark: the 100-year log of centurylog.h in memory, against its
// catalog with nutrients and one food in ten left out, aggregated month by
// month.
//
// Google Benchmark times one month in the middle of the century and all
// 1,200 months; then a summary times every month by hand, repeated and
// interleaved with its baseline (the same months' items counted), and gives
// the slowest and median month, the whole pass and the century taken as one
// range split into months, against the targets of 1 ms for a month and
// 50 ms for all months, with the process's CPU beside the wall clock.
//
//   overview_bench [--no-gbench] [--reps N] [--benchmark_... flags of Google Benchmark]

#include "benchstats.h"
#include "calendarcursor.h"
#include "centurylog.h"
#include "overview.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDate>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using benchstats::median;
using benchstats::Sample;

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

// Baseline: the range's entries walked in the three tables and their
// items counted, the least any total over the range reads.
qsizetype countItems(const MealLog &log, const DateRange &range)
{
    const QString first = CalendarCursor(range.first).GetDateKey();
    const QString last = CalendarCursor(range.last).GetDateKey();
    qsizetype items = 0;
    for (const Meal meal : kMeals) {
        const MealTable &table = log.table(meal);
        for (auto at = table.lowerBound(first);
             at != table.end() && QStringView(last).compare((*at).key.view()) >= 0; ++at)
            items += (*at).items.size();
    }
    return items;
}

std::string milliseconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%8.3f ms", seconds * 1e3);
    return text;
}

// Every side reps times, interleaved with its baseline: all months one by
// one (each month timed too), the same months' items counted, and the
// century as one range split into months.
void summary(int reps)
{
    const Fixture &f = fixture();
    std::vector<std::vector<double>> perMonth(f.months.size());
    const DateRange century{f.months.front().first, f.months.back().last};
    const std::vector<std::vector<Sample>> samples =
        benchstats::interleave(reps, 3, [&](size_t side) {
            const benchstats::Stopwatch watch;
            if (side == 0) {
                for (size_t m = 0; m < f.months.size(); ++m) {
                    const benchstats::Stopwatch month;
                    benchmark::DoNotOptimize(aggregate(f.log, f.catalog, f.months[m]));
                    perMonth[m].push_back(month.stop().wall);
                }
            } else if (side == 1) {
                for (const DateRange &month : f.months)
                    benchmark::DoNotOptimize(countItems(f.log, month));
            } else {
                benchmark::DoNotOptimize(aggregate(f.log, f.catalog, century).months());
            }
            return watch.stop();
        });
    std::vector<double> monthMedians;
    for (const std::vector<double> &month : perMonth)
        monthMedians.push_back(median(month));
    std::printf("\nOverview of a 100-year log (%zu months), %d repetitions, medians\n",
                f.months.size(), reps);
    std::printf("load average (/proc/loadavg): %s\n", benchstats::loadAverageLine().c_str());
    std::printf("  one month, median of the months      %s  (target < 1 ms)\n",
                milliseconds(median(monthMedians)).c_str());
    std::printf("  one month, slowest month's median    %s  (target < 1 ms)\n",
                milliseconds(*std::max_element(monthMedians.begin(), monthMedians.end())).c_str());
    std::printf("  all months                           %s  CPU %s  (target < 50 ms)\n",
                milliseconds(benchstats::medianWall(samples[0])).c_str(),
                milliseconds(benchstats::medianCpu(samples[0])).c_str());
    std::printf("  baseline: the months' items counted  %s  CPU %s  (all months / baseline: "
                "%.2fx CPU, paired)\n",
                milliseconds(benchstats::medianWall(samples[1])).c_str(),
                milliseconds(benchstats::medianCpu(samples[1])).c_str(),
                benchstats::pairedRatio(samples[0], samples[1], &Sample::cpu));
    std::printf("  the century as one range, by month   %s  CPU %s\n",
                milliseconds(benchstats::medianWall(samples[2])).c_str(),
                milliseconds(benchstats::medianCpu(samples[2])).c_str());
}

} // namespace

int main(int argc, char **argv)
{
    bool gbench = true;
    int reps = 11;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-gbench") == 0)
            gbench = false;
        else if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc)
            reps = std::max(1, std::atoi(argv[++i]));
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    if (gbench) {
        benchmark::Initialize(&count, args.data());
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    summary(reps);
    return 0;
}
