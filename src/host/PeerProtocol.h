#pragma once
// The messages two devices exchange during a connected match: their codes, how their texts are written
// ("%d" integers, "%f" floats with six decimals and a point whatever the locale) and how a received
// command is read and checked before anything acts on it.
#include <array>
#include <optional>
#include <string>

#include <box2d/box2d.h>

struct Command;

namespace PeerProtocol {

constexpr int CMD_MOVE_BUTTON = 200;  ///< "%d;%d;%f;%f;%f;%f;" wire, piece, dir x, dir y, force, multiplier
constexpr int CMD_KICK = 210;         ///< "%d" wire number of the team that announced a shot
constexpr int CMD_KICKER_SELECTED = 211;       ///< "%d;%d" wire number, kicker's piece index
constexpr int CMD_GOALKEEPER_READY = 220;      ///< "%d;%f;%f" wire number, goalkeeper x, y (metres)
constexpr int CMD_SCORE_GOAL = 300;            ///< "%d" wire number of the scoring team
constexpr int CMD_SCORE_OWN_GOAL = 301;        ///< "%d" wire number of the team that scored into its own goal
constexpr int CMD_FOUL = 310;                  ///< "%d;%d;%d;%d" offender wire, piece, fouled wire, piece
constexpr int CMD_FINISH_FOUL = 311;           ///< "%d" (not read)
constexpr int CMD_FINISH_TURN = 320;           ///< "%d" (not read)
constexpr int CMD_UPDATE_ALL_POSITIONS = 330;  ///< "%f;%f;" seven times: team 1's pieces, team 2's, ball
constexpr int CMD_FINISH_PERIOD = 340;         ///< empty text
constexpr int CMD_FINISH_GAME = 350;           ///< "1" (not read)

/// Bodies whose positions a 330 carries: three pieces of each team, then the ball.
constexpr int POSITION_BODIES = 7;
/// A received position or other float farther than this from zero is not believed, metres. Pieces parked
/// for a foul kick sit some tens of metres off the pitch, well inside it.
constexpr double MAX_PEER_DISTANCE_METRES = 1000.0;

/// "%d".
std::string formatInt(int value);
/// "%f": fixed, six decimals, '.' as the decimal point regardless of the process locale.
std::string formatFloat(double value);

/// Texts of the messages, laid out as the receiver reads them.
std::string moveButtonText(int wire, int piece, b2Vec2 direction, float force, float multiplier);
std::string kickerSelectedText(int wire, int piece);
std::string goalkeeperReadyText(int wire, b2Vec2 position);
std::string foulText(int offenderWire, int offenderPiece, int fouledWire, int fouledPiece);
std::string allPositionsText(const std::array<b2Vec2, POSITION_BODIES>& positions);

/// Reads an item as a decimal integer: leading white space skipped, the number ends at the first
/// character that cannot continue it, an item without a number is 0; values beyond int saturate.
int readInt(const std::string& item);
/// Reads an item as a decimal float the same way; "nan" and "inf" are read as such (and then refused by
/// the command check). Never depends on the locale.
double readFloat(const std::string& item);

/// What a command of each code must carry. `items` is the count its layout writes; a command with fewer
/// is refused. `kinds` says what each item is: 'w' a wire number, 'p' a piece index of the team named by
/// the wire number before it, 'q' a piece index of the other team than the first wire number's, 'f' a
/// finite float within MAX_PEER_DISTANCE_METRES, 'x'/'y' the two coordinates of a position within that
/// distance of the origin, '-' an item that is not read.
struct Layout {
    int items = 0;
    const char* kinds = "";
};
/// The layout of a code of the table above; nothing for any other code.
std::optional<Layout> layoutOf(int code);

/// Why a command cannot be executed, or nothing when its items are fine as far as the text alone tells
/// (piece indices are then within 0 to 2; whether the piece exists is the receiver's to check). Codes
/// without a layout are not refused here: they are ignored by the receiver.
std::optional<std::string> checkItems(const Command& command);

}  // namespace PeerProtocol
