// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/console.h"

// A terminal shows the bytes it is given, in the encoding of the user's locale.
void prepareConsole() {}
