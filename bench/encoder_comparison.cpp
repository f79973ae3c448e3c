// SPDX-License-Identifier: GPL-3.0-or-later

#include "encoder_comparison.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "av/av_deleters.h"
#include "av/av_packet.h"
#include "av/input_container.h"
#include "base/file_helpers.h"
#include "base/work_folders.h"
#include "video/video_encoder.h"

// Compares encodings of the same slideshow. captureRuns reduces a job's frame files to runs, each
// a kept picture and the number of frames it shows; the two encode functions turn runs into a
// video with the ffmpeg program or OpenCV's writer and return the time taken, and meanPsnr decodes
// a video and scores it against the runs. Runs and results also pass through text files, so each
// write function and its read function must agree on the format. compareEncoders expects runs.txt,
// job.mp4 and anchor.mp4 in its folder and makes mp4v.mp4 itself.
extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Inode numbers are unique only within a device, so the pair names a file. Hard links to one file
// share both numbers, which lets captureRuns recognise a linked frame without reading it.
std::pair<dev_t, ino_t> identity(const fs::path& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        throw std::runtime_error("cannot read " + file.string());
    }
    return {info.st_dev, info.st_ino};
}

}  // namespace

// Keeps the fitted pictures, then walks the frame files and matches each to a picture, by identity
// first and by content otherwise. Neighbouring frames of one picture merge: A A A B B A becomes A
// 3, B 2, A 1.
PictureRuns captureRuns(const fs::path& midpics, const fs::path& newpics,
                        const fs::path& keepFolder)
{
    fs::create_directories(keepFolder);
    std::map<std::pair<dev_t, ino_t>, fs::path> kept;
    std::vector<std::pair<std::string, fs::path>> byBytes;  // for frame files that are copies
    for (const auto& entry : fs::directory_iterator(midpics)) {
        const fs::path keep = keepFolder / entry.path().filename();
        std::error_code linkFailed;
        // A hard link takes no copying and keeps the content reachable after the original name is
        // deleted. Where linking fails, as it does across file systems, the picture is copied.
        fs::create_hard_link(entry.path(), keep, linkFailed);
        if (linkFailed) {
            fs::copy_file(entry.path(), keep, fs::copy_options::overwrite_existing);
        }
        // The key is the original's identity, not the kept file's: a copy has an inode of its own,
        // while the frame files may be links to the original.
        kept[identity(entry.path())] = keep;
    }
    PictureRuns runs;
    std::vector<unsigned char> bytes;
    // Frame files are numbered from 1 without gaps; the first missing number ends the walk.
    for (long long k = 1;; ++k) {
        const fs::path frame = framePath(newpics.string(), k);
        if (!fs::exists(frame)) {
            break;
        }
        fs::path picture;
        if (const auto found = kept.find(identity(frame)); found != kept.end()) {
            picture = found->second;
        } else {
            // Filled at the first frame that is not a link, then reused, so a job whose frames are
            // all links reads no picture here. It holds the contents of all kept pictures in
            // memory.
            if (byBytes.empty()) {
                for (const auto& [id, keep] : kept) {
                    std::vector<unsigned char> content;
                    readWholeFile(keep.string(), content);
                    byBytes.emplace_back(std::string(content.begin(), content.end()), keep);
                }
            }
            readWholeFile(frame.string(), bytes);
            const std::string content(bytes.begin(), bytes.end());
            for (const auto& [pictureBytes, keep] : byBytes) {
                if (pictureBytes == content) {
                    picture = keep;
                }
            }
            // A frame that matches nothing stops the capture, as later scores would have no
            // reference for it.
            if (picture.empty()) {
                throw std::runtime_error("frame file " + frame.string() + " is no fitted picture");
            }
        }
        // A new run starts at 0 because the line after this block counts the current frame.
        if (runs.empty() || runs.back().picture != picture) {
            runs.push_back({picture, 0});
        }
        ++runs.back().frames;
    }
    return runs;
}

// This total limits the frames ffmpeg writes and is the count meanPsnr insists on.
long long frameCount(const PictureRuns& runs)
{
    long long frames = 0;
    for (const PictureRun& run : runs) {
        frames += run.frames;
    }
    return frames;
}

// One line a run: the frame count, one space, then the path up to the line's end, such as 25 my
// picture.jpg. With the path last, spaces in it survive the way back.
void writeRuns(const PictureRuns& runs, const fs::path& file)
{
    std::ofstream out(file);
    for (const PictureRun& run : runs) {
        out << run.frames << ' ' << run.picture.string() << '\n';
    }
}

PictureRuns readRuns(const fs::path& file)
{
    std::ifstream in(file);
    PictureRuns runs;
    PictureRun run;
    std::string picture;
    // get takes exactly the one separating space, so getline receives the path unchanged. Reading
    // stops at the first line that does not fit; a file that cannot be opened gives no runs.
    while (in >> run.frames && in.get() == ' ' && std::getline(in, picture)) {
        run.picture = picture;
        runs.push_back(run);
    }
    return runs;
}

std::vector<std::string> ffmpegCodecArguments()
{
    const EncoderSettings settings;
    // At most 250 frames between keyframes, whatever frame rate the caller passes.
    const std::string gop = std::to_string(10 * 25);
    // The filter converts the pictures to limited-range BT.709, and the colour options further
    // down label the stream the same way. The two must agree, or a player would show shifted
    // colours.
    return {"-vf",
            "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p",
            "-c:v",
            settings.encoder,
            "-preset",
            settings.preset,
            "-tune",
            settings.tune,
            "-crf",
            settings.crf,
            "-profile:v",
            "high",
            "-bf",
            std::to_string(settings.bFrames),
            "-rc-lookahead",
            std::to_string(settings.lookaheadFrames),
            "-threads",
            std::to_string(settings.threads),
            "-g",
            gop,
            "-flags",
            "+cgop",
            "-colorspace",
            "bt709",
            "-color_primaries",
            "bt709",
            "-color_trc",
            "bt709",
            "-color_range",
            "tv",
            "-movflags",
            "+faststart"};
}

// Needs at least one run, because the last picture is named a second time. The returned time
// covers the ffmpeg process alone, not the writing of the list.
double encodeWithFfmpegProgram(const PictureRuns& runs, int framesPerSecond, const fs::path& video)
{
    const fs::path list = video.parent_path() / "concat.txt";
    {
        // The inner block closes the stream, so the list is complete on disk before ffmpeg opens
        // it.
        std::ofstream out(list);
        out << "ffconcat version 1.0\n";
        for (const PictureRun& run : runs) {
            // A run of 50 frames at 25 frames per second lasts 2 seconds.
            out << "file '" << run.picture.string() << "'\nduration "
                << static_cast<double>(run.frames) / framesPerSecond << "\n";
        }
        // The concat demuxer shows the last file for its duration only when it follows again.
        out << "file '" << runs.back().picture.string() << "'\n";
    }
    // -safe 0 lets the list name absolute paths, -nostdin keeps ffmpeg off the terminal's input,
    // and -frames:v cuts any extra frames that the repeated last picture would add.
    std::vector<std::string> arguments = {"ffmpeg",
                                          "-v",
                                          "error",
                                          "-nostdin",
                                          "-y",
                                          "-f",
                                          "concat",
                                          "-safe",
                                          "0",
                                          "-i",
                                          list.string(),
                                          "-r",
                                          std::to_string(framesPerSecond),
                                          "-frames:v",
                                          std::to_string(frameCount(runs))};
    // ffmpeg applies options to the file that follows them, so these go after the input and before
    // the output's name.
    const auto codec = ffmpegCodecArguments();
    arguments.insert(arguments.end(), codec.begin(), codec.end());
    arguments.push_back(video.string());
    // The pointers lead into the strings of arguments, which must not change or go away until the
    // process has started. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const auto start = Clock::now();
    pid_t child = 0;
    // Looks ffmpeg up in PATH and hands on this process's environment. A program that cannot be
    // run may show up here or as a failing exit status below.
    if (posix_spawnp(&child, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start ffmpeg");
    }
    int status = 0;
    // Waiting makes the measured time cover the whole encoding. A child ended by a signal has not
    // exited normally and counts as a failure too.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the ffmpeg program could not make " + video.string());
    }
    return secondsSince(start);
}

// The time includes reading and decoding each picture, once per run.
double encodeWithOpenCvMp4v(const PictureRuns& runs, int framesPerSecond, const fs::path& video)
{
    const auto start = Clock::now();
    cv::VideoWriter writer;
    for (const PictureRun& run : runs) {
        const cv::Mat picture = cv::imread(run.picture.string(), cv::IMREAD_COLOR);
        // The writer is opened at the first picture, whose size becomes the video's; the later
        // pictures need the same size.
        if (!writer.isOpened() &&
            !writer.open(video.string(), cv::VideoWriter::fourcc('m', 'p', '4', 'v'),
                         framesPerSecond, picture.size())) {
            throw std::runtime_error("OpenCV's writer cannot write " + video.string());
        }
        for (long long k = 0; k < run.frames; ++k) {
            writer.write(picture);
        }
    }
    // Finishes the file, so this must happen before the time is taken and before anyone reads the
    // video.
    writer.release();
    return secondsSince(start);
}

namespace {

// Decodes a video's frames in order into BGR, handing each to take.
class BgrFrames {
public:
    explicit BgrFrames(const fs::path& video) : input_(InputContainer::open(video.string()))
    {
        // Also stores the stream's index; a negative one means there is no video stream.
        if (!input_ || (stream_ = input_->videoStream()) < 0) {
            throw std::runtime_error("cannot read " + video.string());
        }
        const AVCodecParameters& parameters = *input_->context().streams[stream_]->codecpar;
        const AVCodec* decoder = avcodec_find_decoder(parameters.codec_id);
        codec_.reset(avcodec_alloc_context3(decoder));
        avcodec_parameters_to_context(codec_.get(), &parameters);
        // 0 lets libavcodec choose the number of threads; it has to be set before the decoder is
        // opened.
        codec_->thread_count = 0;
        if (avcodec_open2(codec_.get(), decoder, nullptr) < 0) {
            throw std::runtime_error("cannot decode " + video.string());
        }
    }

    template <typename Take>
    void each(Take take)
    {
        AvPacket packet;
        while (input_->read(*packet.get())) {
            if (packet->stream_index == stream_) {
                // Taking out all finished frames after each packet leaves the decoder ready to
                // accept the next one.
                avcodec_send_packet(codec_.get(), packet.get());
                receive(take);
            }
            av_packet_unref(packet.get());
        }
        // An empty packet marks the end and releases the frames the decoder still holds back for
        // reordering; without it the last frames would be lost. The decoder accepts no packets
        // after that, so each can run only once per object.
        avcodec_send_packet(codec_.get(), nullptr);
        receive(take);
    }

private:
    template <typename Take>
    void receive(Take& take)
    {
        while (avcodec_receive_frame(codec_.get(), frame_.get()) == 0) {
            const AVFrame& f = *frame_;
            // sws_getCachedContext either returns the context it is given or frees it and makes
            // another. Ownership is therefore released to it first and the result taken back,
            // which avoids freeing it twice.
            scaler_.reset(sws_getCachedContext(
                scaler_.release(), f.width, f.height, static_cast<AVPixelFormat>(f.format), f.width,
                f.height, AV_PIX_FMT_BGR24, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                nullptr, nullptr, nullptr));
            // A frame not marked BT.709, including one with no mark, is converted as BT.601.
            const int* matrix = sws_getCoefficients(
                f.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
            // The source range follows the frame's mark and the BGR output is full range.
            // Brightness 0 and 1 << 16, which is 1.0 in 16.16 fixed point, leave contrast and
            // saturation unchanged.
            sws_setColorspaceDetails(scaler_.get(), matrix, f.color_range == AVCOL_RANGE_JPEG,
                                     matrix, 1, 0, 1 << 16, 1 << 16);
            // The width is rounded up to a multiple of 64, 1080 to 1088, which gives each row
            // spare room; take sees only the real columns.
            padded_.create(f.height, (f.width + 63) / 64 * 64, CV_8UC3);
            uint8_t* rows[] = {padded_.data};
            const int steps[] = {static_cast<int>(padded_.step[0])};
            sws_scale(scaler_.get(), f.data, f.linesize, 0, f.height, rows, steps);
            // This is a view into padded_, which the next frame overwrites, so take must use or
            // copy it before returning.
            take(padded_.colRange(0, f.width));
            av_frame_unref(frame_.get());
        }
    }

    std::unique_ptr<InputContainer> input_;
    int stream_ = -1;
    std::unique_ptr<AVCodecContext, FreeCodecContext> codec_;
    std::unique_ptr<AVFrame, FreeFrame> frame_{av_frame_alloc()};
    std::unique_ptr<SwsContext, FreeScaler> scaler_;
    cv::Mat padded_;
};

}  // namespace

// Averages the frames' decibel values. Frames are matched to pictures by position alone, so a
// video with too many or too few frames is refused.
double meanPsnr(const fs::path& video, const PictureRuns& runs)
{
    std::size_t run = 0;
    long long inRun = 0;
    long long frames = 0;
    cv::Mat reference;
    double sum = 0;
    BgrFrames(video).each([&](const cv::Mat& frame) {
        // A loop rather than a single test, so that runs of 0 frames are stepped over. Releasing
        // the reference makes the next picture load.
        while (run < runs.size() && inRun == runs[run].frames) {
            ++run;
            inRun = 0;
            reference.release();
        }
        // Must come before runs[run] is used below, which would otherwise read past the end.
        if (run == runs.size()) {
            throw std::runtime_error(video.string() + " holds more frames than the job's video");
        }
        if (reference.empty()) {
            // Read once for each run and reused for all its frames.
            reference = cv::imread(runs[run].picture.string(), cv::IMREAD_COLOR);
        }
        // PSNR needs equal sizes. A picture that could not be read is empty and is caught here
        // too.
        if (frame.size() != reference.size()) {
            throw std::runtime_error(video.string() + " has frames of another size");
        }
        sum += cv::PSNR(frame, reference);
        ++inRun;
        ++frames;
    });
    if (frames != frameCount(runs)) {
        throw std::runtime_error(video.string() + " holds " + std::to_string(frames) +
                                 " frames, not " + std::to_string(frameCount(runs)));
    }
    return frames > 0 ? sum / static_cast<double>(frames) : 0;
}

Comparison compareEncoders(const fs::path& folder, int framesPerSecond)
{
    const PictureRuns runs = readRuns(folder / "runs.txt");
    // Megabytes of 1024 x 1024 bytes: a file of 5,242,880 bytes counts as 5.
    const auto megabytes = [](const fs::path& file) {
        return static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
    };
    Comparison c;
    // Has to come first, as the size and the PSNR of mp4v.mp4 are read further down.
    c.oldWaySeconds = encodeWithOpenCvMp4v(runs, framesPerSecond, folder / "mp4v.mp4");
    c.jobMegabytes = megabytes(folder / "job.mp4");
    c.anchorMegabytes = megabytes(folder / "anchor.mp4");
    c.oldWayMegabytes = megabytes(folder / "mp4v.mp4");
    c.jobPsnr = meanPsnr(folder / "job.mp4", runs);
    c.anchorPsnr = meanPsnr(folder / "anchor.mp4", runs);
    c.oldWayPsnr = meanPsnr(folder / "mp4v.mp4", runs);
    return c;
}

void writeComparison(const Comparison& c, const fs::path& file)
{
    std::ofstream out(file);
    // 17 significant digits are enough for a double to come back from text unchanged.
    out.precision(17);
    out << c.oldWaySeconds << ' ' << c.jobMegabytes << ' ' << c.anchorMegabytes << ' '
        << c.oldWayMegabytes << ' ' << c.jobPsnr << ' ' << c.anchorPsnr << ' ' << c.oldWayPsnr
        << '\n';
}

Comparison readComparison(const fs::path& file)
{
    std::ifstream in(file);
    Comparison c;
    // The order must mirror writeComparison, since the values carry no names. A missing file or
    // one with too few numbers ends in the exception.
    if (!(in >> c.oldWaySeconds >> c.jobMegabytes >> c.anchorMegabytes >> c.oldWayMegabytes >>
          c.jobPsnr >> c.anchorPsnr >> c.oldWayPsnr)) {
        throw std::runtime_error("the comparison left no result in " + file.string());
    }
    return c;
}
