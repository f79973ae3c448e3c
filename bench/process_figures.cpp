// SPDX-License-Identifier: GPL-3.0-or-later

#include "process_figures.h"

#include <sys/resource.h>

#include <algorithm>
#include <fstream>

// Takes the benches' memory figures from the kernel's files under /proc/self and their processor
// time from getrusage, and reduces repeated measurements to a median.
bool resetPeakResidentMemory()
{
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    // A write the kernel refuses shows in the stream's state only after this flush.
    clearRefs.flush();
    return static_cast<bool>(clearRefs);
}

long statusMegabytes(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0) {
            // The kernel counts in kB: "VmRSS: 204800 kB" gives 200.
            return std::stol(line.substr(name.size() + 1)) / 1024;
        }
    }
    return -1;
}

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
