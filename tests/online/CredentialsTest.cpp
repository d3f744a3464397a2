// A server in operator mode, whose users log in with a NATS credentials file (a user's signed token and
// its key seed), as a hosted service gives its players: the connection takes the file the settings name.
// The operator, its accounts and the user are made here with libsodium's Ed25519 keys, encoded as NATS
// keys and tokens are.
#include <sodium.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "OnlineFixture.h"
#include "online/Lobby.h"
#include "online/Seal.h"

namespace {

// Collects bits in buffer and emits the top five whenever that many are there; bits counts those
// not yet written, and older ones above them are masked off by & 31. A rest shorter than five is
// filled with zeros on the right, without '=' padding. The single byte FF gives 11111, '7', then
// 111 filled to 11100, '4'.
std::string base32(const std::vector<unsigned char>& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char byte : bytes) {
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 5) {
            out += alphabet[(buffer >> (bits - 5)) & 31];
            bits -= 5;
        }
    }
    if (bits > 0) out += alphabet[(buffer << (5 - bits)) & 31];
    return out;
}

std::string base64url(const std::string& text) {
    // The length libsodium reports includes room for a terminating zero, so the string is cut back
    // to the written text afterwards; otherwise that zero would end up inside the token.
    std::string out(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()),
                      text.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// CRC-16 with polynomial 0x1021, start value 0 and the highest bit first, the variant known as
// XMODEM; "123456789" gives 0x31C3. The casts cut the shifted value back to 16 bits, since the
// arithmetic is done in int.
uint16_t crc16(const std::vector<unsigned char>& bytes) {
    uint16_t crc = 0;
    for (unsigned char byte : bytes) {
        crc ^= uint16_t(byte) << 8;
        for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    return crc;
}

// Takes the bytes by value, so the caller's stay as they were. The sum covers the prefix and key
// and is appended low byte first: 0x31C3 goes in as C3 31.
std::string withChecksum(std::vector<unsigned char> raw) {
    const uint16_t crc = crc16(raw);
    raw.push_back(static_cast<unsigned char>(crc & 0xff));
    raw.push_back(static_cast<unsigned char>(crc >> 8));
    return base32(raw);
}

/// An Ed25519 key of a NATS role (operator 'O', account 'A', user 'U').
struct NatsKey {
    unsigned char prefix;
    // The seed is what a credentials file carries; both other keys are derived from it. The
    // 64-byte secret key is the form libsodium signs with.
    unsigned char seed[32], publicKey[32], secretKey[64];

    explicit NatsKey(unsigned char role) : prefix(role) {
        // Keys are members of the fixture and so are made before any of its methods run; libsodium
        // must be ready before the first random bytes are drawn.
        online::initSodium();
        randombytes_buf(seed, sizeof seed);
        crypto_sign_seed_keypair(publicKey, secretKey, seed);
    }
    std::string publicText() const {
        // One prefix byte, 32 key bytes and two checksum bytes are 35 bytes or 280 bits, which
        // makes exactly 56 base32 characters.
        std::vector<unsigned char> raw{prefix};
        raw.insert(raw.end(), publicKey, publicKey + 32);
        return withChecksum(raw);
    }
    std::string seedText() const {
        // A seed starts with five bits for 'S' followed by the eight bits of the role's prefix,
        // which therefore straddles two bytes. For a user, 160, the bytes are 144 | 5 = 149 and 0;
        // read in fives they start 10010 10100, the letters "SU".
        constexpr unsigned char SEED = 18 << 3;
        std::vector<unsigned char> raw{static_cast<unsigned char>(SEED | (prefix >> 5)),
                                       static_cast<unsigned char>((prefix & 31) << 3)};
        raw.insert(raw.end(), seed, seed + 32);
        return withChecksum(raw);
    }
    /// A token of `claims` about `subject`, signed by this key.
    std::string sign(const std::string& subject, const std::string& name,
                     const nlohmann::json& natsPart) const {
        // The issuer is this key and the subject is the key the token speaks about. Passing the
        // signer's own public text as subject makes a self-signed token, as the operator's is.
        nlohmann::json claims{{"iat", std::time(nullptr)},
                              {"iss", publicText()},
                              {"name", name},
                              {"sub", subject},
                              {"nats", natsPart}};
        unsigned char digest[32];
        // The token's id is a hash of the claims without the id, so the claims are written out
        // before "jti" is added and once more afterwards.
        const std::string unsignedClaims = claims.dump();
        crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(unsignedClaims.data()),
                           unsignedClaims.size());
        claims["jti"] = base32(std::vector<unsigned char>(digest, digest + 32));
        const std::string body =
            base64url(R"({"typ":"JWT","alg":"ed25519-nkey"})") + "." + base64url(claims.dump());
        unsigned char signature[64];
        // The signature covers the encoded header and claims with the dot between them, exactly as
        // sent; encoding the claims again after signing could invalidate it.
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(body.data()),
                             body.size(), secretKey);
        return body + "." + base64url(std::string(reinterpret_cast<char*>(signature), 64));
    }
};

// The role sits in the top five bits, which base32 turns into the first character: 14 gives 'O', 0
// gives 'A' and 20 gives 'U'.
constexpr unsigned char OPERATOR = 14 << 3, ACCOUNT = 0, USER = 20 << 3;

/// An account's claims; the game's has JetStream (the lobby), the system account may not.
nlohmann::json accountPart(bool jetStream = true) {
    // In NATS claims -1 stands for no limit.
    nlohmann::json part = {{"limits",
                            {{"subs", -1},
                             {"data", -1},
                             {"payload", -1},
                             {"imports", -1},
                             {"exports", -1},
                             {"wildcards", true},
                             {"conn", -1},
                             {"leaf", -1},
                             {"mem_storage", -1},
                             {"disk_storage", -1},
                             {"streams", -1},
                             {"consumer", -1}}},
                           {"type", "account"},
                           {"version", 2}};
    if (!jetStream)
        for (const char* limit : {"mem_storage", "disk_storage", "streams", "consumer"})
            part["limits"].erase(limit);
    return part;
}

// Empty "pub" and "sub" objects carry no allow or deny lists, so the user may use every subject of
// its account, the lobby's included.
nlohmann::json userPart() {
    return {{"pub", nlohmann::json::object()},
            {"sub", nlohmann::json::object()},
            {"subs", -1},
            {"data", -1},
            {"payload", -1},
            {"type", "user"},
            {"version", 2}};
}

// The client shows the token and signs the server's challenge with the seed, so the seed must
// belong to the key that is the token's subject.
std::string credentials(const std::string& userToken, const NatsKey& user) {
    return "-----BEGIN NATS USER JWT-----\n" + userToken + "\n------END NATS USER JWT------\n\n" +
           "-----BEGIN USER NKEY SEED-----\n" + user.seedText() + "\n------END USER NKEY SEED------\n";
}

}  // namespace

class CredentialsTest : public OnlineTest {
  protected:
    NatsServerConfig config() override {
        online::initSodium();
        NatsServerConfig c;
        const std::string game = account_.publicText(), system = system_.publicText();
        // The server gets the operator's self-signed token and, preloaded in memory, the tokens of
        // the two accounts, so it needs no outside account resolver. Users are not listed: the
        // server accepts one because an account it knows has signed its token.
        c.extra = "operator: \"" +
                  operator_.sign(operator_.publicText(), "flick test",
                                 {{"type", "operator"}, {"version", 2}, {"system_account", system}}) +
                  "\"\nsystem_account: " + system + "\nresolver: MEMORY\nresolver_preload: {\n  " + game +
                  ": \"" + operator_.sign(game, "game", accountPart()) + "\"\n  " + system + ": \"" +
                  operator_.sign(system, "system", accountPart(false)) + "\"\n}\n";
        return c;
    }
    std::string writeFile(const std::string& name, const std::string& text) {
        const std::string path = server_->directory() + "/" + name;
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is handed out.
        std::ofstream(path) << text;
        return path;
    }

    // stranger_ is a proper account key that config() leaves out, so the server has no token for
    // it.
    NatsKey operator_{OPERATOR}, account_{ACCOUNT}, system_{ACCOUNT}, stranger_{ACCOUNT};
};

TEST_F(CredentialsTest, TheCredentialsFileOfTheSettingsLogsInAndOneOfAnotherAccountIsRefused) {
    // Both files carry the same player key and differ only in the account that signed, so the
    // refusal below can only come from the signer.
    const NatsKey player(USER);
    const std::string good = writeFile(
        "player.creds", credentials(account_.sign(player.publicText(), "player", userPart()), player));
    // Signed by an account the operator never made.
    const std::string foreign = writeFile(
        "foreign.creds", credentials(stranger_.sign(player.publicText(), "player", userPart()), player));

    online::ServerSettings s = settings();
    s.credentialsFile = good;
    online::Connection::Failure failure;
    std::string error;
    auto connection = online::Connection::open(s, failure, error);
    ASSERT_TRUE(connection) << error;
    // The account's JetStream holds the lobby.
    online::Lobby lobby(*connection, fast());
    EXPECT_TRUE(lobby.open(error)) << error;

    // Only the credentials change from here on; the other settings are those that have just logged
    // in.
    s.credentialsFile = foreign;
    EXPECT_FALSE(online::Connection::open(s, failure, error));
    EXPECT_EQ(failure, online::Connection::Failure::AUTH) << error;
    // Without any: refused as well.
    s.credentialsFile.clear();
    EXPECT_FALSE(online::Connection::open(s, failure, error));
    EXPECT_EQ(failure, online::Connection::Failure::AUTH) << error;
}
