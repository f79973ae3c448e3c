// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <functional>

#include <QSize>
#include <QString>
#include <QUrl>
#include <QWidget>

#include "app/job_runner.h"
#include "app/remembered_effects.h"
#include "app/window_widgets.h"
#include "job/job_request.h"

// The program's one window: collects the inputs of a job, starts the job on a thread of its
// own at the start click and shows its status. The effects' check boxes start as the user
// last left them (app/remembered_effects), and each change is remembered at once. Its top label
// shows where the videos are kept in the working folder (at first the current directory) and
// opens that folder when clicked; why a job or a start click stopped takes its place, and what
// a job went on without shows under it. Runs on the window thread only.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // Asks the user for a path, modal over parent; an empty result means cancelled.
    using Chooser = std::function<QString(QWidget* parent)>;

    explicit MainWindow(JobFunction job = runProductJob, QWidget* parent = nullptr);
    ~MainWindow() override;  // stops and joins a running job

    // Replace the system's folder and file choosers (tests).
    void setFolderChooser(Chooser chooser) { chooseFolder_ = std::move(chooser); }
    void setMusicChooser(Chooser chooser) { chooseMusic_ = std::move(chooser); }

    // Opens a folder in the file manager; QDesktopServices::openUrl unless replaced (tests).
    using FolderOpener = std::function<void(const QUrl& folder)>;
    void setFolderOpener(FolderOpener opener) { openFolder_ = std::move(opener); }

    // Asks the user a yes-or-no question, modal over parent; true for yes. A message box
    // unless replaced (tests).
    using Question = std::function<bool(QWidget* parent, const QString& text)>;
    void setStopQuestion(Question ask) { askToStop_ = std::move(ask); }

    // Tells the user something, modal over parent, until they close it. A message box unless
    // replaced (tests).
    using Notice = std::function<void(QWidget* parent, const QString& text)>;
    void setNotice(Notice tell) { tell_ = std::move(tell); }

    // Closes the window without a question, asking a running job to stop: what a stop signal
    // asks for.
    void stopAndClose();

    // The working folder the top label shows. Taken from the current directory at first.
    void setWorkingFolder(const std::filesystem::path& folder);

    // The command of a click on the top label: opens the working folder's videos folder,
    // where every video made is kept, or the working folder while there is no videos folder.
    void openWorkingFolder();

    bool busy() const { return runner_.busy(); }

    // Where the last job that ended kept its video (JobRunner::keptVideo); empty when none.
    const QString& keptVideo() const { return runner_.keptVideo(); }

    // The commands of b1, b8 and b2.
    void selectpath();
    void mcselectfile();
    void startClick();

    // Starts a job with its own copy of request; returns at once. Ignored while busy.
    void starting(const JobRequest& request);

protected:
    // Closing the window while a job runs asks first whether to stop it, until its video is
    // whole. From then on the window stays until the job has kept its video (a stop cuts the
    // job's remaining waits short), says where and closes.
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    StatusWidgets statusWidgets() const;
    void jobEnded();
    void closeOnceKept();
    ChosenEffects checkedEffects() const;
    void checkEffects(const ChosenEffects& effects);

    WindowWidgets widgets_;
    QString inpath_list_;  // the chosen picture folder, or empty
    QString musicpath_;    // the chosen music file, or empty
    Chooser chooseFolder_;
    Chooser chooseMusic_;
    FolderOpener openFolder_;
    Question askToStop_;
    Notice tell_;
    bool closeWhenEnded_ = false;  // the user closed the window once the video was whole
    bool leaving_ = false;         // the next close goes without a question
    std::filesystem::path workingFolder_;
    JobRunner runner_;  // after the widgets it shows the status on
    // The size the window last took by itself; a window of another size was sized by the user.
    QSize fittedSize_;
};
