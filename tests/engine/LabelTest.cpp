// Labels composed from the glyph cache against the text library's own rendering of the same lines
// (the way labels were drawn before the cache): widths, coverage, wrapping, alignment, outlines and
// shrink-to-fit with its ellipsis; and a changed text that allocates nothing once its glyphs are known.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/GlyphCache.h"
#include "engine/render/Label.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "support/CountingMalloc.h"
#include "support/HeadlessFixture.h"

using namespace engine;

namespace {

// The root comes from FLICK_ASSETS; without it the path is relative, so the test must then run
// from the directory that holds "assets": "fonts/Impact.ttf" becomes "assets/fonts/Impact.ttf".
std::string asset(const char* name) {
    const char* root = std::getenv("FLICK_ASSETS");
    return std::string(root ? root : "assets") + "/" + name;
}

// Turns UTF-8 into the code points that the cache's measure and compose take. The lead byte gives
// the length n and the first bits, and each following byte adds six more. The bytes C3 87 have n =
// 2: 0xC3 & 0x1f is 3, and (3 << 6) | 7 is 0xC7. The text must be well-formed, because the n - 1
// bytes after a lead byte are read without a look at the end of the string.
std::vector<uint32_t> codepoints(const std::string& utf8) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1f : n == 3 ? c & 0x0f : c & 0x07;
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + size_t(k)]) & 0x3f);
        out.push_back(cp);
        i += size_t(n);
    }
    return out;
}

// --- the text library's own drawing of a label, as labels were drawn before the glyph cache ---------

int ttfWidth(TTF_Font* font, const std::string& text) {
    // An empty text counts as 0 wide without asking the library, and so does one that cannot be
    // measured. If the font has an outline set, the width includes it, so callers holding a plain
    // font add 2 * outline themselves.
    int w = 0, h = 0;
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Stray continuation bytes and invalid lead bytes count as one byte, so the result is never 0 and
// the loop that cuts a long word in referenceLines always moves on.
size_t utf8Length(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xe) return 3;
    if ((c >> 3) == 0x1e) return 4;
    return 1;
}

// Splits at newlines, then fills lines greedily, word by word, up to maxWidth pixels; a maxWidth
// of 0 or less turns wrapping off. There is at least one line in the result: an empty text gives
// one empty line, and a newline at the end gives an empty last line.
std::vector<std::string> referenceLines(TTF_Font* font, const std::string& text, int maxWidth) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string paragraph =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (maxWidth <= 0) {
            lines.push_back(paragraph);
        } else {
            std::string line;
            size_t i = 0;
            // The comparison is <= and not < so that an empty paragraph still takes one pass and a
            // trailing space yields one last empty word. In "a " the words are "a" and "", which
            // join again as "a " and keep the space.
            while (i <= paragraph.size()) {
                size_t space = paragraph.find(' ', i);
                std::string word =
                    paragraph.substr(i, space == std::string::npos ? std::string::npos : space - i);
                // While the line is empty a word joins without a space, so spaces at the start of
                // a line vanish: "  leading" gives two empty words and then "leading". Inside a
                // line an empty word still adds its space, so double spaces survive there.
                std::string candidate = line.empty() ? word : line + " " + word;
                if (ttfWidth(font, candidate) <= maxWidth) {
                    line = candidate;
                } else {
                    // The word does not fit behind the line, so the line is closed without the
                    // space that separated them. An empty line is not pushed, or a long first word
                    // would leave a blank line above itself.
                    if (!line.empty()) lines.push_back(line);
                    line.clear();
                    std::string piece;
                    // The word is rebuilt character by character. One that fits a line by itself
                    // comes out as a single piece; a longer one is cut wherever the next character
                    // would pass maxWidth. Stepping by utf8Length keeps an accented letter from
                    // being split between lines.
                    for (size_t k = 0; k < word.size();) {
                        size_t n = utf8Length(static_cast<unsigned char>(word[k]));
                        std::string next = piece + word.substr(k, n);
                        // A piece takes its first character whatever its width. Without the empty
                        // test, a character wider than maxWidth would push an empty line ahead of
                        // itself.
                        if (!piece.empty() && ttfWidth(font, next) > maxWidth) {
                            lines.push_back(piece);
                            piece = word.substr(k, n);
                        } else {
                            piece = next;
                        }
                        k += n;
                    }
                    // The tail of the word stays open as the current line, so the next word may
                    // still join it.
                    line = piece;
                }
                if (space == std::string::npos) break;
                i = space + 1;
            }
            lines.push_back(line);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Lays src over dst with straight (not premultiplied) alpha, clipped to the canvas, so x and y may
// be negative. Both hold four bytes per pixel in the order R, G, B, A; dst rows are packed, while
// src rows step by pitch. A text pixel of red 250 and alpha 128 over an opaque stroke of red 200
// gives 250 * 128/255 + 200 * 127/255, which rounds to 225.
void referenceBlend(SDL_Surface* src, std::vector<uint8_t>& dst, int dstW, int dstH, int x, int y) {
    for (int sy = 0; sy < src->h; ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= dstH) continue;
        const uint8_t* s = static_cast<const uint8_t*>(src->pixels) + size_t(sy) * size_t(src->pitch);
        for (int sx = 0; sx < src->w; ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= dstW) continue;
            const uint8_t* sp = s + size_t(sx) * 4;
            uint8_t* dp = &dst[(size_t(dy) * size_t(dstW) + size_t(dx)) * 4];
            const float sa = sp[3] / 255.0f, da = dp[3] / 255.0f;
            const float oa = sa + da * (1.0f - sa);
            // With both pixels fully transparent the division by oa below would be by zero; the
            // canvas pixel is left as it is.
            if (oa <= 0.0f) continue;
            for (int k = 0; k < 3; ++k)
                dp[k] = uint8_t(std::lround((sp[k] * sa + dp[k] * da * (1.0f - sa)) / oa));
            dp[3] = uint8_t(std::lround(oa * 255.0f));
        }
    }
}

// The caller owns the returned surface and must free it; null means that the line could not be
// rendered. RGBA32 puts the bytes in memory as R, G, B, A on any byte order, which referenceBlend
// relies on when it reads alpha from byte 3.
SDL_Surface* referenceLine(TTF_Font* font, const std::string& text, const Color4B& color) {
    SDL_Surface* rendered =
        TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{color.r, color.g, color.b, color.a});
    if (!rendered) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    return rgba;
}

// A width of 0 in dimensions means no wrapping and a picture as wide as its longest line; a height
// of 0 means as tall as its lines. An outline of 0 means no stroke, and lineSpacing is in pixels
// between neighbouring lines.
struct LabelCase {
    const char* name;
    std::string text;
    std::string font;
    int size;
    Size dimensions;
    TextHAlignment h;
    TextVAlignment v;
    int outline;
    float lineSpacing;
};

// The picture (RGBA, straight alpha) the label of `c` had when drawn by the text library line by line.
std::vector<uint8_t> referencePicture(const LabelCase& c, int& width, int& height) {
    TTF_Font* font = TTF_OpenFont(c.font.c_str(), c.size);
    // The font is opened twice: the plain one measures, wraps and draws the letters, and the
    // outlined one draws the strokes. Setting the outline on a shared font would change the widths
    // that the layout is worked out from.
    TTF_Font* outlineFont = c.outline > 0 ? TTF_OpenFont(c.font.c_str(), c.size) : nullptr;
    if (outlineFont) TTF_SetFontOutline(outlineFont, c.outline);
    const int outline = c.outline;
    const int fixedW = int(c.dimensions.width), fixedH = int(c.dimensions.height);
    // The stroke takes its outline on both sides out of the wrapping width. The floor of 1 matters
    // for a very narrow box: 0 or less would tell referenceLines not to wrap.
    const std::vector<std::string> lines =
        referenceLines(font, c.text, fixedW > 0 ? std::max(1, fixedW - 2 * outline) : 0);
    const int lineSkip = TTF_FontLineSkip(font);
    const int spacing = int(std::lround(c.lineSpacing));
    int naturalW = 0;
    for (const std::string& line : lines) naturalW = std::max(naturalW, ttfWidth(font, line));
    naturalW += 2 * outline;
    const int n = int(lines.size());
    // Spacing falls between lines and not after the last. Four lines with spacing 6 and outline 1
    // are 4 * lineSkip + 18 + 2 tall.
    const int naturalH = n * lineSkip + std::max(0, n - 1) * spacing + 2 * outline;
    width = fixedW > 0 ? fixedW : naturalW;
    height = fixedH > 0 ? fixedH : naturalH;
    std::vector<uint8_t> canvas(size_t(width) * size_t(height) * 4, 0);
    int top = 0;
    // Text taller than its box makes top negative; referenceBlend then drops the rows that fall
    // outside.
    if (c.v == TextVAlignment::CENTER) top = (height - naturalH) / 2;
    if (c.v == TextVAlignment::BOTTOM) top = height - naturalH;
    for (int i = 0; i < n; ++i) {
        const std::string& line = lines[size_t(i)];
        // An empty line draws nothing but keeps its place, since y is worked out from the index i.
        if (line.empty()) continue;
        const int w = ttfWidth(font, line) + 2 * outline;
        int x = 0;
        if (c.h == TextHAlignment::CENTER) x = (width - w) / 2;
        if (c.h == TextHAlignment::RIGHT) x = width - w;
        const int y = top + i * (lineSkip + spacing);
        if (outlineFont) {
            // The stroke goes first so that the letters lie over it. Its surface is larger by the
            // outline on every side, so the letters are moved in by that much, right and down, to
            // sit in its middle.
            if (SDL_Surface* stroke = referenceLine(outlineFont, line, Color4B(200, 30, 30, 255))) {
                referenceBlend(stroke, canvas, width, height, x, y);
                SDL_FreeSurface(stroke);
            }
        }
        if (SDL_Surface* glyphs = referenceLine(font, line, Color4B(250, 240, 120, 255))) {
            referenceBlend(glyphs, canvas, width, height, x + outline, y + outline);
            SDL_FreeSurface(glyphs);
        }
    }
    TTF_CloseFont(font);
    if (outlineFont) TTF_CloseFont(outlineFont);
    return canvas;
}

}  // namespace

class LabelTest : public HeadlessFixture {
  protected:
    // The reference drawings call the text library directly, so it must be running before a test
    // body opens a font.
    void SetUp() override {
        HeadlessFixture::SetUp();
        if (!TTF_WasInit()) TTF_Init();
        scene = Scene::create();
        runScene(scene);
    }
    // Draws `node` and `other` side by side in one frame, their bottom-left corners at (x, y) and
    // (x + w + 10, y), and returns the frame's pixels of each, `w` x `h`, rows from the top.
    void drawnSideBySide(Node* node, Node* other, int x, int y, int w, int h, std::vector<Color4B>& first,
                         std::vector<Color4B>& second) {
        Node* nodes[2] = {node, other};
        for (int i = 0; i < 2; ++i) {
            // With the anchor at zero, the position set next is the node's bottom-left corner,
            // where the reading of pixels below starts.
            nodes[i]->setAnchorPoint(Vec2::ZERO);
            nodes[i]->setPosition(float(x + i * (w + 10)), float(y));
            scene->addChild(nodes[i]);
        }
        step();
        first.clear();
        second.clear();
        // pixel() counts y upwards from the bottom, so going from the highest row down gives the
        // order of an image stored from its top row.
        for (int row = h - 1; row >= 0; --row)
            for (int col = 0; col < w; ++col) {
                first.push_back(pixel(x + col, y + row));
                second.push_back(pixel(x + w + 10 + col, y + row));
            }
        // Both nodes leave the scene, so that they do not show in the frame of a later call.
        node->removeFromParent();
        other->removeFromParent();
    }
    Scene* scene = nullptr;
};

TEST_F(LabelTest, CachedGlyphLinesMatchTheTextLibrary) {
    const std::string fonts[] = {testFont(), asset("fonts/Impact.ttf"), asset("fonts/EDOSZ.ttf")};
    // The lines bring in kerning pairs, descenders, accented letters, an ellipsis, a lone space
    // and a trailing space. A space has no ink but must still count in the width.
    const char* texts[] = {"0:59",
                           "Home 2 - 1 Away",
                           "MOVES: 12",
                           "AVATAR Wave To",
                           "j, y.",
                           "Jogador 1 \u2026 fim",
                           " ",
                           "a  b ",
                           "PRORROGA\u00c7\u00c3O",
                           "Ju\u00edzes \u00e0 ma\u00e7\u00e3"};
    for (const std::string& path : fonts) {
        for (int size : {14, 27, 48}) {
            for (int outline : {0, 2}) {
                TTF_Font* font = TTF_OpenFont(path.c_str(), size);
                ASSERT_NE(font, nullptr) << path;
                // The outline is set before anything is measured, so the library's width and
                // picture include it, as those of the cached font must.
                if (outline) TTF_SetFontOutline(font, outline);
                GlyphCache::Font* cached = GlyphCache::getInstance().font(path, size, outline);
                ASSERT_NE(cached, nullptr) << path;
                for (const char* text : texts) {
                    const std::string where = path + " " + std::to_string(size) + " outline " +
                                              std::to_string(outline) + " '" + text + "'";
                    const std::vector<uint32_t> cps = codepoints(text);
                    EXPECT_EQ(cached->measure(cps.data(), cps.size()), ttfWidth(font, text)) << where;
                    SDL_Surface* line = TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
                    ASSERT_NE(line, nullptr) << where;
                    // In ARGB8888 the alpha is the top byte of the 32-bit value on any byte order,
                    // hence p >> 24 below. The line is drawn in opaque white, so that alpha is the
                    // glyph coverage, which compose writes as one byte per pixel.
                    SDL_Surface* argb = SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_ARGB8888, 0);
                    std::vector<uint8_t> composed(size_t(argb->w) * size_t(argb->h), 0);
                    cached->compose(cps.data(), cps.size(), composed.data(), argb->w, argb->w, argb->h, 0, 0);
                    int differing = 0;
                    for (int y = 0; y < argb->h; ++y)
                        for (int x = 0; x < argb->w; ++x) {
                            const uint32_t p = static_cast<const uint32_t*>(static_cast<const void*>(
                                static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch))[x];
                            if (uint8_t(p >> 24) != composed[size_t(y) * size_t(argb->w) + size_t(x)])
                                ++differing;
                        }
                    EXPECT_EQ(differing, 0) << where;
                    SDL_FreeSurface(argb);
                    SDL_FreeSurface(line);
                }
                TTF_CloseFont(font);
            }
        }
    }
}

TEST_F(LabelTest, LooksAsTheTextLibraryDrewItLineByLine) {
    const std::string dejavu = testFont(), impact = asset("fonts/Impact.ttf"),
                      display = asset("fonts/EDOSZ.ttf");
    using H = TextHAlignment;
    using V = TextVAlignment;
    const LabelCase cases[] = {
        {"wrapped and centred", "one two three four five six", dejavu, 20, Size(120, 200), H::CENTER, V::TOP,
         0, 0},
        {"newlines, wrapping, accents", "Jogador n\u00famero 1 marcou\nGol de placa! \u00c7\u00e3o", dejavu,
         18, Size(200, 0), H::LEFT, V::TOP, 0, 0},
        {"a word longer than the width", "Supercalifragilistic expialidocious", dejavu, 24, Size(150, 0),
         H::LEFT, V::TOP, 0, 0},
        {"outlined, free size", "HI there", impact, 40, Size::ZERO, H::LEFT, V::TOP, 3, 0},
        {"right and bottom in a box", "0:59", impact, 31, Size(100, 60), H::RIGHT, V::BOTTOM, 2, 0},
        {"spaces kept and dropped", "  leading and  double  spaces ", dejavu, 16, Size(90, 0), H::LEFT,
         V::TOP, 0, 0},
        {"banner face with a stroke", "FIM DO PRIMEIRO TEMPO", display, 48, Size(400, 0), H::CENTER,
         V::CENTER, 3, 0},
        {"line spacing, middle of a box", "a\nbb\n\nccc", dejavu, 20, Size(80, 150), H::CENTER, V::CENTER, 1,
         6},
    };
    for (const LabelCase& c : cases) {
        int w = 0, h = 0;
        // Sets w and h as well, which the size check, the texture and the area read back all use.
        const std::vector<uint8_t> expected = referencePicture(c, w, h);
        Label* label = Label::createWithTTF(c.text, c.font, float(c.size), c.dimensions, c.h, c.v);
        ASSERT_NE(label, nullptr) << c.name;
        // This colour and the stroke's below must stay equal to the ones written into
        // referencePicture.
        label->setTextColor(Color4B(250, 240, 120, 255));
        if (c.outline) label->enableOutline(Color4B(200, 30, 30, 255), c.outline);
        label->setLineSpacing(c.lineSpacing);
        EXPECT_EQ(label->getContentSize(), Size(float(w), float(h))) << c.name;
        // The reference drawn as a picture by the same renderer at the same place: the same pixels.
        Sprite* reference = Sprite::createWithTexture(Texture2D::createWithRGBA(expected.data(), w, h));
        ASSERT_NE(reference, nullptr) << c.name;
        std::vector<Color4B> drawn, wanted;
        drawnSideBySide(label, reference, 40, 100, w, h, drawn, wanted);
        int differing = 0, inked = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            // One step of difference per channel is let through for rounding, as the label and the
            // reference reach the screen by different blends.
            if (!colorNear(drawn[i], wanted[i], 1)) ++differing;
            // Letters have red 250 and strokes red 200, so both count as ink. Without this count,
            // two blank pictures would pass as equal.
            if (wanted[i].r > 100) ++inked;
        }
        EXPECT_EQ(differing, 0) << c.name;
        EXPECT_GT(inked, 20) << c.name << ": the text is drawn";
    }
}

TEST_F(LabelTest, ShrinksToFitThenCutsTheMiddleBehindAnEllipsis) {
    // An empty shown means that the exact text is not checked, and a size of 0 that the exact size
    // is not; the checks on the fit further down run for every case.
    struct Case {
        std::string text;
        float width;
        float minimum;
        std::string shown;
        float size;
    };
    const Case cases[] = {
        {"Short", 200, 10, "Short", 30},
        {"A name that is rather long", 200, 10, "A name that is rather long", 0},  // smaller, whole
        {"Player with a very long name 1", 120, 20, "", 20},                       // cut at the minimum
    };
    for (const Case& c : cases) {
        Label* label = Label::createWithTTF(c.text, testFont(), 30.0f, Size(c.width, 40));
        ASSERT_NE(label, nullptr);
        label->setShrinkToFit(c.minimum);
        if (!c.shown.empty()) {
            EXPECT_EQ(label->getShownString(), c.shown) << c.text;
        }
        if (c.size > 0) {
            EXPECT_EQ(label->getShownFontSize(), c.size) << c.text;
        }
        // Whatever is shown fits the width at the size it is shown, as the text library measures it.
        TTF_Font* font = TTF_OpenFont(testFont(), int(label->getShownFontSize()));
        EXPECT_LE(ttfWidth(font, label->getShownString()), int(c.width)) << c.text;
        // The largest size that fits the whole text is taken; below the minimum the middle goes.
        if (label->getShownString() == c.text && label->getShownFontSize() < 30.0f) {
            // Together with the check above this pins the size from both sides: the text fits at
            // the shown size and overflows at one more. Labels left at 30 or cut are passed over,
            // as neither was shrunk to the largest size that fits.
            TTF_Font* larger = TTF_OpenFont(testFont(), int(label->getShownFontSize()) + 1);
            EXPECT_GT(ttfWidth(larger, c.text), int(c.width)) << c.text;
            TTF_CloseFont(larger);
        }
        TTF_CloseFont(font);
    }
    Label* cut = Label::createWithTTF("Player with a very long name 1", testFont(), 30.0f, Size(120, 40));
    cut->setShrinkToFit(20.0f);
    const std::string shown = cut->getShownString();
    EXPECT_EQ(shown.substr(0, 3), "Pla") << shown;
    EXPECT_EQ(shown.substr(shown.size() - 2), " 1") << "the end, where such names differ, stays: " << shown;
    // The ellipsis takes three bytes in UTF-8 and the full name has 30, so the length check below
    // passes only if at least four bytes of the name have gone.
    EXPECT_NE(shown.find("\u2026"), std::string::npos) << shown;
    // One character more on each side no longer fits.
    EXPECT_LT(shown.size(), std::string("Player with a very long name 1").size());
}

TEST_F(LabelTest, ATextChangeAllocatesNothingOnceItsGlyphsAreKnown) {
    if (!countingmalloc::available()) GTEST_SKIP() << "the sanitizer's allocator is not counted";
    Label* clock = Label::createWithTTF("0:00", asset("fonts/Impact.ttf"), 31.0f, Size(120, 50),
                                        TextHAlignment::CENTER, TextVAlignment::CENTER);
    ASSERT_NE(clock, nullptr);
    clock->enableOutline(Color4B::BLACK, 2);
    Label* name = Label::createWithTTF("Home", testFont(), 24.0f, Size(100, 30));
    name->setShrinkToFit(10.0f);
    clock->setPosition(300, 300);
    name->setPosition(300, 200);
    scene->addChild(clock);
    scene->addChild(name);
    Renderer& renderer = *Director::getInstance()->getRenderer();
    // Every digit once, and each name once (a name may be drawn at a size of its own), so that the
    // glyphs and the buffers exist; then other times and the names again in another order.
    const char* warm[] = {"0:12", "3:45", "6:78", "9:09"};
    const char* warmNames[] = {"Somebody", "Away", "A long name for the box", "Home"};
    // Each pair is drawn in a frame of its own, so that every text goes through layout and drawing
    // before counting starts.
    for (int i = 0; i < 4; ++i) {
        clock->setString(warm[i]);
        name->setString(warmNames[i]);
        step();
    }
    // These strings are built ahead of the loop, so that making them is not counted.
    const std::string shown[] = {"1:59", "2:00", "8:31", "0:07"};
    const std::string names[] = {"Home", "A long name for the box", "Away", "Somebody"};
    for (int i = 0; i < 4; ++i) {
        countingmalloc::allocations = 0;
        // Counting covers the two text changes and the visit alone. It calls visit and not step to
        // leave the rest of a frame out, and it stops before the checks, whose messages allocate.
        countingmalloc::counting = true;
        clock->setString(shown[i]);
        name->setString(names[i]);
        scene->visit(renderer, AffineTransform::IDENTITY);
        countingmalloc::counting = false;
        EXPECT_EQ(countingmalloc::allocations.load(), 0) << shown[i] << " / " << names[i];
        EXPECT_EQ(clock->getString(), shown[i]);
    }
    // The changed text is what is drawn: the picture follows the text.
    step();
    bool inked = false;
    // Looks along two rows through the clock's position for one bright pixel; the outline is
    // black, so it cannot pass for a letter.
    for (int x = 250; x < 350 && !inked; ++x) inked = pixel(x, 300).r > 200 || pixel(x, 301).r > 200;
    EXPECT_TRUE(inked);
}

// A banner's label is kept and shown again with another text and look: it must draw exactly as a new
// label with that text and look, and the frame that shows it again must not compose (or allocate) it.
TEST_F(LabelTest, AKeptLabelShownAgainDrawsAsANewOneWithoutAllocating) {
    const std::string font = asset("fonts/Impact.ttf");
    Label* kept =
        Label::createWithTTF("FOUL", font, 90.0f, Size::ZERO, TextHAlignment::CENTER, TextVAlignment::CENTER);
    ASSERT_NE(kept, nullptr);
    // The label is taken out of the scene again and again below; this reference keeps it alive in
    // between, and the release at the end of the test gives it back.
    kept->retain();
    kept->enableOutline(Color4B(255, 0, 0, 255), 3);
    kept->setPosition(400, 300);
    scene->addChild(kept);
    step(3);
    kept->removeFromParent();
    step();

    struct Look {
        const char* text;
        Color4B color;
        int outline;
    };
    // Longer than the first (its buffers and picture must grow), then shorter, then the first again.
    const Look looks[] = {{"OWN GOAL", Color4B(158, 0, 0, 255), 3},
                          {"HALF TIME", Color4B::WHITE, 0},
                          {"GO", Color4B::WHITE, 0},
                          {"FOUL", Color4B::WHITE, 3}};
    Renderer& renderer = *Director::getInstance()->getRenderer();
    for (const Look& look : looks) {
        // Comes before the new text and look are set, while the label is outside the scene, as a
        // banner would reuse it.
        kept->treatAsNew();
        kept->setString(look.text);
        kept->setTextColor(look.color);
        // The kept label still has the outline of the look before, so a look without one must turn
        // it off; the fresh label below has none to begin with.
        if (look.outline > 0)
            kept->enableOutline(Color4B(255, 0, 0, 255), look.outline);
        else
            kept->disableOutline();
        scene->addChild(kept);
        if (countingmalloc::available()) {
            // The setters have already run, so what they allocate is allowed; the count is for the
            // visit that shows the label.
            countingmalloc::allocations = 0;
            countingmalloc::counting = true;
            scene->visit(renderer, AffineTransform::IDENTITY);
            countingmalloc::counting = false;
            EXPECT_EQ(countingmalloc::allocations.load(), 0) << look.text << ": composed when shown";
        }
        // drawnSideBySide adds the label to the scene itself, so it must have no parent by then.
        kept->removeFromParent();

        Label* fresh = Label::createWithTTF(look.text, font, 90.0f, Size::ZERO, TextHAlignment::CENTER,
                                            TextVAlignment::CENTER);
        fresh->setTextColor(look.color);
        if (look.outline > 0) fresh->enableOutline(Color4B(255, 0, 0, 255), look.outline);
        EXPECT_EQ(kept->getContentSize().width, fresh->getContentSize().width) << look.text;
        const int w = int(fresh->getContentSize().width), h = int(fresh->getContentSize().height);
        std::vector<Color4B> shownAgain, made;
        drawnSideBySide(kept, fresh, 20, 40, w, h, shownAgain, made);
        int differing = 0, inked = 0;
        for (size_t i = 0; i < made.size(); ++i) {
            // The match is exact, with no tolerance: both pictures come from labels drawn by the
            // same renderer in the same frame.
            if (!(shownAgain[i] == made[i])) ++differing;
            if (made[i].r > 100) ++inked;
        }
        EXPECT_EQ(differing, 0) << look.text;
        EXPECT_GT(inked, 20) << look.text << ": the text is drawn";
    }
    kept->release();
}

TEST_F(LabelTest, AFadingLabelFadesAsOnePictureAndTakesTheNodesColour) {
    // Over black: where the letters are, a half-transparent label shows half of its text colour, not
    // the stroke beneath it; a grey node colour greys the whole picture.
    Label* label = Label::createWithTTF("HOME", asset("fonts/Impact.ttf"), 60.0f);
    ASSERT_NE(label, nullptr);
    label->enableOutline(Color4B(255, 0, 0, 255), 4);
    std::vector<Color4B> opaque, half;
    Label* faded = Label::createWithTTF("HOME", asset("fonts/Impact.ttf"), 60.0f);
    faded->enableOutline(Color4B(255, 0, 0, 255), 4);
    faded->setOpacity(128);
    const int w = int(label->getContentSize().width), h = int(label->getContentSize().height);
    // The opaque picture serves as a map of which pixels are letter and which are stroke; the
    // faded one is then checked at the same index.
    drawnSideBySide(label, faded, 40, 100, w, h, opaque, half);
    int letters = 0, strokes = 0;
    for (size_t i = 0; i < opaque.size(); ++i) {
        // Only solid pixels are sorted here. Blended edge pixels match neither colour and are
        // skipped.
        if (colorNear(opaque[i], Color4B::WHITE, 2)) {
            ++letters;
            // White at opacity 128 over black gives 128 in each channel. If stroke and letters
            // faded separately, the half-red stroke would show through and red would be about 128
            // + 128 * 127/255 = 192, far outside the tolerance of 3.
            EXPECT_PRED3(colorNear, half[i], Color4B(128, 128, 128, 255), 3) << "letter pixel " << i;
        }
        if (colorNear(opaque[i], Color4B(255, 0, 0, 255), 2)) {
            ++strokes;
            EXPECT_PRED3(colorNear, half[i], Color4B(128, 0, 0, 255), 3) << "stroke pixel " << i;
        }
    }
    // The checks in the loop run only on pixels that were recognised, so too few of them would let
    // the test pass having tested little.
    EXPECT_GT(letters, 200);
    EXPECT_GT(strokes, 200);
    Label* grey = Label::createWithTTF("HOME", asset("fonts/Impact.ttf"), 60.0f);
    grey->enableOutline(Color4B(255, 0, 0, 255), 4);
    grey->setColor(Color3B(128, 128, 128));
    Label* plain = Label::createWithTTF("HOME", asset("fonts/Impact.ttf"), 60.0f);
    plain->enableOutline(Color4B(255, 0, 0, 255), 4);
    std::vector<Color4B> greyed, reference;
    // The w and h measured above still hold, since text, font, size and outline are the same.
    drawnSideBySide(grey, plain, 40, 300, w, h, greyed, reference);
    for (size_t i = 0; i < reference.size(); ++i)
        if (colorNear(reference[i], Color4B::WHITE, 2)) {
            // The node's colour multiplies the label's own: 255 * 128 / 255 = 128.
            EXPECT_PRED3(colorNear, greyed[i], Color4B(128, 128, 128, 255), 3) << "greyed letter pixel " << i;
        }
}
