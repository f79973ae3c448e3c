#include "app/main_window.h"

#include <optional>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/duration_text.h"

namespace {

// A list box shows its path as its one entry, whole, or no entry when there is none.
void showPath(QListWidget* list, const QString& path)
{
    list->clear();
    if (!path.isEmpty()) {
        list->addItem(path);
    }
}

}  // namespace

MainWindow::MainWindow(JobFunction job, QWidget* parent)
    : QWidget(parent),
      widgets_(buildWidgets(this)),
      chooseFolder_([](QWidget* owner) { return QFileDialog::getExistingDirectory(owner); }),
      chooseMusic_([](QWidget* owner) { return QFileDialog::getOpenFileName(owner); }),
      runner_(std::move(job), {widgets_.p1, widgets_.lp1, widgets_.lalert})
{
    setWindowTitle(QStringLiteral("Vexilo"));
    connect(widgets_.b1, &QPushButton::clicked, this, &MainWindow::selectpath);
    connect(widgets_.b8, &QPushButton::clicked, this, &MainWindow::mcselectfile);
    connect(widgets_.b2, &QPushButton::clicked, this, &MainWindow::startClick);
    connect(&runner_, &JobRunner::ended, this, [this] { widgets_.b2->setEnabled(true); });
}

MainWindow::~MainWindow()
{
    runner_.stop();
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

void MainWindow::startClick()
{
    if (runner_.busy()) {
        return;
    }
    // A duration that cannot be read ends the click before any other input is read.
    const std::optional<int> videotime = readDuration(widgets_.e1->text());
    if (!videotime) {
        return;
    }
    starting(JobRequest{*videotime, inpath_list_.toStdString(), musicpath_.toStdString(),
                        widgets_.colorx->checkedId()});
}

void MainWindow::starting(const JobRequest& request)
{
    if (runner_.busy()) {
        return;
    }
    widgets_.b2->setEnabled(false);
    widgets_.lalert->setToolTip({});  // the reason belongs to the job before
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

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A hidden window applies no status write, so a running job would only wait. The job
    // thread is joined when the window is destroyed, once the event loop has ended.
    runner_.requestStop();
    QWidget::closeEvent(event);
}
