#pragma once

namespace orvanel {

// Where a new duel was started from; passed to GameManager::StartMultiPlayerGame and used only to
// choose the analytics event.
struct GameType {
    static constexpr const char* FRIENDS = "friends";
    static constexpr const char* PROFIL = "profil";
    static constexpr const char* ENDGAME = "endgame";
    static constexpr const char* RANDOM = "random";
};

}  // namespace orvanel
