// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/h264/bit_stream.h"

#include <stdexcept>

// Reads and writes the fields of an H.264 payload one bit at a time; on both sides the Exp-Golomb
// codes are built on bits(). The reader keeps a single position that every read moves on, so
// fields must be read in stream order. The writer adds a zero byte when the last one is full and
// sets its bits from the top down.
std::uint32_t BitReader::bits(int count)
{
    std::uint32_t value = 0;
    for (int k = 0; k < count; ++k) {
        if (position_ >= rbsp_.size() * 8) {
            throw std::out_of_range("the H.264 data ends inside a field");
        }
        const int bit = (rbsp_[position_ / 8] >> (7 - position_ % 8)) & 1;
        value = (value << 1) | static_cast<std::uint32_t>(bit);
        ++position_;
    }
    return value;
}

std::uint32_t BitReader::unsignedCode()
{
    int leadingZeros = 0;
    while (!flag()) {
        if (++leadingZeros > 31) {
            throw std::out_of_range("an H.264 Exp-Golomb code is longer than 32 bits");
        }
    }
    // The bits 00101 have two leading zeros, then 01 after the one: 4 - 1 + 1 = 4.
    return static_cast<std::uint32_t>((std::uint64_t{1} << leadingZeros) - 1 + bits(leadingZeros));
}

std::int32_t BitReader::signedCode()
{
    const std::uint32_t code = unsignedCode();
    // Codes 1, 2, 3, 4 give 1, -1, 2, -2.
    const auto magnitude = static_cast<std::int32_t>((code + 1) / 2);
    return code % 2 == 1 ? magnitude : -magnitude;
}

void BitWriter::bits(std::uint32_t value, int count)
{
    for (int k = count - 1; k >= 0; --k) {
        if (used_ == 8) {
            bytes_.push_back(0);
            used_ = 0;
        }
        bytes_.back() |= static_cast<std::uint8_t>(((value >> k) & 1) << (7 - used_));
        ++used_;
    }
}

void BitWriter::unsignedCode(std::uint32_t value)
{
    const std::uint64_t codeNum = std::uint64_t{value} + 1;
    int length = 0;
    while ((codeNum >> (length + 1)) != 0) {
        ++length;
    }
    bits(0, length);
    bits(1, 1);
    bits(static_cast<std::uint32_t>(codeNum - (std::uint64_t{1} << length)), length);
}

void BitWriter::signedCode(std::int32_t value)
{
    const auto magnitude = static_cast<std::uint32_t>(value < 0 ? -std::int64_t{value} : value);
    unsignedCode(value > 0 ? 2 * magnitude - 1 : 2 * magnitude);
}

std::vector<std::uint8_t> BitWriter::finish()
{
    bits(1, 1);
    // The last byte's unwritten bits are zero already, so none need writing.
    used_ = 8;
    return std::move(bytes_);
}
