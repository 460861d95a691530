/*
 * Gives the scene a root node of the scene's own name, stretched with no size offset, then marks
 * it live and refreshes activity.
 */
#include "engine/core/Scene.h"

namespace engine {

Scene::Scene(std::string name, bool persistent) : name_(std::move(name)), persistent_(persistent) {
    root_ = std::make_unique<Node>(name_);
    Node& r = *root_;
    r.sceneNode_ = true;
    r.rect().applyAnchorPreset("stretch");
    r.rect().setSizeDelta({0, 0});
    r.setLiveRecursive(this, true);
    r.refreshActivity(true);
}

Scene::~Scene() = default;

}  // namespace engine
