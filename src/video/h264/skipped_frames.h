// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "video/h264/nal_units.h"
#include "video/h264/sequence_parameters.h"

// H.264 frames that repeat the one before them exactly, written without an encoder: one P slice
// whose every macroblock is skipped (P_Skip, CAVLC), so each is predicted from the frame before
// it with no motion and no residual, and the deblocking filter is off. Its own picture
// parameter set (id kSkippedFramesPps) joins the stream's, since the encoder's may use CABAC or
// weighted prediction, which a slice of skips only needs to be told is not there.

inline constexpr std::uint32_t kSkippedFramesPps = 1;

// Why frames of sps cannot be skipped frames; empty when they can: frames, not fields, of one
// colour plane, with at least one reference frame and picture order counts of type 0 or 2.
std::string cannotSkipFrames(const SequenceParameters& sps);

// The picture parameter set kSkippedFramesPps of sps, as a NAL unit.
NalUnit skippedFramesPictureParameters(const SequenceParameters& sps);

// The skipped frame framesAfterKey frames (from 1) after the last IDR frame, as a NAL unit: a
// reference frame, so that the frames after it may repeat it in turn, with frame_num and
// pic_order_cnt_lsb counting on from the IDR frame as an encoder without B-frames counts them.
NalUnit skippedFrame(const SequenceParameters& sps, long long framesAfterKey);
