// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string>

#include "base/frame_size.h"
#include "pictures/picture_header.h"

// The memory the fitting of a job's pictures may take at once, pictures fitted side by side
// together, and so the most one picture may take: 1 GiB.
inline constexpr std::size_t kFittingMemoryBudget = std::size_t{1} << 30;

// The codecs' own working memory (libjpeg's and libpng's buffers, zlib's state, the fitted
// picture's PNG as it grows) beyond the pictures, included in every estimate: measured at
// about 2 MB on phone photographs.
inline constexpr std::size_t kCodecWorkingBytes = std::size_t{4} << 20;

// The peak memory, in bytes, of fitting one picture to a frame (fitting.h) when it is decoded
// at 1/reduction of its size (1, or 2, 4 or 8 for a JPEG, as OpenCV's reduced reads give
// it), estimated from its header and its file's size: the file read whole and the decoded
// picture (with a JPEG's whole-picture coefficients), then whichever is largest of the
// conversion to 8-bit samples, the turns of the orientation tag (for a TIFF, OpenCV's own quarter
// turn of the decoded samples beside the file), the copy into three colour channels, and the
// 8-bit colour picture beside the frame-sized backdrop, blur and canvas;
// with kCodecWorkingBytes. A HEIF picture's decoding counts what libheif's decoding leaves
// resident instead (pictures/heif_picture.h): 7.5 bytes a pixel for 8-bit colour, 21 for more
// bits, 9.5 and 25 with alpha.
// Meaningless for a header without a size.
std::size_t fittingPeakBytes(const PictureHeader& header, std::size_t fileBytes, int reduction,
                             FrameSize frame);

// How a picture is decoded to be fitted within a budget of bytes.
struct DecodingPlan {
    // Whether it can be: false when even the largest reduction it allows passes the budget.
    bool fits = true;
    // 1: at full size; 2, 4 or 8: a JPEG decoded at that fraction of its size.
    int reduction = 1;
    // The estimated peak (fittingPeakBytes) at that reduction; the whole budget for a picture
    // whose header tells no size, which can only be estimated once it is decoded.
    std::size_t peakBytes = 0;
    bool operator==(const DecodingPlan&) const = default;
};

// The decoding at full size when its estimated peak keeps within the budget; for a JPEG that
// passes it, the smallest reduction that keeps within it, so that the picture keeps all the
// detail the budget allows (a JPEG that large is still larger than the frame at that
// reduction unless the frame is huge too); otherwise a refusal.
DecodingPlan planDecoding(const PictureHeader& header, std::size_t fileBytes, FrameSize frame,
                          std::size_t budget);

// Why a picture is refused (plan.fits false): its size, what fitting it would take and that
// it is too large to fit in memory.
std::string tooLargeReason(const PictureHeader& header, const DecodingPlan& plan,
                           std::size_t budget);
