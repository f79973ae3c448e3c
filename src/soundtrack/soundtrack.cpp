#include "soundtrack/soundtrack.h"

#include <stdexcept>

std::string cutLength(int)
{
    throw std::runtime_error("not built yet");
}

SoundtrackOutcome addSoundtrack(int, const std::string&, const std::string&, const std::string&,
                                const std::string&, StatusChannel&, const JobEnvironment&)
{
    throw std::runtime_error("the soundtrack is not built yet");
}
