// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/console_job.h"

#include <filesystem>
#include <ostream>
#include <thread>

#include <QCoreApplication>

#include "app/status_text.h"
#include "app/stop_signals.h"
#include "base/path_text.h"
#include "base/status_channel.h"
#include "base/work_folders.h"
#include "job/job_driver.h"

namespace fs = std::filesystem;

namespace {

// Prints the status texts as lines, in the user's language. The bar's value is left out: the
// progress text that follows it says the same. The reason is only noted and the note left
// out, since the driver prints both already.
class ConsoleStatus : public StatusChannel {
public:
    explicit ConsoleStatus(std::ostream& out) : out_(out) {}

    void setAlertx(const std::string& text) override { print(text); }
    void setProg1(int) override {}
    void setLprog1(const std::string& text) override { print(text); }
    void setReason(const std::string&) override { reasonGiven_ = true; }
    void setNote(const std::string&) override {}  // the driver prints it already
    void setTimeLeft(long long) override {}
    void setVideoWhole() override {}
    void setKeptVideo(const std::string&) override {}  // runJob hands it over

    bool reasonGiven() const { return reasonGiven_; }

private:
    void print(const std::string& text) { out_ << shownStatus(text).toStdString() << std::endl; }

    std::ostream& out_;
    bool reasonGiven_ = false;
};

bool templatePresent(const WorkFolders& folders)
{
    std::error_code error;
    return fs::exists(fs::status(pathOf(folders.backpic), error));
}

}  // namespace

int runConsoleJob(const JobRequest& request, const JobEnvironment& env)
{
    const WorkFolders folders(ospath(env.currentDir));
    if (!templatePresent(folders)) {
        *env.err << "vexilo: " << env.currentDir
                 << " is no prepared working folder: it holds no backpic.png. Run vexilo with "
                    "--user-folder or --working-folder FOLDER to work in a prepared folder, or "
                    "put a template picture here as backpic.png."
                 << std::endl;
        return 1;
    }
    ConsoleStatus status(*env.out);
    std::string keptVideo;
    if (!runJob(request, status, env, &keptVideo)) {
        // A job stopped once its video was whole kept it: its path is still the last line.
        if (!keptVideo.empty()) {
            *env.out << keptVideo << std::endl;
        }
        return 1;
    }
    // A job that ran to its end and still gave a reason could not add its music.
    const bool withoutMusic = status.reasonGiven();
    if (withoutMusic) {
        *env.err << QCoreApplication::translate("CommandLine",
                                                "vexilo: the video was made without its music:")
                        .toStdString()
                 << ' ' << keptVideo << std::endl;
    }
    *env.out << keptVideo << std::endl;
    return withoutMusic ? 1 : 0;
}

int runConsoleJobUntilSignalled(const JobRequest& request, StopSignals& stopSignals)
{
    std::stop_source stop;
    std::thread watcher([&] {
        if (stopSignals.wait() != 0) {
            stop.request_stop();
        }
    });
    const int exitCode = runConsoleJob(request, productEnvironment(stop.get_token()));
    stopSignals.wake();
    watcher.join();
    // A signal that came after the job's last step has stopped nothing: the video is made.
    if (stop.stop_requested() && exitCode != 0) {
        const int signal = StopSignals::received();
        std::cerr << QCoreApplication::translate("CommandLine", "vexilo: the job was stopped by %1")
                         .arg(QString::fromLatin1(signalName(signal)))
                         .toStdString()
                  << std::endl;
        return stopExitCode(signal);
    }
    return exitCode;
}
