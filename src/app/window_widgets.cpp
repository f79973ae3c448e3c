// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/window_widgets.h"

#include <algorithm>
#include <array>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "app/status_text.h"
#include "app/widget_sizes.h"
#include "base/status_channel.h"

namespace {

constexpr int kSystemFontSize = 11;
constexpr int kAnsiFontSize = 8;

// Only the active and inactive groups: a disabled widget keeps the style's greyed text.
void setTextColour(QWidget* widget, QPalette::ColorRole role, Qt::GlobalColor colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, role, colour);
    palette.setColor(QPalette::Inactive, role, colour);
    widget->setPalette(palette);
}

template <typename Widget>
Widget* make(QWidget* window, const char* name)
{
    auto* widget = new Widget(window);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* makeLabel(QWidget* window, const char* name, const QString& text)
{
    auto* label = make<QLabel>(window, name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLabel* makeColouredLabel(QWidget* window, const char* name, const QString& text,
                          Qt::GlobalColor colour)
{
    QLabel* label = makeLabel(window, name, text);
    setTextColour(label, QPalette::WindowText, colour);
    return label;
}

QPushButton* makeButton(QWidget* window, const char* name, const QString& text)
{
    auto* button = make<QPushButton>(window, name);
    button->setText(text);
    return button;
}

QCheckBox* makeCheckBox(QWidget* window, const char* name, const QString& text, const QString& tip)
{
    auto* box = make<QCheckBox>(window, name);
    box->setText(text);
    box->setToolTip(tip);
    return box;
}

// A line that tells a job's outcome: wrapped to the width the columns give it, which it never
// widens, hidden while it has nothing to tell, and selectable, so that a path in it can be
// copied.
QLabel* makeOutcomeLine(QWidget* window, const char* name)
{
    QLabel* line = makeLabel(window, name, QString());
    line->setWordWrap(true);
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->hide();
    return line;
}

QListWidget* makeListBox(QWidget* window, const char* name)
{
    auto* list = make<QListWidget>(window, name);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    setSizeInChars(list, 30, 10);
    return list;
}

void makeWidgets(QWidget* window, WindowWidgets& w)
{
    // The working folder's text is the window's to set. A click opens the folder: it looks
    // like the link it is.
    w.l0 = makeColouredLabel(window, "l0", QString(), Qt::blue);
    QFont linkFont = w.l0->font();
    linkFont.setUnderline(true);
    w.l0->setFont(linkFont);
    w.l0->setCursor(Qt::PointingHandCursor);
    w.lreason = makeOutcomeLine(window, "lreason");
    setTextColour(w.lreason, QPalette::WindowText, Qt::red);
    w.lnote = makeOutcomeLine(window, "lnote");
    w.l01 = makeColouredLabel(window, "l01", QCoreApplication::translate("Window", "图片文件夹名"),
                              Qt::blue);
    w.l02 = makeColouredLabel(window, "l02", QCoreApplication::translate("Window", "背景音乐名"),
                              Qt::blue);
    w.ls1 = makeListBox(window, "ls1");
    w.ls2 = makeListBox(window, "ls2");

    w.b1 = makeButton(window, "b1", QCoreApplication::translate("Window", "1.选择图片文件夹"));
    setTextColour(w.b1, QPalette::ButtonText, Qt::red);
    w.b1->setFont(stockFont(kSystemFontSize));
    setWidthInChars(w.b1, 15);

    w.l1 = makeColouredLabel(
        window, "l1", QCoreApplication::translate("Window", "   2.输入视频时间(秒):"), Qt::red);
    w.l1->setFont(stockFont(kSystemFontSize));

    w.e1 = make<QLineEdit>(window, "e1");
    w.e1->setText(QStringLiteral("0"));
    setWidthInChars(w.e1, 8);

    w.b2 = makeButton(window, "b2", QCoreApplication::translate("Window", "3.开始生成视频   "));
    setTextColour(w.b2, QPalette::ButtonText, Qt::red);
    w.b2->setFont(stockFont(kSystemFontSize));
    setWidthInChars(w.b2, 15);

    w.b8 = makeButton(window, "b8", QCoreApplication::translate("Window", "添加背景音频(可选)"));
    setWidthInChars(w.b8, 15);

    w.l16 = makeLabel(window, "l16", QCoreApplication::translate("Window", "选择视频样式"));
    w.l16->setFont(stockFont(kAnsiFontSize));

    w.r1 = make<QRadioButton>(window, "r1");
    w.r1->setText(QCoreApplication::translate("Window", "横版"));
    w.r2 = make<QRadioButton>(window, "r2");
    w.r2->setText(QCoreApplication::translate("Window", "竖版"));
    w.colorx = new QButtonGroup(window);
    w.colorx->addButton(w.r1, 0);
    w.colorx->addButton(w.r2, 1);
    w.r1->setChecked(true);

    w.p1 = make<QProgressBar>(window, "p1");
    w.p1->setOrientation(Qt::Horizontal);
    w.p1->setRange(0, 100);
    w.p1->setValue(0);  // a new bar holds no value at all
    w.p1->setTextVisible(false);
    w.p1->setFixedWidth(100);

    w.lp1 = makeColouredLabel(window, "lp1", shownStatus(progressText(0)), Qt::blue);
    w.ltime = makeColouredLabel(window, "ltime", QString(), Qt::blue);
    w.ltime->hide();
    w.lalert = makeColouredLabel(window, "lalert",
                                 QCoreApplication::translate("Window", "请按步骤开始~"), Qt::red);

    w.crossfade =
        makeCheckBox(window, "crossfade", QCoreApplication::translate("Window", "转场淡化"),
                     QCoreApplication::translate("Window", "换图片时用半秒从一张淡化到下一张"));
    w.zoom =
        makeCheckBox(window, "zoom", QCoreApplication::translate("Window", "缓慢推近"),
                     QCoreApplication::translate("Window", "每张图片在显示时从画面中心缓慢放大"));
    w.fadeOut = makeCheckBox(window, "fadeOut", QCoreApplication::translate("Window", "音乐淡出"),
                             QCoreApplication::translate("Window", "音乐在最后2秒渐渐变为无声"));
    w.loopMusic = makeCheckBox(
        window, "loopMusic", QCoreApplication::translate("Window", "音乐循环"),
        QCoreApplication::translate("Window", "音乐比视频短时从头再播放，直到视频结束"));

    w.captions = makeCheckBox(
        window, "captions", QCoreApplication::translate("Window", "图片文字"),
        QCoreApplication::translate(
            "Window",
            "在每张图片上写它的文字：图片文件夹里 captions.txt 中它的那一行（UTF-8，一行一张图片："
            "文件名、冒号和空格、文字，如“IMG_0001.jpg: 湖边的早晨”；以 # "
            "开头的行略过），没有时用照片自带的说明（EXIF、XMP 或 Google Takeout .json）"));
    w.dateTaken =
        makeCheckBox(window, "dateTaken", QCoreApplication::translate("Window", "拍摄日期"),
                     QCoreApplication::translate("Window", "在每张图片的文字后写上它的拍摄日期"));
    w.lorder = makeLabel(window, "lorder", QCoreApplication::translate("Window", "顺序:"));
    w.order = make<QComboBox>(window, "order");
    w.order->addItems({QCoreApplication::translate("Window", "按文件名"),
                       QCoreApplication::translate("Window", "按拍摄时间")});
    w.order->setToolTip(QCoreApplication::translate(
        "Window", "按拍摄时间：按 EXIF 日期或 Google Takeout .json，没有日期的按文件名排在最后"));
    w.ltitle = makeLabel(window, "ltitle", QCoreApplication::translate("Window", "标题:"));
    w.title = make<QLineEdit>(window, "title");
    w.title->setToolTip(QCoreApplication::translate("Window", "写在第一张图片上，字比图片文字大"));
    setWidthInChars(w.title, 30);
}

void placeWidgets(QWidget* window, WindowWidgets& w)
{
    constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    constexpr Qt::Alignment centre = Qt::AlignCenter;

    // Every widget has an alignment, so none is stretched to its cell.
    w.grid = new QGridLayout(window);
    w.grid->setSpacing(0);
    w.grid->setContentsMargins(0, 0, 0, 0);
    w.grid->addWidget(w.l0, 0, 0, centre);
    // The outcome's lines span both columns and take their width (no alignment), the reason
    // in l0's place.
    w.grid->addWidget(w.lreason, 0, 0, 1, 2);
    w.grid->addWidget(w.lnote, 1, 0, 1, 2);
    w.grid->addWidget(w.l01, 2, 0, centre);
    w.grid->addWidget(w.l02, 2, 1, centre);
    w.grid->addWidget(w.ls1, 3, 0, centre);
    w.grid->addWidget(w.ls2, 3, 1, centre);
    w.grid->addWidget(w.b1, 4, 0, centre);
    w.grid->addWidget(w.b8, 4, 1, centre);
    w.grid->addWidget(w.l1, 5, 0, left);
    w.grid->addWidget(w.e1, 5, 0, right);
    w.grid->addWidget(w.l16, 5, 1, left);
    w.grid->addWidget(w.r1, 5, 1, centre);
    w.grid->addWidget(w.r2, 5, 1, right);
    // Cellmates lie side by side, r1 in its cell's centre: each column is at least as wide
    // as they need, whatever the platform's fonts make of their texts.
    w.grid->setColumnMinimumWidth(0, laidOutWidth(w.l1) + laidOutWidth(w.e1));
    w.grid->setColumnMinimumWidth(
        1, laidOutWidth(w.r1) + 2 * std::max(laidOutWidth(w.l16), laidOutWidth(w.r2)));
    w.grid->addWidget(w.b2, 6, 0, centre);
    w.grid->addWidget(w.ltime, 6, 1, centre);
    w.grid->addWidget(w.p1, 7, 0, left);
    w.grid->addWidget(w.lp1, 7, 0, right);
    w.grid->addWidget(w.lalert, 7, 1, centre);
    // The effects side by side under both columns; narrower than the two columns in either
    // language, so they widen neither.
    auto* effects = new QHBoxLayout;
    for (QCheckBox* box : {w.crossfade, w.zoom, w.fadeOut, w.loopMusic}) {
        effects->addWidget(box);
    }
    w.grid->addLayout(effects, 8, 0, 1, 2, left);
    // The words and the order in a row below, the title in one of its own, as narrow.
    auto* words = new QHBoxLayout;
    for (QWidget* widget :
         std::initializer_list<QWidget*>{w.captions, w.dateTaken, w.lorder, w.order}) {
        words->addWidget(widget);
    }
    w.grid->addLayout(words, 9, 0, 1, 2, left);
    auto* title = new QHBoxLayout;
    title->addWidget(w.ltitle);
    // Aligned, the box no longer makes its row expand (a line edit does), which would give the
    // row the grid's width and part the box from its label.
    title->addWidget(w.title, 0, left);
    w.grid->addLayout(title, 10, 0, 1, 2, left);
    // The room of an enlarged window goes to an empty row and column past the grid, which
    // keeps the grid in the top-left corner.
    w.grid->setRowStretch(11, 1);
    w.grid->setColumnStretch(2, 1);
}

// Tab goes through the widgets row by row, and the first focus is on the first step.
void chainFocus(const WindowWidgets& w)
{
    const std::array<QWidget*, 16> chain = {
        w.ls1,       w.ls2,  w.b1,      w.b8,        w.e1,       w.r1,        w.r2,    w.b2,
        w.crossfade, w.zoom, w.fadeOut, w.loopMusic, w.captions, w.dateTaken, w.order, w.title};
    for (std::size_t k = 1; k < chain.size(); ++k) {
        QWidget::setTabOrder(chain[k - 1], chain[k]);
    }
    w.b1->setFocus();
}

}  // namespace

WindowWidgets buildWidgets(QWidget* window)
{
    WindowWidgets widgets;
    makeWidgets(window, widgets);
    placeWidgets(window, widgets);
    chainFocus(widgets);
    return widgets;
}
