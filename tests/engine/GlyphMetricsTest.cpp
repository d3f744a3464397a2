// The glyph cache measures text with FreeType and HarfBuzz alone, so that a run that only lays text out
// never loads the text library: its font metrics, every glyph's box and whether lines are kerned must be
// what the text library itself gives, at every size and outline the game may ask for.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/GlyphCache.h"
#include "support/HeadlessFixture.h"

using namespace engine;

namespace {

std::string asset(const char* name) {
    const char* root = std::getenv("FLICK_ASSETS");
    return std::string(root ? root : "assets") + "/" + name;
}

}  // namespace

class GlyphMetricsTest : public HeadlessFixture {
  protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        if (!TTF_WasInit()) TTF_Init();
    }
};

TEST_F(GlyphMetricsTest, FontsAndGlyphsMeasureAsTheTextLibraryMeasuresThem) {
    const std::string fonts[] = {testFont(), asset("fonts/Impact.ttf"), asset("fonts/EDOSZ.ttf")};
    for (const std::string& path : fonts) {
        for (int size : {6, 9, 13, 16, 20, 24, 27, 31, 36, 48, 64, 80, 120}) {
            for (int outline : {0, 1, 2, 3}) {
                const std::string where =
                    path + " size " + std::to_string(size) + " outline " + std::to_string(outline);
                TTF_Font* ttf = TTF_OpenFont(path.c_str(), size);
                ASSERT_NE(ttf, nullptr) << where;
                if (outline) TTF_SetFontOutline(ttf, outline);
                GlyphCache::Font* font = GlyphCache::getInstance().font(path, size, outline);
                ASSERT_NE(font, nullptr) << where;
                EXPECT_EQ(font->lineSkip(), TTF_FontLineSkip(ttf)) << where;
                EXPECT_EQ(font->lineHeight(), TTF_FontHeight(ttf) + 2 * outline) << where;
                const int ascent = TTF_FontAscent(ttf);
                int mismatched = 0;
                std::string first;
                for (uint32_t cp = 0x20; cp < 0x250; ++cp) {
                    const GlyphCache::Glyph& glyph = font->glyph(cp);
                    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
                    ASSERT_EQ(TTF_GlyphMetrics32(ttf, cp, &minX, &maxX, &minY, &maxY, &advance), 0) << where;
                    const bool same =
                        glyph.provided == (TTF_GlyphIsProvided32(ttf, cp) != 0) && glyph.minX == minX &&
                        glyph.boxWidth == std::max(0, maxX - minX - 2 * outline) &&
                        glyph.originX == std::min(0, minX) && glyph.top == std::max(0, maxY - ascent);
                    if (!same && mismatched++ == 0) first = std::to_string(cp);
                }
                EXPECT_EQ(mismatched, 0) << where << ", first at codepoint " << first;
                TTF_CloseFont(ttf);
            }
        }
    }
}

TEST_F(GlyphMetricsTest, LinesAreKernedWhereTheTextLibraryKernsThem) {
    // Lines full of kerning pairs, whose widths differ by whole pixels between kerned and plain layouts
    // at most sizes: a wrong decision to kern, or not, shows in them.
    const char* texts[] = {"AVATAR", "WAVY TOWER", "Ty Yo Ta", "LT AT LV", "P. AY VA"};
    const std::string fonts[] = {testFont(), asset("fonts/Impact.ttf"), asset("fonts/EDOSZ.ttf")};
    for (const std::string& path : fonts) {
        for (int size : {12, 18, 27, 40, 64, 96}) {
            for (int outline : {0, 2}) {
                const std::string where =
                    path + " size " + std::to_string(size) + " outline " + std::to_string(outline);
                TTF_Font* ttf = TTF_OpenFont(path.c_str(), size);
                ASSERT_NE(ttf, nullptr) << where;
                if (outline) TTF_SetFontOutline(ttf, outline);
                GlyphCache::Font* font = GlyphCache::getInstance().font(path, size, outline);
                ASSERT_NE(font, nullptr) << where;
                for (const char* text : texts) {
                    std::vector<uint32_t> cps;
                    for (const char* c = text; *c; ++c)
                        cps.push_back(uint32_t(static_cast<unsigned char>(*c)));
                    int w = 0, h = 0;
                    ASSERT_EQ(TTF_SizeUTF8(ttf, text, &w, &h), 0) << where;
                    EXPECT_EQ(font->measure(cps.data(), cps.size()), w) << where << " '" << text << "'";
                }
                TTF_CloseFont(ttf);
            }
        }
    }
}
