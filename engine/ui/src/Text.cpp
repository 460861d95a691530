/*
 * Turns a string and its style fields into positioned lines and draws them, with an optional caret
 * on top. Setters that can alter measurements end in changed(), which drops the line layout and
 * the preferred sizes and asks the UI for a layout pass. Drawing and caret queries both go through
 * relayout(), which refills layout_ only when the dirty flag, the box size or the pixel scale
 * calls for it. Measuring and line breaking belong to the current UiSystem's text engine; without
 * one the old layout stays and the preferred sizes read as zero.
 */
#include "engine/ui/widgets/Text.h"

#include <cmath>

#include "engine/core/Redraw.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/render/Renderer.h"

namespace engine {

void Text::declare(Fields<Text>& f) {
    f.inherit<Graphic>();
    f.value("text", &Text::text_);
    f.value("font", &Text::font_);
    f.value("fontSize", &Text::fontSize_);
    f.choice("alignment", &Text::alignment_,
             {{"top-left", TextAnchor::TopLeft},
              {"top", TextAnchor::Top},
              {"top-right", TextAnchor::TopRight},
              {"left", TextAnchor::Left},
              {"center", TextAnchor::Center},
              {"right", TextAnchor::Right},
              {"bottom-left", TextAnchor::BottomLeft},
              {"bottom", TextAnchor::Bottom},
              {"bottom-right", TextAnchor::BottomRight}});
    f.value("wrap", &Text::wrap_);
    f.choice("overflow", &Text::overflow_,
             {{"overflow", TextOverflow::Overflow},
              {"truncate", TextOverflow::Truncate},
              {"ellipsis", TextOverflow::Ellipsis}});
    f.value("lineSpacing", &Text::lineSpacing_);
}

// A negative preferred size means "not measured"; preferredWidth() and preferredHeight() test for
// it and measure again on demand.
void Text::changed() {
    dirty_ = true;
    Redraw::mark();
    prefWidth_ = prefHeight_ = -1.f;
    if (UiSystem* ui = UiSystem::current(); ui && node().isLive()) ui->markLayoutDirty(node());
}

void Text::setText(std::string value) {
    if (value == text_) return;
    text_ = std::move(value);
    changed();
}

void Text::setFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    changed();
}

void Text::setFont(std::string name) {
    if (name == font_) return;
    font_ = std::move(name);
    changed();
}

// Alignment moves lines inside the box but leaves the preferred sizes as they were, so this skips
// changed() and asks for no layout pass.
void Text::setAlignment(TextAnchor a) {
    if (a == alignment_) return;
    alignment_ = a;
    dirty_ = true;
    Redraw::mark();
}

void Text::setWrap(bool wrap) {
    if (wrap == wrap_) return;
    wrap_ = wrap;
    changed();
}

void Text::setOverflow(TextOverflow overflow) {
    if (overflow == overflow_) return;
    overflow_ = overflow;
    changed();
}

void Text::setLineSpacing(float spacing) {
    if (spacing == lineSpacing_) return;
    lineSpacing_ = spacing;
    changed();
}

// A hidden caret may move or change colour without a redraw; the values are still stored, so
// showing it later uses the latest ones.
void Text::setCaret(bool shown, std::size_t offset, Color color) {
    const bool looks = shown != showCaret_ || (shown && (offset != caretOffset_ || color != caretColor_));
    showCaret_ = shown;
    caretOffset_ = offset;
    caretColor_ = color;
    if (looks) Redraw::mark();
}

void Text::onEnable() { changed(); }

TextStyle Text::style() const {
    TextStyle s;
    s.font = font_;
    s.size = fontSize_;
    s.wrap = wrap_;
    s.overflow = overflow_;
    s.lineSpacing = lineSpacing_;
    // The arithmetic needs TextAnchor to number its nine values row by row from zero: 5 gives 5 %
    // 3 = 2, right, and 5 / 3 = 1, middle.
    const int a = static_cast<int>(alignment_);
    s.align = a % 3 == 0 ? HorizontalAlign::Left : a % 3 == 1 ? HorizontalAlign::Center : HorizontalAlign::Right;
    s.verticalAlign = a / 3 == 0 ? VerticalAlign::Top : a / 3 == 1 ? VerticalAlign::Middle : VerticalAlign::Bottom;
    return s;
}

void Text::relayout(float pixelScale) {
    const Vec2 size = rect().size();
    if (!dirty_ && size.x == laidWidth_ && size.y == laidHeight_ && pixelScale == laidScale_) return;
    UiSystem* ui = UiSystem::current();
    // dirty_ stays set on this path, so the next call with a UI present still lays the text out.
    if (!ui) return;
    ui->text().layout(text_, style(), size.x, size.y, pixelScale, layout_);
    laidWidth_ = size.x;
    laidHeight_ = size.y;
    laidScale_ = pixelScale;
    dirty_ = false;
}

const TextLayout& Text::lines() {
    // Keeps the scale of the last layout, so a query between frames does not force a new layout;
    // the UI's scale serves until there has been one.
    if (UiSystem* ui = UiSystem::current()) relayout(laidScale_ > 0.f ? laidScale_ : ui->pixelScale());
    return layout_;
}

float Text::preferredWidth() {
    UiSystem* ui = UiSystem::current();
    if (!ui) return 0.f;
    const float scale = ui->pixelScale();
    if (prefWidth_ < 0.f || scale != prefScale_) {
        // Both preferred sizes share prefScale_. Storing a new scale for one must therefore drop
        // the other, or the other would pass as measured at that scale.
        if (scale != prefScale_) prefHeight_ = -1.f;
        prefScale_ = scale;
        prefWidth_ = ui->text().preferredWidth(text_, style(), scale);
    }
    return prefWidth_;
}

float Text::preferredHeight() {
    UiSystem* ui = UiSystem::current();
    if (!ui) return 0.f;
    const float scale = ui->pixelScale();
    // Only wrapped text depends on the box width; the constant 0 keeps unwrapped text from being
    // measured again on each resize.
    const float width = wrap_ ? rect().size().x : 0.f;
    if (prefHeight_ < 0.f || width != prefHeightAt_ || scale != prefScale_) {
        if (scale != prefScale_) prefWidth_ = -1.f;
        prefScale_ = scale;
        prefHeightAt_ = width;
        prefHeight_ = ui->text().preferredHeight(text_, style(), width, scale);
    }
    return prefHeight_;
}

void Text::layoutSizes(LayoutSizes& sizes) {
    sizes.minWidth = 0.f;
    sizes.minHeight = 0.f;
    sizes.preferredWidth = preferredWidth();
    sizes.preferredHeight = preferredHeight();
}

// Returns the lower left corner of the caret's line in local space, y up, and sets lineHeight even
// when there is no UI.
Vec2 Text::caretPosition(std::size_t offset, float& lineHeight) {
    const TextLayout& l = lines();
    const Rect r = rect().rect();
    UiSystem* ui = UiSystem::current();
    lineHeight = l.lineHeight > 0.f ? l.lineHeight : fontSize_ * 1.2f;
    if (!ui) return {r.x, r.yMax() - lineHeight};
    const TextStyle s = style();
    // The line holding the offset (the last one whose start is at or before it).
    const TextLine* line = nullptr;
    // Lines start in ascending order, so the last match wins. With lines at bytes 0-5 and 6-11,
    // offset 5 picks the first and offset 6 the second.
    for (const auto& ln : l.lines)
        if (static_cast<std::size_t>(ln.byteBegin) <= offset) line = &ln;
    if (!line) {
        float x = r.x;
        if (s.align == HorizontalAlign::Center) x = r.x + r.width * 0.5f;
        else if (s.align == HorizontalAlign::Right) x = r.xMax();
        float top = 0.f;
        if (s.verticalAlign == VerticalAlign::Middle) top = (r.height - lineHeight) * 0.5f;
        else if (s.verticalAlign == VerticalAlign::Bottom) top = r.height - lineHeight;
        return {x, r.yMax() - top - lineHeight};
    }
    // An offset in the spaces dropped at a wrap, or beyond the last kept line, is held at the
    // line's end.
    const std::size_t end = std::min<std::size_t>(offset, static_cast<std::size_t>(line->byteEnd));
    const float w = ui->text().lineWidth(
        std::string_view(text_).substr(static_cast<std::size_t>(line->byteBegin), end - line->byteBegin), s,
        laidScale_ > 0.f ? laidScale_ : ui->pixelScale());
    return {r.x + line->x + w, r.yMax() - line->y - lineHeight};
}

void Text::draw(DrawContext& ctx) {
    relayout(ctx.pixelScale);
    const Color c = drawColor(ctx);
    const Rect r = rect().rect();
    if (c.a > 0.f) {
        for (const TextLine& line : layout_.lines) {
            // Empty lines, and lines that failed to render, carry no run.
            if (!line.run) continue;
            Renderer::Texture* tex = ctx.renderer.textTexture(*line.run);
            if (!tex) continue;
            ctx.mesh.clear();
            // Lines are measured from the box's top-left; local space has y up.
            const float w = line.run->pixelWidth() / laidScale_;
            const float h = line.run->pixelHeight() / laidScale_;
            // With the box top at 100, line.y 20 and h 10, the quad spans y 70 to 80.
            ctx.mesh.quad(ctx.toPixels, Rect(r.x + line.x, r.yMax() - line.y - h, w, h), {}, c);
            ctx.mesh.draw(ctx.renderer, tex);
        }
    }
    if (showCaret_) {
        float lh = 0.f;
        const Vec2 p = caretPosition(caretOffset_, lh);
        ctx.mesh.clear();
        const Color cc{caretColor_.r, caretColor_.g, caretColor_.b, caretColor_.a * ctx.alpha};
        // The bar covers the middle 80% of the line and is 6% of the font size wide, at least 2:
        // size 20 gives 2, size 50 gives 3.
        ctx.mesh.quad(ctx.toPixels, Rect(p.x, p.y + lh * 0.1f, std::max(2.f, fontSize_ * 0.06f), lh * 0.8f), {}, cc);
        ctx.mesh.draw(ctx.renderer, nullptr);
    }
}

}  // namespace engine
