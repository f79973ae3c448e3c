// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/h264/sequence_parameters.h"

#include <span>
#include <stdexcept>

#include "video/h264/bit_stream.h"

namespace {

// Parses a sequence parameter set from its first field to the frame size, keeping the few values a
// slice header depends on. The fields have no index and mostly variable lengths, so each one must
// be read in order, even when its value is dropped: a missed or extra read would shift all that
// follow. The profile decides whether the chroma block is there at all.
constexpr int kSequenceParameterSetType = 7;

// The profiles whose sequence parameter sets carry the chroma format, bit depths and scaling
// lists (7.3.2.1.1).
bool hasChromaFormat(std::uint32_t profile)
{
    switch (profile) {
        case 100:
        case 110:
        case 122:
        case 244:
        case 44:
        case 83:
        case 86:
        case 118:
        case 128:
        case 138:
        case 139:
        case 134:
        case 135:
            return true;
        default:
            return false;
    }
}

// Reads a list only to get past it. A delta that brings nextScale to 0 ends the coded part: from
// 8, a delta of -8 gives (8 - 8 + 256) % 256 = 0, and no more codes are read for the remaining
// entries.
void skipScalingList(BitReader& reader, int size)
{
    int lastScale = 8;
    int nextScale = 8;
    for (int k = 0; k < size; ++k) {
        if (nextScale != 0) {
            nextScale = (lastScale + reader.signedCode() + 256) % 256;
        }
        lastScale = nextScale == 0 ? lastScale : nextScale;
    }
}

}  // namespace

SequenceParameters readSequenceParameters(const NalUnit& unit)
{
    if (nalUnitType(unit) != kSequenceParameterSetType) {
        throw std::invalid_argument("the NAL unit is no H.264 sequence parameter set");
    }
    // The reader holds only a span of these bytes, so they need a named variable that outlives it.
    const std::vector<std::uint8_t> rbsp = withoutEmulationPrevention(std::span(unit).subspan(1));
    BitReader reader(rbsp);
    SequenceParameters sps;
    const std::uint32_t profile = reader.bits(8);
    reader.bits(16);  // constraint flags and level
    sps.id = reader.unsignedCode();
    if (hasChromaFormat(profile)) {
        const std::uint32_t chromaFormat = reader.unsignedCode();
        if (chromaFormat == 3) {
            sps.separateColourPlanes = reader.flag();
        }
        reader.unsignedCode();  // bit depths
        reader.unsignedCode();
        reader.flag();  // qpprime_y_zero_transform_bypass_flag
        if (reader.flag()) {
            const int lists = chromaFormat == 3 ? 12 : 8;
            for (int k = 0; k < lists; ++k) {
                if (reader.flag()) {
                    // The first six lists are for 4 x 4 blocks, the rest for 8 x 8.
                    skipScalingList(reader, k < 6 ? 16 : 64);
                }
            }
        }
    }
    sps.log2MaxFrameNum = static_cast<int>(reader.unsignedCode()) + 4;
    sps.picOrderCountType = static_cast<int>(reader.unsignedCode());
    if (sps.picOrderCountType == 0) {
        sps.log2MaxPicOrderCountLsb = static_cast<int>(reader.unsignedCode()) + 4;
    } else if (sps.picOrderCountType == 1) {
        sps.deltaPicOrderAlwaysZero = reader.flag();
        reader.signedCode();  // offset_for_non_ref_pic
        reader.signedCode();  // offset_for_top_to_bottom_field
        const std::uint32_t cycle = reader.unsignedCode();
        for (std::uint32_t k = 0; k < cycle; ++k) {
            // A huge cycle count cannot keep this loop going, as every code takes at least one bit
            // and the reader throws at the end.
            reader.signedCode();
        }
    }
    sps.maxReferenceFrames = reader.unsignedCode();
    reader.flag();  // gaps_in_frame_num_value_allowed_flag
    const std::uint32_t widthInMacroblocks = reader.unsignedCode() + 1;
    const std::uint32_t heightInMapUnits = reader.unsignedCode() + 1;
    sps.frameMacroblocksOnly = reader.flag();
    // Where fields are allowed, a map unit is two macroblocks high: 120 wide and 34 map units give
    // 120 * 34 * 2 = 8160.
    sps.frameMacroblocks =
        widthInMacroblocks * heightInMapUnits * (sps.frameMacroblocksOnly ? 1 : 2);
    return sps;
}
