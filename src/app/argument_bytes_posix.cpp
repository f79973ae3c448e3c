// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/argument_bytes.h"

#include <cstdlib>

namespace {

// Turns argument bytes into text and back without loss. Decoding takes one valid UTF-8 sequence at
// a time, or escapes a single byte where none starts, and encoding undoes this unit by unit. The
// two agree because the decoder refuses encoded surrogates, so in decoded text a lone unit in the
// escape range can only stand for a raw byte.
constexpr char16_t kEscapeBase = 0xDC00;  // an escaped byte b is U+DC00 + b, b >= 0x80

// The length of the valid UTF-8 sequence at the start of bytes and its code point, or 0
// when none starts there: overlong forms, surrogates and values past U+10FFFF are invalid.
int validSequence(std::string_view bytes, char32_t& codePoint)
{
    // The cast matters where char is signed: 0xE9 would be negative and pass for ASCII below.
    // bytes must not be empty, as byte(0) is read unchecked.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    int length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < static_cast<std::size_t>(length)) {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // Overlong forms must fail or the bytes would change on the way back: C0 AF gives 0x2F, below
    // 0x80, and would be encoded as the single byte 2F.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    codePoint = value;
    return length;
}

void appendUtf8(std::string& bytes, char32_t c)
{
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (c >> 18));
        bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

QString decodeArgument(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    while (!bytes.empty()) {
        char32_t codePoint = 0;
        const int length = validSequence(bytes, codePoint);
        if (length == 0) {
            text +=
                QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[0])));
            // Only one byte is dropped, so the next is tried afresh as a lead: E9 41 becomes
            // U+DCE9 and then a plain A.
            bytes.remove_prefix(1);
            continue;
        }
        const char32_t ucs4[] = {codePoint};
        text += QString::fromUcs4(ucs4, 1);
        bytes.remove_prefix(static_cast<std::size_t>(length));
    }
    return text;
}

std::string encodeArgument(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        // Pairs are tested before escapes, since the low half of a real character can lie in the
        // escape range: U+1F480 is D83D DC80, and its DC80 must not become the byte 80.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            appendUtf8(bytes, QChar::surrogateToUcs4(unit, text.at(i + 1).unicode()));
            ++i;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            bytes += static_cast<char>(unit - kEscapeBase);
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(bytes, 0xFFFD);  // a lone surrogate of no byte has no UTF-8 form
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

QStringList programArguments(int argc, const char* const* argv)
{
    return decodeArguments(argc, argv);
}

QProcessEnvironment programEnvironment(std::initializer_list<const char*> pathVariables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : pathVariables) {
        // Replaces the value Qt has already decoded, perhaps with loss, by one taken from the raw
        // bytes. An unset variable is left alone.
        if (const char* value = std::getenv(name)) {
            environment.insert(QString::fromLatin1(name), decodeArgument(value));
        }
    }
    return environment;
}
