#pragma once
// Converts between the core's UTF-8 byte strings and the "modified UTF-8" that JNI's GetStringUTFChars
// returns and NewStringUTF expects. The two agree on every character below U+10000 except U+0000; they
// differ on characters above it (four bytes in UTF-8, a six-byte surrogate pair in modified UTF-8) and on
// U+0000 (one zero byte, or C0 80). Without this an emoji in a player's name would reach the core as
// invalid UTF-8, and one sent to Java would be an invalid argument to NewStringUTF.
#include <string>

class ModifiedUtf8 {
  public:
    /// Modified UTF-8 from the JVM to standard UTF-8. Surrogate pairs become one four-byte character,
    /// C0 80 becomes a zero byte; an unpaired surrogate or a broken sequence becomes U+FFFD.
    static std::string toUtf8(const char* modified);

    /// Standard UTF-8 to modified UTF-8, safe to hand to NewStringUTF. Bytes that do not form a valid
    /// UTF-8 character (stray continuation bytes, overlong forms, surrogates, cut-off sequences) become
    /// U+FFFD each.
    static std::string fromUtf8(const std::string& utf8);
};
