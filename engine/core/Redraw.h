#pragma once

#include <cstdint>

#include "engine/core/RectTransform.h"

namespace engine {

// A count of the changes that can alter the drawn picture, so that a frame in which nothing
// changed is known without drawing it: node activity and alpha, components enabled, added or
// destroyed, scenes made, every graphic's looks (their setters mark), and through
// RectTransform::epoch() every placement, tree order and canvas size. A setter marks only when
// its value really changes, so an idle screen leaves the count alone.
class Redraw {
public:
    static std::uint64_t version() { return marks_ + RectTransform::epoch(); }
    static void mark() { ++marks_; }

private:
    static inline std::uint64_t marks_ = 0;
};

}  // namespace engine
