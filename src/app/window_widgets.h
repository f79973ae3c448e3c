// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;

// The window's sixteen widgets, each named as its object name, the group that binds the
// orientation (id 0 landscape, 1 portrait), the row of check boxes of the effects below them
// and the rows of the words and the order below those, all unchecked, in name order, untitled, and
// the lines that tell a job's outcome, hidden until there is one to tell.
struct WindowWidgets {
    QLabel* l0 = nullptr;
    QLabel* lreason = nullptr;  // why a job or a start click stopped, in place of l0, red
    QLabel* lnote = nullptr;    // what a job went on without, under l0
    QLabel* l01 = nullptr;
    QLabel* l02 = nullptr;
    QListWidget* ls1 = nullptr;
    QListWidget* ls2 = nullptr;
    QPushButton* b1 = nullptr;
    QLabel* l1 = nullptr;
    QLineEdit* e1 = nullptr;
    QPushButton* b2 = nullptr;
    QPushButton* b8 = nullptr;
    QLabel* l16 = nullptr;
    QRadioButton* r1 = nullptr;
    QRadioButton* r2 = nullptr;
    QProgressBar* p1 = nullptr;
    QLabel* lp1 = nullptr;
    QLabel* ltime = nullptr;  // the encoding's time left, beside the start button, blue
    QLabel* lalert = nullptr;
    QButtonGroup* colorx = nullptr;
    QCheckBox* crossfade = nullptr;
    QCheckBox* zoom = nullptr;
    QCheckBox* fadeOut = nullptr;
    QCheckBox* loopMusic = nullptr;
    // The words on the pictures and the pictures' order in a row under the effects' (the
    // order's items: name, then date taken), the title in a row of its own below.
    QCheckBox* captions = nullptr;
    QCheckBox* dateTaken = nullptr;
    QLabel* lorder = nullptr;
    QComboBox* order = nullptr;
    QLabel* ltitle = nullptr;
    QLineEdit* title = nullptr;
    QGridLayout* grid = nullptr;
};

// Makes the widgets on window, in their order of making (a widget made later lies on top of
// one made earlier where they overlap), with their initial texts (l0's, the working folder,
// is left to the window), and places them on a grid in the window's top-left corner. Tab goes
// through them row by row, and the first focus is on b1, the first step. Connects nothing.
WindowWidgets buildWidgets(QWidget* window);
