// JSON import benchmark: mealLogFromJson on a log of 200,000 date keys in
// one table, written in ascending, descending and shuffled key order. A
// reader that inserts each key into a sorted array as it comes takes
// quadratic time on the descending order; the three figures should stay
// within a small factor of each other. It measures and reports; nothing
// here is registered with CTest. Run: <build>/bin/json_bench

#include "recordjson.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDate>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kKeys = 200000;

enum Order { Ascending, Descending, Shuffled };

// {"breakfast": {"yyyyMMdd": ["ごはん"], ...}, "lunch": {}, "dinner": {}}
QByteArray jsonWithKeys(Order order)
{
    std::vector<QByteArray> keys;
    keys.reserve(kKeys);
    const QDate first(1000, 1, 1);
    for (int day = 0; day < kKeys; ++day)
        keys.push_back(first.addDays(day).toString(QStringLiteral("yyyyMMdd")).toLatin1());
    if (order == Descending)
        std::reverse(keys.begin(), keys.end());
    if (order == Shuffled)
        std::shuffle(keys.begin(), keys.end(), std::mt19937_64(0x506f6d617269ULL));
    QByteArray json("{\"breakfast\": {");
    for (size_t i = 0; i < keys.size(); ++i)
        json.append(i ? ",\n\"" : "\n\"").append(keys[i]).append("\": [\"ごはん\"]");
    json.append("}, \"lunch\": {}, \"dinner\": {}}\n");
    return json;
}

void importKeys(benchmark::State &state, Order order)
{
    const QByteArray json = jsonWithKeys(order);
    for (auto _ : state) {
        QString error;
        const std::optional<MealLog> log = mealLogFromJson(json, error);
        if (!log || log->m_breakfast.GetCount() != kKeys) {
            state.SkipWithError("the import failed");
            return;
        }
        benchmark::DoNotOptimize(log);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * json.size());
}

BENCHMARK_CAPTURE(importKeys, ascending, Ascending)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importKeys, descending, Descending)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importKeys, shuffled, Shuffled)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
