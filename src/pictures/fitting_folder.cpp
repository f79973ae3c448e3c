#include "pictures/fitting_folder.h"

#include <deque>
#include <future>
#include <vector>

#include "base/cancellation.h"
#include "base/file_helpers.h"
#include "base/work_folders.h"
#include "pictures/fitting.h"

namespace {

// Pictures fitted at once, each on a thread of its own: two keep both cores busy, as
// decoding, blurring and encoding a picture each run on one core; more would only hold more
// decoded pictures in memory.
constexpr std::size_t kFittedAtOnce = 2;

}  // namespace

std::optional<FrameSize> fitPictureFolder(const std::string& orpicsdir, int colorx, int orWidth,
                                          int orHeight, const std::string& workingFolder,
                                          const std::stop_token& stop)
{
    const std::vector<std::string> pictures = listFolder(orpicsdir);
    if (pictures.empty()) {
        return std::nullopt;
    }
    const FrameSize frame = frameSizeFor(colorx, orWidth, orHeight);
    const FitSide side = colorx == 1 ? FitSide::width : FitSide::height;

    // The pictures are fitted a few ahead while their files are written strictly in listing
    // order, so the folder ends up exactly as fitting one picture after the other would
    // leave it: a failure is rethrown when its picture's turn comes. Leaving early waits for
    // the fittings under way (the futures' destructors) and starts no more.
    std::deque<std::future<std::vector<unsigned char>>> underWay;
    std::size_t started = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        throwIfStopped(stop);
        for (; started < pictures.size() && started < i + kFittedAtOnce; ++started) {
            underWay.push_back(std::async(std::launch::async, fitPictureToPng, pictures[started],
                                          side, frame.width, frame.height));
        }
        const std::vector<unsigned char> png = underWay.front().get();
        underWay.pop_front();
        throwIfStopped(stop);
        saveFittedPicture(png, fittedPicturePath(workingFolder, pictureStem(pictures[i])),
                          pictures[i]);
    }
    return frame;
}
