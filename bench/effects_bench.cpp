// SPDX-License-Identifier: GPL-3.0-or-later

#include "effects_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "job/job_driver.h"
#include "process_figures.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Scenario {
    const char* name;
    FrameEffects effects;
    double timeTarget;  // the most of the plain job's time it may take; 0 for none
};

const Scenario kScenarios[] = {
    {"plain", {}, 0},
    {"crossfade", {.crossfade = true}, 1.1},
    {"zoom", {.zoom = true}, 2.5},
    {"crossfade + zoom", {.crossfade = true, .zoom = true}, 2.5},
};
constexpr long kPeakTarget = 350;  // MB

struct Figures {
    double seconds = 0;     // the whole job, its pauses not slept
    double processor = 0;   // all its threads' processor time
    double peak = 0;        // MB
    double megabytes = 0;   // the video's size
    double timesPlain = 0;  // seconds / the plain job's
};

class QuietStatus : public StatusChannel {
public:
    void setAlertx(const std::string&) override {}
    void setProg1(int) override {}
    void setLprog1(const std::string&) override {}
    void setReason(const std::string& text) override { reason = text; }
    void setNote(const std::string&) override {}
    std::string reason;
};

Figures runJob(const fs::path& folder, int seconds, const FrameEffects& effects)
{
    QuietStatus status;
    std::ostringstream out, err;
    JobEnvironment env;
    env.currentDir = folder.string();
    env.pause = [](double) {};
    env.out = &out;
    env.err = &err;
    JobRequest request{seconds, (folder / "pics").string(), "", 1};
    request.frameEffects = effects;

    if (!resetPeakResidentMemory()) {
        throw std::runtime_error("cannot reset the peak resident memory");
    }
    const double processorBefore = processorSeconds();
    const auto start = Clock::now();
    if (!runJob(request, status, env)) {
        throw std::runtime_error("the job did not finish: " + status.reason);
    }
    Figures figures;
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.processor = processorSeconds() - processorBefore;
    figures.peak = static_cast<double>(statusMegabytes("VmHWM"));
    figures.megabytes = fs::file_size(folder / "newvideo" / "finalcut.mp4") / 1e6;
    return figures;
}

void printFigures(const char* name, const Figures& f, double minutes, double timeTarget)
{
    std::printf("  %-18s %8.2f s %8.2f s cpu %6.0f MB peak %7.2f MB/min %6.2f x plain", name,
                f.seconds, f.processor, f.peak, f.megabytes / minutes, f.timesPlain);
    if (timeTarget > 0) {
        std::printf(" (target <= %.1f)", timeTarget);
    }
    std::printf("\n");
}

}  // namespace

int runEffectsBench(int repeat, int seconds)
{
    try {
        const ScratchFolder scratch("vexilo-effects-bench-");
        makeBenchInputs(scratch.path(), BenchPictures::assorted);
        std::printf(
            "vexilo_bench --effects: %d s portrait video of 10 assorted pictures, "
            "%d x %d; peak target <= %ld MB\n",
            seconds, kTemplateWidth, kTemplateHeight, kPeakTarget);
        const double minutes = seconds / 60.0;
        std::vector<std::vector<Figures>> all(std::size(kScenarios));
        for (int run = 1; run <= repeat; ++run) {
            std::printf("run %d of %d\n", run, repeat);
            double plainSeconds = 0;
            for (std::size_t s = 0; s < std::size(kScenarios); ++s) {
                Figures figures = runJob(scratch.path(), seconds, kScenarios[s].effects);
                if (s == 0) {
                    plainSeconds = figures.seconds;
                }
                figures.timesPlain = figures.seconds / plainSeconds;
                printFigures(kScenarios[s].name, figures, minutes, kScenarios[s].timeTarget);
                std::fflush(stdout);
                all[s].push_back(figures);
            }
        }
        std::printf("median of %d runs (x plain: the median of the runs' ratios)\n", repeat);
        for (std::size_t s = 0; s < std::size(kScenarios); ++s) {
            Figures middle;
            for (double Figures::*field : {&Figures::seconds, &Figures::processor, &Figures::peak,
                                           &Figures::megabytes, &Figures::timesPlain}) {
                std::vector<double> values;
                for (const Figures& figures : all[s]) {
                    values.push_back(figures.*field);
                }
                middle.*field = median(values);
            }
            printFigures(kScenarios[s].name, middle, minutes, kScenarios[s].timeTarget);
        }
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "vexilo_bench: " << failure.what() << std::endl;
        return 1;
    }
}
