// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/duration_text.h"

#include <cmath>
#include <limits>

#include <QRegularExpression>

std::optional<int> readDuration(const QString& text)
{
    static const QRegularExpression wholeNumber(QStringLiteral(R"(^[+-]?[0-9]+$)"));
    // Needs a point or an exponent; "inf" and "nan" are not numbers here.
    static const QRegularExpression realNumber(QStringLiteral(
        R"(^[+-]?(([0-9]+\.[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?|[0-9]+[eE][+-]?[0-9]+)$)"));

    const QString number = text.trimmed();
    bool ok = false;
    if (wholeNumber.match(number).hasMatch()) {
        const int value = number.toInt(&ok);  // fails on overflow
        return ok ? std::optional<int>(value) : std::nullopt;
    }
    if (!realNumber.match(number).hasMatch()) {
        return std::nullopt;
    }
    const double value = std::trunc(number.toDouble(&ok));  // "1e400" fails as infinite
    if (!ok || !std::isfinite(value) || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}
