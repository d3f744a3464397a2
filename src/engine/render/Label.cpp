#include "engine/render/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/cache/FileUtils.h"
#include "engine/cache/FontCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

int textWidth(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Byte length of the UTF-8 sequence starting with `c`.
size_t utf8Length(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xe) return 3;
    if ((c >> 3) == 0x1e) return 4;
    return 1;
}

// Splits `text` into lines: at newlines, and (when maxWidth > 0) at spaces, or inside a word that is
// wider than maxWidth on its own.
std::vector<std::string> layoutLines(TTF_Font* font, const std::string& text, int maxWidth) {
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
            while (i <= paragraph.size()) {
                size_t space = paragraph.find(' ', i);
                std::string word =
                    paragraph.substr(i, space == std::string::npos ? std::string::npos : space - i);
                std::string candidate = line.empty() ? word : line + " " + word;
                if (textWidth(font, candidate) <= maxWidth) {
                    line = candidate;
                } else {
                    if (!line.empty()) lines.push_back(line);
                    line.clear();
                    // Break a word that does not fit on a line of its own.
                    std::string piece;
                    for (size_t k = 0; k < word.size();) {
                        size_t n = utf8Length(static_cast<unsigned char>(word[k]));
                        std::string next = piece + word.substr(k, n);
                        if (!piece.empty() && textWidth(font, next) > maxWidth) {
                            lines.push_back(piece);
                            piece = word.substr(k, n);
                        } else {
                            piece = next;
                        }
                        k += n;
                    }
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

// Straight-alpha "over" of `src` (RGBA32) onto `dst` (RGBA32) at (x, y), clipped to dst.
void blendOver(SDL_Surface* src, SDL_Surface* dst, int x, int y) {
    for (int sy = 0; sy < src->h; ++sy) {
        int dy = y + sy;
        if (dy < 0 || dy >= dst->h) continue;
        const uint8_t* s = static_cast<const uint8_t*>(src->pixels) + size_t(sy) * src->pitch;
        uint8_t* d = static_cast<uint8_t*>(dst->pixels) + size_t(dy) * dst->pitch;
        for (int sx = 0; sx < src->w; ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= dst->w) continue;
            const uint8_t* sp = s + size_t(sx) * 4;
            uint8_t* dp = d + size_t(dx) * 4;
            float sa = sp[3] / 255.0f, da = dp[3] / 255.0f;
            float oa = sa + da * (1.0f - sa);
            if (oa <= 0.0f) continue;
            for (int k = 0; k < 3; ++k)
                dp[k] = uint8_t(std::lround((sp[k] * sa + dp[k] * da * (1.0f - sa)) / oa));
            dp[3] = uint8_t(std::lround(oa * 255.0f));
        }
    }
}

SDL_Surface* renderLine(TTF_Font* font, const std::string& text, const Color4B& color) {
    SDL_Surface* rendered =
        TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{color.r, color.g, color.b, color.a});
    if (!rendered) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    return rgba;
}

}  // namespace

Label* Label::createWithTTF(const std::string& text, const std::string& fontPath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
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
    fontSize_ = fontSize;
    if (!FontCache::getInstance().get(fontPath_, std::max(1, int(std::lround(fontSize_))), 0)) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    text_ = text;
    dimensions_ = dimensions;
    hAlignment_ = h;
    vAlignment_ = v;
    updateTexture();
    return true;
}

Label::~Label() {
    if (texture_) texture_->release();
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    updateTexture();
}

void Label::setTextColor(const Color4B& color) {
    if (color == textColor_) return;
    textColor_ = color;
    updateTexture();
}

void Label::enableOutline(const Color4B& color, int outlineSize) {
    if (color == outlineColor_ && std::max(0, outlineSize) == outlineSize_) return;
    outlineColor_ = color;
    outlineSize_ = std::max(0, outlineSize);
    updateTexture();
}

void Label::disableOutline() {
    outlineSize_ = 0;
    updateTexture();
}

void Label::setDimensions(float width, float height) {
    dimensions_ = Size(std::max(0.0f, width), std::max(0.0f, height));
    updateTexture();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    hAlignment_ = alignment;
    updateTexture();
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
    vAlignment_ = alignment;
    updateTexture();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlignment_ = h;
    vAlignment_ = v;
    updateTexture();
}

void Label::setFontSize(float size) {
    if (size <= 0.0f) return;
    fontSize_ = size;
    updateTexture();
}

void Label::setLineSpacing(float spacing) {
    lineSpacing_ = spacing;
    updateTexture();
}

void Label::setShrinkToFit(float minimumSize) {
    shrinkMinimum_ = std::max(0.0f, minimumSize);
    updateTexture();
}

int Label::fitOneLine(int width, int outline, std::string& text) {
    const int largest = std::max(1, int(std::lround(fontSize_)));
    const int smallest = std::max(1, std::min(largest, int(std::lround(shrinkMinimum_))));
    text = text_;
    for (int size = largest; size >= smallest; --size) {
        TTF_Font* font = FontCache::getInstance().get(fontPath_, size, 0);
        if (font && textWidth(font, text_) + 2 * outline <= width) return size;
    }
    TTF_Font* font = FontCache::getInstance().get(fontPath_, smallest, 0);
    if (!font) return smallest;
    const std::string ellipsis = TTF_GlyphIsProvided32(font, 0x2026) ? "\u2026" : "...";
    // Characters are dropped from the middle, keeping the start and the end, which is where names
    // that share a start ("Player 1", "Player 2") differ.
    std::vector<std::string> characters;
    for (size_t i = 0; i < text_.size();) {
        size_t next = i + 1;
        while (next < text_.size() && (static_cast<unsigned char>(text_[next]) & 0xC0) == 0x80) ++next;
        characters.push_back(text_.substr(i, next - i));
        i = next;
    }
    auto join = [&](size_t from, size_t to) {
        std::string part;
        for (size_t i = from; i < to; ++i) part += characters[i];
        return part;
    };
    for (size_t kept = characters.size(); kept-- > 0;) {
        const size_t head = (kept + 1) / 2;
        const size_t tail = kept / 2;
        std::string start = join(0, head);
        std::string end = join(characters.size() - tail, characters.size());
        start.erase(start.find_last_not_of(' ') + 1);
        end.erase(0, std::min(end.size(), end.find_first_not_of(' ')));
        const std::string candidate = start + ellipsis + end;
        if (textWidth(font, candidate) + 2 * outline <= width) {
            text = candidate;
            return smallest;
        }
    }
    text = ellipsis;
    return smallest;
}

void Label::updateTexture() {
    // Laid out at once (the content size is always current); the glyphs are drawn into a picture only
    // when the label is next drawn, so a text changed several times between two draws, or never drawn,
    // costs no rendering.
    int size = std::max(1, int(std::lround(fontSize_)));
    const int fixedWidth = int(std::lround(dimensions_.width));
    std::string fitted = text_;
    if (shrinkMinimum_ > 0.0f && fixedWidth > 0 && !text_.empty())
        size = fitOneLine(fixedWidth, outlineSize_, fitted);
    shownText_ = fitted;
    shownFontSize_ = float(size);
    TTF_Font* font = FontCache::getInstance().get(fontPath_, size, 0);
    TTF_Font* outlineFont =
        outlineSize_ > 0 ? FontCache::getInstance().get(fontPath_, size, outlineSize_) : nullptr;
    if (texture_) {
        texture_->release();
        texture_ = nullptr;
    }
    pictureStale_ = false;
    lines_.clear();
    if (!font) {
        setContentSize(dimensions_);
        return;
    }
    int outline = outlineFont ? outlineSize_ : 0;
    int fixedW = int(std::lround(dimensions_.width)), fixedH = int(std::lround(dimensions_.height));
    lines_ = shrinkMinimum_ > 0.0f && fixedW > 0
                 ? std::vector<std::string>{fitted}
                 : layoutLines(font, text_, fixedW > 0 ? std::max(1, fixedW - 2 * outline) : 0);
    int lineSkip = TTF_FontLineSkip(font);
    int spacing = int(std::lround(lineSpacing_));
    int naturalW = 0;
    for (const std::string& line : lines_) naturalW = std::max(naturalW, textWidth(font, line));
    naturalW += 2 * outline;
    int n = int(lines_.size());
    naturalHeight_ = n * lineSkip + std::max(0, n - 1) * spacing + 2 * outline;
    int canvasW = fixedW > 0 ? fixedW : naturalW;
    int canvasH = fixedH > 0 ? fixedH : naturalHeight_;
    setContentSize(Size(float(canvasW), float(canvasH)));
    pictureStale_ = !text_.empty() && canvasW > 0 && canvasH > 0;
}

void Label::renderPicture() {
    pictureStale_ = false;
    const int size = std::max(1, int(std::lround(shownFontSize_)));
    TTF_Font* font = FontCache::getInstance().get(fontPath_, size, 0);
    TTF_Font* outlineFont =
        outlineSize_ > 0 ? FontCache::getInstance().get(fontPath_, size, outlineSize_) : nullptr;
    if (!font) return;
    int outline = outlineFont ? outlineSize_ : 0;
    int lineSkip = TTF_FontLineSkip(font);
    int spacing = int(std::lround(lineSpacing_));
    int canvasW = int(std::lround(getContentSize().width)),
        canvasH = int(std::lround(getContentSize().height));
    const int naturalH = naturalHeight_;
    const std::vector<std::string>& lines = lines_;
    const int n = int(lines.size());
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, canvasW, canvasH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!canvas) return;
    SDL_FillRect(canvas, nullptr, 0);
    int top = 0;
    if (vAlignment_ == TextVAlignment::CENTER) top = (canvasH - naturalH) / 2;
    if (vAlignment_ == TextVAlignment::BOTTOM) top = canvasH - naturalH;
    for (int i = 0; i < n; ++i) {
        const std::string& line = lines[size_t(i)];
        if (line.empty()) continue;
        int w = textWidth(font, line) + 2 * outline;
        int x = 0;
        if (hAlignment_ == TextHAlignment::CENTER) x = (canvasW - w) / 2;
        if (hAlignment_ == TextHAlignment::RIGHT) x = canvasW - w;
        int y = top + i * (lineSkip + spacing);
        if (outlineFont) {
            if (SDL_Surface* stroke = renderLine(outlineFont, line, outlineColor_)) {
                blendOver(stroke, canvas, x, y);
                SDL_FreeSurface(stroke);
            }
        }
        if (SDL_Surface* glyphs = renderLine(font, line, textColor_)) {
            blendOver(glyphs, canvas, x + outline, y + outline);
            SDL_FreeSurface(glyphs);
        }
    }
    texture_ = Texture2D::createWithSurface(canvas);
    if (texture_) texture_->retain();
}

void Label::draw(Renderer& renderer, const AffineTransform& transform) {
    if (getDisplayedOpacity() == 0) return;
    if (pictureStale_) renderPicture();
    if (!texture_) return;
    const Size& size = getContentSize();
    Vec2 corners[4] = {transform.apply(Vec2(0, 0)), transform.apply(Vec2(size.width, 0)),
                       transform.apply(Vec2(size.width, size.height)), transform.apply(Vec2(0, size.height))};
    Rect source(0, 0, float(texture_->getPixelsWide()), float(texture_->getPixelsHigh()));
    renderer.drawTexturedQuad(texture_, source, corners, Color4B(getDisplayedColor(), getDisplayedOpacity()));
}

}  // namespace engine
