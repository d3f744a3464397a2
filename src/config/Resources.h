#pragma once
// The asset catalogue: every font, picture and sound file the game opens, by path relative to the asset
// root, plus the colours and volumes shared by the HUD and the field drawing.
#include <string>
#include <vector>

#include "engine/base/Types.h"

struct GameProperties;

namespace Resources {

/// A colour with four components from 0 to 1 (red, green, blue, alpha).
using Color = engine::Color4F;

// Fonts.
inline const std::string FONT_IMPACT = "fonts/Impact.ttf";
inline const std::string FONT_EDOSZ = "fonts/EDOSZ.ttf";

// Colours.
constexpr Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color YELLOW{1.0f, 0.827f, 0.282f, 1.0f};
constexpr Color BLUE{0.298f, 0.509f, 0.678f, 1.0f};
constexpr Color DARK_BLUE{0.207f, 0.31f, 0.588f, 1.0f};
constexpr Color DARK_BLUE_TRANSPARENT{0.207f, 0.31f, 0.588f, 0.4f};
constexpr Color GREEN{0.427f, 0.886f, 0.545f, 1.0f};

// Volumes (0 to 1) used while sound is switched on.
constexpr float MAX_MUSIC_VOLUME = 0.15f;
constexpr float MAX_EFFECT_VOLUME = 1.0f;

// Sounds.
inline const std::string SOUND_BACKGROUND_MUSIC = "sounds/background-music.ogg";
inline const std::string SOUND_GOAL = "sounds/goal.mp3";
inline const std::string SOUND_OWN_GOAL = "sounds/negative_goal.mp3";
inline const std::string SOUND_WHISTLE = "sounds/apito.mp3";
inline const std::string SOUND_WHISTLE_END_GAME = "sounds/endgame.mp3";
inline const std::string SOUND_FIELD_PIECE_RELEASE = "sounds/button_release.mp3";
inline const std::string SOUND_FIELD_PIECE_HIT = "sounds/button_hit_button.mp3";
inline const std::string SOUND_BALL_KICK_1 = "sounds/ballkick1.mp3";
inline const std::string SOUND_BALL_KICK_2 = "sounds/ballkick2.mp3";
inline const std::string SOUND_BALL_KICK_3 = "sounds/ballkick3.mp3";
inline const std::string SOUND_BALL_HIT_GOAL_1 = "sounds/ballgoal1.mp3";
inline const std::string SOUND_BALL_HIT_GOAL_2 = "sounds/ballgoal2.mp3";

// Goal banner letters.
inline const std::string MESSAGE_BLUE_G = "sprites/messages/gol_g.png";
inline const std::string MESSAGE_BLUE_O = "sprites/messages/gol_o.png";
inline const std::string MESSAGE_BLUE_A = "sprites/messages/gol_a.png";
inline const std::string MESSAGE_BLUE_L = "sprites/messages/gol_l.png";
inline const std::string MESSAGE_BLUE_EXCLAMATION = "sprites/messages/gol_exclamation.png";
inline const std::string MESSAGE_YELLOW_G = "sprites/messages/gol_g_2.png";
inline const std::string MESSAGE_YELLOW_O = "sprites/messages/gol_o_2.png";
inline const std::string MESSAGE_YELLOW_A = "sprites/messages/gol_a_2.png";
inline const std::string MESSAGE_YELLOW_L = "sprites/messages/gol_l_2.png";
inline const std::string MESSAGE_YELLOW_EXCLAMATION = "sprites/messages/gol_exclamation_2.png";
inline const std::string MESSAGE_GOAL_EN = "sprites/messages/gol_full_en.png";
inline const std::string MESSAGE_GOAL_PT = "sprites/messages/gol_full.png";

// HUD.
inline const std::string HUD_BACKGROUND = "sprites/hud/hud_background.jpg";
inline const std::string HUD_BACKGROUND_SHADOW = "sprites/hud/hud_shadow.png";
inline const std::string HUD_BUTTON_STATISTICS = "sprites/hud/pause.png";
inline const std::string HUD_BUTTON_STATISTICS_CLICKED = "sprites/hud/pause_clicked.png";
inline const std::string HUD_BUTTON_SOUND_ON = "sprites/hud/soundon.png";
inline const std::string HUD_BUTTON_SOUND_ON_CLICKED = "sprites/hud/soundon_click.png";
inline const std::string HUD_BUTTON_SOUND_OFF = "sprites/hud/soundoff.png";
inline const std::string HUD_BUTTON_SOUND_OFF_CLICKED = "sprites/hud/soundoff_click.png";
inline const std::string HUD_BUTTON_MUSIC_ON = "sprites/hud/musicon.png";
inline const std::string HUD_BUTTON_MUSIC_ON_CLICKED = "sprites/hud/musicon_click.png";
inline const std::string HUD_BUTTON_MUSIC_OFF = "sprites/hud/musicoff.png";
inline const std::string HUD_BUTTON_MUSIC_OFF_CLICKED = "sprites/hud/musicoff_click.png";
inline const std::string HUD_MATCH_SCOREBOARD = "sprites/hud/match/score.png";
inline const std::string HUD_MATCH_VERSUS = "sprites/hud/match/versus.png";
inline const std::string HUD_MATCH_TIME = "sprites/hud/match/time.png";
inline const std::string HUD_MATCH_MOVES = "sprites/hud/match/moves.png";
inline const std::string HUD_MATCH_PERIOD = "sprites/hud/match/period.png";
inline const std::string HUD_PICTURE_TIMER_BAR = "sprites/hud/match/timer_bar.png";
inline const std::string HUD_TURN_TIMER_BACKGROUND = "sprites/hud/match/timer_background.png";
inline const std::string HUD_PICTURE_FRAME = "sprites/hud/match/picture_frame.png";
inline const std::string HUD_DEFAULT_PICTURE = "sprites/hud/user_default.png";
/// The computer opponent's picture in the HUD.
inline const std::string HUD_COMPUTER_PICTURE = "sprites/hud/computer.png";
inline const std::string HUD_NAME_PLATE = "sprites/hud/name_plate.png";
inline const std::string HUD_TRAINING_SCOREBOARD = "sprites/hud/training/scoreboard.png";
inline const std::string HUD_TRAINING_EMPTY = "sprites/hud/training/empty.png";
inline const std::string HUD_TRAINING_SUCCESS = "sprites/hud/training/success.png";
inline const std::string HUD_TRAINING_FAILURE = "sprites/hud/training/fail.png";
inline const std::string HUD_BUTTON_RESET = "sprites/hud/training/reset.png";
inline const std::string HUD_BUTTON_RESET_CLICKED = "sprites/hud/training/reset_clicked.png";

// Floating action buttons.
inline const std::string FLOATING_BUTTON_KICK = "sprites/floating_buttons/kick_button.png";
inline const std::string FLOATING_BUTTON_CONFIRM = "sprites/floating_buttons/okay_button.png";
inline const std::string FLOATING_BUTTON_HELP = "sprites/floating_buttons/help_button.png";

// Field and pieces.
inline const std::string FIELD_WALL_BOTTOM = "sprites/field/walls/wall_bottom.png";
inline const std::string FIELD_WALL_BOTTOM_LEFT = "sprites/field/walls/wall_bottom_left.png";
inline const std::string FIELD_WALL_BOTTOM_LEFT_CORNER = "sprites/field/walls/wall_bottom_left_corner.png";
inline const std::string FIELD_WALL_LOGO = "sprites/field/walls/wall_vt_logo.png";
inline const std::string GOAL = "sprites/field/goals/goal_post.png";
inline const std::string GOAL_SHADOW = "sprites/field/goals/shadow_post.png";
inline const std::string FIELD_PIECE_REFLECTION = "sprites/pieces/field_pieces/reflection.png";
inline const std::string FIELD_PIECE_SHADOW = "sprites/pieces/field_pieces/shadow.png";
inline const std::string FIELD_PIECE_PULL_CIRCLE = "sprites/pieces/field_pieces/pull_circle.png";
inline const std::string FIELD_PIECE_SELECTION_RING = "sprites/pieces/field_pieces/selection_ring.png";
inline const std::string FIELD_PIECE_PULL_ARROW = "sprites/pieces/field_pieces/pull_arrow.png";
inline const std::string GOAL_KEEPER_SHADOW = "sprites/pieces/goal_keepers/shadow_gk.png";
inline const std::string JOYSTICK_AREA = "sprites/pieces/goal_keepers/joystick_background.png";
inline const std::string JOYSTICK_STICK = "sprites/pieces/goal_keepers/joystick_thumb.png";
inline const std::string BALL = "sprites/pieces/balls/ball.png";
inline const std::string BALL_SHADOW = "sprites/pieces/balls/shadow_ball.png";

// Numbered picture templates; "%d" stands for the number the host chose. Use the functions below.
inline const std::string FIELD_PIECE_COAT = "sprites/pieces/field_pieces/coats/coat_%d.png";
inline const std::string FIELD_PIECE_UNIFORM = "sprites/pieces/field_pieces/borders/button_%d.png";
inline const std::string GOAL_KEEPER = "sprites/pieces/goal_keepers/gk_%d.png";
inline const std::string FIELD_BACKGROUND = "sprites/field/backgrounds/bg_%d.png";
/// Theme 2 frames a play-area-wide background with this picture on both sides.
inline const std::string FIELD_BACKGROUND_BORDER_THEME_2 = "sprites/field/backgrounds/bg_2_border.png";

// The numbered pictures the catalogue holds: numbers 0 to the count - 1 name files that exist.
constexpr int TEAM_PICTURE_COUNT = 12;  ///< coats, uniform borders and goalkeepers (team and uniform ids)
constexpr int THEME_COUNT = 3;          ///< field backgrounds (themes)

/// Coat picture of a team's field pieces (the host's team id).
std::string getFieldPieceCoat(int n);
/// Border picture of a team's field pieces (the host's uniform id).
std::string getFieldPieceUniform(int n);
/// Goalkeeper picture (the host's uniform id).
std::string getGoalKeeper(int n);
/// Field background picture (the host's theme).
std::string getFieldBackground(int n);

/// What kind of file an asset is, for checking that it loads: a missing picture or font leaves the game
/// without a piece of itself, a missing sound only leaves it silent.
enum class AssetKind { PICTURE, FONT, SOUND };

struct AssetNeed {
    std::string path;  ///< relative to the asset root
    AssetKind kind;
};

/// Every asset the game mode of `record` opens while it runs, with the numbered pictures its team,
/// uniform and theme numbers name. A host checks them at start; a new scene adds what it opens here.
std::vector<AssetNeed> assetsNeededBy(const GameProperties& record);

/// Loads the effects of release, hit, whistle, goal and own goal, in that order, then the background music,
/// so that the first flick does not wait for a file. Every game layer calls it when it initialises.
void preloadSounds();

}  // namespace Resources
