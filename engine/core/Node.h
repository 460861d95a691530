#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/core/RectTransform.h"

namespace engine {

class Component;
class Scene;

// An object of the scene tree: a name, an active flag, a rect transform, ordered children and
// components. A node is owned by its parent (or by its Scene for the scene's own root node);
// a detached tree is held in a std::unique_ptr<Node> until it is added somewhere.
//
// Lifecycle: components receive their hooks only while the node is "live", that is attached
// (directly or through ancestors) to a loaded Scene. Attaching a detached tree to a live node
// runs awake/onEnable for its components, in tree order (pre-order, components in order).
//
// Destroying is deferred: destroy() marks the node; its components stop receiving update,
// start and routine resumes at once, guarded callbacks are dropped at once, but the node stays
// in the tree (counted, found) until the end of the frame, when onDisable/onDestroy run and it
// is freed.
class Node {
public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // --- activity ---
    bool activeSelf() const { return activeSelf_; }
    // Active itself, all ancestors active, and live (attached to a loaded scene).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs onEnable / onDisable on the components whose activity changes (pre-order).
    // Deactivating a node stops the routines of the components under it.
    void setActive(bool active);

    // Opacity multiplier of this node and its subtree (1 by default). Animation clips and alpha
    // groups write it; drawing multiplies worldAlpha() into every colour.
    float alpha() const { return alpha_; }
    void setAlpha(float a);
    float worldAlpha() const;

    // --- tree ---
    Node* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    Node& child(std::size_t index) const { return *children_[index]; }
    // Position among the parent's children (0 = drawn first); -1 without parent.
    int siblingIndex() const;
    void setSiblingIndex(int index);  // clamped
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();

    // Creates an empty child (anchors centre, size 100 x 100) at the end, or at `index`.
    Node& createChild(std::string name, int index = -1);
    // Adopts a detached tree; index -1 appends. Returns the adopted node.
    Node& addChild(std::unique_ptr<Node> child, int index = -1);
    // Moves this node under `newParent` (at the end). With keepWorldPosition the pivot keeps its
    // canvas position (anchoredPosition is adjusted). Moving into or out of the live tree runs the
    // matching hooks. Moving a node under its own descendant is refused (logged).
    void setParent(Node& newParent, bool keepWorldPosition = false);
    // Takes this node out of its parent; the caller owns it. Components get onDisable if they
    // were enabled. Not allowed on a scene root (returns nullptr).
    std::unique_ptr<Node> detach();
    bool isChildOf(const Node& ancestor) const;  // strict descendant

    // Direct child by name (first match, destroyed-this-frame children included).
    Node* findChild(std::string_view name) const;
    // Relative path "A/B/C" through direct children; "" is this node.
    Node* find(std::string_view path) const;
    // First descendant (pre-order, not this node) with that name that is active in hierarchy.
    Node* findActiveDescendant(std::string_view name) const;
    // First descendant (pre-order, not this node) with that name, active or not.
    Node* findDescendant(std::string_view name) const;
    // "Root/Child/Node" from the top-level node down (the scene node excluded).
    std::string path() const;

    template <typename F>
    void forEachChild(F&& f) const {
        for (const auto& c : children_) f(*c);
    }
    // Pre-order over this node and every descendant.
    template <typename F>
    void forEachInTree(F&& f) {
        f(*this);
        for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->forEachInTree(f);
    }

    // --- placement ---
    RectTransform& rect() { return rect_; }
    const RectTransform& rect() const { return rect_; }

    // --- components ---
    // Creates T (constructor arguments forwarded) and attaches it; its awake/onEnable run now if
    // the node is active in hierarchy, else when it first becomes so.
    template <typename T, typename... A>
    T& addComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *owned;
        attachComponent(std::move(owned), tickMaskOf<T>());
        return ref;
    }
    // Attaches a component made elsewhere (the registry); tickMask says which of update,
    // fixedUpdate, lateUpdate it overrides (ComponentRegistry computes it).
    Component& attachComponent(std::unique_ptr<Component> component, unsigned tickMask);

    // First component that is a T (dynamic type), or nullptr. Components marked destroyed are
    // still returned until the end of the frame.
    template <typename T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This node first, then descendants pre-order; inactive ones only when asked.
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy_ || !live_)
            if (auto* t = getComponent<T>()) return t;
        for (const auto& c : children_)
            if (includeInactive || c->activeSelf_)
                if (auto* t = c->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    // This node first, then ancestors.
    template <typename T>
    T* getComponentInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (auto* t = n->getComponent<T>()) return t;
        return nullptr;
    }
    std::size_t componentCount() const { return components_.size(); }
    Component& component(std::size_t index) const { return *components_[index]; }

    // --- lifetime ---
    // Deferred destruction of this node and its subtree (see the class comment). Idempotent.
    void destroy();
    // True once destroy() was called on this node or an ancestor.
    bool isDestroyed() const { return destroyPending_; }
    // Moves this node's top-level ancestor into the persistent scene, which no load replaces.
    void dontDestroyOnLoad();

    // A token that stays alive until destroy() is called on this node (or an ancestor) or the
    // node is freed: hold a weak reference to a node you do not own (animation targets, drags).
    std::weak_ptr<const Lifetime> lifetime() const;

    // The scene this node is in (nullptr when detached).
    Scene* scene() const { return scene_; }
    bool isLive() const { return live_; }
    // True for a Scene's own root node (it spans the canvas; its children are the top-level nodes).
    bool isSceneNode() const { return sceneNode_; }

    // Bit flags for tickMask.
    static constexpr unsigned TickUpdate = 1, TickFixedUpdate = 2, TickLateUpdate = 4;
    template <typename T>
    static constexpr unsigned tickMaskOf();

private:
    friend class Scene;
    friend class Component;
    friend struct Runtime;

    void setLiveRecursive(Scene* scene, bool live);
    void refreshActivity(bool parentActive);
    void markDestroyed();

    std::string name_;
    Node* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    RectTransform rect_;
    float alpha_ = 1.f;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool live_ = false;
    bool destroyPending_ = false;
    bool sceneNode_ = false;
    mutable std::shared_ptr<Lifetime> lifetime_;  // made on first request
};

// Which per-frame hooks T overrides, found at compile time so that components without an
// update never enter the per-frame lists. A hook declared private counts as overridden.
template <typename T>
constexpr unsigned Node::tickMaskOf() {
    unsigned m = 0;
    if constexpr (requires { &T::update; }) {
        if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)(float)>) m |= TickUpdate;
    } else {
        m |= TickUpdate;
    }
    if constexpr (requires { &T::fixedUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)(float)>) m |= TickFixedUpdate;
    } else {
        m |= TickFixedUpdate;
    }
    if constexpr (requires { &T::lateUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)(float)>) m |= TickLateUpdate;
    } else {
        m |= TickLateUpdate;
    }
    return m;
}

}  // namespace engine
