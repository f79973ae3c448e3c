// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/frame_size.h"
#include "pictures/memory_budget.h"
#include "pictures/picture_order.h"
#include "pictures/picture_words.h"

// The pictures a video could show, of the picture folder's entries as listed (paths in
// natural name order): of entries with one stem (pictureStem) only the last by name, each in
// its own place.
std::vector<std::string> lastOfEachStem(const std::vector<std::string>& listed);

// The pictures a video shows: the first shownAtMost of lastOfEachStem put in order
// (inPictureOrder), or all when there are no more.
std::vector<std::string> picturesToShow(const std::vector<std::string>& listed,
                                        std::size_t shownAtMost,
                                        PictureOrder order = PictureOrder::name);

// What fitting the picture folder made.
struct FittedFolder {
    // The frame size of every fitted picture; nothing when the folder has no visible entry.
    std::optional<FrameSize> frame;
    // The fitted pictures in midpics, one for each shown picture, in the order of the pictures
    // they were made from.
    std::vector<std::string> pictures;
    // The names of the folder's files passed over (listPictureEntries), in listing order.
    std::vector<std::string> passedOver;
    // The names of the folder's folders passed over, in listing order.
    std::vector<std::string> foldersPassedOver;
    // The names of the shown pictures that are JPEGs cut short, fitted all the same.
    std::vector<std::string> cutShort;
    // How many pictures the video had no room for (lastOfEachStem beyond shownAtMost).
    std::size_t leftOut = 0;
    // With captions asked for: what the lines of the captions file that name no picture of the
    // folder name, and its first line that is not UTF-8, for which it was passed over (0 when
    // none).
    std::vector<std::string> unknownCaptionNames;
    std::size_t captionsLineNotUtf8 = 0;
    // With words kept apart (CaptionOptions::apart), each fitted picture's words layer
    // (wordsLayerPath, base/work_folders.h), empty for a picture without words; else empty.
    std::vector<std::string> wordsLayers;
};

// Fits the pictures the video shows to the frame of the orientation (colorx 1 portrait, fitted
// to the width; 0 landscape, fitted to the height). The folder's entries (listPictureEntries:
// in natural name order, hidden ones, folders and files beside photos passed over) are all
// checked first, from their headers alone (checkPictureHeader): the first, in listing order,
// that is no picture stops the fitting before any picture is fitted (throwing). Then the
// pictures to show in the order asked (picturesToShow; those beyond counted as leftOut) are each
// decoded, fitted and saved as their fitted picture in workingFolder's midpics, in that order;
// the first that cannot be fitted stops the fitting (throwing), leaving the pictures fitted
// before it; a picture too large to fit in memory is one of those (fitPictureToPng). Throws
// JobCancelled when stop is requested; a fitting that waits for its memory then starts no
// decoding, and the call returns once the decodings under way end.
//
// The pictures fitted side by side share budget: the estimated peaks of the fittings under
// way never add up to more than its total.
//
// With captions asking for words, each picture's (pictureWords, the captions file read once
// beforehand; a file that is not UTF-8 is passed over, its first such line kept) are laid out once,
// in its fitting, and drawn into its fitted picture, or kept beside it as its words layer with
// captions.apart. The captions file is then not named among the files passed over.
FittedFolder fitPictureFolder(const std::string& orpicsdir, std::size_t shownAtMost, int colorx,
                              int orWidth, int orHeight, const std::string& workingFolder,
                              const std::stop_token& stop, MemoryBudget& budget,
                              PictureOrder order = PictureOrder::name,
                              const CaptionOptions& captions = {});

// The same within a budget of its own of kFittingMemoryBudget (pictures/decoding_cost.h).
FittedFolder fitPictureFolder(const std::string& orpicsdir, std::size_t shownAtMost, int colorx,
                              int orWidth, int orHeight, const std::string& workingFolder,
                              const std::stop_token& stop, PictureOrder order = PictureOrder::name,
                              const CaptionOptions& captions = {});
