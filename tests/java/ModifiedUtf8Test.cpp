/*
 * Checks the conversion between standard UTF-8 and the modified form used by Java's native
 * interface, with tables of paired byte strings. Valid text must survive both directions
 * unchanged; broken text is tested per direction, because each side rejects different sequences.
 */
#include "platform/jni/ModifiedUtf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The modified form is passed on as a C string, so it must not contain a zero byte; a zero
// character is written there as C0 80.
struct Case {
    const char* what;
    std::string utf8;
    std::string modified;
};

// Characters on both sides of each encoding boundary, with the bytes each form must have.
const Case ROUND_TRIPS[] = {
    {"ascii", "Jo", "Jo"},
    {"two bytes", "Jo\xC3\xA3o Zo\xC3\xAB", "Jo\xC3\xA3o Zo\xC3\xAB"},
    {"three bytes", "\xE2\x9A\xBD \xE6\x9D\xB1", "\xE2\x9A\xBD \xE6\x9D\xB1"},
    {"last three-byte character", "\xEF\xBF\xBF", "\xEF\xBF\xBF"},
    {"first supplementary character", "\xF0\x90\x80\x80", "\xED\xA0\x80\xED\xB0\x80"},
    {"emoji",
     "a\xF0\x9F\x98\x80"
     "b",
     "a\xED\xA0\xBD\xED\xB8\x80"
     "b"},
    {"last code point", "\xF4\x8F\xBF\xBF", "\xED\xAF\xBF\xED\xBF\xBF"},
    {"zero byte", std::string("a\0b", 3),
     "a\xC0\x80"
     "b"},
    {"empty", "", ""},
};

TEST(ModifiedUtf8Test, ConvertsBothWays) {
    for (const Case& c : ROUND_TRIPS) {
        EXPECT_EQ(ModifiedUtf8::fromUtf8(c.utf8), c.modified) << c.what;
        EXPECT_EQ(ModifiedUtf8::toUtf8(c.modified.c_str()), c.utf8) << c.what;
    }
}

TEST(ModifiedUtf8Test, BrokenInputBecomesReplacementCharacters) {
    const std::string R = "\xEF\xBF\xBD";  // U+FFFD in either form
    // Each rejected byte gives its own replacement character, so a sequence cut after three bytes
    // becomes three of them.
    const Case fromCore[] = {
        {"stray continuation byte",
         "a\x80"
         "b",
         "a" + R + "b"},
        {"cut-off two-byte sequence at the end", "a\xC3", "a" + R},
        {"cut-off four-byte sequence", "\xF0\x9F\x98", R + R + R},
        {"overlong slash", "\xC0\xAF", R + R},
        {"encoded surrogate", "\xED\xA0\x80", R + R + R},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        {"invalid lead byte", "\xFF", R},
    };
    for (const Case& c : fromCore) EXPECT_EQ(ModifiedUtf8::fromUtf8(c.utf8), c.modified) << c.what;

    // Here an unpaired surrogate is replaced as one unit of three bytes, while a four-byte form
    // gives one replacement for each byte.
    const Case fromJvm[] = {
        {"unpaired high surrogate", "a" + R + "b",
         "a\xED\xA0\x80"
         "b"},
        {"unpaired low surrogate", R, "\xED\xB0\x80"},
        {"high surrogate at the end", "x" + R, "x\xED\xA0\xBD"},
        {"four-byte form is not modified UTF-8", R + R + R + R, "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : fromJvm) EXPECT_EQ(ModifiedUtf8::toUtf8(c.modified.c_str()), c.utf8) << c.what;
    EXPECT_EQ(ModifiedUtf8::toUtf8(nullptr), "");
}

}  // namespace
