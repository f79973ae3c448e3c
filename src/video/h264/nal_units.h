// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <span>
#include <vector>

// H.264 NAL units (ITU-T H.264, 7.3.1 and annex B) as bytes, from the header byte on.
using NalUnit = std::vector<std::uint8_t>;

// The NAL units of an annex B byte stream (each after a start code of three or four bytes), in
// order, their emulation prevention bytes kept.
std::vector<NalUnit> annexBUnits(std::span<const std::uint8_t> stream);

// The nal_unit_type of a NAL unit; throws std::invalid_argument for an empty one.
int nalUnitType(const NalUnit& unit);

// Appends unit to stream with a four-byte start code.
void appendAnnexB(std::vector<std::uint8_t>& stream, const NalUnit& unit);

// A NAL unit's payload without its emulation prevention bytes (the RBSP), and back: a payload
// with a 0x03 inserted wherever two zero bytes are followed by a byte of 3 or less.
std::vector<std::uint8_t> withoutEmulationPrevention(std::span<const std::uint8_t> payload);
std::vector<std::uint8_t> withEmulationPrevention(std::span<const std::uint8_t> rbsp);
