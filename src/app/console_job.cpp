#include "app/console_job.h"

#include <ostream>

#include <QCoreApplication>

#include "app/status_text.h"
#include "base/status_channel.h"
#include "base/work_folders.h"
#include "job/job_driver.h"

namespace {

// Prints the status texts as lines, in the user's language. The bar's value is left out: the
// progress text that follows it says the same. The reason is only noted, since the driver
// prints it already.
class ConsoleStatus : public StatusChannel {
public:
    explicit ConsoleStatus(std::ostream& out) : out_(out) {}

    void setAlertx(const std::string& text) override { print(text); }
    void setProg1(int) override {}
    void setLprog1(const std::string& text) override { print(text); }
    void setReason(const std::string&) override { reasonGiven_ = true; }

    bool reasonGiven() const { return reasonGiven_; }

private:
    void print(const std::string& text) { out_ << shownStatus(text).toStdString() << std::endl; }

    std::ostream& out_;
    bool reasonGiven_ = false;
};

}  // namespace

int runConsoleJob(const JobRequest& request, const JobEnvironment& env)
{
    ConsoleStatus status(*env.out);
    if (!runJob(request, status, env)) {
        return 1;
    }
    // A job that ran to its end and still gave a reason could not add its music.
    if (status.reasonGiven()) {
        *env.err << QCoreApplication::translate("CommandLine",
                                                "vexilo: the video was made without its music:")
                        .toStdString()
                 << ' ' << WorkFolders(ospath(env.currentDir)).videopath << std::endl;
        return 1;
    }
    return 0;
}
