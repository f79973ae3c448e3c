// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/path_text.h"

#include "base/wide_text.h"

// Converts the program's UTF-8 paths to wide ones and back, with wideOf and utf8Of for
// std::filesystem and QString's UTF-8 functions for Qt.
std::filesystem::path pathOf(std::string_view text)
{
    return std::filesystem::path(wideOf(text));
}

std::string textOf(const std::filesystem::path& path)
{
    return utf8Of(path.native());
}

QString qtPathOf(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string textOfQtPath(const QString& path)
{
    return path.toUtf8().toStdString();
}
