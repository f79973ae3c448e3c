#pragma once

#include <string>

// What the job shows in the window: the progress bar (prog1), the progress text (lprog1)
// and the status message (alertx). Each write returns once the value is on view.
class StatusChannel {
public:
    virtual ~StatusChannel() = default;
    virtual void setAlertx(const std::string& text) = 0;
    virtual void setProg1(int percent) = 0;
    virtual void setLprog1(const std::string& text) = 0;
};

// The text the progress label shows for a bar value, e.g. "当前进度10%".
std::string progressText(int percent);
