// Times one whole video job, stage by stage, on inputs it makes itself, and sets it against
// the floor: OpenCV's writer alone encoding the same number of frames of one fitted picture
// that is already decoded (DIVX, 25 fps, 1080 x 1920), timed before and after each job.
//
//   build/bench/vexilo_bench [--repeat N] [--phone-photos] [seconds]
//   build/bench/vexilo_bench [--repeat N] --big-folder   (bench/big_folder.h)
//
// seconds is the video's length, 60 when left out (600 for a long video). The job runs in
// portrait without music and without its pauses, in a fresh folder under the system's
// temporary folder, which is removed afterwards. --repeat runs the job and its floor N times
// on the same inputs, printing each run and then the median of each line. --phone-photos
// fits sixty 4032 x 3024 photographs instead of the ten assorted pictures and prints the
// fitting time per picture. The frame files are links to the fitted pictures where the file
// system allows; where it does not they are copies and need free space (about 2.3 MB per
// frame with the assorted pictures, some 3.5 GB for 60 s).
//
// The inputs are made by a child run of this program, so that the peak resident memory
// reported is that of the floors and the jobs alone.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "bench_inputs.h"
#include "big_folder.h"
#include "job/job_driver.h"
#include "video/schedule.h"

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
const std::string kDone = "生成完成~";  // after the frame files, and again at the job's end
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
    double lookingTime = 0;

private:
    std::function<void()> afterFrameFiles_;
    bool lookedAtFolders_ = false;
};

// Makes the inputs in a child run of this program.
void makeInputsInChild(const fs::path& folder, bool phonePhotos)
{
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> arguments = {self, "--make-inputs", folder.string()};
    if (phonePhotos) {
        arguments.push_back("--phone-photos");
    }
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
        throw std::runtime_error("making the inputs failed");
    }
}

// The writer alone: frames writes of one decoded fitted picture, opening and release
// included.
double measureFloor(const cv::Mat& picture, const fs::path& video, long long frames)
{
    const auto start = Clock::now();
    cv::VideoWriter writer(video.string(), cv::VideoWriter::fourcc('D', 'I', 'V', 'X'), fps,
                           picture.size());
    for (long long k = 0; k < frames; ++k) {
        writer.write(picture);
    }
    writer.release();
    const double elapsed = secondsBetween(start, Clock::now());
    fs::remove(video);
    return elapsed;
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
    double cleanUp, setUp, fitting, frameFiles, encoding, endSteps, total;
    double floorBefore, floorAfter;
    double floor() const { return (floorBefore + floorAfter) / 2; }
    double ratio() const { return total / floor(); }
};

struct FolderUses {
    FolderUse midpics, newpics;
};

RunTimes runJobTimed(const fs::path& folder, int seconds, FolderUses& uses)
{
    TimestampingStatus status([&] {
        uses.midpics = diskUse(folder / "midpics");
        uses.newpics = diskUse(folder / "newpics", uses.midpics);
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
    return {secondsBetween(start, status.when(kCleaned)),
            secondsBetween(status.when(kSettingUp), status.when(kSetUp)),
            secondsBetween(status.when(kFitting), status.when(kFitted)),
            secondsBetween(status.when(kFitted), status.when(kDone)),
            secondsBetween(status.when(kEncoding), encodingEnd),
            secondsBetween(encodingEnd, status.when(kDone, 2)),
            secondsBetween(start, end) - status.lookingTime,
            0,
            0};
}

long peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;  // kilobytes on Linux
}

constexpr double kFittingAimPerPicture = 0.2;

void printRun(const std::string& title, const RunTimes& t, int pictures, double ratio)
{
    std::printf("%s\n", title.c_str());
    const std::pair<const char*, double> lines[] = {
        {"clean-up", t.cleanUp},
        {"set-up", t.setUp},
        {"fitting", t.fitting},
        {"schedule + frame files", t.frameFiles},
        {"encoding", t.encoding},
        {"end steps (removal)", t.endSteps},
        {"total", t.total},
        {"floor before the job", t.floorBefore},
        {"floor after the job", t.floorAfter},
        {"floor (mean)", t.floor()},
        {"fitting per picture", t.fitting / pictures},
    };
    for (const auto& [name, value] : lines) {
        std::printf("  %-26s %9.3f s\n", name, value);
    }
    std::printf("  %-26s %9.3f\n", "fitting per picture / 0.2 s",
                t.fitting / pictures / kFittingAimPerPicture);
    std::printf("  %-26s %9.3f\n", "total / floor (mean)", ratio);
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

RunTimes median(std::vector<RunTimes> runs)
{
    const auto middle = [&runs](double RunTimes::*field) {
        std::vector<double> values;
        for (const RunTimes& run : runs) {
            values.push_back(run.*field);
        }
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    };
    return {middle(&RunTimes::cleanUp),   middle(&RunTimes::setUp),
            middle(&RunTimes::fitting),   middle(&RunTimes::frameFiles),
            middle(&RunTimes::encoding),  middle(&RunTimes::endSteps),
            middle(&RunTimes::total),     middle(&RunTimes::floorBefore),
            middle(&RunTimes::floorAfter)};
}

double medianRatio(const std::vector<RunTimes>& runs)
{
    std::vector<double> ratios;
    for (const RunTimes& run : runs) {
        ratios.push_back(run.ratio());
    }
    std::sort(ratios.begin(), ratios.end());
    const std::size_t n = ratios.size();
    return n % 2 == 1 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
}

struct Options {
    int seconds = 60;
    int repeat = 1;
    bool phonePhotos = false;
    bool bigFolder = false;
    std::string makeInputsIn;  // set in the child run that makes the inputs
};

Options parseOptions(const QCoreApplication& application)
{
    QCommandLineParser parser;
    parser.setApplicationDescription("Times one whole video job against OpenCV's writer alone.");
    parser.addHelpOption();
    const QCommandLineOption repeat("repeat", "Runs the job N times and prints the median.", "N",
                                    "1");
    const QCommandLineOption phonePhotos("phone-photos",
                                         "Fits sixty 4032 x 3024 photographs of JPEG quality 90.");
    const QCommandLineOption bigFolder(
        "big-folder",
        "A 10 s video from a folder of 200 photographs against one of the 10 it "
        "shows.");
    QCommandLineOption makeInputs("make-inputs", "Only makes the inputs in folder.", "folder");
    makeInputs.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({repeat, phonePhotos, bigFolder, makeInputs});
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
    options.bigFolder = parser.isSet(bigFolder);
    options.makeInputsIn = parser.value(makeInputs).toStdString();
    return options;
}

cv::Mat readFloorPicture(const fs::path& floorMidpics)
{
    for (const auto& entry : fs::directory_iterator(floorMidpics)) {
        const cv::Mat picture = cv::imread(entry.path().string(), cv::IMREAD_COLOR);
        if (!picture.empty()) {
            return picture;
        }
    }
    throw std::runtime_error("the floor's fitted picture is missing");
}

}  // namespace

int main(int argc, char** argv)
{
    const QCoreApplication application(argc, argv);
    const Options options = parseOptions(application);
    if (options.bigFolder) {
        return runBigFolderBench(options.repeat);
    }
    try {
        const BenchPictures pictures =
            options.phonePhotos ? BenchPictures::phonePhotos : BenchPictures::assorted;
        if (!options.makeInputsIn.empty()) {
            makeBenchInputs(options.makeInputsIn, pictures);
            return 0;
        }
        const fs::path folder =
            fs::temp_directory_path() / ("vexilo-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
        struct Cleanup {
            fs::path folder;
            ~Cleanup()
            {
                std::error_code ignored;
                fs::remove_all(folder, ignored);
            }
        } cleanup{folder};

        makeInputsInChild(folder, options.phonePhotos);
        const int pictureCount = options.phonePhotos ? kPhonePhotoCount : 10;
        const long long frames = static_cast<long long>(options.seconds) * fps;
        const cv::Mat fitted = readFloorPicture(folder / "floor" / "midpics");
        const fs::path floorVideo = folder / "floor" / "floor.mp4";
        const std::string scenario =
            std::to_string(options.seconds) + " s portrait video, " + std::to_string(frames) +
            " frames of " + std::to_string(kTemplateWidth) + " x " +
            std::to_string(kTemplateHeight) + ", " + std::to_string(pictureCount) +
            (options.phonePhotos ? " phone photos" : " pictures");
        std::printf("vexilo_bench: %s\n", scenario.c_str());

        std::vector<RunTimes> runs;
        for (int run = 1; run <= options.repeat; ++run) {
            // The floor is taken before and after each job: this machine's speed drifts.
            const double floorBefore = measureFloor(fitted, floorVideo, frames);
            FolderUses uses;
            RunTimes times = runJobTimed(folder, options.seconds, uses);
            times.floorBefore = floorBefore;
            times.floorAfter = measureFloor(fitted, floorVideo, frames);
            runs.push_back(times);
            printRun("run " + std::to_string(run) + " of " + std::to_string(options.repeat), times,
                     pictureCount, times.ratio());
            printFolderUses(uses);
            std::fflush(stdout);
        }
        // Each line is the median of that line over the runs.
        printRun("median of " + std::to_string(options.repeat) + " runs", median(runs),
                 pictureCount, medianRatio(runs));
        std::printf("  %-26s %9ld MB\n", "peak resident memory", peakResidentMegabytes());
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "vexilo_bench: " << failure.what() << std::endl;
        return 1;
    }
}
