#pragma once
// A node that shows UTF-8 text in a TrueType font, optionally with an outline (stroke) and inside fixed
// dimensions with alignment: a fixed width wraps lines at spaces (or inside a word longer than the
// width), a fixed height clips what does not fit. The anchor defaults to (0.5,0.5). The text is laid
// out again at once when anything about it changes, so the content size is always current; its picture
// is composed from the glyph cache when the label is next drawn, into pixels and a streaming texture
// the label keeps, so that a changed text allocates nothing once its glyphs have been seen.
#include <cstdint>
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

    /// Counts the label as made in this frame: a label kept to be shown again (a banner) then has its
    /// picture made as soon as its text or look is set, as a new label does, rather than in the frame
    /// that first draws it.
    void treatAsNew();

    void draw(Renderer& renderer, const AffineTransform& transform) override;

  protected:
    Label() = default;
    bool initWithTTF(const std::string& text, const std::string& fontPath, float fontSize,
                     const Size& dimensions, TextHAlignment h, TextVAlignment v);

  private:
    /// Lays out the text again and sets the content size; the picture is rendered at the next draw.
    void updateTexture();
    /// For shrink-to-fit: the font size at which the text fits `width` pixels; the (possibly cut)
    /// text goes to shown_.
    int fitOneLine(int width, int outline);
    /// Splits shown_ into lines_ at newlines and, when `maxWidth` > 0, where the width runs out.
    void wrapLines(int size, int maxWidth);
    void renderPicture();
    /// Composes the picture if it is stale and puts it on `renderer`, tinted by the node's colour and
    /// opacity; false when there is none.
    bool prepare(Renderer& renderer);
    /// ORs one line into coverage_ in `size`/`outline` glyphs at (x, y) and blends it over pixels_ in
    /// `color`.
    void composeLine(size_t line, int size, int outline, int x, int y, const Color4B& color);

    /// A line of shown_: codepoints [begin, end).
    struct Line {
        uint32_t begin;
        uint32_t end;
    };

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
    std::vector<uint32_t> codepoints_;  // text_ decoded
    std::vector<uint32_t> shown_;       // what is drawn: codepoints_, or cut to fit
    std::vector<uint32_t> candidate_;   // a cut text being tried
    std::vector<Line> lines_;
    int naturalHeight_ = 0;
    // The composed picture: canvas pixels (ARGB, straight alpha) with a transparent column and row
    // beyond them, and one line's coverage while composing; both keep their storage.
    std::vector<uint32_t> pixels_;
    std::vector<uint32_t> tinted_;  // pixels_ with the node's colour and opacity multiplied in
    Color4B uploadedTint_;          // the tint of the picture on the renderer
    std::vector<uint8_t> coverage_;
    int pixelsStride_ = 0;
    int pixelsRows_ = 0;
    Texture2D* picture_ = nullptr;  // retained, streaming
    bool hasPicture_ = false;       // a picture was composed (not for an empty text)
    bool uploadNeeded_ = false;     // composed, not yet on the renderer
    bool pictureStale_ = false;     // laid out, not yet composed
    bool drawn_ = false;            // drawn at least once
    uint64_t madeInFrame_ = 0;      // the director's frame count when the label was made
};

}  // namespace engine
