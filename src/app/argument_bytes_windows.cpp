// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/argument_bytes.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "base/wide_text.h"

// Takes the arguments and environment from the system's UTF-16, and uses UTF-8 only where a text
// is held as bytes. The ANSI argv is read only when the wide command line cannot be split.
QString decodeArgument(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string encodeArgument(const QString& text)
{
    return utf8Of(text.toStdWString());
}

QStringList programArguments(int argc, const char* const* argv)
{
    int count = 0;
    // The returned array is owned here and freed with LocalFree, so its strings are copied into
    // the list first.
    LPWSTR* const wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        // Out of memory: the ANSI arguments are all there is.
        QStringList arguments;
        for (int i = 0; i < argc; ++i) {
            arguments << QString::fromLocal8Bit(argv[i]);
        }
        return arguments;
    }
    QStringList arguments;
    for (int i = 0; i < count; ++i) {
        arguments << QString::fromWCharArray(wide[i]);
    }
    ::LocalFree(wide);
    return arguments;
}

QProcessEnvironment programEnvironment(std::initializer_list<const char*>)
{
    return QProcessEnvironment::systemEnvironment();
}
