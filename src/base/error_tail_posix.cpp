// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/error_tail.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace {

// Reads the pipe on a thread that sleeps in poll until the pipe has something, ends, or the
// eventfd is written. The destructor joins that thread through finish before closing the two
// descriptors it uses.
int descriptor(ErrorTail::PipeEnd end)
{
    return static_cast<int>(end);
}

}  // namespace

ErrorTail::ErrorTail(PipeEnd readEnd, std::size_t keep)
    : pipe_(readEnd), wake_(::eventfd(0, EFD_CLOEXEC)), keep_(keep)
{
    if (wake_ < 0) {
        // Saved before close, which may change errno; the destructor does not run when the
        // constructor throws.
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
        // Checked first, so a writer that never pauses cannot put off the stop.
        if (watched[1].revents != 0) {
            return;
        }
        // Any event counts: with every writer gone, poll may report POLLHUP alone.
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

void ErrorTail::wakeReader()
{
    // Never read back, so the eventfd stays readable even if the thread is not yet in poll.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(descriptor(wake_), &one, sizeof one);
}
