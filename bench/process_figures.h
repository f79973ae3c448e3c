// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

// Resets this process's peak resident memory to what it holds now (Linux 4.0 and later);
// false where the system does not allow it.
bool resetPeakResidentMemory();

// A line of /proc/self/status in MB: "VmHWM" the peak resident memory since the last reset,
// "VmRSS" the resident memory now; -1 where there is none.
long statusMegabytes(const std::string& name);

// The processor time of all this process's threads so far, user and system, in seconds.
double processorSeconds();

// The middle value, or the mean of the two middle values; of none, 0.
double median(std::vector<double> values);
