// SPDX-License-Identifier: GPL-3.0-or-later

#include "av/input_container.h"

#include "av/av_error.h"

// Opens a media file through libavformat and reads its packets. An object is made only once the
// opening has succeeded, so the other methods can rely on the context. Failures are told by return
// values, so the errors logged meanwhile are dropped.
std::unique_ptr<InputContainer> InputContainer::open(const std::string& path,
                                                     const AVIOInterruptCB& interrupt, int* error)
{
    keepLibraryLogForChecks();
    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        if (error) {
            *error = AVERROR(ENOMEM);
        }
        return nullptr;
    }
    // Set before the opening, which already reads the file.
    context->interrupt_callback = interrupt;
    const int opened = avformat_open_input(&context, path.c_str(), nullptr, nullptr);
    forgetLoggedErrors();
    // avformat_open_input has freed the context on failure.
    if (opened < 0) {
        if (error) {
            *error = opened;
        }
        return nullptr;
    }
    return std::unique_ptr<InputContainer>(new InputContainer(context));
}

InputContainer::~InputContainer()
{
    avformat_close_input(&context_);
}

int InputContainer::videoStream() const
{
    return av_find_best_stream(context_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
}

bool InputContainer::read(AVPacket& packet)
{
    const bool read = av_read_frame(context_, &packet) >= 0;
    forgetLoggedErrors();
    return read;
}
