// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/stop_signals.h"

#include <windows.h>

#include <atomic>
#include <bit>
#include <system_error>

#include <QWinEventNotifier>

namespace {

// The console events handled; an event's signal is its place here + 1.
struct ConsoleEvent {
    DWORD type;
    int posixSignal;  // the one it stands for, for the exit status
    const char* name;
    bool holds;  // Windows ends the program once the handler returns
};

// Windows sends the logoff and the shutdown only to programs that have not loaded user32.dll,
// which Qt loads; they are handled for the day it does not.
constexpr ConsoleEvent kEvents[] = {
    {CTRL_C_EVENT, 2, "Ctrl+C", false},
    {CTRL_BREAK_EVENT, 15, "Ctrl+Break", false},
    {CTRL_CLOSE_EVENT, 1, "closing the console", true},
    {CTRL_LOGOFF_EVENT, 1, "logging off", true},
    {CTRL_SHUTDOWN_EVENT, 15, "shutting down", true},
};
constexpr int kEventCount = sizeof kEvents / sizeof kEvents[0];

// Windows ends the program about 5 s after such an event whether the handler returned or not;
// this bounds the hold where nothing else does.
constexpr DWORD kHoldLimitMs = 10'000;

const ConsoleEvent* eventOf(int signal)
{
    return signal >= 1 && signal <= kEventCount ? &kEvents[signal - 1] : nullptr;
}

unsigned bitOf(int signal)
{
    return 1u << (signal - 1);
}

// Shared with the handler's threads. Nothing here has a destructor that could run while a
// handler holds the program at its exit, and the events, made by the first StopSignals, are
// never closed for the same reason.
std::atomic<bool> handling{false};
std::atomic<unsigned> arrived{0};  // the signals that arrived since the handler was set
std::atomic<unsigned> untaken{0};  // those of them not taken yet
std::atomic<int> firstSignal{0};
std::atomic<bool> woken{false};
HANDLE arrivalForLoop = nullptr;  // auto-reset, for the notifier of watchStopSignals
HANDLE arrivalForWait = nullptr;  // auto-reset, for wait()
HANDLE finishedEvent = nullptr;   // manual-reset, set by finished()

BOOL WINAPI onConsoleEvent(DWORD type)
{
    int signal = 0;
    for (int i = 0; i < kEventCount; ++i) {
        if (kEvents[i].type == type) {
            signal = i + 1;
        }
    }
    if (signal == 0 || !handling) {
        return FALSE;
    }
    const ConsoleEvent& event = *eventOf(signal);
    const unsigned bit = bitOf(signal);
    if ((arrived.fetch_or(bit) & bit) != 0 && !event.holds) {
        // The second of its kind ends the program at once, as the second signal does on POSIX.
        ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(stopExitCode(signal)));
    }
    int none = 0;
    firstSignal.compare_exchange_strong(none, signal);
    untaken.fetch_or(bit);
    ::SetEvent(arrivalForLoop);
    ::SetEvent(arrivalForWait);
    if (event.holds) {
        ::WaitForSingleObject(finishedEvent, kHoldLimitMs);
    }
    return TRUE;
}

HANDLE madeEvent(BOOL manualReset)
{
    const HANDLE event = ::CreateEventW(nullptr, manualReset, FALSE, nullptr);
    if (event == nullptr) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "cannot make the events of the stop signals");
    }
    return event;
}

}  // namespace

// A program started to ignore Ctrl+C (as `start /b` starts one) keeps ignoring it: Windows
// does not call the handler for it then.
StopSignals::StopSignals()
{
    if (arrivalForLoop == nullptr) {
        arrivalForLoop = madeEvent(FALSE);
        arrivalForWait = madeEvent(FALSE);
        finishedEvent = madeEvent(TRUE);
    }
    ::ResetEvent(arrivalForLoop);
    ::ResetEvent(arrivalForWait);
    ::ResetEvent(finishedEvent);
    arrived = 0;
    untaken = 0;
    firstSignal = 0;
    woken = false;
    handling = true;
    if (!::SetConsoleCtrlHandler(onConsoleEvent, TRUE)) {
        handling = false;
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "cannot set the handler of the console's events");
    }
}

StopSignals::~StopSignals()
{
    finished();
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    handling = false;
}

int StopSignals::take()
{
    unsigned bits = untaken.load();
    while (bits != 0) {
        const unsigned lowest = bits & (~bits + 1);
        if (untaken.compare_exchange_weak(bits, bits & ~lowest)) {
            return std::countr_zero(lowest) + 1;
        }
    }
    return 0;
}

int StopSignals::wait()
{
    for (;;) {
        if (const int signal = take()) {
            return signal;
        }
        if (woken.exchange(false)) {
            return 0;
        }
        ::WaitForSingleObject(arrivalForWait, INFINITE);
    }
}

void StopSignals::wake()
{
    woken = true;
    ::SetEvent(arrivalForWait);
}

void StopSignals::finished()
{
    ::SetEvent(finishedEvent);
}

int StopSignals::received()
{
    return firstSignal.load();
}

std::unique_ptr<QObject> watchStopSignals(StopSignals& stopSignals,
                                          std::function<void(int)> onSignal)
{
    auto notifier = std::make_unique<QWinEventNotifier>(arrivalForLoop);
    QWinEventNotifier* const watcher = notifier.get();
    QObject::connect(
        watcher, &QWinEventNotifier::activated, watcher,
        stopSignalHandler(
            stopSignals, [watcher] { watcher->setEnabled(false); }, std::move(onSignal)));
    return notifier;
}

int stopExitCode(int signal)
{
    const ConsoleEvent* event = eventOf(signal);
    return event != nullptr ? 128 + event->posixSignal : 1;
}

const char* signalName(int signal)
{
    const ConsoleEvent* event = eventOf(signal);
    return event != nullptr ? event->name : "a signal";
}
