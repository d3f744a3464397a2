// Numbered asset paths and the banner texts in both languages.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/GameProperties.h"
#include "config/GlobalResources.h"
#include "config/Resources.h"
#include "engine/cache/FileUtils.h"

namespace {

// The number goes into the path without any range check: -1 gives "coat_-1.png" and the largest
// int is written in full. Whether such a file exists is a separate question, which the next test
// asks for real records.
TEST(Resources, NumberedPathsWriteTheNumberInDecimal) {
    struct Case {
        // A plain function pointer lets one loop cover all the path builders, since they share the
        // same signature.
        std::string (*function)(int);
        int number;
        const char* expected;
    };
    const Case cases[] = {
        {Resources::getGoalKeeper, 3, "sprites/pieces/goal_keepers/gk_3.png"},
        {Resources::getFieldBackground, 0, "sprites/field/backgrounds/bg_0.png"},
        {Resources::getFieldPieceCoat, -1, "sprites/pieces/field_pieces/coats/coat_-1.png"},
        {Resources::getFieldPieceUniform, 12, "sprites/pieces/field_pieces/borders/button_12.png"},
        {Resources::getFieldPieceCoat, 2147483647, "sprites/pieces/field_pieces/coats/coat_2147483647.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.function(c.number), c.expected);
}

// What a host checks at start: every file each mode names exists among the generated assets (a wrong
// path would stop every start), and the numbered pictures are those of the record's own numbers.
TEST(Resources, AssetsEachModeNeedsExistAndFollowTheRecord) {
    struct Case {
        int gameMode;
        int theme;
        std::vector<std::string> named;
        std::vector<std::string> notNamed;
    };
    // The expected numbers come from the record filled in below: theme 2 gives bg_2, first uniform
    // 11 gives gk_11 and first team 7 gives coat_7. No id in that record is 1, so gk_1 must not be
    // listed.
    const Case cases[] = {
        {GAME_MODE_PASS_AND_PLAY,
         2,
         {"sprites/field/backgrounds/bg_2.png", Resources::FIELD_BACKGROUND_BORDER_THEME_2,
          "sprites/pieces/goal_keepers/gk_11.png", "sprites/pieces/field_pieces/coats/coat_7.png",
          Resources::JOYSTICK_STICK, Resources::BALL, Resources::FONT_EDOSZ},
         {Resources::HUD_TRAINING_SCOREBOARD, "sprites/pieces/goal_keepers/gk_1.png"}},
        {GAME_MODE_BLUETOOTH,
         0,
         {"sprites/field/backgrounds/bg_0.png", Resources::FLOATING_BUTTON_KICK},
         {Resources::FIELD_BACKGROUND_BORDER_THEME_2}},
        {GAME_MODE_TRAINING, 1, {Resources::HUD_TRAINING_SCOREBOARD, Resources::HUD_BUTTON_RESET}, {}},
    };
    for (const Case& c : cases) {
        // Adds the game mode to every failure in this pass, since the messages below print only a
        // path.
        SCOPED_TRACE("game mode " + std::to_string(c.gameMode));
        GameProperties record;
        record.gameMode = c.gameMode;
        record.theme = c.theme;
        // The four ids all differ, so a path built from the wrong field gets a different number
        // and is not found in the list.
        record.firstTeamId = 7;
        record.secondTeamId = 0;
        record.firstUniformId = 11;
        record.secondUniformId = 3;
        std::vector<std::string> paths;
        for (const Resources::AssetNeed& need : Resources::assetsNeededBy(record)) {
            struct stat info {};
            const std::string file = engine::FileUtils::getInstance()->fullPathForFilename(need.path);
            // The file mode is looked at only when stat() succeeded, and a directory of the same
            // name does not count. Expecting instead of asserting lets one run report every
            // missing file.
            EXPECT_TRUE(stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) << need.path;
            // Keeps the path as the table names it, not the resolved one, because the two lists
            // compare against the short form.
            paths.push_back(need.path);
        }
        for (const std::string& path : c.named)
            EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end()) << path;
        for (const std::string& path : c.notNamed)
            EXPECT_EQ(std::find(paths.begin(), paths.end(), path), paths.end()) << path;
    }
}

TEST(GlobalResources, TextsInBothLanguages) {
    using R = GlobalResources::Resource;
    struct Case {
        // Held as an int so that 7 and -1, which name no text, can stand in the table beside the
        // real ones; the cast in the loop turns them into the enum.
        int resource;
        const char* english;
        const char* portuguese;
    };
    const Case cases[] = {
        {R::TEXT_FIRST_PERIOD, "FIRST PERIOD", "PRIMEIRO TEMPO"},
        {R::TEXT_SECOND_PERIOD, "SECOND PERIOD", "SEGUNDO TEMPO"},
        {R::TEXT_OWN_GOAL, "OWN GOAL", "GOL CONTRA"},
        {R::TEXT_HALF_TIME, "HALF-TIME", "INTERVALO"},
        {R::TEXT_FOUL, "FOUL", "FALTA"},
        {R::TEXT_END_OF_PERIOD, "END OF PERIOD", "FIM DE TEMPO"},
        {R::TEXT_EXTRA_TIME, "EXTRA TIME", "PRORROGAÇÃO"},
        {7, "NOT FOUND", "NAO ENCONTRADO"},
        {-1, "NOT FOUND", "NAO ENCONTRADO"},
    };
    for (const Case& c : cases) {
        const auto r = static_cast<R>(c.resource);
        // These two functions each read one language directly, so the result does not depend on
        // the director's current language.
        EXPECT_EQ(GlobalResources::getResourceEn(r), c.english) << c.resource;
        EXPECT_EQ(GlobalResources::getResourcePt(r), c.portuguese) << c.resource;
    }
    // The two accented letters take two bytes each; label widths are measured on these bytes.
    EXPECT_EQ(GlobalResources::getResourcePt(R::TEXT_EXTRA_TIME).size(), 13u);
}

// This overload takes the language as an argument, so no director has to be set up. The not-found
// text follows the same choice as the real ones: Portuguese for a Portuguese device, English for
// all others, including OTHER.
TEST(GlobalResources, OnlyAPortugueseDeviceGetsPortuguese) {
    using engine::LanguageType;
    struct Case {
        LanguageType language;
        const char* foul;
        const char* unknown;
    };
    const Case cases[] = {
        {LanguageType::PORTUGUESE, "FALTA", "NAO ENCONTRADO"},
        {LanguageType::ENGLISH, "FOUL", "NOT FOUND"},
        {LanguageType::FRENCH, "FOUL", "NOT FOUND"},
        {LanguageType::JAPANESE, "FOUL", "NOT FOUND"},
        {LanguageType::OTHER, "FOUL", "NOT FOUND"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GlobalResources::getResource(GlobalResources::TEXT_FOUL, c.language), c.foul);
        // 7 and -1 lie on either side of the valid numbers, so both ends of the lookup are
        // covered.
        EXPECT_EQ(GlobalResources::getResource(static_cast<GlobalResources::Resource>(7), c.language),
                  c.unknown);
        EXPECT_EQ(GlobalResources::getResource(static_cast<GlobalResources::Resource>(-1), c.language),
                  c.unknown);
    }
}

}  // namespace
