// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/main_window.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

#include <gtest/gtest.h>

#include "gui_wait.h"
#include "support/temp_work_folder.h"
#include "window_children.h"

namespace fs = std::filesystem;

namespace {

// Windows here never start a job.
void noJob(const JobRequest&, StatusChannel&, std::stop_token) {}

// Pairs the name by which child() finds a widget with the text that widget must show.
struct TextCase {
    const char* name;
    QString text;
};

TEST(MainWindowAtStart, ShowsTheInitialTextsAndValues)
{
    const MainWindow window(noJob);
    EXPECT_EQ(window.windowTitle(), "Vexilo");

    const std::vector<TextCase> texts = {
        {"l01", QStringLiteral("图片文件夹名")},
        {"l02", QStringLiteral("背景音乐名")},
        {"l1", QStringLiteral("   2.输入视频时间(秒):")},
        {"l16", QStringLiteral("选择视频样式")},
        {"lp1", QStringLiteral("当前进度0%")},
        {"lalert", QStringLiteral("请按步骤开始~")},
    };
    for (const TextCase& c : texts) {
        // A null result skips this comparison instead of being dereferenced, so the remaining rows
        // are still checked.
        if (const auto* label = child<QLabel>(window, c.name)) {
            EXPECT_EQ(label->text(), c.text) << c.name;
        }
    }
    const std::vector<TextCase> buttonTexts = {
        {"b1", QStringLiteral("1.选择图片文件夹")},
        {"b2", QStringLiteral("3.开始生成视频   ")},
        {"b8", QStringLiteral("添加背景音频(可选)")},
        {"r1", QStringLiteral("横版")},
        {"r2", QStringLiteral("竖版")},
    };
    for (const TextCase& c : buttonTexts) {
        // QAbstractButton is the common base of push buttons and radio buttons, so one table
        // serves both kinds.
        if (const auto* button = child<QAbstractButton>(window, c.name)) {
            EXPECT_EQ(button->text(), c.text) << c.name;
            EXPECT_TRUE(button->isEnabled()) << c.name;
        }
    }

    // The top label tells where the videos are kept: videos in the current directory.
    const auto* l0 = child<QLabel>(window, "l0");
    EXPECT_TRUE(l0->text().startsWith(QStringLiteral("视频保存在:"))) << l0->text().toStdString();
    // The newline after the path is part of the comparison: without it a longer folder name that
    // merely begins with "videos" would pass too.
    EXPECT_TRUE(l0->toolTip().startsWith(
        QString::fromStdString((fs::current_path() / "videos").string() + "\n")))
        << l0->toolTip().toStdString();

    EXPECT_EQ(child<QListWidget>(window, "ls1")->count(), 0);
    EXPECT_EQ(child<QListWidget>(window, "ls2")->count(), 0);
    EXPECT_EQ(child<QLineEdit>(window, "e1")->text(), "0");
    EXPECT_TRUE(child<QRadioButton>(window, "r1")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(window, "r2")->isChecked());
    const auto* p1 = child<QProgressBar>(window, "p1");
    EXPECT_EQ(p1->value(), 0);
    EXPECT_EQ(p1->minimum(), 0);
    EXPECT_EQ(p1->maximum(), 100);
    EXPECT_EQ(p1->orientation(), Qt::Horizontal);
    // The bar draws no percentage of its own; the label lp1 carries it as text.
    EXPECT_FALSE(p1->isTextVisible());
    EXPECT_FALSE(window.busy());
}

TEST(MainWindowAtStart, HaveTheirColoursAndFonts)
{
    const MainWindow window(noJob);
    // QLabel draws its text in the WindowText role, so that is the palette entry to compare.
    const std::vector<std::pair<const char*, Qt::GlobalColor>> labelColours = {
        {"l0", Qt::blue}, {"l01", Qt::blue}, {"l02", Qt::blue},
        {"l1", Qt::red},  {"lp1", Qt::blue}, {"lalert", Qt::red},
    };
    for (const auto& [name, colour] : labelColours) {
        EXPECT_EQ(child<QWidget>(window, name)->palette().color(QPalette::WindowText),
                  QColor(colour))
            << name;
    }
    for (const char* name : {"b1", "b2"}) {
        // The two colour groups are asked for separately, since red set for the whole palette
        // would pass the Active check and still lose the greyed look of a disabled button.
        const QPalette palette = child<QWidget>(window, name)->palette();
        EXPECT_EQ(palette.color(QPalette::Active, QPalette::ButtonText), QColor(Qt::red)) << name;
        // Disabled (b2 while a job runs) keeps the style's greyed text.
        EXPECT_NE(palette.color(QPalette::Disabled, QPalette::ButtonText), QColor(Qt::red)) << name;
    }
    // b8 is the optional step and is not marked red: its text colour must be the application's
    // own.
    EXPECT_EQ(child<QWidget>(window, "b8")->palette().color(QPalette::ButtonText),
              QApplication::palette().color(QPalette::ButtonText));

    const QString family = QApplication::font().family();
    // e1 is compared with the application font's size, not with a number, because that default
    // differs between systems. The family must be the application's for all five, so a changed
    // size may not bring another typeface with it.
    const std::vector<std::pair<const char*, int>> pointSizes = {
        {"b1", 11}, {"l1", 11}, {"b2", 11}, {"l16", 8}, {"e1", QApplication::font().pointSize()},
    };
    for (const auto& [name, size] : pointSizes) {
        const QFont font = child<QWidget>(window, name)->font();
        EXPECT_EQ(font.family(), family) << name;
        EXPECT_EQ(font.pointSize(), size) << name;
    }
}

// Presses and releases the left mouse button in the middle of the widget.
void click(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // In a release event the left button is the cause but is no longer held, hence LeftButton
    // followed by NoButton. The press before it names the button in both places.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, without the event queue, so whatever the click causes directly
    // has happened when this function returns.
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

TEST(WorkingFolderLabel, ShowsWhereTheVideosAreKeptInPlaceOfTheChatGroup)
{
    MainWindow window(noJob);
    const auto* l0 = child<QLabel>(window, "l0");

    window.setWorkingFolder("/srv/slides");
    // The expected path goes through toNativeSeparators so that the same test holds where folders
    // are separated by a backslash.
    const QString videos = QDir::toNativeSeparators(QStringLiteral("/srv/slides/videos"));
    EXPECT_EQ(l0->text(), QStringLiteral("视频保存在:") + videos);
    EXPECT_EQ(l0->toolTip(), videos + QStringLiteral("\n点击打开文件夹"));
    EXPECT_FALSE(l0->text().contains(QStringLiteral("QQ")));

    // The per-user working folder, as the menu entry starts the window: "~" stands for the
    // home folder where '/' separates, as people write it there; Windows has no such form.
    window.setWorkingFolder(fs::path(QDir::homePath().toStdString()) / "Vexilo");
    const QString homeVideos = QDir::toNativeSeparators(QDir::homePath() + "/Vexilo/videos");
    const QString shown =
        QDir::separator() == u'/' ? QStringLiteral("~/Vexilo/videos") : homeVideos;
    const QString prefix = QStringLiteral("视频保存在:");
    // The length of the home folder depends on the machine, so the test measures the full text in
    // the label's own font and then expects either the whole path or a shortened one, by the same
    // limit: the width of ls1.
    if (l0->fontMetrics().horizontalAdvance(prefix + shown) <=
        child<QWidget>(window, "ls1")->width()) {
        EXPECT_EQ(l0->text(), prefix + shown);
    } else {
        // A home folder too long for the list box's width (C:\Users\<name> is) loses its
        // middle.
        EXPECT_TRUE(l0->text().startsWith(prefix + shown.left(3))) << l0->text().toStdString();
        EXPECT_TRUE(l0->text().contains(QChar(0x2026))) << l0->text().toStdString();
        EXPECT_TRUE(l0->text().endsWith(QStringLiteral("videos"))) << l0->text().toStdString();
    }
    // The tooltip has the full path without "~" in both cases, so nothing is lost when the label
    // shortens it.
    EXPECT_EQ(l0->toolTip(), homeVideos + QStringLiteral("\n点击打开文件夹"));
    // It looks like the link it is.
    EXPECT_EQ(l0->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_TRUE(l0->font().underline());
    EXPECT_EQ(l0->cursor().shape(), Qt::PointingHandCursor);
}

TEST(WorkingFolderLabel, ALongPathIsElidedInItsMiddleAndTheWindowKeepsItsWidth)
{
    MainWindow window(noJob);
    window.setWorkingFolder("/srv/slides");
    window.show();
    QCoreApplication::processEvents();
    // The width is read after the window is shown and its pending events are handled, so it is the
    // settled width for a short path.
    const int fittedWidth = window.width();
    const auto* l0 = child<QLabel>(window, "l0");

    // 120 letters are far more than a list box about 30 digits wide can hold, so this path has to
    // be shortened whatever the font.
    const std::string deep = "/media/ann/USB STICK/" + std::string(120, 'x') + "/end";
    window.setWorkingFolder(deep);
    // activate() recomputes the layout now. Without it the width below might be read before the
    // new text had any effect on it, and the comparison would prove nothing.
    window.layout()->activate();
    QCoreApplication::processEvents();

    EXPECT_TRUE(l0->text().startsWith(QStringLiteral("视频保存在:") +
                                      QDir::toNativeSeparators(QStringLiteral("/media/"))))
        << l0->text().toStdString();
    EXPECT_TRUE(l0->text().endsWith(QDir::toNativeSeparators(QStringLiteral("end/videos"))))
        << l0->text().toStdString();
    EXPECT_TRUE(l0->text().contains(QChar(0x2026))) << l0->text().toStdString();  // "…"
    // Shortening is measured in pixels, not in characters: the text with its ellipsis may be at
    // most as wide as the list box.
    EXPECT_LE(l0->fontMetrics().horizontalAdvance(l0->text()),
              child<QWidget>(window, "ls1")->width());
    EXPECT_EQ(l0->toolTip(), QDir::toNativeSeparators(QString::fromStdString(deep + "/videos")) +
                                 QStringLiteral("\n点击打开文件夹"));
    EXPECT_EQ(window.width(), fittedWidth);
}

TEST(WorkingFolderLabel, AClickOpensTheKeptVideosFolderOrTheWorkingFolderBeforeThereIsOne)
{
    // Declared before the window, the folder is destroyed after it and so exists for as long as
    // the window can refer to it.
    const TempWorkFolder work;
    MainWindow window(noJob);
    std::vector<QUrl> opened;
    // The opener given here only records the address, so the test needs no file manager, and the
    // length of the list tells how many clicks have opened something.
    window.setFolderOpener([&](const QUrl& folder) { opened.push_back(folder); });
    window.setWorkingFolder(work.path());
    window.show();
    auto* l0 = child<QLabel>(window, "l0");

    click(l0);
    // The size is asserted, not just expected, because back() on an empty vector is undefined.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.back(), QUrl::fromLocalFile(QString::fromStdString(work.str())));
    EXPECT_TRUE(opened.back().isLocalFile());

    // newvideo holds only the last video; the kept ones are in videos.
    fs::create_directory(work / "newvideo");
    click(l0);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened.back(), QUrl::fromLocalFile(QString::fromStdString(work.str())));

    // From here on the same click must lead to videos: the label looks for the folder at the time
    // of the click, not when the working folder is set.
    fs::create_directory(work / "videos");
    click(l0);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened.back(),
              QUrl::fromLocalFile(QString::fromStdString((work / "videos").string())));

    // Other buttons and other widgets open nothing.
    QMouseEvent rightRelease(QEvent::MouseButtonRelease, QPointF(2, 2),
                             l0->mapToGlobal(QPointF(2, 2)), Qt::RightButton, Qt::NoButton,
                             Qt::NoModifier);
    QApplication::sendEvent(l0, &rightRelease);
    click(child<QLabel>(window, "l01"));
    // The count is still 3, so neither the right button on l0 nor the left click on l01 has added
    // an address.
    EXPECT_EQ(opened.size(), 3u);
}

// The focus widget is looked up once, so press and release go to the same widget even if the press
// moves the focus. A failed ASSERT_NE leaves only this function; the calling test runs on.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(focus, &press);
    QApplication::sendEvent(focus, &release);
}

// Gives "(none)" when nothing has the focus, so a lost focus shows up as a readable difference in
// the compared text.
std::string focusName()
{
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus->objectName().toStdString() : "(none)";
}

// The window opens on the first step, choosing the folder, and Tab goes through the window row
// by row and round, the list boxes' row included; Shift+Tab goes back. Of the orientation's
// two buttons Tab stops at the first (Qt's way with a group; the arrow keys move between them).
TEST(MainWindowKeyboard, TabFollowsTheRowsFromTheFirstStep)
{
    MainWindow window(noJob);
    window.show();
    window.activateWindow();
    // Focus comes with the window's activation, which may take several rounds of events. The steps
    // below make no sense without it, so the test ends here if it does not arrive.
    ASSERT_TRUE(processEventsUntil([] { return QApplication::focusWidget() != nullptr; }));

    const std::string rows =
        "b1 b8 e1 r1 b2 crossfade zoom fadeOut loopMusic captions dateTaken order title ls1 ls2 b1";
    // b1 stands at both ends of the list, so the number of spaces is the number of key presses for
    // one full round: 16 names, 15 steps.
    const auto steps = std::count(rows.begin(), rows.end(), ' ');
    std::string tabbed = focusName();
    for (int k = 0; k < steps; ++k) {
        pressKey(Qt::Key_Tab);
        tabbed.append(" ").append(focusName());
    }
    EXPECT_EQ(tabbed, rows);

    std::string back = focusName();
    for (int k = 0; k < steps; ++k) {
        // Qt reports Shift+Tab as a key of its own, Key_Backtab. The walk starts on b1, where the
        // forward round ended, and each name is put in front, so the result reads in forward order
        // and can be compared with the same list.
        pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        back = focusName() + " " + back;
    }
    EXPECT_EQ(back, rows);
}

// chars is a width in digits "0" of the widget's own font, not in pixels.
struct WidthCase {
    const char* name;
    int chars;
};

TEST(MainWindowSizes, WidthsCountAverageCharactersOfTheWidgetsOwnFont)
{
    const MainWindow window(noJob);
    // The style's frame and padding come on top of the characters.
    constexpr int kMostPadding = 40;
    // With a digit 8 pixels wide, a button of 15 characters must measure from 120 to 160 pixels.
    for (const WidthCase& c : {WidthCase{"ls1", 30}, WidthCase{"ls2", 30}, WidthCase{"b1", 15},
                               WidthCase{"b2", 15}, WidthCase{"b8", 15}, WidthCase{"e1", 8}}) {
        const QWidget* widget = child<QWidget>(window, c.name);
        const int chars = c.chars * widget->fontMetrics().horizontalAdvance(QLatin1Char('0'));
        EXPECT_GE(widget->width(), chars) << c.name;
        EXPECT_LE(widget->width(), chars + kMostPadding) << c.name;
    }
    // b1 (11 points) and b8 (the default font) are both 15 characters wide, each in its own
    // font, with the same padding.
    const QWidget* b1 = child<QWidget>(window, "b1");
    const QWidget* b8 = child<QWidget>(window, "b8");
    // Equal padding cancels out in the difference. With digits of 9 and 7 pixels, b1 must be
    // exactly 15 * 2 = 30 pixels wider than b8.
    EXPECT_EQ(b1->width() - b8->width(),
              15 * (b1->fontMetrics().horizontalAdvance(QLatin1Char('0')) -
                    b8->fontMetrics().horizontalAdvance(QLatin1Char('0'))));
    EXPECT_EQ(child<QWidget>(window, "p1")->width(), 100);
}

TEST(MainWindowSizes, EveryButtonLabelFitsItsButton)
{
    const MainWindow window(noJob);
    for (const char* name : {"b1", "b2", "b8"}) {
        const auto* button = child<QPushButton>(window, name);
        // The comparison is strict because the button's frame needs room beside the text.
        EXPECT_LT(button->fontMetrics().horizontalAdvance(button->text()), button->width()) << name;
    }
}

TEST(MainWindowSizes, ListBoxesShowTenLines)
{
    MainWindow window(noJob);
    auto* ls1 = child<QListWidget>(window, "ls1");
    // Eleven entries are one more than should fit: the tenth must be wholly visible and the
    // eleventh must not.
    for (int row = 0; row < 11; ++row) {
        ls1->addItem(QString::number(row));
    }
    window.show();
    QCoreApplication::processEvents();
    const int viewHeight = ls1->viewport()->height();
    EXPECT_LE(ls1->visualItemRect(ls1->item(9)).bottom(), viewHeight - 1);
    EXPECT_GT(ls1->visualItemRect(ls1->item(10)).bottom(), viewHeight - 1);
}

// Several widgets may share one cell, as l16, r1 and r2 do, and are then told apart by their
// horizontal alignment.
struct Placement {
    const char* name;
    int row;
    int column;
    Qt::Alignment horizontal;  // left, right or centre within the cell
};

// Row 1 holds the note, hidden while there is none.
const std::vector<Placement> kPlacements = {
    {"l0", 0, 0, Qt::AlignHCenter},  {"l01", 2, 0, Qt::AlignHCenter},
    {"l02", 2, 1, Qt::AlignHCenter}, {"ls1", 3, 0, Qt::AlignHCenter},
    {"ls2", 3, 1, Qt::AlignHCenter}, {"b1", 4, 0, Qt::AlignHCenter},
    {"b8", 4, 1, Qt::AlignHCenter},  {"l1", 5, 0, Qt::AlignLeft},
    {"e1", 5, 0, Qt::AlignRight},    {"l16", 5, 1, Qt::AlignLeft},
    {"r1", 5, 1, Qt::AlignHCenter},  {"r2", 5, 1, Qt::AlignRight},
    {"b2", 6, 0, Qt::AlignHCenter},  {"p1", 7, 0, Qt::AlignLeft},
    {"lp1", 7, 0, Qt::AlignRight},   {"lalert", 7, 1, Qt::AlignHCenter},
};

// Each test gets a new window, already shown and laid out, so sizes changed by one test do not
// reach the next.
class MainWindowLayout : public testing::Test {
protected:
    void SetUp() override
    {
        window.show();
        grid = qobject_cast<QGridLayout*>(window.layout());
        // A failed assertion in SetUp keeps the test body from running, so the tests can use grid
        // without checking it.
        ASSERT_NE(grid, nullptr);
        settle();
    }

    // Has to be called after each change of text or size and before geometry is read. activate()
    // computes the layout at once, and processEvents() then delivers the events that follow from
    // it.
    void settle()
    {
        grid->activate();
        QCoreApplication::processEvents();
    }

    // Every widget sits in its cell as placed, at its own size, centred vertically; each
    // column and row is as large as its largest widget.
    void expectPlacedInGrid()
    {
        // operator[] starts a missing entry at 0, so the first widget of a column or row sets the
        // maximum.
        std::map<int, int> columnWidths;
        std::map<int, int> rowHeights;
        for (const Placement& p : kPlacements) {
            const QWidget* widget = child<QWidget>(window, p.name);
            const QRect cell = grid->cellRect(p.row, p.column);
            const QRect at = widget->geometry();
            // The widget's own size is its hint, raised to the minimum and then cut to the
            // maximum. A hint of 80 with both limits at 100 gives 100.
            const QSize own = widget->sizeHint()
                                  .expandedTo(widget->minimumSize())
                                  .boundedTo(widget->maximumSize());
            EXPECT_EQ(at.size(), own) << p.name << " is stretched or squeezed";
            if (p.horizontal == Qt::AlignLeft) {
                EXPECT_EQ(at.left(), cell.left()) << p.name;
            } else if (p.horizontal == Qt::AlignRight) {
                EXPECT_EQ(at.right(), cell.right()) << p.name;
            } else {
                // Centres are whole pixels, so rounding may put them one apart: a widget 20 wide
                // in a cell 33 wide lies at 6 to 25 with centre 15, while the cell's centre is 16.
                EXPECT_LE(std::abs(at.center().x() - cell.center().x()), 1) << p.name;
            }
            EXPECT_LE(std::abs(at.center().y() - cell.center().y()), 1) << p.name;
            columnWidths[p.column] = std::max(columnWidths[p.column], at.width());
            rowHeights[p.row] = std::max(rowHeights[p.row], at.height());
        }
        for (const auto& [column, width] : columnWidths) {
            // The largest single widget decides, not the sum of those sharing a cell. Equality
            // also rules out spare space in the column.
            EXPECT_EQ(grid->cellRect(0, column).width(), width) << "column " << column;
        }
        for (const auto& [row, height] : rowHeights) {
            EXPECT_EQ(grid->cellRect(row, 0).height(), height) << "row " << row;
        }
    }

    // The order is that of kPlacements, so two results can be compared as a whole.
    std::vector<QRect> geometries() const
    {
        std::vector<QRect> all;
        for (const Placement& p : kPlacements) {
            all.push_back(child<QWidget>(window, p.name)->geometry());
        }
        return all;
    }

    MainWindow window{noJob};
    // Belongs to the window and is only borrowed here; it is null until SetUp has run.
    QGridLayout* grid = nullptr;
};

TEST_F(MainWindowLayout, PlacesEveryWidgetInItsCellWithoutGapsFromTheTopLeftCorner)
{
    expectPlacedInGrid();
    EXPECT_EQ(grid->cellRect(0, 0).topLeft(), QPoint(0, 0));
    for (int row = 1; row < 8; ++row) {
        // bottom() is the last line inside the cell, so the next row has to start one below it. A
        // row of height 0 has its bottom one above its top, so the rule holds across an empty row
        // too.
        EXPECT_EQ(grid->cellRect(row, 0).top(), grid->cellRect(row - 1, 0).bottom() + 1) << row;
    }
    EXPECT_EQ(grid->cellRect(0, 1).left(), grid->cellRect(0, 0).right() + 1);
}

// The rows of the effects, the words and the title under the grid: each widget at its own
// width, the first at the left edge, the next after it at the same spacing in every row.
TEST_F(MainWindowLayout, TheRowsUnderTheGridArePackedFromTheLeft)
{
    const std::vector<std::vector<const char*>> rows = {
        {"crossfade", "zoom", "fadeOut", "loopMusic"},
        {"captions", "dateTaken", "lorder", "order"},
        {"ltitle", "title"},
    };
    // Collects the distinct distances between neighbours over all three rows; a single value at
    // the end means the spacing is the same everywhere.
    std::set<int> gaps;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // These rows continue the grid's numbering at 8, directly below the last row in
        // kPlacements.
        const QRect cell = grid->cellRect(8 + static_cast<int>(r), 0);
        int next = cell.left();
        for (const char* name : rows[r]) {
            const QWidget* widget = child<QWidget>(window, name);
            const QRect at = widget->geometry();
            const QSize own = widget->sizeHint()
                                  .expandedTo(widget->minimumSize())
                                  .boundedTo(widget->maximumSize());
            EXPECT_EQ(at.width(), own.width()) << name;
            EXPECT_LE(std::abs(at.center().y() - cell.center().y()), 1) << name;
            // next equals the cell's left edge only for the first widget of a row. After one that
            // ends at pixel 49 it is 50, and a neighbour starting at 56 adds a gap of 6.
            if (next == cell.left()) {
                EXPECT_EQ(at.left(), next) << name;
            } else {
                gaps.insert(at.left() - next);
            }
            next = at.right() + 1;
        }
    }
    EXPECT_EQ(gaps.size(), 1U);
}

TEST_F(MainWindowLayout, AnEnlargedWindowLeavesTheGridAsItIs)
{
    const std::vector<QRect> before = geometries();
    // The extra space must stay outside the grid: if columns or rows shared it, the widgets
    // aligned right or centred would move.
    window.resize(window.width() + 300, window.height() + 200);
    settle();
    EXPECT_EQ(geometries(), before);
}

TEST_F(MainWindowLayout, ColumnsFollowTheProgressTextAndTheStatusMessage)
{
    auto* lalert = child<QLabel>(window, "lalert");
    auto* lp1 = child<QLabel>(window, "lp1");
    // The widths with the initial texts are kept so that the end of the test can require exactly
    // these again.
    const int column0 = grid->cellRect(0, 0).width();
    const int column1 = grid->cellRect(0, 1).width();

    lalert->setText(QString(80, QChar('~')));
    lp1->setText(QString(100, QChar('8')));
    settle();
    EXPECT_GT(grid->cellRect(0, 1).width(), column1);
    EXPECT_GT(grid->cellRect(0, 0).width(), column0);
    // The window has to grow with its columns, or the right end of the long message would be cut
    // off.
    EXPECT_GE(window.width(), grid->cellRect(0, 1).right() + 1);
    expectPlacedInGrid();

    // Short texts must let both columns shrink again; a layout that only ever grew would fail the
    // two comparisons below.
    lalert->setText(QStringLiteral("生成完成~"));
    lp1->setText(QStringLiteral("当前进度100%"));
    settle();
    EXPECT_EQ(grid->cellRect(0, 1).width(), column1);
    EXPECT_EQ(grid->cellRect(0, 0).width(), column0);
}

TEST_F(MainWindowLayout, TheWindowShrinksBackAfterALongMessageUnlessTheUserSizedIt)
{
    auto* lalert = child<QLabel>(window, "lalert");
    const QSize fitted = window.size();

    lalert->setText(QStringLiteral("生成视频，耐心等待~") + QString(40, QChar('~')));
    settle();
    EXPECT_GT(window.width(), fitted.width());
    lalert->setText(QStringLiteral("生成完成~"));
    settle();
    // As long as the size has not been set from outside, the window follows its contents in both
    // directions, back to the very size it started with.
    EXPECT_EQ(window.size(), fitted);

    // The chosen size is larger than the contents need, so a window that still fitted itself to
    // its contents would shrink and be noticed.
    const QSize chosen(fitted.width() + 200, fitted.height() + 50);
    window.resize(chosen);
    settle();
    lalert->setText(QStringLiteral("生成视频，耐心等待~"));
    settle();
    lalert->setText(QStringLiteral("生成完成~"));
    settle();
    // Checked after two changes of message, because either of them could have triggered a new fit.
    EXPECT_EQ(window.size(), chosen);
}

}  // namespace
