#pragma once

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/TextLike.h"
#include "engine/ui/render/TextEngine.h"
#include "engine/ui/widgets/Graphic.h"

namespace engine {

// Nine ways to place text in its box.
enum class TextAnchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// A UTF-8 label.
//
//   { "type": "Text", "text": "Play", "font": "Medium", "fontSize": 48, "color": "#3A2A00",
//     "alignment": "center", "wrap": false, "overflow": "ellipsis" }
//
// Fonts: "Regular", "Medium", "Bold" (Roboto). Overflow: "overflow" (draws past the box),
// "truncate" (drops lines that do not fit), "ellipsis" (ends the last line that fits with "…").
// Labels do not catch the pointer unless raycastTarget is set.
class Text : public Graphic, public TextLike, public LayoutSource {
public:
    Text() { raycastTarget = false; }

    std::string text;
    std::string font = "Regular";
    float fontSize = 40.f;
    TextAnchor alignment = TextAnchor::TopLeft;
    bool wrap = true;
    TextOverflow overflow = TextOverflow::Overflow;
    float lineSpacing = 1.f;

    static void declare(Fields<Text>& f);

    const std::string& getText() const { return text; }
    void setText(std::string value);
    void setFontSize(float size);
    void setFont(std::string name);
    void setAlignment(TextAnchor a);

    std::string shownText() const override { return text; }

    float preferredWidth();
    float preferredHeight();  // at the current width
    void layoutSizes(LayoutSizes& sizes) override;

    // The layout of the last draw or measure (lines in local units from the box's top-left).
    const TextLayout& lines();
    // Where a caret before byte `offset` sits, in local space (bottom of the line); input fields.
    Vec2 caretPosition(std::size_t offset, float& lineHeight);

    void draw(DrawContext& ctx) override;

    // Drawn after the text by input fields: a caret line at caretPosition(caretOffset).
    bool showCaret = false;
    std::size_t caretOffset = 0;
    Color caretColor = Color::white();

    void onEnable() override;

private:
    TextStyle style() const;
    void relayout(float pixelScale);
    void changed();
    // Notices fields written directly (not through the setters).
    void sync();

    TextLayout layout_;
    bool dirty_ = true;
    // Preferred sizes, kept until the text or style changes (layout rebuilds ask often).
    float prefWidth_ = -1.f;
    float prefHeight_ = -1.f, prefHeightAt_ = -1.f, prefScale_ = -1.f;
    std::string seenText_, seenFont_;
    float seenSize_ = -1.f, seenSpacing_ = -1.f;
    TextAnchor seenAlignment_ = TextAnchor::TopLeft;
    bool seenWrap_ = true;
    TextOverflow seenOverflow_ = TextOverflow::Overflow;
    float laidWidth_ = -1.f, laidHeight_ = -1.f, laidScale_ = -1.f;
};

}  // namespace engine
