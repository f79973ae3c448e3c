// SPDX-License-Identifier: GPL-3.0-or-later

// Fits a folder of huge pictures the way a job does, to a 1080 x 1920 portrait frame within
// the fitting's memory budget, and prints how each picture fared and the peak resident
// memory. The folder, made at run time in a fresh folder under the system's temporary folder
// and removed afterwards, holds in name order a 30000 x 20000 JPEG, a 16384 x 16384 TIFF and
// a 16384 x 16384 PNG of 16-bit colour, and two JPEGs of 1.2 GB (a phone photo and what
// follows it). They are fitted two side by side within one budget, as a job fits them, and
// each is fitted (the large JPEG decoded reduced) or refused as too large to fit in memory,
// with its size, before it is read whole. The target: a peak resident memory of the fitting
// of at most 1.5 GB, printed last by
//
//   build/bench/vexilo_huge_pictures
//
// from a high-water mark reset once the pictures are made (OpenCV's TIFF writer alone takes
// some 1.8 GB of them).
// With --calibrate it instead fits pictures of assorted kinds and sizes one at a time, within
// a budget they all fit in, and sets each fitting's estimated peak (fittingPeakBytes) against
// the growth of the peak resident memory it caused.
//
// The pictures are written from pixels the process never touches but for a few bands:
// untouched anonymous memory reads as zeros without being resident, so making the folder
// costs far less memory than fitting it.

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "base/file_helpers.h"
#include "bench_inputs.h"
#include "heic_phone_photos.h"
#include "pictures/decoding_cost.h"
#include "pictures/fitting.h"
#include "pictures/memory_budget.h"
#include "pictures/picture_decoding.h"
#include "process_figures.h"

namespace fs = std::filesystem;

namespace {

// Writes a picture of the given size and type whose pixels are zero but for a band of
// colour every 2000 rows, 100 rows high, from memory that stays unresident where unwritten.
void writeMostlyUntouched(const fs::path& file, int width, int height, int type,
                          const std::vector<int>& settings = {})
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * CV_ELEM_SIZE(type);
    const std::size_t bytes = rowBytes * static_cast<std::size_t>(height);
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) {
        throw std::runtime_error("cannot map " + std::to_string(bytes) + " bytes");
    }
    ::madvise(memory, bytes, MADV_NOHUGEPAGE);
    {
        cv::Mat picture(height, width, type, memory);
        const double top = CV_MAT_DEPTH(type) == CV_16U ? 65535 : 255;
        for (int y = 0; y + 100 <= height; y += 2000) {
            const double level = top * (y / 2000 % 4 + 1) / 4;
            picture.rowRange(y, y + 100).setTo(cv::Scalar(level, top - level, top / 2));
        }
        if (!cv::imwrite(file.string(), picture, settings)) {
            ::munmap(memory, bytes);
            throw std::runtime_error("cannot write " + file.string());
        }
    }
    ::munmap(memory, bytes);
}

int calibrate()
{
    const ScratchFolder folder("vexilo-fitting-peaks-");
    struct Case {
        const char* name;
        int width, height, type;
        FitSide side;
        std::vector<int> settings;
    };
    const Case cases[] = {
        {"phone photo.jpg", 4032, 3024, CV_8UC3, FitSide::width},
        {"phone photo.heic", 4032, 3024, CV_8UC3, FitSide::width},
        {"grey.jpg", 12000, 9000, CV_8UC1, FitSide::width},
        {"large.jpg", 14000, 10000, CV_8UC3, FitSide::height},
        {"progressive.jpg", 8000, 6000, CV_8UC3, FitSide::width, {cv::IMWRITE_JPEG_PROGRESSIVE, 1}},
        {"alpha.png", 8000, 6000, CV_8UC4, FitSide::width},
        {"grey 16-bit.png", 10000, 10000, CV_16UC1, FitSide::width},
        {"colour 16-bit.png", 8000, 8000, CV_16UC3, FitSide::width},
        {"alpha 16-bit.png", 16384, 16384, CV_16UC4, FitSide::width},
        {"a 20000 x 20000.jpg", 20000, 20000, CV_8UC3, FitSide::width},
    };
    MemoryBudget budget(std::size_t{64} << 30);
    std::printf("%-22s %12s %10s %10s %8s\n", "picture", "size", "estimate", "measured", "ratio");
    for (const Case& c : cases) {
        const fs::path file = folder.path() / c.name;
        if (file.extension() == ".heic") {
            cv::Mat photo(c.height, c.width, c.type, cv::Scalar(40, 90, 160));
            cv::randu(photo.rowRange(0, c.height / 4), cv::Scalar::all(0), cv::Scalar::all(256));
            writeHeic(file, photo, 75);
        } else {
            writeMostlyUntouched(file, c.width, c.height, c.type, c.settings);
        }
        const int W = c.side == FitSide::width ? 1080 : 1920;
        const int H = c.side == FitSide::width ? 1920 : 1080;
        const PictureFile read = readPictureFile(file.string());
        const DecodingPlan plan =
            planDecoding(read.header, read.fileBytes, {W, H}, kFittingMemoryBudget);
        const std::size_t estimate = fittingPeakBytes(read.header, read.fileBytes, 1, {W, H});
        const long before = statusMegabytes("VmRSS");
        resetPeakResidentMemory();
        fitPictureToPng(file.string(), c.side, W, H, budget);
        const long measured = statusMegabytes("VmHWM") - before;
        std::printf("%-22s %5d x %5d %7zu MB %7ld MB %8.2f   (within 1 GiB: %s at 1/%d)\n", c.name,
                    c.width, c.height, estimate >> 20, measured,
                    static_cast<double>(estimate >> 20) / static_cast<double>(measured),
                    plan.fits ? "fits" : "refused", plan.reduction);
        fs::remove(file);
    }
    return 0;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        if (argc > 1 && std::string(argv[1]) == "--calibrate") {
            return calibrate();
        }
        const ScratchFolder folder("vexilo-huge-pictures-");
        const fs::path pics = folder.path() / "pics";
        fs::create_directories(pics);

        auto start = std::chrono::steady_clock::now();
        writeMostlyUntouched(pics / "a 30000 x 20000.jpg", 30000, 20000, CV_8UC3);
        writeMostlyUntouched(pics / "b 16384 x 16384 16-bit.tiff", 16384, 16384, CV_16UC3,
                             {cv::IMWRITE_TIFF_COMPRESSION, 8});  // deflate
        writeMostlyUntouched(pics / "c 16384 x 16384 16-bit.png", 16384, 16384, CV_16UC3);
        // A photo followed by 1.2 GB, as a motion photo carries its video: the file is read
        // whole to be decoded, so its size alone passes the budget.
        for (const char* name : {"d 1.2 GB.jpg", "e 1.2 GB.jpg"}) {
            writeMostlyUntouched(pics / name, 4032, 3024, CV_8UC3);
            fs::resize_file(pics / name, std::uintmax_t{1200} << 20);
        }
        std::cout << "pictures made in " << secondsSince(start) << " s, peak so far "
                  << statusMegabytes("VmHWM") << " MB:\n";

        // Two side by side, as a job fits them, within one budget; each picture's outcome.
        if (!resetPeakResidentMemory()) {
            throw std::runtime_error("cannot reset the peak resident memory");
        }
        MemoryBudget budget(kFittingMemoryBudget);
        start = std::chrono::steady_clock::now();
        const std::vector<std::string> entries = listVisibleEntries(pics.string());
        for (std::size_t i = 0; i < entries.size(); i += 2) {
            std::vector<std::future<std::string>> pair;
            for (std::size_t k = i; k < std::min(i + 2, entries.size()); ++k) {
                pair.push_back(std::async(std::launch::async, [&, entry = entries[k]] {
                    const auto began = std::chrono::steady_clock::now();
                    try {
                        const std::size_t png =
                            fitPictureToPng(entry, FitSide::width, 1080, 1920, budget).size();
                        return "fitted in " + std::to_string(secondsSince(began)) + " s (" +
                               std::to_string(png >> 10) + " KB PNG)";
                    } catch (const std::runtime_error& failure) {
                        return "after " + std::to_string(secondsSince(began)) +
                               " s: " + failure.what();
                    }
                }));
            }
            for (std::size_t k = 0; k < pair.size(); ++k) {
                std::cout << "  " << fs::path(entries[i + k]).filename().string() << " ("
                          << fs::file_size(entries[i + k]) / 1024 << " KB): " << pair[k].get()
                          << "\n";
            }
        }
        std::cout << "all in " << secondsSince(start) << " s\n"
                  << "most reserved at once " << budget.mostReserved() / (1024 * 1024) << " MB of "
                  << budget.total() / (1024 * 1024) << " MB\n"
                  << "peak resident memory of the fitting " << statusMegabytes("VmHWM")
                  << " MB (target: at most 1500 MB)\n";
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << "\n";
        return 1;
    }
    return 0;
}
