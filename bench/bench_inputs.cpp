// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench_inputs.h"

#include <cmath>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace fs = std::filesystem;

namespace {

// Makes the input folder a benchmark job runs on: a template image, backpic.png, and beside it a
// pics folder filled with generated JPEGs or with a copy of one given picture. photographLike and
// woodGrain draw the pictures from fixed seeds, so repeated runs fit the same pictures, and write
// turns a failed save into an exception. The template is drawn from the same seed in each mode.
// ScratchFolder supplies a randomly named folder to hold all this and removes it with its contents
// when it goes out of scope.
struct InputPicture {
    std::string stem;
    int width;
    int height;
};

// The size in the stem only names the file; the drawn size comes from the two numbers, so change
// them together.
const InputPicture kPictures[] = {
    {"photo01_4000x3000", 4000, 3000}, {"photo02_3000x4000", 3000, 4000},
    {"photo03_1366x768", 1366, 768},   {"photo04_720x1280", 720, 1280},
    {"photo05_1000x3000", 1000, 3000}, {"photo06_4000x1000", 4000, 1000},
    {"photo07_500x500", 500, 500},     {"photo08_1920x1080", 1920, 1080},
    {"photo09_2448x3264", 2448, 3264}, {"photo10_6000x4000", 6000, 4000},
};

// Smooth colour gradients from a few random control colours, some hard-edged shapes and
// sensor-like noise: detail at every scale, so that neither the JPEG decoder nor the PNG
// encoder gets an easy picture.
cv::Mat photographLike(int width, int height, unsigned seed)
{
    // All random draws below come from this one generator, so seed and size fix the picture;
    // adding or reordering a draw changes everything drawn after it.
    cv::RNG rng(seed);
    cv::Mat control(5, 7, CV_8UC3);
    rng.fill(control, cv::RNG::UNIFORM, cv::Scalar::all(20), cv::Scalar::all(235));
    cv::Mat picture;
    cv::resize(control, picture, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);
    // Shapes scale with the longer side: at 4000 x 3000 the radii run from 66 to 499 pixels and
    // the lines are 1 to 21 thick. The + 2 below keeps the thickness range from being empty when
    // the longer side is under 200.
    const int scale = std::max(width, height);
    for (int i = 0; i < 40; ++i) {
        const cv::Point centre(rng.uniform(0, width), rng.uniform(0, height));
        const cv::Scalar colour(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256));
        if (i % 2 == 0) {
            cv::circle(picture, centre, rng.uniform(scale / 60, scale / 8), colour, cv::FILLED,
                       cv::LINE_AA);
        } else {
            const cv::Point end(rng.uniform(0, width), rng.uniform(0, height));
            cv::line(picture, centre, end, colour, rng.uniform(1, scale / 200 + 2), cv::LINE_AA);
        }
    }
    // Signed, because half the noise is negative; the sum is clipped to 0 to 255 only when it goes
    // back into 8 bits.
    cv::Mat noise(picture.size(), CV_16SC3);
    rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(10));
    cv::add(picture, noise, picture, cv::noArray(), CV_8UC3);
    return picture;
}

// imwrite reports failure by its return value; throwing stops the set-up before a job starts with
// a picture missing.
void write(const fs::path& file, const cv::Mat& picture, const std::vector<int>& settings = {})
{
    if (!cv::imwrite(file.string(), picture, settings)) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

// Fine wood grain running down the picture: faint bands a few pixels apart that wander across
// it, with streaks of finer noise along them, in the browns of wood (some 3 levels either way in
// luma, the fine detail a coarser quantiser loses first).
cv::Mat woodGrain(int width, int height)
{
    cv::RNG rng(7);
    // One random sideways shift for about every 64 pixels, 32 rows by 18 columns at 1080 x 1920,
    // enlarged smoothly so that neighbouring bands drift together. The + 2 leaves at least two
    // points each way.
    cv::Mat wander(height / 64 + 2, width / 64 + 2, CV_32F);
    rng.fill(wander, cv::RNG::NORMAL, 0, 6);
    cv::resize(wander, wander, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);
    cv::Mat streaks(height, width, CV_32F);
    rng.fill(streaks, cv::RNG::NORMAL, 0, 1);
    // A sigma of 0.6 across and 6 down stretches the noise into vertical streaks; the zero size
    // lets OpenCV derive the kernel from the sigmas.
    cv::GaussianBlur(streaks, streaks, {0, 0}, 0.6, 6.0);
    constexpr double kPi = 3.14159265358979;
    cv::Mat picture(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double along = x + 9 * std::sin(y / 140.0) + wander.at<float>(y, x);
            // Between 3 and 6 pixels a band, changing slowly across the picture.
            const double period = 4.5 + 1.5 * std::sin(x / 37.0);
            const double tone =
                0.5 + 0.08 * std::sin(2 * kPi * along / period) + 0.04 * streaks.at<float>(y, x);
            // Blue, green, red: a middle tone of 0.5 gives (55, 110, 165).
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uchar>(30 + 50 * tone),
                                                    cv::saturate_cast<uchar>(70 + 80 * tone),
                                                    cv::saturate_cast<uchar>(110 + 110 * tone));
        }
    }
    return picture;
}

}  // namespace

void makeBenchInputs(const fs::path& folder, BenchPictures pictures)
{
    if (pictures == BenchPictures::woodGrain) {
        write(folder / "backpic.png", photographLike(kTemplateWidth, kTemplateHeight, 99));
        fs::create_directories(folder / "pics");
        write(folder / "pics" / "wood.jpg", woodGrain(kTemplateWidth, kTemplateHeight),
              {cv::IMWRITE_JPEG_QUALITY, 95});
        return;
    }
    write(folder / "backpic.png", photographLike(kTemplateWidth, kTemplateHeight, 99));
    fs::create_directories(folder / "pics");
    std::vector<InputPicture> inputs(std::begin(kPictures), std::end(kPictures));
    if (pictures == BenchPictures::phonePhotos) {
        inputs.clear();
        for (int i = 1; i <= kPhonePhotoCount; ++i) {
            // 100 + i without its first digit pads to two places (7 gives 107, then 07), so
            // sorting by name keeps the number order.
            inputs.push_back(
                {"phone" + std::to_string(100 + i).substr(1) + "_4032x3024", 4032, 3024});
        }
    }
    // A new seed for each picture, so pictures of equal size still differ.
    unsigned seed = 1;
    for (const InputPicture& input : inputs) {
        write(folder / "pics" / (input.stem + ".jpg"),
              photographLike(input.width, input.height, seed++), {cv::IMWRITE_JPEG_QUALITY, 90});
    }
}

void makeBenchInputs(const fs::path& folder, const fs::path& picture)
{
    write(folder / "backpic.png", photographLike(kTemplateWidth, kTemplateHeight, 99));
    fs::create_directories(folder / "pics");
    // Throws if the picture is missing or a file of that name is already in pics.
    fs::copy_file(picture, folder / "pics" / picture.filename());
}

ScratchFolder::ScratchFolder(const std::string& prefix)
    : path_(fs::temp_directory_path() / (prefix + std::to_string(std::random_device{}())))
{
    fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder()
{
    // With an error code a failed removal does not throw; an exception leaving a destructor would
    // end the program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}
