// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/h264/nal_units.h"

#include <stdexcept>

// Splits a byte stream into NAL units, builds one up again, and converts payloads between their
// stored and their plain form. The split notes where each start code ends, then copies the bytes
// up to the next one. Units keep their emulation prevention bytes, so a payload must go through
// withoutEmulationPrevention before its bits are read.
std::vector<NalUnit> annexBUnits(std::span<const std::uint8_t> stream)
{
    std::vector<NalUnit> units;
    const std::size_t size = stream.size();
    // The index just after each start code.
    std::vector<std::size_t> starts;
    for (std::size_t k = 0; k + 2 < size; ++k) {
        if (stream[k] == 0 && stream[k + 1] == 0 && stream[k + 2] == 1) {
            starts.push_back(k + 3);
            k += 2;
        }
    }
    for (std::size_t n = 0; n < starts.size(); ++n) {
        // In 00 00 01 67 00 00 00 01 68 the starts are 3 and 8, so the first unit's end begins at
        // 5 and the zero before it brings it to 4.
        std::size_t end = n + 1 < starts.size() ? starts[n + 1] - 3 : size;
        // A four-byte start code's leading zero, and any trailing zeros, belong to no unit.
        while (end > starts[n] && stream[end - 1] == 0) {
            --end;
        }
        units.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(starts[n]),
                           stream.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return units;
}

int nalUnitType(const NalUnit& unit)
{
    if (unit.empty()) {
        throw std::invalid_argument("an empty NAL unit has no type");
    }
    return unit[0] & 0x1f;
}

void appendAnnexB(std::vector<std::uint8_t>& stream, const NalUnit& unit)
{
    stream.insert(stream.end(), {0, 0, 0, 1});
    stream.insert(stream.end(), unit.begin(), unit.end());
}

std::vector<std::uint8_t> withoutEmulationPrevention(std::span<const std::uint8_t> payload)
{
    std::vector<std::uint8_t> rbsp;
    rbsp.reserve(payload.size());
    int zeros = 0;
    for (const std::uint8_t byte : payload) {
        if (zeros >= 2 && byte == 3) {
            zeros = 0;
            continue;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        rbsp.push_back(byte);
    }
    return rbsp;
}

std::vector<std::uint8_t> withEmulationPrevention(std::span<const std::uint8_t> rbsp)
{
    std::vector<std::uint8_t> payload;
    payload.reserve(rbsp.size() + rbsp.size() / 64 + 1);
    int zeros = 0;
    for (const std::uint8_t byte : rbsp) {
        if (zeros >= 2 && byte <= 3) {
            payload.push_back(3);
            // The inserted 3 breaks the run, so counting starts afresh: 00 00 00 00 becomes 00 00
            // 03 00 00.
            zeros = 0;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        payload.push_back(byte);
    }
    return payload;
}
