#pragma once
// The frames two desktop hosts exchange over TCP, fixed so that any program can speak them: a 4-byte
// big-endian unsigned length L (the bytes that follow), a 4-byte big-endian signed code, then L - 4 bytes
// of text (UTF-8; a picture's file bytes for CODE_PICTURE). Codes below FIRST_HOST_CODE are the core's
// own messages; the hosts' codes start there and never reach the core.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wire {

constexpr int32_t FIRST_HOST_CODE = 9000;
constexpr int32_t CODE_HELLO = 9000;    ///< "version;mode;period", sent first by both sides
constexpr int32_t CODE_PICTURE = 9001;  ///< the player picture file's bytes
constexpr int32_t CODE_PAUSED = 9002;   ///< this side's player paused the match
constexpr int32_t CODE_RESUMED = 9003;  ///< this side's player resumed it
constexpr int32_t CODE_GOODBYE = 9004;
// The session's own frames (seq 0), never handed to the core nor resent:
constexpr int32_t CODE_JOIN = 9005;       ///< joiner, first connection: the empty text, "give me a session"
constexpr int32_t CODE_SESSION = 9006;    ///< listener's answer to a join: "ID", the session's id
constexpr int32_t CODE_REJOIN = 9007;     ///< after a new connection, both ways: "ID;LAST"
constexpr int32_t CODE_HEARTBEAT = 9008;  ///< the empty text; sent when nothing else went for a second
/// A side's part of the match, numbered, the first frame after the session is up: "TEAM;UNIFORM;THEME;NAME"
/// (the sender's team and uniform numbers, its field theme, its player's name, which may hold ';').
constexpr int32_t CODE_MATCH = 9009;

/// The protocol version carried in the hello. Version 2 frames after the hello carry the session's
/// numbers (see encodeNumbered).
constexpr int PROTOCOL_VERSION = 2;

constexpr uint32_t HEADER_BYTES = 4;                             ///< the length field
constexpr uint32_t CODE_BYTES = 4;                               ///< the code field, counted in L
constexpr uint32_t MAX_PICTURE_BYTES = 1024 * 1024;              ///< a picture's body, 1 MiB
constexpr uint32_t MAX_LENGTH = CODE_BYTES + MAX_PICTURE_BYTES;  ///< the largest L of any frame
constexpr uint32_t MAX_MESSAGE_LENGTH = 4096;  ///< the largest L of every code but CODE_PICTURE
/// A numbered frame's sequence and acknowledgement fields, counted in L on top of the limits above.
constexpr uint32_t NUMBER_BYTES = 8;

/// Why a link closed. Every reason but LOCAL is a connection loss while a match runs.
enum class CloseReason {
    LOCAL,             ///< this side closed it
    PEER_CLOSED,       ///< the peer closed the connection between two frames
    GOODBYE,           ///< the peer said goodbye
    LENGTH_TOO_SHORT,  ///< L < 4
    LENGTH_TOO_LONG,   ///< L > 4 + 1 MiB
    MESSAGE_TOO_LONG,  ///< L > 4096 for a code other than CODE_PICTURE
    NEGATIVE_CODE,
    NOT_UTF8,    ///< a message text that is not UTF-8
    SHORT_READ,  ///< the connection ended inside a frame
    READ_ERROR,
    WRITE_ERROR,
    NO_HELLO,        ///< the first frame was not a hello
    BAD_HELLO,       ///< a hello that is not "version;mode;period"
    MISMATCH,        ///< the two games differ in version, mode or period
    CONNECT_FAILED,  ///< the peer could not be reached in time
    HELLO_TIMEOUT,   ///< a new connection sent no valid hello in time
    SILENT,          ///< nothing arrived for the silence limit: the connection is taken as dead
    BAD_SESSION,     ///< a join or rejoin that does not fit this session (a wrong id, a second join)
    OUT_OF_ORDER,    ///< a numbered frame that skips numbers, or an acknowledgement of frames never sent
    RESEND_FULL,     ///< more unacknowledged frames than the session keeps
    GRACE_OVER,      ///< the reconnect grace ran out
    GAVE_UP,         ///< this player gave up waiting for the other one
    QUEUE_FULL,      ///< the peer's commands waiting in the core's queue passed their bound
};

/// A short English name for the reason ("peer closed", "length too long", ...), as written in the trace.
const char* reasonName(CloseReason reason);

struct Frame {
    int32_t code = 0;
    std::string text;
    /// The session's number of this frame: 1 for the first numbered frame of a session, counting up; 0 for
    /// the frames of the session itself (hello, join, resume, heartbeat), which are never resent.
    uint32_t seq = 0;
    /// The highest sequence number the sender has received in order (0: none yet).
    uint32_t ack = 0;
};

/// Whether a frame with this code and text may be sent; when not, `why` says what is wrong.
bool canSend(int32_t code, std::string_view text, std::string& why);
/// The bytes of one frame. The caller has checked canSend.
std::string encode(int32_t code, std::string_view text);
/// The bytes of a numbered frame, as every frame after the hello is sent: L (4 + 8 + text), the code,
/// a 4-byte big-endian unsigned seq, a 4-byte big-endian unsigned ack, then the text.
std::string encodeNumbered(const Frame& frame);

/// Reads frames out of a byte stream as it arrives. The first violation stops it for good: the link is
/// closed for that reason at once, even before the rest of the frame has come.
class Decoder {
  public:
    enum class Result { FRAME, NEED_MORE, CLOSE };

    /// Appends received bytes.
    void feed(const char* data, size_t size);
    /// From the next frame on, frames are numbered (encodeNumbered): set once the hello has been read.
    void setNumbered(bool numbered) { numbered_ = numbered; }
    /// Takes the next whole frame into `frame` (FRAME), or says that more bytes are needed, or that the
    /// stream broke a rule (CLOSE, with error()).
    Result next(Frame& frame);
    CloseReason error() const { return error_; }
    /// The reason to give when the stream ends now: SHORT_READ inside a frame, else PEER_CLOSED.
    CloseReason endOfStream() const;

  private:
    std::string buffer_;
    size_t start_ = 0;  ///< the first unread byte of buffer_
    bool failed_ = false;
    bool numbered_ = false;
    CloseReason error_ = CloseReason::LOCAL;
};

/// The hello's fields. The text is "version;mode;period", three decimal integers.
struct Hello {
    int version = PROTOCOL_VERSION;
    int gameMode = 0;       ///< the settings record's gameMode (0 quick game, 4 bluetooth)
    int periodSeconds = 0;  ///< length of one period

    std::string text() const;
    /// False when `text` is not three decimal integers separated by ';', or its period lies outside the
    /// range the game plays.
    static bool parse(const std::string& text, Hello& hello);
    /// Empty when both sides may play each other; otherwise what differs, e.g. "the period is 20 s
    /// here and 30 s on the other side".
    static std::string difference(const Hello& here, const Hello& there);
};

}  // namespace wire
