// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The texts of the command line, and the std::string paths taken from them.
//
// POSIX: paths on the command line are bytes, and need not be valid UTF-8 (a folder named
// $'caf\xe9' from an old camera or a Latin-1 system). Qt decodes such bytes to U+FFFD and
// cannot get them back, so the arguments are decoded here without loss instead: valid UTF-8
// becomes its characters, and each byte of an invalid sequence becomes the lone surrogate
// U+DC80 + (byte - 0x80), which no valid UTF-8 yields (the "surrogateescape" of Python).
// Such a text can be parsed and shown like any other; encodeArgument gives its bytes back.
//
// Windows: the command line is UTF-16 and a path is held as UTF-8, so the texts are decoded
// from and encoded to UTF-8; a lone surrogate, which UTF-8 cannot hold, is encoded as U+FFFD.

// The text of an argument's bytes, without loss on POSIX.
QString decodeArgument(std::string_view bytes);

// The bytes of a text from decodeArgument, exactly as they were; any other text as UTF-8.
std::string encodeArgument(const QString& text);

// The given arguments, each decoded with decodeArgument.
QStringList decodeArguments(int argc, const char* const* argv);

// The program's own arguments, given main's argc and argv. POSIX: decodeArguments(argc, argv).
// Windows: argv is ignored, since it holds the arguments in the ANSI code page, which lacks
// most characters; they are read from the UTF-16 command line instead.
QStringList programArguments(int argc, const char* const* argv);

// The program's environment, with the values of the named variables, which hold paths, decoded
// as the arguments are. POSIX: from their bytes with decodeArgument. Windows: as the system
// gives them, in UTF-16 already.
QProcessEnvironment programEnvironment(std::initializer_list<const char*> pathVariables);
