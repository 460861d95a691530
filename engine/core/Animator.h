#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"

namespace engine {

class Node;

// Plays named animation clips (states) on its node. Layout fields:
//   "clips": ["anim/Ripple1", ...]   clip resources; the state name is the clip's "name"
//   "states": { "Close": { ...clip... } }   inline clips keyed by state name
//   "playOnEnable": "Ripple1"        a state started each time the component is enabled
//   "unscaled": true                  advance on unscaled time
// Registered as "Animator".
class Animator : public Component {
public:
    bool hasState(std::string_view name) const;
    // Starts the state from its beginning; false (logged) for an unknown state.
    bool play(std::string_view name);
    void stop();
    bool isPlaying() const { return current_ >= 0; }
    // The state playing or that played last ("" if none).
    const std::string& currentState() const { return currentName_; }
    // Seconds into the state playing.
    float stateTime() const { return time_; }
    // Fired with the state name when a non-looping state reaches its end.
    Event<const std::string&> finished;

    void addState(std::string name, std::shared_ptr<const AnimationClip> clip);
    std::vector<std::string> stateNames() const;

    bool unscaled = false;
    std::string playOnEnable;

    static void declare(Fields<Animator>& f);
    void onEnable() override;
    void update(float dt) override;

private:
    struct State {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;
    };
    struct Bound {
        Node* node;
        std::weak_ptr<const Lifetime> alive;  // a target may be destroyed while the clip plays
        const AnimationClip::Track* track;
    };
    void apply(float t);

    std::vector<State> states_;
    int current_ = -1;  // index into states_
    std::string currentName_;
    std::vector<Bound> bound_;
    float time_ = 0.f;
};

}  // namespace engine
