// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/fitting_folder.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <future>
#include <set>
#include <stdexcept>

#include <opencv2/imgcodecs.hpp>

#include "base/cancellation.h"
#include "base/file_helpers.h"
#include "base/path_text.h"
#include "base/work_folders.h"
#include "pictures/captions_file.h"
#include "pictures/decoding_cost.h"
#include "pictures/fitting.h"
#include "pictures/picture_decoding.h"

namespace fs = std::filesystem;

namespace {

// Pictures fitted at once, each on a thread of its own: two keep both cores busy, as
// decoding, blurring and encoding a picture each run on one core; more would only hold more
// decoded pictures in memory. Large pictures wait for their memory (fitPictureToPng) and so
// run one at a time.
constexpr std::size_t kFittedAtOnce = 2;

// Writes a words layer as a PNG with alpha.
void saveWordsLayer(const cv::Mat& layer, const std::string& path, const std::string& imagename)
{
    std::vector<unsigned char> png;
    if (!cv::imencode(".png", layer, png)) {
        throw std::runtime_error("cannot encode the words of " + imagename);
    }
    saveFittedPicture(png, path, imagename);
}

}  // namespace

std::vector<std::string> lastOfEachStem(const std::vector<std::string>& listed)
{
    // From the last entry back, an entry stays when no later one has its stem.
    std::vector<std::string> lastOfTheirStems;
    std::set<std::string> stems;
    for (auto entry = listed.rbegin(); entry != listed.rend(); ++entry) {
        if (stems.insert(pictureStem(*entry)).second) {
            lastOfTheirStems.push_back(*entry);
        }
    }
    std::reverse(lastOfTheirStems.begin(), lastOfTheirStems.end());
    return lastOfTheirStems;
}

std::vector<std::string> picturesToShow(const std::vector<std::string>& listed,
                                        std::size_t shownAtMost, PictureOrder order)
{
    std::vector<std::string> pictures = inPictureOrder(lastOfEachStem(listed), order);
    if (pictures.size() > shownAtMost) {
        pictures.resize(shownAtMost);
    }
    return pictures;
}

FittedFolder fitPictureFolder(const std::string& orpicsdir, std::size_t shownAtMost, int colorx,
                              int orWidth, int orHeight, const std::string& workingFolder,
                              const std::stop_token& stop, MemoryBudget& budget, PictureOrder order,
                              const CaptionOptions& captions)
{
    PictureFolderListing listed = listPictureEntries(orpicsdir);
    FittedFolder fitted;
    fitted.passedOver = std::move(listed.passedOver);
    fitted.foldersPassedOver = std::move(listed.foldersPassedOver);
    if (listed.entries.empty()) {
        return fitted;
    }
    // A folder that holds anything but pictures stops the job whichever pictures the video
    // shows; only the shown ones are worth decoding.
    for (const std::string& entry : listed.entries) {
        throwIfStopped(stop);
        checkPictureHeader(entry);
    }
    const std::vector<std::string> pictures = picturesToShow(listed.entries, shownAtMost, order);
    fitted.leftOut = lastOfEachStem(listed.entries).size() - pictures.size();
    CaptionsFile captionsFile;
    if (captions.captions) {
        std::erase_if(fitted.passedOver, isCaptionsFileName);
        std::vector<std::string> names;
        for (const std::string& entry : listed.entries) {
            names.push_back(entry.substr(orpicsdir.size() + 1));
        }
        captionsFile = readCaptionsFile(orpicsdir, names);
        fitted.unknownCaptionNames = captionsFile.unknownNames;
        fitted.captionsLineNotUtf8 = captionsFile.lineNotUtf8;
    }

    fitted.frame = frameSizeFor(colorx, orWidth, orHeight);
    const FrameSize frame = *fitted.frame;
    const FitSide side = colorx == 1 ? FitSide::width : FitSide::height;

    // The pictures are fitted a few ahead while their files are written strictly in showing
    // order, so the folder ends up exactly as fitting one picture after the other would
    // leave it: a failure is rethrown when its picture's turn comes. Leaving early waits for
    // the fittings under way (the futures' destructors) and starts no more; a fitting still
    // waiting for its memory then gives up without decoding.
    struct Fitting {
        std::vector<unsigned char> png;
        bool cutShort = false;
        cv::Mat wordsLayer;  // empty unless the words are kept apart
    };
    std::deque<std::future<Fitting>> underWay;
    std::size_t started = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        throwIfStopped(stop);
        for (; started < pictures.size() && started < i + kFittedAtOnce; ++started) {
            underWay.push_back(std::async(std::launch::async, [&, imagename = pictures[started],
                                                               first = started == 0] {
                Fitting fitting;
                const WordsOverlay words =
                    captions.any()
                        ? layOutWords(pictureWords(imagename, first, captions, captionsFile), frame,
                                      colorx == 1)
                        : WordsOverlay{};
                const bool drawnIn = !words.image.isNull() && !captions.apart;
                fitting.png = fitPictureToPng(imagename, side, frame.width, frame.height, budget,
                                              &fitting.cutShort, stop, drawnIn ? &words : nullptr);
                if (!words.image.isNull() && captions.apart) {
                    fitting.wordsLayer = wordsLayer(words, frame);
                }
                return fitting;
            }));
        }
        const Fitting fitting = underWay.front().get();
        underWay.pop_front();
        throwIfStopped(stop);
        fitted.pictures.push_back(fittedPicturePath(workingFolder, pictureStem(pictures[i])));
        saveFittedPicture(fitting.png, fitted.pictures.back(), pictures[i]);
        if (captions.apart) {
            fitted.wordsLayers.emplace_back();
            if (!fitting.wordsLayer.empty()) {
                fitted.wordsLayers.back() = wordsLayerPath(workingFolder, pictureStem(pictures[i]));
                saveWordsLayer(fitting.wordsLayer, fitted.wordsLayers.back(), pictures[i]);
            }
        }
        if (fitting.cutShort) {
            fitted.cutShort.push_back(textOf(pathOf(pictures[i]).filename()));
        }
    }
    return fitted;
}

FittedFolder fitPictureFolder(const std::string& orpicsdir, std::size_t shownAtMost, int colorx,
                              int orWidth, int orHeight, const std::string& workingFolder,
                              const std::stop_token& stop, PictureOrder order,
                              const CaptionOptions& captions)
{
    MemoryBudget budget(kFittingMemoryBudget);
    return fitPictureFolder(orpicsdir, shownAtMost, colorx, orWidth, orHeight, workingFolder, stop,
                            budget, order, captions);
}
