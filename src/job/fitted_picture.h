#pragma once

#include <string>
#include <vector>

#include "job/fitting.h"

// The two halves of fitting one picture, apart so that pictures can be fitted on several
// threads while their files are still written in listing order.

// Reads and fits the picture, returning the fitted picture as PNG bytes (8-bit, 3
// channels, the source's colours). Throws std::runtime_error naming the picture.
std::vector<unsigned char> fitPictureToPng(const std::string& imagename, FitSide side, int W,
                                           int H);

// workingFolder/midpics/<stem>.png
std::string fittedPicturePath(const std::string& imagename, const std::string& workingFolder);

// Writes the PNG bytes to path, replacing any file there. Throws naming both files.
void saveFittedPicture(const std::vector<unsigned char>& png, const std::string& path,
                       const std::string& imagename);
