/*
 * Keeps the registry of scene factories and carries out the loads and unloads of the running App.
 * load and unload only push a SceneOp onto the Runtime's queue and hand back an AsyncOperation;
 * Runtime::applySceneOps later drains that queue and finishes each operation. A load goes through
 * loadNow, which has createScene clear the old scenes and add the new one, runs the factory on it
 * and then fires the loaded event. Factories and events are process-wide statics, while loaded
 * scenes, the active name and the queue belong to the current Runtime. The read-only queries
 * answer empty, null, zero or false without an App, but whatever goes through rt() aborts.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <map>

#include "engine/core/Layout.h"
#include "engine/core/Redraw.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {
// A static inside the function is built on first use, so registrations made during static
// initialisation find a constructed map. std::less<> lets find take a string_view without building
// a string.
std::map<std::string, SceneManager::Factory, std::less<>>& factories() {
    static std::map<std::string, SceneManager::Factory, std::less<>> map;
    return map;
}
Event<const std::string&, LoadMode>& loadedEvent() {
    static Event<const std::string&, LoadMode> e;
    return e;
}
Event<const std::string&>& unloadedEvent() {
    static Event<const std::string&> e;
    return e;
}
// For callers that cannot go on without an App: logs and aborts instead of returning null.
Runtime& rt() {
    Runtime* r = Runtime::current();
    if (!r) {
        Log::error("SceneManager used without a running App");
        std::abort();
    }
    return *r;
}
// Empties a scene but leaves the Scene object to the caller. The unloading flag is set before the
// event, so listeners already see isUnloading() while the nodes still exist. Top-level nodes go
// last to first, and the count is read again on each turn because destroying a node changes it.
void clearScene(Runtime& r, Scene& s) {
    r.markUnloading(s);
    unloadedEvent().invoke(s.name());
    Node& root = s.root();
    while (root.childCount() > 0) r.destroyNodeNow(root.child(root.childCount() - 1));
}
}  // namespace

void SceneManager::registerScene(std::string name, Factory factory) {
    factories()[std::move(name)] = std::move(factory);
}

void SceneManager::registerLayoutScene(std::string name, std::string layoutPath) {
    registerScene(std::move(name), [path = std::move(layoutPath)](Scene& s) {
        // The layout is built anew at each load of the scene. If the build gives null, the scene
        // simply stays without content.
        if (auto node = Layout::build(path)) s.addRoot(std::move(node));
    });
}

bool SceneManager::isRegistered(std::string_view name) { return factories().find(name) != factories().end(); }

// The name is checked at the time of the call, so a scene must be registered before it is
// requested. An unknown name returns an already failed operation before rt() is reached; a known
// one needs a running App.
std::shared_ptr<AsyncOperation> SceneManager::load(std::string_view name, LoadMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    if (!isRegistered(name)) {
        Log::error("SceneManager: no scene named \"{}\"", name);
        op->finish(false, "unknown scene");
        return op;
    }
    rt().sceneOps.push_back({true, std::string(name), mode, op});
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::unload(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    // Whether the scene is loaded is decided when the op is applied, so it may be queued right
    // after the load it undoes. The mode is only a filler here: applySceneOps ignores it for
    // unloads.
    rt().sceneOps.push_back({false, std::string(name), LoadMode::Single, op});
    return op;
}

std::string SceneManager::activeSceneName() {
    Runtime* r = Runtime::current();
    return r ? r->activeScene : std::string();
}

Scene* SceneManager::activeScene() { return findLoaded(activeSceneName()); }

bool SceneManager::setActiveScene(std::string_view name) {
    if (!findLoaded(name)) return false;
    rt().activeScene = std::string(name);
    return true;
}

Scene* SceneManager::findLoaded(std::string_view name) {
    Runtime* r = Runtime::current();
    if (!r || name.empty()) return nullptr;
    // Walks from the top, so of several scenes with one name the latest loaded wins. The
    // persistent scene is stored apart and is not found here.
    for (auto it = r->scenes.rbegin(); it != r->scenes.rend(); ++it)
        if ((*it)->name() == name) return it->get();
    return nullptr;
}

std::vector<Scene*> SceneManager::loadedScenes() {
    std::vector<Scene*> out;
    if (Runtime* r = Runtime::current())
        for (auto& s : r->scenes) out.push_back(s.get());
    return out;
}

std::size_t SceneManager::loadedSceneCount() {
    Runtime* r = Runtime::current();
    return r ? r->scenes.size() : 0;
}

Scene* SceneManager::loadedScene(std::size_t index) {
    Runtime* r = Runtime::current();
    return r && index < r->scenes.size() ? r->scenes[index].get() : nullptr;
}

Scene& SceneManager::persistentScene() { return *rt().persistent; }

bool SceneManager::hasPendingChanges() {
    Runtime* r = Runtime::current();
    return r && !r->sceneOps.empty();
}

Event<const std::string&, LoadMode>& SceneManager::sceneLoaded() { return loadedEvent(); }
Event<const std::string&>& SceneManager::sceneUnloaded() { return unloadedEvent(); }

// In Single mode the scenes are torn down from the top, each one leaving the list only after
// runDestroys has worked through the destroy queues, so its Scene object still exists meanwhile.
// An additive scene becomes active only when no scene was.
Scene& SceneManager::createScene(std::string name, LoadMode mode) {
    Runtime& r = rt();
    if (mode == LoadMode::Single) {
        while (!r.scenes.empty()) {
            clearScene(r, *r.scenes.back());
            r.runDestroys();
            r.scenes.pop_back();
        }
    }
    r.scenes.push_back(std::make_unique<Scene>(std::move(name)));
    Redraw::mark();  // drawn in order of loading
    Scene& s = *r.scenes.back();
    if (mode == LoadMode::Single || r.activeScene.empty()) r.activeScene = s.name();
    return s;
}

// Does not wait for the queue. The old scenes are replaced before the factory is looked up, and
// with an unknown name the caller still gets a scene, an empty one.
Scene& SceneManager::loadNow(std::string_view name, LoadMode mode) {
    Scene& s = createScene(std::string(name), mode);
    auto it = factories().find(name);
    if (it == factories().end()) {
        Log::error("SceneManager: no scene named \"{}\"", name);
    } else {
        // The copy keeps the callable alive even if the factory registers its own name again and
        // so replaces the map entry.
        auto factory = it->second;  // a factory may register scenes
        factory(s);
    }
    loadedEvent().invoke(s.name(), mode);
    return s;
}

void Runtime::applySceneOps() {
    if (sceneOps.empty()) return;
    std::vector<SceneOp> ops;
    // Swapping first means that ops queued by factories, events or node callbacks land in the
    // fresh queue and wait for the next call, and that this loop never walks a vector that is
    // growing.
    ops.swap(sceneOps);
    for (auto& op : ops) {
        if (op.load) {
            SceneManager::loadNow(op.name, op.mode);
            op.op->finish(true);
            continue;
        }
        auto it = std::find_if(scenes.rbegin(), scenes.rend(), [&](const auto& s) { return s->name() == op.name; });
        if (it == scenes.rend()) {
            Log::error("SceneManager: cannot unload \"{}\", it is not loaded", op.name);
            op.op->finish(false, "not loaded");
            continue;
        }
        Scene* s = it->get();
        clearScene(*this, *s);
        runDestroys();
        // Looks the scene up again by address, since callbacks run during the teardown may have
        // changed the vector and made the iterator stale.
        std::erase_if(scenes, [&](const auto& p) { return p.get() == s; });
        Redraw::mark();
        // The active name moves only if no other scene of that name is left. With A and B loaded
        // and B active, unloading B makes A active; with two scenes named A, unloading the upper
        // one keeps "A".
        if (activeScene == op.name && !SceneManager::findLoaded(op.name))
            activeScene = scenes.empty() ? std::string() : scenes.back()->name();
        op.op->finish(true);
    }
}

}  // namespace engine
