/*
 * Translates between frames and the bytes on a connection, and checks the hello text that
 * describes each side's match. On the wire a frame is a big-endian length, a code, optionally a
 * sequence number and an acknowledgement, then the text; the length counts all that follows it.
 * canSend() applies the limits for outgoing frames that Decoder applies to incoming ones, and the
 * encoders rely on it having been asked. Decoder takes bytes in pieces of any size through feed()
 * and hands out frames through next(); its first error is final.
 */
#include "net/Wire.h"

#include <charconv>
#include <vector>

#include "config/GameValues.h"
#include "store/GameSettings.h"

namespace wire {

namespace {

uint32_t readU32(const char* p) {
    // Read as unsigned bytes, since a plain char may be signed and 0xFF would then widen to
    // 0xFFFFFFFF and swamp the other bytes. The bytes 0, 0, 1, 2 give 258. The caller must have
    // four bytes available.
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

void writeU32(std::string& out, uint32_t value) {
    out.push_back(char((value >> 24) & 0xFF));
    out.push_back(char((value >> 16) & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
    out.push_back(char(value & 0xFF));
}

// Accepts a number only if it fills the whole text: "12x", "+12" and " 12" fail, as does a value
// too large for int, while "-12" passes. After a false, value may already hold the digits read so
// far.
bool parseWhole(const std::string& text, int& value) {
    if (text.empty()) return false;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

std::string modeName(int gameMode) {
    if (gameMode == GAME_MODE_QUICK_GAME) return "quick";
    if (gameMode == GAME_MODE_BLUETOOTH) return "bluetooth";
    // Reachable with a peer's hello, because Hello::parse() does not restrict the mode.
    return "game mode " + std::to_string(gameMode);
}

}  // namespace

const char* reasonName(CloseReason reason) {
    // There is no default case, so compilers that check switches over enums can point out a reason
    // added without a name. The return after it serves values outside the list.
    switch (reason) {
        case CloseReason::LOCAL:
            return "closed here";
        case CloseReason::PEER_CLOSED:
            return "peer closed";
        case CloseReason::GOODBYE:
            return "goodbye";
        case CloseReason::LENGTH_TOO_SHORT:
            return "length too short";
        case CloseReason::LENGTH_TOO_LONG:
            return "length too long";
        case CloseReason::MESSAGE_TOO_LONG:
            return "message too long";
        case CloseReason::NEGATIVE_CODE:
            return "negative code";
        case CloseReason::NOT_UTF8:
            return "text not UTF-8";
        case CloseReason::SHORT_READ:
            return "short read";
        case CloseReason::READ_ERROR:
            return "read error";
        case CloseReason::WRITE_ERROR:
            return "write error";
        case CloseReason::NO_HELLO:
            return "no hello";
        case CloseReason::BAD_HELLO:
            return "bad hello";
        case CloseReason::MISMATCH:
            return "mismatch";
        case CloseReason::CONNECT_FAILED:
            return "connect failed";
        case CloseReason::HELLO_TIMEOUT:
            return "no hello in time";
        case CloseReason::SILENT:
            return "silent";
        case CloseReason::BAD_SESSION:
            return "bad session";
        case CloseReason::OUT_OF_ORDER:
            return "out of order";
        case CloseReason::RESEND_FULL:
            return "resend buffer full";
        case CloseReason::GRACE_OVER:
            return "reconnect grace over";
        case CloseReason::GAVE_UP:
            return "gave up";
        case CloseReason::QUEUE_FULL:
            return "peer queue full";
    }
    return "unknown";
}

bool canSend(int32_t code, std::string_view text, std::string& why) {
    if (code < 0) {
        why = "code " + std::to_string(code) + " is negative";
        return false;
    }
    // Added in 64 bits, before the encoders narrow the length to 32. The sequence and
    // acknowledgement numbers are left out, as they are in Decoder's limits, so a text is judged
    // alike with and without them.
    const uint64_t length = uint64_t(CODE_BYTES) + text.size();
    const uint64_t limit = code == CODE_PICTURE ? MAX_LENGTH : MAX_MESSAGE_LENGTH;
    if (length > limit) {
        why = "code " + std::to_string(code) + " carries " + std::to_string(text.size()) +
              " bytes, more than " + std::to_string(limit - CODE_BYTES);
        return false;
    }
    // Pictures are raw bytes and may hold any values, so only other codes must be UTF-8.
    if (code != CODE_PICTURE && !isValidUtf8(std::string(text))) {
        why = "the text of code " + std::to_string(code) + " is not UTF-8";
        return false;
    }
    return true;
}

// Checks nothing itself; a text that canSend() refuses would only be turned down by the receiving
// Decoder.
std::string encode(int32_t code, std::string_view text) {
    std::string out;
    out.reserve(HEADER_BYTES + CODE_BYTES + text.size());
    writeU32(out, uint32_t(CODE_BYTES + text.size()));
    writeU32(out, uint32_t(code));
    out.append(text.data(), text.size());
    return out;
}

std::string encodeNumbered(const Frame& frame) {
    std::string out;
    out.reserve(HEADER_BYTES + CODE_BYTES + NUMBER_BYTES + frame.text.size());
    // The numbers count towards the length here, unlike in encode(). Nothing in the bytes tells
    // the two forms apart, so the receiving Decoder must be set to the matching one.
    writeU32(out, uint32_t(CODE_BYTES + NUMBER_BYTES + frame.text.size()));
    writeU32(out, uint32_t(frame.code));
    writeU32(out, frame.seq);
    writeU32(out, frame.ack);
    out.append(frame.text);
    return out;
}

void Decoder::feed(const char* data, size_t size) {
    if (failed_) return;
    // Drop what has been read before the buffer grows again.
    if (start_ > 0 && start_ * 2 >= buffer_.size()) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(data, size);
}

// Yields at most one frame per call, so call it until it returns NEED_MORE. Until a frame is
// complete start_ does not move, and the next call examines the same bytes again. The output frame
// is written only on success.
Decoder::Result Decoder::next(Frame& frame) {
    if (failed_) return Result::CLOSE;
    auto fail = [this](CloseReason reason) {
        failed_ = true;
        error_ = reason;
        return Result::CLOSE;
    };
    const size_t available = buffer_.size() - start_;
    if (available < HEADER_BYTES) return Result::NEED_MORE;
    const char* p = buffer_.data() + start_;
    const uint32_t length = readU32(p);
    const uint32_t numbers = numbered_ ? NUMBER_BYTES : 0;
    // Must come before the subtraction below, which is unsigned and would wrap to a huge body.
    if (length < CODE_BYTES + numbers) return fail(CloseReason::LENGTH_TOO_SHORT);
    const uint32_t body = length - numbers;  // the length the limits speak of
    // Judged as soon as the length has arrived, so an oversized frame is refused without first
    // collecting its bytes. The code is likewise checked before waiting for the text.
    if (body > MAX_LENGTH) return fail(CloseReason::LENGTH_TOO_LONG);
    if (available < HEADER_BYTES + CODE_BYTES) return Result::NEED_MORE;
    const auto code = int32_t(readU32(p + HEADER_BYTES));
    if (code < 0) return fail(CloseReason::NEGATIVE_CODE);
    if (code != CODE_PICTURE && body > MAX_MESSAGE_LENGTH) return fail(CloseReason::MESSAGE_TOO_LONG);
    if (available < HEADER_BYTES + size_t(length)) return Result::NEED_MORE;
    const char* textStart = p + HEADER_BYTES + CODE_BYTES + numbers;
    std::string text(textStart, body - CODE_BYTES);
    if (code != CODE_PICTURE && !isValidUtf8(text)) return fail(CloseReason::NOT_UTF8);
    frame.seq = numbered_ ? readU32(p + HEADER_BYTES + CODE_BYTES) : 0;
    frame.ack = numbered_ ? readU32(p + HEADER_BYTES + CODE_BYTES + 4) : 0;
    start_ += HEADER_BYTES + length;
    frame.code = code;
    frame.text = std::move(text);
    return Result::FRAME;
}

CloseReason Decoder::endOfStream() const {
    if (failed_) return error_;
    // Unread bytes mean the stream ended inside a frame, provided next() has been called until
    // NEED_MORE; a complete frame not yet taken would count as a short read too.
    return buffer_.size() > start_ ? CloseReason::SHORT_READ : CloseReason::PEER_CLOSED;
}

std::string Hello::text() const {
    return std::to_string(version) + ";" + std::to_string(gameMode) + ";" + std::to_string(periodSeconds);
}

bool Hello::parse(const std::string& text, Hello& hello) {
    std::vector<std::string> items;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(';', from);
        // Empty items are kept, so "1;2;" fails on its empty third number and "1;2;3;" on having
        // four items.
        items.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    Hello parsed;
    if (items.size() != 3 || !parseWhole(items[0], parsed.version) ||
        !parseWhole(items[1], parsed.gameMode) || !parseWhole(items[2], parsed.periodSeconds))
        return false;
    if (parsed.periodSeconds < GameValues::MIN_PERIOD_SECONDS ||
        parsed.periodSeconds > GameValues::MAX_PERIOD_SECONDS)
        return false;
    // Copied only after every check, so a failed parse leaves the caller's hello as it was. The
    // period's limits are inclusive.
    hello = parsed;
    return true;
}

// Reports just the first difference, in the order version, mode, period; sides that differ in
// version and period hear of the version alone.
std::string Hello::difference(const Hello& here, const Hello& there) {
    if (here.version != there.version)
        return "the protocol version is " + std::to_string(here.version) + " here and " +
               std::to_string(there.version) + " on the other side";
    if (here.gameMode != there.gameMode)
        return "the mode is " + modeName(here.gameMode) + " here and " + modeName(there.gameMode) +
               " on the other side";
    if (here.periodSeconds != there.periodSeconds)
        return "the period is " + std::to_string(here.periodSeconds) + " s here and " +
               std::to_string(there.periodSeconds) + " s on the other side";
    return "";
}

}  // namespace wire
