/*
 * Keeps the ownership tree of nodes and turns changes in it into component hooks. Structural
 * changes follow one path: the child list is edited, setLiveRecursive stamps scene and liveness on
 * the whole subtree, then refreshActivity recomputes activity from the top down and calls the
 * Runtime for components whose node changed state. That order matters, because activity is derived
 * from the live flag. Destruction has two stages: marking takes effect at once, and a queue in the
 * Runtime holds the node for later freeing. Runtime::current() may be null, so tree edits also
 * work without one, just without hooks.
 */
#include "engine/core/Node.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Redraw.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Log.h"

namespace engine {

Node::Node(std::string name) : name_(std::move(name)), rect_(*this) {}

// Also covers a node freed without destroy(), such as a detached tree whose owner drops it: the
// token is switched off here, so weak references held elsewhere see the node as gone.
Node::~Node() {
    if (lifetime_) lifetime_->alive = false;
    if (Runtime* rt = Runtime::current()) rt->forget(*this);
    // Components go before children so that a component's destructor still sees its subtree.
    components_.clear();
    children_.clear();
}

void Node::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Redraw::mark();  // layouts count the children active themselves, even under an inactive parent
    // A node without a parent is judged as if its parent were active, which leaves its own flag
    // and the live flag to decide. On a detached tree only the flag is stored, and hooks wait
    // until the tree goes live.
    refreshActivity(parent_ ? parent_->activeInHierarchy_ : true);
}

void Node::setAlpha(float a) {
    if (a == alpha_) return;
    alpha_ = a;
    Redraw::mark();
}

float Node::worldAlpha() const {
    float a = 1.f;
    for (const Node* n = this; n; n = n->parent_) a *= n->alpha_;
    return a;
}

int Node::siblingIndex() const {
    if (!parent_) return -1;
    const auto& v = parent_->children_;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == this) return static_cast<int>(i);
    return -1;
}

void Node::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& v = parent_->children_;
    const int from = siblingIndex();
    const int last = static_cast<int>(v.size()) - 1;
    const int to = std::clamp(index, 0, last);
    if (from < 0 || from == to) return;
    // The target is the final position, counted after removal. In A B C D, moving A to 2 leaves B
    // C D, and inserting at 2 gives B C A D. The parent stays the same, so no hooks run.
    auto owned = std::move(v[static_cast<std::size_t>(from)]);
    v.erase(v.begin() + from);
    v.insert(v.begin() + to, std::move(owned));
    RectTransform::invalidateAll();
}

void Node::setAsLastSibling() {
    if (parent_) setSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
}

Node& Node::createChild(std::string name, int index) {
    return addChild(std::make_unique<Node>(std::move(name)), index);
}

Node& Node::addChild(std::unique_ptr<Node> child, int index) {
    Node& c = *child;
    if (c.parent_) {
        Log::error("Node \"{}\": addChild of a node that already has a parent", name_);
        return c;  // the caller's unique_ptr was not ours; it still owns it
    }
    c.parent_ = this;
    // A negative index, or one at or past the end, appends.
    if (index < 0 || index >= static_cast<int>(children_.size())) children_.push_back(std::move(child));
    else children_.insert(children_.begin() + index, std::move(child));
    RectTransform::invalidateAll();
    // Marked before the activity pass, so a tree added under a dying parent is already destroyed
    // when refreshActivity reaches it.
    if (destroyPending_) c.markDestroyed();
    // Sets the flags across the whole subtree before the first hook runs, so a hook finds scene()
    // and isLive() correct on all nodes of the adopted tree.
    c.setLiveRecursive(scene_, live_);
    c.refreshActivity(activeInHierarchy_);
    return c;
}

bool Node::isChildOf(const Node& ancestor) const {
    for (const Node* n = parent_; n; n = n->parent_)
        if (n == &ancestor) return true;
    return false;
}

void Node::setParent(Node& newParent, bool keepWorldPosition) {
    // A cycle would make the subtree own itself and leave the upward parent walks without an end.
    if (&newParent == this || newParent.isChildOf(*this)) {
        Log::error("Node \"{}\": cannot move under itself or its own descendant", name_);
        return;
    }
    if (sceneNode_) return;
    // Must be read before the move, since the position depends on the old parent.
    const Vec2 world = rect_.worldPosition();
    std::unique_ptr<Node> owned;
    if (parent_) {
        auto& v = parent_->children_;
        auto it = std::find_if(v.begin(), v.end(), [&](const auto& p) { return p.get() == this; });
        // Ownership is taken out before the erase; otherwise erasing the slot would delete this
        // node.
        owned = std::move(*it);
        v.erase(it);
    } else {
        Log::error("Node \"{}\": setParent on a detached root; use addChild", name_);
        return;
    }
    parent_ = &newParent;
    newParent.children_.push_back(std::move(owned));
    RectTransform::invalidateAll();
    if (newParent.destroyPending_) markDestroyed();
    setLiveRecursive(newParent.scene_, newParent.live_);
    // Hooks depend on a change of activity, so a move between two active parents runs none, even
    // across scenes.
    refreshActivity(newParent.activeInHierarchy_);
    if (keepWorldPosition) {
        // Only the pivot's position is kept. Rotation and scale are not compensated, so the node
        // can still look different under a parent with another rotation or scale.
        const Vec2 local = newParent.rect().worldToLocal(world);
        rect_.setLocalPosition(local);
    }
}

std::unique_ptr<Node> Node::detach() {
    if (!parent_ || sceneNode_) return nullptr;
    // Hooks first, while the node is still in place.
    setLiveRecursive(nullptr, false);
    // The live flags are already cleared, so the whole subtree turns inactive. During these hooks
    // parent() still works but scene() is null.
    refreshActivity(false);
    auto& v = parent_->children_;
    // Searched only after the hooks, because a hook may change the sibling list and invalidate an
    // earlier iterator.
    auto it = std::find_if(v.begin(), v.end(), [&](const auto& p) { return p.get() == this; });
    std::unique_ptr<Node> owned = std::move(*it);
    v.erase(it);
    parent_ = nullptr;
    RectTransform::invalidateAll();
    return owned;
}

Node* Node::findChild(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

// Walks one segment at a time and skips empty ones, so "/A//B" finds the same node as "A/B". A
// missing segment ends the walk with nullptr.
Node* Node::find(std::string_view path) const {
    const Node* n = this;
    while (!path.empty() && n) {
        const auto slash = path.find('/');
        const std::string_view seg = path.substr(0, slash);
        if (!seg.empty()) n = n->findChild(seg);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Node*>(n);
}

Node* Node::findActiveDescendant(std::string_view name) const {
    for (const auto& c : children_) {
        // An inactive node cannot have active descendants, so its whole subtree is skipped. In a
        // detached tree nothing is active and the result is nullptr.
        if (!c->activeInHierarchy_) continue;
        if (c->name_ == name) return c.get();
        if (Node* f = c->findActiveDescendant(name)) return f;
    }
    return nullptr;
}

Node* Node::findDescendant(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c.get();
        if (Node* f = c->findDescendant(name)) return f;
    }
    return nullptr;
}

std::string Node::path() const {
    if (sceneNode_) return {};
    std::string p = name_;
    for (const Node* n = parent_; n && !n->sceneNode_; n = n->parent_) p = n->name_ + "/" + p;
    return p;
}

Component& Node::attachComponent(std::unique_ptr<Component> component, unsigned tickMask) {
    Component& c = *component;
    c.node_ = this;
    c.tickMask_ = tickMask;
    if (!c.typeInfo_) c.typeInfo_ = ComponentRegistry::find(std::type_index(typeid(c)));
    // Stored before the hooks run, so awake can already find the component through its node. The
    // reference survives growth of the vector, which moves only the owning pointers.
    components_.push_back(std::move(component));
    Redraw::mark();
    Runtime* rt = Runtime::current();
    // A component added to a dying node is marked destroyed at once and gets no awake or onEnable.
    if (destroyPending_) {
        if (rt) rt->markDestroyed(c);
        else c.destroyed_ = true;
    } else if (activeInHierarchy_ && rt) {
        rt->awaken(c);
        rt->enable(c);
    }
    return c;
}

void Node::destroy() {
    if (destroyPending_) return;
    if (sceneNode_) {
        Log::error("Scene \"{}\": a scene is unloaded through SceneManager, not destroyed", name_);
        return;
    }
    markDestroyed();
    // Only the top of the destroyed subtree is queued; descendants are freed with it. A detached
    // root is marked but not queued, since its owner frees it.
    if (Runtime* rt = Runtime::current(); rt && parent_) rt->destroyQueue.push_back(this);
}

std::weak_ptr<const Lifetime> Node::lifetime() const {
    if (!lifetime_) {
        lifetime_ = std::make_shared<Lifetime>();
        // A token first requested after destroy() starts out dead, so late callers are not misled.
        lifetime_->alive = !destroyPending_;
    }
    return lifetime_;
}

void Node::markDestroyed() {
    destroyPending_ = true;
    Redraw::mark();
    if (lifetime_) lifetime_->alive = false;
    Runtime* rt = Runtime::current();
    if (rt) rt->killTweensOn(*this);
    for (auto& c : components_) {
        if (c->destroyed_) continue;
        if (rt) rt->markDestroyed(*c);
        else c->destroyed_ = true;
    }
    // Children already pending are skipped, as their own subtrees were marked when they were.
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (!children_[i]->destroyPending_) children_[i]->markDestroyed();
}

void Node::dontDestroyOnLoad() {
    Runtime* rt = Runtime::current();
    if (!rt || !live_ || sceneNode_) {
        Log::warning("Node \"{}\": dontDestroyOnLoad needs a node in a loaded scene", name_);
        return;
    }
    Node* top = this;
    while (top->parent_ && !top->parent_->sceneNode_) top = top->parent_;
    Scene& keep = SceneManager::persistentScene();
    // Without this return, setParent would move the node to the end of the persistent scene's
    // children.
    if (top->scene_ == &keep) return;
    top->setParent(keep.root());
}

// Sets flags only and runs no hooks; callers follow it with refreshActivity.
void Node::setLiveRecursive(Scene* scene, bool live) {
    scene_ = scene;
    live_ = live;
    for (auto& c : children_) c->setLiveRecursive(scene, live);
}

void Node::refreshActivity(bool parentActive) {
    const bool now = live_ && activeSelf_ && parentActive;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        Redraw::mark();
        if (Runtime* rt = Runtime::current()) {
            // Index loops: hooks may add components or children.
            for (std::size_t i = 0; i < components_.size(); ++i) {
                Component& c = *components_[i];
                // Reads the member rather than the local value, because a hook may call setActive
                // on this node. If the first component's hook deactivates it, the remaining
                // components take the disable branch.
                if (activeInHierarchy_) {
                    rt->awaken(c);
                    rt->enable(c);
                } else {
                    rt->disable(c);
                    rt->stopAll(c);
                }
            }
        }
    }
    // Runs even when this node's state did not change, and after its own components, which gives
    // the pre-order hook sequence.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActivity(activeInHierarchy_);
}

}  // namespace engine
