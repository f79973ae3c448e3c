// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

#include <QString>
#include <QStringList>

// Paths on the command line are bytes, and need not be valid UTF-8 (a folder named
// $'caf\xe9' from an old camera or a Latin-1 system). Qt decodes such bytes to U+FFFD and
// cannot get them back, so the arguments are decoded here without loss instead: valid UTF-8
// becomes its characters, and each byte of an invalid sequence becomes the lone surrogate
// U+DC80 + (byte - 0x80), which no valid UTF-8 yields (the "surrogateescape" of Python).
// Such a text can be parsed and shown like any other; encodeArgument gives its bytes back.

// The text of an argument's bytes, without loss.
QString decodeArgument(std::string_view bytes);

// The bytes of a text from decodeArgument, exactly as they were; any other text as UTF-8.
std::string encodeArgument(const QString& text);

// The program's arguments, each decoded with decodeArgument.
QStringList decodeArguments(int argc, const char* const* argv);
