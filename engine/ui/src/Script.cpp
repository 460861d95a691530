/*
 * Turns the text of a step script into a list of steps, or into an error message that names the
 * offending line. Loading reads the whole file and passes it to the parser, which takes one step
 * per line. The first word picks a row in a table, and that row decides which words, text and
 * numbers must follow. Arguments are eaten from the front of a single view of the line, so the
 * order of the reads is the grammar. The first bad line ends the parse and no steps are returned.
 */
#include "engine/ui/script/ScriptRunner.h"

// Reading a step script stays apart from running one: it needs nothing of the engine.

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

// Dropping '\r' lets files with CRLF line ends work, since lines are split at '\n' alone and the
// '\r' would stick to the last word.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits off the first word of `s` (which then holds the rest).
std::string_view word(std::string_view& s) {
    // An empty result means nothing was left, which is how the parser notices a missing argument.
    s = trim(s);
    std::size_t end = 0;
    while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
    std::string_view w = s.substr(0, end);
    s = trim(s.substr(end));
    return w;
}

bool number(std::string_view w, double& out) {
    if (w.empty()) return false;
    const char* b = w.data();
    // std::from_chars reads a leading '-' but not a '+', so the plus is skipped by hand.
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, w.data() + w.size(), out);
    // The whole word must be used up: "1.5s" stops at the 's' and fails. from_chars also reads
    // "inf" and "nan", hence the finite check.
    return ec == std::errc() && p == w.data() + w.size() && std::isfinite(out);
}

// Plain steps may end with a comment; steps with TEXT... keep everything.
std::string_view stripComment(std::string_view s) {
    // A '#' counts only at the start of a word, so "item#2 # open it" becomes "item#2".
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == '#' && (i == 0 || s[i - 1] == ' ' || s[i - 1] == '\t')) return trim(s.substr(0, i));
    return s;
}

// The shape of one step; the parts are read in the order of these fields.
struct Verb {
    const char* name;
    int nodes;     // leading NODE / NAME / FILE words
    bool text;     // then TEXT...
    int numbers;   // then required numbers
    int optional;  // then optional numbers
};

constexpr Verb kVerbs[] = {
    {"wait", 0, false, 1, 0},           {"wait-for", 1, false, 0, 1},      {"tap", 1, false, 0, 0},
    {"tap-text", 0, true, 0, 0},        {"type", 1, true, 0, 0},           {"drag", 1, false, 2, 1},
    {"back", 0, false, 0, 0},           {"screenshot", 1, false, 0, 0},    {"expect-text", 1, true, 0, 0},
    {"expect-visible", 1, false, 0, 0}, {"expect-hidden", 1, false, 0, 0}, {"expect-scene", 1, false, 0, 0},
    {"quit", 0, false, 0, 0},
};

}  // namespace

std::optional<Script> Script::parse(std::string_view text, std::string& error) {
    Script script;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Blank and comment lines count too, so the number matches the line in the file.
        ++lineNo;
        std::string_view rest = trim(line);
        if (rest.empty() || rest.front() == '#') {
            if (end == text.size()) break;
            continue;
        }
        ScriptStep step;
        step.line = lineNo;
        // Copied before word() moves `rest` on, so it keeps the full step, trailing comment
        // included.
        step.source = std::string(rest);
        step.verb = std::string(word(rest));
        const Verb* verb = nullptr;
        for (const Verb& v : kVerbs)
            if (step.verb == v.name) verb = &v;
        if (!verb) {
            error = "line " + std::to_string(lineNo) + ": unknown step \"" + step.verb + "\"";
            return std::nullopt;
        }
        if (!verb->text) rest = stripComment(rest);
        for (int i = 0; i < verb->nodes; ++i) {
            std::string_view w = word(rest);
            if (w.empty()) {
                error = "line " + std::to_string(lineNo) + ": " + step.verb + " needs a " +
                        (step.verb == "screenshot"     ? "file"
                         : step.verb == "expect-scene" ? "scene name"
                                                       : "node");
                return std::nullopt;
            }
            step.args.emplace_back(w);
        }
        if (verb->text) {
            step.text = std::string(rest);
            // Only "type" may have an empty text.
            if (step.verb != "type" && step.text.empty()) {
                error = "line " + std::to_string(lineNo) + ": " + step.verb + " needs a text";
                return std::nullopt;
            }
            // The text took all that was left; without this the check for leftovers below would
            // reject it.
            rest = {};
        }
        std::vector<double> numbers;
        for (int i = 0; i < verb->numbers + verb->optional; ++i) {
            std::string_view w = word(rest);
            if (w.empty()) {
                if (i < verb->numbers) {
                    error = "line " + std::to_string(lineNo) + ": " + step.verb + " needs " +
                            std::to_string(verb->numbers) + " number(s)";
                    return std::nullopt;
                }
                // Optional numbers may simply stop. "drag list 0 -40" yields two numbers, "drag
                // list 0 -40 0.5" three, and a fourth word is reported as unexpected.
                break;
            }
            double d = 0.0;
            if (!number(w, d)) {
                error = "line " + std::to_string(lineNo) + ": \"" + std::string(w) + "\" is not a number";
                return std::nullopt;
            }
            numbers.push_back(d);
        }
        if (!trim(rest).empty()) {
            error = "line " + std::to_string(lineNo) + ": unexpected \"" + std::string(trim(rest)) + "\"";
            return std::nullopt;
        }
        if (step.verb == "wait") step.seconds = numbers[0];
        // -1 stands for a time the script did not give.
        if (step.verb == "wait-for") step.seconds = numbers.empty() ? -1.0 : numbers[0];
        if (step.verb == "drag") {
            step.delta = {static_cast<float>(numbers[0]), static_cast<float>(numbers[1])};
            step.seconds = numbers.size() > 2 ? numbers[2] : -1.0;
        }
        if (step.seconds < 0.0 && step.verb == "wait") {
            error = "line " + std::to_string(lineNo) + ": a wait cannot be negative";
            return std::nullopt;
        }
        script.steps.push_back(std::move(step));
        if (end == text.size()) break;
    }
    return script;
}

std::optional<Script> Script::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // The string from str() lives until parse returns, long enough for the views into it.
    return parse(ss.str(), error);
}

}  // namespace engine
