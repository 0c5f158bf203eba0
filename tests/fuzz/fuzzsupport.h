#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>

// Peak heap use while a check runs, where the build's sanitizer runtime can
// tell it; elsewhere the memory property is not checked.
namespace fuzzsupport {

bool heapTracked();
void resetPeak();
// Bytes allocated above the level at the last resetPeak().
size_t peakSinceReset();

[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

inline void check(bool holds, const char *what)
{
    if (!holds)
        fail(what);
}

} // namespace fuzzsupport
