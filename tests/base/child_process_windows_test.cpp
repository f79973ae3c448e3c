// SPDX-License-Identifier: GPL-3.0-or-later

// The programs started here are child_helper.exe (child_helper_windows.cpp), which lies beside
// this test program.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/cancellation.h"
#include "base/child_process.h"
#include "base/wide_text.h"
#include "support/processor_time_check.h"
#include "support/temp_work_folder.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

fs::path helperPath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (size < path.size()) {
            path.resize(size);
            return fs::path(path).parent_path() / L"child_helper.exe";
        }
        path.resize(path.size() * 2);
    }
}

std::string utf8(const fs::path& path)
{
    return utf8Of(path.native());
}

std::string helper()
{
    return utf8(helperPath());
}

// The process ID a program wrote to file (a line), waiting up to 10 s for it; -1 when none
// came.
ProcessId waitForPidIn(const fs::path& file)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::istringstream text(readAll(file));
        ProcessId pid = -1;
        if (text >> pid && text.peek() == '\n') {
            return pid;
        }
        std::this_thread::sleep_for(10ms);
    }
    return -1;
}

bool endsWithin(ProcessId pid, std::chrono::milliseconds time)
{
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process) {
        return true;  // gone
    }
    const bool ended = ::WaitForSingleObject(process, DWORD(time.count())) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}

void kill(ProcessId pid)
{
    if (const HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid))) {
        ::TerminateProcess(process, 1);
        ::CloseHandle(process);
    }
}

// PATH set to one folder while it lives.
class PathVariable {
public:
    explicit PathVariable(const fs::path& folder)
    {
        const DWORD size = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
        if (size > 0) {
            std::wstring value(size, L'\0');
            value.resize(::GetEnvironmentVariableW(L"PATH", value.data(), size));
            before_ = value;
        }
        ::SetEnvironmentVariableW(L"PATH", folder.c_str());
    }
    ~PathVariable() { ::SetEnvironmentVariableW(L"PATH", before_ ? before_->c_str() : nullptr); }
    PathVariable(const PathVariable&) = delete;
    PathVariable& operator=(const PathVariable&) = delete;

private:
    std::optional<std::wstring> before_;
};

}  // namespace

// Each argument reaches the program as it is, whatever cmd.exe or the C runtime's splitting
// of the command line would make of it.
TEST(ChildProcessWindows, TheArgumentsReachTheProgramIntact)
{
    const std::vector<std::string> words = {
        "plain",
        "two words",
        "rock & roll",
        "a&b",
        "x^y",
        "%PATH%",
        "100%",
        "a|b <c> (d)",
        "say \"hi\"",
        "\"",
        "C:\\folder\\",
        "C:\\my folder\\",
        "C:\\my folder\\\\",
        "a\\\"b",
        "a\\\\\"b c",
        "\\\\server\\share\\",
        "",
        "tab\there",
        "line\nbreak",
        "\xe9\x9f\xb3\xe4\xb9\x90 \xe6\x96\x87\xe4\xbb\xb6.mp3",
        "\xe6\xad\x8c",
    };
    std::vector<std::string> arguments{"echo"};
    arguments.insert(arguments.end(), words.begin(), words.end());
    std::string expected;
    for (const std::string& word : words) {
        expected += word + '\0';
    }

    ChildProcess child(helper(), arguments);

    ASSERT_TRUE(child.started());
    EXPECT_TRUE(child.waitForExit(10s));
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(child.errorTail(), expected);
}

TEST(ChildProcessWindows, AProgramWhosePathHoldsBlanksAndChineseCharactersStarts)
{
    TempWorkFolder work;
    const fs::path folder = work.path() / wideOf("\xe7\xa8\x8b\xe5\xba\x8f folder");
    fs::create_directory(folder);
    const fs::path program = folder / wideOf("child helper \xe5\x8a\xa9\xe6\x89\x8b.exe");
    fs::copy_file(helperPath(), program);

    ChildProcess child(utf8(program), {"echo", "started"});

    ASSERT_TRUE(child.started());
    EXPECT_TRUE(child.waitForExit(10s));
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(child.errorTail(), std::string("started") + '\0');
}

// Only PATH is searched, and ".exe" is added to a name without an extension: this test
// program's folder, which holds child_helper.exe, is not searched.
TEST(ChildProcessWindows, ANameWithoutASlashIsLookedUpOnTheSearchPath)
{
    TempWorkFolder work;
    fs::copy_file(helperPath(), work / "vexilo-path-helper.exe");
    const PathVariable path(work.path());

    for (const char* name : {"vexilo-path-helper", "vexilo-path-helper.exe"}) {
        ChildProcess child(name, {"exit", "3"});
        EXPECT_TRUE(child.started()) << name;
        EXPECT_TRUE(child.waitForExit(10s)) << name;
        EXPECT_EQ(child.exitCode(), 3) << name;
    }
    ChildProcess besideThisProgram("child_helper", {"exit", "3"});
    EXPECT_FALSE(besideThisProgram.started());
}

// A batch file is not a program: cmd.exe would run it, reading its arguments by rules of its
// own.
TEST(ChildProcessWindows, AProgramThatCannotStartHasNoExitCode)
{
    TempWorkFolder work;
    writeBytes(work / "not-a-program", "text");
    writeBytes(work / "not-a-program.exe", "text");
    const std::string batch = "echo ran> \"" + utf8(work / "ran.txt") + "\"\r\n";
    writeBytes(work / "run.bat", batch);
    writeBytes(work / "run.cmd", batch);
    for (const std::string& program :
         {std::string("C:\\no such folder\\ffmpeg.exe"), utf8(work / "not-a-program"),
          utf8(work / "not-a-program.exe"), utf8(work / "run.bat"), utf8(work / "run.cmd"),
          std::string("no-such-program-on-the-search-path"), std::string()}) {
        ChildProcess child(program, {});
        EXPECT_FALSE(child.started()) << program;
        EXPECT_FALSE(child.running()) << program;
        EXPECT_TRUE(child.waitForExit(0ms)) << program;
        EXPECT_EQ(child.exitCode(), std::nullopt) << program;
        EXPECT_EQ(child.errorTail(), "") << program;
        EXPECT_EQ(child.processorTime(), std::nullopt) << program;
        child.end();
    }
    EXPECT_FALSE(fs::exists(work / "ran.txt"));
}

TEST(ChildProcessWindows, TheExitCodeIsSeen)
{
    for (const int code : {0, 1, 7, 255, 256, 70000}) {
        ChildProcess child(helper(), {"exit", std::to_string(code)});
        EXPECT_TRUE(child.waitForExit(10s)) << code;
        EXPECT_FALSE(child.running()) << code;
        EXPECT_EQ(child.exitCode(), code);
    }
}

TEST(ChildProcessWindows, AWaitEndsAtItsTimeoutAndEndEndsTheProgram)
{
    ChildProcess child(helper(), {"sleep", "30"});
    ASSERT_TRUE(child.started());

    EXPECT_FALSE(child.waitForExit(100ms));
    EXPECT_TRUE(child.running());
    EXPECT_EQ(child.exitCode(), std::nullopt);

    child.end();
    EXPECT_FALSE(child.running());
    EXPECT_TRUE(child.waitForExit(0ms));
    EXPECT_EQ(child.exitCode(), std::nullopt);  // ended, not exited
}

TEST(ChildProcessWindows, AStopRequestEndsTheWaitAndTheProgram)
{
    TempWorkFolder work;
    ChildProcess child(helper(), {"pid-sleep", utf8(work / "pid")});
    const ProcessId pid = waitForPidIn(work / "pid");
    ASSERT_GT(pid, 0);
    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(200ms);
        stop.request_stop();
    });

    EXPECT_THROW(child.waitUntilExit(stop.get_token()), JobCancelled);
    stopper.join();

    EXPECT_FALSE(child.running());
    EXPECT_TRUE(endsWithin(pid, 0ms));
}

TEST(ChildProcessWindows, AProgramStillRunningWhenItsHandleGoesAwayIsEnded)
{
    TempWorkFolder work;
    ProcessId pid = -1;
    {
        ChildProcess child(helper(), {"pid-sleep", utf8(work / "pid")});
        pid = waitForPidIn(work / "pid");
    }
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(endsWithin(pid, 0ms));
}

// Standard input is the null device, standard output goes nowhere, and no handle of this
// program reaches the child, not even one made inheritable.
TEST(ChildProcessWindows, TheProgramReadsNothingAndInheritsNoOpenFile)
{
    TempWorkFolder work;
    writeBytes(work / "open.txt", "open");
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const HANDLE open = ::CreateFileW((work / "open.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      &inheritable, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);

    ChildProcess child(
        helper(),
        {"standard-files", std::to_string(reinterpret_cast<std::uintptr_t>(open)), "open.txt"});
    EXPECT_TRUE(child.waitForExit(10s));
    ::CloseHandle(open);

    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(child.errorTail(), "end char not inherited");
}

// The program that started the child is ended without a clean-up of its own: the system
// closes its job object, which ends the child.
TEST(ChildProcessWindows, TheProgramEndsWithTheProgramThatStartedIt)
{
    TempWorkFolder work;
    ChildProcess parent(helper(), {"parent", utf8(work / "pid")});
    const ProcessId sleeper = waitForPidIn(work / "pid");
    parent.end();
    ASSERT_GT(sleeper, 0);

    EXPECT_TRUE(endsWithin(sleeper, 5s));
    kill(sleeper);
}

// Far more than a pipe holds goes to standard error while nobody waits on the program: it
// never stalls, and the last bytes are kept, no more.
TEST(ChildProcessWindows, TheEndOfStandardErrorIsKeptHoweverMuchIsWritten)
{
    ChildProcess child(helper(), {"flood", "4000"});
    ASSERT_TRUE(child.started());

    EXPECT_TRUE(child.waitForExit(60s));

    EXPECT_EQ(child.exitCode(), 1);
    const std::string tail = child.errorTail();
    EXPECT_EQ(tail.size(), kErrorTailBytes);
    EXPECT_TRUE(tail.ends_with("line 3999 of a program that says a lot\nthe last words\n")) << tail;
}

// A process the program started keeps the pipe open: what the program wrote is there at its
// exit all the same, without waiting for that process.
TEST(ChildProcessWindows, TheErrorTailIsCompleteAtTheExitWhileAnotherProcessHoldsThePipe)
{
    TempWorkFolder work;
    ChildProcess child(helper(), {"leave-sleeper", utf8(work / "pid")});
    const ProcessId sleeper = waitForPidIn(work / "pid");
    ASSERT_GT(sleeper, 0);
    EXPECT_TRUE(child.waitForExit(10s));

    EXPECT_EQ(child.errorTail(), "said\n");

    kill(sleeper);
}

TEST(ChildProcessWindows, TheProcessorTimeGrowsWhileTheProgramWorks)
{
    ChildProcess child(helper(), {"spin"});
    expectProcessorTimeGrowsUntilEnded(child);
}

TEST(ProcessorTimeWindows, NoneForAProcessThatIsNotThere)
{
    EXPECT_EQ(processorTime(-1), std::nullopt);
    EXPECT_EQ(processorTime(ProcessId(1) << 40), std::nullopt);
    EXPECT_TRUE(processorTime(::GetCurrentProcessId()).has_value());
}
