// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/child_process.h"

#include "base/cancellation.h"

namespace {

// Waits for a program in slices of 100 ms, looking for a stop request after each one that ends
// without an exit.
constexpr std::chrono::milliseconds kStopCheckInterval{100};

}  // namespace

void ChildProcess::waitUntilExit(const std::stop_token& stop)
{
    while (!waitForExit(kStopCheckInterval)) {
        if (stop.stop_requested()) {
            end();
            throw JobCancelled();
        }
    }
}
