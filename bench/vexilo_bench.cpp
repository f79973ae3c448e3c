// SPDX-License-Identifier: GPL-3.0-or-later

// Times one whole video job, stage by stage, on inputs it makes itself, and sets its video
// against two other encoders of the same frames: the ffmpeg program's own pipeline with the
// job's preset, tune and CRF but libx264's own motion analysis, as one would type it (the
// anchor: the concat demuxer with each fitted picture's run length) and OpenCV's writer with mp4v
// (the old way), each with its file size and mean PSNR against the fitted pictures.
//
//   build/bench/vexilo_bench [--repeat N] [--phone-photos] [seconds]
//   build/bench/vexilo_bench [--repeat N] --phone-photos --heic [--inputs FOLDER]
//       (bench/heic_phone_photos.h)
//   build/bench/vexilo_bench [--repeat N] --big-folder   (bench/big_folder.h)
//   build/bench/vexilo_bench [--repeat N] --effects [--captions | --picture FILE | --wood-grain]
//                                                        [seconds]
//                                                                 (bench/effects_bench.h)
//   build/bench/vexilo_bench [--repeat N] --side-by-side [seconds]   (bench/side_by_side.h)
//
// seconds is the video's length, 60 when left out (600 for a long video). The job runs in
// portrait without music and without its pauses, in a fresh folder under the system's
// temporary folder, which is removed afterwards. --repeat runs the job and the other two
// encoders N times on the same inputs, printing each run and then the median of each line.
// --phone-photos fits sixty 4032 x 3024 photographs instead of the ten assorted pictures and
// prints the fitting time per picture. The frame files are links to the fitted pictures where
// the file system allows; where it does not they are copies and need free space (about 2.3 MB
// per frame with the assorted pictures, some 3.5 GB for 60 s).
//
// The targets: total / ffmpeg pipeline <= 1.1; the job's video at most a quarter of the mp4v
// file's size with a mean PSNR at least the mp4v file's; the job's peak resident memory at
// most 300 MB. The inputs are made, and OpenCV's writer and the PSNR measurements run, in child
// runs of this program, and the job's peak is taken from a high-water mark reset just before
// each job, so that it is the job's alone. A job running in a process that has run others before
// (run 2 on) may start with more memory held than the program's own first job does.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>

#include "bench_inputs.h"
#include "big_folder.h"
#include "effects_bench.h"
#include "encoder_comparison.h"
#include "frames/schedule.h"
#include "heic_phone_photos.h"
#include "job/job_driver.h"
#include "process_figures.h"
#include "side_by_side.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The main-message texts that open and close the job's stages.
const std::string kCleaned = "清理完成~";
const std::string kSettingUp = "设置文件夹 ~";
const std::string kSetUp = "设置完成~";
const std::string kFitting = "图片处理~";
const std::string kFitted = "处理完成~";
const std::string kWritingFrameFiles = "源文件生成~";
const std::string& kDone = kFrameFilesDone;
const std::string kEncoding = "生成视频，耐心等待~";

// Notes when each main message is written. Once the frame files are written (the first
// "生成完成~"), runs the given look at the folders, whose time is taken off the job's.
class TimestampingStatus : public StatusChannel {
public:
    explicit TimestampingStatus(std::function<void()> afterFrameFiles)
        : afterFrameFiles_(std::move(afterFrameFiles))
    {
    }

    void setAlertx(const std::string& text) override
    {
        if (text == kEncoding) {
            // The peak so far is the stages' before the encoding; the encoding's own starts here.
            peakBeforeEncoding = statusMegabytes("VmHWM");
            residentAtEncoding = statusMegabytes("VmRSS");
            resetPeakResidentMemory();
        }
        messages.emplace_back(text, Clock::now());
        if (text == kDone && !lookedAtFolders_) {
            lookedAtFolders_ = true;
            const auto start = Clock::now();
            afterFrameFiles_();
            lookingTime = secondsBetween(start, Clock::now());
        }
    }
    void setProg1(int) override {}
    void setLprog1(const std::string&) override {}
    void setReason(const std::string& text) override { reason = text; }
    void setNote(const std::string&) override {}
    void setTimeLeft(long long) override {}
    void setVideoWhole() override {}
    void setKeptVideo(const std::string&) override {}

    // When text was written for the nth time (from 1); throws when it was not.
    Clock::time_point when(const std::string& text, int nth = 1) const
    {
        for (const auto& [written, at] : messages) {
            if (written == text && --nth == 0) {
                return at;
            }
        }
        std::string all;
        for (const auto& [written, at] : messages) {
            all += "\n  " + written;
        }
        throw std::runtime_error("the job did not write \"" + text + "\"; it wrote:" + all +
                                 (reason.empty() ? "" : "\nbecause: " + reason));
    }

    std::vector<std::pair<std::string, Clock::time_point>> messages;
    std::string reason;
    long peakBeforeEncoding = -1;
    long residentAtEncoding = -1;
    double lookingTime = 0;

private:
    std::function<void()> afterFrameFiles_;
    bool lookedAtFolders_ = false;
};

// Runs this program again with the given arguments and waits for it; throws naming what
// failed.
void runSelfInChild(std::vector<std::string> arguments, const std::string& what)
{
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    arguments.insert(arguments.begin(), self);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + self);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(what + " failed");
    }
}

// Makes the inputs in a child run of this program.
void makeInputsInChild(const fs::path& folder, bool phonePhotos)
{
    std::vector<std::string> arguments = {"--make-inputs", folder.string()};
    if (phonePhotos) {
        arguments.push_back("--phone-photos");
    }
    runSelfInChild(arguments, "making the inputs");
}

// The disk blocks of a folder's files, each file counted once however many names it has.
struct FolderUse {
    std::uintmax_t names = 0;
    std::uintmax_t bytes = 0;         // of all its files
    std::uintmax_t bytesOwnOnly = 0;  // of the files that have no name in `shared`
    std::set<std::pair<dev_t, ino_t>> files;
};

FolderUse diskUse(const fs::path& folder, const FolderUse& shared = {})
{
    FolderUse use;
    for (const auto& entry : fs::directory_iterator(folder)) {
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) != 0) {
            continue;
        }
        ++use.names;
        const auto file = std::make_pair(info.st_dev, info.st_ino);
        if (!use.files.insert(file).second) {
            continue;
        }
        const std::uintmax_t bytes = static_cast<std::uintmax_t>(info.st_blocks) * 512;
        use.bytes += bytes;
        if (!shared.files.contains(file)) {
            use.bytesOwnOnly += bytes;
        }
    }
    return use;
}

struct RunTimes {
    double cleanUp = 0, setUp = 0, fitting = 0, frameFiles = 0, encoding = 0, endSteps = 0,
           total = 0;
    double anchor = 0, oldWay = 0;  // the ffmpeg program's pipeline; OpenCV's mp4v writer
    double jobMegabytes = 0, anchorMegabytes = 0, oldWayMegabytes = 0;  // the videos' sizes
    double jobPsnr = 0, anchorPsnr = 0, oldWayPsnr = 0;  // mean PSNR against the pictures, dB
    double jobPeak = 0;  // the job's peak resident memory, MB, and its parts:
    double peakBeforeEncoding = 0, residentAtEncoding = 0, peakFromEncoding = 0;
    double ratio() const { return total / anchor; }
    double sizeRatio() const { return jobMegabytes / oldWayMegabytes; }
};

struct FolderUses {
    FolderUse midpics, newpics;
};

RunTimes runJobTimed(const fs::path& folder, int seconds, FolderUses& uses, PictureRuns& runs)
{
    TimestampingStatus status([&] {
        uses.midpics = diskUse(folder / "midpics");
        uses.newpics = diskUse(folder / "newpics", uses.midpics);
        std::error_code ignored;
        fs::remove_all(folder / "reference", ignored);
        runs = captureRuns(folder / "midpics", folder / "newpics", folder / "reference");
    });
    std::vector<Clock::time_point> pauses;
    JobEnvironment env;
    env.currentDir = folder.string();
    env.pause = [&pauses](double) { pauses.push_back(Clock::now()); };

    const JobRequest request{seconds, (folder / "pics").string(), "", 1};
    const auto start = Clock::now();
    if (!runJob(request, status, env) || pauses.empty()) {
        throw std::runtime_error("the job did not finish: " + status.reason);
    }
    const auto end = Clock::now();

    // Without music the first pause follows the writer's release.
    const auto encodingEnd = pauses.front();
    RunTimes times;
    times.cleanUp = secondsBetween(start, status.when(kCleaned));
    times.setUp = secondsBetween(status.when(kSettingUp), status.when(kSetUp));
    times.fitting = secondsBetween(status.when(kFitting), status.when(kFitted));
    times.frameFiles = secondsBetween(status.when(kFitted), status.when(kDone));
    times.encoding = secondsBetween(status.when(kEncoding), encodingEnd);
    times.endSteps = secondsBetween(encodingEnd, status.when(kDone, 2));
    times.total = secondsBetween(start, end) - status.lookingTime;
    times.peakBeforeEncoding = static_cast<double>(status.peakBeforeEncoding);
    times.residentAtEncoding = static_cast<double>(status.residentAtEncoding);
    times.peakFromEncoding = static_cast<double>(statusMegabytes("VmHWM"));
    times.jobPeak = std::max(times.peakBeforeEncoding, times.peakFromEncoding);
    return times;
}

long peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;  // kilobytes on Linux
}

constexpr double kFittingAimPerPicture = 0.2;

void printRun(const std::string& title, const RunTimes& t, int pictures, double minutes)
{
    std::printf("%s\n", title.c_str());
    const std::pair<const char*, double> times[] = {
        {"clean-up", t.cleanUp},
        {"set-up", t.setUp},
        {"fitting", t.fitting},
        {"schedule + frame files", t.frameFiles},
        {"encoding", t.encoding},
        {"end steps (removal)", t.endSteps},
        {"total", t.total},
        {"ffmpeg pipeline (anchor)", t.anchor},
        {"OpenCV mp4v writer", t.oldWay},
        {"fitting per picture", t.fitting / pictures},
    };
    for (const auto& [name, value] : times) {
        std::printf("  %-30s %9.3f s\n", name, value);
    }
    std::printf("  %-30s %9.3f\n", "fitting per picture / 0.2 s",
                t.fitting / pictures / kFittingAimPerPicture);
    std::printf("  %-30s %9.3f   (target <= 1.1)\n", "total / ffmpeg pipeline", t.ratio());
    std::printf("  %-30s %9.3f\n", "encoding / ffmpeg pipeline", t.encoding / t.anchor);
    std::printf("  %-30s %9.2f MB  %6.2f dB\n", "job's video, PSNR", t.jobMegabytes, t.jobPsnr);
    std::printf("  %-30s %9.2f MB  %6.2f dB\n", "ffmpeg pipeline's, PSNR", t.anchorMegabytes,
                t.anchorPsnr);
    std::printf("  %-30s %9.2f MB  %6.2f dB\n", "OpenCV mp4v writer's, PSNR", t.oldWayMegabytes,
                t.oldWayPsnr);
    std::printf("  %-30s %9.3f   (target <= 0.25)\n", "job's size / mp4v's", t.sizeRatio());
    std::printf("  %-30s %9.2f dB (target >= 0)\n", "job's PSNR - mp4v's",
                t.jobPsnr - t.oldWayPsnr);
    std::printf("  %-30s %9.2f MB/min\n", "job's video per minute", t.jobMegabytes / minutes);
    std::printf("  %-30s %9.0f MB  (target <= 300)\n", "job's peak resident memory", t.jobPeak);
    std::printf("  %-30s %9.0f MB\n", "  peak before the encoding", t.peakBeforeEncoding);
    std::printf("  %-30s %9.0f MB\n", "  resident as it starts", t.residentAtEncoding);
    std::printf("  %-30s %9.0f MB\n", "  peak from the encoding on", t.peakFromEncoding);
}

void printFolderUses(const FolderUses& uses)
{
    constexpr double megabyte = 1024.0 * 1024.0;
    std::printf("  at the end of the frame files:\n");
    std::printf("  %-26s %9.1f MB in %ju files\n", "midpics on disk", uses.midpics.bytes / megabyte,
                uses.midpics.names);
    std::printf("  %-26s %9.1f MB in %ju names of %zu files\n", "newpics on disk",
                uses.newpics.bytes / megabyte, uses.newpics.names, uses.newpics.files.size());
    std::printf("  %-26s %9.1f MB\n", "newpics beyond midpics",
                uses.newpics.bytesOwnOnly / megabyte);
}

RunTimes median(const std::vector<RunTimes>& runs)
{
    const auto middle = [&runs](double RunTimes::*field) {
        std::vector<double> values;
        for (const RunTimes& run : runs) {
            values.push_back(run.*field);
        }
        return ::median(values);
    };
    RunTimes m{};
    for (double RunTimes::*field :
         {&RunTimes::cleanUp, &RunTimes::setUp, &RunTimes::fitting, &RunTimes::frameFiles,
          &RunTimes::encoding, &RunTimes::endSteps, &RunTimes::total, &RunTimes::anchor,
          &RunTimes::oldWay, &RunTimes::jobMegabytes, &RunTimes::anchorMegabytes,
          &RunTimes::oldWayMegabytes, &RunTimes::jobPsnr, &RunTimes::anchorPsnr,
          &RunTimes::oldWayPsnr, &RunTimes::jobPeak, &RunTimes::peakBeforeEncoding,
          &RunTimes::residentAtEncoding, &RunTimes::peakFromEncoding}) {
        m.*field = middle(field);
    }
    return m;
}

// The median of a ratio over the runs, which is not the ratio of the medians.
double medianOf(const std::vector<RunTimes>& runs, double (RunTimes::*ratio)() const)
{
    std::vector<double> values;
    for (const RunTimes& run : runs) {
        values.push_back((run.*ratio)());
    }
    return ::median(values);
}

struct Options {
    int seconds = 60;
    int repeat = 1;
    bool phonePhotos = false;
    bool heic = false;
    bool bigFolder = false;
    bool effects = false;
    bool captions = false;   // with effects
    std::string picture;     // with effects: the one picture shown
    bool woodGrain = false;  // with effects: a picture of fine wood grain shown alone
    bool sideBySide = false;
    std::string heicInputs;    // the folder that keeps the HEIC bench's photos
    std::string makeInputsIn;  // set in the child run that makes the inputs
    std::string compareIn;     // set in the child run that compares the encoders
};

Options parseOptions(const QCoreApplication& application)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Times one whole video job against the ffmpeg program's pipeline and OpenCV's writer.");
    parser.addHelpOption();
    const QCommandLineOption repeat("repeat", "Runs everything N times and prints the medians.",
                                    "N", "1");
    const QCommandLineOption phonePhotos("phone-photos",
                                         "Fits sixty 4032 x 3024 photographs of JPEG quality 90.");
    const QCommandLineOption bigFolder(
        "big-folder",
        "A 10 s video from a folder of 200 photographs against one of the 10 it "
        "shows.");
    const QCommandLineOption effects(
        "effects", "The same job plain, with crossfade, with zoom and with both, side by side.");
    const QCommandLineOption captions(
        "captions",
        "With --effects: plain without words, then plain, crossfade and zoom with "
        "captions, dates and a title.");
    const QCommandLineOption picture(
        "picture", "With --effects: this picture alone (fine detail), plain and zoomed.", "file");
    const QCommandLineOption woodGrain(
        "wood-grain", "With --effects: a picture of fine wood grain alone, plain and zoomed.");
    const QCommandLineOption sideBySide(
        "side-by-side", "Two command-line jobs one after the other, then side by side.");
    QCommandLineOption makeInputs("make-inputs", "Only makes the inputs in folder.", "folder");
    makeInputs.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption compare("compare", "Only compares the encoders' videos in folder.",
                               "folder");
    compare.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption heic(
        "heic", "With --phone-photos: only the fitting, of the photos as JPEG and as HEIC.");
    const QCommandLineOption heicInputs(
        "inputs", "With --heic: keeps the photos in folder, made there only the first time.",
        "folder");
    parser.addOptions({repeat, phonePhotos, heic, heicInputs, bigFolder, effects, captions, picture,
                       woodGrain, sideBySide, makeInputs, compare});
    parser.addPositionalArgument("seconds", "The video's length, 60 when left out.", "[seconds]");
    parser.process(application);

    Options options;
    bool fine = true;
    options.repeat = parser.value(repeat).toInt(&fine);
    const QStringList positional = parser.positionalArguments();
    if (fine && !positional.isEmpty()) {
        options.seconds = positional.front().toInt(&fine);
    }
    if (!fine || options.repeat <= 0 || options.seconds <= 0 || positional.size() > 1) {
        std::cerr << parser.helpText().toStdString();
        std::exit(2);
    }
    options.phonePhotos = parser.isSet(phonePhotos);
    options.heic = parser.isSet(heic);
    options.heicInputs = parser.value(heicInputs).toStdString();
    options.bigFolder = parser.isSet(bigFolder);
    options.effects = parser.isSet(effects);
    options.captions = parser.isSet(captions);
    options.picture = parser.value(picture).toStdString();
    options.woodGrain = parser.isSet(woodGrain);
    options.sideBySide = parser.isSet(sideBySide);
    options.makeInputsIn = parser.value(makeInputs).toStdString();
    options.compareIn = parser.value(compare).toStdString();
    return options;
}

// Words are drawn with Qt's fonts, which only a QGuiApplication brings; the "offscreen" platform
// needs no display.
std::unique_ptr<QCoreApplication> benchApplication(int& argc, char** argv)
{
    for (int k = 1; k < argc; ++k) {
        if (std::string_view(argv[k]) == "--captions") {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            return std::make_unique<QGuiApplication>(argc, argv);
        }
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::unique_ptr<QCoreApplication> application = benchApplication(argc, argv);
    const Options options = parseOptions(*application);
    if (options.bigFolder) {
        return runBigFolderBench(options.repeat);
    }
    if (options.effects) {
        return runEffectsBench(options.repeat, options.seconds, options.captions, options.picture,
                               options.woodGrain);
    }
    if (options.phonePhotos && options.heic) {
        return runHeicPhonePhotosBench(options.repeat, options.heicInputs);
    }
    if (options.sideBySide) {
        return runSideBySideBench(options.repeat, options.seconds);
    }
    try {
        const BenchPictures pictures =
            options.phonePhotos ? BenchPictures::phonePhotos : BenchPictures::assorted;
        if (!options.makeInputsIn.empty()) {
            makeBenchInputs(options.makeInputsIn, pictures);
            return 0;
        }
        if (!options.compareIn.empty()) {
            writeComparison(compareEncoders(options.compareIn, fps),
                            fs::path(options.compareIn) / "comparison.txt");
            return 0;
        }
        const ScratchFolder scratch("vexilo-bench-");
        const fs::path& folder = scratch.path();

        makeInputsInChild(folder, options.phonePhotos);
        const int pictureCount = options.phonePhotos ? kPhonePhotoCount : 10;
        const long long frames = static_cast<long long>(options.seconds) * fps;
        const std::string scenario =
            std::to_string(options.seconds) + " s portrait video, " + std::to_string(frames) +
            " frames of " + std::to_string(kTemplateWidth) + " x " +
            std::to_string(kTemplateHeight) + ", " + std::to_string(pictureCount) +
            (options.phonePhotos ? " phone photos" : " pictures");
        std::printf("vexilo_bench: %s\n", scenario.c_str());
        std::string anchorCommand = "ffmpeg -f concat -i <runs> -r 25";
        for (const std::string& argument : ffmpegCodecArguments()) {
            anchorCommand += " " + argument;
        }
        std::printf("anchor: %s\n", anchorCommand.c_str());
        std::fflush(stdout);

        // The videos and the runs they show, for the comparison, which runs in a child so that
        // this program's memory is the jobs' alone.
        const fs::path videos = folder / "videos";
        fs::create_directories(videos);
        std::vector<RunTimes> runs;
        for (int run = 1; run <= options.repeat; ++run) {
            FolderUses uses;
            PictureRuns pictureRuns;
            if (!resetPeakResidentMemory()) {
                throw std::runtime_error("cannot reset the peak resident memory");
            }
            RunTimes times = runJobTimed(folder, options.seconds, uses, pictureRuns);
            const fs::path jobVideo = videos / "job.mp4";
            fs::rename(folder / "newvideo" / "finalcut.mp4", jobVideo);
            if (frameCount(pictureRuns) != frames) {
                throw std::runtime_error("the frame files showed " +
                                         std::to_string(frameCount(pictureRuns)) + " frames");
            }
            const fs::path anchorVideo = videos / "anchor.mp4";
            times.anchor = encodeWithFfmpegProgram(pictureRuns, fps, anchorVideo);
            writeRuns(pictureRuns, videos / "runs.txt");
            runSelfInChild({"--compare", videos.string()}, "comparing the encoders");
            const Comparison comparison = readComparison(videos / "comparison.txt");
            times.oldWay = comparison.oldWaySeconds;
            times.jobMegabytes = comparison.jobMegabytes;
            times.anchorMegabytes = comparison.anchorMegabytes;
            times.oldWayMegabytes = comparison.oldWayMegabytes;
            times.jobPsnr = comparison.jobPsnr;
            times.anchorPsnr = comparison.anchorPsnr;
            times.oldWayPsnr = comparison.oldWayPsnr;
            runs.push_back(times);
            printRun("run " + std::to_string(run) + " of " + std::to_string(options.repeat), times,
                     pictureCount, options.seconds / 60.0);
            printFolderUses(uses);
            std::fflush(stdout);
            for (const char* video : {"job.mp4", "anchor.mp4", "mp4v.mp4"}) {
                fs::remove(videos / video);
            }
        }
        // Each line is the median of that line over the runs; the ratios are medians of ratios.
        const RunTimes middle = median(runs);
        printRun("median of " + std::to_string(options.repeat) + " runs", middle, pictureCount,
                 options.seconds / 60.0);
        std::printf("  %-30s %9.3f   (median of the runs' ratios)\n", "total / ffmpeg pipeline",
                    medianOf(runs, &RunTimes::ratio));
        std::printf("  %-30s %9.3f   (median of the runs' ratios)\n", "job's size / mp4v's",
                    medianOf(runs, &RunTimes::sizeRatio));
        std::printf("  %-30s %9ld MB\n", "this program's peak memory", peakResidentMegabytes());
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "vexilo_bench: " << failure.what() << std::endl;
        return 1;
    }
}
