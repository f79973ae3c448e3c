// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <ostream>
#include <string>

// What the job shows in the window: the progress bar (prog1), the progress text (lprog1)
// and the status message (alertx), and, when the job stopped or its music could not be
// added, the reason. Each write returns once the value is on view.
class StatusChannel {
public:
    virtual ~StatusChannel() = default;
    virtual void setAlertx(const std::string& text) = 0;
    virtual void setProg1(int percent) = 0;
    virtual void setLprog1(const std::string& text) = 0;
    // One plain line naming the file at fault.
    virtual void setReason(const std::string& text) = 0;
    // One plain line naming what the job went on without or could only take in part: files in
    // the picture folder passed over, pictures cut short. Changes no status value.
    virtual void setNote(const std::string& text) = 0;
    // While the frames are encoded, the time the encoding has left, estimated in whole seconds.
    // Changes no status value; the next status text (setAlertx) ends it.
    virtual void setTimeLeft(long long seconds) = 0;
    // The job's video is whole: a stop from now on keeps it (without its music, while that is
    // added) rather than losing it. Changes no status value.
    virtual void setVideoWhole() = 0;
    // The path the job kept its video under in the videos folder: once at a job's end, with
    // or without its music, and at a stop that kept the video. Unlike the writes above it
    // may come after a stop. Changes no status value.
    virtual void setKeptVideo(const std::string& path) = 0;
};

// Tells why a job stopped or lost its music: the line goes to err and becomes the
// channel's reason.
void tellReason(StatusChannel& status, std::ostream& err, const std::string& line);

// Tells what a job went on without: the line goes to err and becomes the channel's note.
void tellNote(StatusChannel& status, std::ostream& err, const std::string& line);

// The text the progress label shows for a bar value, e.g. "当前进度10%".
std::string progressText(int percent);
