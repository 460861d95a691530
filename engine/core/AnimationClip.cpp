/*
 * Turns JSON text into immutable animation clips, keeps those loaded by path in a cache, and
 * samples their tracks at a given time. load() finds the text and hands it to parse(), which
 * checks the whole document and returns a clip only if it found no problem. Sampling relies on
 * what parse() enforces: at least one key per track, with times that never go down.
 */
#include "engine/core/AnimationClip.h"

#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/platform/Log.h"

namespace engine {

using json = nlohmann::json;

namespace {
std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>>& cache() {
    // Built on first use. The transparent comparison lets load() search with a string_view without
    // making a string.
    static std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> c;
    return c;
}

std::optional<AnimationClip::Property> parseProperty(const std::string& s) {
    if (s == "position") return AnimationClip::Property::Position;
    if (s == "scale") return AnimationClip::Property::Scale;
    if (s == "alpha") return AnimationClip::Property::Alpha;
    if (s == "rotation") return AnimationClip::Property::Rotation;
    return std::nullopt;
}
}  // namespace

// Before the first key and after the last one the value holds still. In between, the ease bends
// the fraction of the segment that has passed: with keys 1 at 0 s and 0 at 0.5 s, a linear sample
// at 0.125 s has u 0.25 and gives 0.75.
Vec2 AnimationClip::Track::sample(float t) const {
    if (keys.empty()) return {};
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Stops at the last key whose time is not after t. The checks above leave t before the final
    // key, so keys[i + 1] exists. Where two keys share a time, the later one wins, which makes a
    // sudden jump possible.
    std::size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].time <= t) ++i;
    const Key& a = keys[i];
    const Key& b = keys[i + 1];
    const float span = b.time - a.time;
    const float u = span > 0.f ? (t - a.time) / span : 1.f;
    return Vec2::lerp(a.value, b.value, engine::ease(ease, u));
}

// Key times are in order, so the last key of each track is its latest. A clip without tracks lasts
// 0 seconds.
float AnimationClip::duration() const {
    float d = 0.f;
    for (const Track& t : tracks)
        if (!t.keys.empty() && t.keys.back().time > d) d = t.keys.back().time;
    return d;
}

std::shared_ptr<const AnimationClip> AnimationClip::parse(std::string_view text, std::string_view where,
                                                          std::vector<std::string>* errors) {
    std::vector<std::string> local;
    std::vector<std::string>& errs = errors ? *errors : local;
    // The caller's list may already hold problems, so success is judged by whether it grew, not by
    // whether it is empty.
    const std::size_t before = errs.size();
    auto fail = [&](std::string msg) {
        std::string line = std::string(where) + ": " + msg;
        if (!errors) Log::error("{}", line);
        errs.push_back(std::move(line));
    };
    // The false argument turns exceptions off: bad syntax gives a discarded value, tested on the
    // next line.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        fail("an animation clip is a JSON object");
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    if (auto it = doc.find("name"); it != doc.end()) {
        if (it->is_string()) clip->name = it->get<std::string>();
        else fail("\"name\" must be a string");
    }
    if (auto it = doc.find("loop"); it != doc.end()) {
        if (it->is_boolean()) clip->loop = it->get<bool>();
        else fail("\"loop\" must be true or false");
    }
    auto tracks = doc.find("tracks");
    if (tracks == doc.end() || !tracks->is_array()) {
        fail("\"tracks\" must be a list");
        return nullptr;
    }
    for (std::size_t ti = 0; ti < tracks->size(); ++ti) {
        const json& tj = (*tracks)[ti];
        const std::string at = fmt::format("tracks[{}]", ti);
        if (!tj.is_object()) {
            fail(at + ": a track is an object");
            // A bad track is skipped but the loop goes on, so one call reports the problems of
            // every track.
            continue;
        }
        Track track;
        if (auto it = tj.find("path"); it != tj.end()) {
            if (it->is_string()) track.path = it->get<std::string>();
            else fail(at + ": \"path\" must be a string");
        }
        auto prop = tj.find("property");
        std::optional<Property> p;
        if (prop != tj.end() && prop->is_string()) p = parseProperty(prop->get<std::string>());
        if (!p) {
            fail(at + ": \"property\" must be \"position\", \"scale\", \"alpha\" or \"rotation\"");
            continue;
        }
        track.property = *p;
        if (auto it = tj.find("ease"); it != tj.end()) {
            std::optional<Ease> e;
            if (it->is_string()) e = parseEase(it->get<std::string>());
            if (e) track.ease = *e;
            else fail(at + ": unknown ease " + it->dump());
        }
        // Decides the shape of each key's value: a pair for position and scale, one number kept in
        // x for alpha and rotation.
        const bool vector = track.property == Property::Position || track.property == Property::Scale;
        auto keys = tj.find("keys");
        if (keys == tj.end() || !keys->is_array() || keys->empty()) {
            fail(at + ": \"keys\" must be a non-empty list of [time, value]");
            continue;
        }
        bool ok = true;
        for (const json& k : *keys) {
            if (!k.is_array() || k.size() != 2 || !k[0].is_number()) {
                ok = false;
                break;
            }
            Key key;
            key.time = k[0].get<float>();
            if (vector) {
                if (!k[1].is_array() || k[1].size() != 2 || !k[1][0].is_number() || !k[1][1].is_number()) {
                    ok = false;
                    break;
                }
                key.value = {k[1][0].get<float>(), k[1][1].get<float>()};
            } else {
                if (!k[1].is_number()) {
                    ok = false;
                    break;
                }
                key.value = {k[1].get<float>(), 0.f};
            }
            // Equal times pass, falling ones don't: sample() and duration() both depend on this
            // order.
            if (!track.keys.empty() && key.time < track.keys.back().time) {
                fail(at + ": key times must not decrease");
                ok = false;
                break;
            }
            track.keys.push_back(key);
        }
        if (!ok) {
            fail(at + (vector ? ": each key is [time, [x, y]]" : ": each key is [time, number]"));
            continue;
        }
        clip->tracks.push_back(std::move(track));
    }
    // Misspelt top-level keys count as problems too. A key that starts with an underscore is let
    // through, which leaves room for notes in the data.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& k = it.key();
        if (k != "kind" && k != "name" && k != "loop" && k != "tracks" && (k.empty() || k.front() != '_'))
            fail("unknown key \"" + k + "\"");
    }
    if (errs.size() != before) return nullptr;
    return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::load(std::string_view path) {
    auto& c = cache();
    if (auto it = c.find(path); it != c.end()) return it->second;
    if (!Resources::exists(path, ResourceKind::Animation)) {
        Log::error("AnimationClip: no clip \"{}\"", path);
        return nullptr;
    }
    auto text = Resources::loadText(path);
    if (!text) return nullptr;
    auto clip = parse(*text, path);
    // Only valid clips are cached, so a path that failed is tried, and its failure reported, again
    // on the next call.
    if (clip) c.emplace(std::string(path), clip);
    return clip;
}

// Clips already handed out live on through their shared pointers; only later loads read the
// resource again.
void AnimationClip::clearCache() { cache().clear(); }

}  // namespace engine
