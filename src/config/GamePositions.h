#pragma once
// Start positions as fractions of the play area (0 at the bottom-left corner, 1 at the far side), in the
// form the field's play-area lookup takes them. The second side's formation mirrors X through getPosition.
#include <cstdint>

namespace GamePositions {

constexpr float FIELD_PIECE_TOP_X = 0.2f;
constexpr float FIELD_PIECE_TOP_Y = 0.2f;
constexpr float FIELD_PIECE_MIDDLE_X = 0.375f;
constexpr float FIELD_PIECE_MIDDLE_Y = 0.5f;
constexpr float FIELD_PIECE_BOTTOM_X = 0.2f;
constexpr float FIELD_PIECE_BOTTOM_Y = 0.8f;
constexpr float GOAL_KEEPER_X = 0.075f;
constexpr float GOAL_KEEPER_Y = 0.5f;
constexpr float FAULT_KICK_X = 0.35f;
constexpr float FAULT_KICK_Y = 0.5f;

// Draw order of the bodies on the layer.
constexpr int32_t FIELD_PIECE_Z = 0;
constexpr int32_t GOAL_KEEPER_Z = 0;
constexpr int32_t GOAL_Z = 0;

/// An X fraction as seen from the given side: mirrored fractions are measured from the far end.
constexpr float getPosition(float ratio, bool mirrored) {
    return mirrored ? 1.0f - ratio : ratio;
}

}  // namespace GamePositions
