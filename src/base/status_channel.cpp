// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/status_channel.h"

// Formats the progress label, and reports reasons and notes by writing the line to err, flushed,
// before the channel gets it.
std::string progressText(int percent)
{
    return "当前进度" + std::to_string(percent) + "%";
}

void tellReason(StatusChannel& status, std::ostream& err, const std::string& line)
{
    err << line << std::endl;
    status.setReason(line);
}

void tellNote(StatusChannel& status, std::ostream& err, const std::string& line)
{
    err << line << std::endl;
    status.setNote(line);
}
