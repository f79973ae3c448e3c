// SPDX-License-Identifier: GPL-3.0-or-later

#include "test_child_windows.h"

#include <thread>

#include <gtest/gtest.h>

namespace {

// Runs the current test a second time in a child process and brings back its output and exit code.
// An environment variable, set only around the start of the child, passes down with the
// environment and is what inTestChild() looks for. The child's output comes through a pipe that a
// thread empties while the parent waits for the child to end.
constexpr wchar_t kChildVariable[] = L"VEXILO_TEST_CHILD";
constexpr DWORD kChildTimeLimitMs = 60'000;

std::wstring wideOfAscii(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

}  // namespace

bool inTestChild()
{
    // With no buffer the call returns the size needed, terminator included: 2 for "1", and 0 when
    // the variable is not set.
    return ::GetEnvironmentVariableW(kChildVariable, nullptr, 0) != 0;
}

TestChildRun runTestInChild(const std::wstring& extraArguments)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    wchar_t program[MAX_PATH * 4] = {};
    ::GetModuleFileNameW(nullptr, program, static_cast<DWORD>(std::size(program)));
    // The filter names one test, parameter included, as in
    // Events/StopSignalsOnTheConsole.ReachesTakeWaitAndTheWatcher/CtrlC.
    std::wstring commandLine = L"\"" + std::wstring(program) + L"\" --gtest_filter=" +
                               wideOfAscii(test->test_suite_name()) + L"." +
                               wideOfAscii(test->name());
    if (!extraArguments.empty()) {
        commandLine += L" " + extraArguments;
    }

    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
        ADD_FAILURE() << "no pipe for the child's output: " << ::GetLastError();
        return {};
    }
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = nullptr;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION child{};
    ::SetEnvironmentVariableW(kChildVariable, L"1");
    const BOOL started = ::CreateProcessW(program, commandLine.data(), nullptr, nullptr, TRUE,
                                          CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &child);
    // Kept at once, because the calls below may overwrite the last error.
    const DWORD startError = ::GetLastError();
    ::SetEnvironmentVariableW(kChildVariable, nullptr);
    ::CloseHandle(writeEnd);
    if (!started) {
        ::CloseHandle(readEnd);
        ADD_FAILURE() << "the child did not start: " << startError;
        return {};
    }
    ::CloseHandle(child.hThread);

    TestChildRun run;
    // Read while the child runs: a full pipe would block its writes, and the wait would last until
    // the time limit.
    std::thread reader([&] {
        char buffer[4096];
        DWORD got = 0;
        // Ends when the last write end closes, which is why the parent has closed its own.
        while (::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            run.output.append(buffer, got);
        }
    });
    run.ended = ::WaitForSingleObject(child.hProcess, kChildTimeLimitMs) == WAIT_OBJECT_0;
    if (!run.ended) {
        ::TerminateProcess(child.hProcess, 1);
        ::WaitForSingleObject(child.hProcess, INFINITE);
    }
    ::GetExitCodeProcess(child.hProcess, &run.exitCode);
    ::CloseHandle(child.hProcess);
    reader.join();
    ::CloseHandle(readEnd);
    return run;
}
