// SPDX-License-Identifier: GPL-3.0-or-later

#include "av/system_error_text.h"

#include <cstring>

// Asks glibc's strerrordesc_np, which does not translate its texts.
const char* systemErrorText(int error)
{
    return strerrordesc_np(error);
}
