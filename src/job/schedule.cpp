/*
 * Keeps one random generator for the whole process, handed out by reference so that successive
 * draws continue a single sequence.
 */
#include "job/schedule.h"

#include <stdexcept>

std::vector<std::string> listFittedPictures(const std::string&)
{
    throw std::runtime_error("not built yet");
}
std::mt19937_64& scheduleGenerator()
{
    // Made on the first call with the standard's default seed, so its sequence starts the same in
    // each run.
    static std::mt19937_64 g;
    return g;
}
std::vector<int> secondsPerPicture(std::size_t, int, std::mt19937_64&)
{
    throw std::runtime_error("not built yet");
}
FrameList makeFrameList(const std::vector<std::string>&, const std::vector<int>&, int)
{
    return {};
}
long long frameCount(const FrameList&)
{
    return 0;
}
void ensureSpaceForFrameFiles(const FrameList&, const std::string&) {}
void writeFrameFiles(const FrameList&, const std::string&, const std::stop_token&) {}
