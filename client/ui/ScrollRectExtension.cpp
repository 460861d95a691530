/*
 * Works out how far a vertical scroll view must move to place one item at the bottom, top or
 * centre of its viewport. The named scrolls differ only in the alignment passed to ScrollToCore.
 */
#include "client/ui/ScrollRectExtension.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/widgets/ScrollRect.h"

namespace orvanel {

float ScrollRectExtension::ScrollToBeBottom(engine::ScrollRect& view, engine::RectTransform& item) {
    return ScrollToCore(view, item, 0.f);
}

float ScrollRectExtension::ScrollToBeTop(engine::ScrollRect& view, engine::RectTransform& item) {
    return ScrollToCore(view, item, 1.f);
}

float ScrollRectExtension::ScrollToCentering(engine::ScrollRect& view, engine::RectTransform& item) {
    return ScrollToCore(view, item, 0.5f);
}

float ScrollRectExtension::ScrollToCore(engine::ScrollRect& view, engine::RectTransform& item, float align) {
    if (!view.content) return 0.f;
    const float C = view.content->rect().size().y;
    const engine::Node& viewport = view.viewport ? *view.viewport : view.node();
    const float V = viewport.rect().size().y;
    // Equal heights leave nothing to scroll (and would divide by zero).
    if (C <= V) return 0.f;
    const float P = GetPosY(item);
    const float H = item.size().y;
    // C + P is the item's bottom measured up from the content's bottom, which holds for an item
    // directly under a content with its pivot at the top. With C 1000, V 400, P -500, H 100 and
    // align 1 this gives 200 / 600, about 0.33.
    const float pos = std::clamp((C + P + H * align - V * align) / (C - V), 0.f, 1.f);
    view.setVerticalNormalizedPosition(pos);
    return pos;
}

float ScrollRectExtension::GetPosY(const engine::RectTransform& rect) { return rect.localPosition().y + rect.rect().y; }

}  // namespace orvanel
