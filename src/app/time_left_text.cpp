// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/time_left_text.h"

#include <QCoreApplication>

// Words a duration in whole minutes, adding 30 before the truncating division, so 89 seconds gives
// 1 and 90 gives 2.
QString timeLeftText(long long seconds)
{
    const long long minutes = (seconds + 30) / 60;
    if (minutes < 1) {
        return QCoreApplication::translate("Window", "还需不到1分钟");
    }
    return QCoreApplication::translate("Window", "大约还需%1分钟").arg(minutes);
}
