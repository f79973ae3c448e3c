// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Makes a QGuiApplication on the "offscreen" platform, once for the test program, unless there
// is an application object already: drawing words needs Qt's fonts.
void needGuiApplication();
