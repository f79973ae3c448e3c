// SPDX-License-Identifier: GPL-3.0-or-later

#include "side_by_side.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "process_figures.h"

// Measures what running two whole jobs at once gains over running them in turn. Each repeat runs
// the pair both ways over the same pictures and the same two job folders, starting every job as a
// child process and reading its peak memory from the kernel when it is reaped. The figures of each
// repeat are printed as they come, then their medians. Before the medians, the videos in the job
// folders are counted, so that a job which exited with 0 but kept nothing fails the bench.
extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kJobs = 2;

// Starts the program for one job in its own working folder, its output to a file there.
pid_t startJob(const fs::path& scratch, int job, int seconds)
{
    const fs::path workingFolder = scratch / ("job" + std::to_string(job));
    std::vector<std::string> arguments = {VEXILO_PROGRAM,
                                          "--working-folder",
                                          workingFolder.string(),
                                          "--pictures",
                                          (scratch / "pics").string(),
                                          "--seconds",
                                          std::to_string(seconds),
                                          "--portrait"};
    // These pointers lead into the strings of arguments, which must stay unchanged until the child
    // is spawned; the null pointer ends the list.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (scratch / ("job" + std::to_string(job) + ".log")).string();
    // The order matters: output is first opened onto the log, then errors are made a copy of it,
    // so both share one file position. The other way round, errors would go to the bench's own
    // output. O_TRUNC leaves in the log only the latest run of this job number.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    // posix_spawn returns the error number itself, 0 meaning started.
    const int started =
        posix_spawn(&child, VEXILO_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        throw std::runtime_error("cannot start " VEXILO_PROGRAM);
    }
    return child;
}

// Waits for a job; its peak resident memory in MB. Throws with the end of its output when it
// did not make its video (the scratch folder and its log go with the exception).
double waitForJob(pid_t child, const fs::path& scratch, int job)
{
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, where getrusage with RUSAGE_CHILDREN would give the
    // largest peak of all children waited for so far.
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::ifstream log(scratch / ("job" + std::to_string(job) + ".log"));
        const std::string output{std::istreambuf_iterator<char>(log), {}};
        // Keeps the last 2000 bytes: output of 5000 is cut from 3000 on, shorter output is given
        // whole.
        throw std::runtime_error("job " + std::to_string(job) + " failed:\n" +
                                 output.substr(output.size() > 2000 ? output.size() - 2000 : 0));
    }
    return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

struct WayFigures {
    double seconds = 0;
    double videosAnHour = 0;
    double peak = 0;  // MB
};

// The start is nested in the wait, so a job begins only once the one before it has ended, and the
// larger of the peaks is what the pair needed.
WayFigures oneAfterTheOther(const fs::path& scratch, int seconds)
{
    WayFigures figures;
    const auto start = Clock::now();
    for (int job = 1; job <= kJobs; ++job) {
        figures.peak =
            std::max(figures.peak, waitForJob(startJob(scratch, job, seconds), scratch, job));
    }
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Two jobs in 90 s make 80 videos an hour.
    figures.videosAnHour = kJobs * 3600 / figures.seconds;
    return figures;
}

// Starts every job before waiting for the first, so that they overlap. The peaks are added, 200 MB
// and 250 MB giving 450, an upper bound since they need not fall at the same moment.
WayFigures sideBySide(const fs::path& scratch, int seconds)
{
    WayFigures figures;
    const auto start = Clock::now();
    std::vector<pid_t> children;
    for (int job = 1; job <= kJobs; ++job) {
        children.push_back(startJob(scratch, job, seconds));
    }
    // Waiting in job order loses nothing: a child that ends early keeps its status and usage until
    // it is reaped, and the clock is read only after the last one.
    for (int job = 1; job <= kJobs; ++job) {
        figures.peak += waitForJob(children[static_cast<std::size_t>(job - 1)], scratch, job);
    }
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.videosAnHour = kJobs * 3600 / figures.seconds;
    return figures;
}

// Each working folder holds one kept video per job run in it.
void checkKeptVideos(const fs::path& scratch, std::size_t runs)
{
    for (int job = 1; job <= kJobs; ++job) {
        const fs::path videos = scratch / ("job" + std::to_string(job)) / "videos";
        std::size_t kept = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(videos)) {
            ++kept;
        }
        if (kept != runs) {
            throw std::runtime_error(videos.string() + " holds " + std::to_string(kept) +
                                     " videos, not " + std::to_string(runs));
        }
    }
}

void printWay(const char* name, const WayFigures& f)
{
    std::printf("  %-22s %8.2f s %8.1f videos an hour %6.0f MB peak\n", name, f.seconds,
                f.videosAnHour, f.peak);
}

}  // namespace

int runSideBySideBench(int repeat, int seconds)
{
    try {
        const ScratchFolder scratch("vexilo-side-by-side-bench-");
        makeBenchInputs(scratch.path(), BenchPictures::assorted);
        // Each job gets its own copy of the background in its working folder, while the pictures
        // are read from one shared folder. The copies need the inputs made above.
        for (int job = 1; job <= kJobs; ++job) {
            fs::create_directories(scratch.path() / ("job" + std::to_string(job)));
            fs::copy_file(scratch.path() / "backpic.png",
                          scratch.path() / ("job" + std::to_string(job)) / "backpic.png");
        }
        std::printf(
            "vexilo_bench --side-by-side: %d jobs, each a %d s portrait video of 10 "
            "assorted pictures by %s, its pauses slept\n",
            kJobs, seconds, VEXILO_PROGRAM);
        std::vector<WayFigures> after, beside;
        std::vector<double> gains;
        for (int run = 1; run <= repeat; ++run) {
            std::printf("run %d of %d\n", run, repeat);
            after.push_back(oneAfterTheOther(scratch.path(), seconds));
            printWay("one after the other", after.back());
            std::fflush(stdout);
            beside.push_back(sideBySide(scratch.path(), seconds));
            printWay("side by side", beside.back());
            // Compares the two ways within the same repeat; above 1, side by side is faster.
            gains.push_back(beside.back().videosAnHour / after.back().videosAnHour);
            std::printf("  %-22s %8.3f\n", "side by side / one after the other", gains.back());
            std::fflush(stdout);
        }
        // Each repeat runs every job number once in each way, so 3 repeats must leave 6 videos in
        // each folder.
        checkKeptVideos(scratch.path(), 2 * static_cast<std::size_t>(repeat));
        const auto middle = [](const std::vector<WayFigures>& runs) {
            WayFigures m;
            // Each field's median is taken by itself, so the printed line may mix figures from
            // different runs.
            for (double WayFigures::*field :
                 {&WayFigures::seconds, &WayFigures::videosAnHour, &WayFigures::peak}) {
                std::vector<double> values;
                for (const WayFigures& run : runs) {
                    values.push_back(run.*field);
                }
                m.*field = median(values);
            }
            return m;
        };
        std::printf("median of %d runs\n", repeat);
        printWay("one after the other", middle(after));
        printWay("side by side", middle(beside));
        // This is not the ratio of the two medians printed above and may differ from it: gains of
        // 1.1, 1.3 and 1.6 give 1.3.
        std::printf("  %-22s %8.3f   (median of the runs' ratios of videos an hour)\n",
                    "side by side / one after the other", median(gains));
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "vexilo_bench: " << failure.what() << std::endl;
        return 1;
    }
}
