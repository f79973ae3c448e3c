// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/h264/skipped_frames.h"

#include "video/h264/bit_stream.h"

namespace {

// Writes by hand the two NAL units needed to repeat a frame: a picture parameter set and a P slice
// that skips every macroblock. The slice header's layout depends on both parameter sets, so the
// flags in the one function and the fields in the other must change together. cannotSkipFrames has
// to be asked first, since skippedFrame writes no field for the cases it refuses.
constexpr std::uint8_t kPictureParameterSetHeader = 0x68;  // nal_ref_idc 3, type 8
constexpr std::uint8_t kReferenceSliceHeader = 0x41;       // nal_ref_idc 2, type 1 (non-IDR)
constexpr std::uint32_t kPSliceAllOfPicture = 5;           // slice_type: P, every slice P
constexpr std::uint32_t kDeblockingOff = 1;                // disable_deblocking_filter_idc

// Finishes writer, which gives up its bytes, so a writer serves for one unit. The header byte
// stays outside the emulation prevention.
NalUnit nalUnit(std::uint8_t header, BitWriter& writer)
{
    NalUnit unit{header};
    const std::vector<std::uint8_t> payload = withEmulationPrevention(writer.finish());
    unit.insert(unit.end(), payload.begin(), payload.end());
    return unit;
}

// Keeps the low log2Modulus bits, as the counters wrap: 17 with 4 bits gives 1.
std::uint32_t modulo(long long value, int log2Modulus)
{
    return static_cast<std::uint32_t>(value & ((1LL << log2Modulus) - 1));
}

}  // namespace

std::string cannotSkipFrames(const SequenceParameters& sps)
{
    // With frames only, the slice header has no field_pic_flag, and skippedFrame writes none.
    if (!sps.frameMacroblocksOnly) {
        return "the video may hold fields";
    }
    if (sps.separateColourPlanes) {
        return "the video codes its colour planes apart";
    }
    if (sps.maxReferenceFrames == 0) {
        return "the video keeps no reference frame";
    }
    // Type 1 may need order deltas in the slice header; skippedFrame writes order bits for type 0
    // alone.
    if (sps.picOrderCountType == 1) {
        return "the video counts its picture order by cycles";
    }
    return {};
}

NalUnit skippedFramesPictureParameters(const SequenceParameters& sps)
{
    BitWriter pps;
    pps.unsignedCode(kSkippedFramesPps);
    pps.unsignedCode(sps.id);
    pps.flag(false);      // entropy_coding_mode_flag: CAVLC
    pps.flag(false);      // bottom_field_pic_order_in_frame_present_flag
    pps.unsignedCode(0);  // num_slice_groups_minus1
    pps.unsignedCode(0);  // num_ref_idx_l0_default_active_minus1: one reference
    pps.unsignedCode(0);  // num_ref_idx_l1_default_active_minus1
    pps.flag(false);      // weighted_pred_flag
    pps.bits(0, 2);       // weighted_bipred_idc
    pps.signedCode(0);    // pic_init_qp_minus26
    pps.signedCode(0);    // pic_init_qs_minus26
    pps.signedCode(0);    // chroma_qp_index_offset
    // Makes each slice header carry disable_deblocking_filter_idc, which skippedFrame relies on to
    // turn the filter off.
    pps.flag(true);       // deblocking_filter_control_present_flag
    pps.flag(false);      // constrained_intra_pred_flag
    pps.flag(false);      // redundant_pic_cnt_present_flag
    return nalUnit(kPictureParameterSetHeader, pps);
}

NalUnit skippedFrame(const SequenceParameters& sps, long long framesAfterKey)
{
    BitWriter slice;
    slice.unsignedCode(0);  // first_mb_in_slice
    slice.unsignedCode(kPSliceAllOfPicture);
    slice.unsignedCode(kSkippedFramesPps);
    slice.bits(modulo(framesAfterKey, sps.log2MaxFrameNum), sps.log2MaxFrameNum);
    if (sps.picOrderCountType == 0) {
        // The order count goes up by two a frame, one for each field: frame 9 with 4 bits gives 18
        // modulo 16 = 2.
        slice.bits(modulo(2 * framesAfterKey, sps.log2MaxPicOrderCountLsb),
                   sps.log2MaxPicOrderCountLsb);
    }
    slice.flag(false);    // num_ref_idx_active_override_flag
    slice.flag(false);    // ref_pic_list_modification_flag_l0
    slice.flag(false);    // adaptive_ref_pic_marking_mode_flag: a sliding window
    slice.signedCode(0);  // slice_qp_delta
    slice.unsignedCode(kDeblockingOff);
    // The run covers the whole frame, so no macroblock data follows it.
    slice.unsignedCode(sps.frameMacroblocks);  // mb_skip_run: the whole frame
    return nalUnit(kReferenceSliceHeader, slice);
}
