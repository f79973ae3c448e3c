/*
 * Formats the percentage as given, without clamping it to 0-100.
 */
#include "job/status_channel.h"

std::string progressText(int percent)
{
    return "当前进度" + std::to_string(percent) + "%";
}
