// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/caption_text.h"

#include <QDate>
#include <QStringList>

// No QRegularExpression here: its first match on a thread leaves a thread-local destructor
// in Qt behind, which under MinGW may crash a fitting thread as it ends (see
// pictures/picture_header.h).

QString cleanWords(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r') {
            continue;
        }
        if (category == QChar::Other_Format && c != QChar(0x200C) && c != QChar(0x200D)) {
            continue;
        }
        const bool blank = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' ||
                           c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        if (!blank) {
            kept += c;
        } else if (!kept.endsWith(u' ')) {
            kept += u' ';
        }
    }
    return kept.trimmed();
}

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The format without its weekday ("dddd") and the blanks and comma on either side of it.
QString withoutWeekday(QString form)
{
    for (qsizetype at = form.indexOf(QStringLiteral("dddd")); at >= 0;
         at = form.indexOf(QStringLiteral("dddd"), at + 1)) {
        qsizetype start = at;
        while (start > 0 && isBlank(form[start - 1]))
            --start;
        if (start > 0 && form[start - 1] == u',')
            --start;
        while (start > 0 && isBlank(form[start - 1]))
            --start;
        qsizetype end = at + 4;
        while (end < form.size() && isBlank(form[end]))
            ++end;
        if (end < form.size() && form[end] == u',')
            ++end;
        while (end < form.size() && isBlank(form[end]))
            ++end;
        form.replace(start, end - start, QStringLiteral(" "));
        at = start;
    }
    return form.trimmed();
}

}  // namespace

QString writtenDate(std::chrono::year_month_day day, const QLocale& locale)
{
    const QDate date(int(day.year()), int(unsigned(day.month())), int(unsigned(day.day())));
    // The long form of every language Qt knows names the weekday with "dddd", set off by a
    // comma, a blank or nothing (Chinese and Japanese put it last).
    return locale.toString(date, withoutWeekday(locale.dateFormat(QLocale::LongFormat)));
}

QLocale usersLanguageLocale()
{
    const QStringList languages = QLocale::system().uiLanguages();
    return languages.isEmpty() ? QLocale::system() : QLocale(languages.front());
}
