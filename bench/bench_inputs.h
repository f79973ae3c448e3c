// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <string>

// The template's size.
inline constexpr int kTemplateWidth = 1080;
inline constexpr int kTemplateHeight = 1920;

// The main message the job writes once the frame files are written, and again at its end.
inline const std::string kFrameFilesDone = "生成完成~";

// The pictures a benchmark job fits.
enum class BenchPictures {
    assorted,     // ten photograph-like JPEGs of 0.25 to 24 megapixels, assorted shapes
    phonePhotos,  // sixty photograph-like 4032 x 3024 JPEGs of quality 90
    woodGrain,    // one 1080 x 1920 JPEG of fine wood grain (quality 95), for the slow zoom
};

inline constexpr int kPhonePhotoCount = 60;

// Makes, in folder: backpic.png (1080 x 1920) and pics/ with the pictures.
void makeBenchInputs(const std::filesystem::path& folder, BenchPictures pictures);

// Makes, in folder: backpic.png (1080 x 1920) and pics/ with a copy of picture alone.
void makeBenchInputs(const std::filesystem::path& folder, const std::filesystem::path& picture);

// A fresh folder under the system's temporary folder, named prefix and a random number, removed
// with all it holds when the object goes.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
