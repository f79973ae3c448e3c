// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/h264/bit_stream.h"

#include <gtest/gtest.h>

#include "video/h264/nal_units.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Exp-Golomb codes (H.264, table 9-2 and 9-3) and fixed fields, written after a leading 1 bit
// and read back.
TEST(BitStream, ExpGolombCodesAsTheStandardTabulatesThem)
{
    const struct {
        std::uint32_t unsignedValue;
        std::int32_t signedValue;
        Bytes written;  // 1, ue(unsignedValue), se(signedValue), u(5) 21, trailing bits
    } cases[] = {
        {0, 0, {0xf5, 0x80}},         // 1 1 1 10101 1
        {1, 1, {0xa5, 0x58}},         // 1 010 010 10101 1
        {2, -1, {0xb7, 0x58}},        // 1 011 011 10101 1
        {7, -4, {0x88, 0x13, 0x58}},  // 1 0001000 0001001 10101 1
        {4294967294u, -3, {}},        // the longest code: 31 zeros, checked by reading back
    };
    for (const auto& c : cases) {
        BitWriter writer;
        writer.flag(true);
        writer.unsignedCode(c.unsignedValue);
        writer.signedCode(c.signedValue);
        writer.bits(21, 5);
        const Bytes rbsp = writer.finish();
        if (!c.written.empty()) {
            EXPECT_EQ(rbsp, c.written) << c.unsignedValue;
        }
        BitReader reader(rbsp);
        EXPECT_TRUE(reader.flag());
        EXPECT_EQ(reader.unsignedCode(), c.unsignedValue);
        EXPECT_EQ(reader.signedCode(), c.signedValue);
        EXPECT_EQ(reader.bits(5), 21u);
        EXPECT_EQ(reader.bits(1), 1u);
    }
    const Bytes zeros = {0x00};
    BitReader shortOne(zeros);
    EXPECT_THROW(shortOne.unsignedCode(), std::out_of_range);
}

// No three bytes of a NAL unit's payload may look like a start code (00 00 0x, x <= 3): a 03
// goes in after each two zeros that would, and comes out again.
TEST(NalUnits, EmulationPreventionBytesBothWays)
{
    const struct {
        Bytes rbsp;
        Bytes payload;
    } cases[] = {
        {{0x00, 0x00, 0x01}, {0x00, 0x00, 0x03, 0x01}},
        {{0x00, 0x00, 0x00, 0x00, 0x02}, {0x00, 0x00, 0x03, 0x00, 0x00, 0x03, 0x02}},
        {{0x00, 0x00, 0x03, 0x00, 0x00}, {0x00, 0x00, 0x03, 0x03, 0x00, 0x00}},
        {{0x00, 0x00, 0x04, 0x00, 0x01}, {0x00, 0x00, 0x04, 0x00, 0x01}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withEmulationPrevention(c.rbsp), c.payload);
        EXPECT_EQ(withoutEmulationPrevention(c.payload), c.rbsp);
    }
}

TEST(NalUnits, SplitsAnAnnexBStreamAtItsStartCodes)
{
    const Bytes stream = {0, 0, 0, 1, 0x67, 0x64, 0x00, 0, 0, 1, 0x68, 0xee, 0, 0, 0, 1, 0x06, 0};
    EXPECT_EQ(annexBUnits(stream), (std::vector<NalUnit>{{0x67, 0x64}, {0x68, 0xee}, {0x06}}));
    Bytes again;
    for (const NalUnit& unit : annexBUnits(stream)) {
        appendAnnexB(again, unit);
    }
    EXPECT_EQ(annexBUnits(again), annexBUnits(stream));
}

}  // namespace
