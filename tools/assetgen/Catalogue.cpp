/*
 * Builds the list of asset paths, each tagged with its kind, and the texts that fonts are tested
 * with. The list is put together on the first request and the same read-only copy is handed out
 * afterwards. Paths are relative to the asset root and are spelled again in the painters' job
 * lists, as in addFieldJobs, so a rename has to be made in both places.
 */
#include "Catalogue.h"

#include <cstdio>

namespace assetgen {

// The pattern must hold exactly one int conversion such as %d, since it goes to snprintf
// unchecked. With "sprites/field/backgrounds/bg_%d.png" and 2 the result ends in bg_2.png. Results
// over 255 characters are cut off.
std::string numbered(const char* pattern, int n) {
    char buf[256];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

static std::vector<AssetEntry> build() {
    std::vector<AssetEntry> out;
    // Both helpers append to the captured list, so entries keep the order of the calls, and a path
    // added twice would appear twice.
    auto pic = [&](const std::string& p) { out.push_back({p, AssetKind::PICTURE}); };
    auto fx = [&](const std::string& p) { out.push_back({p, AssetKind::EFFECT}); };

    out.push_back({"fonts/Impact.ttf", AssetKind::FONT});
    out.push_back({"fonts/EDOSZ.ttf", AssetKind::FONT});

    out.push_back({"sounds/background-music.ogg", AssetKind::MUSIC});
    for (const char* s : {"goal", "negative_goal", "apito", "endgame", "button_release", "button_hit_button",
                          "ballkick1", "ballkick2", "ballkick3", "ballgoal1", "ballgoal2"}) {
        fx(std::string("sounds/") + s + ".mp3");
    }

    // Each letter yields two pictures, for example gol_g.png and gol_g_2.png.
    for (const char* l : {"g", "o", "a", "l", "exclamation"}) {
        pic(std::string("sprites/messages/gol_") + l + ".png");
        pic(std::string("sprites/messages/gol_") + l + "_2.png");
    }
    pic("sprites/messages/gol_full_en.png");
    pic("sprites/messages/gol_full.png");

    pic("sprites/hud/hud_background.jpg");
    pic("sprites/hud/hud_shadow.png");
    for (const char* b :
         {"pause", "pause_clicked", "soundon", "soundon_click", "soundoff", "soundoff_click", "musicon",
          "musicon_click", "musicoff", "musicoff_click", "user_default", "computer", "name_plate"}) {
        pic(std::string("sprites/hud/") + b + ".png");
    }
    for (const char* m :
         {"score", "versus", "time", "moves", "period", "timer_bar", "timer_background", "picture_frame"}) {
        pic(std::string("sprites/hud/match/") + m + ".png");
    }
    for (const char* t : {"scoreboard", "empty", "success", "fail", "reset", "reset_clicked"}) {
        pic(std::string("sprites/hud/training/") + t + ".png");
    }

    for (const char* f : {"kick_button", "okay_button", "help_button"}) {
        pic(std::string("sprites/floating_buttons/") + f + ".png");
    }

    for (const char* w : {"wall_bottom", "wall_bottom_left", "wall_bottom_left_corner", "wall_vt_logo"}) {
        pic(std::string("sprites/field/walls/") + w + ".png");
    }
    pic("sprites/field/goals/goal_post.png");
    pic("sprites/field/goals/shadow_post.png");
    // addFieldJobs paints exactly three backgrounds from its own theme table, so raising
    // THEME_COUNT also needs a new theme and a longer loop there.
    for (int i = 0; i < THEME_COUNT; ++i) pic(numbered("sprites/field/backgrounds/bg_%d.png", i));
    pic("sprites/field/backgrounds/bg_2_border.png");

    for (const char* p : {"reflection", "shadow", "pull_circle", "selection_ring", "pull_arrow"}) {
        pic(std::string("sprites/pieces/field_pieces/") + p + ".png");
    }
    // One index ties the three pictures of a team together: 0 gives coat_0.png, button_0.png and
    // gk_0.png.
    for (int i = 0; i < TEAM_PICTURE_COUNT; ++i) {
        pic(numbered("sprites/pieces/field_pieces/coats/coat_%d.png", i));
        pic(numbered("sprites/pieces/field_pieces/borders/button_%d.png", i));
        pic(numbered("sprites/pieces/goal_keepers/gk_%d.png", i));
    }
    for (const char* g : {"shadow_gk", "joystick_background", "joystick_thumb"}) {
        pic(std::string("sprites/pieces/goal_keepers/") + g + ".png");
    }
    pic("sprites/pieces/balls/ball.png");
    pic("sprites/pieces/balls/shadow_ball.png");
    return out;
}

const std::vector<AssetEntry>& catalogue() {
    // A local static is initialised once even when threads race to the first call, and the
    // returned reference stays valid until program exit.
    static const std::vector<AssetEntry> entries = build();
    return entries;
}

const std::vector<std::string>& fontSampleTexts() {
    // copyFont rejects a font that lacks a glyph for any of these. PRORROGAÇÃO is the only entry
    // with accented letters, so dropping it would end the accent check.
    static const std::vector<std::string> texts = {
        "FIRST PERIOD", "SECOND PERIOD", "OWN GOAL",       "HALF-TIME",      "FOUL",        "END OF PERIOD",
        "EXTRA TIME",   "NOT FOUND",     "PRIMEIRO TEMPO", "SEGUNDO TEMPO",  "GOL CONTRA",  "INTERVALO",
        "FALTA",        "FIM DE TEMPO",  "PRORROGAÇÃO",    "NAO ENCONTRADO", "0123456789:", "Player 1"};
    return texts;
}

}  // namespace assetgen
