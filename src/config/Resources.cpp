#include "config/Resources.h"

#include "config/GameProperties.h"

namespace Resources {

namespace {

// Writes n in decimal in place of the template's "%d". The number is never range-checked: a number with
// no picture behind it is caught where the sprite is created.
std::string numbered(const std::string& pattern, int n) {
    std::string path = pattern;
    const std::string::size_type at = path.find("%d");
    if (at != std::string::npos) path.replace(at, 2, std::to_string(n));
    return path;
}

}  // namespace

std::string getFieldPieceCoat(int n) {
    return numbered(FIELD_PIECE_COAT, n);
}
std::string getFieldPieceUniform(int n) {
    return numbered(FIELD_PIECE_UNIFORM, n);
}
std::string getGoalKeeper(int n) {
    return numbered(GOAL_KEEPER, n);
}
std::string getFieldBackground(int n) {
    return numbered(FIELD_BACKGROUND, n);
}

std::vector<AssetNeed> assetsNeededBy(const GameProperties& record) {
    std::vector<AssetNeed> needs;
    auto pictures = [&](std::initializer_list<std::string> paths) {
        for (const std::string& path : paths) needs.push_back({path, AssetKind::PICTURE});
    };

    // Every game scene: the fonts of the HUD and banners, the sounds, the pitch and the HUD band.
    needs.push_back({FONT_IMPACT, AssetKind::FONT});
    needs.push_back({FONT_EDOSZ, AssetKind::FONT});
    for (const std::string& sound :
         {SOUND_BACKGROUND_MUSIC, SOUND_GOAL, SOUND_OWN_GOAL, SOUND_WHISTLE, SOUND_WHISTLE_END_GAME,
          SOUND_FIELD_PIECE_RELEASE, SOUND_FIELD_PIECE_HIT, SOUND_BALL_KICK_1, SOUND_BALL_KICK_2,
          SOUND_BALL_KICK_3, SOUND_BALL_HIT_GOAL_1, SOUND_BALL_HIT_GOAL_2})
        needs.push_back({sound, AssetKind::SOUND});
    pictures({FIELD_WALL_BOTTOM, FIELD_WALL_BOTTOM_LEFT, FIELD_WALL_BOTTOM_LEFT_CORNER, FIELD_WALL_LOGO, GOAL,
              getFieldBackground(record.theme)});
    if (record.theme == 2) pictures({FIELD_BACKGROUND_BORDER_THEME_2});
    pictures({HUD_BACKGROUND, HUD_BACKGROUND_SHADOW, HUD_BUTTON_STATISTICS, HUD_BUTTON_STATISTICS_CLICKED,
              HUD_BUTTON_SOUND_ON, HUD_BUTTON_SOUND_ON_CLICKED, HUD_BUTTON_SOUND_OFF,
              HUD_BUTTON_SOUND_OFF_CLICKED, HUD_DEFAULT_PICTURE});
    // Discs, goalkeepers and ball, with the numbered pictures of both sides.
    pictures({FIELD_PIECE_SHADOW, FIELD_PIECE_REFLECTION, FIELD_PIECE_PULL_CIRCLE, FIELD_PIECE_SELECTION_RING,
              FIELD_PIECE_PULL_ARROW, GOAL_KEEPER_SHADOW, BALL, BALL_SHADOW});
    for (int team : {record.firstTeamId, record.secondTeamId}) pictures({getFieldPieceCoat(team)});
    for (int uniform : {record.firstUniformId, record.secondUniformId})
        pictures({getFieldPieceUniform(uniform), getGoalKeeper(uniform)});
    pictures({MESSAGE_BLUE_G, MESSAGE_BLUE_O, MESSAGE_BLUE_A, MESSAGE_BLUE_L, MESSAGE_BLUE_EXCLAMATION,
              MESSAGE_YELLOW_G, MESSAGE_YELLOW_O, MESSAGE_YELLOW_A, MESSAGE_YELLOW_L,
              MESSAGE_YELLOW_EXCLAMATION});

    if (record.gameMode == GAME_MODE_TRAINING) {
        // Training drills: their HUD (scoreboard, player plate and frame, reset) and floating buttons.
        pictures({HUD_TRAINING_SCOREBOARD, HUD_TRAINING_EMPTY, HUD_TRAINING_SUCCESS, HUD_TRAINING_FAILURE,
                  HUD_BUTTON_RESET, HUD_BUTTON_RESET_CLICKED, HUD_NAME_PLATE, HUD_PICTURE_FRAME,
                  FLOATING_BUTTON_HELP, FLOATING_BUTTON_KICK, FLOATING_BUTTON_CONFIRM});
    } else {
        // Matches (pass and play, two devices): the match HUD, the joystick and the floating buttons.
        pictures({HUD_MATCH_SCOREBOARD, HUD_MATCH_VERSUS, HUD_MATCH_TIME, HUD_MATCH_MOVES, HUD_MATCH_PERIOD,
                  HUD_PICTURE_TIMER_BAR, HUD_TURN_TIMER_BACKGROUND, HUD_PICTURE_FRAME, HUD_NAME_PLATE,
                  JOYSTICK_AREA, JOYSTICK_STICK, FLOATING_BUTTON_KICK, FLOATING_BUTTON_CONFIRM});
    }
    return needs;
}

}  // namespace Resources
