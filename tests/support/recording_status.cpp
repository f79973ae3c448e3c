#include "support/recording_status.h"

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
    const bool merged = !withMusic || musicOutcome == "添加完成~";
    rows.push_back(merged ? "alertx=生成完成~" : "alertx=" + musicOutcome);
    rows.push_back("prog1=100");
    rows.push_back("lprog1=当前进度100%");
    return rows;
}

std::vector<std::string> firstRows(std::size_t count)
{
    auto rows = fullStatusSequence(false);
    rows.resize(count);
    return rows;
}
