// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How the ffmpeg program describes the system's error number `error` at the end of a line:
// untranslated, as its C locale gives it; null for a number the system has no text for.
const char* systemErrorText(int error);
