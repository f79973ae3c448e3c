// SPDX-License-Identifier: GPL-3.0-or-later

#include "soundtrack_support.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "base/child_process.h"
#include "support/test_files.h"
#include "video/video_file_writer.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Supports the soundtrack tests: it runs the stage in a temporary working folder, gives it a real
// or a scripted ffmpeg, and inspects what is left behind. A test places the silent video and one
// ffmpeg in the folder before calling run, which passes the stage's own status, stop source and
// pause hook to addSoundtrack. Scripted runs leave their arguments and perhaps a PID in files of
// that folder, which the log and process helpers read back. The media helpers call the system's
// tools directly, so they measure results independently of the code under test.
SoundtrackStage::SoundtrackStage()
{
    fs::create_directories(newvideodir());
}

SoundtrackOutcome SoundtrackStage::run(int videotime, const std::string& musicpath)
{
    JobEnvironment env = work.env();
    // The old pause is copied into record before env.pause is replaced, so the recording still
    // happens and the new function doesn't call itself. onPause is looked up at each pause, so a
    // test may change it between runs.
    env.pause = [this, record = env.pause](double seconds) {
        record(seconds);
        if (onPause) {
            onPause(seconds);
        }
    };
    // A stop request can't be withdrawn, so once a test has made one, later runs on this stage
    // start out stopped.
    env.stop = stop.get_token();
    return addSoundtrack(videotime, musicpath, effects, folders, status, env);
}

namespace {

void replaceIn(std::string& text, const std::string& placeholder, const std::string& value)
{
    // Replaces the first occurrence only; text without the placeholder stays as it is.
    if (const auto at = text.find(placeholder); at != std::string::npos) {
        text.replace(at, placeholder.size(), value);
    }
}

}  // namespace

void expectTheSilentVideoKept(const SoundtrackStage& stage, const std::string& silentVideo,
                              std::string failure, const std::string& musicpath,
                              const std::string& ffmpegWords)
{
    EXPECT_EQ(entryNames(stage.newvideodir()), std::vector<std::string>{"finalcut.mp4"});
    EXPECT_EQ(readAll(stage.videopath()), silentVideo);
    // The whole list of writes is compared, so this fits a stage that has run once: a second run's
    // writes would make it fail.
    EXPECT_EQ(stage.status.writes,
              (std::vector<std::string>{"alertx=开始添加音乐~", "alertx=添加音乐失败~"}));
    replaceIn(failure, "{ffmpeg}", (stage.work / "ffmpeg").string());
    replaceIn(failure, "{final}", stage.folders.finalvideopath);
    std::string line =
        "vexilo: adding the music failed: " + failure + " (music: " + musicpath + ")";
    if (!ffmpegWords.empty()) {
        line += "; ffmpeg: " + ffmpegWords;
    }
    EXPECT_EQ(stage.work.err.str(), line + "\n");
    EXPECT_EQ(stage.status.reasons, std::vector<std::string>{line});
}

void linkRealFfmpeg(const TempWorkFolder& work)
{
    fs::create_symlink(kSystemFfmpeg, work / "ffmpeg");
}

void makeSilentVideo(const fs::path& file, int seconds)
{
    constexpr int kFps = 25;
    VideoFileWriter writer(file.string(), FrameSize{64, 36}, kFps);
    for (int frame = 0; frame < seconds * kFps; ++frame) {
        // The first two channels shift with the frame number, so neighbouring frames differ; frame
        // 256 looks like frame 0 again. Two seconds make frames 0 to 49.
        writer.write(cv::Mat(36, 64, CV_8UC3, cv::Scalar(frame % 256, 255 - frame % 256, 90)));
    }
    writer.finish();
}

void makeVideoWithSound(const fs::path& silentVideo, const fs::path& file)
{
    const std::vector<std::string> tone = {"-f", "lavfi", "-i", "sine=duration=1"};
    // The video must stay the first input and the tone the second, because the maps below pick 0:v
    // and 1:a by that order.
    std::vector<std::string> arguments = {"-nostdin", "-v", "error", "-i", silentVideo.string()};
    arguments.insert(arguments.end(), tone.begin(), tone.end());
    for (const char* argument :
         {"-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "aac", "-f", "mp4"}) {
        arguments.push_back(argument);
    }
    // The output comes last and must not exist yet: with -nostdin and no -y, ffmpeg refuses to
    // overwrite it.
    arguments.push_back(file.string());
    runTool(kSystemFfmpeg, arguments);
    if (!fs::exists(file)) {
        throw std::runtime_error("cannot make the video with sound " + file.string());
    }
}

std::string videoStreamMd5(const fs::path& file)
{
    return runTool(kSystemFfmpeg, {"-v", "error", "-i", file.string(), "-map", "0:v", "-c", "copy",
                                   "-f", "md5", "-"});
}

std::vector<AudioStream> audioStreams(const fs::path& file)
{
    std::istringstream lines(
        runTool(kSystemFfprobe, {"-v", "error", "-select_streams", "a", "-show_entries",
                                 "stream=codec_name,duration", "-of", "csv=p=0", file.string()}));
    std::vector<AudioStream> streams;
    std::string line;
    while (std::getline(lines, line)) {
        const auto comma = line.find(',');
        if (comma == std::string::npos) {
            continue;
        }
        // A row such as "aac,1.000000" becomes codec "aac" and 1.0 seconds. A duration that isn't
        // a number, such as "N/A", makes stod throw.
        streams.push_back({line.substr(0, comma), std::stod(line.substr(comma + 1))});
    }
    return streams;
}

double DecodedSound::loudness(double from, double to) const
{
    // The range is half open and clipped to the sound: from 0.5 to 1 covers samples 4000 to 7999,
    // and a negative start counts as 0.
    const auto first = static_cast<std::size_t>(std::max(0.0, from) * kSoundRate);
    const auto last = std::min(samples.size(), static_cast<std::size_t>(to * kSoundRate));
    if (first >= last) {
        return 0;
    }
    double sum = 0;
    for (std::size_t i = first; i < last; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return std::sqrt(sum / static_cast<double>(last - first));
}

DecodedSound decodeSound(const fs::path& file)
{
    const std::string bytes =
        runTool(kSystemFfmpeg, {"-v", "error", "-i", file.string(), "-map", "0:a:0", "-ac", "1",
                                "-ar", std::to_string(DecodedSound::kSoundRate), "-f", "s16le",
                                "-acodec", "pcm_s16le", "-"});
    DecodedSound sound;
    // Each sample takes two bytes, so one second is 16000 bytes and 8000 samples. The bytes are
    // copied unswapped, which relies on a little-endian machine.
    sound.samples.resize(bytes.size() / 2);
    std::memcpy(sound.samples.data(), bytes.data(), sound.samples.size() * 2);
    return sound;
}

namespace {

std::string quoted(const fs::path& path)
{
    return "'" + path.string() + "'";  // test folders hold no single quote
}

}  // namespace

void writeStandInFfmpeg(const TempWorkFolder& work, const std::string& cutBody,
                        const std::string& mergeBody)
{
    const auto script = work / "ffmpeg";
    // Each argument is logged with a NUL after it and each run ends with a newline, before the
    // check for an existing output, so refused runs are logged too. The empty loop leaves the last
    // argument in "$out". The stream is a temporary, closed at the end of this statement, so the
    // script is complete before anything can run it.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "pidfile=" << quoted(pidFile(work)) << "\n"
                          << "for a in \"$@\"; do printf '%s\\0' \"$a\"; done >> "
                          << quoted(work / "runs.log") << "\n"
                          << "printf '\\n' >> " << quoted(work / "runs.log") << "\n"
                          << "for out; do :; done\n"
                          << "[ -e \"$out\" ] && exit 1\n"
                          << "case \"$out\" in\n"
                          << "*/output.mp3) " << cutBody << " ;;\n"
                          << "*/final.mp4) " << mergeBody << " ;;\n"
                          << "esac\n";
    fs::permissions(script, fs::perms::owner_all);
}

std::vector<std::vector<std::string>> loggedRuns(const TempWorkFolder& work)
{
    std::istringstream lines(readAll(work / "runs.log"));
    std::vector<std::vector<std::string>> runs;
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> arguments;
        std::istringstream fields(line);
        std::string argument;
        // Splitting at NUL keeps blanks and empty arguments intact. An argument holding a newline
        // would be split into two runs.
        while (std::getline(fields, argument, '\0')) {
            arguments.push_back(argument);
        }
        runs.push_back(arguments);
    }
    return runs;
}

fs::path pidFile(const TempWorkFolder& work)
{
    return work / "ffmpeg.pid";
}

pid_t waitForPid(const TempWorkFolder& work)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::istringstream text(readAll(pidFile(work)));
        pid_t pid = -1;
        // The newline proves the number is complete: "12" read while "1234" is still being written
        // is not accepted. A script body must therefore end the PID with a newline, as echo does.
        if (text >> pid && text.peek() == '\n') {
            return pid;
        }
        std::this_thread::sleep_for(10ms);
    }
    return -1;
}

bool processGone(pid_t pid)
{
    // Signal 0 only asks whether the process exists. One that has exited but is not yet reaped
    // still exists, and the -1 of a failed waitForPid gives false.
    return pid > 0 && kill(pid, 0) == -1 && errno == ESRCH;
}

void waitForProcessorTime(pid_t pid)
{
    const auto before = processorTime(pid);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // A timeout ends the wait silently, so the caller can't tell it from progress.
    while (processorTime(pid) == before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
}
