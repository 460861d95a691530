#pragma once

#include <memory>
#include <string>

#include "engine/core/Node.h"

namespace engine {

// A loaded screen: a name and a scene node that spans the canvas. Top-level nodes are the scene
// node's children (a scene factory adds them with addRoot / createRoot). Scenes are made and
// owned by SceneManager; the persistent scene ("DontDestroyOnLoad") holds what no load replaces.
class Scene {
public:
    explicit Scene(std::string name, bool persistent = false);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    bool isPersistent() const { return persistent_; }

    // The scene's own node (not a top-level node; its parent is nullptr and it is never destroyed
    // by user code).
    Node& root() { return *root_; }
    const Node& root() const { return *root_; }

    Node& createRoot(std::string name) { return root_->createChild(std::move(name)); }
    Node& addRoot(std::unique_ptr<Node> node) { return root_->addChild(std::move(node)); }
    std::size_t rootCount() const { return root_->childCount(); }
    Node& topLevel(std::size_t i) const { return root_->child(i); }

    bool isUnloading() const { return unloading_; }

private:
    friend class SceneManager;
    friend struct Runtime;
    std::string name_;
    std::unique_ptr<Node> root_;
    bool persistent_ = false;
    bool unloading_ = false;
};

}  // namespace engine
