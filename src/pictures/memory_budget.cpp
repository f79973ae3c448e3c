// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/memory_budget.h"

#include <algorithm>
#include <utility>

#include "base/cancellation.h"

// Keeps one sum of reserved bytes behind a mutex: reserve blocks until its share fits, and the
// token it returns takes that share off again when destroyed, waking the waiters. A moved-from
// token holds a null budget, so no share is returned twice. Tokens point back at the budget, which
// must outlive them.
MemoryBudget::Reservation::Reservation(Reservation&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0))
{
}

MemoryBudget::Reservation& MemoryBudget::Reservation::operator=(Reservation&& other) noexcept
{
    if (this != &other) {
        // Otherwise the share held so far would stay in the sum for good.
        giveBack();
        budget_ = std::exchange(other.budget_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

MemoryBudget::Reservation::~Reservation()
{
    giveBack();
}

void MemoryBudget::Reservation::giveBack() noexcept
{
    if (budget_ != nullptr) {
        budget_->release(bytes_);
        budget_ = nullptr;
        bytes_ = 0;
    }
}

MemoryBudget::Reservation MemoryBudget::reserve(std::size_t bytes, const std::stop_token& stop)
{
    // A larger request could never satisfy the wait below.
    bytes = std::min(bytes, total_);
    std::unique_lock lock(mutex_);
    ++waiting_;
    const bool room = released_.wait(lock, stop, [&] { return total_ - reserved_ >= bytes; });
    --waiting_;
    // The wait also succeeds when room exists although stop was already requested, hence the
    // second test.
    if (!room || stop.stop_requested()) {
        throw JobCancelled();
    }
    reserved_ += bytes;
    mostReserved_ = std::max(mostReserved_, reserved_);
    return {this, bytes};
}

std::size_t MemoryBudget::mostReserved() const
{
    const std::lock_guard lock(mutex_);
    return mostReserved_;
}

std::size_t MemoryBudget::waiting() const
{
    const std::lock_guard lock(mutex_);
    return waiting_;
}

void MemoryBudget::release(std::size_t bytes) noexcept
{
    {
        const std::lock_guard lock(mutex_);
        reserved_ -= bytes;
    }
    // Waiters want different amounts, so waking just one might pick one that still does not fit.
    released_.notify_all();
}
