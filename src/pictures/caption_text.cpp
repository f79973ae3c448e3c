// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/caption_text.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

QString cleanWords(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            kept += u' ';
        } else if (category == QChar::Other_Control ||
                   (category == QChar::Other_Format && c != QChar(0x200C) && c != QChar(0x200D))) {
            continue;
        } else {
            kept += c;
        }
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return kept.replace(blanks, QStringLiteral(" ")).trimmed();
}

QString writtenDate(std::chrono::year_month_day day, const QLocale& locale)
{
    const QDate date(int(day.year()), int(unsigned(day.month())), int(unsigned(day.day())));
    // The long form of every language Qt knows names the weekday with "dddd", set off by a
    // comma, a blank or nothing (Chinese and Japanese put it last).
    QString form = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("\\s*,?\\s*dddd\\s*,?\\s*"));
    form.replace(weekday, QStringLiteral(" "));
    return locale.toString(date, form.trimmed());
}

QLocale usersLanguageLocale()
{
    const QStringList languages = QLocale::system().uiLanguages();
    return languages.isEmpty() ? QLocale::system() : QLocale(languages.front());
}
