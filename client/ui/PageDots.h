#pragma once

#include <vector>

#include "engine/core/SpriteRef.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

namespace orvanel {

// The row of dots under a pager, one icon per page: the current page's dot shows the selected
// sprite, the others the unselected one.

// Fills `dots` with the Image of each child of `icons` (none for a child without one, with a
// warning) and returns true when the dots can show: both sprites set and one icon per page (a
// different count is logged). Otherwise `dots` is left empty and it returns false.
bool collectPageDots(engine::Node* icons, int pages, const engine::SpriteRef& unselected,
                     const engine::SpriteRef& selected, std::vector<engine::Image*>& dots);

// Gives the dot of page `index` the selected sprite and the one of page `marked` (the page marked
// before) the unselected one, sized to their pictures; `marked` becomes `index`. Marking the
// marked page again does nothing; a page without a dot shows none.
void markPageDot(const std::vector<engine::Image*>& dots, int& marked, int index, const engine::SpriteRef& unselected,
                 const engine::SpriteRef& selected);

}  // namespace orvanel
