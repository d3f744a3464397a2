/*
 * Lays out UTF-8 text in a font and composes it, with an optional outline, into a picture that is
 * drawn as one textured quad. Setters store a value and call updateTexture, which picks the size,
 * splits the lines and sets the content size at once but only marks the picture stale. prepare
 * then composes the picture through renderPicture if it is stale, and uploads a tinted copy when
 * the pixels, the tint or the renderer changed. The lines are index ranges into shown_, so both
 * must come from the same layout.
 */
#include "engine/render/Label.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/cache/FileUtils.h"
#include "engine/node/ContentChange.h"
#include "engine/node/Director.h"
#include "engine/render/GlyphCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

constexpr uint32_t ELLIPSIS = 0x2026;
constexpr uint32_t REPLACEMENT = 0xFFFD;

// Decodes UTF-8 into `out` (kept storage); a malformed sequence stands as U+FFFD.
void decodeUtf8(const std::string& text, std::vector<uint32_t>& out) {
    out.clear();
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = 1;
        uint32_t cp = c;
        if (c >= 0x80) {
            // The lead byte gives the length and the top bits, and each following byte adds six
            // more. E2 80 A6 starts with 2, becomes 0x80 and ends as 0x2026.
            if ((c >> 5) == 0x6) {
                length = 2, cp = c & 0x1f;
            } else if ((c >> 4) == 0xe) {
                length = 3, cp = c & 0x0f;
            } else if ((c >> 3) == 0x1e) {
                length = 4, cp = c & 0x07;
            } else {
                length = 0;
            }
            for (size_t k = 1; length > 0 && k < length; ++k) {
                if (i + k >= n || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                    length = 0;
                    break;
                }
                cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
            }
            // Only one byte is skipped, so a good character right after a broken lead byte
            // survives: C3 41 gives U+FFFD and then 'A'.
            if (length == 0) {
                out.push_back(REPLACEMENT);
                ++i;
                continue;
            }
        }
        out.push_back(cp);
        i += length;
    }
}

// The reverse of decodeUtf8, needed when the shown text differs from the given one. U+00E9 becomes
// C3 (0xC0 | 3) and A9 (0x80 | 0x29).
void encodeUtf8(const std::vector<uint32_t>& codepoints, std::string& out) {
    out.clear();
    for (uint32_t cp : codepoints) {
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3f)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(char(0x80 | (cp & 0x3f)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3f)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(char(0x80 | (cp & 0x3f)));
        }
    }
}

GlyphCache::Font* glyphFont(const std::string& path, int size, int outline) {
    return GlyphCache::getInstance().font(path, size, outline);
}

// Straight-alpha "over" of `color` at `coverage` onto the ARGB pixel `dst`.
inline void blendOver(uint32_t& dst, const Color4B& color, unsigned coverage) {
    // Scales the coverage by the colour's alpha: coverage 128 at alpha 128 gives (16384 + 127) /
    // 255 = 64. Leaving at zero also keeps the divisor oa below above zero.
    const unsigned a = color.a == 255 ? coverage : (coverage * color.a + 127) / 255;
    if (a == 0) return;
    const unsigned dstA = dst >> 24;
    if (dstA == 0 || a == 255) {
        dst = (uint32_t(a) << 24) | (uint32_t(color.r) << 16) | (uint32_t(color.g) << 8) | color.b;
        return;
    }
    // White at a = 128 over opaque black: oa is 1, keep is about 0.498 and each channel becomes
    // 128, so the pixel is an opaque grey.
    const float sa = float(a) / 255.0f, da = float(dstA) / 255.0f;
    const float oa = sa + da * (1.0f - sa);
    const float keep = da * (1.0f - sa);
    auto mix = [&](unsigned s, unsigned d) {
        return uint32_t(std::lround((float(s) * sa + float(d) * keep) / oa));
    };
    dst = (uint32_t(std::lround(oa * 255.0f)) << 24) | (mix(color.r, (dst >> 16) & 0xff) << 16) |
          (mix(color.g, (dst >> 8) & 0xff) << 8) | mix(color.b, dst & 0xff);
}

}  // namespace

Label* Label::createWithTTF(const std::string& text, const std::string& fontPath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    // Returns null when the font cannot be had, and the half-made label is deleted here. On
    // success the reference goes to the autorelease pool, so a caller that keeps the label must
    // retain it.
    Label* label = new Label();
    if (!label->initWithTTF(text, fontPath, fontSize, dimensions, hAlignment, vAlignment)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontPath, float fontSize,
                        const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    if (!Node::init()) return false;
    fontPath_ = FileUtils::getInstance()->fullPathForFilename(fontPath);
    // Recorded before updateTexture runs, which compares it with the current frame to decide
    // whether the picture is prepared early.
    if (Director* director = Director::getInstanceIfExists()) madeInFrame_ = director->getTotalFrames();
    fontSize_ = fontSize;
    if (!glyphFont(fontPath_, std::max(1, int(std::lround(fontSize_))), 0)) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    text_ = text;
    dimensions_ = dimensions;
    hAlignment_ = h;
    vAlignment_ = v;
    updateTexture();
    return true;
}

Label::~Label() {
    if (picture_) picture_->release();
}

// Makes the label count as made in this frame. Nothing is laid out here; the next updateTexture
// within the same frame may prepare the picture early again.
void Label::treatAsNew() {
    drawn_ = false;
    if (Director* director = Director::getInstanceIfExists()) madeInFrame_ = director->getTotalFrames();
}

void Label::setString(const std::string& text) {
    markContentChanged();
    // Equal text skips the layout, though markContentChanged has already been called by then.
    if (text == text_) return;
    text_ = text;  // keeps its storage when the new text is no longer
    updateTexture();
}

void Label::setTextColor(const Color4B& color) {
    markContentChanged();
    if (color == textColor_) return;
    textColor_ = color;
    updateTexture();
}

void Label::enableOutline(const Color4B& color, int outlineSize) {
    markContentChanged();
    // The size is compared after clamping, so -3 on a label without an outline, in the same
    // colour, counts as no change.
    if (color == outlineColor_ && std::max(0, outlineSize) == outlineSize_) return;
    outlineColor_ = color;
    outlineSize_ = std::max(0, outlineSize);
    updateTexture();
}

void Label::disableOutline() {
    markContentChanged();
    outlineSize_ = 0;
    updateTexture();
}

void Label::setDimensions(float width, float height) {
    markContentChanged();
    // Zero leaves a direction free: no wrapping for the width, the natural height of the lines for
    // the height.
    dimensions_ = Size(std::max(0.0f, width), std::max(0.0f, height));
    updateTexture();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    markContentChanged();
    hAlignment_ = alignment;
    updateTexture();
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
    markContentChanged();
    vAlignment_ = alignment;
    updateTexture();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlignment_ = h;
    vAlignment_ = v;
    updateTexture();
}

void Label::setFontSize(float size) {
    markContentChanged();
    // A size of zero or less is ignored and the previous one stays in force.
    if (size <= 0.0f) return;
    fontSize_ = size;
    updateTexture();
}

void Label::setLineSpacing(float spacing) {
    markContentChanged();
    lineSpacing_ = spacing;
    updateTexture();
}

void Label::setShrinkToFit(float minimumSize) {
    markContentChanged();
    // Zero turns shrinking off. A positive minimum takes effect only together with a fixed width,
    // and then puts the whole text on one line.
    shrinkMinimum_ = std::max(0.0f, minimumSize);
    updateTexture();
}

// Returns the chosen size and leaves the text to show in shown_. Whole sizes are tried downwards:
// 24 with a minimum of 18 tries 24, 23 and so on to 18, and only then are characters cut. A
// minimum above the font size is lowered to it, which leaves a single try.
int Label::fitOneLine(int width, int outline) {
    const int largest = std::max(1, int(std::lround(fontSize_)));
    const int smallest = std::max(1, std::min(largest, int(std::lround(shrinkMinimum_))));
    shown_.assign(codepoints_.begin(), codepoints_.end());
    for (int size = largest; size >= smallest; --size) {
        GlyphCache::Font* font = glyphFont(fontPath_, size, 0);
        if (font && font->measure(codepoints_.data(), codepoints_.size()) + 2 * outline <= width) return size;
    }
    GlyphCache::Font* font = glyphFont(fontPath_, smallest, 0);
    if (!font) return smallest;
    const bool oneCharacter = font->provides(ELLIPSIS);
    auto appendEllipsis = [&](std::vector<uint32_t>& out) {
        if (oneCharacter) {
            out.push_back(ELLIPSIS);
        } else {
            out.insert(out.end(), 3, uint32_t('.'));
        }
    };
    // Characters are dropped from the middle, keeping the start and the end, which is where names
    // that share a start ("Player 1", "Player 2") differ.
    const size_t n = codepoints_.size();
    // Tries the longest remainder first, and the decrement inside the test lets the unsigned
    // counter reach 0 without wrapping. An odd character goes to the start: "Player 100" with 5
    // kept gives head 3 and tail 8, so "Pla…00". Spaces beside the gap are dropped: with 9 kept,
    // the tail moves from 6 to 7 and the result is "Playe…100".
    for (size_t kept = n; kept-- > 0;) {
        size_t head = (kept + 1) / 2;
        size_t tail = n - kept / 2;
        while (head > 0 && codepoints_[head - 1] == ' ') --head;
        while (tail < n && codepoints_[tail] == ' ') ++tail;
        candidate_.assign(codepoints_.begin(), codepoints_.begin() + long(head));
        appendEllipsis(candidate_);
        candidate_.insert(candidate_.end(), codepoints_.begin() + long(tail), codepoints_.end());
        if (font->measure(candidate_.data(), candidate_.size()) + 2 * outline <= width) {
            shown_.swap(candidate_);
            return smallest;
        }
    }
    // Reached when not even the ellipsis alone fits; it is used regardless of the width.
    shown_.clear();
    appendEllipsis(shown_);
    return smallest;
}

// Fills lines_ with ranges into shown_, where a line break or the space at a wrap belongs to
// neither neighbour. A maxWidth of 0 or less splits at line breaks only. The font is used
// unchecked, so the caller must already have obtained it at this size.
void Label::wrapLines(int size, int maxWidth) {
    lines_.clear();
    GlyphCache::Font* font = glyphFont(fontPath_, size, 0);
    const uint32_t* cps = shown_.data();
    auto width = [&](uint32_t begin, uint32_t end) { return font->measure(cps + begin, end - begin); };
    const uint32_t count = uint32_t(shown_.size());
    uint32_t start = 0;
    while (true) {
        // One pass per paragraph. A final line break yields one more, empty line: "a\n" gives
        // [0,1) and [2,2). Empty text still gives one line, and so a height.
        uint32_t end = start;
        while (end < count && cps[end] != '\n') ++end;
        if (maxWidth <= 0) {
            lines_.push_back({start, end});
        } else {
            // The line so far is [lineBegin, lineEnd) (empty when equal); a word and the single space
            // before it follow it directly in the text, so a candidate line is one range too.
            uint32_t lineBegin = start, lineEnd = start;
            uint32_t i = start;
            while (true) {
                uint32_t space = i;
                while (space < end && cps[space] != ' ') ++space;
                // An empty line starts at the word itself, otherwise the word extends the line. If
                // only "aa bb" of "aa bb cc" fits, [0,2) grows to [0,5), [0,8) is too wide, [0,5)
                // is stored and [6,8) becomes the next line.
                const uint32_t candidateBegin = lineBegin == lineEnd ? i : lineBegin;
                if (width(candidateBegin, space) <= maxWidth) {
                    lineBegin = candidateBegin;
                    lineEnd = space;
                    if (lineBegin == lineEnd) lineBegin = lineEnd = space;
                } else {
                    if (lineBegin != lineEnd) lines_.push_back({lineBegin, lineEnd});
                    // Break a word that does not fit on a line of its own.
                    uint32_t pieceBegin = i;
                    for (uint32_t k = i; k < space; ++k) {
                        // Requiring k > pieceBegin gives each piece at least one character, even
                        // where a single one is too wide. If four characters fit, "abcdefghij"
                        // stores "abcd" and "efgh", while "ij" stays open for the next word.
                        if (k > pieceBegin && width(pieceBegin, k + 1) > maxWidth) {
                            lines_.push_back({pieceBegin, k});
                            pieceBegin = k;
                        }
                    }
                    lineBegin = pieceBegin;
                    lineEnd = space;
                    if (lineBegin == lineEnd) lineBegin = lineEnd = space;
                }
                if (space >= end) break;
                i = space + 1;
            }
            // Stored even when empty, so that blank lines in the text keep their height.
            lines_.push_back({lineBegin, lineEnd});
        }
        if (end >= count) break;
        start = end + 1;
    }
}

void Label::updateTexture() {
    // Laid out at once (the content size is always current); the glyphs are composed into a picture
    // only when the label is next drawn, so a text changed several times between two draws, or never
    // drawn, costs no composing.
    int size = std::max(1, int(std::lround(fontSize_)));
    const int fixedW = int(std::lround(dimensions_.width)), fixedH = int(std::lround(dimensions_.height));
    decodeUtf8(text_, codepoints_);
    const bool oneLine = shrinkMinimum_ > 0.0f && fixedW > 0;
    if (oneLine && !text_.empty()) {
        size = fitOneLine(fixedW, outlineSize_);
    } else {
        shown_.assign(codepoints_.begin(), codepoints_.end());
    }
    // When nothing was cut the original string is kept as it is, including bytes that decoded to
    // U+FFFD.
    if (shown_ == codepoints_) {
        shownText_ = text_;
    } else {
        encodeUtf8(shown_, shownText_);
    }
    shownFontSize_ = float(size);
    GlyphCache::Font* font = glyphFont(fontPath_, size, 0);
    GlyphCache::Font* outlineFont = outlineSize_ > 0 ? glyphFont(fontPath_, size, outlineSize_) : nullptr;
    // Reset before the early return below, so a label whose font is missing at this size draws
    // nothing instead of its old picture.
    pictureStale_ = false;
    hasPicture_ = false;
    lines_.clear();
    if (!font) {
        setContentSize(dimensions_);
        return;
    }
    const int outline = outlineFont ? outlineSize_ : 0;
    if (oneLine) {
        lines_.push_back({0, uint32_t(shown_.size())});
    } else {
        // The outline takes room on both sides. The floor of 1 matters because 0 means no
        // wrapping: a width of 10 with an outline of 6 would give -2.
        wrapLines(size, fixedW > 0 ? std::max(1, fixedW - 2 * outline) : 0);
    }
    const int lineSkip = font->lineSkip();
    const int spacing = int(std::lround(lineSpacing_));
    int naturalW = 0;
    for (const Line& line : lines_)
        naturalW = std::max(naturalW, font->measure(shown_.data() + line.begin, line.end - line.begin));
    naturalW += 2 * outline;
    const int n = int(lines_.size());
    // Three lines with a skip of 20, a spacing of 4 and an outline of 2 need 60 + 8 + 4 = 72.
    // renderPicture aligns the block by this height.
    naturalHeight_ = n * lineSkip + std::max(0, n - 1) * spacing + 2 * outline;
    // A fixed size wins over the natural one, and text that is larger gets clipped to the canvas
    // when it is composed.
    const int canvasW = fixedW > 0 ? fixedW : naturalW;
    const int canvasH = fixedH > 0 ? fixedH : naturalHeight_;
    setContentSize(Size(float(canvasW), float(canvasH)));
    // Empty text still has a content size but never gets a picture.
    pictureStale_ = !text_.empty() && canvasW > 0 && canvasH > 0;
    // In a program that draws, a label's glyphs, and a new label's picture, are made now (in the frame
    // the label is made and its look set) rather than in the first frame that draws it. Later changes
    // wait for a draw: a hidden label whose text changes costs nothing.
    if (Renderer* renderer = Renderer::drawingRenderer()) {
        font->warm(shown_.data(), shown_.size());
        if (outlineFont) outlineFont->warm(shown_.data(), shown_.size());
        // The picture's storage grows now, so that composing it in a drawn frame (faded, too) only
        // writes into it.
        if (pictureStale_) {
            // One more column and row than the canvas, matching the buffer that renderPicture sets
            // up.
            const size_t pixels = size_t(canvasW + 1) * size_t(canvasH + 1);
            pixels_.reserve(pixels);
            tinted_.reserve(pixels);
            coverage_.reserve(size_t(canvasW) * size_t(canvasH));
        }
        Director* director = Director::getInstanceIfExists();
        if (!drawn_ && pictureStale_ && director && director->getTotalFrames() == madeInFrame_)
            prepare(*renderer);
    }
}

// Brings the picture and its texture up to date, and returns false when there is nothing to copy.
// Both updateTexture and draw call it, so it must cost little when nothing changed.
bool Label::prepare(Renderer& renderer) {
    if (pictureStale_) renderPicture();
    if (!hasPicture_) return false;
    if (!picture_) {
        picture_ = Texture2D::createStreaming();
        // This reference is the label's own, given back in the destructor.
        picture_->retain();
    }
    // The node's colour and opacity tint the whole picture (a fading label does not show its outline
    // through its letters); they are multiplied into the pixels here rather than by the renderer, so
    // that the picture is always copied the same way.
    const Color4B tint(getDisplayedColor(), getDisplayedOpacity());
    // A fade or a change of node colour ends up here without composing the glyphs again: pixels_
    // stays untinted, and the tint goes into a separate copy.
    if (uploadNeeded_ || !picture_->isStreamedOn(renderer) || !(tint == uploadedTint_)) {
        const uint32_t* source = pixels_.data();
        if (!(tint == Color4B::WHITE)) {
            tinted_.resize(pixels_.size());
            for (size_t i = 0; i < pixels_.size(); ++i) {
                const uint32_t p = pixels_[i];
                if ((p >> 24) == 0) {
                    tinted_[i] = 0;
                    continue;
                }
                // Each channel is scaled in integers and rounded down: 200 under a tint of 128
                // gives 25600 / 255 = 100.
                tinted_[i] = ((p >> 24) * tint.a / 255) << 24 | (((p >> 16) & 0xff) * tint.r / 255) << 16 |
                             (((p >> 8) & 0xff) * tint.g / 255) << 8 | ((p & 0xff) * tint.b / 255);
            }
            source = tinted_.data();
        }
        const bool wasOnRenderer = picture_->isStreamedOn(renderer);
        SDL_Texture* before = wasOnRenderer ? picture_->getSDLTexture(renderer) : nullptr;
        if (!picture_->updateStreaming(renderer, source, pixelsStride_, pixelsRows_, pixelsStride_ * 4))
            return false;
        // Recorded only after a successful upload, so a failed one is tried again at the next
        // call.
        uploadNeeded_ = false;
        uploadedTint_ = tint;
        SDL_Texture* texture = picture_->getSDLTexture(renderer);
        if (texture && texture != before) {
            // The software renderer works out how to copy a picture (and allocates for it) the first
            // time the picture is copied: done now, with the transparent pixel beyond the canvas, which
            // changes nothing, so that the frame that first shows the label does not.
            SDL_Renderer* sdl = renderer.getSDLRenderer();
            const SDL_Rect from{pixelsStride_ - 1, 0, 1, 1}, to{0, 0, 1, 1};
            // Blending must be on for the copy below; without it the transparent pixel would
            // overwrite the corner of the target.
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            SDL_RenderCopy(sdl, texture, &from, &to);
            // SDL queues render commands, so without the flush the copy would still be waiting and
            // its set-up cost would fall later.
            SDL_RenderFlush(sdl);
        }
    }
    return true;
}

// Blends one line in one colour into pixels_, with x and y as its top-left corner on the canvas;
// both may be negative. coverage_ must be all zero on entry, or leftovers of another line would be
// painted in this colour.
void Label::composeLine(size_t index, int size, int outline, int x, int y, const Color4B& color) {
    GlyphCache::Font* font = glyphFont(fontPath_, size, outline);
    if (!font) return;
    const Line& line = lines_[index];
    const uint32_t* cps = shown_.data() + line.begin;
    const size_t count = line.end - line.begin;
    const int canvasW = pixelsStride_ - 1, canvasH = pixelsRows_ - 1;
    // The rows the line's glyphs can reach: the line's own height, more for glyphs above the ascent
    // and below the descent.
    const int rows = font->lineHeight() + font->lineTop(cps, count) + font->lineSkip();
    const int y0 = std::max(0, y), y1 = std::min(canvasH, y + rows);
    const int lineW = font->measure(cps, count);
    // The scan runs one lineSkip past the measured width, so coverage that spills over the end of
    // the line is blended and cleared too.
    const int x0 = std::max(0, x), x1 = std::min(canvasW, x + lineW + font->lineSkip());
    if (y1 <= y0 || x1 <= x0) return;
    font->compose(cps, count, coverage_.data(), canvasW, canvasW, canvasH, x, y);
    for (int row = y0; row < y1; ++row) {
        // The two buffers have different strides: on a canvas 100 wide, row 2 starts at 200 in the
        // coverage but at 202 in the pixels.
        uint8_t* cover = &coverage_[size_t(row) * size_t(canvasW)];
        uint32_t* out = &pixels_[size_t(row) * size_t(pixelsStride_)];
        for (int col = x0; col < x1; ++col) {
            if (cover[col] == 0) continue;
            blendOver(out[col], color, cover[col]);
            cover[col] = 0;  // the coverage stays clear between lines
        }
    }
}

// Composes the lines that updateTexture left, at the size it chose. The stale flag is cleared
// first, so a failure is not repeated at each draw but waits for the next layout; hasPicture_ is
// set only at the very end.
void Label::renderPicture() {
    pictureStale_ = false;
    hasPicture_ = false;
    const int size = std::max(1, int(std::lround(shownFontSize_)));
    GlyphCache::Font* font = glyphFont(fontPath_, size, 0);
    GlyphCache::Font* outlineFont = outlineSize_ > 0 ? glyphFont(fontPath_, size, outlineSize_) : nullptr;
    if (!font) return;
    font->warm(shown_.data(), shown_.size());
    if (outlineFont) outlineFont->warm(shown_.data(), shown_.size());
    const int outline = outlineFont ? outlineSize_ : 0;
    const int lineSkip = font->lineSkip();
    const int spacing = int(std::lround(lineSpacing_));
    const int canvasW = int(std::lround(getContentSize().width)),
              canvasH = int(std::lround(getContentSize().height));
    if (canvasW <= 0 || canvasH <= 0) return;
    // The extra column and row stay transparent because composeLine clips to the canvas. prepare
    // relies on that when it copies a pixel from the last column.
    pixelsStride_ = canvasW + 1;
    pixelsRows_ = canvasH + 1;
    pixels_.assign(size_t(pixelsStride_) * size_t(pixelsRows_), 0u);
    coverage_.resize(size_t(canvasW) * size_t(canvasH));
    std::fill(coverage_.begin(), coverage_.end(), uint8_t(0));
    // A block 72 high on a canvas of 100 starts at 14 when centred and at 28 at the bottom. On a
    // canvas of 60, centring gives -6 and cuts both ends.
    int top = 0;
    if (vAlignment_ == TextVAlignment::CENTER) top = (canvasH - naturalHeight_) / 2;
    if (vAlignment_ == TextVAlignment::BOTTOM) top = canvasH - naturalHeight_;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        // Nothing to compose, but the index still advances, so the gap of a blank line remains.
        if (line.begin == line.end) continue;
        const int w = font->measure(shown_.data() + line.begin, line.end - line.begin) + 2 * outline;
        int x = 0;
        if (hAlignment_ == TextHAlignment::CENTER) x = (canvasW - w) / 2;
        if (hAlignment_ == TextHAlignment::RIGHT) x = canvasW - w;
        const int y = top + int(i) * (lineSkip + spacing);
        // The stroke first, the glyphs over it.
        if (outlineFont) composeLine(i, size, outline, x, y, outlineColor_);
        // Shifted by the outline so the letters sit in the middle of their stroke: with an outline
        // of 2, a line at x = 60 has its letters at 62.
        composeLine(i, size, 0, x + outline, y + outline, textColor_);
    }
    hasPicture_ = true;
    uploadNeeded_ = true;
}

void Label::draw(Renderer& renderer, const AffineTransform& transform) {
    // Leaves before drawn_ is set, so a label that has been fully transparent so far still counts
    // as never drawn.
    if (getDisplayedOpacity() == 0) return;
    drawn_ = true;
    if (!prepare(renderer)) return;
    const Size& size = getContentSize();
    Vec2 corners[4] = {transform.apply(Vec2(0, 0)), transform.apply(Vec2(size.width, 0)),
                       transform.apply(Vec2(size.width, size.height)), transform.apply(Vec2(0, size.height))};
    // Leaves out the extra column and row. The quad is drawn in white because the tint is already
    // in the pixels and would otherwise apply twice.
    const Rect source(0, 0, float(pixelsStride_ - 1), float(pixelsRows_ - 1));
    renderer.drawTexturedQuad(picture_, source, corners, Color4B::WHITE);
}

}  // namespace engine
