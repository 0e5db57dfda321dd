#pragma once
// The 1-minute load average of the machine: other work inflates the wall times, so every benchmark
// prints it beside its figures.

#include <cstdio>

namespace bench {

// -1 when /proc/loadavg cannot be read.
inline double loadAverage() {
    double avg = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &avg) != 1) avg = -1;
        std::fclose(f);
    }
    return avg;
}

} // namespace bench
