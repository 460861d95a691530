/*
 * Keeps a pager's row of dots in line with its current page. collectPageDots() gathers the images
 * once the icons fit the pages, and markPageDot() then swaps sprites on just the two dots that
 * change, with the caller holding both the list and the marked index between calls.
 */
#include "client/ui/PageDots.h"

#include "engine/core/Node.h"
#include "engine/core/RectTransform.h"
#include "engine/platform/Log.h"
#include "engine/ui/render/Sprite.h"
#include "engine/ui/widgets/Image.h"

namespace orvanel {

bool collectPageDots(engine::Node* icons, int pages, const engine::SpriteRef& unselected,
                     const engine::SpriteRef& selected, std::vector<engine::Image*>& dots) {
    dots.clear();
    if (unselected.empty() || selected.empty() || !icons) return false;
    if (static_cast<int>(icons->childCount()) != pages) {
        engine::Log::warning("Different count of pages and selection icons - will not show page selection");
        return false;
    }
    for (std::size_t i = 0; i < icons->childCount(); ++i) {
        auto* image = icons->child(i).getComponent<engine::Image>();
        if (!image) engine::Log::warning("Page selection icon at position {} is missing Image component", i);
        // A null is pushed too, so that a dot's position stays equal to its page index; showDot()
        // skips it.
        dots.push_back(image);
    }
    return true;
}

namespace {
void showDot(engine::Image* dot, const engine::SpriteRef& sprite) {
    if (!dot) return;
    dot->setSprite(sprite);
    if (const auto& picture = dot->resolvedSprite()) dot->node().rect().setSize({picture->width(), picture->height()});
}
}  // namespace

// Going from page 0 to 2 of three touches dots 0 and 2 only. A `marked` outside the list, such as
// -1 before the first call, has no dot to reset.
void markPageDot(const std::vector<engine::Image*>& dots, int& marked, int index, const engine::SpriteRef& unselected,
                 const engine::SpriteRef& selected) {
    if (index == marked) return;
    const int n = static_cast<int>(dots.size());
    if (marked >= 0 && marked < n) showDot(dots[static_cast<std::size_t>(marked)], unselected);
    if (index >= 0 && index < n) showDot(dots[static_cast<std::size_t>(index)], selected);
    marked = index;
}

}  // namespace orvanel
