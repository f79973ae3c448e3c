// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The encoding's time left as the window shows it, in the user's language: to the nearest
// minute ("大约还需3分钟"), or under half a minute "还需不到1分钟".
QString timeLeftText(long long seconds);
