#pragma once

// Statistics and clocks the benchmarks report their repeated timings with.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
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

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The CPU time of the whole process, every thread's, so that work a step
// hands to another thread counts.
inline double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// One timing: wall seconds and the process's CPU seconds over the same span.
struct Sample
{
    double wall = 0;
    double cpu = 0;
};

class Stopwatch
{
public:
    Stopwatch() : m_cpu(processCpuSeconds()), m_wall(Clock::now()) {}
    Sample stop() const { return {secondsSince(m_wall), processCpuSeconds() - m_cpu}; }

private:
    double m_cpu;
    Clock::time_point m_wall;
};

// Runs sides 0 .. count-1 reps times each, once first as a warm-up, in an
// order that rotates from round to round, so that load from other processes
// falls on every side alike. Gives each side's samples, round by round.
inline std::vector<std::vector<Sample>> interleave(int reps, size_t count,
                                                   const std::function<Sample(size_t side)> &run)
{
    for (size_t side = 0; side < count; ++side)
        run(side);
    std::vector<std::vector<Sample>> samples(count);
    for (int round = 0; round < reps; ++round) {
        for (size_t k = 0; k < count; ++k) {
            const size_t side = (size_t(round) + k) % count;
            samples[side].push_back(run(side));
        }
    }
    return samples;
}

inline std::vector<double> field(const std::vector<Sample> &samples, double Sample::*which)
{
    std::vector<double> values;
    for (const Sample &sample : samples)
        values.push_back(sample.*which);
    return values;
}

inline double medianWall(const std::vector<Sample> &samples)
{
    return median(field(samples, &Sample::wall));
}

inline double medianCpu(const std::vector<Sample> &samples)
{
    return median(field(samples, &Sample::cpu));
}

inline double minWall(const std::vector<Sample> &samples)
{
    const std::vector<double> walls = field(samples, &Sample::wall);
    return walls.empty() ? std::nan("") : *std::min_element(walls.begin(), walls.end());
}

// The median of a / b taken round by round, of the same field.
inline double pairedRatio(const std::vector<Sample> &a, const std::vector<Sample> &b,
                          double Sample::*which)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        ratios.push_back(a[i].*which / b[i].*which);
    return median(ratios);
}

inline std::string formatSeconds(double s)
{
    char text[64];
    if (std::isnan(s))
        return "-";
    if (s >= 1.0)
        std::snprintf(text, sizeof text, "%.3f s", s);
    else if (s >= 1e-3)
        std::snprintf(text, sizeof text, "%.2f ms", s * 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f us", s * 1e6);
    return text;
}

// /proc/loadavg as it reads: the 1, 5 and 15-minute load averages, the
// running and all tasks, the last process id.
inline std::string loadAverageLine()
{
    char line[128] = "unknown";
    if (FILE *file = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(line, sizeof line, file))
            std::snprintf(line, sizeof line, "unknown");
        std::fclose(file);
    }
    std::string text = line;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace benchstats
