// SPDX-License-Identifier: GPL-3.0-or-later

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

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
