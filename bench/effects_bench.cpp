// SPDX-License-Identifier: GPL-3.0-or-later

#include "effects_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "encoder_comparison.h"
#include "job/job_driver.h"
#include "measure/frame_quality.h"
#include "process_figures.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Runs one portrait job per scenario, with different effects and words switched on, and reports
// its cost in time, memory and file size and how close the encoded frames are to the frames as
// drawn. runEffectsBench picks a scenario table, makes the pictures in a scratch folder and calls
// runJob for each row; runJob takes the readings, then measureFrames scores the finished video.
// That needs the fitted pictures, which CapturingStatus keeps in the middle of the job. The plain
// job must stay first in each table, because the other rows are divided by its time.
struct Scenario {
    const char* name;
    FrameEffects effects;
    double timeTarget;   // the most of the plain job's time it may take; 0 for none
    bool words = false;  // captions from captions.txt, the dates and a title
};

// Targets are multiples of the plain job's time in the same round: a plain job of 10 s allows
// crossfade + zoom 35 s.
const std::vector<Scenario> kScenarios = {
    {"plain", {}, 0},
    {"crossfade", {.crossfade = true}, 1.1},
    {"zoom", {.zoom = true}, 3.0},
    {"crossfade + zoom", {.crossfade = true, .zoom = true}, 3.5},
};

// Only plain + words has a target; the 0 in the other rows makes printFigures leave the target
// out.
const std::vector<Scenario> kWordsScenarios = {
    {"plain", {}, 0},
    {"plain + words", {}, 1.05, true},
    {"crossfade + words", {.crossfade = true}, 0, true},
    {"zoom + words", {.zoom = true}, 0, true},
};

// Used when the job shows a single picture, where there is no next picture to fade into.
const std::vector<Scenario> kPictureScenarios = {
    {"plain", {}, 0},
    {"zoom", {.zoom = true}, 3.0},
};

// One line of words for each bench picture, Chinese and English, some long enough to wrap.
void writeCaptions(const fs::path& pics)
{
    // Binary mode keeps the line ends exactly as written below. The file now exists in the folder
    // being listed, and the extension test keeps it from getting a line itself.
    std::ofstream out(pics / "captions.txt", std::ios::binary);
    int k = 0;
    for (const auto& entry : fs::directory_iterator(pics)) {
        // The match is exact, so a picture with another extension, .png or .JPG, gets no caption.
        if (entry.path().extension() == ".jpg") {
            out << entry.path().filename().string() << ": "
                << (++k % 2 ? "湖边的早晨，风很轻，我们在码头上等第一班船"
                            : "A long walk along the cliffs, then tea in the village")
                << "\r\n";
        }
    }
}
// The targets are printed in the heading for the reader; the exit status does not depend on them.
constexpr long kPeakTarget = 350;        // MB
constexpr double kBelowPlainMean = 1.0;  // dB the mean PSNR may fall below the plain job's
constexpr double kBelowOwnMean = 3.0;    // dB a frame's PSNR may fall below its video's mean

// The fields printed in the medians are all doubles, so that runEffectsBench can reach them
// through member pointers. A new field must be added to that list too, or its median stays 0.
struct Figures {
    double seconds = 0;     // the whole job, its pauses not slept
    double processor = 0;   // all its threads' processor time
    double peak = 0;        // MB
    double megabytes = 0;   // the video's size
    double timesPlain = 0;  // seconds / the plain job's
    double meanPsnr = 0;    // dB, the encoded frames against the frames as drawn
    double worstPsnr = 0;   // dB, the worst frame's
    double sharpnessP = 0;  // the P-frames' mean sharpness against the frames as drawn, 0 for none
    double sharpnessB = 0;  // the B-frames'
    double keptP = 0;       // the P-frames' mean detail kept of the frames as drawn, 0 for none
    double keptB = 0;       // the B-frames'
    double psnrP = 0;       // dB, the P-frames' mean PSNR
    double psnrB = 0;       // dB, the B-frames'
};

// How much sharper the P-frames are than the B-frames, in per cent.
double sharpnessSpread(const Figures& f)
{
    // With P at 0.90 and B at 1.00 this gives -10. The B value must not be 0; printFigures checks
    // that before calling.
    return 100 * (f.sharpnessP / f.sharpnessB - 1);
}

// Keeps the fitted pictures and their runs once the frame files are written (the time this
// takes is taken off the job's).
class CapturingStatus : public StatusChannel {
public:
    explicit CapturingStatus(fs::path folder) : folder_(std::move(folder)) {}
    void setAlertx(const std::string& text) override
    {
        // The message comes a second time at the job's end; the test for empty runs makes only the
        // first one capture.
        if (text == kFrameFilesDone && runs.empty()) {
            const auto start = Clock::now();
            // The scenarios share one working folder, so the pictures kept from the job before
            // must go first.
            fs::remove_all(folder_ / "reference");
            runs = captureRuns(folder_ / "midpics", folder_ / "newpics", folder_ / "reference");
            // The capture runs inside the job's call and so inside its measured time; runJob
            // subtracts this.
            capturing = std::chrono::duration<double>(Clock::now() - start).count();
        }
    }
    void setProg1(int) override {}
    void setLprog1(const std::string&) override {}
    void setReason(const std::string& text) override { reason = text; }
    void setNote(const std::string&) override {}
    void setTimeLeft(long long) override {}
    void setVideoWhole() override {}
    void setKeptVideo(const std::string&) override {}
    std::string reason;
    PictureRuns runs;
    double capturing = 0;

private:
    fs::path folder_;
};

// The PSNR of each frame of the job's video against the frame as the job drew it.
void measureFrames(const fs::path& video, const PictureRuns& runs, const FrameEffects& effects,
                   Figures& figures)
{
    // Three parallel lists: entry i of each belongs to run i.
    std::vector<std::string> pictures;
    std::vector<long long> runLengths;
    std::vector<std::string> wordsLayers;  // kept beside the fitted pictures, with the zoom
    for (const PictureRun& run : runs) {
        pictures.push_back(run.picture.string());
        runLengths.push_back(run.frames);
        // Works on a copy, as replace_extension changes the path in place. A picture without a
        // words layer still gets an empty entry, which keeps the lists aligned.
        const fs::path layer = fs::path(run.picture).replace_extension(".words");
        wordsLayers.push_back(fs::exists(layer) ? layer.string() : std::string());
    }
    const std::vector<FrameMeasure> measures =
        frameMeasures(video.string(), pictures, runLengths, effects,
                      {kTemplateWidth, kTemplateHeight}, wordsLayers);
    double sum = 0;
    // Starts from the first frame, since the field's initial 0 would win each comparison. There
    // must be at least one measured frame.
    figures.worstPsnr = measures.front().psnr;
    // Grouped by the frame's type letter. Frames other than P and B count in the mean and the
    // worst but get no figures of their own.
    std::map<char, std::vector<double>> sharpness, kept, psnrs;
    for (const FrameMeasure& measure : measures) {
        sum += measure.psnr;
        figures.worstPsnr = std::min(figures.worstPsnr, measure.psnr);
        sharpness[measure.pictureType].push_back(measure.sharpness);
        kept[measure.pictureType].push_back(measure.keptDetail);
        psnrs[measure.pictureType].push_back(measure.psnr);
    }
    figures.meanPsnr = sum / static_cast<double>(measures.size());
    // Gives 0 for an empty list, which the fields define as none, instead of dividing by zero.
    const auto meanOf = [](const std::vector<double>& values) {
        return values.empty() ? 0.0
                              : std::accumulate(values.begin(), values.end(), 0.0) /
                                    static_cast<double>(values.size());
    };
    // Asking the map for a type that never occurred adds an empty list, so a video without
    // B-frames yields 0 here.
    figures.sharpnessP = meanOf(sharpness['P']);
    figures.sharpnessB = meanOf(sharpness['B']);
    figures.keptP = meanOf(kept['P']);
    figures.keptB = meanOf(kept['B']);
    figures.psnrP = meanOf(psnrs['P']);
    figures.psnrB = meanOf(psnrs['B']);
}

Figures runJob(const fs::path& folder, int seconds, const FrameEffects& effects, bool words)
{
    CapturingStatus status(folder);
    std::ostringstream out, err;
    JobEnvironment env;
    env.currentDir = folder.string();
    env.pause = [](double) {};
    env.out = &out;
    env.err = &err;
    JobRequest request{seconds, (folder / "pics").string(), "", 1};
    request.frameEffects = effects;
    request.captions = words;
    request.dateCaptions = words;
    request.title = words ? "夏天 Summer" : "";

    // The peak belongs to the whole process and only ever rises; without a reset a light scenario
    // would report the peak of a heavier one before it.
    if (!resetPeakResidentMemory()) {
        throw std::runtime_error("cannot reset the peak resident memory");
    }
    const double processorBefore = processorSeconds();
    const auto start = Clock::now();
    // With these three arguments this is the job driver's runJob, not a call of this function to
    // itself.
    if (!runJob(request, status, env)) {
        throw std::runtime_error("the job did not finish: " + status.reason);
    }
    Figures figures;
    figures.seconds =
        std::chrono::duration<double>(Clock::now() - start).count() - status.capturing;
    figures.processor = processorSeconds() - processorBefore;
    // VmHWM is Linux's peak resident memory. It must be read before measureFrames, whose decoding
    // could raise it.
    figures.peak = static_cast<double>(statusMegabytes("VmHWM"));
    const fs::path video = folder / "newvideo" / "finalcut.mp4";
    // Megabytes of 1,000,000 bytes here.
    figures.megabytes = fs::file_size(video) / 1e6;
    // Comes after all the readings, so that scoring costs the job nothing, and before the next
    // scenario runs in the same folder.
    measureFrames(video, status.runs, effects, figures);
    return figures;
}

void printFigures(const char* name, const Figures& f, double minutes, double timeTarget)
{
    // The size is scaled to a minute of video: 12 MB for 30 s, half a minute, prints as 24 MB/min.
    std::printf("  %-18s %8.2f s %8.2f s cpu %6.0f MB peak %7.2f MB/min %6.2f x plain", name,
                f.seconds, f.processor, f.peak, f.megabytes / minutes, f.timesPlain);
    if (timeTarget > 0) {
        std::printf(" (target <= %g)", timeTarget);
    }
    std::printf(" %6.2f dB mean %6.2f dB worst", f.meanPsnr, f.worstPsnr);
    // Both must be above 0, since the percentages divide by the B-frames' figures; a video lacking
    // either type skips this part.
    if (f.sharpnessP > 0 && f.sharpnessB > 0) {
        std::printf(
            " sharpness P %.3f B %.3f (P %+.1f %%) detail kept P %.3f B %.3f (P %+.1f %%) "
            "PSNR P %.2f B %.2f dB",
            f.sharpnessP, f.sharpnessB, sharpnessSpread(f), f.keptP, f.keptB,
            100 * (f.keptP / f.keptB - 1), f.psnrP, f.psnrB);
    }
    std::printf("\n");
}

}  // namespace

int runEffectsBench(int repeat, int seconds, bool words, const std::string& picture, bool woodGrain)
{
    try {
        // A single picture takes precedence over words when the table is chosen.
        const bool onePicture = woodGrain || !picture.empty();
        const std::vector<Scenario>& scenarios = onePicture ? kPictureScenarios
                                                 : words    ? kWordsScenarios
                                                            : kScenarios;
        const ScratchFolder scratch("vexilo-effects-bench-");
        // A given picture also wins over woodGrain when both are set.
        if (!picture.empty()) {
            makeBenchInputs(scratch.path(), fs::path(picture));
        } else {
            makeBenchInputs(scratch.path(),
                            woodGrain ? BenchPictures::woodGrain : BenchPictures::assorted);
        }
        if (words) {
            writeCaptions(scratch.path() / "pics");
        }
        std::printf(
            "vexilo_bench --effects: %d s portrait video of %s, "
            "%d x %d; peak target <= %ld MB; PSNR of the encoded frames against the frames as "
            "drawn, targets: mean >= plain's - %.0f dB, worst >= own mean - %.0f dB\n",
            seconds,
            !picture.empty() ? picture.c_str()
            : woodGrain      ? "fine wood grain"
                             : "10 assorted pictures",
            kTemplateWidth, kTemplateHeight, kPeakTarget, kBelowPlainMean, kBelowOwnMean);
        const double minutes = seconds / 60.0;
        // Indexed like scenarios: one list of figures for each row, one entry for each run.
        std::vector<std::vector<Figures>> all(scenarios.size());
        for (int run = 1; run <= repeat; ++run) {
            std::printf("run %d of %d\n", run, repeat);
            double plainSeconds = 0;
            for (std::size_t s = 0; s < scenarios.size(); ++s) {
                Figures figures =
                    runJob(scratch.path(), seconds, scenarios[s].effects, scenarios[s].words);
                // The base is taken anew in each run, so the other rows are compared with a plain
                // job that ran shortly before them. The plain row itself comes out as 1.00.
                if (s == 0) {
                    plainSeconds = figures.seconds;
                }
                figures.timesPlain = figures.seconds / plainSeconds;
                printFigures(scenarios[s].name, figures, minutes, scenarios[s].timeTarget);
                std::fflush(stdout);
                all[s].push_back(figures);
            }
        }
        std::printf("median of %d runs (x plain: the median of the runs' ratios)\n", repeat);
        for (std::size_t s = 0; s < scenarios.size(); ++s) {
            // Each field gets its own median, so a printed row may mix values of different runs.
            // With plain times of 10, 12 and 20 s and zoom times of 20, 36 and 40 s the ratios are
            // 2, 3 and 2: the row prints 2, although the median times would give 36 / 12 = 3.
            Figures middle;
            for (double Figures::*field :
                 {&Figures::seconds, &Figures::processor, &Figures::peak, &Figures::megabytes,
                  &Figures::timesPlain, &Figures::meanPsnr, &Figures::worstPsnr,
                  &Figures::sharpnessP, &Figures::sharpnessB, &Figures::keptP, &Figures::keptB,
                  &Figures::psnrP, &Figures::psnrB}) {
                std::vector<double> values;
                for (const Figures& figures : all[s]) {
                    values.push_back(figures.*field);
                }
                middle.*field = median(values);
            }
            printFigures(scenarios[s].name, middle, minutes, scenarios[s].timeTarget);
        }
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "vexilo_bench: " << failure.what() << std::endl;
        return 1;
    }
}
