#pragma once
// A node that shows UTF-8 text in a TrueType font, optionally with an outline (stroke) and inside fixed
// dimensions with alignment: a fixed width wraps lines at spaces (or inside a word longer than the
// width), a fixed height clips what does not fit. The anchor defaults to (0.5,0.5). Fonts are cached by
// file and size. The text is laid out again at once when anything about it changes, so the content
// size is always current; its picture is rendered when the label is next drawn and kept until the text
// or its look changes.
#include <string>
#include <vector>

#include "engine/node/Node.h"

namespace engine {

class Texture2D;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
  public:
    /// `fontPath` is an asset path or an absolute path; `fontSize` in points. With zero `dimensions` the
    /// label is as large as its text. Null when the font cannot be opened.
    static Label* createWithTTF(const std::string& text, const std::string& fontPath, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    /// Colour of the glyphs (the node's colour and opacity still tint it).
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    /// Draws a stroke of `outlineSize` points in `color` around the glyphs.
    void enableOutline(const Color4B& color, int outlineSize = 1);
    void disableOutline();
    int getOutlineSize() const { return outlineSize_; }

    /// Fixed box in points (0 for a free dimension).
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setWidth(float width) { setDimensions(width, dimensions_.height); }
    void setHorizontalAlignment(TextHAlignment alignment);
    void setVerticalAlignment(TextVAlignment alignment);
    void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }
    /// Changes the font size (points).
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    const std::string& getFontPath() const { return fontPath_; }
    /// Extra space between lines, in points.
    void setLineSpacing(float spacing);
    /// With a fixed width: the text stays on one line, drawn at the largest size from the font size down
    /// to `minimumSize` points at which it fits; at the minimum a text still too wide loses characters
    /// from its middle, where an ellipsis stands. 0 turns it off (lines wrap).
    void setShrinkToFit(float minimumSize);
    /// The text as drawn (cut when it did not fit) and the size it is drawn at, in points.
    const std::string& getShownString() const { return shownText_; }
    float getShownFontSize() const { return shownFontSize_; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

  protected:
    Label() = default;
    bool initWithTTF(const std::string& text, const std::string& fontPath, float fontSize,
                     const Size& dimensions, TextHAlignment h, TextVAlignment v);

  private:
    /// Lays out the text again and sets the content size; the picture is rendered at the next draw.
    void updateTexture();
    /// For shrink-to-fit: the font size and the (possibly cut) text that fit `width` pixels.
    int fitOneLine(int width, int outline, std::string& text);
    void renderPicture();

    std::string text_;
    std::string fontPath_;
    float fontSize_ = 12.0f;
    Size dimensions_;
    TextHAlignment hAlignment_ = TextHAlignment::LEFT;
    TextVAlignment vAlignment_ = TextVAlignment::TOP;
    Color4B textColor_ = Color4B::WHITE;
    Color4B outlineColor_ = Color4B::BLACK;
    int outlineSize_ = 0;
    float lineSpacing_ = 0.0f;
    float shrinkMinimum_ = 0.0f;
    std::string shownText_;
    float shownFontSize_ = 0.0f;
    Texture2D* texture_ = nullptr;  // retained; null for an empty text or until rendered
    std::vector<std::string> lines_;
    int naturalHeight_ = 0;
    bool pictureStale_ = false;  // laid out, not yet rendered
};

}  // namespace engine
