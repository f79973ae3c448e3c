// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/error_tail.h"

void ErrorTail::keep(const char* bytes, std::size_t size)
{
    if (size == 0) {
        return;
    }
    const std::lock_guard lock(mutex_);
    tail_.append(bytes, size);
    if (tail_.size() > keep_) {
        tail_.erase(0, tail_.size() - keep_);
    }
}

void ErrorTail::finish()
{
    if (finished_) {
        return;
    }
    finished_ = true;
    wakeReader();
    reader_.join();
    // No more than a full pipe holds: a process the writer started may still be writing.
    for (std::size_t taken = 0; taken < kPipeCapacity && readOnce() == Read::some;
         taken += kChunk) {
    }
}

std::string ErrorTail::text() const
{
    const std::lock_guard lock(mutex_);
    return tail_;
}
