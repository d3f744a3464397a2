// The wire between two hosts: frames survive any split of the byte stream, and every broken rule closes
// the link for its own reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/Wire.h"

using wire::CloseReason;
using wire::Decoder;

namespace {

// Writes the eight header bytes by hand, not through wire::encode, so it can check the encoder and
// also build headers that break the rules. header(8, 200) gives 00 00 00 08 00 00 00 C8, and a
// code of -1 becomes FF FF FF FF through the cast.
std::string header(uint32_t length, int32_t code) {
    std::string out;
    for (uint32_t v : {length, uint32_t(code)})
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
    return out;
}

// Drains the decoder until it returns something other than FRAME and leaves that result in last,
// so the caller can tell a decoder that waits for bytes (NEED_MORE) from a closed one (CLOSE).
std::vector<wire::Frame> decodeAll(Decoder& decoder, Decoder::Result& last) {
    std::vector<wire::Frame> frames;
    wire::Frame frame;
    while ((last = decoder.next(frame)) == Decoder::Result::FRAME) frames.push_back(frame);
    return frames;
}

}  // namespace

TEST(Wire, FramesAreBigEndianLengthCodeThenText) {
    // The length counts the four code bytes as well as the text, so four characters of text give 4
    // + 4 = 8 and an empty text gives 4.
    EXPECT_EQ(wire::encode(200, "1;2;"), header(8, 200) + "1;2;");
    EXPECT_EQ(wire::encode(340, ""), header(4, 340));
    // Four different bytes show a swapped order, which a small code might hide. substr(4) skips
    // the length, and the explicit size 4 fixes how many bytes are compared.
    EXPECT_EQ(wire::encode(0x01020304, "").substr(4), std::string("\x01\x02\x03\x04", 4));
}

TEST(Wire, FramesComeOutWholeInOrderHoweverTheBytesArrive) {
    const std::string picture(wire::MAX_PICTURE_BYTES, '\xFF');  // not UTF-8, allowed for a picture
    // The limit includes the code, so the longest text is 4096 - 4 = 4092 bytes.
    const std::string message(wire::MAX_MESSAGE_LENGTH - wire::CODE_BYTES, 'x');  // the longest text
    const std::string stream = wire::encode(9000, "1;0;20") + wire::encode(340, "") +
                               wire::encode(9001, picture) + wire::encode(200, message) +
                               wire::encode(330, "Zé;1.500000;");
    // Steps of one byte split each header and text at every position, seven bytes cut across frame
    // borders, and the whole stream at once puts five frames into a single feed.
    for (size_t step : {size_t(1), size_t(7), size_t(4096), stream.size()}) {
        SCOPED_TRACE("chunks of " + std::to_string(step));
        Decoder decoder;
        std::vector<wire::Frame> frames;
        Decoder::Result last = Decoder::Result::NEED_MORE;
        for (size_t at = 0; at < stream.size(); at += step) {
            decoder.feed(stream.data() + at, std::min(step, stream.size() - at));
            for (auto& f : decodeAll(decoder, last)) frames.push_back(f);
            // Holds after every chunk, the last one included: with all frames taken out, the
            // decoder waits for more and has not closed.
            ASSERT_EQ(last, Decoder::Result::NEED_MORE);
        }
        ASSERT_EQ(frames.size(), 5u);
        EXPECT_EQ(frames[0].code, 9000);
        EXPECT_EQ(frames[0].text, "1;0;20");
        EXPECT_EQ(frames[1].code, 340);
        EXPECT_EQ(frames[1].text, "");
        EXPECT_EQ(frames[2].text, picture);
        EXPECT_EQ(frames[3].text, message);
        EXPECT_EQ(frames[4].text, "Zé;1.500000;");
        // The stream ends exactly between two frames, so this is an ordinary close by the peer and
        // not a short read.
        EXPECT_EQ(decoder.endOfStream(), CloseReason::PEER_CLOSED);
    }
}

TEST(Wire, EachBrokenRuleClosesForItsReason) {
    struct Case {
        const char* name;
        std::string bytes;
        CloseReason reason;
    };
    const uint32_t tooLong = wire::MAX_LENGTH + 1;
    // Where substr(0, 4) cuts the header, the decoder has only the length and must refuse on that
    // alone. The message cases give all eight bytes, because the 4096 limit depends on the code,
    // but no body. In the UTF-8 cases the length 6 is four code bytes plus two of text: C3 must be
    // followed by a continuation byte, which 28 is not, and C0 AF is a two-byte form of a one-byte
    // character.
    const std::vector<Case> cases = {
        {"length below the code's four bytes", header(3, 0).substr(0, 4), CloseReason::LENGTH_TOO_SHORT},
        {"length past 4 + 1 MiB, before any body", header(tooLong, 9001).substr(0, 4),
         CloseReason::LENGTH_TOO_LONG},
        {"message longer than 4096", header(wire::MAX_MESSAGE_LENGTH + 1, 200),
         CloseReason::MESSAGE_TOO_LONG},
        {"host code other than the picture longer than 4096", header(wire::MAX_MESSAGE_LENGTH + 1, 9002),
         CloseReason::MESSAGE_TOO_LONG},
        {"negative code", header(4, -1), CloseReason::NEGATIVE_CODE},
        {"text not UTF-8", header(6, 200) + "\xC3\x28", CloseReason::NOT_UTF8},
        {"overlong UTF-8", header(6, 200) + "\xC0\xAF", CloseReason::NOT_UTF8},
        {"a good frame, then a broken one", wire::encode(320, "1") + header(2, 0),
         CloseReason::LENGTH_TOO_SHORT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoder decoder;
        decoder.feed(c.bytes.data(), c.bytes.size());
        Decoder::Result last = Decoder::Result::NEED_MORE;
        // The returned frames are ignored; in the last case a good one comes out before the close,
        // and only the final result counts here.
        decodeAll(decoder, last);
        EXPECT_EQ(last, Decoder::Result::CLOSE);
        EXPECT_EQ(decoder.error(), c.reason);
        // Once broken, nothing more comes out, whatever follows.
        const std::string good = wire::encode(320, "1");
        decoder.feed(good.data(), good.size());
        wire::Frame frame;
        EXPECT_EQ(decoder.next(frame), Decoder::Result::CLOSE);
        EXPECT_EQ(decoder.endOfStream(), c.reason);
    }
}

TEST(Wire, TheStreamEndingInsideAFrameIsAShortRead) {
    const std::string frame = wire::encode(200, "1;0;0.5;0.5;30;1;");
    // The frame has 25 bytes: 4 of length, 4 of code and 17 of text. The cuts fall inside the
    // length (2), inside the code (6) and one byte before the end (24).
    for (size_t cut : {size_t(2), size_t(6), frame.size() - 1}) {
        Decoder decoder;
        decoder.feed(frame.data(), cut);
        wire::Frame out;
        EXPECT_EQ(decoder.next(out), Decoder::Result::NEED_MORE);
        // next() cannot tell a slow stream from an ended one and only asks for more; endOfStream()
        // turns the leftover bytes into SHORT_READ.
        EXPECT_EQ(decoder.endOfStream(), CloseReason::SHORT_READ) << "cut after " << cut << " bytes";
    }
}

TEST(Wire, OnlyFramesWithinTheLimitsMayBeSent) {
    std::string why;
    // 4092 characters and the four code bytes make exactly 4096, the last length allowed; one more
    // character must be refused with the limit named in the message.
    EXPECT_TRUE(wire::canSend(200, std::string(4092, 'a'), why));
    EXPECT_FALSE(wire::canSend(200, std::string(4093, 'a'), why));
    EXPECT_NE(why.find("4092"), std::string::npos) << why;
    // A run of 0x89 bytes is not valid UTF-8, so this also shows that the text check does not
    // apply to pictures, while the single FF under code 200 below is refused.
    EXPECT_TRUE(wire::canSend(9001, std::string(wire::MAX_PICTURE_BYTES, '\x89'), why));
    EXPECT_FALSE(wire::canSend(9001, std::string(wire::MAX_PICTURE_BYTES + 1, '\x89'), why));
    EXPECT_FALSE(wire::canSend(-5, "", why));
    EXPECT_FALSE(wire::canSend(200, "\xFF", why));
}

TEST(Wire, HelloCarriesVersionModeAndPeriod) {
    wire::Hello hello;
    ASSERT_TRUE(wire::Hello::parse("1;4;20", hello));
    EXPECT_EQ(hello.version, 1);
    EXPECT_EQ(hello.gameMode, 4);
    EXPECT_EQ(hello.periodSeconds, 20);
    EXPECT_EQ(hello.text(), "1;4;20");
    // In turn: nothing, a field too few, a separator too many, a letter, a space, a trailing unit,
    // and periods of zero, below zero and one second over a day (86400 s).
    for (const char* bad :
         {"", "1;4", "1;4;20;", "1;x;20", "1; 4;20", "1;4;20s", "1;4;0", "1;4;-30", "1;4;86401"})
        EXPECT_FALSE(wire::Hello::parse(bad, hello)) << "'" << bad << "'";

    struct Case {
        wire::Hello there;
        const char* names;  ///< what the difference must mention; empty when they agree
    };
    const wire::Hello here{1, 0, 20};
    const std::vector<Case> cases = {
        {{1, 0, 20}, ""},
        {{2, 0, 20}, "protocol version is 1 here and 2"},
        {{1, 4, 20}, "mode is quick here and bluetooth"},
        {{1, 0, 30}, "period is 20 s here and 30 s"},
    };
    for (const Case& c : cases) {
        const std::string difference = wire::Hello::difference(here, c.there);
        // The agreeing case needs its own check, since find("") succeeds at position 0 in any
        // string and would let a wrong difference pass.
        if (*c.names == '\0') {
            EXPECT_EQ(difference, "");
        } else {
            EXPECT_NE(difference.find(c.names), std::string::npos) << difference;
        }
    }
}
