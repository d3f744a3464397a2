/*
 * Converts in both directions by decoding one character at a time to a code point and writing it
 * out through appendUtf8. toUtf8 walks a zero-terminated string and joins surrogate pairs, while
 * fromUtf8 walks by length and splits characters above U+FFFF into pairs. Input that does not
 * decode becomes REPLACEMENT, so neither direction reports an error.
 */
#include "platform/jni/ModifiedUtf8.h"

#include <cstdint>

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Writes one to four bytes depending on the size of c, lead byte first; U+20AC gives E2 82 AC.
// Surrogates are not refused, because fromUtf8 needs each half written as three bytes. toUtf8 must
// therefore replace unpaired ones before calling.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Reads one UTF-8 sequence of at most three bytes at s[i] (modified UTF-8 never uses four), advancing i.
// Returns REPLACEMENT and advances one byte when the sequence is broken. Overlong forms are accepted only
// for C0 80, the modified encoding of U+0000.
char32_t readModifiedUnit(const unsigned char* s, size_t& i) {
    const unsigned char b0 = s[i];
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // No length is needed for looking ahead: the terminating zero is not a continuation byte, and
    // the tests run left to right, so reading stops at the terminator.
    if ((b0 & 0xE0) == 0xC0 && isContinuation(s[i + 1])) {
        const char32_t c = (char32_t(b0 & 0x1F) << 6) | (s[i + 1] & 0x3F);
        i += 2;
        // An overlong form is consumed whole: C1 81 decodes to 0x41, which fits in one byte, and
        // gives a single REPLACEMENT.
        return (c >= 0x80 || c == 0) ? c : REPLACEMENT;
    }
    if ((b0 & 0xF0) == 0xE0 && isContinuation(s[i + 1]) && isContinuation(s[i + 2])) {
        const char32_t c = (char32_t(b0 & 0x0F) << 12) | (char32_t(s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
        i += 3;
        return c >= 0x800 ? c : REPLACEMENT;
    }
    // Stray continuation bytes, cut-off sequences and lead bytes from F0 up end here. A standard
    // four-byte character thus turns into four replacements.
    ++i;
    return REPLACEMENT;
}

bool isHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

std::string ModifiedUtf8::toUtf8(const char* modified) {
    std::string out;
    if (!modified) return out;
    const auto* s = reinterpret_cast<const unsigned char*>(modified);
    size_t i = 0;
    while (s[i] != 0) {
        char32_t c = readModifiedUnit(s, i);
        if (isHighSurrogate(c)) {
            // The look-ahead uses its own index, so that i moves past the second unit only if it
            // completes the pair. Otherwise that unit is decoded again in the next round and keeps
            // its own meaning.
            size_t j = i;
            const char32_t low = s[j] != 0 ? readModifiedUnit(s, j) : 0;
            if (isLowSurrogate(low)) {
                // For U+1F600 the halves are D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i = j;
            } else {
                c = REPLACEMENT;
            }
        } else if (isLowSurrogate(c)) {
            c = REPLACEMENT;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::string ModifiedUtf8::fromUtf8(const std::string& utf8) {
    std::string out;
    // Only a starting size. The output can grow beyond it: a four-byte character takes six bytes
    // and a bad byte three.
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b0 = s[i];
        // The default is one bad byte. The branches below replace both values only for a complete,
        // valid sequence, so after a bad byte decoding resumes at the very next one.
        char32_t c = REPLACEMENT;
        size_t length = 1;
        if (b0 < 0x80) {
            c = b0;
        } else if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < n && isContinuation(s[i + 1])) {
            c = (char32_t(b0 & 0x1F) << 6) | (s[i + 1] & 0x3F);
            length = 2;
        } else if ((b0 & 0xF0) == 0xE0 && i + 2 < n && isContinuation(s[i + 1]) && isContinuation(s[i + 2])) {
            const char32_t v =
                (char32_t(b0 & 0x0F) << 12) | (char32_t(s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            // ED A0 80 decodes to the surrogate D800 and is refused; its three bytes become one
            // replacement each.
            if (v >= 0x800 && !isHighSurrogate(v) && !isLowSurrogate(v)) {
                c = v;
                length = 3;
            }
        } else if (b0 >= 0xF0 && b0 <= 0xF4 && i + 3 < n && isContinuation(s[i + 1]) &&
                   isContinuation(s[i + 2]) && isContinuation(s[i + 3])) {
            const char32_t v = (char32_t(b0 & 0x07) << 18) | (char32_t(s[i + 1] & 0x3F) << 12) |
                               (char32_t(s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            // The lower bound refuses overlong forms, the upper one values past the end of
            // Unicode, which F4 90 and above would give.
            if (v >= 0x10000 && v <= 0x10FFFF) {
                c = v;
                length = 4;
            }
        }
        i += length;

        if (c == 0) {
            out += static_cast<char>(0xC0);
            out += static_cast<char>(0x80);
        } else if (c >= 0x10000) {
            // For U+1F600, v is 0xF600, which gives D83D and DE00, written as ED A0 BD ED B8 80.
            const char32_t v = c - 0x10000;
            appendUtf8(out, 0xD800 + (v >> 10));
            appendUtf8(out, 0xDC00 + (v & 0x3FF));
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}
