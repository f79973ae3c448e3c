// SPDX-License-Identifier: GPL-3.0-or-later

#include "heic_phone_photos.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <libheif/heif.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "base/file_helpers.h"
#include "bench_inputs.h"
#include "pictures/fitting_folder.h"
#include "pictures/heif_picture.h"
#include "process_figures.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Phones store a HEIC photo at about half the size of the JPEG of the same quality; on these
// photographs, noisy as a phone's in dim light, libheif's quality 50 gives that (75 gives files
// larger than the JPEGs, which a phone does not make).
constexpr int kHeicQuality = 50;

// Reads the steady clock, which never jumps when the system time is adjusted, so the result is
// true elapsed time in fractional seconds.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Turns libheif's returned status into an exception, so that the calls in writeHeic can follow one
// another without a branch after each; what names the step that failed, ahead of libheif's own
// message.
void check(const heif_error& error, const char* what)
{
    if (error.code != heif_error_Ok) {
        throw std::runtime_error(std::string(what) + ": " + error.message);
    }
}

}  // namespace

// The preset is x265's fastest, so that the sixty photos are made in a minute: it changes what
// the decoder is given to do only a little.
void writeHeic(const fs::path& file, const cv::Mat& bgr, int quality)
{
    // OpenCV keeps blue first while the libheif image is created as interleaved RGB; without the
    // conversion red and blue would be swapped in the photo.
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    // Declared before the image and the encoder, so it is destroyed after both, whichever way the
    // function is left.
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                              heif_context_free);
    // The C call hands its result back through a raw pointer, which goes to a unique_ptr as soon
    // as the check has passed, so that a throw from a later step still releases the image.
    heif_image* rawImage = nullptr;
    check(heif_image_create(rgb.cols, rgb.rows, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                            &rawImage),
          "heif_image_create");
    const std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage,
                                                                           heif_image_release);
    // Allocates the pixels at 8 bits a channel; it has to come before the plane is asked for
    // below.
    check(heif_image_add_plane(image.get(), heif_channel_interleaved, rgb.cols, rgb.rows, 8),
          "heif_image_add_plane");
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    // Copied row by row because libheif may pad its rows: a 4032-pixel row holds 12096 bytes of
    // colour, but stride may be larger. One copy of the whole picture would then shift each
    // following row.
    for (int y = 0; y < rgb.rows; ++y) {
        std::memcpy(plane + static_cast<std::size_t>(y) * stride, rgb.ptr(y), rgb.cols * 3);
    }
    heif_encoder* rawEncoder = nullptr;
    check(heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder),
          "no HEVC encoder");
    const std::unique_ptr<heif_encoder, decltype(&heif_encoder_release)> encoder(
        rawEncoder, heif_encoder_release);
    heif_encoder_set_lossy_quality(encoder.get(), quality);
    heif_encoder_set_parameter_string(encoder.get(), "preset", "ultrafast");
    // Leaves the encoded picture in the context, with default options and no handle asked for;
    // nothing reaches the disk until the context is written below.
    check(heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr, nullptr),
          "heif_context_encode_image");
    check(heif_context_write_to_file(context.get(), file.c_str()), "heif_context_write_to_file");
}

namespace {

// One fitting of a whole folder: elapsed time and processor time, which differ when the work is
// spread over threads or waits.
struct Fitting {
    double seconds = 0;
    double processorSeconds = 0;
};

// Times the fitting of all photos in pics, with midpics emptied first so that no run finds
// pictures left by the one before. A run that fitted another number of photos than
// kPhonePhotoCount throws, since its time could not be compared.
Fitting fitFolder(const fs::path& folder, const fs::path& pics)
{
    fs::remove_all(folder / "midpics");
    fs::create_directories(folder / "midpics");
    // Both starting values are taken after the folder is cleared, which keeps the deletions out of
    // the figures.
    const double processorBefore = processorSeconds();
    const auto start = Clock::now();
    const FittedFolder fitted = fitPictureFolder(pics.string(), kPhonePhotoCount, 1, kTemplateWidth,
                                                 kTemplateHeight, folder.string(), {});
    const Fitting fitting{secondsSince(start), processorSeconds() - processorBefore};
    if (fitted.pictures.size() != static_cast<std::size_t>(kPhonePhotoCount)) {
        throw std::runtime_error("not every photo was fitted");
    }
    return fitting;
}

// Megabytes here are 1024 * 1024 bytes: files of 2097152 and 4194304 bytes give 3.0. The list must
// not be empty, as its size is the divisor.
double meanMegabytes(const std::vector<std::string>& files)
{
    double bytes = 0;
    for (const std::string& file : files) {
        bytes += static_cast<double>(fs::file_size(file));
    }
    return bytes / static_cast<double>(files.size()) / (1024.0 * 1024.0);
}

}  // namespace

int runHeicPhonePhotosBench(int repeat, const std::string& inputs)
{
    try {
        // Holds a scratch folder only when no inputs folder was given; it has to live as long as
        // the files in it are used, hence the optional at this scope.
        const std::optional<ScratchFolder> scratch =
            inputs.empty() ? std::optional<ScratchFolder>(std::in_place, "vexilo-bench-heic-")
                           : std::nullopt;
        const fs::path folder = scratch ? scratch->path() : fs::path(inputs);
        const fs::path jpegs = folder / "pics";
        const fs::path heics = folder / "heic";
        // The presence of the heic folder alone decides: when it exists, neither the JPEGs nor the
        // HEICs are written again.
        const bool made = !fs::exists(heics);
        if (made) {
            makeBenchInputs(folder, BenchPictures::phonePhotos);
            fs::create_directories(heics);
        }
        // heicFiles is filled in the order of this list, so the same index means the same photo in
        // both; the decoding loop further down relies on that.
        const std::vector<std::string> jpegFiles = listVisibleEntries(jpegs.string());
        std::vector<std::string> heicFiles;
        double psnr = 0;
        const auto making = Clock::now();
        for (const std::string& jpeg : jpegFiles) {
            const cv::Mat pixels = cv::imread(jpeg, cv::IMREAD_COLOR);
            heicFiles.push_back((heics / (fs::path(jpeg).stem().string() + ".heic")).string());
            if (made) {
                writeHeic(heicFiles.back(), pixels, kHeicQuality);
            }
            // Decodes the file from disk even when it was already there, so the seconds printed
            // below include this decoding and comparison, not just the encoding.
            psnr += cv::PSNR(decodeHeifPicture(heicFiles.back()), pixels);
        }
        std::printf(
            "vexilo_bench: %d phone photos of 4032 x 3024, JPEG (quality 90) and HEIC "
            "(x265, quality %d), fitted to %d x %d; HEIC %s in %.0f s\n",
            kPhonePhotoCount, kHeicQuality, kTemplateWidth, kTemplateHeight, made ? "made" : "read",
            secondsSince(making));
        std::printf(
            "  mean file: JPEG %.2f MB, HEIC %.2f MB; HEIC's PSNR against the JPEG's "
            "pixels %.2f dB\n",
            meanMegabytes(jpegFiles), meanMegabytes(heicFiles), psnr / kPhonePhotoCount);

        std::vector<double> jpegSeconds, heicSeconds, ratios, jpegCpu, heicCpu;
        for (int run = 1; run <= repeat; ++run) {
            // Alternating, so that neither folder always has the warmer caches.
            Fitting jpeg, heic;
            // With three runs, the first and third fit the JPEGs first and the second the HEICs;
            // an even repeat gives each folder the first place equally often.
            if (run % 2 == 1) {
                jpeg = fitFolder(folder, jpegs);
                heic = fitFolder(folder, heics);
            } else {
                heic = fitFolder(folder, heics);
                jpeg = fitFolder(folder, jpegs);
            }
            std::printf(
                "run %d of %d: fitting JPEG %.2f s (%.2f s processor), HEIC %.2f s "
                "(%.2f s processor), HEIC / JPEG %.3f\n",
                run, repeat, jpeg.seconds, jpeg.processorSeconds, heic.seconds,
                heic.processorSeconds, heic.seconds / jpeg.seconds);
            std::fflush(stdout);
            jpegSeconds.push_back(jpeg.seconds);
            heicSeconds.push_back(heic.seconds);
            jpegCpu.push_back(jpeg.processorSeconds);
            heicCpu.push_back(heic.processorSeconds);
            // The ratio is taken within a run, where both fittings met similar conditions. Its
            // median can differ from the ratio of the medians: JPEG 10, 20, 30 s and HEIC 12, 22,
            // 45 s give ratios 1.2, 1.1 and 1.5, so 1.2, against 22 / 20 = 1.1.
            ratios.push_back(heic.seconds / jpeg.seconds);
        }

        // The decoding alone, one picture after the other, in processor time; the HEICs also
        // through libde265, whose pixels libavcodec's must match.
        double jpegDecoding = 0;
        double heicDecoding = 0;
        double libde265Decoding = 0;
        double largestDifference = 0;
        for (std::size_t i = 0; i < jpegFiles.size(); ++i) {
            double before = processorSeconds();
            // The picture is dropped at once; only the processor time of decoding it counts.
            cv::imread(jpegFiles[i], cv::IMREAD_UNCHANGED);
            jpegDecoding += processorSeconds() - before;
            before = processorSeconds();
            const cv::Mat byLibavcodec = decodeHeifPicture(heicFiles[i]);
            heicDecoding += processorSeconds() - before;
            before = processorSeconds();
            const cv::Mat byLibde265 = decodeHeifPicture(heicFiles[i], "libde265");
            libde265Decoding += processorSeconds() - before;
            // The largest absolute difference in any channel of any pixel, 0 when both decoders
            // agree exactly. It is computed after the clock readings, so it adds to neither
            // decoder's time.
            largestDifference =
                std::max(largestDifference, cv::norm(byLibavcodec, byLibde265, cv::NORM_INF));
        }
        const double heicFittingCpu = median(heicCpu);
        std::printf(
            "median of %d runs: fitting JPEG %.2f s, HEIC %.2f s; HEIC / JPEG %.3f "
            "(median of the runs' ratios; target <= 1.5)\n",
            repeat, median(jpegSeconds), median(heicSeconds), median(ratios));
        std::printf("  processor time of the fitting: JPEG %.2f s, HEIC %.2f s\n", median(jpegCpu),
                    heicFittingCpu);
        std::printf(
            "  decoding alone: JPEG %.3f s a photo (OpenCV), HEIC %.3f s a photo "
            "(libheif, with its colour conversion to interleaved RGB; HEVC by libavcodec), "
            "%.3f s with libde265\n",
            jpegDecoding / kPhonePhotoCount, heicDecoding / kPhonePhotoCount,
            libde265Decoding / kPhonePhotoCount);
        std::printf("  largest difference between libavcodec's and libde265's pixels: %.0f\n",
                    largestDifference);
        // The sum over all photos decoded singly, against the median fitting of the same folder.
        // Both are processor time, so fitting photos side by side does not distort the share: 6 s
        // of 20 s prints 30 %.
        std::printf("  libheif's decoding: %.0f %% of the HEIC fitting's processor time\n",
                    100.0 * heicDecoding / heicFittingCpu);
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "vexilo_bench: %s\n", failure.what());
        return 1;
    }
}
