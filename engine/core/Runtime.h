#pragma once

// Internal to engine_core: the state of the running App shared by the core's .cpp files.
// Other libraries use App, Node, Component and friends, never this header.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Easing.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace engine {

namespace detail {
struct RoutineTask {
    std::uint64_t id = 0;
    Component* owner = nullptr;
    Routine::Handle root{};
    Routine::Handle leaf{};
    WaitKind kind = WaitKind::None;
    std::uint64_t resumeFrame = 0;
    double until = 0.0;
    std::function<bool()>* predicate = nullptr;
    std::shared_ptr<WebRequest> request;
    std::shared_ptr<AsyncOperation> operation;
    bool running = false;
    bool done = false;
    bool failed = false;
    bool cancelled = false;
    bool dead = false;  // frames destroyed; the slot is freed at the next compaction
};
}  // namespace detail

enum class FramePhase {
    Idle,
    Begin,
    Input,
    Tasks,
    Start,
    Fixed,
    Update,
    Routines,
    Late,
    Layout,
    Render,
    EndOfFrame,
    Destroy
};

struct TweenData {
    enum class Kind { MoveLocalX, MoveLocalY, MoveLocal, MoveAnchored, Scale, Rotate, Alpha, Value };
    std::uint64_t id = 0;  // 0: free slot
    Kind kind = Kind::Value;
    Node* target = nullptr;
    Vec2 from, to;
    float duration = 0.f;
    float delay = 0.f;
    float elapsed = 0.f;  // time since the delay ended
    float delayLeft = 0.f;
    Ease ease = Ease::Linear;
    int pingPong = 0;      // 0: none; < 0: forever; else cycles
    int repeat = 0;        // < 0: forever
    int legs = 0;          // legs done (ping-pong) or repeats done
    bool started = false;  // from captured
    bool unscaled = false;
    bool killed = false;
    bool fresh = false;  // made during the tween pass: first advanced next frame
    std::function<void(float)> onStep;
    std::function<void()> onComplete;
};

struct Runtime {
    explicit Runtime(App& a, AppConfig c);

    App& app;
    AppConfig config;
    std::shared_ptr<Clock> clock;
    SimulatedClock* simulated = nullptr;
    CanvasScaler canvas;

    double startTime = 0.0;
    double lastNow = 0.0;
    double fixedAccumulator = 0.0;
    bool inFrame = false;
    FramePhase phase = FramePhase::Idle;
    bool quit = false;
    int exitCode = 0;

    std::vector<InputEvent> queuedEvents;
    std::vector<InputEvent> frameEvents;

    struct StageEntry {
        int id;
        FrameStage stage;
        std::string name;
        App::StageFn fn;
    };
    std::vector<StageEntry> stages;
    int nextStageId = 1;

    // Per-frame lists of components overriding update / fixedUpdate / lateUpdate.
    std::vector<Component*> updateList, fixedList, lateList;
    int iteratingLists = 0;
    bool listsHaveHoles = false;
    std::vector<Component*> startQueue;
    std::vector<Component*> starting;

    std::vector<Node*> destroyQueue;
    std::vector<Node*> destroying;
    std::vector<Component*> componentDestroyQueue;
    std::vector<Component*> destroyingComponents;

    std::vector<std::unique_ptr<detail::RoutineTask>> tasks;
    std::uint64_t nextRoutineId = 1;
    int iteratingTasks = 0;
    bool tasksHaveDead = false;

    std::vector<std::unique_ptr<Scene>> scenes;
    std::unique_ptr<Scene> persistent;
    std::string activeScene;
    struct SceneOp {
        bool load = true;
        std::string name;
        LoadMode mode = LoadMode::Single;
        std::shared_ptr<AsyncOperation> op;
    };
    std::vector<SceneOp> sceneOps;

    std::deque<TweenData> tweens;  // stable addresses: callbacks may add tweens
    std::vector<std::size_t> freeTweens;
    std::uint64_t nextTweenId = 1;
    int liveTweens = 0;
    bool inTweenPass = false;

    // Work to run in the tasks phase of the next frame (async resource completions).
    std::vector<std::function<void()>> nextFrameWork;

    // --- component lifecycle ---
    void awaken(Component& c);
    void enable(Component& c);
    void disable(Component& c);
    void addToLists(Component& c);
    void removeFromLists(Component& c);
    void markDestroyed(Component& c);
    void forget(Component& c);  // the component is being freed
    void forget(Node& n);       // the node is being freed
    void compactLists();

    // --- routines ---
    RoutineHandle start(Component& owner, Routine routine);
    void resume(detail::RoutineTask& t);
    void cancel(detail::RoutineTask& t);
    void finish(detail::RoutineTask& t);  // destroys frames, unlinks from owner
    void stopAll(Component& owner);
    void runRoutines(bool endOfFrame);
    void compactTasks();

    // --- frame ---
    void runStages(FrameStage s);
    void handleEvents();
    void runStarts();
    void runFixed();
    void runUpdate(float dt);
    void runLate(float dt);
    void runTweens();
    void runDestroys();
    void applySceneOps();
    void destroyNodeNow(Node& n);
    void destroyAllScenes();
    static void markUnloading(Scene& s) { s.unloading_ = true; }

    // --- tweens ---
    TweenData* findTween(std::uint64_t id);
    TweenData& newTween(TweenData::Kind kind, Node& target, float duration);
    void endTween(TweenData& t);
    void killTweensOn(const Node& n);

    static Runtime* current();
};

}  // namespace engine
