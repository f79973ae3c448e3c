// SPDX-License-Identifier: GPL-3.0-or-later

#include "process_memory.h"

#include <fstream>

// Resets and reads this process's memory figures through the kernel's text files under /proc/self.
bool resetPeakResidentMemory()
{
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    // Without the flush the write could still be buffered and a refusal go unseen.
    clearRefs.flush();
    return static_cast<bool>(clearRefs);
}

long statusMegabytes(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0) {
            return std::stol(line.substr(name.size() + 1)) / 1024;
        }
    }
    return -1;
}
