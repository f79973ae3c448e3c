#pragma once

#include <string>
#include <vector>

#include "job/status_channel.h"

// Records every status write as "alertx=...", "prog1=..." or "lprog1=...".
class RecordingStatus : public StatusChannel {
public:
    void setAlertx(const std::string& text) override;
    void setProg1(int percent) override;
    void setLprog1(const std::string& text) override;
    void setReason(const std::string& text) override;

    std::vector<std::string> writes;   // the status values, in order
    std::vector<std::string> reasons;  // kept apart, so the values read as the window shows them
};

// The status writes of a job that runs to its end, rows 1 to 22 (rows 18 and 19 with music).
std::vector<std::string> fullStatusSequence(bool withMusic,
                                            const std::string& musicOutcome = "添加完成~");
