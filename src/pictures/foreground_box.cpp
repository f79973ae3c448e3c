// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/foreground_box.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The box of the picture with the given side spanning the frame; nothing when its other side
// would reach the frame's.
std::optional<ForegroundBox> spanning(FitSide side, int W, int H, int pw, int ph)
{
    const bool toWidth = side == FitSide::width;
    const int across = toWidth ? H : W;  // the frame side the foreground may fall short of
    const std::int64_t product = toWidth ? std::int64_t{W} * ph : std::int64_t{H} * pw;
    const double computed = std::trunc(static_cast<double>(product) / (toWidth ? pw : ph));
    if (computed >= across) {
        return std::nullopt;
    }
    const int computedSide = std::max(1, static_cast<int>(computed));
    const int offset = static_cast<int>((across - computedSide) / 2.0);
    if (toWidth) {
        return ForegroundBox{0, offset, W, computedSide};
    }
    return ForegroundBox{offset, 0, computedSide, H};
}

}  // namespace

bool nearFrameAspect(int W, int H, int pw, int ph)
{
    // Both products below 2^62: exact in 64 bits, and so is their difference.
    const std::int64_t picture = std::int64_t{pw} * H;
    const std::int64_t frame = std::int64_t{ph} * W;
    const std::int64_t smaller = std::min(picture, frame);
    return std::max(picture, frame) - smaller <= smaller / kStretchDivisor;
}

ForegroundBox foregroundBox(FitSide side, int W, int H, int pw, int ph)
{
    if (const std::optional<ForegroundBox> box = spanning(side, W, H, pw, ph)) {
        return *box;
    }
    if (!nearFrameAspect(W, H, pw, ph)) {
        const FitSide other = side == FitSide::width ? FitSide::height : FitSide::width;
        if (const std::optional<ForegroundBox> turned = spanning(other, W, H, pw, ph)) {
            return *turned;
        }
    }
    return {0, 0, W, H};
}
