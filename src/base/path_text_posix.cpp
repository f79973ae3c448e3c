// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/path_text.h"

#include <QFile>

// Passes a path's bytes unchanged to and from std::filesystem, and leaves the conversion for Qt to
// QFile's decodeName and encodeName.
std::filesystem::path pathOf(std::string_view text)
{
    return std::filesystem::path(text);
}

std::string textOf(const std::filesystem::path& path)
{
    return path.native();
}

QString qtPathOf(std::string_view text)
{
    return QFile::decodeName(QByteArray(text.data(), qsizetype(text.size())));
}

std::string textOfQtPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}
