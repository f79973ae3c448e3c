// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/main_window.h"

#include <optional>
#include <system_error>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

#include "app/duration_text.h"
#include "app/start_options.h"
#include "app/window_status.h"
#include "base/path_text.h"
#include "base/work_folders.h"
#include "soundtrack/music_check.h"

namespace fs = std::filesystem;

namespace {

// A list box shows its path as its one entry, whole and in the system's own form (on Windows
// with backslashes, where the choosers give '/'), or no entry when there is none.
void showPath(QListWidget* list, const QString& path)
{
    list->clear();
    if (!path.isEmpty()) {
        list->addItem(QDir::toNativeSeparators(path));
    }
}

// A path as a text to show or to open: the file system's own decoding, in the system's own
// form (on Windows with backslashes, and without the doubled separators the job's paths carry
// there).
QString shownPath(const std::string& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(qtPathOf(path)));
}

// The path as people write it: where '/' separates, a path inside the home folder starts with
// "~"; Windows has no such form.
QString shortPath(const std::string& path)
{
    const QString shown = shownPath(path);
    const QString home = QDir::cleanPath(QDir::homePath());
    if (QDir::separator() == u'/' && home.size() > 1 && shown.startsWith(home + u'/')) {
        return u'~' + shown.mid(home.size());
    }
    return shown;
}

bool isFolder(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(pathOf(path), error);
}

}  // namespace

MainWindow::MainWindow(JobFunction job, QWidget* parent)
    : QWidget(parent),
      widgets_(buildWidgets(this)),
      chooseFolder_([](QWidget* owner) { return QFileDialog::getExistingDirectory(owner); }),
      chooseMusic_([](QWidget* owner) { return QFileDialog::getOpenFileName(owner); }),
      openFolder_([](const QUrl& folder) { QDesktopServices::openUrl(folder); }),
      askToStop_([](QWidget* owner, const QString& text) {
          return QMessageBox::question(owner, QStringLiteral("Vexilo"), text,
                                       QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::No) == QMessageBox::Yes;
      }),
      tell_([](QWidget* owner, const QString& text) {
          QMessageBox::information(owner, QStringLiteral("Vexilo"), text);
      }),
      runner_(std::move(job), statusWidgets())
{
    setWindowTitle(QStringLiteral("Vexilo"));
    connect(widgets_.b1, &QPushButton::clicked, this, &MainWindow::selectpath);
    connect(widgets_.b8, &QPushButton::clicked, this, &MainWindow::mcselectfile);
    connect(widgets_.b2, &QPushButton::clicked, this, &MainWindow::startClick);
    // The length is the last input a job needs: Enter there starts it.
    connect(widgets_.e1, &QLineEdit::returnPressed, this, &MainWindow::startClick);
    connect(&runner_, &JobRunner::ended, this, &MainWindow::jobEnded);
    checkEffects(rememberedEffects());
    for (QCheckBox* box : {widgets_.crossfade, widgets_.zoom, widgets_.fadeOut, widgets_.loopMusic,
                           widgets_.captions, widgets_.dateTaken}) {
        connect(box, &QCheckBox::toggled, this, [this] { rememberEffects(checkedEffects()); });
    }
    connect(widgets_.order, &QComboBox::currentIndexChanged, this,
            [this] { rememberEffects(checkedEffects()); });
    connect(widgets_.title, &QLineEdit::textChanged, this,
            [this] { rememberEffects(checkedEffects()); });
    widgets_.l0->installEventFilter(this);
    std::error_code error;
    setWorkingFolder(fs::current_path(error));
}

void MainWindow::setWorkingFolder(const fs::path& folder)
{
    workingFolder_ = folder;
    // The path as the job forms it (base/work_folders), short, and elided in its middle to the
    // width of the list box below, so that the label never widens the window; the tooltip has
    // it whole.
    const std::string videoFolder = WorkFolders(ospath(textOf(workingFolder_))).videosdir;
    const QString prefix = QCoreApplication::translate("Window", "视频保存在:");
    const QFontMetrics metrics = widgets_.l0->fontMetrics();
    const int room = widgets_.ls1->width() - metrics.horizontalAdvance(prefix);
    widgets_.l0->setText(prefix +
                         metrics.elidedText(shortPath(videoFolder), Qt::ElideMiddle, room));
    widgets_.l0->setToolTip(shownPath(videoFolder) + QStringLiteral("\n") +
                            QCoreApplication::translate("Window", "点击打开文件夹"));
}

void MainWindow::openWorkingFolder()
{
    // The kept videos' folder once a job has made it, before that the working folder it will
    // be in.
    const std::string workingFolder = textOf(workingFolder_);
    const std::string videoFolder = WorkFolders(ospath(workingFolder)).videosdir;
    openFolder_(
        QUrl::fromLocalFile(shownPath(isFolder(videoFolder) ? videoFolder : workingFolder)));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widgets_.l0 && event->type() == QEvent::MouseButtonRelease) {
        const auto* release = static_cast<QMouseEvent*>(event);
        if (release->button() == Qt::LeftButton &&
            widgets_.l0->rect().contains(release->position().toPoint())) {
            openWorkingFolder();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

MainWindow::~MainWindow()
{
    runner_.stop();
}

ChosenEffects MainWindow::checkedEffects() const
{
    return {{.crossfade = widgets_.crossfade->isChecked(), .zoom = widgets_.zoom->isChecked()},
            {.fadeOut = widgets_.fadeOut->isChecked(), .loop = widgets_.loopMusic->isChecked()},
            widgets_.order->currentIndex() == 1 ? PictureOrder::date : PictureOrder::name,
            widgets_.captions->isChecked(),
            widgets_.dateTaken->isChecked(),
            widgets_.title->text().toStdString()};
}

void MainWindow::checkEffects(const ChosenEffects& effects)
{
    widgets_.crossfade->setChecked(effects.frame.crossfade);
    widgets_.zoom->setChecked(effects.frame.zoom);
    widgets_.fadeOut->setChecked(effects.music.fadeOut);
    widgets_.loopMusic->setChecked(effects.music.loop);
    widgets_.order->setCurrentIndex(effects.order == PictureOrder::date ? 1 : 0);
    widgets_.captions->setChecked(effects.captions);
    widgets_.dateTaken->setChecked(effects.date);
    widgets_.title->setText(QString::fromStdString(effects.title));
}

void MainWindow::selectpath()
{
    inpath_list_ = chooseFolder_(this);
    showPath(widgets_.ls1, inpath_list_);
}

void MainWindow::mcselectfile()
{
    musicpath_ = chooseMusic_(this);
    showPath(widgets_.ls2, musicpath_);
}

StatusWidgets MainWindow::statusWidgets() const
{
    return {.p1 = widgets_.p1,
            .lp1 = widgets_.lp1,
            .ltime = widgets_.ltime,
            .lalert = widgets_.lalert,
            .l0 = widgets_.l0,
            .lreason = widgets_.lreason,
            .lnote = widgets_.lnote};
}

void MainWindow::startClick()
{
    if (runner_.busy()) {
        return;
    }
    // The click is answered by what it starts or by why it starts nothing: what the job or the
    // click before told is stale.
    clearOutcome(statusWidgets());
    // The inputs are checked in the order of the steps, and the status asks for the first one
    // missing.
    if (inpath_list_.isEmpty()) {
        widgets_.lalert->setText(QCoreApplication::translate("Window", "请选择图片文件夹~"));
        return;
    }
    const std::optional<int> videotime = readDuration(widgets_.e1->text());
    if (!videotime || *videotime < kShortestVideo) {
        widgets_.lalert->setText(QCoreApplication::translate("Window", "请输入视频时间(秒)~"));
        return;
    }
    // The chooser shows only names the file system's decoding could read, so the bytes of its
    // answer are the path's own.
    const std::string musicpath = textOfQtPath(musicpath_);
    // Music that is no regular file (a FIFO, a device) could hold the job's reading for ever,
    // and a file whose start decodes as no sound would fail only once the video is made: the
    // click starts nothing and says why, as the command line does.
    std::string fault;
    if (!musicpath.empty()) {
        std::error_code ignored;
        fault = musicKindFault(fs::status(pathOf(musicpath), ignored));
        if (fault.empty()) {
            fault = musicSoundFault(musicpath);
        }
    }
    if (!fault.empty()) {
        widgets_.lalert->setText(QCoreApplication::translate("Window", "请选择音乐文件~"));
        showReason(statusWidgets(),
                   musicpath_ + QStringLiteral(": ") + QString::fromStdString(fault));
        return;
    }
    const ChosenEffects effects = checkedEffects();
    starting(JobRequest{*videotime, textOfQtPath(inpath_list_), musicpath,
                        widgets_.colorx->checkedId(), effects.frame, effects.music, effects.order,
                        effects.captions, effects.date, effects.title});
}

void MainWindow::starting(const JobRequest& request)
{
    if (runner_.busy()) {
        return;
    }
    widgets_.b2->setEnabled(false);
    clearOutcome(statusWidgets());  // the job before's
    runner_.start(request);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!fittedSize_.isValid()) {
        fittedSize_ = size();
    }
}

bool MainWindow::event(QEvent* event)
{
    // The layout has already let the window grow to a longer status text by the time the
    // request arrives here; a shorter text lets it shrink back, unless the user sized it.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest && isVisible() && fittedSize_.isValid() &&
        size() == fittedSize_.expandedTo(minimumSize())) {
        adjustSize();
        fittedSize_ = size();
    }
    return handled;
}

void MainWindow::jobEnded()
{
    widgets_.b2->setEnabled(true);
    showTimeLeft(statusWidgets(), -1);
    if (closeWhenEnded_) {
        closeWhenEnded_ = false;
        closeOnceKept();
    }
}

void MainWindow::closeOnceKept()
{
    if (!runner_.keptVideo().isEmpty()) {
        tell_(this,
              QCoreApplication::translate("Window", "视频已保存为:\n%1").arg(runner_.keptVideo()));
    } else if (!widgets_.lreason->text().isEmpty()) {
        tell_(this, widgets_.lreason->text());  // why it could not be kept
    }
    stopAndClose();
}

void MainWindow::stopAndClose()
{
    leaving_ = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    const auto jobHoldsTheWindow = [this] { return runner_.busy() && !leaving_; };
    const auto stopKeepsTheVideo = [this] { return closeWhenEnded_ || runner_.videoWhole(); };
    if (jobHoldsTheWindow() && !stopKeepsTheVideo() &&
        !askToStop_(this,
                    QCoreApplication::translate("Window", "正在生成视频，要停止并关闭吗？"))) {
        event->ignore();
        return;
    }
    // Asked again: the job may have ended, its video become whole, or a stop signal come while
    // the question was open. A stop that keeps the video ends the job's last waits; the window
    // goes once the job has ended (jobEnded).
    if (jobHoldsTheWindow() && stopKeepsTheVideo()) {
        event->ignore();
        closeWhenEnded_ = true;
        runner_.requestStop();
        return;
    }
    // A hidden window applies no status write, so a running job would only wait. The job
    // thread is joined when the window is destroyed, once the event loop has ended.
    runner_.requestStop();
    QWidget::closeEvent(event);
}
