// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>

#include <QLocale>
#include <QString>

// Words as they are drawn: invisible control and format characters dropped (the bidirectional
// embeddings, overrides, isolates and marks among them; the joiners that shape emoji and
// scripts kept), tabs and line breaks made blanks, runs of blanks made one, blanks at the ends
// dropped.
QString cleanWords(const QString& text);

// The day as people write a date in locale's language, without the weekday: "1 May 2024",
// "May 1, 2024", "2024年5月1日".
QString writtenDate(std::chrono::year_month_day day, const QLocale& locale);

// The locale of the user's first language, which dates are written in.
QLocale usersLanguageLocale();
