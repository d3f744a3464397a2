/*
 * Supplies compile-time constants and one inline function; nothing here computes or keeps state,
 * so a changed value takes effect only in sources rebuilt against this header.
 */
#pragma once
// Layout ratios and materials the field needs, until the shared constant tables are available.
#include <cstdint>

namespace fieldlayout {
constexpr float BASE_GAME_FIELD_WIDTH = 14.7f;
constexpr float HEIGHT_RATIO__FIELD_TO_WALL_THICKNESS = 0.04f;
constexpr float RATIO__WALL_THICKNESS_TO_WALL_LOGO_HEIGHT = 0.6f;
constexpr int32_t NUMBER_OF_LOGOS = 5;
constexpr float RATIO__FIELD_WIDTH_TO_MAX_PULL = 0.25f;
constexpr float HEIGHT_RATIO__FIELD_TO_GOAL = 0.35f;
constexpr float RATIO__GOAL_WIDTH_TO_HEIGHT = 0.4f;
constexpr float WIDTH_RATIO__FIELD_TO_GOAL_OUTER_AREA = 0.18f;
constexpr float HEIGHT_RATIO__FIELD_TO_GOAL_OUTER_AREA = 0.66f;
// Relative to the outer area, not to the field: with an outer width of 0.18 of the field, the
// inner width comes to 0.18 * 0.45 = 0.081 of it.
constexpr float WIDTH_RATIO__GOAL_OUTER_AREA_TO_GOAL_INNER_AREA = 0.45f;
constexpr float HEIGHT_RATIO__GOAL_OUTER_AREA_TO_GOAL_INNER_AREA = 0.66f;
constexpr float GOAL_OUTER_AREA_SEMI_CIRCLE_RADIUS = 0.058f;
constexpr float RATIO_GOAL_OUTER_AREA_WIDTH_TO_BALL_MARK = 0.66f;
constexpr float RATIO__FIELD_WIDTH_TO_BALL_MARK_RADIUS = 0.01f;
constexpr float FIELD_CORNER_ARC_RADIUS = 0.015f;
constexpr float CENTRAL_CIRCLE_RADIUS = 0.1f;
constexpr float RATIO__FIELD_TO_BUTTON = 0.15f;
constexpr float RATIO__FIELD_TO_BALL = 0.055f;
constexpr float RATIO__GOAL_TO_GOAL_KEEPER = 0.4f;
constexpr float RATIO__GOAL_KEEPER_HEIGHT_TO_WIDTH = 0.25f;
// `inline` lets several source files include this definition without a duplicate symbol at link
// time; not being constexpr, it cannot stand where a constant expression is required.
inline float getFieldRatio() { return 1.47f; }

constexpr float FAULT_KICK_X = 0.35f;
constexpr float FAULT_KICK_Y = 0.5f;

constexpr float FIELD_WALL_FRICTION = 1.0f;
constexpr float FIELD_WALL_RESTITUTION = 1.0f;
constexpr float GOAL_RESTITUTION = 0.0f;
}  // namespace fieldlayout
