// Numbered asset paths and the banner texts in both languages.
#include <gtest/gtest.h>

#include <string>

#include "config/GlobalResources.h"
#include "config/Resources.h"

namespace {

TEST(Resources, NumberedPathsWriteTheNumberInDecimal) {
    struct Case {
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

TEST(GlobalResources, TextsInBothLanguages) {
    using R = GlobalResources::Resource;
    struct Case {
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
        EXPECT_EQ(GlobalResources::getResourceEn(r), c.english) << c.resource;
        EXPECT_EQ(GlobalResources::getResourcePt(r), c.portuguese) << c.resource;
    }
    // The two accented letters take two bytes each; label widths are measured on these bytes.
    EXPECT_EQ(GlobalResources::getResourcePt(R::TEXT_EXTRA_TIME).size(), 13u);
}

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
        EXPECT_EQ(GlobalResources::getResource(static_cast<GlobalResources::Resource>(7), c.language),
                  c.unknown);
        EXPECT_EQ(GlobalResources::getResource(static_cast<GlobalResources::Resource>(-1), c.language),
                  c.unknown);
    }
}

}  // namespace
