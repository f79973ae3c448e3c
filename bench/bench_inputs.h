#pragma once

#include <filesystem>
#include <string>

// The template's size and the stem of the picture whose fitted copy the floor encodes.
inline constexpr int kTemplateWidth = 1080;
inline constexpr int kTemplateHeight = 1920;
inline constexpr const char* kFloorPicture = "photo01_4000x3000";

// Makes, in folder: backpic.png (1080 x 1920), pics/ with ten photograph-like JPEGs of
// assorted sizes and shapes, and floor/midpics/<kFloorPicture>.png, that picture fitted.
void makeBenchInputs(const std::filesystem::path& folder);
