// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/name_order.h"

#include <algorithm>
#include <compare>
#include <utility>

#include <QChar>
#include <QList>
#include <QString>

namespace {

// One step of a name as the order sees it: a whole run of digits, or one other character.
struct Token {
    bool number = false;
    char32_t character = 0;  // case-folded; a number sorts as the digit characters would
    std::string digits;      // a number's digits without leading zeros

    // Numbers are compared as digit strings and never converted, so a run of any length cannot
    // overflow. Without leading zeros the longer one is the larger (10 after 9), and at equal
    // length the order of the characters is the order of the values.
    std::strong_ordering operator<=>(const Token& other) const
    {
        if (number && other.number) {
            if (const auto byLength = digits.size() <=> other.digits.size(); byLength != 0) {
                return byLength;
            }
            return digits.compare(other.digits) <=> 0;
        }
        return character <=> other.character;
    }
    bool operator==(const Token& other) const { return (*this <=> other) == 0; }
};

struct NaturalKey {
    std::vector<Token> tokens;
    std::string bytes;

    std::strong_ordering operator<=>(const NaturalKey& other) const
    {
        const auto byTokens = std::lexicographical_compare_three_way(
            tokens.begin(), tokens.end(), other.tokens.begin(), other.tokens.end());
        // The bytes decide only when all tokens tie, as for "01" and "1".
        return byTokens != 0 ? byTokens : bytes <=> other.bytes;
    }
    // Agrees with the ordering above: equal bytes give equal tokens, and different bytes never
    // compare as equal there.
    bool operator==(const NaturalKey& other) const { return bytes == other.bytes; }
};

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

NaturalKey naturalKey(const std::string& name)
{
    NaturalKey key{{}, name};
    // Bytes that are not UTF-8 become replacement characters here; the bytes still decide.
    const QList<uint> characters = QString::fromUtf8(name.data(), qsizetype(name.size())).toUcs4();
    // No step here, since each branch below moves i on itself: past a whole run of digits, or past
    // one character.
    for (qsizetype i = 0; i < characters.size();) {
        Token token;
        if (isDigit(characters[i])) {
            token.number = true;
            token.character = U'0';
            for (; i < characters.size() && isDigit(characters[i]); ++i) {
                // Skips zeros until the first other digit: "007" keeps "7" and "100" stays whole.
                // A run of zeros keeps nothing and so sorts before 1 by its length.
                if (!token.digits.empty() || characters[i] != U'0') {
                    token.digits += static_cast<char>(characters[i]);
                }
            }
        } else {
            token.character = QChar::toCaseFolded(static_cast<char32_t>(characters[i++]));
        }
        key.tokens.push_back(std::move(token));
    }
    return key;
}

}  // namespace

bool naturalNameLess(const std::string& a, const std::string& b)
{
    // Builds both keys anew on each call, whereas sortNaturally builds one per name for the whole
    // sort.
    return naturalKey(a) < naturalKey(b);
}

void sortNaturally(std::vector<std::string>& names)
{
    std::vector<std::pair<NaturalKey, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names) {
        // The key holds its own copy of the name's bytes and is complete before emplace_back moves
        // the name out.
        keyed.emplace_back(naturalKey(name), std::move(name));
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < names.size(); ++i) {
        names[i] = std::move(keyed[i].second);
    }
}
