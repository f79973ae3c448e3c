// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QFont;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

// Widths are counted in average characters of the widget's own font, so each helper must be
// called after the widget's font is set. The style's frame and padding come on top. A button
// is made wide enough for its label too, so it must be given its label first.
void setWidthInChars(QPushButton* button, int chars);
void setWidthInChars(QLineEdit* entry, int chars);
void setSizeInChars(QListWidget* list, int chars, int lines);

// The width a layout gives the widget: its size hint within its fixed or bounded width.
int laidOutWidth(const QWidget* widget);

// Stand-in for the Windows stock fonts "system" and "ansi": the application's default
// family at the given point size.
QFont stockFont(int pointSize);
