#pragma once
// Frames between two players cross a shared server, so each one is sealed end to end: the two sides
// exchange public keys while pairing, derive one key for each direction with libsodium's key exchange,
// and every frame is an AEAD message (ChaCha20-Poly1305, IETF) whose nonce is its sequence number in
// that direction. Another client of the server reads nothing, cannot forge a frame, and cannot replay
// one: a sequence number is taken once, in order.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace online {

/// A key-exchange key pair, made fresh for each match.
struct KeyPair {
    static constexpr size_t PUBLIC_BYTES = 32;
    static constexpr size_t SECRET_BYTES = 32;
    std::array<unsigned char, PUBLIC_BYTES> publicKey{};
    std::array<unsigned char, SECRET_BYTES> secretKey{};

    /// A new pair from the system's secure random source.
    static KeyPair generate();
    /// The public key in lower-case hexadecimal (64 characters), as it travels in a ticket.
    std::string publicHex() const;
    /// Wipes the secret key.
    ~KeyPair();
};

/// Reads a public key written by KeyPair::publicHex; false when `hex` is not 64 hexadecimal digits.
bool parsePublicKey(std::string_view hex, std::array<unsigned char, KeyPair::PUBLIC_BYTES>& key);

/// Starts libsodium once; false when it cannot (no secure random source).
bool initSodium();

/// What a friend code gives both friends and nobody else: the name its game is kept under in the lobby
/// (which tells nothing of the code) and a secret mixed into the match's keys. Both come from the code
/// through a deliberately slow hash, so that trying every code to find one from its lobby name takes
/// far longer than a game waits.
struct FriendSecret {
    std::string lookup;                      ///< 64 hexadecimal digits
    std::array<unsigned char, 32> secret{};  ///< mixed into the session keys
    /// Derives both from a code already in its normal form (upper case, no spaces); false when the
    /// hash cannot be made (out of memory).
    static bool derive(const std::string& code, FriendSecret& out);
    ~FriendSecret();
};

/// One side's sealing of a match: its own key pair, the peer's public key and which side it is (the
/// waiting side is the key exchange's server). `context` binds every frame to the match and direction
/// (the match id): a sealed frame of another match or of the other direction does not open.
class Sealer {
  public:
    static constexpr size_t SEQUENCE_BYTES = 8;
    static constexpr size_t TAG_BYTES = 16;
    /// What sealing adds to a frame.
    static constexpr size_t OVERHEAD = SEQUENCE_BYTES + TAG_BYTES;

    /// False with `error` when the keys do not make a session (a bad peer key).
    /// `space` keeps two sealers of one session apart (their nonces never meet): 0 for frames, 1 for
    /// control messages. `preShared` (empty: none) is a secret both players know from elsewhere (the
    /// friend code's): mixed into both keys, it makes a key swapped in the lobby useless to whoever swapped
    /// it, since the keys of the two sides then differ and nothing opens.
    bool init(const KeyPair& own, const std::array<unsigned char, KeyPair::PUBLIC_BYTES>& peerKey,
              bool waitingSide, const std::string& context, uint8_t space, std::string& error,
              const std::string& preShared = "");

    /// The next frame sent: its sequence number (8 bytes, big-endian), then the sealed bytes.
    std::string seal(std::string_view plain);
    enum class Opened { OK, FORGED, REPLAYED, GAP };
    /// Opens a received message. OK: `plain` holds the frame and the expected sequence moves on.
    /// FORGED: it does not authenticate (or is too short); REPLAYED: its sequence was already taken;
    /// GAP: it authenticates but frames before it never came. Only OK changes anything. With
    /// `skipping`, a later number is taken too (for messages that may be lost without harm).
    Opened open(std::string_view sealed, std::string& plain, bool skipping = false);

    uint64_t sentCount() const { return sendSequence_; }
    uint64_t receivedCount() const { return receiveSequence_; }

  private:
    std::array<unsigned char, 32> rx_{};
    std::array<unsigned char, 32> tx_{};
    std::string sendContext_, receiveContext_;
    uint64_t sendSequence_ = 0;
    uint64_t receiveSequence_ = 0;
    uint8_t space_ = 0;
    bool ready_ = false;
};

}  // namespace online
