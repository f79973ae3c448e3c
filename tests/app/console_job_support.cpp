#include "console_job_support.h"

std::string printedStatus(const std::vector<std::string>& writes)
{
    std::string printed;
    for (const std::string& write : writes) {
        for (const std::string prefix : {"alertx=", "lprog1="}) {
            if (write.starts_with(prefix)) {
                printed += write.substr(prefix.size()) + "\n";
            }
        }
    }
    return printed;
}

SmallJobFolder::SmallJobFolder()
{
    writeSolidPicture(work / "backpic.png", 36, 64, cv::Scalar(9, 9, 9));
    std::filesystem::create_directory(pics);
    writeSolidPicture(pics / "wide.jpg", 80, 45, cv::Scalar(0, 0, 255));
    writeSolidPicture(pics / "tall.png", 30, 90, cv::Scalar(0, 255, 0));
}
