#pragma once

#include <string>
#include <vector>

// What the job without the window prints for the given status writes (as RecordingStatus
// records them): each status text and progress text on a line of its own, the bar's values
// left out.
std::string printedStatus(const std::vector<std::string>& writes);
