// SPDX-License-Identifier: GPL-3.0-or-later

#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/cancellation.h"
#include "base/child_process.h"
#include "support/processor_time_check.h"
#include "support/temp_work_folder.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The PID a program wrote to file (a line), waiting up to 10 s for it; -1 when none came.
pid_t waitForPidIn(const fs::path& file)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::istringstream text(readAll(file));
        pid_t pid = -1;
        if (text >> pid && text.peek() == '\n') {
            return pid;
        }
        std::this_thread::sleep_for(10ms);
    }
    return -1;
}

// Gone, or ended and waiting to be reaped by whichever process it was given to.
bool processEnded(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) {
        return true;
    }
    std::istringstream rest(text.substr(text.rfind(')') + 1));
    std::string state;
    rest >> state;
    return state == "Z" || state == "X";
}

bool endsWithin(pid_t pid, std::chrono::milliseconds time)
{
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (!processEnded(pid)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A shell command that writes its PID to "$1" and then becomes `sleep 30`.
const std::string kSleepWithPid = "echo $$ > \"$1.part\" && mv \"$1.part\" \"$1\" && exec sleep 30";

}  // namespace

// Paths are bytes: a program and arguments whose names are Latin-1, not UTF-8, are passed
// as they are.
TEST(ChildProcess, TheProgramAndItsArgumentsArePassedByteForByte)
{
    TempWorkFolder work;
    const fs::path folder = work / "caf\xe9";
    fs::create_directory(folder);
    fs::create_symlink("/bin/sh", folder / "sh \xe9");
    const std::string argument = "\xe9t\xe9 'quoted' \"twice\" $HOME *";
    const fs::path out = folder / "out \xe9.txt";

    ChildProcess child((folder / "sh \xe9").string(),
                       {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", argument, out.string()});

    EXPECT_TRUE(child.started());
    EXPECT_TRUE(child.waitForExit(10s));
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(readAll(out), argument);
}

// Standard input is the null device, and no descriptor of this program reaches the child.
TEST(ChildProcess, TheProgramReadsNothingAndInheritsNoOpenFile)
{
    TempWorkFolder work;
    writeBytes(work / "open.txt", "open");
    const int inherited = ::open((work / "open.txt").c_str(), O_RDONLY);  // no close-on-exec
    ASSERT_GE(inherited, 3);
    const std::string fd = std::to_string(inherited);

    ChildProcess child("/bin/sh", {"-c",
                                   "if [ -e /proc/$$/fd/" + fd +
                                       " ]; then echo open; else echo closed; fi > \"$1\"; "
                                       "if read line; then echo read; else echo end; fi >> \"$1\"",
                                   "sh", (work / "out.txt").string()});
    EXPECT_TRUE(child.waitForExit(10s));
    ::close(inherited);

    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(readAll(work / "out.txt"), "closed\nend\n");
}

TEST(ChildProcess, ANameWithoutASlashIsLookedUpOnTheSearchPath)
{
    ChildProcess child("sh", {"-c", "exit 3"});
    EXPECT_TRUE(child.started());
    EXPECT_TRUE(child.waitForExit(10s));
    EXPECT_EQ(child.exitCode(), 3);
}

TEST(ChildProcess, AProgramThatCannotStartHasNoExitCode)
{
    TempWorkFolder work;
    writeBytes(work / "not-a-program", "text");
    for (const std::string& program :
         {std::string("/no such folder/ffmpeg"), (work / "not-a-program").string(),
          std::string("no-such-program-on-the-search-path")}) {
        ChildProcess child(program, {});
        EXPECT_FALSE(child.started()) << program;
        EXPECT_FALSE(child.running()) << program;
        EXPECT_TRUE(child.waitForExit(0ms)) << program;
        EXPECT_EQ(child.exitCode(), std::nullopt) << program;
        child.end();
    }
}

TEST(ChildProcess, AWaitEndsAtItsTimeoutAndEndKillsTheProgram)
{
    ChildProcess child("/bin/sleep", {"30"});
    ASSERT_TRUE(child.started());

    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(child.waitForExit(100ms));
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, 100ms);
    EXPECT_LT(waited, 5s);
    EXPECT_TRUE(child.running());
    EXPECT_EQ(child.exitCode(), std::nullopt);

    child.end();
    EXPECT_FALSE(child.running());
    EXPECT_TRUE(child.waitForExit(0ms));
    EXPECT_EQ(child.exitCode(), std::nullopt);  // ended by a signal
}

TEST(ChildProcess, AStopRequestEndsTheWaitAndTheProgram)
{
    TempWorkFolder work;
    ChildProcess child("/bin/sh", {"-c", kSleepWithPid, "sh", (work / "pid").string()});
    const pid_t pid = waitForPidIn(work / "pid");
    ASSERT_GT(pid, 0);
    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(200ms);
        stop.request_stop();
    });

    EXPECT_THROW(child.waitUntilExit(stop.get_token()), JobCancelled);
    stopper.join();

    EXPECT_FALSE(child.running());
    EXPECT_TRUE(processEnded(pid));
}

// The program starts with no signal blocked, whatever the thread that started it blocks.
TEST(ChildProcess, TheProgramStartsWithNoSignalBlocked)
{
    TempWorkFolder work;
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    sigset_t before;
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &terminate, &before), 0);
    ChildProcess child("/bin/sh", {"-c", kSleepWithPid, "sh", (work / "pid").string()});
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    const pid_t pid = waitForPidIn(work / "pid");
    ASSERT_GT(pid, 0);

    ::kill(pid, SIGTERM);

    EXPECT_TRUE(child.waitForExit(5s));
    EXPECT_EQ(child.exitCode(), std::nullopt);
}

// The program that started the child is killed (SIGKILL, no clean-up of its own): the
// kernel ends the child with it.
TEST(ChildProcess, TheProgramEndsWithTheProgramThatStartedIt)
{
    TempWorkFolder work;
    const fs::path pidFile = work / "pid";
    const pid_t parent = ::fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        ChildProcess child("/bin/sh", {"-c", kSleepWithPid, "sh", pidFile.string()});
        for (;;) {
            ::pause();
        }
    }
    const pid_t sleeper = waitForPidIn(pidFile);
    ::kill(parent, SIGKILL);
    ASSERT_EQ(::waitpid(parent, nullptr, 0), parent);
    ASSERT_GT(sleeper, 0);

    EXPECT_TRUE(endsWithin(sleeper, 5s));
    if (!processEnded(sleeper)) {
        ::kill(sleeper, SIGKILL);
    }
}

// Far more than a pipe holds goes to standard error while nobody waits on the program: it
// never stalls, and the last bytes are kept, no more.
TEST(ChildProcess, TheEndOfStandardErrorIsKeptHoweverMuchIsWritten)
{
    ChildProcess child("/bin/sh", {"-c",
                                   "i=0; while [ $i -lt 4000 ]; do "
                                   "echo \"line $i of a program that says a lot\" >&2; "
                                   "i=$((i + 1)); done; echo 'the last words' >&2; exit 1"});
    ASSERT_TRUE(child.started());

    EXPECT_TRUE(child.waitForExit(60s));

    EXPECT_EQ(child.exitCode(), 1);
    const std::string tail = child.errorTail();
    EXPECT_EQ(tail.size(), kErrorTailBytes);
    EXPECT_TRUE(tail.ends_with("line 3999 of a program that says a lot\nthe last words\n")) << tail;
}

// A process the program started keeps the pipe open: what the program wrote is there at its
// exit all the same, without waiting for that process.
TEST(ChildProcess, TheErrorTailIsCompleteAtTheExitWhileAnotherProcessHoldsThePipe)
{
    TempWorkFolder work;
    ChildProcess child("/bin/sh",
                       {"-c", "printf 'said\\n' >&2; sleep 30 & echo $! > \"$1\"; exit 0", "sh",
                        (work / "pid").string()});
    const pid_t sleeper = waitForPidIn(work / "pid");
    ASSERT_GT(sleeper, 0);
    EXPECT_TRUE(child.waitForExit(10s));

    EXPECT_EQ(child.errorTail(), "said\n");

    ::kill(sleeper, SIGKILL);
}

TEST(ChildProcess, AProgramThatCannotStartSaysNothing)
{
    ChildProcess child("/no such folder/ffmpeg", {});
    EXPECT_EQ(child.errorTail(), "");
    EXPECT_EQ(child.processorTime(), std::nullopt);
}

// The processor time grows while the program works, and has no reading once it is reaped.
TEST(ChildProcess, TheProcessorTimeGrowsWhileTheProgramWorks)
{
    ChildProcess child("/bin/sh", {"-c", "while :; do :; done"});
    expectProcessorTimeGrowsUntilEnded(child);
}

TEST(ProcessorTime, NoneForAProcessThatIsNotThere)
{
    EXPECT_EQ(processorTime(-1), std::nullopt);
    EXPECT_TRUE(processorTime(::getpid()).has_value());
}
