// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Reads an H.264 RBSP (emulation prevention bytes removed) bit by bit, most significant first:
// fixed-width fields and Exp-Golomb codes (ITU-T H.264, 7.2 and 9.1). Reading past the end
// throws std::out_of_range.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> rbsp) : rbsp_(rbsp) {}

    std::uint32_t bits(int count);  // u(n), count from 0 to 32
    bool flag() { return bits(1) != 0; }
    std::uint32_t unsignedCode();  // ue(v)
    std::int32_t signedCode();     // se(v)

private:
    std::span<const std::uint8_t> rbsp_;
    std::size_t position_ = 0;  // in bits
};

// Writes an H.264 RBSP bit by bit, the inverse of BitReader.
class BitWriter {
public:
    void bits(std::uint32_t value, int count);  // u(n), count from 0 to 32
    void flag(bool value) { bits(value ? 1 : 0, 1); }
    void unsignedCode(std::uint32_t value);  // ue(v)
    void signedCode(std::int32_t value);     // se(v)

    // rbsp_trailing_bits: a one, then zeros to the byte's end; returns the RBSP.
    std::vector<std::uint8_t> finish();

private:
    std::vector<std::uint8_t> bytes_;
    int used_ = 8;  // bits used of the last byte
};
