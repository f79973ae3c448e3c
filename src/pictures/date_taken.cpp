// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/date_taken.h"

#include <cstdint>
#include <exception>
#include <string_view>

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>

#include "pictures/exif_block.h"
#include "pictures/takeout_companion.h"

using namespace std::chrono;

namespace {

// Finds when a picture was taken, first from the EXIF block inside it and, failing that, from the
// Takeout companion files beside it. The EXIF time is kept as written, with its UTC offset apart,
// because the two public results need different things. dateTaken wants an instant and subtracts
// the offset; dayTaken wants the calendar day at the place of the picture and leaves the offset
// out. Text that does not parse counts as absent, so the next source gets its turn.
constexpr std::uint16_t kDateTimeOriginal = 0x9003;
constexpr std::uint16_t kOffsetTimeOriginal = 0x9011;

// The value of count digits at the start of text, or -1 when they are not all digits.
int digitsAt(std::string_view text, std::size_t at, std::size_t count)
{
    if (at + count > text.size()) {
        return -1;
    }
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        // Signs and blanks are refused too, so a date field filled with blanks yields no number.
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "YYYY:MM:DD HH:MM:SS" as the time it writes, taken as UTC.
std::optional<TakenAt> exifTime(std::string_view text)
{
    // Characters after the nineteenth are ignored; the length test comes first because the others
    // index up to 16.
    if (text.size() < 19 || text[4] != ':' || text[7] != ':' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    const int fields[] = {digitsAt(text, 0, 4),  digitsAt(text, 5, 2),  digitsAt(text, 8, 2),
                          digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2)};
    for (const int field : fields) {
        if (field < 0) {
            return std::nullopt;
        }
    }
    // The variable being declared already hides the type day within its own initialiser, hence the
    // leading "::".
    const year_month_day day{year{fields[0]}, month{unsigned(fields[1])},
                             ::day{unsigned(fields[2])}};
    // Year 0 needs its own test because chrono accepts it; ok() refuses month 0 or 30 February.
    // Second 60 is let through for leap seconds and carries over: 23:59:60 becomes midnight of the
    // next day.
    if (fields[0] == 0 || !day.ok() || fields[3] > 23 || fields[4] > 59 || fields[5] > 60) {
        return std::nullopt;
    }
    return sys_days{day} + hours{fields[3]} + minutes{fields[4]} + seconds{fields[5]};
}

// "+HH:MM" or "-HH:MM", the local time's offset from UTC.
std::optional<minutes> exifOffset(std::string_view text)
{
    if (text.size() < 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') {
        return std::nullopt;
    }
    const int h = digitsAt(text, 1, 2);
    const int m = digitsAt(text, 4, 2);
    if (h < 0 || m < 0 || h > 14 || m > 59) {
        return std::nullopt;
    }
    const minutes offset = hours{h} + minutes{m};
    // The sign applies to hours and minutes together: "-03:30" is -210 minutes, not -3 hours plus
    // 30 minutes.
    return text[0] == '-' ? -offset : offset;
}

std::optional<TakenAt> companionTime(const std::string& companion)
{
    const QJsonValue stamp =
        takeoutCompanionObject(companion).value("photoTakenTime").toObject().value("timestamp");
    bool ok = false;
    // The timestamp is taken as seconds since 1970, written as a string or as a number, whose
    // fraction is cut off. ok, not the value, tells failure, since 0 is a valid time; a missing
    // key or another type leaves it false.
    const qlonglong value = stamp.isString()   ? stamp.toString().toLongLong(&ok)
                            : stamp.isDouble() ? (ok = true, qlonglong(stamp.toDouble()))
                                               : 0;
    if (!ok) {
        return std::nullopt;
    }
    return TakenAt{seconds{value}};
}

// The DateTimeOriginal of the EXIF block as written, its local time taken as UTC, and the
// offset written beside it where readable.
struct ExifTime {
    TakenAt local;
    // Empty means the offset is unknown, not that it is zero.
    std::optional<minutes> offset;
};

std::optional<ExifTime> exifTimeOf(const std::vector<unsigned char>& tiff)
{
    const TiffReader reader(tiff);
    const std::size_t exif = reader.pointedDirectory(kExifIfdPointer);
    if (exif == 0) {
        return std::nullopt;
    }
    const std::optional<TakenAt> local =
        exifTime(reader.text(reader.entry(exif, kDateTimeOriginal)));
    // Without a readable time the offset is of no use, whereas a time without an offset is still
    // returned.
    if (!local) {
        return std::nullopt;
    }
    return ExifTime{*local, exifOffset(reader.text(reader.entry(exif, kOffsetTimeOriginal)))};
}

}  // namespace

std::optional<TakenAt> exifDateTaken(const std::vector<unsigned char>& tiff)
{
    const std::optional<ExifTime> time = exifTimeOf(tiff);
    if (!time) {
        return std::nullopt;
    }
    // 12:00 at "+02:00" gives 10:00 UTC. Without an offset the local time stands in for UTC, so it
    // may be off by some hours.
    return time->offset ? time->local - *time->offset : time->local;
}

std::optional<TakenAt> takeoutDateTaken(const std::string& path)
{
    // The first companion with a readable time wins, in the order takeoutCompanionPaths gives
    // them.
    for (const std::string& companion : takeoutCompanionPaths(path)) {
        if (const auto taken = companionTime(companion)) {
            return taken;
        }
    }
    return std::nullopt;
}

std::optional<TakenAt> dateTaken(const std::string& path)
{
    const std::optional<TakenAt> fromExif = exifDateTaken(pictureExifBlock(path));
    return fromExif ? fromExif : takeoutDateTaken(path);
}

std::optional<year_month_day> dayTaken(const std::string& path)
{
    if (const std::optional<ExifTime> time = exifTimeOf(pictureExifBlock(path))) {
        // 00:30 on 1 May at "+02:00" stays 1 May, though the instant is still 30 April in UTC.
        // floor, unlike a cast that rounds towards zero, also gives the right day before 1970.
        return year_month_day{floor<days>(time->local)};
    }
    const std::optional<TakenAt> instant = takeoutDateTaken(path);
    if (!instant) {
        return std::nullopt;
    }
    // The companion gives an instant without a zone, so the day is the one in this computer's time
    // zone and may differ on another machine.
    const QDate local =
        QDateTime::fromSecsSinceEpoch(instant->time_since_epoch().count()).toLocalTime().date();
    return year{local.year()} / month{unsigned(local.month())} / day{unsigned(local.day())};
}
