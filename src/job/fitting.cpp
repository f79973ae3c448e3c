/*
 * Satisfies the folder-fitting declaration with a body that ignores its arguments and always
 * throws.
 */
#include "job/fitting.h"

#include <stdexcept>

std::optional<FrameSize> fitPictureFolder(const std::string&, int, int, int, const std::string&,
                                          const std::stop_token&)
{
    throw std::runtime_error("picture fitting is not built yet");
}
