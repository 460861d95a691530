#pragma once

#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/core/Node.h"
#include "engine/core/Routine.h"

namespace engine {

class App;
struct ComponentTypeInfo;
namespace detail {
struct RoutineTask;
}

// Base of every behaviour attached to a Node. Hooks, in the order they can run:
//   awake()            once, when the node is first active in hierarchy (after layout fields
//                      are bound, for components created from a layout)
//   onEnable()         each time the component becomes enabled and its node active
//   start()            once, before the first update (at the start of the next frame's update)
//   fixedUpdate(dt)    at the fixed rate (dt = Time::fixedDeltaTime())
//   update(dt)         each frame (dt = Time::deltaTime(), scaled)
//   lateUpdate(dt)     each frame after routines
//   onDisable()        when it stops being enabled-and-active (and before onDestroy)
//   onDestroy()        once, at the end of the frame of destroy() (only if awake ran)
//   onApplicationPause(bool), onApplicationFocus(bool), onApplicationQuit()  broadcast to every
//                      component that is awake
// Overrides of update / fixedUpdate / lateUpdate cost a slot in a per-frame list; components
// that do not override them cost nothing per frame.
class Component {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node& node() const { return *node_; }
    RectTransform& rect() const { return node_->rect(); }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, its node active in hierarchy, and not destroyed.
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyed_; }
    bool isAwake() const { return awoken_; }
    bool hasStarted() const { return started_; }

    // The registered type name ("Image", "LoadPopup"), or "" for unregistered classes.
    std::string_view typeName() const;
    const ComponentTypeInfo* typeInfo() const { return typeInfo_; }

    // Deferred removal of this component alone (onDisable/onDestroy at the end of the frame).
    void destroy();

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update(float /*dt*/) {}
    virtual void fixedUpdate(float /*dt*/) {}
    virtual void lateUpdate(float /*dt*/) {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onApplicationFocus(bool /*focused*/) {}
    virtual void onApplicationQuit() {}

    // --- routines ---
    // Starts a routine owned by this component: it runs at once up to its first wait, then
    // resumes from the frame loop. It is destroyed without resuming when this component is
    // destroyed or its node deactivated, or by stopRoutine/stopAllRoutines. Refused (logged,
    // invalid handle) when the node is not active in hierarchy or the component is destroyed.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();
    std::size_t runningRoutines() const;

    // --- guarded callbacks ---
    // Wraps f so that calling the result does nothing once `owner` is destroyed. Use it for any
    // callback handed to something that outlives the component (services, requests):
    //     PlayerManager::Instance->Refresh(guarded(this, [this](const Player* p) { ... }));
    // The result returns void and accepts the arguments f accepts.
    template <typename F>
    static auto guarded(const Component* owner, F&& f) {
        return [token = owner->lifetime(), fn = std::forward<F>(f)](auto&&... args) mutable -> void {
            if (auto t = token.lock(); t && t->alive) fn(std::forward<decltype(args)>(args)...);
        };
    }
    std::weak_ptr<const Lifetime> lifetime() const { return lifetime_; }

    // Shorthands for the node's lookups.
    template <typename T>
    T* getComponent() const {
        return node_->getComponent<T>();
    }
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const {
        return node_->getComponentInChildren<T>(includeInactive);
    }
    template <typename T>
    T* getComponentInParent() const {
        return node_->getComponentInParent<T>();
    }

private:
    friend class Node;
    friend struct Runtime;
    friend class ComponentRegistry;

    Node* node_ = nullptr;
    const ComponentTypeInfo* typeInfo_ = nullptr;
    std::shared_ptr<Lifetime> lifetime_;
    std::vector<detail::RoutineTask*> routines_;
    unsigned tickMask_ = 0;
    // Slots in the per-frame lists (-1 when not listed).
    int updateSlot_ = -1, fixedSlot_ = -1, lateSlot_ = -1;
    bool enabled_ = true;
    bool awoken_ = false;
    bool onEnabledCalled_ = false;  // between onEnable and onDisable
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    bool destroyHooked_ = false;  // onDestroy ran
};

// Free form of Component::guarded for code outside a component's members.
template <typename F>
auto guarded(const Component* owner, F&& f) {
    return Component::guarded(owner, std::forward<F>(f));
}

}  // namespace engine
