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

    static void declare(Fields<Text>& f);

    const std::string& text() const { return text_; }
    const std::string& getText() const { return text_; }
    void setText(std::string value);
    float fontSize() const { return fontSize_; }
    void setFontSize(float size);
    const std::string& font() const { return font_; }
    void setFont(std::string name);
    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor a);
    bool wrap() const { return wrap_; }
    void setWrap(bool wrap);
    TextOverflow overflow() const { return overflow_; }
    void setOverflow(TextOverflow overflow);
    float lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(float spacing);

    std::string shownText() const override { return text_; }

    float preferredWidth();
    float preferredHeight();  // at the current width
    void layoutSizes(LayoutSizes& sizes) override;

    // The layout of the last draw or measure (lines in local units from the box's top-left).
    const TextLayout& lines();
    // Where a caret before byte `offset` sits, in local space (bottom of the line); input fields.
    Vec2 caretPosition(std::size_t offset, float& lineHeight);

    void draw(DrawContext& ctx) override;

    // Drawn after the text by input fields: a caret line at caretPosition(offset).
    void setCaret(bool shown, std::size_t offset, Color color);
    bool showsCaret() const { return showCaret_; }
    std::size_t caretOffset() const { return caretOffset_; }
    Color caretColor() const { return caretColor_; }

    void onEnable() override;

private:
    TextStyle style() const;
    void relayout(float pixelScale);
    void changed();

    std::string text_;
    std::string font_ = "Regular";
    float fontSize_ = 40.f;
    TextAnchor alignment_ = TextAnchor::TopLeft;
    bool wrap_ = true;
    TextOverflow overflow_ = TextOverflow::Overflow;
    float lineSpacing_ = 1.f;
    bool showCaret_ = false;
    std::size_t caretOffset_ = 0;
    Color caretColor_ = Color::white();

    TextLayout layout_;
    bool dirty_ = true;
    // Preferred sizes, kept until the text or style changes (layout rebuilds ask often).
    float prefWidth_ = -1.f;
    float prefHeight_ = -1.f, prefHeightAt_ = -1.f, prefScale_ = -1.f;
    float laidWidth_ = -1.f, laidHeight_ = -1.f, laidScale_ = -1.f;
};

}  // namespace engine
