/*
 * Writes the texts of outgoing peer messages and checks received ones before they are acted on.
 * The builders join numbers with ";", and checkItems walks the layout of a command's code one item
 * at a time, reading the numbers with readInt and readFloat. Nothing here keeps state between
 * calls. The builders and the table in layoutOf describe the same texts from two ends, so a change
 * to the order or count of items has to be made in both.
 */
#include "host/PeerProtocol.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "config/GameValues.h"
#include "host/Command.h"

namespace PeerProtocol {

std::string formatInt(int value) {
    return std::to_string(value);
}

std::string formatFloat(double value) {
    // to_chars never consults the locale, unlike printf's "%f".
    char buffer[512];
    // The largest double has 309 digits before the point; with sign, point and six decimals it
    // stays below 320 characters, so the buffer holds any value.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) return "0.000000";
    // to_chars writes no terminating zero, so the end of the text comes from result.ptr.
    return std::string(buffer, result.ptr);
}

// The closing ";" adds no seventh item, because split starts none after a trailing delimiter. Wire
// 1, piece 2, direction (0.5, -1), force 3 and multiplier 1 give
// "1;2;0.500000;-1.000000;3.000000;1.000000;".
std::string moveButtonText(int wire, int piece, b2Vec2 direction, float force, float multiplier) {
    return formatInt(wire) + ";" + formatInt(piece) + ";" + formatFloat(direction.x) + ";" +
           formatFloat(direction.y) + ";" + formatFloat(force) + ";" + formatFloat(multiplier) + ";";
}

std::string kickerSelectedText(int wire, int piece) {
    return formatInt(wire) + ";" + formatInt(piece);
}

std::string goalkeeperReadyText(int wire, b2Vec2 position) {
    return formatInt(wire) + ";" + formatFloat(position.x) + ";" + formatFloat(position.y);
}

std::string foulText(int offenderWire, int offenderPiece, int fouledWire, int fouledPiece) {
    return formatInt(offenderWire) + ";" + formatInt(offenderPiece) + ";" + formatInt(fouledWire) + ";" +
           formatInt(fouledPiece);
}

// Seven bodies give 14 items, the count layoutOf demands for this code. The bodies are written in
// array order and carry no index, so sender and receiver must agree on that order.
std::string allPositionsText(const std::array<b2Vec2, POSITION_BODIES>& positions) {
    std::string text;
    for (const b2Vec2& p : positions) text += formatFloat(p.x) + ";" + formatFloat(p.y) + ";";
    return text;
}

namespace {

const char* skipSpace(const char* p, const char* end) {
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

}  // namespace

// The number is parsed as a long long and then clamped: "3000000000" fits the wider type and
// becomes INT_MAX below, while a 30-digit number already fails in from_chars and saturates by its
// sign. "12abc" gives 12.
int readInt(const std::string& item) {
    const char* p = skipSpace(item.data(), item.data() + item.size());
    const char* end = item.data() + item.size();
    // from_chars takes a leading minus but neither a plus nor white space, so both are stepped
    // over by hand.
    if (p < end && *p == '+') ++p;
    long long value = 0;
    const auto result = std::from_chars(p, end, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Saturate the way strtol does.
        return (p < end && *p == '-') ? INT_MIN : INT_MAX;
    }
    if (result.ec != std::errc()) return 0;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

double readFloat(const std::string& item) {
    const char* end = item.data() + item.size();
    const char* p = skipSpace(item.data(), end);
    if (p < end && *p == '+') ++p;
    double value = 0.0;
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large for a double: as good as infinite. Too small: as good as zero.
        const bool negative = p < end && *p == '-';
        // from_chars reports overflow and underflow with the same error, so the text has to tell
        // them apart: "-1e400" gives minus infinity, "1e-400" gives 0. An infinity is then refused
        // by checkItems.
        const char* digits = negative ? p + 1 : p;
        // An exponent sign tells overflow from underflow.
        const char* e = static_cast<const char*>(std::memchr(digits, 'e', size_t(end - digits)));
        if (!e) e = static_cast<const char*>(std::memchr(digits, 'E', size_t(end - digits)));
        const bool tiny = e && e + 1 < end && e[1] == '-';
        if (tiny) return 0.0;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (result.ec != std::errc()) return 0.0;
    return value;
}

// Each kinds string has exactly as many characters as items, and each 'x' is followed directly by
// its 'y'. checkItems indexes by both rules without testing them again, so a new row must keep
// them.
std::optional<Layout> layoutOf(int code) {
    switch (code) {
        case CMD_MOVE_BUTTON:
            return Layout{6, "wpffff"};
        case CMD_KICK:
        case CMD_SCORE_GOAL:
        case CMD_SCORE_OWN_GOAL:
            return Layout{1, "w"};
        case CMD_KICKER_SELECTED:
            return Layout{2, "wp"};
        case CMD_GOALKEEPER_READY:
            return Layout{3, "wxy"};
        case CMD_FOUL:
            return Layout{4, "wp-q"};
        case CMD_FINISH_FOUL:
        case CMD_FINISH_TURN:
        case CMD_FINISH_GAME:
            return Layout{1, "-"};
        case CMD_UPDATE_ALL_POSITIONS:
            return Layout{14, "xyxyxyxyxyxyxy"};
        case CMD_FINISH_PERIOD:
            return Layout{0, ""};
        default:
            return std::nullopt;
    }
}

std::optional<std::string> checkItems(const Command& command) {
    const std::optional<Layout> layout = layoutOf(command.code);
    if (!layout) return std::nullopt;
    // Too few items is the only wrong count: surplus items are ignored. This test must come first,
    // since the loop below indexes up to the layout's count.
    if (static_cast<int>(command.items.size()) < layout->items) {
        return "code " + std::to_string(command.code) + " carries " + std::to_string(command.items.size()) +
               " items, needs " + std::to_string(layout->items);
    }
    for (int i = 0; i < layout->items; ++i) {
        const std::string& item = command.items[size_t(i)];
        const std::string where = "code " + std::to_string(command.code) + " item " + std::to_string(i);
        switch (layout->kinds[i]) {
            case 'p':
            case 'q': {
                const int index = readInt(item);
                // Saturation matters here: "4294967297" is read as INT_MAX and refused, where
                // plain narrowing to int would turn it into piece 1.
                if (index < 0 || index >= GameValues::NUM_FIELD_PIECES)
                    return where + ": no piece has index " + std::to_string(index);
                break;
            }
            case 'f': {
                const double value = readFloat(item);
                // The finite test is needed on its own, because a NaN compares false with the
                // limit and would pass the second half.
                if (!std::isfinite(value) || std::fabs(value) > MAX_PEER_DISTANCE_METRES)
                    return where + ": value out of range";
                break;
            }
            case 'x': {
                const double x = readFloat(item);
                // A pair is judged by its distance from the origin, not by each coordinate: (800,
                // 700) is refused at about 1063 metres although both numbers are below 1000.
                const double y = readFloat(command.items[size_t(i) + 1]);
                if (!std::isfinite(x) || !std::isfinite(y) || std::hypot(x, y) > MAX_PEER_DISTANCE_METRES)
                    return where + ": position not finite or too far from the origin";
                break;
            }
            // 'y' was already judged together with its 'x'; wire numbers and unread items are not
            // judged here.
            default:
                break;
        }
    }
    return std::nullopt;
}

}  // namespace PeerProtocol
