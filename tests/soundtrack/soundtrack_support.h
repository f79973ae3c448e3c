#pragma once

#include <sys/types.h>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "soundtrack/soundtrack.h"
#include "support/recording_status.h"
#include "support/temp_work_folder.h"

// A working folder with newvideo/finalcut.mp4 in place, ready for the soundtrack stage.
// Pauses are recorded; onPause, when set, runs after each recording.
class SoundtrackStage {
public:
    SoundtrackStage();

    std::string newvideodir() const { return (work / "newvideo").string(); }
    std::string videopath() const { return newvideodir() + "/finalcut.mp4"; }

    SoundtrackOutcome run(int videotime, const std::string& musicpath);

    TempWorkFolder work;
    RecordingStatus status;
    std::stop_source stop;
    std::function<void(double)> onPause;
};

// --- The real FFmpeg -------------------------------------------------------------------

inline const std::string kSystemFfmpeg = "/usr/bin/ffmpeg";
inline const std::string kSystemFfprobe = "/usr/bin/ffprobe";

// Links the system's ffmpeg into the working folder under the name the stage runs.
void linkRealFfmpeg(const TempWorkFolder& work);

// Runs a program by path with an argument list and returns what it wrote to standard output.
std::string runTool(const std::string& program, const std::vector<std::string>& arguments);

// A sine tone of the given length, in the format the file name's extension names.
void makeMusic(const std::filesystem::path& file, int seconds);

// A silent video as the job writes it: DIVX at 25 frames per second, small frames.
void makeSilentVideo(const std::filesystem::path& file, int seconds);

// The MD5 of a file's video packets, copied as they are stored.
std::string videoStreamMd5(const std::filesystem::path& file);

struct AudioStream {
    std::string codec;
    double seconds = 0;
};
std::vector<AudioStream> audioStreams(const std::filesystem::path& file);

// Blocks until no ffmpeg started by this test process runs any more (at most 60 s). It
// stands in for the product's 4 s pauses, during which the merge goes on writing.
void waitForChildFfmpegs();

// --- Stand-in ffmpeg scripts ------------------------------------------------------------

// Writes an executable `ffmpeg` shell script into the working folder. Like ffmpeg it refuses
// to overwrite its output (the last argument, "$out"). It logs every run's arguments to
// runs.log, then runs cutBody for a run writing output.mp3 and mergeBody for one writing
// final.mp4. "$pidfile" names a file a body may write its PID to.
void writeStandInFfmpeg(const TempWorkFolder& work, const std::string& cutBody,
                        const std::string& mergeBody);

// Each logged run's arguments, in order; empty when ffmpeg never ran.
std::vector<std::vector<std::string>> loggedRuns(const TempWorkFolder& work);

std::filesystem::path pidFile(const TempWorkFolder& work);

// The PID a stand-in wrote, waiting for it up to 10 s; -1 when none came.
pid_t waitForPid(const TempWorkFolder& work);

bool processGone(pid_t pid);

std::string readFile(const std::filesystem::path& file);
