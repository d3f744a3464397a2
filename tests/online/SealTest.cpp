/*
 * Checks the sealing of messages between two peers, one in the waiter's role and one in the
 * joiner's. Each side builds a Sealer from its own key pair, the other's public key, a role flag,
 * a context, a space number and optionally a shared secret. What one side seals is then opened on
 * the other, with the messages altered, repeated, reordered or sealed under different settings.
 * The order of calls matters throughout, because sealing and successful opening both advance
 * sequence counts.
 */
#include <gtest/gtest.h>

#include "online/Seal.h"

using online::KeyPair;
using online::Sealer;

namespace {

// Both ends of one match. The keys are member initializers, so they exist before the constructor
// body crosses the public keys over. The bool must differ between the ends, true for the waiter
// and false for the joiner, while context and space must agree.
struct Pair {
    KeyPair waiter = KeyPair::generate(), joiner = KeyPair::generate();
    Sealer atWaiter, atJoiner;
    explicit Pair(const std::string& context = "flick.m.abc", uint8_t space = 0) {
        std::string error;
        EXPECT_TRUE(atWaiter.init(waiter, joiner.publicKey, true, context, space, error)) << error;
        EXPECT_TRUE(atJoiner.init(joiner, waiter.publicKey, false, context, space, error)) << error;
    }
};

}  // namespace

TEST(Seal, FramesOpenOnTheOtherSideInOrderAndHideTheirText) {
    Pair pair;
    // Sealing adds a fixed overhead whatever the length: the 14 characters of the first text
    // become 14 + OVERHEAD bytes, and the empty text becomes OVERHEAD alone.
    for (const std::string& text : {std::string("200;1;0.5;0.25"), std::string(), std::string(5000, 'x')}) {
        const std::string sealed = pair.atWaiter.seal(text);
        EXPECT_EQ(sealed.size(), text.size() + Sealer::OVERHEAD);
        // Searching for an empty string succeeds at position 0, so the check for visible text
        // would fail on the empty message.
        if (!text.empty()) {
            EXPECT_EQ(sealed.find(text.substr(0, 8)), std::string::npos);
        }
        std::string plain;
        ASSERT_EQ(pair.atJoiner.open(sealed, plain), Sealer::Opened::OK);
        EXPECT_EQ(plain, text);
    }
    std::string plain;
    // The joiner's first message opens although three have already gone the other way, so the two
    // directions are numbered separately.
    EXPECT_EQ(pair.atWaiter.open(pair.atJoiner.seal("back"), plain), Sealer::Opened::OK);
    EXPECT_EQ(plain, "back");
}

TEST(Seal, WhatDoesNotComeFromThePeerInOrderIsRefusedAndChangesNothing) {
    Pair pair;
    Pair otherMatch("flick.m.def");
    Pair otherSpace("flick.m.abc", 1);
    const std::string first = pair.atWaiter.seal("first");
    std::string tampered = first;
    // The changed byte lies beyond the sequence number, so the numbering stays as sent and the
    // refusal has to come from the check on the sealed bytes.
    tampered[Sealer::SEQUENCE_BYTES + 2] ^= 1;
    std::string renumbered = first;
    // The expected verdict is FORGED, not GAP: a changed number must fail authentication before it
    // is used to judge the order.
    renumbered[7] = 5;
    struct Case {
        const char* what;
        std::string message;
        Sealer::Opened expected;
    } cases[] = {
        {"a flipped bit", tampered, Sealer::Opened::FORGED},
        {"another sequence number on the same bytes", renumbered, Sealer::Opened::FORGED},
        {"too short", first.substr(0, 10), Sealer::Opened::FORGED},
        {"empty", "", Sealer::Opened::FORGED},
        {"sealed by this side (the other direction)", pair.atJoiner.seal("mine"), Sealer::Opened::FORGED},
        {"of another match", otherMatch.atWaiter.seal("first"), Sealer::Opened::FORGED},
        {"of the control space", otherSpace.atWaiter.seal("first"), Sealer::Opened::FORGED},
    };
    // All the bad messages go to the same receiver, which must keep its count at 0 and leave the
    // output string alone. Otherwise the genuine first message would no longer open afterwards.
    for (const Case& c : cases) {
        std::string plain = "untouched";
        EXPECT_EQ(pair.atJoiner.open(c.message, plain), c.expected) << c.what;
        EXPECT_EQ(plain, "untouched") << c.what;
        EXPECT_EQ(pair.atJoiner.receivedCount(), 0u) << c.what;
    }
    std::string plain;
    ASSERT_EQ(pair.atJoiner.open(first, plain), Sealer::Opened::OK);
    EXPECT_EQ(pair.atJoiner.open(first, plain), Sealer::Opened::REPLAYED);
    const std::string second = pair.atWaiter.seal("second");
    const std::string third = pair.atWaiter.seal("third");
    // With one message received, the third is ahead of its turn. GAP leaves the count at 1, so the
    // same bytes can be offered again and open once the second has arrived.
    EXPECT_EQ(pair.atJoiner.open(third, plain), Sealer::Opened::GAP);
    EXPECT_EQ(pair.atJoiner.receivedCount(), 1u);
    ASSERT_EQ(pair.atJoiner.open(second, plain), Sealer::Opened::OK);
    EXPECT_EQ(plain, "second");
    ASSERT_EQ(pair.atJoiner.open(third, plain), Sealer::Opened::OK);
    EXPECT_EQ(plain, "third");
}

TEST(Seal, SkippingTakesALaterNumberButNeverAnEarlierOne) {
    Pair pair;
    // Separate declarators are evaluated from left to right, so a, b and c get consecutive
    // sequence numbers in that order.
    const std::string a = pair.atWaiter.seal("a"), b = pair.atWaiter.seal("b"), c = pair.atWaiter.seal("c");
    std::string plain;
    // Passing true accepts a jump forward. Opening b moves the receiver past a, so a is now
    // refused as REPLAYED even though it was never opened, while c is simply the next in turn.
    EXPECT_EQ(pair.atJoiner.open(b, plain, true), Sealer::Opened::OK);
    EXPECT_EQ(pair.atJoiner.open(a, plain, true), Sealer::Opened::REPLAYED);
    EXPECT_EQ(pair.atJoiner.open(c, plain, true), Sealer::Opened::OK);
    EXPECT_EQ(plain, "c");
}

TEST(Seal, PublicKeysTravelAsHexAndOnlyAsHex) {
    const KeyPair pair = KeyPair::generate();
    std::array<unsigned char, KeyPair::PUBLIC_BYTES> read{};
    ASSERT_TRUE(online::parsePublicKey(pair.publicHex(), read));
    EXPECT_EQ(read, pair.publicKey);
    // A key is exactly 64 lowercase hex digits: one too few, one too many, a non-hex letter and
    // uppercase are each refused.
    for (const std::string& bad : {std::string(), std::string(63, 'a'), std::string(65, 'a'),
                                   std::string(64, 'g'), std::string(64, 'A')})
        EXPECT_FALSE(online::parsePublicKey(bad, read)) << bad;
    EXPECT_NE(KeyPair::generate().publicHex(), pair.publicHex());
}

TEST(Seal, AFriendCodesSecretMustBeKnownToBothSidesForAnythingToOpen) {
    online::FriendSecret one, same, other;
    // The third code differs from the others in its last character alone, which must be enough to
    // change both the lookup name and the secret.
    ASSERT_TRUE(online::FriendSecret::derive("K7M3QP", one));
    ASSERT_TRUE(online::FriendSecret::derive("K7M3QP", same));
    ASSERT_TRUE(online::FriendSecret::derive("K7M3QR", other));
    // The same code gives the same name and secret on both sides; the name does not show the code.
    EXPECT_EQ(one.lookup, same.lookup);
    EXPECT_EQ(one.secret, same.secret);
    EXPECT_NE(one.lookup, other.lookup);
    EXPECT_NE(one.secret, other.secret);
    EXPECT_EQ(one.lookup.size(), 64u);
    EXPECT_EQ(one.lookup.find("K7M3QP"), std::string::npos);

    // Built with an explicit length, because a secret may contain zero bytes that would cut a C
    // string short.
    auto bytes = [](const online::FriendSecret& s) {
        return std::string(reinterpret_cast<const char*>(s.secret.data()), s.secret.size());
    };
    struct Case {
        const char* what;
        std::string waiterSecret, joinerSecret;
        bool opens;
    };
    const Case cases[] = {
        {"both with the code's secret", bytes(one), bytes(same), true},
        {"the joiner without it (whoever swapped a key in the lobby)", bytes(one), "", false},
        {"the joiner with another code's", bytes(one), bytes(other), false},
    };
    for (const Case& c : cases) {
        KeyPair waiter = KeyPair::generate(), joiner = KeyPair::generate();
        Sealer atWaiter, atJoiner;
        std::string error;
        // Differing secrets do not make init fail, as neither side can see the other's. The
        // mismatch shows up when a message is opened.
        ASSERT_TRUE(atWaiter.init(waiter, joiner.publicKey, true, "flick.m.x", 0, error, c.waiterSecret));
        ASSERT_TRUE(atJoiner.init(joiner, waiter.publicKey, false, "flick.m.x", 0, error, c.joinerSecret));
        std::string plain;
        // Both directions are tried with fresh keys for each case, so a wrong secret has to block
        // reading as well as writing.
        EXPECT_EQ(atWaiter.open(atJoiner.seal("200;1"), plain) == Sealer::Opened::OK, c.opens) << c.what;
        EXPECT_EQ(atJoiner.open(atWaiter.seal("200;1"), plain) == Sealer::Opened::OK, c.opens) << c.what;
    }
}
