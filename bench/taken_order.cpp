// SPDX-License-Identifier: GPL-3.0-or-later

// vexilo_taken_order: how long ordering a folder of phone photos by the time they were taken
// takes. Makes 300 photos of 4032 x 3024 (270 JPEGs, each with its own EXIF date and offset,
// and 30 HEICs without EXIF, each with a Google Takeout companion), then times inTakenOrder
// on them, best and median of the runs. The target: under 1 s for the 300.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_inputs.h"
#include "heic_phone_photos.h"
#include "pictures/picture_order.h"

namespace fs = std::filesystem;

namespace {

constexpr int kJpegCount = 270;
constexpr int kHeicCount = 30;
constexpr int kRuns = 5;

void put16(std::vector<unsigned char>& bytes, unsigned value)
{
    bytes.insert(bytes.end(), {std::uint8_t(value), std::uint8_t(value >> 8)});
}

void put32(std::vector<unsigned char>& bytes, std::uint32_t value)
{
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

// An APP1 segment whose little-endian EXIF holds a camera's usual IFD0 padding, then an EXIF
// directory with DateTimeOriginal and OffsetTimeOriginal.
std::vector<unsigned char> exifSegment(const std::string& date, const std::string& offset)
{
    std::vector<unsigned char> tiff = {'I', 'I'};
    put16(tiff, 42);
    put32(tiff, 8);
    put16(tiff, 1);
    put16(tiff, 0x8769);
    put16(tiff, 4);
    put32(tiff, 1);
    put32(tiff, 26);
    put32(tiff, 0);
    put16(tiff, 2);
    const std::uint32_t texts = 26 + 2 + 24 + 4;
    for (const auto& [tag, text, at] :
         {std::tuple{0x9003u, date, texts},
          std::tuple{0x9011u, offset, texts + std::uint32_t(date.size()) + 1}}) {
        put16(tiff, tag);
        put16(tiff, 2);
        put32(tiff, std::uint32_t(text.size()) + 1);
        put32(tiff, at);
    }
    put32(tiff, 0);
    for (const std::string& text : {date, offset}) {
        tiff.insert(tiff.end(), text.begin(), text.end());
        tiff.push_back(0);
    }
    tiff.resize(tiff.size() + 20000);  // the maker notes and thumbnail a phone leaves
    const std::size_t length = 2 + 6 + tiff.size();
    std::vector<unsigned char> segment = {
        0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length), 'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    return segment;
}

void writeBytes(const fs::path& file, const std::vector<unsigned char>& bytes)
{
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

int main()
{
    const ScratchFolder scratch("vexilo-taken-order");
    // Noise at a quarter of the size, enlarged: files of a phone photo's few megabytes.
    cv::Mat noise(756, 1008, CV_8UC3);
    cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(255));
    cv::Mat photo;
    cv::resize(noise, photo, cv::Size(4032, 3024), 0, 0, cv::INTER_LINEAR);
    std::vector<unsigned char> jpeg;
    cv::imencode(".jpg", photo, jpeg, {cv::IMWRITE_JPEG_QUALITY, 90});
    std::vector<std::string> pictures;
    for (int i = 0; i < kJpegCount; ++i) {
        char date[32];
        std::snprintf(date, sizeof date, "2024:05:%02d %02d:%02d:00", 1 + i % 28, i % 24,
                      (i * 7) % 60);
        const std::string offset = i % 2 == 0 ? "+08:00" : "-05:00";
        std::vector<unsigned char> file = exifSegment(date, offset);
        file.insert(file.begin(), jpeg.begin(), jpeg.begin() + 2);
        file.insert(file.end(), jpeg.begin() + 2, jpeg.end());
        pictures.push_back(
            (scratch.path() / ((i % 2 ? "DSC_" : "IMG_") + std::to_string(i) + ".jpg")).string());
        writeBytes(pictures.back(), file);
    }
    const fs::path heic = scratch.path() / "heic.heic";
    writeHeic(heic, photo, 50);
    for (int i = 0; i < kHeicCount; ++i) {
        pictures.push_back((scratch.path() / ("chat_" + std::to_string(i) + ".heic")).string());
        fs::copy_file(heic, pictures.back());
        std::ofstream(pictures.back() + ".json")
            << R"({"photoTakenTime": {"timestamp": ")" << 1714500000 + i * 600 << R"("}})";
    }
    std::printf(
        "%zu photos, %.1f MB in all\n", pictures.size(),
        double(kJpegCount * (jpeg.size() + 20000) + kHeicCount * fs::file_size(heic)) / 1e6);

    std::vector<double> seconds;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const std::vector<std::string> ordered = inTakenOrder(pictures);
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (ordered.size() != pictures.size()) {
            return 1;
        }
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("ordered by the time taken: best %.3f s, median %.3f s, worst %.3f s (%d runs)\n",
                seconds.front(), seconds[kRuns / 2], seconds.back(), kRuns);
    return seconds[kRuns / 2] < 1.0 ? 0 : 1;
}
