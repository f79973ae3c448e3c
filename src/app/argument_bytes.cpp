// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/argument_bytes.h"

// Decodes argv in order, argv[0] included, so list positions match those of argv.
QStringList decodeArguments(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << decodeArgument(argv[i]);
    }
    return arguments;
}
