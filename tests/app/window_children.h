// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

#include <gtest/gtest.h>

// The window's widget of the given object name and type; fails the test when there is none.
template <typename Widget>
Widget* child(const QWidget& window, const char* name)
{
    auto* widget = window.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << "no widget named " << name;
    return widget;
}
