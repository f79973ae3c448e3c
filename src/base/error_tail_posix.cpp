// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/error_tail.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace {

constexpr std::size_t kChunk = 4096;
constexpr std::size_t kPipeCapacity = 65536;  // Linux's default

int descriptor(ErrorTail::PipeEnd end)
{
    return static_cast<int>(end);
}

}  // namespace

ErrorTail::ErrorTail(PipeEnd readEnd, std::size_t keep)
    : pipe_(readEnd), wake_(::eventfd(0, EFD_CLOEXEC)), keep_(keep)
{
    if (wake_ < 0) {
        const int error = errno;
        ::close(descriptor(pipe_));
        throw std::system_error(error, std::generic_category(), "eventfd");
    }
    reader_ = std::thread([this] { readUntilStopped(); });
}

ErrorTail::~ErrorTail()
{
    finish();
    ::close(descriptor(pipe_));
    ::close(descriptor(wake_));
}

void ErrorTail::readUntilStopped()
{
    for (;;) {
        pollfd watched[] = {{descriptor(pipe_), POLLIN, 0}, {descriptor(wake_), POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (watched[1].revents != 0) {
            return;
        }
        if (watched[0].revents != 0 && readOnce() == Read::ended) {
            return;
        }
    }
}

ErrorTail::Read ErrorTail::readOnce()
{
    char chunk[kChunk];
    ssize_t got;
    do {
        got = ::read(descriptor(pipe_), chunk, sizeof chunk);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK ? Read::empty : Read::ended;
    }
    if (got == 0) {
        return Read::ended;
    }
    keep(chunk, static_cast<std::size_t>(got));
    return Read::some;
}

void ErrorTail::keep(const char* bytes, std::size_t size)
{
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
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(descriptor(wake_), &one, sizeof one);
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
