#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vec2.h"

namespace engine {

class App;
class Node;

// One step of a script: its line number, the verb and its arguments. Steps that end with
// TEXT... keep the rest of the line verbatim in `text`.
struct ScriptStep {
    int line = 0;
    std::string source;  // the line as written
    std::string verb;
    std::vector<std::string> args;
    std::string text;
    double seconds = 0.0;
    Vec2 delta;
};

// A parsed step script (one step per line, '#' starts a comment line):
//   wait SECONDS                    game time
//   wait-for NODE [SECONDS]         until the node is visible (default 10 s)
//   tap NODE                        press and release at its centre
//   tap-text TEXT...                the first active pressable node that shows exactly TEXT
//   type NODE TEXT...               focuses the field, replaces its text, ends the edit
//   drag NODE DX DY [SECONDS]       from its centre, DX / DY in canvas units (y up), over 0.3 s
//   back                            the back key
//   screenshot FILE.png             the frame as drawn at the end of this frame
//   expect-text NODE TEXT...        the node's text (or its first label's) is exactly TEXT
//   expect-visible NODE / expect-hidden NODE
//   expect-scene NAME               the active (or topmost) scene
//   quit
// NODE: a name (the first active node of that name, topmost first) or a path "A/B/C".
struct Script {
    std::vector<ScriptStep> steps;
    // nullopt with `error` ("line 3: ...") when a line is not a step.
    static std::optional<Script> parse(std::string_view text, std::string& error);
    static std::optional<Script> load(const std::string& path, std::string& error);
};

// Runs a script on an App, one step after the other, through the same input path as the
// window (raw events). Exit status: 0 at the end of the script or on quit, 3 when a step fails
// or a wait-for times out (the failure names the line and what was seen).
class ScriptRunner {
public:
    static constexpr int kFailed = 3;
    struct Options {
        bool quitWhenDone = true;                        // ask the App to quit with the status
        std::function<void(const std::string&)> report;  // failure lines; default: the log
        double defaultWaitFor = 10.0;
        double defaultDrag = 0.3;
    };

    ScriptRunner(App& app, Script script, Options options);
    ScriptRunner(App& app, Script script) : ScriptRunner(app, std::move(script), Options{}) {}
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    bool finished() const { return finished_; }
    int status() const { return status_; }
    const std::string& failure() const { return failure_; }
    std::size_t currentStep() const { return index_; }

    // Steps the App frame by frame until the script ends (or maxFrames pass); returns status().
    int runToEnd(int maxFrames = 1000000);

    // The lookups scripts use, for tests as well.
    static Node* findNode(std::string_view where);
    static bool isVisible(const Node* node);
    static std::string textOf(const Node& node);
    static Node* findPressableWithText(std::string_view text);

private:
    void tick();
    bool runStep(const ScriptStep& step);  // true when the step is over
    void fail(const ScriptStep& step, const std::string& what);
    void finish(int status);
    Vec2 centreOf(const Node& node) const;

    App& app_;
    Script script_;
    Options options_;
    int stage_ = 0;
    std::size_t index_ = 0;
    int phase_ = 0;
    double startTime_ = 0.0;
    Vec2 from_;
    bool finished_ = false;
    int status_ = 0;
    std::string failure_;
};

}  // namespace engine
