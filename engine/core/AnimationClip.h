#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Easing.h"
#include "engine/core/Vec2.h"

namespace engine {

// A named animation in data. Resource form ("kind": "animation"; inline in an Animator's
// "states" without "kind"):
//
//   { "kind": "animation", "name": "Close", "loop": false,
//     "tracks": [ { "path": "", "property": "scale", "ease": "linear",
//                   "keys": [ [0, [1, 1]], [0.5, [0, 0]] ] },
//                 { "path": "Ring", "property": "alpha", "keys": [ [0, 1], [0.5, 0] ] } ] }
//
// path: from the animated node ("" itself, "A/B" a descendant). property: "position"
// (anchoredPosition, [x, y]), "scale" ([x, y]), "alpha" (Node alpha), "rotation" (degrees).
// Keys: [time, value], times increasing; the ease shapes each segment between two keys.
// The clip lasts until its last key. A looping clip starts over at its end.
class AnimationClip {
public:
    enum class Property { Position, Scale, Alpha, Rotation };
    struct Key {
        float time = 0.f;
        Vec2 value;  // x only for alpha and rotation
    };
    struct Track {
        std::string path;
        Property property = Property::Position;
        Ease ease = Ease::Linear;
        std::vector<Key> keys;
        Vec2 sample(float t) const;
    };

    std::string name;
    bool loop = false;
    std::vector<Track> tracks;

    float duration() const;

    // From a resource path (cached); nullptr (logged) when missing or malformed.
    static std::shared_ptr<const AnimationClip> load(std::string_view path);
    // From JSON text; problems start with `where`. nullptr on any problem; the problems go to
    // `errors` when given, else to the log.
    static std::shared_ptr<const AnimationClip> parse(std::string_view json, std::string_view where,
                                                      std::vector<std::string>* errors = nullptr);
    static void clearCache();
};

}  // namespace engine
