#include "job/encoding.h"

#include <stdexcept>

void encodeVideo(const std::string&, const std::string&, long long, int,
                 const std::optional<FrameSize>&, const PauseFn&, const std::stop_token&)
{
    throw std::runtime_error("video encoding is not built yet");
}
