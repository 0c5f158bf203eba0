#pragma once

// Statistics the benchmarks report their repeated timings with.

#include <algorithm>
#include <cmath>
#include <vector>

namespace benchstats {

// The middle value, or the mean of the two middle ones; NaN when there are
// none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace benchstats
