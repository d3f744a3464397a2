/*
 * Makes the keys of a match with libsodium, whose functions are reached through lib(), and seals
 * and opens messages with them. Each side generates a KeyPair, sends it as publicHex and reads the
 * other's with parsePublicKey; Sealer::init then derives one key and one context for each
 * direction. After that seal and open each advance a counter of their own, and the two sides stay
 * in step as long as messages arrive in the order they were sealed. A FriendSecret can add a
 * secret that both sides derive from the same code.
 */
#include "online/Seal.h"

#include "online/OnlineLibraries.h"

namespace online {

namespace {

// The nonce is 12 bytes: the space, three zeros, then the sequence big-endian. Space 1 with
// sequence 258 gives 01, nine times 00, 01, 02. No nonce may come twice under one key, and the
// space byte keeps two sealers with the same keys from doing so.
void nonceFor(uint8_t space, uint64_t sequence, unsigned char* nonce) {
    for (size_t i = 0; i < crypto_aead_chacha20poly1305_IETF_NPUBBYTES; ++i) nonce[i] = 0;
    nonce[0] = space;
    for (int i = 0; i < 8; ++i)
        nonce[crypto_aead_chacha20poly1305_IETF_NPUBBYTES - 1 - i] =
            static_cast<unsigned char>(sequence >> (8 * i));
}

// Upper-case digits give -1, since publicHex writes lower case only.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool initSodium() {
    // The static is set once, even when several threads arrive together, and a failure is
    // remembered as well: later calls do not try again. sodium_init gives 1 when the library was
    // already started, so only a negative result is a failure.
    static const bool ready = [] {
        std::string error;
        const OnlineLibraries* libraries = OnlineLibraries::load(error);
        return libraries && libraries->sodium_init() >= 0;
    }();
    return ready;
}

KeyPair KeyPair::generate() {
    initSodium();
    KeyPair pair;
    lib().crypto_kx_keypair(pair.publicKey.data(), pair.secretKey.data());
    return pair;
}

KeyPair::~KeyPair() {
    // sodium_memzero is not optimised away, as a plain memset on a dying object may be. Every copy
    // of a pair wipes its own key.
    lib().sodium_memzero(secretKey.data(), secretKey.size());
}

std::string KeyPair::publicHex() const {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : publicKey) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

bool parsePublicKey(std::string_view hex, std::array<unsigned char, KeyPair::PUBLIC_BYTES>& key) {
    // The length is checked first, so the loop cannot read past the end of `hex`. At a wrong digit
    // `key` may already be partly overwritten: use it only after true.
    if (hex.size() != 2 * KeyPair::PUBLIC_BYTES) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        const int high = hexDigit(hex[2 * i]);
        const int low = hexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        key[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return true;
}

// Both friends must get the same 64 bytes from the same code, so the salt, the 3 passes, the 32
// MiB and the algorithm belong to the protocol: a program with another value finds no game of this
// one. On failure `out` is left as it was.
bool FriendSecret::derive(const std::string& code, FriendSecret& out) {
    if (!initSodium()) return false;
    // The salt only keeps these hashes apart from any other use of the same codes.
    static const unsigned char salt[crypto_pwhash_SALTBYTES] = {'f', 'l', 'i', 'c', 'k', ' ', 'f', 'r',
                                                                'i', 'e', 'n', 'd', ' ', 'v', '1', '.'};
    unsigned char both[64];
    // About a tenth of a second here; every code of the alphabet tried this way takes years of a core.
    if (lib().crypto_pwhash(both, sizeof both, code.data(), code.size(), salt, 3, 32u * 1024 * 1024,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
        return false;
    static const char* digits = "0123456789abcdef";
    // The first 32 bytes become the public lobby name and the last 32 the secret, so publishing
    // the one does not show the other.
    out.lookup.clear();
    for (size_t i = 0; i < 32; ++i) {
        out.lookup += digits[both[i] >> 4];
        out.lookup += digits[both[i] & 15];
    }
    for (size_t i = 0; i < 32; ++i) out.secret[i] = both[32 + i];
    lib().sodium_memzero(both, sizeof both);
    return true;
}

FriendSecret::~FriendSecret() {
    lib().sodium_memzero(secret.data(), secret.size());
}

bool Sealer::init(const KeyPair& own, const std::array<unsigned char, KeyPair::PUBLIC_BYTES>& peerKey,
                  bool waitingSide, const std::string& context, uint8_t space, std::string& error,
                  const std::string& preShared) {
    if (!initSodium()) {
        error = "the cryptography library cannot start";
        return false;
    }
    // The server's receiving key is the client's sending key and the other way round, so the two
    // players must pass opposite values of waitingSide.
    const int rc = waitingSide
                       ? lib().crypto_kx_server_session_keys(rx_.data(), tx_.data(), own.publicKey.data(),
                                                             own.secretKey.data(), peerKey.data())
                       : lib().crypto_kx_client_session_keys(rx_.data(), tx_.data(), own.publicKey.data(),
                                                             own.secretKey.data(), peerKey.data());
    if (rc != 0) {
        error = "the other player's key is not usable";
        return false;
    }
    if (!preShared.empty()) {
        // Each key becomes a keyed hash of itself under the shared secret: the two sides' keys still
        // match each other, and only someone who knows the secret can make them.
        for (auto* key : {&rx_, &tx_}) {
            // The hash goes into a buffer of its own because the key is still its input; the copy
            // is wiped once it has been stored.
            std::array<unsigned char, 32> mixed{};
            lib().crypto_generichash(mixed.data(), mixed.size(), key->data(), key->size(),
                                     reinterpret_cast<const unsigned char*>(preShared.data()),
                                     preShared.size());
            *key = mixed;
            lib().sodium_memzero(mixed.data(), mixed.size());
        }
    }
    // The direction is part of what each frame authenticates, besides its own key.
    sendContext_ = context + (waitingSide ? ".1" : ".2");
    // With context "m" the waiting side sends under "m.1" and receives under "m.2", the other side
    // the reverse.
    receiveContext_ = context + (waitingSide ? ".2" : ".1");
    // Starting again at 0 needs new keys: a second init with the same keys and space would repeat
    // nonces.
    sendSequence_ = receiveSequence_ = 0;
    space_ = space;
    ready_ = true;
    return true;
}

std::string Sealer::seal(std::string_view plain) {
    std::string out(SEQUENCE_BYTES + plain.size() + TAG_BYTES, '\0');
    // Each call uses up a number, so a sealed message that is never sent shows up as a GAP at a
    // peer that does not skip.
    const uint64_t sequence = sendSequence_++;
    for (int i = 0; i < 8; ++i) out[7 - i] = static_cast<char>(sequence >> (8 * i));
    unsigned char nonce[crypto_aead_chacha20poly1305_IETF_NPUBBYTES];
    nonceFor(space_, sequence, nonce);
    unsigned long long length = 0;
    // The context is authenticated but not sent; the receiver must supply the same one. The tag
    // follows the encrypted bytes and is counted in `length`: a frame of 10 bytes becomes 8 + 10 +
    // 16 = 34.
    lib().crypto_aead_chacha20poly1305_ietf_encrypt(
        reinterpret_cast<unsigned char*>(&out[SEQUENCE_BYTES]), &length,
        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
        reinterpret_cast<const unsigned char*>(sendContext_.data()), sendContext_.size(), nullptr, nonce,
        tx_.data());
    out.resize(SEQUENCE_BYTES + size_t(length));
    return out;
}

Sealer::Opened Sealer::open(std::string_view sealed, std::string& plain, bool skipping) {
    // The length check also keeps the subtraction of OVERHEAD below from wrapping around. Exactly
    // OVERHEAD bytes is valid and holds an empty frame.
    if (!ready_ || sealed.size() < OVERHEAD) return Opened::FORGED;
    uint64_t sequence = 0;
    for (size_t i = 0; i < SEQUENCE_BYTES; ++i)
        sequence = (sequence << 8) | static_cast<unsigned char>(sealed[i]);
    unsigned char nonce[crypto_aead_chacha20poly1305_IETF_NPUBBYTES];
    nonceFor(space_, sequence, nonce);
    std::string out(sealed.size() - OVERHEAD, '\0');
    unsigned long long length = 0;
    if (lib().crypto_aead_chacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(out.data()), &length, nullptr,
            reinterpret_cast<const unsigned char*>(sealed.data() + SEQUENCE_BYTES),
            sealed.size() - SEQUENCE_BYTES, reinterpret_cast<const unsigned char*>(receiveContext_.data()),
            receiveContext_.size(), nonce, rx_.data()) != 0)
        return Opened::FORGED;
    // The number is judged after decryption, because only then is it known to be the sender's: a
    // changed number gives another nonce and fails above. With 5 expected, 4 is REPLAYED and 7 is
    // a GAP; when skipping, 7 is taken, 8 is expected next, and a late 5 or 6 counts as REPLAYED.
    if (sequence < receiveSequence_) return Opened::REPLAYED;
    if (sequence > receiveSequence_ && !skipping) return Opened::GAP;
    out.resize(size_t(length));
    plain = std::move(out);
    receiveSequence_ = sequence + 1;
    return Opened::OK;
}

}  // namespace online
