// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/processor_time_check.h"

#include <chrono>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "base/child_process.h"

using namespace std::chrono_literals;

// Checks a child's processor time readings by polling until they change, then ending the child.
void expectProcessorTimeGrowsUntilEnded(ChildProcess& busyChild)
{
    ASSERT_TRUE(busyChild.started());
    const auto first = busyChild.processorTime();
    ASSERT_TRUE(first.has_value());

    auto later = first;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Polls because two close readings may be equal. A reading that disappears also differs from
    // first, so it ends the loop and fails the assertion below.
    while (later == first && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
        later = busyChild.processorTime();
    }

    ASSERT_TRUE(later.has_value());
    EXPECT_GT(*later, *first);
    busyChild.end();
    EXPECT_EQ(busyChild.processorTime(), std::nullopt);
}
