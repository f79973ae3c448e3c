// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Readies the console the program runs in, if it has one, for what the program writes; call it
// first. Windows: the console shows the program's UTF-8 (its output code page is UTF-8 until the
// program exits, and then the one found again), and the standard streams on it pass the bytes
// unchanged, a line at a time. POSIX: nothing to do.
void prepareConsole();
