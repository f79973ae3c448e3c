// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

// Resets this process's peak resident memory to what it holds now (Linux 4.0 and later);
// false where the system does not allow it.
bool resetPeakResidentMemory();

// A line of /proc/self/status in MB: "VmHWM" the peak resident memory since the last reset,
// "VmRSS" the resident memory now; -1 where there is none.
long statusMegabytes(const std::string& name);
