// SPDX-License-Identifier: GPL-3.0-or-later

#include "big_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/file_helpers.h"
#include "bench_inputs.h"
#include "job/job_driver.h"
#include "pictures/picture_decoding.h"
#include "process_figures.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Runs the same short video job on a folder of 200 pictures and on one holding only the ten it
// shows, to find what the pictures that are not shown cost. runBigFolderBench makes both folders
// once, then runs the two jobs as a pair in each round, so that each ratio compares neighbouring
// runs, and prints the rounds and their medians. runTimedJob times one job, with FittingClock
// listening to the job's messages to mark the fitting stage. The header check is timed by itself
// after the rounds.
constexpr int kBigFolderPictures = 200;
constexpr int kVideoSeconds = 10;  // the video shows the first 10 pictures, one second each

// Both points come from the steady clock, so a change of the system time does not disturb the
// result.
double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Notes when the fitting stage opens ("图片处理~") and closes ("处理完成~").
class FittingClock : public StatusChannel {
public:
    // Messages are told apart by their exact text, so the two literals must stay equal to what the
    // job sends. If neither arrives, both points stay at the clock's epoch and the fitting time
    // reads 0; a repeated message overwrites the earlier time.
    void setAlertx(const std::string& text) override
    {
        if (text == "图片处理~") {
            fittingStart = Clock::now();
        } else if (text == "处理完成~") {
            fittingEnd = Clock::now();
        }
    }
    void setProg1(int) override {}
    void setLprog1(const std::string&) override {}
    // Kept so that runTimedJob can say in its exception why the job stopped.
    void setReason(const std::string& text) override { reason = text; }
    void setNote(const std::string&) override {}
    void setTimeLeft(long long) override {}
    void setVideoWhole() override {}
    void setKeptVideo(const std::string&) override {}

    Clock::time_point fittingStart, fittingEnd;
    std::string reason;
};

struct JobTimes {
    double total = 0;  // the whole job, its pauses not slept
    double fitting = 0;  // from "图片处理~" to "处理完成~": the listing, the checks, the fitting
    double cpu = 0;  // the processor time of all the job's threads: what other work on the
                     // machine does not stretch
};

// Throws when the job does not finish, so a failed run never enters the medians.
JobTimes runTimedJob(const fs::path& workingFolder, const fs::path& pictures)
{
    FittingClock status;
    std::ostringstream out;
    std::ostringstream err;
    JobEnvironment env;
    env.currentDir = workingFolder.string();
    env.pause = [](double) {};
    // The job's own output is collected in strings and does not mix with the printed report.
    env.out = &out;
    env.err = &err;
    const JobRequest request{kVideoSeconds, pictures.string(), "", 1};
    const double cpuStart = processorSeconds();
    const auto start = Clock::now();
    if (!runJob(request, status, env)) {
        throw std::runtime_error("the job on " + pictures.string() +
                                 " did not finish: " + status.reason);
    }
    // Braced values are evaluated from left to right, so the wall clock is read before the
    // processor time; cpu therefore spans slightly more than total at both ends.
    return {secondsBetween(start, Clock::now()),
            secondsBetween(status.fittingStart, status.fittingEnd), processorSeconds() - cpuStart};
}

// The camera folder: IMG_0001.jpg to IMG_0200.jpg, copies of the sixty phone photographs in
// turn; and the folder of the first ten alone, copies of the same ten.
void makeFolders(const fs::path& folder)
{
    makeBenchInputs(folder, BenchPictures::phonePhotos);
    std::vector<fs::path> photos;
    for (const auto& entry : fs::directory_iterator(folder / "pics")) {
        photos.push_back(entry.path());
    }
    // A directory is listed in no fixed order; sorting makes the first ten pictures the same on
    // each run.
    std::sort(photos.begin(), photos.end());
    fs::create_directories(folder / "big");
    fs::create_directories(folder / "shown");
    for (int i = 1; i <= kBigFolderPictures; ++i) {
        char name[32];
        // Four digits with leading zeros make name order equal number order.
        std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
        // Wraps around after the last photograph: with sixty, picture 61 is a copy of the first
        // again, and 200 pictures use the first twenty four times and the rest three times.
        const fs::path& photo = photos[static_cast<std::size_t>(i - 1) % photos.size()];
        fs::copy_file(photo, folder / "big" / name);
        // At one second a picture the video's length is also the number of pictures shown. Both
        // folders get the same names and contents for these, so the two jobs show the same video.
        if (i <= kVideoSeconds) {
            fs::copy_file(photo, folder / "shown" / name);
        }
    }
}

// The listing and the header check of every entry, as the fitting does them before fitting,
// timed over rounds passes of the folder; the median pass's time per entry.
double headerCheckPerEntry(const fs::path& pictures, int rounds)
{
    std::vector<double> perEntry;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        // The listing is inside the timed part, so its cost is spread over the entries: a pass of
        // 2 ms over 200 entries counts as 10 us each.
        const std::vector<std::string> entries = listVisibleEntries(pictures.string());
        for (const std::string& entry : entries) {
            // The result is dropped, as only the time matters here.
            checkPictureHeader(entry);
        }
        perEntry.push_back(secondsBetween(start, Clock::now()) /
                           static_cast<double>(entries.size()));
    }
    return median(perEntry);
}

}  // namespace

int runBigFolderBench(int repeat)
{
    try {
        // Declared inside the try block, so the folder is removed after a success and also when an
        // exception leaves the block, before the handler prints.
        const ScratchFolder scratch("vexilo-bench-big-");
        const fs::path& folder = scratch.path();

        std::printf(
            "vexilo_bench --big-folder: %d s portrait video of %d x %d; a folder of %d "
            "photographs of 4032 x 3024 against one of the %d it shows\n",
            kVideoSeconds, kTemplateWidth, kTemplateHeight, kBigFolderPictures, kVideoSeconds);
        // Shows the heading before the slow making of the pictures, even when the output goes to a
        // file or pipe.
        std::fflush(stdout);
        makeFolders(folder);

        std::vector<double> ratios, cpuRatios, bigTotals, shownTotals, bigFittings, shownFittings;
        for (int run = 1; run <= repeat; ++run) {
            // Alternating which job goes first evens out the machine's drift.
            JobTimes big, shown;
            if (run % 2 == 1) {
                big = runTimedJob(folder, folder / "big");
                shown = runTimedJob(folder, folder / "shown");
            } else {
                shown = runTimedJob(folder, folder / "shown");
                big = runTimedJob(folder, folder / "big");
            }
            // The ratio is taken within the run and its median printed later, so a run that was
            // slow for both jobs does not distort it: 12 s against 10 s and 24 s against 20 s both
            // give 1.2.
            ratios.push_back(big.total / shown.total);
            cpuRatios.push_back(big.cpu / shown.cpu);
            bigTotals.push_back(big.total);
            shownTotals.push_back(shown.total);
            bigFittings.push_back(big.fitting);
            shownFittings.push_back(shown.fitting);
            std::printf("run %d of %d\n", run, repeat);
            std::printf("  %-34s %9.3f s (fitting stage %.3f s)\n", "big folder (200 pictures)",
                        big.total, big.fitting);
            std::printf("  %-34s %9.3f s (fitting stage %.3f s)\n", "shown pictures alone (10)",
                        shown.total, shown.fitting);
            std::printf("  %-34s %9.3f\n", "big folder / shown pictures alone", ratios.back());
            std::printf("  %-34s %9.3f (%.3f s / %.3f s)\n", "  the same in processor time",
                        cpuRatios.back(), big.cpu, shown.cpu);
            std::fflush(stdout);
        }
        std::printf("median of %d runs\n", repeat);
        std::printf("  %-34s %9.3f s (fitting stage %.3f s)\n", "big folder (200 pictures)",
                    median(bigTotals), median(bigFittings));
        std::printf("  %-34s %9.3f s (fitting stage %.3f s)\n", "shown pictures alone (10)",
                    median(shownTotals), median(shownFittings));
        // The target is only printed for the reader; missing it does not change the exit status.
        std::printf("  %-34s %9.3f (target 1.3 at most)\n", "big folder / shown pictures alone",
                    median(ratios));
        std::printf("  %-34s %9.3f\n", "  the same in processor time", median(cpuRatios));
        // Seconds times 1e6 gives microseconds. This runs after the timed jobs, so it adds nothing
        // to them.
        std::printf("  %-34s %9.1f us (listing included, median of 21 passes over %d)\n",
                    "header check per entry", headerCheckPerEntry(folder / "big", 21) * 1e6,
                    kBigFolderPictures);
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "vexilo_bench: " << failure.what() << std::endl;
        return 1;
    }
}
