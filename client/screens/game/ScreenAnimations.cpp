/*
 * Activates the node before its Animator is asked to play, so the state starts on a node already
 * shown.
 */
#include "client/screens/game/ScreenAnimations.h"

#include "engine/core/Animator.h"
#include "engine/core/Node.h"

namespace orvanel {

void playAnimation(engine::Node* node, std::string_view state) {
    if (!node) return;
    node->setActive(true);
    if (auto* a = node->getComponent<engine::Animator>()) a->play(state);
}

}  // namespace orvanel
