#include "base/child_process.h"

#include <QProcess>
#include <QStringList>

#include "base/cancellation.h"

namespace {

constexpr std::chrono::milliseconds kStopCheckInterval{100};

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
    : process_(std::make_unique<QProcess>())
{
    QStringList args;
    for (const auto& argument : arguments) {
        args << QString::fromStdString(argument);
    }
    process_->setProgram(QString::fromStdString(program));
    process_->setArguments(args);
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setStandardErrorFile(QProcess::nullDevice());
    process_->start(QIODevice::NotOpen);
    process_->waitForStarted(-1);
}

ChildProcess::~ChildProcess()
{
    end();
}

bool ChildProcess::started() const
{
    return process_->error() != QProcess::FailedToStart;
}

bool ChildProcess::running() const
{
    return process_->state() != QProcess::NotRunning;
}

bool ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    if (!running()) {
        return true;
    }
    return process_->waitForFinished(static_cast<int>(timeout.count())) || !running();
}

void ChildProcess::waitUntilExit(const std::stop_token& stop)
{
    while (!waitForExit(kStopCheckInterval)) {
        if (stop.stop_requested()) {
            end();
            throw JobCancelled();
        }
    }
}

void ChildProcess::end()
{
    if (running()) {
        process_->kill();
        process_->waitForFinished(-1);
    }
}

std::optional<int> ChildProcess::exitCode()
{
    if (!started() || !waitForExit(std::chrono::milliseconds(0)) ||
        process_->exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    return process_->exitCode();
}
