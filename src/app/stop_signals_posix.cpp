// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <system_error>

#include <QSocketNotifier>

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];

// The self-pipe: the handler writes to [1], the program reads [0].
int pipeEnds[2] = {-1, -1};

// Read by the handler, which may only touch lock-free atomics and make async-signal-safe
// calls.
std::atomic<int> writeEnd{-1};
std::atomic<int> firstSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction previous[kSignalCount];

extern "C" void onStopSignal(int signal)
{
    const int savedErrno = errno;
    int none = 0;
    firstSignal.compare_exchange_strong(none, signal);
    const int descriptor = writeEnd.load();
    if (descriptor >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signal);
        // A full pipe already holds a signal to act on; this one adds nothing.
        [[maybe_unused]] const ssize_t written = ::write(descriptor, &byte, 1);
    }
    errno = savedErrno;
}

[[noreturn]] void failSystem(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// Reads one byte from the pipe without blocking: the signal's number, 0 for a wake-up, or
// -1 when the pipe is empty.
int readByte(int descriptor)
{
    unsigned char byte = 0;
    for (;;) {
        const ssize_t got = ::read(descriptor, &byte, 1);
        if (got == 1) {
            return byte;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return -1;
    }
}

}  // namespace

StopSignals::StopSignals()
{
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        failSystem("cannot make the pipe of the stop signals");
    }
    writeEnd = pipeEnds[1];
    firstSignal = 0;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int i = 0; i < kSignalCount; ++i) {
        sigaction(kStopSignals[i], &action, &previous[i]);
    }
}

StopSignals::~StopSignals()
{
    finished();
    for (int i = 0; i < kSignalCount; ++i) {
        sigaction(kStopSignals[i], &previous[i], nullptr);
    }
    writeEnd = -1;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

int StopSignals::take()
{
    for (;;) {
        const int byte = readByte(pipeEnds[0]);
        if (byte < 0) {
            return 0;
        }
        if (byte > 0) {
            return byte;
        }
        // A wake-up is no signal: look further.
    }
}

int StopSignals::wait()
{
    for (;;) {
        pollfd watched{pipeEnds[0], POLLIN, 0};
        if (::poll(&watched, 1, -1) < 0 && errno != EINTR) {
            return 0;
        }
        const int byte = readByte(pipeEnds[0]);
        if (byte >= 0) {
            return byte;
        }
    }
}

void StopSignals::wake()
{
    const unsigned char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
}

// The process ends by its own exit, which nothing has to wait for.
void StopSignals::finished() {}

int StopSignals::received()
{
    return firstSignal.load();
}

std::unique_ptr<QObject> watchStopSignals(StopSignals& stopSignals,
                                          std::function<void(int)> onSignal)
{
    auto notifier = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    QSocketNotifier* const watcher = notifier.get();
    QObject::connect(
        watcher, &QSocketNotifier::activated, watcher,
        stopSignalHandler(
            stopSignals, [watcher] { watcher->setEnabled(false); }, std::move(onSignal)));
    return notifier;
}

int stopExitCode(int signal)
{
    return 128 + signal;
}

const char* signalName(int signal)
{
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}
