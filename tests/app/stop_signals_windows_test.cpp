// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/stop_signals.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <QObject>

#include <gtest/gtest.h>

#include "gui_wait.h"
#include "test_child_windows.h"

namespace {

using namespace std::chrono_literals;

// A console event reaches every program on the console: the tests that send one send it in a
// child of their own console (test_child_windows.h).

struct ConsoleEvent {
    const char* label;
    DWORD type;
    const char* name;  // signalName's
    int exitCode;      // stopExitCode's, that of the POSIX signal it stands for
};

void PrintTo(const ConsoleEvent& event, std::ostream* out)
{
    *out << event.name;
}

const ConsoleEvent kSentEvents[] = {
    {"CtrlC", CTRL_C_EVENT, "Ctrl+C", 130},
    {"CtrlBreak", CTRL_BREAK_EVENT, "Ctrl+Break", 143},
};

// In the child: the event sent to this console, or a skip where the system cannot send it.
#define SEND_OR_SKIP(event)                                                      \
    if (!::GenerateConsoleCtrlEvent((event).type, 0)) {                          \
        GTEST_SKIP() << "this system cannot send " << (event).name << " (error " \
                     << ::GetLastError() << "; Wine sends Ctrl+C only)";         \
    }

// In the parent: whether the child skipped its test.
bool skippedIn(const TestChildRun& run)
{
    return run.ended && run.exitCode == 0 && run.output.find("[  SKIPPED ]") != std::string::npos;
}

int takeWithin(StopSignals& stopSignals, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int signal = 0;
    while ((signal = stopSignals.take()) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    return signal;
}

class StopSignalsOnTheConsole : public testing::TestWithParam<ConsoleEvent> {
protected:
    void SetUp() override
    {
        // A program started in a new process group ignores Ctrl+C, and its children with it.
        if (inTestChild()) {
            ::SetConsoleCtrlHandler(nullptr, FALSE);
        }
    }
};

TEST_P(StopSignalsOnTheConsole, ReachesTakeWaitAndTheWatcher)
{
    if (!inTestChild()) {
        const TestChildRun run = runTestInChild();
        if (skippedIn(run)) {
            GTEST_SKIP() << run.output;
        }
        ASSERT_TRUE(run.ended) << run.output;
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        return;
    }
    const ConsoleEvent& event = GetParam();
    {
        SCOPED_TRACE("take");
        StopSignals stopSignals;
        EXPECT_EQ(stopSignals.take(), 0);
        SEND_OR_SKIP(event);
        const int signal = takeWithin(stopSignals, 10s);
        ASSERT_NE(signal, 0);
        EXPECT_STREQ(signalName(signal), event.name);
        EXPECT_EQ(stopExitCode(signal), event.exitCode);
        EXPECT_EQ(StopSignals::received(), signal);
        EXPECT_EQ(stopSignals.take(), 0) << "a signal is taken once";
    }
    {
        SCOPED_TRACE("wait");
        StopSignals stopSignals;
        EXPECT_EQ(StopSignals::received(), 0) << "each StopSignals starts afresh";
        std::future<int> waited =
            std::async(std::launch::async, [&] { return stopSignals.wait(); });
        SEND_OR_SKIP(event);
        const std::future_status status = waited.wait_for(10s);
        if (status != std::future_status::ready) {
            stopSignals.wake();
        }
        ASSERT_EQ(status, std::future_status::ready);
        EXPECT_STREQ(signalName(waited.get()), event.name);
    }
    {
        SCOPED_TRACE("watcher");
        StopSignals stopSignals;
        std::vector<int> calls;
        const std::unique_ptr<QObject> watcher =
            watchStopSignals(stopSignals, [&](int signal) { calls.push_back(signal); });
        SEND_OR_SKIP(event);
        ASSERT_TRUE(processEventsUntil([&] { return !calls.empty(); }));
        EXPECT_STREQ(signalName(calls.front()), event.name);
        // The other kind is no second of its kind and arrives, but the watcher has done its
        // part: it is left for take().
        const ConsoleEvent& other = event.type == CTRL_C_EVENT ? kSentEvents[1] : kSentEvents[0];
        if (::GenerateConsoleCtrlEvent(other.type, 0)) {
            processEventsUntil([] { return false; }, 200ms);
            EXPECT_STREQ(signalName(takeWithin(stopSignals, 10s)), other.name);
        }
        EXPECT_EQ(calls.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Events, StopSignalsOnTheConsole, testing::ValuesIn(kSentEvents),
                         [](const testing::TestParamInfo<ConsoleEvent>& info) {
                             return std::string(info.param.label);
                         });

// A second event of the same kind ends the program at once, as a second SIGINT does on POSIX,
// with the exit status of the first.
TEST_P(StopSignalsOnTheConsole, ASecondOfTheSameKindEndsTheProgramAtOnce)
{
    if (!inTestChild()) {
        const TestChildRun run = runTestInChild();
        if (skippedIn(run)) {
            GTEST_SKIP() << run.output;
        }
        ASSERT_TRUE(run.ended) << run.output;
        EXPECT_EQ(run.exitCode, static_cast<DWORD>(GetParam().exitCode)) << run.output;
        return;
    }
    const ConsoleEvent& event = GetParam();
    StopSignals stopSignals;
    SEND_OR_SKIP(event);
    ASSERT_NE(takeWithin(stopSignals, 10s), 0);
    ::GenerateConsoleCtrlEvent(event.type, 0);
    std::this_thread::sleep_for(10s);
    ADD_FAILURE() << "the program still ran after the second " << event.name;
}

TEST(StopSignalsWindows, WakeEndsAWait)
{
    StopSignals stopSignals;
    const auto waited = std::make_shared<std::promise<int>>();
    std::future<int> result = waited->get_future();
    std::thread waiter([&stopSignals, waited] { waited->set_value(stopSignals.wait()); });
    std::this_thread::sleep_for(50ms);  // most likely inside wait() by now; either way it ends
    stopSignals.wake();
    const bool ended = result.wait_for(10s) == std::future_status::ready;
    if (ended) {
        waiter.join();
    } else {
        waiter.detach();  // blocked for good: the failure says so
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(result.get(), 0);
}

// Windows ends the program once the handler returns from the console's closing; the handler
// holds it until the program says it has finished, which takes a moment here.
TEST(StopSignalsWindows, ClosingTheConsoleHoldsTheProgramUntilItHasFinished)
{
    if (!inTestChild()) {
        const TestChildRun run = runTestInChild();
        if (skippedIn(run)) {
            GTEST_SKIP() << run.output;
        }
        ASSERT_TRUE(run.ended) << run.output;
        EXPECT_NE(run.output.find("stopped by closing the console, 129\nchildren gone\n"),
                  std::string::npos)
            << run.output;
        return;
    }
    const HWND console = ::GetConsoleWindow();
    if (console == nullptr) {
        GTEST_SKIP() << "this console has no window to close (Wine's has none)";
    }
    StopSignals stopSignals;
    std::thread job([&] {
        const int signal = stopSignals.wait();
        std::printf("stopped by %s, %d\n", signalName(signal), stopExitCode(signal));
        std::fflush(stdout);
        std::this_thread::sleep_for(500ms);  // the children ending
        std::printf("children gone\n");
        std::fflush(stdout);
        stopSignals.finished();
    });
    ::PostMessageW(console, WM_CLOSE, 0, 0);
    job.join();
    std::this_thread::sleep_for(10s);
    ADD_FAILURE() << "the program still ran after the console was closed";
}

}  // namespace
