#pragma once

#include <string_view>

namespace engine {
class Node;
}

namespace orvanel {

// Shows `node` and plays the state `state` of its Animator. The duel result keeps its effects
// hidden until the outcome picks them; the solo screens' ripples are shown from the start, so
// showing them changes nothing. No node: nothing; no Animator: the node is only shown.
void playAnimation(engine::Node* node, std::string_view state);

}  // namespace orvanel
