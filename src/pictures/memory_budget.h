// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stop_token>

// Bytes of memory shared by work that runs side by side: each piece reserves what it
// estimates to need before it starts and gives it back when it ends, so that the reservations
// under way never add up to more than the total. Safe to use from several threads at once.
class MemoryBudget {
public:
    // Bytes reserved until it is destroyed (or moved from).
    class Reservation {
    public:
        Reservation() = default;
        Reservation(Reservation&& other) noexcept;
        Reservation& operator=(Reservation&& other) noexcept;
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;
        ~Reservation();

    private:
        friend class MemoryBudget;
        Reservation(MemoryBudget* budget, std::size_t bytes) : budget_(budget), bytes_(bytes) {}
        void giveBack() noexcept;

        MemoryBudget* budget_ = nullptr;
        std::size_t bytes_ = 0;
    };

    explicit MemoryBudget(std::size_t total) : total_(total) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    std::size_t total() const { return total_; }

    // Reserves bytes, waiting while the reservations under way leave too little. Asking for
    // more than the total reserves the total: such work waits until it is the only one. Throws
    // JobCancelled (base/cancellation.h), reserving nothing, once stop is requested while it
    // waits or before.
    Reservation reserve(std::size_t bytes, const std::stop_token& stop = {});

    // The most bytes reserved at once so far.
    std::size_t mostReserved() const;

    // How many calls of reserve are waiting now.
    std::size_t waiting() const;

private:
    void release(std::size_t bytes) noexcept;

    const std::size_t total_;
    mutable std::mutex mutex_;
    std::condition_variable_any released_;
    std::size_t reserved_ = 0;
    std::size_t mostReserved_ = 0;
    std::size_t waiting_ = 0;
};
