// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/recording_status.h"

#include <optional>

#include <gtest/gtest.h>

// Records what a job reports and supplies the sequences to compare it with. The setters append to
// public lists, with the alert, bar and bar text sharing writes so that their relative order is
// kept. Because encoding progress varies from run to run, splitEncodingProgress separates it from
// the fixed rows, checking it on the way. One public function returns the progress values and the
// other returns the remaining rows.
void RecordingStatus::setAlertx(const std::string& text)
{
    writes.push_back("alertx=" + text);
}

void RecordingStatus::setProg1(int percent)
{
    writes.push_back("prog1=" + std::to_string(percent));
}

void RecordingStatus::setLprog1(const std::string& text)
{
    writes.push_back("lprog1=" + text);
}

void RecordingStatus::setReason(const std::string& text)
{
    reasons.push_back(text);
}

void RecordingStatus::setNote(const std::string& text)
{
    notes.push_back(text);
}

void RecordingStatus::setTimeLeft(long long seconds)
{
    timesLeft.push_back(seconds);
}

void RecordingStatus::setVideoWhole()
{
    // Stores a position, not an event: 17 means that 17 status values had been written before the
    // call.
    videoWhole.push_back(writes.size());
}

void RecordingStatus::setKeptVideo(const std::string& path)
{
    keptVideos.push_back(path);
}

std::vector<std::string> fullStatusSequence(bool withMusic, const std::string& musicOutcome)
{
    std::vector<std::string> rows = {
        "alertx=清理文件残留~",       "alertx=清理完成~", "prog1=10", "lprog1=当前进度10%",
        "alertx=设置文件夹 ~",        "alertx=设置完成~", "prog1=30", "lprog1=当前进度30%",
        "alertx=图片处理~",           "alertx=处理完成~", "prog1=50", "lprog1=当前进度50%",
        "alertx=源文件生成~",         "alertx=生成完成~", "prog1=70", "lprog1=当前进度70%",
        "alertx=生成视频，耐心等待~",
    };
    if (withMusic) {
        rows.push_back("alertx=开始添加音乐~");
        rows.push_back("alertx=" + musicOutcome);
    }
    // Any outcome but the successful one counts as a failed merge, and its text then appears
    // twice: once as the music's result and again in place of the final completion.
    const bool merged = !withMusic || musicOutcome == "添加完成~";
    rows.push_back(merged ? "alertx=生成完成~" : "alertx=" + musicOutcome);
    rows.push_back("prog1=100");
    rows.push_back("lprog1=当前进度100%");
    return rows;
}

std::vector<std::string> firstRows(std::size_t count)
{
    auto rows = fullStatusSequence(false);
    // The sequence without music has 20 rows; a larger count would pad the result with empty
    // strings.
    rows.resize(count);
    return rows;
}

namespace {

// Must match the row in fullStatusSequence exactly, since whole writes are compared.
const std::string kEncoding = "alertx=生成视频，耐心等待~";

// The bar's value of a "prog1=" write; none for any other write.
std::optional<int> barValue(const std::string& write)
{
    if (write.rfind("prog1=", 0) != 0) {
        return std::nullopt;
    }
    return std::stoi(write.substr(6));
}

bool betweenSeventyAndHundred(const std::string& write)
{
    const auto value = barValue(write);
    // Both ends are excluded because 70 and 100 belong to the fixed sequence.
    return value && *value > 70 && *value < 100;
}

// Splits writes into the encoding's progress and the rest.
std::vector<int> splitEncodingProgress(const std::vector<std::string>& writes,
                                       std::vector<std::string>* rest)
{
    std::vector<int> values;
    bool afterEncodingStarts = false;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const std::string& write = writes[i];
        if (afterEncodingStarts && betweenSeventyAndHundred(write)) {
            const int value = *barValue(write);
            // These expectations don't stop the loop, so one pass can report several faults in the
            // order of writes.
            EXPECT_TRUE(values.empty() || value > values.back())
                << "the progress goes back to " << value << " at write " << i;
            EXPECT_TRUE(i + 1 < writes.size() && writes[i + 1] == "lprog1=" + progressText(value))
                << "no progress text after the bar's " << value << " at write " << i;
            values.push_back(value);
            // Steps over the text paired with this value, so neither reaches rest. The continue
            // leaves afterEncodingStarts set, and the next pair is accepted too.
            ++i;
            continue;
        }
        EXPECT_FALSE(betweenSeventyAndHundred(write)) << write << " out of place at write " << i;
        // Any other write closes the stretch of progress, so a later value such as 85 is reported
        // as out of place and kept in rest.
        afterEncodingStarts = write == kEncoding;
        if (rest) {
            rest->push_back(write);
        }
    }
    return values;
}

}  // namespace

std::vector<int> encodingProgress(const std::vector<std::string>& writes)
{
    return splitEncodingProgress(writes, nullptr);
}

std::vector<std::string> withoutEncodingProgress(const std::vector<std::string>& writes)
{
    std::vector<std::string> rest;
    splitEncodingProgress(writes, &rest);
    return rest;
}
