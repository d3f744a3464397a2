// The texts of the peer messages and the reading and checking of what the peer sends.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "host/Command.h"
#include "host/PeerProtocol.h"

namespace {

// Cuts the text with the same split the layout test checks, so an empty text becomes a command
// with no items at all.
Command command(int code, const std::string& text) {
    Command c;
    c.code = code;
    c.items = split(text, ';');
    return c;
}

TEST(PeerProtocol, TextsAreLaidOutAsTheReceiverCutsThem) {
    // Floats are written with six decimals, so 25.5 becomes "25.500000", and the text ends with a
    // ';' of its own.
    const std::string move = PeerProtocol::moveButtonText(1, 2, b2Vec2(-1.0f, 0.25f), 25.5f, 2.0f);
    EXPECT_EQ(move, "1;2;-1.000000;0.250000;25.500000;2.000000;");
    EXPECT_EQ(split(move, ';').size(), 6u) << "the trailing ';' starts no seventh item";

    // Body i gets y = -12.5 * i and goes out as two items, x at 2 * i and y at 2 * i + 1. Seven
    // bodies therefore give 14 items, and the last one is the y of body 6: -12.5 * 6 = -75.
    std::array<b2Vec2, PeerProtocol::POSITION_BODIES> positions{};
    for (size_t i = 0; i < positions.size(); ++i) positions[i] = b2Vec2(7.35f, -500.0f / 40.0f * float(i));
    const std::string all = PeerProtocol::allPositionsText(positions);
    const std::vector<std::string> items = split(all, ';');
    ASSERT_EQ(items.size(), 14u);
    EXPECT_EQ(items[0], "7.350000");
    EXPECT_EQ(items[13], "-75.000000");

    // Unlike the move and position texts, these three end without a ';'.
    EXPECT_EQ(PeerProtocol::kickerSelectedText(2, 0), "2;0");
    EXPECT_EQ(PeerProtocol::goalkeeperReadyText(2, b2Vec2(1.5f, 3.0f)), "2;1.500000;3.000000");
    EXPECT_EQ(PeerProtocol::foulText(1, 2, 2, 0), "1;2;2;0");
    EXPECT_TRUE(split("", ';').empty()) << "340's empty text gives no items";
}

TEST(PeerProtocol, FloatsKeepAPointWhateverTheLocale) {
    // Any installed locale with a decimal comma would make printf write "7,350000".
    const char* comma = nullptr;
    // setlocale returns null for a locale that is not installed and then changes nothing, so the
    // loop stops at the first name that works and leaves that locale in force.
    for (const char* name : {"de_DE.UTF-8", "pt_BR.UTF-8", "fr_FR.UTF-8", "de_DE", "pt_BR"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = name;
            break;
        }
    // Both directions run while the comma locale is in force. Their results are kept and the
    // locale, which belongs to the whole process, is set back before the checks, so later tests do
    // not inherit it.
    const std::string written = PeerProtocol::formatFloat(7.35f);
    const double read = PeerProtocol::readFloat("7.350000");
    std::setlocale(LC_NUMERIC, "C");
    if (!comma)
        GTEST_LOG_(INFO) << "no locale with a decimal comma is installed; checked in the C locale only";
    EXPECT_EQ(written, "7.350000");
    EXPECT_FLOAT_EQ(static_cast<float>(read), 7.35f);
}

TEST(PeerProtocol, ItemsAreReadAsNumbersTheWayTheReceiverReadsThem) {
    struct Case {
        std::string item;
        int asInt;
        double asFloat;
    };
    // Reading takes the leading number and drops the rest: "5abc" gives 5, and "7.350000" as an
    // integer stops at the point and gives 7. With no leading number the result is 0. An integer
    // too large for int is held at 2147483647, while the float reading keeps its value.
    for (const Case& c : {Case{"12", 12, 12.0}, Case{"  -3", -3, -3.0}, Case{"7.350000", 7, 7.35},
                          Case{"5abc", 5, 5.0}, Case{"abc", 0, 0.0}, Case{"", 0, 0.0}, Case{"+4", 4, 4.0},
                          Case{"99999999999", 2147483647, 99999999999.0}}) {
        SCOPED_TRACE("item '" + c.item + "'");
        EXPECT_EQ(PeerProtocol::readInt(c.item), c.asInt);
        EXPECT_DOUBLE_EQ(PeerProtocol::readFloat(c.item), c.asFloat);
    }
    // The reader itself lets non-finite values through, and a number too large becomes infinity.
    // Refusing them is left to checkItems, as the nan and inf rows of the next test show.
    EXPECT_TRUE(std::isnan(PeerProtocol::readFloat("nan")));
    EXPECT_TRUE(std::isinf(PeerProtocol::readFloat("-inf")));
    EXPECT_TRUE(std::isinf(PeerProtocol::readFloat("1e999")));
    EXPECT_EQ(PeerProtocol::readFloat("1e-999"), 0.0);
}

TEST(PeerProtocol, CommandsAreCheckedAgainstTheirLayout) {
    struct Case {
        int code;
        std::string text;
        bool accepted;
    };
    // The rows pair a well-formed text with near misses: too few items, an index out of range, a
    // non-finite or far too large number. In the 220 row with 999 twice, each coordinate alone is
    // below 1000, but the distance is about 1413, so the position is refused. The 330 rows show
    // that one bad coordinate among the fourteen refuses the whole message.
    const Case cases[] = {
        {200, "1;0;1.000000;0.000000;10.000000;1.000000;", true},
        {200, "1;0;1.000000;0.000000;10.000000", false},            // five items
        {200, "1;3;1.000000;0.000000;10.000000;1.000000;", false},  // no piece 3
        {200, "1;-1;1.000000;0.000000;10.000000;1.000000;", false},
        {200, "1;0;nan;0.000000;10.000000;1.000000;", false},
        {200, "1;0;1.000000;0.000000;inf;1.000000;", false},
        {200, "1;0;1.000000;0.000000;1000000.000000;1.000000;", false},
        {200, "x;0;1.000000;0.000000;10.000000;1.000000;", true},  // a wire number that is no number: team 1
        {210, "2", true},
        {210, "", false},
        {211, "2;1", true},
        {211, "2", false},
        {211, "2;7", false},
        {220, "2;14.000000;3.500000", true},
        {220, "2;14.000000", false},
        {220, "2;999.000000;999.000000", false},  // more than 1000 m from the origin
        {220, "2;-12.000000;-9.000000", true},
        {220, "2;inf;0", false},
        {300, "1", true},
        {300, "", false},
        {301, "2", true},
        {310, "1;0;2;2", true},
        {310, "1;0;2", false},
        {310, "1;0;2;3", false},
        {311, "1", true},
        {311, "", false},
        {320, "2", true},
        {330, "1;2;3;4;5;6;7;8;9;10;11;12;13;14;", true},
        {330, "1;2;3;4;5;6;7;8;9;10;11;12;13;", false},
        {330, "1;2;3;4;5;6;7;8;9;10;11;12;13;nan;", false},
        {330, "1;2;3;4;5;6;7;8;9;10;11;12;1001;0;", false},
        {340, "", true},
        {350, "1", true},
        {350, "", false},
        {999, "", true},  // unknown codes are not refused here: the receiver ignores them
    };
    // checkItems returns an optional that holds a value only when it refuses the command, so an
    // empty result means accepted.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " '" + c.text + "'");
        EXPECT_EQ(!PeerProtocol::checkItems(command(c.code, c.text)).has_value(), c.accepted);
    }
}

}  // namespace
