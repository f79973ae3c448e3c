// SPDX-License-Identifier: GPL-3.0-or-later

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "base/cancellation.h"
#include "pictures/memory_budget.h"

TEST(MemoryBudget, AReservationWaitsUntilOthersGiveBackEnough)
{
    MemoryBudget budget(100);
    auto first = budget.reserve(60);
    std::atomic<bool> secondReserved = false;
    std::thread second([&] {
        const auto reserved = budget.reserve(50);
        secondReserved = true;
    });
    while (budget.waiting() == 0 && !secondReserved) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(secondReserved);
    EXPECT_EQ(budget.waiting(), 1u);

    auto small = budget.reserve(40);  // what is left is reserved at once
    small = {};
    first = {};
    second.join();
    EXPECT_TRUE(secondReserved);
    EXPECT_EQ(budget.mostReserved(), 100u);
    EXPECT_EQ(budget.waiting(), 0u);
}

TEST(MemoryBudget, MoreThanTheTotalWaitsToBeAloneAndAllIsGivenBack)
{
    MemoryBudget budget(100);
    {
        const auto whole = budget.reserve(1000);
        EXPECT_EQ(budget.mostReserved(), 100u);
    }
    MemoryBudget::Reservation moved;
    {
        auto reserved = budget.reserve(100);
        moved = std::move(reserved);
    }
    moved = {};
    const auto again = budget.reserve(100);  // would wait forever if anything were kept
    EXPECT_EQ(budget.mostReserved(), 100u);
}

// A job stopped while its fittings wait for memory: the waiting ones give up, reserving
// nothing, and none that comes later starts.
TEST(MemoryBudget, AStopEndsTheWaitForMemoryWithoutReserving)
{
    MemoryBudget budget(100);
    std::stop_source stop;
    {
        const MemoryBudget::Reservation held = budget.reserve(80);
        std::thread waiter(
            [&] { EXPECT_THROW(budget.reserve(50, stop.get_token()), JobCancelled); });
        while (budget.waiting() == 0) {
            std::this_thread::yield();
        }
        stop.request_stop();
        waiter.join();
        EXPECT_EQ(budget.waiting(), 0u);
        EXPECT_EQ(budget.mostReserved(), 80u);
    }
    EXPECT_THROW(budget.reserve(10, stop.get_token()), JobCancelled);
    EXPECT_EQ(budget.mostReserved(), 80u);
    const MemoryBudget::Reservation whole = budget.reserve(100);  // nothing was kept
    EXPECT_EQ(budget.mostReserved(), 100u);
}
