#pragma once
// Sizes and placements as ratios of a reference length (the field, the play area, the visible screen or the
// HUD band, as each name says), so that nothing on screen depends on the device's pixel size.
#include <cstdint>

namespace Layout {

// The field.
constexpr float BASE_GAME_FIELD_WIDTH = 14.7f;   ///< play-area width in metres; fixes points-per-metre
constexpr float BASE_GAME_FIELD_HEIGHT = 10.0f;  ///< nominal only: the real height follows from the screen
constexpr float HEIGHT_RATIO__FIELD_TO_WALL_THICKNESS = 0.04f;
constexpr float RATIO__WALL_THICKNESS_TO_WALL_LOGO_HEIGHT = 0.6f;
constexpr int32_t NUMBER_OF_LOGOS = 5;
constexpr float RATIO__FIELD_WIDTH_TO_MAX_PULL = 0.25f;
constexpr float HEIGHT_RATIO__FIELD_TO_GOAL = 0.35f;
constexpr float RATIO__GOAL_WIDTH_TO_HEIGHT = 0.4f;
constexpr float WIDTH_RATIO__FIELD_TO_GOAL_OUTER_AREA = 0.18f;
constexpr float HEIGHT_RATIO__FIELD_TO_GOAL_OUTER_AREA = 0.66f;
constexpr float WIDTH_RATIO__GOAL_OUTER_AREA_TO_GOAL_INNER_AREA = 0.45f;
constexpr float HEIGHT_RATIO__GOAL_OUTER_AREA_TO_GOAL_INNER_AREA = 0.66f;
constexpr float RATIO__GOAL_INNER_AREA_WIDTH_TO_GOAL_INNER_AREA_PADDING = 0.05f;
constexpr float GOAL_OUTER_AREA_SEMI_CIRCLE_RADIUS = 0.058f;
constexpr float RATIO_GOAL_OUTER_AREA_WIDTH_TO_BALL_MARK = 0.66f;
constexpr float RATIO__FIELD_WIDTH_TO_BALL_MARK_RADIUS = 0.01f;
constexpr float FIELD_CORNER_ARC_RADIUS = 0.015f;
constexpr float CENTRAL_CIRCLE_RADIUS = 0.1f;
constexpr float RATIO__FIELD_TO_BUTTON = 0.15f;  ///< field piece diameter / play-area height
constexpr float RATIO__FIELD_TO_BALL = 0.055f;   ///< ball diameter / play-area height
constexpr float RATIO__GOAL_TO_GOAL_KEEPER = 0.4f;
constexpr float RATIO__GOAL_KEEPER_HEIGHT_TO_WIDTH = 0.25f;

// The device and the HUD.
constexpr float HUD_HEIGHT = 0.15f;  ///< share of the visible height
constexpr float HEIGHT_RATIO__HUD_TO_HUD_BUTTON = 0.5f;
constexpr float HUD_TIME_Y = 0.15f;
constexpr uint8_t HUD_NAME_PLATE_ALPHA = 0x99;  ///< opacity 0-255
constexpr float HEIGHT_RATIO__HUD_TO_NAME_PLATE = 0.7f;
constexpr float HEIGHT_RATIO__HUD_TO_NAME = 0.23f;
constexpr float HEIGHT_RATIO__HUD_TO_NAME_FONT = 0.2f;
constexpr float RATIO__NAME_WIDTH = 0.9f;
constexpr float HUD_PLAYER_PICTURE_FRAME_X = 0.25f;
constexpr float HEIGHT_RATIO__HUD_TO_PLAYER_PICTURE = 0.75f;
constexpr float HEIGHT_RATIO__HUD_TO_TURN_TIMER = 0.85f;
constexpr float RATIO__SCOREBOARD_WIDTH_TO_BOTTOM_INFO_MARGIN = 0.2f;
constexpr float RATIO__SCOREBOARD_HEIGHT_TO_INFO_FONT = 0.22f;
constexpr float HEIGHT_RATIO__SCOREBOARD_TO_INFO_ICON = 0.12f;
constexpr float WIDTH_RATIO__SCOREBOARD_TO_INFO_ICON_MARGIN = 0.015f;
constexpr float HEIGHT_RATIO__SCOREBOARD_TO_SCORE_FONT = 0.25f;
constexpr float HEIGHT_RATIO__SCOREBOARD_TO_VERSUS = 0.2f;
constexpr float SCOREBOARD_TEAM_X = 0.15f;
constexpr float HEIGHT_RATIO__SCOREBOARD_TO_TEAM = 0.35f;
constexpr float TRAINING_PROFILE_PICTURE_X = 0.18f;
constexpr float TRAINING_TIME_Y = 0.8f;
constexpr float TRAINING_SCORE_Y = 0.38f;
constexpr float TRAINING_SCORE_MARGIN = 0.95f;
constexpr float WIDTH_RATIO__TRAINING_SCORE_TO_SCORES = 0.95f;
constexpr float HEIGHT_RATIO__HUD_TO_TRAINING_SCORE = 0.95f;
constexpr float HEIGHT_RATIO__DEVICE_TO_FLOATING_BUTTON = 0.25f;
constexpr float HEIGHT_RATIO__DEVICE_TO_JOYSTICK_BACKGROUND = 0.25f;
constexpr float HEIGHT_RATIO__DEVICE_TO_JOYSTICK_BUTTON = 0.125f;

/// Width-to-height ratio of the field rectangle. A fixed value, deliberately not derived from the two
/// nominal dimensions above.
constexpr float getFieldRatio() {
    return 1.47f;
}

}  // namespace Layout
