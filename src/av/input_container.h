// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

// A media file opened for reading through libavformat, closed on destruction. Opening reads
// only the container's header (for MP4, its index), no frame.
class InputContainer {
public:
    // Empty when libavformat cannot open path as a media file; then *error, when given, is its
    // error code. interrupt, when it has a callback, is asked before each read of the file,
    // this one's and later ones, and ends them with an error once it answers non-zero.
    static std::unique_ptr<InputContainer> open(const std::string& path,
                                                const AVIOInterruptCB& interrupt = {},
                                                int* error = nullptr);
    ~InputContainer();
    InputContainer(const InputContainer&) = delete;
    InputContainer& operator=(const InputContainer&) = delete;

    AVFormatContext& context() { return *context_; }

    // The index of the main video stream; negative when there is none.
    int videoStream() const;

    // Reads the next packet of any stream into packet; false at the end of the file or where
    // the file stops being readable.
    bool read(AVPacket& packet);

private:
    explicit InputContainer(AVFormatContext* context) : context_(context) {}
    AVFormatContext* context_;
};
