// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/widget_sizes.h"

#include <algorithm>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>

namespace {

// QLineEdit keeps this margin on each side of its text, inside the frame; Qt has no public
// name for it (QLineEditPrivate::horizontalMargin).
constexpr int kLineEditTextMargin = 2;

// An average character is the width of "0" in the widget's own font, the usual measure of
// toolkits that size widgets in characters. The font's mean glyph width is narrower than
// most Chinese texts need and would clip the buttons' labels.
int charsWide(const QWidget* widget, int chars)
{
    return chars * widget->fontMetrics().horizontalAdvance(QLatin1Char('0'));
}

}  // namespace

void setWidthInChars(QPushButton* button, int chars)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.features = QStyleOptionButton::None;
    // The same contents height QPushButton::sizeHint hands to the style. A label longer than
    // chars (a translation's) widens the button to it.
    const QSize contents(
        std::max(charsWide(button, chars), button->fontMetrics().horizontalAdvance(button->text())),
        std::max(button->fontMetrics().height(), 14));
    button->setFixedWidth(button->style()
                              ->sizeFromContents(QStyle::CT_PushButton, &option, contents, button)
                              .width());
}

void setWidthInChars(QLineEdit* entry, int chars)
{
    QStyleOptionFrame option;
    option.initFrom(entry);
    option.lineWidth = entry->hasFrame() ? entry->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       &option, entry)
                                         : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QMargins text = entry->textMargins();
    const QSize contents(
        charsWide(entry, chars) + 2 * kLineEditTextMargin + text.left() + text.right(),
        entry->fontMetrics().height());
    entry->setFixedWidth(
        entry->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, entry).width());
}

void setSizeInChars(QListWidget* list, int chars, int lines)
{
    // A line is as tall as the list's own rows; measured on a stand-in row, since the list
    // starts empty. A row need not be the font's line spacing: it has no leading where the
    // font has some.
    list->addItem(QStringLiteral("0"));
    const int rowHeight = list->sizeHintForRow(0);
    list->clear();
    const int frame = 2 * list->frameWidth();
    list->setFixedSize(charsWide(list, chars) + frame, lines * rowHeight + frame);
}

int laidOutWidth(const QWidget* widget)
{
    return std::clamp(widget->sizeHint().width(), widget->minimumWidth(), widget->maximumWidth());
}

QFont stockFont(int pointSize)
{
    QFont font = QApplication::font();
    font.setPointSize(pointSize);
    return font;
}
