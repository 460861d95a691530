#pragma once

namespace engine {
class RectTransform;
class ScrollRect;
}  // namespace engine

namespace orvanel {

// Brings an item of a vertical scroll view's content into view. Each function returns the
// vertical normalised position it set, or 0 (changing nothing) when the content is not taller
// than its viewport.
class ScrollRectExtension {
public:
    static float ScrollToBeBottom(engine::ScrollRect& view, engine::RectTransform& item);
    static float ScrollToBeTop(engine::ScrollRect& view, engine::RectTransform& item);
    static float ScrollToCentering(engine::ScrollRect& view, engine::RectTransform& item);
    // align 0: the item's bottom at the viewport's bottom; 1: its top at the top; 0.5: centred.
    static float ScrollToCore(engine::ScrollRect& view, engine::RectTransform& item, float align);
    // The item's bottom edge in its parent's space: local position y plus its rectangle's y.
    static float GetPosY(const engine::RectTransform& rect);
};

}  // namespace orvanel
