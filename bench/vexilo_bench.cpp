// Times one whole video job, stage by stage, on inputs it makes itself, and sets it against
// the floor: OpenCV's writer alone encoding the same number of frames of one fitted picture
// that is already decoded (DIVX, 25 fps, 1080 x 1920), timed before and after the job.
//
//   build/bench/vexilo_bench [seconds]
//
// seconds is the video's length, 60 when left out (600 for a long video). The job runs in
// portrait without music and without its pauses, in a fresh folder under the system's
// temporary folder, which is removed afterwards. The frame files need free space there:
// about 2.3 MB per frame with these inputs, some 3.5 GB for 60 s and 35 GB for 600 s.
//
// The inputs (a 1080 x 1920 template and ten photograph-like JPEGs of 0.25 to 24
// megapixels) are made by a child run of this program, so that the peak resident memory
// reported is that of the floor and the job alone.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "bench_inputs.h"
#include "job/job_driver.h"
#include "job/schedule.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Notes when each status value is written; the rows mark the stages' ends.
class TimestampingStatus : public StatusChannel {
public:
    void setAlertx(const std::string& text) override { note("alertx=" + text); }
    void setProg1(int percent) override { note("prog1=" + std::to_string(percent)); }
    void setLprog1(const std::string& text) override { note("lprog1=" + text); }
    void setReason(const std::string& text) override { note("reason=" + text); }

    std::vector<std::pair<std::string, Clock::time_point>> rows;

private:
    void note(std::string row) { rows.emplace_back(std::move(row), Clock::now()); }
};

// Makes the inputs in a child run of this program.
void makeInputsInChild(const fs::path& folder)
{
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string mode = "--make-inputs";
    const std::string where = folder.string();
    std::vector<char*> argv = {const_cast<char*>(self.c_str()), const_cast<char*>(mode.c_str()),
                               const_cast<char*>(where.c_str()), nullptr};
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

struct JobTimes {
    double cleanUp, setUp, fitting, frameFiles, encoding, endSteps, total;
};

JobTimes runJobTimed(const fs::path& folder, int seconds)
{
    TimestampingStatus status;
    std::vector<Clock::time_point> pauses;
    JobEnvironment env;
    env.currentDir = folder.string();
    env.pause = [&pauses](double) { pauses.push_back(Clock::now()); };

    const JobRequest request{seconds, (folder / "pics").string(), "", 1};
    const auto start = Clock::now();
    mainexe(request, status, env);
    const auto end = Clock::now();

    // Without music the job writes rows 1 to 17 and 20 to 22 of its status sequence, 20
    // writes; the first pause follows the writer's release.
    if (status.rows.size() != 20 || pauses.empty()) {
        std::string written;
        for (const auto& [text, when] : status.rows) {
            written += "\n  " + text;
        }
        throw std::runtime_error("the job wrote " + std::to_string(status.rows.size()) +
                                 " status values instead of 20:" + written);
    }
    const auto row = [&](int n) { return status.rows[static_cast<std::size_t>(n - 1)].second; };
    return {secondsBetween(start, row(2)),
            secondsBetween(row(5), row(6)),
            secondsBetween(row(9), row(10)),
            secondsBetween(row(12), row(14)),
            secondsBetween(row(17), pauses.front()),
            secondsBetween(pauses.front(), row(20)),
            secondsBetween(start, end)};
}

long peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;  // kilobytes on Linux
}

void report(int seconds, long long frames, const JobTimes& t, double floorBefore, double floorAfter)
{
    const double floor = (floorBefore + floorAfter) / 2;
    std::printf("vexilo_bench: %d s portrait video, %lld frames of %d x %d, 10 pictures\n", seconds,
                frames, kTemplateWidth, kTemplateHeight);
    const std::pair<const char*, double> lines[] = {
        {"clean-up", t.cleanUp},
        {"set-up", t.setUp},
        {"fitting", t.fitting},
        {"schedule + frame files", t.frameFiles},
        {"encoding", t.encoding},
        {"end steps (removal)", t.endSteps},
        {"total", t.total},
        {"floor before the job", floorBefore},
        {"floor after the job", floorAfter},
        {"floor (mean)", floor},
    };
    for (const auto& [name, value] : lines) {
        std::printf("  %-26s %9.3f s\n", name, value);
    }
    std::printf("  %-26s %9ld MB\n", "peak resident memory", peakResidentMegabytes());
    std::printf("  %-26s %9.3f\n", "total / floor (mean)", t.total / floor);
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        if (argc == 3 && std::string(argv[1]) == "--make-inputs") {
            makeBenchInputs(argv[2]);
            return 0;
        }
        const int seconds = argc > 1 ? std::stoi(argv[1]) : 60;
        if (seconds <= 0) {
            std::cerr << "usage: vexilo_bench [seconds > 0]\n";
            return 2;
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

        makeInputsInChild(folder);
        const long long frames = static_cast<long long>(seconds) * fps;
        const cv::Mat fitted = cv::imread(
            (folder / "floor" / "midpics" / (std::string(kFloorPicture) + ".png")).string(),
            cv::IMREAD_COLOR);
        if (fitted.empty()) {
            throw std::runtime_error("the floor's fitted picture is missing");
        }
        // The floor is taken before and after the job: this machine's speed drifts.
        const fs::path floorVideo = folder / "floor" / "floor.mp4";
        const double floorBefore = measureFloor(fitted, floorVideo, frames);
        const JobTimes times = runJobTimed(folder, seconds);
        const double floorAfter = measureFloor(fitted, floorVideo, frames);
        report(seconds, frames, times, floorBefore, floorAfter);
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "vexilo_bench: " << failure.what() << std::endl;
        return 1;
    }
}
