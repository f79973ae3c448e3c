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

// Where the blanks, a comma and blanks that end just before at begin.
qsizetype separatorBefore(const QString& form, qsizetype at)
{
    const auto skipBlanks = [&] {
        while (at > 0 && isBlank(form[at - 1])) {
            --at;
        }
    };
    skipBlanks();
    if (at > 0 && form[at - 1] == u',') {
        --at;
    }
    skipBlanks();
    return at;
}

// Where the blanks, a comma and blanks that begin at end.
qsizetype separatorAfter(const QString& form, qsizetype at)
{
    const auto skipBlanks = [&] {
        while (at < form.size() && isBlank(form[at])) {
            ++at;
        }
    };
    skipBlanks();
    if (at < form.size() && form[at] == u',') {
        ++at;
    }
    skipBlanks();
    return at;
}

// The format without its weekday ("dddd") and the blanks and comma on either side of it.
QString withoutWeekday(QString form)
{
    const QString weekday = QStringLiteral("dddd");
    for (qsizetype at = form.indexOf(weekday); at >= 0; at = form.indexOf(weekday, at + 1)) {
        const qsizetype start = separatorBefore(form, at);
        form.replace(start, separatorAfter(form, at + weekday.size()) - start, u' ');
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
