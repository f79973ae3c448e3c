// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>
#include <new>

extern "C" {
#include <libavcodec/packet.h>
}

// One AVPacket of libavcodec, owned: allocated on construction, freed with what it holds on
// destruction.
class AvPacket {
public:
    AvPacket() : packet_(av_packet_alloc())
    {
        if (!packet_) {
            throw std::bad_alloc();
        }
    }

    AVPacket* get() const { return packet_.get(); }
    AVPacket* operator->() const { return packet_.get(); }

private:
    struct Free {
        void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    };
    std::unique_ptr<AVPacket, Free> packet_;
};
