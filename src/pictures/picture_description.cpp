// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/picture_description.h"

#include <cstdint>
#include <exception>
#include <string_view>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include "base/file_content.h"
#include "pictures/exif_block.h"
#include "pictures/heif_picture.h"
#include "pictures/takeout_companion.h"

namespace {

// A JPEG's EXIF and XMP segments, at most 64 KiB each, come before its picture data.
constexpr std::size_t kJpegHeaderBytes = std::size_t{256} << 10;

// Finds a photo's caption by sorting the file on its first 256 KiB: HEIF metadata is fetched again
// by path, PNG chunks are walked in that prefix, and anything else is searched as a JPEG. Each
// branch gathers candidate texts and keeps the first that is not blank. Only if none is left are
// the companion files beside the photo opened.
constexpr std::uint16_t kImageDescription = 0x010E;
constexpr std::string_view kXmpNamespace = "http://ns.adobe.com/xap/1.0/";
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

QByteArray bytesOf(const std::vector<unsigned char>& bytes, std::size_t from = 0)
{
    return from >= bytes.size() ? QByteArray()
                                : QByteArray(reinterpret_cast<const char*>(bytes.data() + from),
                                             qsizetype(bytes.size() - from));
}

// Text that is UTF-8 as such, else its bytes as Latin-1 (what older writers meant).
QString utf8OrLatin1(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call. The decoding runs when its result becomes a QString, so hasError is asked only
    // afterwards. A lone byte E9, for example, is invalid UTF-8 and becomes é through Latin-1.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
}

bool saysSomething(const QString& text)
{
    return !text.trimmed().isEmpty();
}

// What a PNG's text chunks before its picture data say: the XMP packet and the Description.
struct PngTexts {
    // Left undecoded, since the XML reader works out the packet's encoding itself; the description
    // is already decoded by its chunk's rule, UTF-8 for iTXt and Latin-1 for tEXt.
    std::vector<unsigned char> xmp;
    QString description;
};

// An iTXt chunk's keyword, flags, language and translated keyword, then its text, perhaps
// compressed with zlib.
QByteArray iTxtText(const QByteArray& body, qsizetype afterKeyword)
{
    // The two bytes after the keyword are the compression flag and the compression method.
    if (afterKeyword + 2 > body.size()) {
        return {};
    }
    const bool compressed = body[afterKeyword] != 0;
    // Language and translated keyword may both be empty but each ends in a NUL; if either NUL is
    // missing, the chunk yields no text.
    const qsizetype language = body.indexOf('\0', afterKeyword + 2);
    const qsizetype translated = language < 0 ? -1 : body.indexOf('\0', language + 1);
    if (translated < 0) {
        return {};
    }
    const QByteArray text = body.mid(translated + 1);
    if (!compressed) {
        return text;
    }
    // qUncompress takes zlib data behind a 4-byte big-endian size, which is only a hint.
    QByteArray sized(4, '\0');
    // The size reads 00 10 00 00, that is 1 MiB; longer text still unpacks, as qUncompress
    // enlarges its buffer.
    sized[0] = char(0x00);
    sized[1] = char(0x10);
    return qUncompress(sized + text);
}

PngTexts pngTexts(const std::vector<unsigned char>& start)
{
    PngTexts texts;
    std::size_t at = kPngSignature.size();
    // 12 bytes frame each chunk: 4 of length, 4 of type and, after the body, 4 of checksum.
    while (at + 12 <= start.size()) {
        const std::size_t length =
            std::size_t{start[at]} << 24 | start[at + 1] << 16 | start[at + 2] << 8 | start[at + 3];
        const std::string_view type(reinterpret_cast<const char*>(start.data()) + at + 4, 4);
        // Subtracting from what is left, which the loop condition keeps from going below zero,
        // avoids an overflow with a huge length. A chunk reaching past the bytes read ends the
        // walk, keeping the texts found so far.
        if (type == "IDAT" || type == "IEND" || length > start.size() - at - 12) {
            break;
        }
        const QByteArray body(reinterpret_cast<const char*>(start.data()) + at + 8,
                              qsizetype(length));
        const qsizetype keywordEnd = body.indexOf('\0');
        const QByteArray keyword = body.left(keywordEnd);
        // Without a NUL, keywordEnd is -1 and left(-1) returns the whole body, so the keyword
        // counts only when keywordEnd is positive. Of several matching chunks the last wins.
        if (keywordEnd > 0 && type == "iTXt" && keyword == "XML:com.adobe.xmp") {
            const QByteArray xmp = iTxtText(body, keywordEnd + 1);
            texts.xmp.assign(xmp.begin(), xmp.end());
        } else if (keywordEnd > 0 && type == "iTXt" && keyword == "Description") {
            texts.description = QString::fromUtf8(iTxtText(body, keywordEnd + 1));
        } else if (keywordEnd > 0 && type == "tEXt" && keyword == "Description") {
            texts.description = QString::fromLatin1(body.mid(keywordEnd + 1));
        }
        // A first chunk with a 13-byte body, for example, moves at from 8 to 33.
        at += 12 + length;
    }
    return texts;
}

QString takeoutDescription(const std::string& path)
{
    for (const std::string& companion : takeoutCompanionPaths(path)) {
        // A missing description, or one that is no string, becomes an empty text, and the next
        // candidate path is tried.
        const QString text = takeoutCompanionObject(companion).value("description").toString();
        if (saysSomething(text)) {
            return text;
        }
    }
    return {};
}

// The first of the texts that says something.
QString firstSaying(std::initializer_list<QString> texts)
{
    for (const QString& text : texts) {
        if (saysSomething(text)) {
            return text;
        }
    }
    return {};
}

}  // namespace

QString xmpDescription(const std::vector<unsigned char>& xmp)
{
    constexpr QStringView dc = u"http://purl.org/dc/elements/1.1/";
    constexpr QStringView rdf = u"http://www.w3.org/1999/02/22-rdf-syntax-ns#";
    QXmlStreamReader reader(bytesOf(xmp));
    bool inDescription = false;
    QString first;
    // Malformed or empty XML raises an error in the reader, which makes atEnd true; the loop then
    // ends with whatever was found.
    while (!reader.atEnd()) {
        reader.readNext();
        // Elements are matched by namespace URI, so the prefixes a writer chose do not matter.
        if (reader.isStartElement() && reader.namespaceUri() == dc &&
            reader.name() == u"description") {
            inDescription = true;
        } else if (reader.isEndElement() && reader.namespaceUri() == dc &&
                   reader.name() == u"description") {
            // Only the first dc:description counts; list items of later properties must not be
            // taken for captions.
            break;
        } else if (inDescription && reader.isStartElement() && reader.namespaceUri() == rdf &&
                   reader.name() == u"li") {
            // The language is read first because readElementText moves the reader on to the
            // closing tag, where the attributes are gone.
            const bool isDefault =
                reader.attributes().value(QStringLiteral("http://www.w3.org/XML/1998/namespace"),
                                          QStringLiteral("lang")) == u"x-default";
            const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            if (isDefault && saysSomething(text)) {
                return text;
            }
            // Remembered while the search for x-default goes on, as that alternative need not come
            // first.
            if (first.isEmpty()) {
                first = text;
            }
        }
    }
    return first;
}

QString exifDescription(const std::vector<unsigned char>& tiff)
{
    const TiffReader reader(tiff);
    // The view need not end in a NUL, so its size is passed along explicitly.
    const std::string_view text =
        reader.text(reader.entry(reader.firstDirectory(), kImageDescription));
    return utf8OrLatin1(QByteArray(text.data(), qsizetype(text.size())));
}

QString pictureDescription(const std::string& path)
{
    const std::vector<unsigned char> start = readFileStart(path, kJpegHeaderBytes);
    QString own;
    if (contentOf(start.data(), start.size()) == FileContent::heifPicture) {
        // Both texts are fetched before either is judged, so a throw from one leaves own empty and
        // the companion files are still consulted.
        try {
            own = firstSaying({xmpDescription(readHeifXmp(path)),
                               exifDescription(heifExifTiff(readHeifExif(path)))});
        } catch (const std::exception&) {
            // A HEIF file libheif cannot read carries no words; its fitting says why it fails.
        }
    } else if (hasSignature(start, kPngSignature)) {
        const PngTexts texts = pngTexts(start);
        own = firstSaying({xmpDescription(texts.xmp), texts.description});
    } else {
        // The segment's name includes a closing NUL, which a string_view made from a literal
        // leaves out.
        std::string xmpName(kXmpNamespace);
        xmpName.push_back('\0');
        own = firstSaying(
            {xmpDescription(jpegApp1Body(start, xmpName)), exifDescription(jpegExifBlock(start))});
    }
    return saysSomething(own) ? own : takeoutDescription(path);
}
