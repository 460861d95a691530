#pragma once

#include <string_view>

namespace engine {
class Scene;
}

namespace orvanel::EndgamePreview {

// The end screens drawn on their own (`quiz --render-layout scenes/EndgameSoloScene`) show a game
// that never happened: zeros. For an end screen or the details screen this adds a sample player
// and finished game around it and the screen itself, and returns true; anything else adds
// nothing and returns false. A variant after "?" picks the outcome: "?score=N" (a solo result,
// 0 to 10), "?won", "?lost", "?ended" or "?tie" (a duel).
bool show(std::string_view layoutPath, engine::Scene& scene, bool french);

}  // namespace orvanel::EndgamePreview
