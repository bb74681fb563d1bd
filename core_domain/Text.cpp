/*
 * Trims and counts UTF-8 directly on its bytes. Trimming decodes one code point at a time, first
 * from the front and then from the back, and stops at the first one that is malformed or not white
 * space, so broken bytes stay in the result.
 */
#include "core_domain/Text.h"

#include <QChar>

namespace zp {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the code point starting at `at`; gives its length, or 0 for a malformed sequence.
std::size_t decodeAt(std::string_view text, std::size_t at, char32_t& out) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The high bits of the lead byte give the length: 0xE4 >> 4 is 0xE, so three bytes. A
    // continuation byte in lead position matches no pattern and gives 0.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!isContinuation(byte)) return 0;
        cp = (cp << 6) | (byte & 0x3F);
    }
    out = cp;
    return length;
}

bool isWhiteSpace(char32_t cp) { return QChar::isSpace(cp); }

} // namespace

std::string_view trimText(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        char32_t cp = 0;
        std::size_t length = decodeAt(text, begin, cp);
        if (length == 0 || !isWhiteSpace(cp)) break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 && isContinuation(static_cast<unsigned char>(text[start]))) --start;
        char32_t cp = 0;
        std::size_t length = decodeAt(text, start, cp);
        // The sequence must end exactly at `end`: for a space followed by a stray 0x80, the length
        // is 1 but the span is 2, so trimming stops.
        if (length != end - start || !isWhiteSpace(cp)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::size_t codePointCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text)
        if (!isContinuation(static_cast<unsigned char>(c))) ++count;
    return count;
}

} // namespace zp
