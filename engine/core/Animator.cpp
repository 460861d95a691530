/*
 * Plays one named clip at a time on a node and its descendants. play() resolves the clip's track
 * paths to nodes once, update() advances the time, and apply() samples each track and writes the
 * result to its node. A clip that doesn't loop ends on its last pose and then fires `finished`.
 * The layout fields at the end fill the state list from clip resources or inline JSON.
 */
#include "engine/core/Animator.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"

namespace engine {

bool Animator::hasState(std::string_view name) const {
    for (const State& s : states_)
        if (s.name == name) return true;
    return false;
}

void Animator::addState(std::string name, std::shared_ptr<const AnimationClip> clip) {
    // A null clip is refused here, so play() and update() can use a state's clip without testing
    // it.
    if (!clip) return;
    for (State& s : states_)
        if (s.name == name) {
            s.clip = std::move(clip);
            return;
        }
    states_.push_back({std::move(name), std::move(clip)});
}

std::vector<std::string> Animator::stateNames() const {
    std::vector<std::string> out;
    for (const State& s : states_) out.push_back(s.name);
    return out;
}

bool Animator::play(std::string_view name) {
    int index = -1;
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) index = static_cast<int>(i);
    // An unknown name leaves the state that is already playing untouched.
    if (index < 0) {
        Log::error("Animator on \"{}\": no state \"{}\"", node().path(), name);
        return false;
    }
    current_ = index;
    currentName_ = states_[static_cast<std::size_t>(index)].name;
    time_ = 0.f;
    // Targets are looked up once per play, never per frame.
    bound_.clear();
    for (const AnimationClip::Track& t : states_[static_cast<std::size_t>(index)].clip->tracks) {
        Node* target = t.path.empty() ? &node() : node().find(t.path);
        if (!target) {
            Log::warning("Animator on \"{}\": state \"{}\" animates missing \"{}\"", node().path(), currentName_,
                         t.path);
            // Only this track is dropped; the rest of the clip still plays.
            continue;
        }
        bound_.push_back({target, target->lifetime(), &t});
    }
    // The first pose is written at once instead of at the next update(), so the node doesn't show
    // its old pose in between.
    apply(0.f);
    return true;
}

// The nodes keep the pose they have, `finished` isn't fired, and currentState() still gives the
// last name.
void Animator::stop() {
    current_ = -1;
    bound_.clear();
}

void Animator::apply(float t) {
    for (const Bound& b : bound_) {
        const auto alive = b.alive.lock();
        // The token can still exist with its flag already false, when the node is marked destroyed
        // but not yet freed, so both are tested.
        if (!alive || !alive->alive) continue;
        const Vec2 v = b.track->sample(t);
        switch (b.track->property) {
            case AnimationClip::Property::Position: b.node->rect().setAnchoredPosition(v); break;
            case AnimationClip::Property::Scale: b.node->rect().setLocalScale(v); break;
            case AnimationClip::Property::Alpha: b.node->setAlpha(v.x); break;
            case AnimationClip::Property::Rotation: b.node->rect().setRotationZ(v.x); break;
        }
    }
}

void Animator::onEnable() {
    if (!playOnEnable.empty()) play(playOnEnable);
}

void Animator::update(float dt) {
    if (current_ < 0) return;
    const State& s = states_[static_cast<std::size_t>(current_)];
    time_ += unscaled ? Time::unscaledDeltaTime() : dt;
    const float d = s.clip->duration();
    if (s.clip->loop) {
        // The overshoot carries into the next round: at 0.53 s in a 0.5 s clip, time becomes 0.03.
        // A length of 0 is left out because fmod by zero gives NaN.
        if (d > 0.f) time_ = std::fmod(time_, d);
        apply(time_);
        return;
    }
    if (time_ < d) {
        apply(time_);
        return;
    }
    // Sampled at the exact end, since a frame seldom lands on it.
    apply(d);
    current_ = -1;
    bound_.clear();
    // The state is cleared before the event so that a listener may call play(). The name is copied
    // because that call would overwrite currentName_ while listeners still hold a reference to it.
    const std::string name = currentName_;
    finished.invoke(name);
}

void Animator::declare(Fields<Animator>& f) {
    f.custom("clips", [](Animator& a, const FieldValue& v, FieldContext& ctx) {
        if (!v.isArray()) return ctx.typeError("a list of animation clip paths", v);
        bool ok = true;
        for (std::size_t i = 0; i < v.size(); ++i) {
            const FieldValue e = v.at(i);
            if (!e.isString()) {
                ok = ctx.typeError("an animation clip path", e);
                // The loop goes on after a bad entry, so each one gets its own error and the good
                // clips are still added.
                continue;
            }
            const std::string path = e.asString();
            if (!ctx.checkResource(path, ResourceKind::Animation)) {
                ok = false;
                continue;
            }
            auto clip = AnimationClip::load(path);
            if (!clip) {
                ctx.error("animation clip \"" + path + "\" is not valid");
                ok = false;
                continue;
            }
            std::string name = clip->name;
            // A clip without a name takes the last part of its path: "anim/Ripple1" becomes
            // "Ripple1".
            if (name.empty()) name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
            a.addState(std::move(name), clip);
        }
        return ok;
    });
    f.custom("states", [](Animator& a, const FieldValue& v, FieldContext& ctx) {
        if (!v.isObject()) return ctx.typeError("an object of state name to clip", v);
        bool ok = true;
        for (const std::string& key : v.keys()) {
            std::vector<std::string> errors;
            // Problems are collected in a list rather than logged, so they reach the layout's own
            // error report. The object key names the state, whatever "name" the clip has.
            auto clip = AnimationClip::parse(v.get(key).toJson(), "state \"" + key + "\"", &errors);
            for (const auto& e : errors) ctx.error(e);
            if (!clip) {
                ok = false;
                continue;
            }
            a.addState(key, clip);
        }
        return ok;
    });
    f.value("playOnEnable", &Animator::playOnEnable);
    f.value("unscaled", &Animator::unscaled);
}

}  // namespace engine
