// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/status_channel.h"

// Records every status write as "alertx=...", "prog1=..." or "lprog1=...".
class RecordingStatus : public StatusChannel {
public:
    void setAlertx(const std::string& text) override;
    void setProg1(int percent) override;
    void setLprog1(const std::string& text) override;
    void setReason(const std::string& text) override;
    void setNote(const std::string& text) override;
    void setTimeLeft(long long seconds) override;
    void setVideoWhole() override;
    void setKeptVideo(const std::string& path) override;

    std::vector<std::string> writes;      // the status values, in order
    std::vector<std::string> reasons;     // kept apart, so the values read as the window shows them
    std::vector<std::string> notes;       // likewise
    std::vector<long long> timesLeft;     // likewise
    std::vector<std::size_t> videoWhole;  // the number of status values written when told
    std::vector<std::string> keptVideos;  // likewise
};

// Every status write of a job that runs to its end, from "清理文件残留~" to "当前进度100%";
// with music, "开始添加音乐~" and the music's outcome come after "生成视频，耐心等待~".
std::vector<std::string> fullStatusSequence(bool withMusic,
                                            const std::string& musicOutcome = "添加完成~");

// The first count writes of fullStatusSequence(false): those of a job stopped after them.
std::vector<std::string> firstRows(std::size_t count);

// The progress while the frames are encoded: the bar's values written after
// "生成视频，耐心等待~" and before anything else, each followed by its text. They come as
// often as the encoding's speed allows, none when it is quick. Adds a test failure unless
// each is a pair, the values rise and each lies strictly between 70 and 100.
std::vector<int> encodingProgress(const std::vector<std::string>& writes);

// The writes without the encoding's progress, for comparing with the sequences above. Adds a
// test failure where encodingProgress would, or where a value between 70 and 100 is written
// anywhere else.
std::vector<std::string> withoutEncodingProgress(const std::vector<std::string>& writes);
