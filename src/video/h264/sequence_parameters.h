// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>

#include "video/h264/nal_units.h"

// What a slice of a frame needs from its sequence parameter set (ITU-T H.264, 7.3.2.1.1).
struct SequenceParameters {
    std::uint32_t id = 0;
    int log2MaxFrameNum = 4;
    int picOrderCountType = 0;
    int log2MaxPicOrderCountLsb = 4;       // with picOrderCountType 0
    bool deltaPicOrderAlwaysZero = false;  // with picOrderCountType 1
    std::uint32_t maxReferenceFrames = 0;
    bool frameMacroblocksOnly = true;
    bool separateColourPlanes = false;
    // PicSizeInMbs of a frame: its width times its height in macroblocks.
    std::uint32_t frameMacroblocks = 0;
};

// Reads the fields above from a sequence parameter set NAL unit (header byte included, emulation
// prevention bytes kept); throws std::invalid_argument when unit is no sequence parameter set,
// std::out_of_range when it ends too soon.
SequenceParameters readSequenceParameters(const NalUnit& unit);
