#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };
// What happens to text that does not fit its box.
enum class TextOverflow { Overflow, Truncate, Ellipsis };

struct TextStyle {
    std::string font = "Regular";  // "Regular", "Medium", "Bold" or a font file name
    float size = 40.f;             // canvas units
    bool wrap = true;
    TextOverflow overflow = TextOverflow::Overflow;
    float lineSpacing = 1.f;  // times the font's line height
    HorizontalAlign align = HorizontalAlign::Left;
    VerticalAlign verticalAlign = VerticalAlign::Top;
};

// One line of text rendered at one pixel size; its texture is made by the renderer on first draw
// and shared by every label that shows the same line in the same font and size.
class TextRun {
public:
    struct Data;
    TextRun(std::string text, std::string fontPath, int pixelSize, int pixelWidth, int pixelHeight);
    ~TextRun();
    TextRun(const TextRun&) = delete;
    TextRun& operator=(const TextRun&) = delete;

    const std::string& text() const { return text_; }
    const std::string& fontPath() const { return fontPath_; }
    int pixelSize() const { return pixelSize_; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    Data& data() const { return *data_; }

private:
    std::string text_;
    std::string fontPath_;
    int pixelSize_;
    int pixelWidth_;
    int pixelHeight_;
    std::unique_ptr<Data> data_;
};

struct TextLine {
    std::shared_ptr<TextRun> run;  // null for an empty line
    float x = 0.f;                 // canvas units from the box's top-left corner
    float y = 0.f;
    float width = 0.f;
    float height = 0.f;
    int byteBegin = 0;  // the line's part of the source text
    int byteEnd = 0;
};

struct TextLayout {
    std::vector<TextLine> lines;
    float width = 0.f;   // of the widest line
    float height = 0.f;  // of all lines
    float lineHeight = 0.f;
    bool truncated = false;
};

// Fonts by name and size (SDL2_ttf), UTF-8 line breaking, alignment and ellipsis, and a cache of
// rendered lines keyed by content and style.
class TextEngine {
public:
    // Font files are looked up in these folders in order ("Bold" -> "Roboto-Bold.ttf").
    explicit TextEngine(std::vector<std::string> fontDirs);
    ~TextEngine();
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    bool available() const;  // false when SDL2_ttf or the fonts are missing
    std::string fontPath(std::string_view font) const;

    // Lays out `text` in a box of boxWidth x boxHeight canvas units; pixelScale is output pixels
    // per canvas unit (glyphs are rendered at that size for crisp text). Reuses `out`'s storage.
    void layout(std::string_view text, const TextStyle& style, float boxWidth, float boxHeight, float pixelScale,
                TextLayout& out);
    // Width of the text without wrapping, and height when wrapped at `width` (<= 0: no wrap).
    float preferredWidth(std::string_view text, const TextStyle& style, float pixelScale);
    float preferredHeight(std::string_view text, const TextStyle& style, float width, float pixelScale);
    // Width in canvas units of a single line (no wrapping), for carets.
    float lineWidth(std::string_view text, const TextStyle& style, float pixelScale);

    std::size_t cachedRuns() const;
    void trimCache(std::size_t keep);  // drops unused runs beyond `keep`

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
