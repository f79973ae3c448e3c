// SPDX-License-Identifier: GPL-3.0-or-later

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>

#include <csignal>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/stop_signals.h"
#include "app/window_loop.h"
#include "base/cancellation.h"
#include "gui_wait.h"
#include "job/job_driver.h"
#include "support/music_files.h"
#include "support/temp_work_folder.h"
#include "support/test_files.h"
#include "support/unprivileged.h"
#include "window_children.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The requests the fake jobs were handed, from the job threads.
class JobLog {
public:
    // Called on the job thread while the test's thread may be reading, so the push happens under
    // the lock.
    void add(const JobRequest& request)
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    // Gives a copy made under the lock, so a test can index or count the result freely while a
    // later job appends to the log. Each call is a new snapshot: a test that compares several
    // fields of one job had better keep one copy.
    std::vector<JobRequest> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    // Mutable because the const reader has to lock it as well.
    mutable std::mutex mutex_;
    std::vector<JobRequest> requests_;
};

// Holds a fake job until the test opens it; a stop request also ends the wait.
class Gate {
public:
    void open()
    {
        {
            // The inner block gives the mutex back before the notify, so a woken job does not at
            // once block on a lock still held here. Nothing sets the flag back: once open, a gate
            // lets each later wait through at once.
            std::lock_guard lock(mutex_);
            opened_ = true;
        }
        changed_.notify_all();
    }
    void wait(std::stop_token stop)
    {
        std::unique_lock lock(mutex_);
        // The wait returns the predicate's last value, so it is false only when a stop was
        // requested while the gate was still shut. With the gate open it returns true even after a
        // stop request, and the job goes on instead of throwing.
        if (!changed_.wait(lock, stop, [this] { return opened_; })) {
            throw JobCancelled();
        }
    }

private:
    std::mutex mutex_;
    // The plain std::condition_variable has no wait that takes a stop token; the _any kind has
    // one, and it wakes by itself when the stop is requested.
    std::condition_variable_any changed_;
    bool opened_ = false;
};

// Waits on the test's thread without running its events, so no status write is applied.
bool waitWithoutEvents(const std::atomic<bool>& flag)
{
    // The steady clock does not jump when the system time is set, so the limit is ten seconds of
    // real waiting.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!flag && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    // Reads the flag once more, so one that was set during the last sleep still counts although
    // the time is over.
    return flag;
}

// Widgets of a window under test, and the replaced choosers' next answers.
struct Driver {
    // Both choosers capture this driver's address, so the driver must be alive whenever a chooser
    // button is clicked. The tests that use a temporary Driver make a single choice through it and
    // click no chooser afterwards.
    explicit Driver(MainWindow& window) : window(window)
    {
        window.setFolderChooser([this](QWidget* parent) {
            parents.push_back(parent);
            return nextFolder;
        });
        window.setMusicChooser([this](QWidget* parent) {
            parents.push_back(parent);
            return nextMusic;
        });
    }
    // The answer is stored before the click, because click() runs the button's handlers before it
    // returns and the chooser is asked in there. An empty path plays the user cancelling the
    // dialog.
    void chooseFolder(const QString& path)
    {
        nextFolder = path;
        child<QPushButton>(window, "b1")->click();
    }
    void chooseMusic(const QString& path)
    {
        nextMusic = path;
        child<QPushButton>(window, "b8")->click();
    }
    // Types the length and clicks in one go. Qt's click() does nothing on a disabled button, so
    // while a job runs this changes the text in the box and no more.
    void start(const QString& seconds)
    {
        child<QLineEdit>(window, "e1")->setText(seconds);
        child<QPushButton>(window, "b2")->click();
    }
    // Runs the window's events while waiting, which the job needs: its status writes are applied
    // on this thread and the job waits for them. Both conditions are asked for, so a test goes on
    // only when the next click on the start button can work.
    bool waitUntilIdle()
    {
        return processEventsUntil(
            [this] { return !window.busy() && child<QPushButton>(window, "b2")->isEnabled(); });
    }
    // Reads the rows from top to bottom, so a comparison with a QStringList checks their number
    // and order too.
    QStringList entries(const char* list) const
    {
        QStringList shown;
        const auto* box = child<QListWidget>(window, list);
        for (int row = 0; row < box->count(); ++row) {
            shown << box->item(row)->text();
        }
        return shown;
    }

    MainWindow& window;
    QString nextFolder;
    QString nextMusic;
    // The parent widget handed over at each chooser call, in call order.
    std::vector<QWidget*> parents;
};

// The reason in the place of the Saved-in line, as it is read without hovering; empty while the
// Saved-in line shows.
QString shownReason(const MainWindow& window)
{
    // Asks isHidden() and not isVisible(): in a window that was never shown, as in many of these
    // tests, isVisible() is false for every child, while isHidden() still tells which of the two
    // labels is meant to show.
    const auto* lreason = child<QLabel>(window, "lreason");
    EXPECT_NE(lreason->isHidden(), child<QLabel>(window, "l0")->isHidden())
        << "the reason and the Saved-in line show side by side, or neither shows";
    return lreason->isHidden() ? QString() : lreason->text();
}

// The note under the Saved-in line; empty while it is hidden.
QString shownNote(const MainWindow& window)
{
    const auto* lnote = child<QLabel>(window, "lnote");
    return lnote->isHidden() ? QString() : lnote->text();
}

// A job that ends at once without a status write, for tests that need a window but no work.
void noWindowJob(const JobRequest&, StatusChannel&, std::stop_token) {}

// One click on the start button: what is typed and chosen before it, and the request the job must
// be handed for it.
struct ClickCase {
    QString seconds;
    QString folder;
    QString music;
    bool portrait;
    JobRequest expected;
};

// The table pairs raw input with the expected request. A fraction is cut off, not rounded: "12.7"
// gives 12 and "1.5" gives 1. Blanks around the number and a leading plus are accepted, so " 7 "
// gives 7 and "+4" gives 4. Landscape is colorx 0 and portrait is 1.
TEST(StartClick, HandsTheJobTheInputsAsReadAtTheClick)
{
    // Blanks, both kinds of quotes and Chinese characters must reach the job unchanged.
    // toStdString() encodes as UTF-8, so the expected paths are the same text as UTF-8 bytes.
    const QString quoted = QStringLiteral("/home/ann/\"best\" 'of' pics");
    const QString chinese = QStringLiteral("/home/ann/图片 假期/2023 夏天");
    const QString music = QStringLiteral("/home/ann/音乐/it's \"歌 曲\".mp3");
    const std::vector<ClickCase> cases = {
        {"10", "/tmp/my pics", "", false, {10, "/tmp/my pics", "", 0}},
        {"12.7", quoted, music, true, {12, quoted.toStdString(), music.toStdString(), 1}},
        {" 7 ", chinese, "", false, {7, chinese.toStdString(), "", 0}},
        {"1.5", "/p", "", true, {1, "/p", "", 1}},
        {"1", chinese, music, false, {1, chinese.toStdString(), music.toStdString(), 0}},
        {"+4", "/p", "", true, {4, "/p", "", 1}},
    };
    // Declared before the window, so it is destroyed after it: the job function holds a reference
    // to the log and runs on another thread.
    JobLog log;
    MainWindow window(
        [&](const JobRequest& request, StatusChannel&, std::stop_token) { log.add(request); });
    Driver driver(window);
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.seconds.toStdString() + " | " + c.folder.toStdString());
        driver.chooseFolder(c.folder);
        driver.chooseMusic(c.music);
        // Shown in the system's own form: on Windows with backslashes.
        EXPECT_EQ(driver.entries("ls1"), c.folder.isEmpty()
                                             ? QStringList()
                                             : QStringList{QDir::toNativeSeparators(c.folder)});
        EXPECT_EQ(driver.entries("ls2"), c.music.isEmpty()
                                             ? QStringList()
                                             : QStringList{QDir::toNativeSeparators(c.music)});
        // The radio button is clicked in each round, for landscape too, because the window keeps
        // the choice of the round before.
        child<QRadioButton>(window, c.portrait ? "r2" : "r1")->click();
        // Counted before the click, so the check below proves that this click started exactly one
        // job, whatever the rounds before added.
        const std::size_t jobsBefore = log.requests().size();

        driver.start(c.seconds);
        ASSERT_TRUE(driver.waitUntilIdle());

        const auto requests = log.requests();
        ASSERT_EQ(requests.size(), jobsBefore + 1);
        EXPECT_EQ(requests.back().videotime, c.expected.videotime);
        EXPECT_EQ(requests.back().orpicsdir, c.expected.orpicsdir);
        EXPECT_EQ(requests.back().musicpath, c.expected.musicpath);
        EXPECT_EQ(requests.back().colorx, c.expected.colorx);
    }
    // Covers both choosers in all rounds, as each call recorded the parent it was given.
    for (QWidget* parent : driver.parents) {
        EXPECT_EQ(parent, &window) << "a chooser is not modal over the window";
    }
}

// A duration that cannot be read, and one below a second (the entry starts at "0"), would
// make a video of no frames: the click starts nothing and the status asks for the length.
TEST(StartClick, AnUnreadableDurationOrOneBelowASecondStartsNothingAndAsksForTheLength)
{
    JobLog log;
    MainWindow window(
        [&](const JobRequest& request, StatusChannel&, std::stop_token) { log.add(request); });
    Driver driver(window);
    driver.chooseFolder("/pics");
    auto* lalert = child<QLabel>(window, "lalert");
    // The list mixes text that is no number, numbers out of range and numbers too small.
    // 2147483648 is one more than a 32-bit int can hold, while -2147483648 still fits and is
    // refused for being below 1. "0.9", ".9" and "-0.5" have no whole second in them: cut off as
    // "12.7" is to 12, they come to 0.
    for (const QString& text :
         {QString(), QStringLiteral("abc"), QStringLiteral("10a"), QStringLiteral("inf"),
          QStringLiteral("2147483648"), QStringLiteral("0"), QStringLiteral("-4"),
          QStringLiteral("0.9"), QStringLiteral("-0.5"), QStringLiteral(".9"),
          QStringLiteral("-2147483648")}) {
        SCOPED_TRACE(text.toStdString());
        // Puts back another message and a tooltip in each round. Otherwise the texts checked below
        // could be left over from the round before, and a click that did nothing would pass.
        lalert->setText(QStringLiteral("请按步骤开始~"));
        lalert->setToolTip(QStringLiteral("vexilo: the job stopped: the reason of the job before"));
        driver.start(text);
        EXPECT_FALSE(window.busy());
        EXPECT_TRUE(child<QPushButton>(window, "b2")->isEnabled());
        EXPECT_EQ(child<QLineEdit>(window, "e1")->text(), text);
        EXPECT_EQ(lalert->text(), QStringLiteral("请输入视频时间(秒)~"));
        EXPECT_EQ(lalert->toolTip(), QString());
        EXPECT_EQ(shownReason(window), QString());
    }
    // The condition is never true, so this just runs the events for the full 50 ms: a job started
    // by mistake gets time to show up in the log before it is checked to be empty.
    processEventsUntil([] { return false; }, 50ms);
    EXPECT_TRUE(log.requests().empty());
    EXPECT_EQ(driver.entries("ls1"), QStringList{QDir::toNativeSeparators("/pics")});
    EXPECT_EQ(child<QLabel>(window, "lp1")->text(), QStringLiteral("当前进度0%"));
    EXPECT_EQ(child<QProgressBar>(window, "p1")->value(), 0);

    // One second is the shortest video.
    driver.start(QStringLiteral("1"));
    ASSERT_TRUE(driver.waitUntilIdle());
    ASSERT_EQ(log.requests().size(), 1u);
    EXPECT_EQ(log.requests().front().videotime, 1);
}

// Enter in the length box answers as the start button does: it asks for a length that starts
// nothing and starts the job with one that does.
TEST(StartClick, EnterInTheLengthAnswersAsTheStartButtonDoes)
{
    JobLog log;
    MainWindow window(
        [&](const JobRequest& request, StatusChannel&, std::stop_token) { log.add(request); });
    Driver driver(window);
    driver.chooseFolder("/pics");
    auto* e1 = child<QLineEdit>(window, "e1");
    // sendEvent() delivers the key before it returns and needs no keyboard focus, so the window's
    // answer can be checked on the next line. It does not take ownership, which is why the event
    // may live on the stack.
    const auto pressEnter = [e1] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(e1, &press);
    };

    e1->setText(QStringLiteral("0"));
    pressEnter();
    EXPECT_FALSE(window.busy());
    EXPECT_EQ(child<QLabel>(window, "lalert")->text(), QStringLiteral("请输入视频时间(秒)~"));

    e1->setText(QStringLiteral("7"));
    pressEnter();
    ASSERT_TRUE(driver.waitUntilIdle());
    ASSERT_EQ(log.requests().size(), 1u);
    EXPECT_EQ(log.requests().front().videotime, 7);
    EXPECT_EQ(log.requests().front().orpicsdir, "/pics");
}

// Without a picture folder there is nothing to make: the click starts nothing, asks for the
// folder, and clears what the click or the job before told.
TEST(StartClick, WithoutAFolderStartsNothingAsksForOneAndClearsWhatWasToldBefore)
{
    TempWorkFolder work;
    const fs::path fifo = work / "song.mp3";
    // A named pipe is a file that exists but is not regular, which makes the window refuse it as
    // music without starting a job.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    JobLog log;
    // This job leaves both a note and a reason behind, so the last case has a tooltip, a reason
    // line and a note line for the next click to clear.
    MainWindow window([&](const JobRequest& request, StatusChannel& status, std::stop_token) {
        log.add(request);
        status.setNote("passed over 1 file that is not a picture: IMG_1.AAE");
        status.setReason("vexilo: the job stopped: cannot fit the picture /pics/b.jpg");
    });
    Driver driver(window);
    auto* lalert = child<QLabel>(window, "lalert");
    // Each case brings the window into a state with something told, or with nothing told, before
    // the click that is tested.
    struct Case {
        const char* before;
        std::function<void()> tell;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}},
        {"a length below a second", [&] { driver.start("0"); }},
        {"music that is no file",
         [&] {
             driver.chooseMusic(QString::fromStdString(fifo.string()));
             driver.start("5");
             // Takes the pipe out again. It would otherwise stay chosen, and the start in the next
             // case would be refused because of the music instead of running its job.
             driver.chooseMusic({});
         }},
        {"a job's reason and note",
         [&] {
             driver.start("5");
             // A failed ASSERT only returns from this lambda; the loop below then goes on with its
             // own checks for the case.
             ASSERT_TRUE(driver.waitUntilIdle());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // The folder is there while the case tells its message, since without one the start would
        // ask for the folder instead. It is emptied again before the click under test.
        driver.chooseFolder("/pics");
        c.tell();
        driver.chooseFolder({});
        // Taken after the case has run, because the last case starts a job of its own that must
        // not count against the click.
        const std::size_t jobsBefore = log.requests().size();

        driver.start("5");

        EXPECT_FALSE(window.busy());
        EXPECT_EQ(lalert->text(), QStringLiteral("请选择图片文件夹~"));
        EXPECT_EQ(lalert->toolTip(), QString());
        EXPECT_EQ(shownReason(window), QString());
        EXPECT_EQ(shownNote(window), QString());
        processEventsUntil([] { return false; }, 20ms);
        EXPECT_EQ(log.requests().size(), jobsBefore);
    }
}

// Music that is no regular file could hold the job's reading of it for ever, and a file whose
// start decodes as no sound would fail only once the video is made: the click starts nothing,
// the status asks for a music file and its tooltip says what is wrong. A missing file is the
// job's to tell, and music starts the job.
TEST(StartClick, MusicThatIsNoRegularFileOrHoldsNoSoundStartsNothingAndSaysWhy)
{
    TempWorkFolder work;
    const fs::path fifo = work / "song.mp3";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(work / "album.mp3");
    writeSolidPicture(work / "cover.png", 8, 8, {0, 0, 255});
    // The name now says music while the bytes are those of a picture, so only a look into the file
    // can find the fault; the suffix would let it pass.
    fs::rename(work / "cover.png", work / "cover.mp3");
    JobLog log;
    MainWindow window(
        [&](const JobRequest& request, StatusChannel&, std::stop_token) { log.add(request); });
    Driver driver(window);
    driver.chooseFolder("/pics");
    auto* lalert = child<QLabel>(window, "lalert");
    struct Case {
        fs::path music;
        const char* fault;
    };
    // The window builds the reason from the path, a colon and the fault, for example "/dev/null:
    // not a regular file". The same text is expected twice, in the tooltip and in the line that is
    // read without hovering.
    for (const Case& c : {Case{fifo, "not a regular file"}, Case{"/dev/null", "not a regular file"},
                          Case{work / "album.mp3", "a folder, not a file"},
                          Case{work / "cover.mp3", "it holds no sound"}}) {
        SCOPED_TRACE(c.music);
        lalert->setText(QStringLiteral("请按步骤开始~"));
        driver.chooseMusic(QString::fromStdString(c.music.string()));

        driver.start(QStringLiteral("5"));

        EXPECT_FALSE(window.busy());
        EXPECT_TRUE(child<QPushButton>(window, "b2")->isEnabled());
        EXPECT_EQ(lalert->text(), QStringLiteral("请选择音乐文件~"));
        EXPECT_EQ(lalert->toolTip().toStdString(), c.music.string() + ": " + c.fault);
        EXPECT_EQ(shownReason(window).toStdString(), c.music.string() + ": " + c.fault);
    }
    processEventsUntil([] { return false; }, 50ms);
    EXPECT_TRUE(log.requests().empty());

    makeMusic(work / "regular.mp3", 1);
    // The missing file is let through by the click and its path handed on as it is. The fake job
    // opens nothing, so both rounds only check that a job started with the chosen path.
    for (const fs::path& music : {work / "missing.mp3", work / "regular.mp3"}) {
        SCOPED_TRACE(music);
        driver.chooseMusic(QString::fromStdString(music.string()));
        const std::size_t jobsBefore = log.requests().size();
        driver.start(QStringLiteral("5"));
        ASSERT_TRUE(driver.waitUntilIdle());
        ASSERT_EQ(log.requests().size(), jobsBefore + 1);
        EXPECT_EQ(log.requests().back().musicpath, music.string());
    }
}

// Each list holds at most one entry: a second choice takes the place of the first, and an empty
// answer leaves the list empty instead of keeping the old choice.
TEST(Choosers, ANewChoiceReplacesTheOldAndACancelEmptiesIt)
{
    JobLog log;
    MainWindow window(
        [&](const JobRequest& request, StatusChannel&, std::stop_token) { log.add(request); });
    Driver driver(window);

    driver.chooseFolder("/first pics");
    driver.chooseFolder("/second \"pics\"");
    EXPECT_EQ(driver.entries("ls1"), QStringList{QDir::toNativeSeparators("/second \"pics\"")});
    driver.chooseMusic("/a.mp3");
    driver.chooseMusic("/b c.mp3");
    EXPECT_EQ(driver.entries("ls2"), QStringList{QDir::toNativeSeparators("/b c.mp3")});

    driver.chooseFolder("");
    driver.chooseMusic("");
    EXPECT_TRUE(driver.entries("ls1").isEmpty());
    EXPECT_TRUE(driver.entries("ls2").isEmpty());

    // Without a folder there is no job; with one, the cancelled music is none.
    driver.start("5");
    EXPECT_FALSE(window.busy());
    driver.chooseFolder("/third");
    driver.start("5");
    ASSERT_TRUE(driver.waitUntilIdle());
    ASSERT_EQ(log.requests().size(), 1u);
    EXPECT_EQ(log.requests().front().orpicsdir, "/third");
    EXPECT_EQ(log.requests().front().musicpath, "");
}

// The gate holds the first job while the test changes every input, and the job logs its request
// only afterwards. If the request still hung on the window's widgets, the log would show "/after",
// 20 and 1 instead of "/before", 10 and 0.
TEST(BusyWindow, StartsNoSecondJobAndKeepsInputChangesFromTheRunningOne)
{
    JobLog log;
    Gate gate;
    MainWindow window([&](const JobRequest& request, StatusChannel&, std::stop_token stop) {
        gate.wait(stop);
        log.add(request);  // read only now, after the window's inputs have changed
    });
    Driver driver(window);
    driver.chooseFolder("/before");
    driver.start("10");
    ASSERT_TRUE(window.busy());
    auto* b2 = child<QPushButton>(window, "b2");
    EXPECT_FALSE(b2->isEnabled());

    // The inputs stay usable while a job runs; what is chosen now belongs to the next job, as the
    // second half of the test shows.
    driver.chooseFolder("/after");
    child<QRadioButton>(window, "r2")->click();
    driver.start("20");
    // The click in the line above is already stopped by the disabled button. Calling the handler
    // directly goes round the button, so the window itself has to refuse a second job.
    window.startClick();
    QCoreApplication::processEvents();
    EXPECT_FALSE(b2->isEnabled());

    gate.open();
    ASSERT_TRUE(driver.waitUntilIdle());
    ASSERT_EQ(log.requests().size(), 1u);
    EXPECT_EQ(log.requests().front().videotime, 10);
    EXPECT_EQ(log.requests().front().orpicsdir, "/before");
    EXPECT_EQ(log.requests().front().colorx, 0);

    // The inputs changed during the first job are still in the window, so this start hands over
    // the new folder and the portrait choice without choosing them again.
    driver.start("20");
    ASSERT_TRUE(driver.waitUntilIdle());
    ASSERT_EQ(log.requests().size(), 2u);
    EXPECT_EQ(log.requests().back().videotime, 20);
    EXPECT_EQ(log.requests().back().orpicsdir, "/after");
    EXPECT_EQ(log.requests().back().colorx, 1);
}

// The effects' check boxes, the order and the words start as the last window left them; each
// test starts from none.
class EffectBoxes : public testing::Test {
protected:
    // Windows leave their choices in the application's settings. Clearing before and after keeps
    // one test's choices from becoming the starting state of another, also when a test ended
    // early.
    void SetUp() override { QSettings().clear(); }
    void TearDown() override { QSettings().clear(); }

    // Sets every effect control, the ones that are off too, so nothing is left from the case
    // before. The order box has the name at index 0 and the date at index 1, which is what the
    // comparison turns into when it is converted to an int.
    static void check(const MainWindow& window, const ChosenEffects& effects)
    {
        child<QCheckBox>(window, "crossfade")->setChecked(effects.frame.crossfade);
        child<QCheckBox>(window, "zoom")->setChecked(effects.frame.zoom);
        child<QCheckBox>(window, "fadeOut")->setChecked(effects.music.fadeOut);
        child<QCheckBox>(window, "loopMusic")->setChecked(effects.music.loop);
        child<QComboBox>(window, "order")->setCurrentIndex(effects.order == PictureOrder::date);
        child<QCheckBox>(window, "captions")->setChecked(effects.captions);
        child<QCheckBox>(window, "dateTaken")->setChecked(effects.date);
        child<QLineEdit>(window, "title")->setText(QString::fromStdString(effects.title));
    }
    // The reverse of check(): the values are listed in the field order of ChosenEffects, so a
    // field added or moved there needs the same change here and in effectsOf().
    static ChosenEffects shown(const MainWindow& window)
    {
        return {{child<QCheckBox>(window, "crossfade")->isChecked(),
                 child<QCheckBox>(window, "zoom")->isChecked()},
                {child<QCheckBox>(window, "fadeOut")->isChecked(),
                 child<QCheckBox>(window, "loopMusic")->isChecked()},
                child<QComboBox>(window, "order")->currentIndex() == 1 ? PictureOrder::date
                                                                       : PictureOrder::name,
                child<QCheckBox>(window, "captions")->isChecked(),
                child<QCheckBox>(window, "dateTaken")->isChecked(),
                child<QLineEdit>(window, "title")->text().toStdString()};
    }
    // Gathers the effect fields of a request into the type the test cases are written in, so that
    // one comparison covers them all.
    static ChosenEffects effectsOf(const JobRequest& request)
    {
        return {request.frameEffects, request.musicEffects, request.pictureOrder,
                request.captions,     request.dateCaptions, request.title};
    }

    JobLog log;
    // Captures the fixture, which outlives the windows made inside a test body. GoogleTest makes a
    // new fixture for each test, so the log starts empty every time.
    JobFunction recordJob = [this](const JobRequest& request, StatusChannel&, std::stop_token) {
        log.add(request);
    };
};

TEST_F(EffectBoxes, AreOffAtFirstAndTheJobGetsTheirStatesAtTheClick)
{
    MainWindow window(recordJob);
    EXPECT_EQ(shown(window), ChosenEffects{});
    EXPECT_FALSE(QSettings().fileName().startsWith(QDir::homePath()))
        << "a test writes the user's settings: " << QSettings().fileName().toStdString();
    Driver driver(window);
    driver.chooseFolder("/pics");
    // The cases switch each effect on alone and then in mixtures. The empty case stands at both
    // ends: the last one shows that everything can be switched off again after nearly all of it
    // was on.
    const std::vector<ChosenEffects> cases = {
        {},
        {{.crossfade = true}, {}},
        {{.zoom = true}, {}},
        {{}, {.fadeOut = true}},
        {{}, {.loop = true}},
        {{.crossfade = true, .zoom = true}, {.fadeOut = true, .loop = true}},
        {{.zoom = true}, {.fadeOut = true}},
        {{}, {}, PictureOrder::date},
        {{}, {}, PictureOrder::name, true},
        {{}, {}, PictureOrder::name, false, true},
        {{}, {}, PictureOrder::name, false, false, "夏天 Summer"},
        {{.crossfade = true}, {}, PictureOrder::date, true, true, "Title"},
        {},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        check(window, cases[i]);
        driver.start("3");
        ASSERT_TRUE(driver.waitUntilIdle());
        // One job per case, all in the same log: after the case with index i there must be i + 1
        // requests.
        ASSERT_EQ(log.requests().size(), i + 1);
        EXPECT_EQ(effectsOf(log.requests().back()), cases[i]);
    }
}

TEST_F(EffectBoxes, ARunningJobKeepsTheEffectsOfItsClick)
{
    Gate gate;
    MainWindow window([&](const JobRequest& request, StatusChannel&, std::stop_token stop) {
        gate.wait(stop);
        log.add(request);
    });
    Driver driver(window);
    driver.chooseFolder("/pics");
    const ChosenEffects atClick{{.crossfade = true}, {.fadeOut = true}};
    check(window, atClick);
    driver.start("10");
    ASSERT_TRUE(window.busy());
    // Swaps the effects while the job is held: crossfade and fade-out go off, zoom and loop come
    // on. The job must still report the first pair.
    check(window, {{.zoom = true}, {.loop = true}});
    gate.open();
    ASSERT_TRUE(driver.waitUntilIdle());
    ASSERT_EQ(log.requests().size(), 1u);
    EXPECT_EQ(effectsOf(log.requests().front()), atClick);
}

TEST_F(EffectBoxes, ANewWindowStartsWithTheChoicesTheLastOneWasLeftWith)
{
    const ChosenEffects chosen{{.crossfade = true},
                               {.fadeOut = true, .loop = true},
                               PictureOrder::date,
                               true,
                               false,
                               "湖边"};
    {
        // The window may be const because its children are reached through findChild(), which
        // gives pointers to widgets that can be changed. It is gone before the second one is made,
        // so the choices can only come from what was stored.
        const MainWindow first(recordJob);
        check(first, chosen);
    }
    {
        MainWindow second(recordJob);
        EXPECT_EQ(shown(second), chosen);
        Driver driver(second);
        driver.chooseFolder("/pics");
        driver.start("2");
        ASSERT_TRUE(driver.waitUntilIdle());
        ASSERT_EQ(log.requests().size(), 1u);
        EXPECT_EQ(effectsOf(log.requests().front()), chosen);
        // Each click flips a box: the loop goes from on to off, the zoom and the date from off to
        // on. With the title emptied and the rest left alone, this gives the values the third
        // window must start with.
        child<QCheckBox>(second, "loopMusic")->click();
        child<QCheckBox>(second, "zoom")->click();
        child<QCheckBox>(second, "dateTaken")->click();
        child<QLineEdit>(second, "title")->clear();
    }
    const MainWindow third(recordJob);
    EXPECT_EQ(shown(third), (ChosenEffects{{.crossfade = true, .zoom = true},
                                           {.fadeOut = true},
                                           PictureOrder::date,
                                           true,
                                           true,
                                           ""}));
}

TEST(BusyWindow, AFailedJobKeepsItsLastStatusWithItsReasonAndTheNextStartClearsTheReason)
{
    JobLog log;
    MainWindow window([&](const JobRequest& request, StatusChannel& status, std::stop_token) {
        log.add(request);
        // The request is logged before this check, so the first job sees a count of 1 and goes on
        // to fail, and the second sees 2 and ends well without writing any status.
        if (log.requests().size() > 1) {
            return;
        }
        status.setAlertx("图片处理~");
        status.setProg1(30);
        status.setReason("vexilo: the job stopped: cannot fit the picture /p/notes.txt");
        // An exception other than a cancel ends the job but not the program: the window becomes
        // idle again and keeps the texts and the bar value written before the throw.
        throw std::runtime_error("cannot fit the picture /p/notes.txt");
    });
    Driver driver(window);
    driver.chooseFolder("/pics");
    driver.start("1");
    ASSERT_TRUE(driver.waitUntilIdle());
    const QLabel* lalert = child<QLabel>(window, "lalert");
    EXPECT_EQ(lalert->text(), QStringLiteral("图片处理~"));
    EXPECT_EQ(lalert->toolTip(),
              QStringLiteral("vexilo: the job stopped: cannot fit the picture /p/notes.txt"));
    EXPECT_EQ(child<QProgressBar>(window, "p1")->value(), 30);
    // Read without hovering, in the window's red, in place of the Saved-in line.
    EXPECT_EQ(shownReason(window),
              QStringLiteral("vexilo: the job stopped: cannot fit the picture /p/notes.txt"));
    EXPECT_EQ(child<QLabel>(window, "lreason")->palette().color(QPalette::WindowText),
              QColor(Qt::red));

    driver.start("2");
    // No events have run since the click, so nothing the second job does can have cleared the
    // tooltip. It is the click itself that clears it.
    EXPECT_EQ(lalert->toolTip(), QString());
    EXPECT_EQ(shownReason(window), QString());
    ASSERT_TRUE(driver.waitUntilIdle());
    EXPECT_EQ(log.requests().size(), 2u);
}

// The window started in a terminal works in the terminal's folder. A click there, in a folder
// with no template or one the job cannot write in, removes nothing and stops where the set-up
// is shown, with the reason on the status message.
TEST(RealJob, AFolderThatIsNoWorkingFolderStopsAtSettingUpAndKeepsTheUsersVideos)
{
    // The two ways a folder can be unfit, each with the words its reason must begin with.
    struct Case {
        const char* kind;
        bool withTemplate;
        bool readOnly;
        const char* reason;
    };
    for (const Case c : {Case{"no template", false, false, "cannot read the template picture"},
                         Case{"read-only", true, true, "cannot make the lock file"}}) {
        SCOPED_TRACE(c.kind);
        TempWorkFolder work;
        if (c.withTemplate) {
            writeSolidPicture(work / "backpic.png", 36, 64, {0, 0, 0});
        }
        fs::create_directories(work / "pics");
        writeSolidPicture(work / "pics" / "a.png", 8, 8, {0, 0, 255});
        // These folders get a file of the user's, and the check at the end finds each file
        // unchanged: a job that stops here must not have emptied them first.
        for (const char* folder : {"midpics", "newpics", "newvideo"}) {
            fs::create_directories(work / folder);
            writeBytes(work / folder / "holiday.mp4", "the user's own video");
        }
        if (c.readOnly) {
            fs::permissions(work.path(), fs::perms::owner_write, fs::perm_options::remove);
        }
        const JobEnvironment env = work.env();
        MainWindow window([&](const JobRequest& request, StatusChannel& status, std::stop_token) {
            // A user with root's rights can write into a folder in spite of its missing write bit,
            // and the read-only case would then not fail. Only the job's thread gives the rights
            // up; the test's thread still needs its own afterwards.
            dropFileSystemPrivileges();  // the job thread's own
            runJob(request, status, env);
        });
        Driver driver(window);
        driver.chooseFolder(QString::fromStdString((work / "pics").string()));

        driver.start("3");
        ASSERT_TRUE(driver.waitUntilIdle());
        // Gives the write bit back before the checks, as the temporary folder cannot be emptied
        // without it. In the other case the bit was never taken, and adding it changes nothing.
        fs::permissions(work.path(), fs::perms::owner_write, fs::perm_options::add);

        const auto* lalert = child<QLabel>(window, "lalert");
        EXPECT_EQ(lalert->text(), QStringLiteral("设置文件夹 ~"));
        EXPECT_EQ(child<QLabel>(window, "lp1")->text(), QStringLiteral("当前进度10%"));
        // The bar stays at the step the job had reached, 10, and is neither set back to 0 nor
        // filled up.
        EXPECT_EQ(child<QProgressBar>(window, "p1")->value(), 10);
        EXPECT_TRUE(lalert->toolTip().startsWith(QStringLiteral("vexilo: the job stopped: ") +
                                                 QString::fromLatin1(c.reason)))
            << lalert->toolTip().toStdString();
        for (const char* folder : {"midpics", "newpics", "newvideo"}) {
            EXPECT_EQ(readAll(work / folder / "holiday.mp4"), "the user's own video") << folder;
        }
    }
}

// The questions a window asked and the notices it gave, answering each question as told.
struct Dialogue {
    // Takes the place of the window's dialogs, which would otherwise wait for a user. The
    // callbacks write into this object, so it must be alive whenever the window may ask or tell
    // something.
    explicit Dialogue(MainWindow& window)
    {
        window.setStopQuestion([this](QWidget* parent, const QString& text) {
            EXPECT_NE(parent, nullptr);
            questions << text;
            return answer;
        });
        window.setNotice([this](QWidget* parent, const QString& text) {
            EXPECT_NE(parent, nullptr);
            notices << text;
        });
    }
    // No by default, so a question a test did not expect keeps the window open and leaves its mark
    // in the list.
    bool answer = false;
    QStringList questions;
    QStringList notices;
};

// The window learns where each job kept its video: the one made, and the silent one of a job
// whose window was closed while ffmpeg cut its music.
TEST(RealJob, TheWindowHasThePathOfTheVideoKeptAlsoWhenClosedWhileTheMusicIsCut)
{
    TempWorkFolder work;
    writeSolidPicture(work / "backpic.png", 36, 64, {0, 0, 0});
    fs::create_directories(work / "pics");
    writeSolidPicture(work / "pics" / "a.png", 8, 8, {0, 0, 255});
    const fs::path started = work / "cut-started";
    writeBytes(work / "ffmpeg", "#!/bin/sh\ntouch '" + started.string() + "'\nexec sleep 30\n");
    fs::permissions(work / "ffmpeg", fs::perms::owner_exec, fs::perm_options::add);
    writeBytes(work / "song.mp3", "music");
    MainWindow window([&](const JobRequest& request, StatusChannel& status, std::stop_token stop) {
        JobEnvironment env = work.env();
        env.stop = stop;
        // The job's pauses take no time here, but a stop still ends the job at one of them, as
        // throwIfStopped() throws.
        env.pause = [stop](double) { throwIfStopped(stop); };
        runJob(request, status, env);
    });
    Dialogue dialogue(window);
    window.show();
    const auto keptVideos = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(work / "videos")) {
            names.push_back(entry.path().string());
        }
        return names;
    };

    // Starts the job with a finished request and not by a click. The click would look into the
    // music file and refuse the second request, whose song.mp3 is just the word "music".
    window.starting({2, (work / "pics").string(), "", 1});
    ASSERT_TRUE(processEventsUntil([&] { return !window.busy(); }));
    ASSERT_EQ(keptVideos().size(), 1u) << work.err.str();
    EXPECT_EQ(window.keptVideo().toStdString(), keptVideos()[0]);

    window.starting({2, (work / "pics").string(), (work / "song.mp3").string(), 1});
    // The path of the first job's video must be gone as soon as the second starts, or closing now
    // would name the wrong file.
    EXPECT_EQ(window.keptVideo(), QString());
    ASSERT_TRUE(processEventsUntil([&] { return fs::exists(started); }));
    window.close();  // the silent video is whole: no question
    ASSERT_TRUE(processEventsUntil([&] { return !window.busy() && !window.isVisible(); }));

    const std::string silent = window.keptVideo().toStdString();
    EXPECT_EQ(fs::path(silent).parent_path(), work / "videos");
    EXPECT_EQ(keptVideos().size(), 2u);
    // equivalent() asks whether both paths lead to the same file and not whether the contents
    // match, so the kept video is a second name for the final cut and not a copy. exists() comes
    // first because equivalent() can fail with an exception on a missing file.
    EXPECT_TRUE(fs::exists(silent) && fs::equivalent(silent, work / "newvideo" / "finalcut.mp4"))
        << work.err.str();
    EXPECT_TRUE(dialogue.questions.isEmpty());
    // One notice for two jobs: only the one that ended through closing the window reports where
    // its video is.
    ASSERT_EQ(dialogue.notices.size(), 1);
    EXPECT_TRUE(dialogue.notices.front().endsWith(QString::fromStdString(silent)))
        << dialogue.notices.front().toStdString();
}

// Fifty steps write a text, a bar value and a progress text in turn. The job checks after each bar
// write that the window has already shown it, and a listener on the bar notes what the labels said
// at that moment.
TEST(StatusWrites, AreShownOnTheWindowThreadInOrderBeforeTheWriterGoesOn)
{
    struct Shown {
        int bar;
        QString alert;
        QString progress;
    };
    constexpr int kSteps = 50;
    std::mutex mutex;
    std::vector<Shown> shown;
    std::vector<std::string> faults;
    MainWindow window([&](const JobRequest&, StatusChannel& status, std::stop_token) {
        for (int step = 1; step <= kSteps; ++step) {
            status.setAlertx("第" + std::to_string(step) + "步");
            status.setProg1(step * 2);
            // Taken only after setProg1() has returned, because the bar's listener needs the same
            // mutex to apply that write. It stays locked through the next label write, which does
            // no harm: only a change of the bar makes the window thread take it.
            std::lock_guard lock(mutex);
            if (shown.empty() || shown.back().bar != step * 2) {
                faults.push_back("prog1=" + std::to_string(step * 2) + " not on view yet");
            }
            status.setLprog1(progressText(step * 2));
        }
    });
    auto* p1 = child<QProgressBar>(window, "p1");
    auto* lp1 = child<QLabel>(window, "lp1");
    auto* lalert = child<QLabel>(window, "lalert");
    // Connected without a receiver object, the lambda runs on whichever thread changes the bar, so
    // the thread check inside really tells who applied the write.
    QObject::connect(p1, &QProgressBar::valueChanged, [&](int value) {
        std::lock_guard lock(mutex);
        if (QThread::currentThread() != p1->thread()) {
            faults.push_back("a write was applied off the window thread");
        }
        shown.push_back({value, lalert->text(), lp1->text()});
    });

    Driver driver(window);
    driver.chooseFolder("/pics");
    driver.start("3");
    ASSERT_TRUE(driver.waitUntilIdle());

    EXPECT_TRUE(faults.empty()) << faults.front();
    ASSERT_EQ(shown.size(), std::size_t{kSteps});
    for (int step = 1; step <= kSteps; ++step) {
        const Shown& at = shown[step - 1];
        EXPECT_EQ(at.bar, step * 2);
        EXPECT_EQ(at.alert, QString::fromStdString("第" + std::to_string(step) + "步"));
        // In each step the bar is written before the progress text, so the label still shows the
        // step before: at step 1 the text for 0, at step 50 the text for 98.
        EXPECT_EQ(at.progress, QString::fromStdString(progressText((step - 1) * 2)));
    }
    EXPECT_EQ(lp1->text(), QStringLiteral("当前进度100%"));
}

// The encoding's time left shows beside the start button while the frames are encoded; the
// next status text, the job's end and the next job go without it. The bar and the texts stay
// the job's.
TEST(StatusWrites, TheTimeLeftShowsWhileTheVideoIsEncodedAndGoesWithTheStep)
{
    Gate encoding;
    Gate merging;
    // Tells the test's thread which stage the job has got to. It is set after the status writes of
    // the stage, and each of those has been applied by the time it returns.
    std::atomic<int> reached{0};
    MainWindow window([&](const JobRequest&, StatusChannel& status, std::stop_token stop) {
        status.setAlertx("生成视频，耐心等待~");
        status.setProg1(71);
        status.setLprog1(progressText(71));
        status.setTimeLeft(150);
        reached = 1;
        encoding.wait(stop);
        // A new time is written just before the next status text, so it is that text which has to
        // take the label away and not the lack of fresh times.
        status.setTimeLeft(20);
        status.setAlertx("开始添加音乐~");
        reached = 2;
        merging.wait(stop);
        status.setAlertx("生成视频，耐心等待~");
        // The job ends with a time still on view. Nothing in the job takes it back, so the window
        // has to hide it when the job is over.
        status.setTimeLeft(200);
    });
    Driver driver(window);
    driver.chooseFolder("/pics");
    const auto* ltime = child<QLabel>(window, "ltime");
    const auto shownTimeLeft = [ltime] { return ltime->isHidden() ? QString() : ltime->text(); };
    EXPECT_EQ(shownTimeLeft(), QString());

    driver.start("5");
    ASSERT_TRUE(processEventsUntil([&] { return reached == 1 && !shownTimeLeft().isEmpty(); }));
    // 150 seconds are two and a half minutes, and the label rounds them up to three.
    EXPECT_EQ(shownTimeLeft(), QStringLiteral("大约还需3分钟"));
    EXPECT_EQ(child<QLabel>(window, "lp1")->text(), QStringLiteral("当前进度71%"));
    EXPECT_EQ(child<QLabel>(window, "lalert")->text(), QStringLiteral("生成视频，耐心等待~"));

    encoding.open();
    ASSERT_TRUE(processEventsUntil([&] { return reached == 2; }));
    processEventsUntil([] { return false; }, 20ms);
    EXPECT_EQ(child<QLabel>(window, "lalert")->text(), QStringLiteral("开始添加音乐~"));
    EXPECT_EQ(shownTimeLeft(), QString());

    merging.open();
    ASSERT_TRUE(driver.waitUntilIdle());
    EXPECT_EQ(shownTimeLeft(), QString());
}

// The job blocks in a status write that only the window's thread could apply, while that thread is
// about to destroy the window. The destructor must break the wait and let the job end; if it
// merely waited for the job, both would hang.
TEST(ClosingTheWindow, EndsAJobWaitingInAStatusWrite)
{
    // The three flags tell apart a job that reached the write, one whose write came back normally
    // and one whose write was cancelled. They are declared before the window, so they outlive its
    // job.
    std::atomic<bool> writing{false};
    std::atomic<bool> returned{false};
    std::atomic<bool> cancelled{false};
    auto window = std::make_unique<MainWindow>(
        [&](const JobRequest&, StatusChannel& status, std::stop_token) {
            writing = true;
            try {
                status.setAlertx("清理文件残留~");
                returned = true;
            } catch (const JobCancelled&) {
                cancelled = true;
                // Passed on after it was noted, so the code that runs the job sees the cancel just
                // as it would from a real job.
                throw;
            }
        });
    Driver(*window).chooseFolder("/pics");
    child<QLineEdit>(*window, "e1")->setText(QStringLiteral("5"));
    child<QPushButton>(*window, "b2")->click();
    // From here on the window thread runs no events, so the write is never applied.
    ASSERT_TRUE(waitWithoutEvents(writing));
    // The flag is set just before the write, and the test cannot see the wait itself, hence this
    // short sleep.
    std::this_thread::sleep_for(20ms);  // most likely inside the write's wait by now

    window.reset();
    // Read straight after the window is gone, with no further waiting: the destructor returns only
    // when the job has ended.
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(returned);
}

// The question the window must ask word for word, before it stops a job whose video is not whole
// yet.
const QString kStopQuestion = QStringLiteral("正在生成视频，要停止并关闭吗？");

// Closing the window while a job runs asks first: No keeps the window and the job, Yes stops
// the job and closes.
TEST(ClosingTheWindow, WhileAJobRunsAsksFirstAndOnlyYesEndsTheJob)
{
    std::atomic<bool> pausing{false};
    std::atomic<bool> cancelled{false};
    MainWindow window([&](const JobRequest&, StatusChannel&, std::stop_token stop) {
        pausing = true;
        try {
            // Pauses for an hour unless stopped, far longer than the test runs, so the job can
            // only end through the stop, which makes the pause throw.
            interruptiblePause(stop)(3600);
        } catch (const JobCancelled&) {
            cancelled = true;
            throw;
        }
    });
    Dialogue dialogue(window);
    window.show();
    Driver(window).chooseFolder("/pics");
    child<QLineEdit>(window, "e1")->setText(QStringLiteral("5"));
    child<QPushButton>(window, "b2")->click();
    ASSERT_TRUE(processEventsUntil([&] { return pausing.load(); }));

    // The dialogue still answers No, so the close is refused and close() returns false.
    EXPECT_FALSE(window.close());
    // Gives a stop that was sent in spite of the No time to reach the job, before the checks that
    // it still runs.
    processEventsUntil([] { return false; }, 50ms);
    EXPECT_EQ(dialogue.questions, QStringList{kStopQuestion});
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.busy());
    EXPECT_FALSE(cancelled);

    dialogue.answer = true;
    EXPECT_TRUE(window.close());
    // Two in all: the refused close asked once and this one asks again.
    EXPECT_EQ(dialogue.questions.size(), 2);
    EXPECT_FALSE(window.isVisible());
    // After a Yes the window goes at once and the job ends shortly after, so its end has to be
    // waited for.
    ASSERT_TRUE(processEventsUntil([&] { return !window.busy(); }));
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(dialogue.notices.isEmpty());
}

// Without a job, or once it has ended, the window closes at once.
TEST(ClosingTheWindow, WithoutARunningJobAsksNothing)
{
    MainWindow window(noWindowJob);
    Dialogue dialogue(window);
    window.show();
    EXPECT_TRUE(window.close());

    // Shown again for the second half: a window that has already run a job must close as freely as
    // one that has not.
    window.show();
    Driver driver(window);
    driver.chooseFolder("/pics");
    driver.start("5");
    ASSERT_TRUE(driver.waitUntilIdle());
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(dialogue.questions.isEmpty());
    EXPECT_TRUE(dialogue.notices.isEmpty());
}

// Once the job's video is whole a stop keeps it: closing asks nothing, cuts the job's last
// waits short, and before the window goes it says where the video was kept, or why it could
// not be.
TEST(ClosingTheWindow, OnceTheVideoIsWholeAsksNothingAndSaysWhereItWasKeptBeforeItGoes)
{
    const std::string kept = "/home/ann/Vexilo/videos/2026-12-16 14.30.05.mp4";
    const std::string fault =
        "vexilo: the job stopped: cannot keep the video /home/ann/Vexilo/newvideo/finalcut.mp4";
    // The two ends a stopped job can have once its video is whole, with the notice each must lead
    // to: the path of the kept video after a heading, or the reason as it stands.
    struct Case {
        const char* name;
        std::function<void(StatusChannel&)> keep;  // as the job does on a stop
        QString notice;
    };
    const std::vector<Case> cases = {
        {"kept", [&](StatusChannel& status) { status.setKeptVideo(kept); },
         QStringLiteral("视频已保存为:\n") + QString::fromStdString(kept)},
        {"not kept", [&](StatusChannel& status) { status.setReason(fault); },
         QString::fromStdString(fault)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> whole{false};
        MainWindow window([&](const JobRequest&, StatusChannel& status, std::stop_token stop) {
            status.setAlertx("生成视频，耐心等待~");
            // From this write on, closing no longer asks. The same pause without it, in the test
            // further up, does lead to the question.
            status.setVideoWhole();
            whole = true;
            try {
                interruptiblePause(stop)(3600);  // the end pause
            } catch (const JobCancelled&) {
                // The stop has already been requested at this point, yet this last write still has
                // to reach the window, or the notice would have nothing to say.
                c.keep(status);
                throw;
            }
        });
        Dialogue dialogue(window);
        window.show();
        Driver driver(window);
        driver.chooseFolder("/pics");
        driver.start("5");
        ASSERT_TRUE(processEventsUntil([&] { return whole.load(); }));  // told and applied

        // The result is not checked, because the window may stay up until the job has told where
        // the video went. The wait below is for the window to disappear.
        window.close();
        ASSERT_TRUE(processEventsUntil([&] { return !window.isVisible(); }));
        EXPECT_FALSE(window.busy());
        EXPECT_TRUE(dialogue.questions.isEmpty());
        EXPECT_EQ(dialogue.notices, QStringList{c.notice});
    }
}

// SIGTERM (and SIGINT, SIGHUP) on the window's program: the window closes as the user closes
// it, but without asking, the running job is asked to stop, and the loop ends with 128 + the
// signal's number.
TEST(StopSignal, ClosesTheWindowAndEndsItsJobAsClosingItDoes)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalName(signal));
        // Made before anything can raise a signal: by default each of the three would end the
        // whole test program.
        StopSignals stopSignals;
        std::atomic<bool> pausing{false};
        std::atomic<bool> cancelled{false};
        MainWindow window([&](const JobRequest&, StatusChannel&, std::stop_token stop) {
            pausing = true;
            try {
                interruptiblePause(stop)(3600);
            } catch (const JobCancelled&) {
                cancelled = true;
                throw;
            }
        });
        Dialogue dialogue(window);
        // Started from inside the loop: a click, then the signal once the job pauses.
        QTimer::singleShot(0, &window, [&] {
            Driver(window).chooseFolder("/pics");
            child<QLineEdit>(window, "e1")->setText(QStringLiteral("5"));
            child<QPushButton>(window, "b2")->click();
        });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (pausing) {
                // Stopped before the signal is raised, so a further tick cannot raise it a second
                // time.
                poll.stop();
                std::raise(signal);
            }
        });
        poll.start(5);
        // Ends the loop after ten seconds if the signal has no effect. The loop then gives -1, and
        // the test fails on the exit value instead of hanging.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        deadline.start(10'000);

        // With the usual signal numbers this is 143 for SIGTERM (15), 130 for SIGINT (2) and 129
        // for SIGHUP (1).
        EXPECT_EQ(runWindowLoop(window, stopSignals), 128 + signal);
        EXPECT_TRUE(pausing);
        EXPECT_FALSE(window.isVisible());
        // The loop may return while the job is still on its way out, so events go on running here
        // until it has ended.
        ASSERT_TRUE(processEventsUntil([&] { return !window.busy(); }));
        EXPECT_TRUE(cancelled);
        EXPECT_TRUE(dialogue.questions.isEmpty());  // a stop signal asks nothing
    }
}

}  // namespace

// What a job went on without shows under the Saved-in line, in the window's normal colour,
// wrapped to the window's width, and as the status text's tooltip; the texts stay the job's.
TEST(BusyWindow, TheNoteOfAJobShowsUnderTheSavedInLineAndAsTheTooltipOfItsStatusText)
{
    // The job function reads this string by reference, so the test can give each job another note.
    // It is changed only while the window is idle, when no job thread is reading it.
    std::string note = "passed over 2 files that are not pictures: IMG_1.AAE, IMG_2.MOV";
    MainWindow window([&](const JobRequest&, StatusChannel& status, std::stop_token) {
        status.setAlertx("图片处理~");
        // Written between two status texts, so the checks show that a later text replaces the
        // message but keeps the note as its tooltip.
        status.setNote(note);
        status.setAlertx("处理完成~");
    });
    window.show();
    // The size before any note, against which the width is compared after the long one.
    const QSize fitted = window.size();
    Driver driver(window);
    driver.chooseFolder("/pics");
    driver.start("1");
    ASSERT_TRUE(driver.waitUntilIdle());
    const QLabel* lalert = child<QLabel>(window, "lalert");
    EXPECT_EQ(lalert->text(), QStringLiteral("处理完成~"));
    EXPECT_EQ(lalert->toolTip(), QString::fromStdString(note));
    EXPECT_EQ(shownNote(window), QString::fromStdString(note));
    EXPECT_EQ(shownReason(window), QString());  // the Saved-in line stays
    const auto* lnote = child<QLabel>(window, "lnote");
    EXPECT_EQ(lnote->palette().color(QPalette::WindowText),
              QApplication::palette().color(QPalette::WindowText));
    // The note ends above the top of l01, so the two do not overlap.
    EXPECT_LT(lnote->geometry().bottom(), child<QWidget>(window, "l01")->geometry().top());

    // A long note takes more lines, not a wider window.
    note =
        "passed over 40 files that are not pictures: holiday-2024-08-03-beach-morning.AAE, "
        "holiday-2024-08-03-beach-morning.MOV, holiday-2024-08-03-beach-evening.AAE, …; "
        "holiday-2024-08-04-harbour.JPG is cut short: its lower part is missing";
    driver.start("1");
    ASSERT_TRUE(driver.waitUntilIdle());
    // Geometry is normally brought up to date by later events. Doing the layout now and running
    // what is pending makes the sizes below those of the new text.
    window.layout()->activate();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownNote(window), QString::fromStdString(note));
    EXPECT_EQ(window.width(), fitted.width());
    // The label is higher than two lines of text, so the note really wraps and is not cut off at
    // one line.
    EXPECT_GT(lnote->height(), 2 * lnote->fontMetrics().height());
    EXPECT_LE(lnote->geometry().right(), window.width());

    // The next job begins without it.
    note.clear();
    // This job writes an empty note, and the label must then be hidden, not left as an empty line.
    driver.start("1");
    ASSERT_TRUE(driver.waitUntilIdle());
    EXPECT_EQ(shownNote(window), QString());
}
