/*
 * Plays a list of scripted UI steps against a running App by posting the input events a person
 * would cause and checking what the scenes show. The constructor registers tick() at the start of
 * the frame; tick() hands the current step to runStep(), which returns true when the step is over
 * and false when it needs another frame. Between frames a step keeps its place in phase_,
 * startTime_ and from_, and tick() sets phase_ back to 0 before the next step. A failed check goes
 * through fail() to finish(), which fixes the status and ends the run.
 */
#include "engine/ui/script/ScriptRunner.h"

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/core/PressableLike.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TextLike.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/widgets/InputField.h"

namespace engine {
namespace {

// A phase_ value clear of those the steps count through (0, 1, 2). A step that has posted its last
// input sets it, and runStep() then reports the step done on the next tick.
constexpr int kSettle = 100;

// What is drawn on top first: later children before earlier ones, a node before its descendants.
template <typename Pred>
Node* searchReverseIf(Node& node, Pred&& pred) {
    // An inactive or destroyed node cuts off its whole subtree, so nothing below it can match.
    if (!node.activeInHierarchy() || node.isDestroyed()) return nullptr;
    // A scene node is never a match itself, but its children are still searched.
    if (!node.isSceneNode() && pred(node)) return &node;
    // The test comes before the decrement, so the unsigned index runs from childCount() - 1 down
    // to 0 and a node without children skips the loop.
    for (std::size_t i = node.childCount(); i-- > 0;)
        if (Node* hit = searchReverseIf(node.child(i), pred)) return hit;
    return nullptr;
}

Node* searchReverse(Node& node, std::string_view name) {
    return searchReverseIf(node, [&](Node& n) { return n.name() == name; });
}

// Topmost first: the persistent scene (drawn above), then loaded scenes top to bottom.
template <typename F>
Node* eachSceneTopFirst(F&& f) {
    if (Node* hit = f(SceneManager::persistentScene().root())) return hit;
    const auto scenes = SceneManager::loadedScenes();
    for (auto it = scenes.rbegin(); it != scenes.rend(); ++it)
        if (Node* hit = f((*it)->root())) return hit;
    return nullptr;
}

}  // namespace

ScriptRunner::ScriptRunner(App& app, Script script, Options options)
    : app_(app), script_(std::move(script)), options_(std::move(options)) {
    // The stage captures this, so the runner must stay at the same address until the destructor
    // removes the stage.
    stage_ = app_.addStage(FrameStage::BeginFrame, "script", [this](App&) { tick(); });
}

ScriptRunner::~ScriptRunner() {
    // If another app or none is current, app_ may be gone, so only its address is compared and it
    // is not used.
    if (App::current() == &app_) app_.removeStage(stage_);
}

// "Ok" is looked up by name alone. "Dialog/Ok" wants a node called Dialog from which find("Ok")
// succeeds, so a Dialog on top without an Ok does not hide a lower one that has it.
Node* ScriptRunner::findNode(std::string_view where) {
    const std::size_t slash = where.find('/');
    const std::string_view first = where.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : where.substr(slash + 1);
    if (rest.empty()) return eachSceneTopFirst([&](Node& root) { return searchReverse(root, first); });
    // A path: the first node of that name from which the rest of the path resolves.
    Node* head = eachSceneTopFirst(
        [&](Node& root) { return searchReverseIf(root, [&](Node& n) { return n.name() == first && n.find(rest); }); });
    // The search yields the head of the path, so the rest is resolved once more to reach the
    // target itself.
    return head ? head->find(rest) : nullptr;
}

bool ScriptRunner::isVisible(const Node* node) {
    // Accepts null, so the result of a failed search can be passed straight in.
    return node && node->activeInHierarchy() && !node->isDestroyed() && node->worldAlpha() > 0.f;
}

// Looks at the node's own text, then at its direct children, then deeper, so a direct label wins
// over text buried in an earlier child. In the first two passes an enabled text component ends the
// search even if it shows nothing.
std::string ScriptRunner::textOf(const Node& node) {
    for (std::size_t i = 0; i < node.componentCount(); ++i)
        if (auto* t = dynamic_cast<const TextLike*>(&node.component(i)); t && node.component(i).enabled())
            return t->shownText();
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        const Node& c = node.child(i);
        if (!c.activeSelf()) continue;
        for (std::size_t k = 0; k < c.componentCount(); ++k)
            if (auto* t = dynamic_cast<const TextLike*>(&c.component(k)); t && c.component(k).enabled())
                return t->shownText();
    }
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        const Node& c = node.child(i);
        if (!c.activeSelf()) continue;
        std::string deeper = textOf(c);
        if (!deeper.empty()) return deeper;
    }
    return {};
}

Node* ScriptRunner::findPressableWithText(std::string_view text) {
    return eachSceneTopFirst([&](Node& root) {
        return searchReverseIf(root, [&](Node& n) {
            for (std::size_t i = 0; i < n.componentCount(); ++i) {
                Component& c = n.component(i);
                auto* p = dynamic_cast<PressableLike*>(&c);
                // The first usable pressable component decides for the node, and the text must
                // match exactly. On a mismatch the search goes on into the children.
                if (p && c.isActiveAndEnabled() && p->interactable()) return textOf(n) == text;
            }
            return false;
        });
    });
}

Vec2 ScriptRunner::centreOf(const Node& node) const {
    // Where the node is now: a screen built this frame has not been through the layout stage yet.
    if (UiSystem* ui = UiSystem::current()) ui->layoutNow();
    return app_.canvas().canvasToScreen(node.rect().worldCenter());
}

void ScriptRunner::fail(const ScriptStep& step, const std::string& what) {
    failure_ = "script line " + std::to_string(step.line) + ": " + step.source + ": " + what;
    if (options_.report) options_.report(failure_);
    else Log::error("{}", failure_);
    finish(kFailed);
}

// The first status wins: a failure cannot be turned into a success by a later call.
void ScriptRunner::finish(int status) {
    if (finished_) return;
    finished_ = true;
    status_ = status;
    if (options_.quitWhenDone) app_.requestQuit(status);
}

void ScriptRunner::tick() {
    // Instant steps run back to back; a step that needs frames ends the tick.
    int guard = 0;
    // At most 1000 instant steps run in one tick; a longer series goes on next frame from index_.
    while (!finished_ && guard++ < 1000) {
        // Running out of steps is success, so an empty script finishes with 0 on its first tick.
        if (index_ >= script_.steps.size()) {
            finish(0);
            return;
        }
        const ScriptStep& step = script_.steps[index_];
        if (!runStep(step)) return;
        // A failure or "quit" also returns true, so the end of the run has to be checked
        // separately.
        if (finished_) return;
        ++index_;
        phase_ = 0;
    }
}

bool ScriptRunner::runStep(const ScriptStep& s) {
    const std::string& v = s.verb;
    // Waits count unscaled time: a dialog that pauses the game (time scale 0) must not stop the
    // script that is waiting for it to be filled in.
    const double now = Time::unscaledTime();
    // Steps that post input end one frame later, once the input stage has handled it.
    if (phase_ == kSettle) return true;
    if (v == "wait") {
        if (phase_ == 0) {
            startTime_ = now;
            phase_ = 1;
        }
        // The 1e-9 absorbs rounding: 0.4999999999 s elapsed still satisfies a wait of 0.5 s.
        return now - startTime_ >= s.seconds - 1e-9;
    }
    if (v == "wait-for") {
        if (phase_ == 0) {
            startTime_ = now;
            phase_ = 1;
        }
        // Tested before the limit, so a node that appears on the very frame the time runs out
        // still passes.
        if (isVisible(findNode(s.args[0]))) return true;
        // Negative seconds mean that the step gave no limit. A limit of 0 is valid and fails at
        // once unless the node is already visible.
        const double limit = s.seconds >= 0.0 ? s.seconds : options_.defaultWaitFor;
        if (now - startTime_ >= limit) {
            Node* any = findNode(s.args[0]);
            fail(s, any ? "still hidden after " + fmt::format("{:g}", limit) + " s"
                        : "no active node after " + fmt::format("{:g}", limit) + " s");
            return true;
        }
        return false;
    }
    // These verbs share a press spread over frames: phase 0 moves and presses, phase 1 releases,
    // and "type" goes on to phase 2 to enter its text.
    if (v == "tap" || v == "tap-text" || v == "type") {
        if (phase_ == 0) {
            Node* n = v == "tap-text" ? findPressableWithText(s.text) : findNode(s.args[0]);
            if (!isVisible(n)) {
                fail(s, v == "tap-text" ? "no active pressable node shows that text" : "no active node");
                return true;
            }
            if (v == "type" && !n->getComponent<InputField>() && !n->getComponentInChildren<InputField>()) {
                fail(s, "not an input field");
                return true;
            }
            // Kept for phase 1, so that the release lands where the press did even if the node has
            // moved.
            from_ = centreOf(*n);
            app_.postEvent(InputEvent::pointerMove(from_));
            app_.postEvent(InputEvent::pointerDown(from_));
            phase_ = 1;
            return false;
        }
        if (phase_ == 1) {
            app_.postEvent(InputEvent::pointerUp(from_));
            phase_ = v == "type" ? 2 : kSettle;
            return false;
        }
        // The field has the focus now: replace its text and end the edit.
        Node* n = findNode(s.args[0]);
        InputField* field = n ? n->getComponent<InputField>() : nullptr;
        if (n && !field) field = n->getComponentInChildren<InputField>();
        if (!field || !field->isFocused()) {
            fail(s, "the field did not take the focus");
            return true;
        }
        // Selecting everything lets the typed text replace the old. An empty text would replace
        // nothing, hence the Backspace.
        app_.postEvent(InputEvent::keyDown(Key::SelectAll));
        if (s.text.empty()) app_.postEvent(InputEvent::keyDown(Key::Backspace));
        else app_.postEvent(InputEvent::textInput(s.text));
        if (field->lineType == InputField::LineType::SingleLine) app_.postEvent(InputEvent::keyDown(Key::Enter));
        phase_ = kSettle;
        return false;
    }
    if (v == "drag") {
        const double duration = s.seconds >= 0.0 ? s.seconds : options_.defaultDrag;
        const float scale = app_.canvas().scaleFactor();
        // Canvas units become screen pixels with y flipped: at scale 2 a delta of (10, 30) becomes
        // (20, -60).
        const Vec2 screenDelta{s.delta.x * scale, -s.delta.y * scale};
        if (phase_ == 0) {
            Node* n = findNode(s.args[0]);
            if (!isVisible(n)) {
                fail(s, "no active node");
                return true;
            }
            from_ = centreOf(*n);
            app_.postEvent(InputEvent::pointerMove(from_));
            app_.postEvent(InputEvent::pointerDown(from_));
            startTime_ = now;
            phase_ = 1;
            return false;
        }
        // With a duration of 0.5 s, 0.1 s after the press gives t = 0.2. The clamp makes a late
        // frame end exactly on the target, and a duration of 0 goes straight there without a
        // division.
        const double t = duration > 0.0 ? std::clamp((now - startTime_) / duration, 0.0, 1.0) : 1.0;
        const Vec2 at = from_ + screenDelta * static_cast<float>(t);
        app_.postEvent(InputEvent::pointerMove(at));
        if (t >= 1.0) {
            app_.postEvent(InputEvent::pointerUp(at));
            phase_ = kSettle;
        }
        return false;
    }
    if (v == "back") {
        app_.postEvent(InputEvent::back());
        phase_ = kSettle;
        return false;
    }
    if (v == "screenshot") {
        UiSystem* ui = UiSystem::current();
        if (!ui) {
            fail(s, "no UI to draw");
            return true;
        }
        // The callback holds the runner and a pointer into script_.steps, so both must stay in
        // place until it has run.
        const ScriptStep* step = &s;
        ui->captureAtEndOfFrame(s.args[0], [this, step](bool ok) {
            if (!ok) fail(*step, "could not write the picture");
        });
        // The next step waits for the next frame: a tap run now would press its control in the
        // very frame being captured.
        phase_ = kSettle;
        return false;
    }
    // The expect steps check once, on the current frame, and do not wait for anything to appear.
    if (v == "expect-text") {
        Node* n = findNode(s.args[0]);
        if (!isVisible(n)) fail(s, "no active node");
        else if (const std::string seen = textOf(*n); seen != s.text) fail(s, "saw \"" + seen + "\"");
        return true;
    }
    if (v == "expect-visible") {
        Node* n = findNode(s.args[0]);
        if (!n) fail(s, "no active node of that name");
        else if (!isVisible(n)) fail(s, "it is hidden (alpha 0)");
        return true;
    }
    // A node that is not found counts as hidden too.
    if (v == "expect-hidden") {
        if (Node* n = findNode(s.args[0]); isVisible(n)) fail(s, "it is visible (" + n->path() + ")");
        return true;
    }
    if (v == "expect-scene") {
        const std::string active = SceneManager::activeSceneName();
        const auto scenes = SceneManager::loadedScenes();
        const std::string top = scenes.empty() ? std::string() : scenes.back()->name();
        // Either the active scene or the last loaded one may match.
        if (active != s.args[0] && top != s.args[0])
            fail(s, "the scene is \"" + active + "\"" + (top != active ? " (topmost \"" + top + "\")" : ""));
        return true;
    }
    if (v == "quit") {
        finish(0);
        return true;
    }
    fail(s, "unknown step");
    return true;
}

// Drives the app itself, since each frame is what calls tick(). If maxFrames runs out first,
// status_ is returned as it stands, without finish() having set it.
int ScriptRunner::runToEnd(int maxFrames) {
    for (int i = 0; i < maxFrames && !finished_; ++i) app_.frame();
    return status_;
}

}  // namespace engine
