#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Event.h"
#include "engine/core/Scene.h"

namespace engine {

class Scene;
class Node;

enum class LoadMode {
    Single,    // replaces every loaded scene (the persistent scene stays)
    Additive,  // added on top of the loaded ones
};

// Screens by name. Loads and unloads are queued and applied between frames (at the end of the
// current frame, or at the start of the next when called between frames), so a screen or one of
// its routines can replace itself safely. All functions act on the current App.
class SceneManager {
public:
    // Builds the scene's content; typically scene.addRoot(Layout::instantiate(path)).
    using Factory = std::function<void(Scene&)>;

    // Registrations are process-wide (not per App); re-registering a name replaces it.
    static void registerScene(std::string name, Factory factory);
    // A scene whose single top-level node is the layout at `layoutPath` (a resource path).
    static void registerLayoutScene(std::string name, std::string layoutPath);
    static bool isRegistered(std::string_view name);

    // Queues a load. An unknown name fails the operation (logged) and changes nothing.
    static std::shared_ptr<AsyncOperation> load(std::string_view name, LoadMode mode = LoadMode::Single);
    // Queues the unload of the topmost loaded scene of that name (fails if none is loaded).
    static std::shared_ptr<AsyncOperation> unload(std::string_view name);

    // The scene made active by the last single load (or by setActiveScene); "" when none.
    static std::string activeSceneName();
    static Scene* activeScene();
    static bool setActiveScene(std::string_view name);
    static Scene* findLoaded(std::string_view name);
    static bool isLoaded(std::string_view name) { return findLoaded(name) != nullptr; }
    // Loaded scenes bottom to top (draw order); the persistent scene is not among them.
    static std::vector<Scene*> loadedScenes();
    // The same without a copy, for per-frame walks (index 0 is the bottom scene).
    static std::size_t loadedSceneCount();
    static Scene* loadedScene(std::size_t index);
    // Holds the long-lived nodes (Node::dontDestroyOnLoad). Drawn and searched above the others.
    static Scene& persistentScene();
    // Pending loads or unloads.
    static bool hasPendingChanges();

    // Fired after a scene has been built (its nodes awake and enabled): (name, mode).
    static Event<const std::string&, LoadMode>& sceneLoaded();
    // Fired before an unloaded scene's nodes are destroyed.
    static Event<const std::string&>& sceneUnloaded();

    // Builds a scene now, outside the queue (tests and the app's first screen).
    static Scene& loadNow(std::string_view name, LoadMode mode = LoadMode::Single);
    // Creates an empty scene now (tests: a screen made by code).
    static Scene& createScene(std::string name, LoadMode mode = LoadMode::Single);
};

}  // namespace engine
