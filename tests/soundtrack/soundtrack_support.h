// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/work_folders.h"
#include "soundtrack/soundtrack.h"
#include "support/child_processes.h"
#include "support/music_files.h"
#include "support/recording_status.h"
#include "support/temp_work_folder.h"

// A working folder with a newvideo folder, ready for the soundtrack stage once a test puts
// finalcut.mp4 there. Pauses are recorded; onPause, when set, runs after each recording.
class SoundtrackStage {
public:
    SoundtrackStage();

    std::string newvideodir() const { return folders.newvideodir; }
    std::string videopath() const { return folders.videopath; }

    SoundtrackOutcome run(int videotime, const std::string& musicpath);

    TempWorkFolder work;
    WorkFolders folders{work.str()};
    RecordingStatus status;
    MusicEffects effects;
    std::stop_source stop;
    // By default every 2.5 s pause waits for the child processes to exit: the one after the
    // merge wait is the time the product gives a merge still running to finish.
    std::function<void(double)> onPause = [](double seconds) {
        if (seconds == 2.5) {
            waitForChildProcesses();
        }
    };
};

// Expects the ending of a stage whose music could not be added: newvideo holds finalcut.mp4
// alone, still silentVideo byte for byte; the status ends with "添加音乐失败~"; and one
// reason line names the failure and the music, and ends with ffmpegWords when they are not
// empty. In failure, "{ffmpeg}" stands for the path of the working folder's ffmpeg and
// "{final}" for that of final.mp4.
void expectTheSilentVideoKept(const SoundtrackStage& stage, const std::string& silentVideo,
                              std::string failure, const std::string& musicpath,
                              const std::string& ffmpegWords = {});

// --- The real FFmpeg -------------------------------------------------------------------

inline const std::string kSystemFfprobe = "/usr/bin/ffprobe";

// Links the system's ffmpeg into the working folder under the name the stage runs.
void linkRealFfmpeg(const TempWorkFolder& work);

// A silent video as the job writes it: H.264 at 25 frames per second, small frames.
void makeSilentVideo(const std::filesystem::path& file, int seconds);

// What a merge makes of the silent video: its video stream copied and a second of tone as
// AAC, written to file.
void makeVideoWithSound(const std::filesystem::path& silentVideo,
                        const std::filesystem::path& file);

// The MD5 of a file's video packets, copied as they are stored.
std::string videoStreamMd5(const std::filesystem::path& file);

struct AudioStream {
    std::string codec;
    double seconds = 0;
};
std::vector<AudioStream> audioStreams(const std::filesystem::path& file);

// The sound of a file's first audio stream as the system's ffmpeg decodes it: one channel,
// kSoundRate samples a second, 16 bits.
struct DecodedSound {
    static constexpr int kSoundRate = 8000;
    std::vector<std::int16_t> samples;

    double seconds() const { return static_cast<double>(samples.size()) / kSoundRate; }
    // The root mean square of the samples from second from to second to; 0 where none are.
    double loudness(double from, double to) const;
};
DecodedSound decodeSound(const std::filesystem::path& file);

// --- Stand-in ffmpeg scripts ------------------------------------------------------------

// Writes an executable `ffmpeg` shell script into the working folder. Like ffmpeg it refuses
// to overwrite its output (the last argument, "$out"). It logs every run's arguments to
// runs.log, then runs cutBody for a run writing output.mp3 and mergeBody for one writing
// final.mp4. "$pidfile" names a file a body may write its PID to.
void writeStandInFfmpeg(const TempWorkFolder& work, const std::string& cutBody,
                        const std::string& mergeBody);

// A stand-in's merge body that leaves what a real merge leaves, a whole video with sound:
// the system's ffmpeg copies the silent video's stream ("$2") and adds a second of tone as
// AAC, and the file appears at "$out" all at once.
inline const std::string kMergeWithSound =
    kSystemFfmpeg +
    " -nostdin -v error -i \"$2\" -f lavfi -i sine=duration=1 -map 0:v -map 1:a -c:v copy"
    " -c:a aac -f mp4 \"$out.part\" && mv \"$out.part\" \"$out\"";

// Each logged run's arguments, in order; empty when ffmpeg never ran.
std::vector<std::vector<std::string>> loggedRuns(const TempWorkFolder& work);

std::filesystem::path pidFile(const TempWorkFolder& work);

// The PID a stand-in wrote, waiting for it up to 10 s; -1 when none came.
pid_t waitForPid(const TempWorkFolder& work);

bool processGone(pid_t pid);

// Waits, up to 30 s, until the process pid has used more processor time than it had at the
// call, as the product reads it.
void waitForProcessorTime(pid_t pid);
